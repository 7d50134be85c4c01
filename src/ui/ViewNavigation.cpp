/*
 * Moves the side view by changing its centre and zoom: it takes the bounds of the bodies in the
 * scene, fits them into the view, zooms about a pixel, and pans. Every function that changes the
 * view then calls Redraw.
 */
#include "ui/ViewNavigation.h"

#include "objects/Body.h"

#include <algorithm>

QRectF SceneBounds(const tView& view)
{
  SideBounds b;
  // Only objects that are tBody add bounds; any other object in the list adds nothing to the
  // rectangle.
  for (const tRayObject* o = view.First; o; o = o->Next)
    if (const auto* body = dynamic_cast<const tBody*>(o))
      body->AddSideBounds(b);
  return b.Rect();
}

bool ZoomToFit(tView& view)
{
  const QRectF r = SceneBounds(view);
  if (r.isNull() && r.width() == 0 && r.height() == 0 && !view.First)
    return false;
  if (!view.First)
    return false;
  tViewOpt& v = *view.ViewOpt;
  v.CenterY = Ext(r.center().x());
  v.CenterZ = Ext(r.center().y());
  // A margin of a tenth on every side; a scene without extent keeps its zoom.
  const Ext room = 0.8L;
  Ext zoom = v.Zoom;
  if (r.width() > 0 || r.height() > 0) {
    // An axis with no extent yields MaxViewZoom, so min lets the other axis decide. Example: Width
    // 400 and a rect 8 wide give 0.8*400/8 = 40.
    const Ext zy = r.width() > 0 ? room * v.Width / Ext(r.width()) : MaxViewZoom;
    const Ext zz = r.height() > 0 ? room * v.Height / Ext(r.height()) : MaxViewZoom;
    zoom = std::min(zy, zz);
  }
  v.Zoom = std::clamp(zoom, MinViewZoom, MaxViewZoom);
  view.Redraw();
  return true;
}

void ZoomAbout(tView& view, int X, int Y, Ext factor)
{
  tViewOpt& v = *view.ViewOpt;
  const Ext zoom = std::clamp(Ext(v.Zoom) * factor, MinViewZoom, MaxViewZoom);
  // Taken at the old zoom, before Zoom changes, so they are the point now under the pointer.
  const Ext y = SceneY(v, X);
  const Ext z = SceneZ(v, Y);
  v.Zoom = zoom;
  // The point under the pointer stays: y = (X - W/2) / zoom + CenterY.
  v.CenterY = y - Ext(X - v.Width / 2) / Ext(v.Zoom);
  v.CenterZ = z - Ext(v.Height / 2 - Y) / Ext(v.Zoom);
  view.Redraw();
}

void PanBy(tView& view, int dx, int dy)
{
  tViewOpt& v = *view.ViewOpt;
  v.CenterY = Ext(v.CenterY) - Ext(dx) / Ext(v.Zoom);
  // Screen y grows downward while z grows upward, so dy is added here, not subtracted.
  v.CenterZ = Ext(v.CenterZ) + Ext(dy) / Ext(v.Zoom);
  view.Redraw();
}

QString ObjectName(const tRayObject& o)
{
  static const char* const names[] = {"Cone", "Sphere", "Cylinder", "Plane", "Camera", "Anamorphosis", "Ellipsoid"};
  // A Kind outside 0 to 6 is named "Object".
  const QString kind = o.Kind >= 0 && o.Kind <= 6 ? QLatin1String(names[o.Kind]) : QStringLiteral("Object");
  return QStringLiteral("%1 %2").arg(kind).arg(o.Id);
}
