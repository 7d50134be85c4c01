/*
 * Projects the side view between scene y/z and canvas pixels and draws selection handles. It also
 * gives the base object its defaults: an operation a kind does not override throws an abstract
 * error naming the kind's Noun and the operation, Uses answers false, and Noun gives "object".
 */
#include "scene/RayObject.h"

#include "platform/Errors.h"
#include "platform/Properties.h"

#include <algorithm>

namespace {

// Clamping to ±FarPixels before rounding keeps a far-off point convertible to int; the pixel is
// counted from the canvas middle.
int ToPixel(Ext half, Ext product) { return int(half + Round(std::clamp(product, -FarPixels, FarPixels))); }

}  // namespace

int ScreenX(const tViewOpt& v, Ext y, Ext offset)
{
  return ToPixel(v.Width / 2, Ext(v.Zoom) * ((y - v.CenterY) + offset));
}

int ScreenY(const tViewOpt& v, Ext z, Ext offset)
{
  // Screen y grows downwards while scene z runs up, so the offset is subtracted from the middle
  // row.
  return int(v.Height / 2 - Round(std::clamp(Ext(v.Zoom) * ((z - v.CenterZ) + offset), -FarPixels, FarPixels)));
}

// Undoes ScreenX without an offset, through Div by the zoom.
Ext SceneY(const tViewOpt& v, int X) { return Div(X - v.Width / 2, v.Zoom) + v.CenterY; }

Ext SceneZ(const tViewOpt& v, int Y) { return Div(v.Height / 2 - Y, v.Zoom) + v.CenterZ; }

void DrawHandle(int X, int Y, TCanvas& canvas)
{
  canvas.SetBrushStyle(TBrushStyle::Solid);
  canvas.SetBrushColor(clBlack);
  canvas.Rectangle(X - 3, Y - 3, X + 3, Y + 3);
  canvas.SetBrushStyle(TBrushStyle::Clear);
}

tRayObject::~tRayObject() { TPropertiesWindow::ForgetOwner(this); }

void tRayObject::Abstract(const char* operation) const
{
  throw EAbstractError(QStringLiteral("Abstract error: a %1 has no %2").arg(Noun(), QLatin1String(operation)));
}

// Abstract never returns, so these bodies need no return value.
int tRayObject::Intersect(tRay) { Abstract("Intersect (it cannot be hit by rays)"); }
void tRayObject::GetNormal(tVector&) { Abstract("GetNormal (it has no surface)"); }
void tRayObject::Draw() { Abstract("Draw"); }
void tRayObject::DrawHandles() { Abstract("DrawHandles"); }
bool tRayObject::HitTest(int, int) { Abstract("HitTest"); }
bool tRayObject::MouseAction(int, int, int) { Abstract("MouseAction (it cannot be edited with the mouse)"); }
void tRayObject::ShowProperties() { Abstract("ShowProperties (it has no properties window)"); }
void tRayObject::PaperCoords(Scalar&, Scalar&) { Abstract("PaperCoords (it cannot carry the paper)"); }
bool tRayObject::Uses(const tRayObject*) const { return false; }
QString tRayObject::Noun() const { return QStringLiteral("object"); }
