#include "ui/ViewNavigation.h"

#include "objects/Camera.h"
#include "objects/Cone.h"
#include "objects/Cylinder.h"
#include "objects/Ellipsoid.h"
#include "objects/Plane.h"
#include "objects/Sphere.h"

#include <algorithm>
#include <cmath>

namespace {

class Bounds {
public:
  void Add(Ext y, Ext z)
  {
    minY_ = std::min(minY_, y);
    maxY_ = std::max(maxY_, y);
    minZ_ = std::min(minZ_, z);
    maxZ_ = std::max(maxZ_, z);
    any_ = true;
  }
  void Box(Ext y, Ext z, Ext dy, Ext dz)
  {
    Add(y - std::fabs(dy), z - std::fabs(dz));
    Add(y + std::fabs(dy), z + std::fabs(dz));
  }
  QRectF Rect() const
  {
    if (!any_)
      return QRectF();
    return QRectF(double(minY_), double(minZ_), double(maxY_ - minY_), double(maxZ_ - minZ_));
  }
  bool Any() const { return any_; }

private:
  Ext minY_ = 0, maxY_ = 0, minZ_ = 0, maxZ_ = 0;
  bool any_ = false;
};

// Half the picture frame the camera draws is HalfHeight along Up, at the view direction's tip.
void AddCamera(Bounds& b, const tcamera& c)
{
  const Ext tipY = Ext(c.EyePoint.y) + c.ViewDirection.y;
  const Ext tipZ = Ext(c.EyePoint.z) + c.ViewDirection.z;
  b.Add(c.EyePoint.y, c.EyePoint.z);
  b.Add(tipY + Ext(c.Up.y) * c.HalfHeight, tipZ + Ext(c.Up.z) * c.HalfHeight);
  b.Add(tipY - Ext(c.Up.y) * c.HalfHeight, tipZ - Ext(c.Up.z) * c.HalfHeight);
}

}  // namespace

QRectF SceneBounds(const tView& view)
{
  Bounds b;
  for (const tRayObject* o = view.First; o; o = o->Next) {
    switch (o->Kind) {
    case okSphere: {
      const auto* s = static_cast<const tSphere*>(o);
      b.Box(s->Center.y, s->Center.z, s->Radius, s->Radius);
      break;
    }
    case okCylinder: {  // drawn from top to bottom of the view: its base point counts
      const auto* c = static_cast<const tCyl*>(o);
      b.Box(c->Center.y, c->Center.z, c->Radius, 0);
      break;
    }
    case okCone: {
      const auto* c = static_cast<const tCone*>(o);
      b.Box(c->Center.y, c->Center.z, c->Radius, 0);
      b.Add(c->Center.y, Ext(c->Center.z) + c->Height);
      break;
    }
    case okEllipsoid: {
      const auto* e = static_cast<const tEllips*>(o);
      b.Box(e->Center.y, e->Center.z, e->RadiusY, e->RadiusZ);
      break;
    }
    case okPlane: {  // a line across the view: its point counts
      const auto* p = static_cast<const tPlane*>(o);
      b.Add(p->RefPoint.y, p->RefPoint.z);
      break;
    }
    case okCamera: AddCamera(b, *static_cast<const tcamera*>(o)); break;
    default: break;
    }
  }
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
  v.CenterZ = Ext(v.CenterZ) + Ext(dy) / Ext(v.Zoom);
  view.Redraw();
}

QString ObjectName(const tRayObject& o)
{
  static const char* const names[] = {"Cone", "Sphere", "Cylinder", "Plane", "Camera", "Anamorphosis", "Ellipsoid"};
  const QString kind = o.Kind >= 0 && o.Kind <= 6 ? QLatin1String(names[o.Kind]) : QStringLiteral("Object");
  return QStringLiteral("%1 %2").arg(kind).arg(o.Id);
}
