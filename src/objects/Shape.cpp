/*
 * Gives the shape facts the bodies report. SideBounds widens a side-view box point by point,
 * MirrorAdvice words the sheet's advice, and EllipsoidFootprint places an ellipsoid on a paper
 * plane, with a note when it has a zero semi-axis, floats, or is cut by the paper.
 */
#include "objects/Shape.h"

#include <algorithm>

void SideBounds::Add(Ext y, Ext z)
{
  minY_ = std::min(minY_, y);
  maxY_ = std::max(maxY_, y);
  minZ_ = std::min(minZ_, z);
  maxZ_ = std::max(maxZ_, z);
  any_ = true;
}

void SideBounds::Box(Ext y, Ext z, Ext dy, Ext dz)
{
  Add(y - std::fabs(dy), z - std::fabs(dz));
  Add(y + std::fabs(dy), z + std::fabs(dz));
}

QRectF SideBounds::Rect() const
{
  if (!any_)
    return QRectF();
  // Before any Add this is a null rectangle; after an Add it still holds the origin, because the
  // bounds start at 0.
  return QRectF(double(minY_), double(minZ_), double(maxY_ - minY_), double(maxZ_ - minZ_));
}

QString CmText(double cm) { return QString::number(cm, 'f', 2); }

QString MirrorAdvice(MirrorShape shape, const double sizes[3], double scale)
{
  const auto cm = [&](int i) { return QString::number(sizes[i] * scale, 'f', 2); };
  switch (shape) {
  case MirrorShape::Cylinder: return QStringLiteral("use a cylinder of radius %1 cm").arg(cm(0));
  case MirrorShape::Cone: return QStringLiteral("use a cone of radius %1 cm and height %2 cm").arg(cm(0), cm(1));
  case MirrorShape::Sphere: return QStringLiteral("use a sphere of radius %1 cm").arg(cm(0));
  case MirrorShape::Ellipsoid:
    return QStringLiteral("use an ellipsoid of semi-axes %1, %2 and %3 cm").arg(cm(0), cm(1), cm(2));
  default: return QString();
  }
}

Footprint EllipsoidFootprint(const PaperPlane& paper, Vec3d c, Vec3d s, const QString& name)
{
  Footprint f;
  const Vec3d n = paper.Normal;
  const Vec3d sn = s.Times(n);
  const double support = sn.Length();  // how far the body reaches along n
  // This is the height of the body's lowest point above the paper: a centre 3 cm up with support 2
  // gives 1, which exceeds the tolerance, so the body floats.
  const double lowest = paper.Height(c) - support;
  f.At = c;
  if (s.x == 0 || s.y == 0 || s.z == 0) {
    f.Note = QStringLiteral("The %1 has a zero semi-axis: its place is not marked.").arg(name);
    return f;
  }
  if (lowest > TouchToleranceCm) {
    f.Note = QStringLiteral("The %1 does not reach the paper (it is %2 cm above it): stand it on a support.")
               .arg(name, CmText(lowest));
    return f;
  }
  if (lowest < -TouchToleranceCm)
    f.Note = QStringLiteral("The paper cuts through the %1: its outline from above is marked.").arg(name);
  else
    f.Touch = c - s.Times(sn) * (1 / support);
  // The silhouette seen along n: the points whose normal is at right angles to n.
  const Vec3d m{n.x / s.x, n.y / s.y, n.z / s.z};
  // The helper is chosen not nearly parallel to m, so the cross products below have usable length.
  const Vec3d helper = std::fabs(m.x) < 0.9 * m.Length() ? Vec3d{1, 0, 0} : Vec3d{0, 1, 0};
  Vec3d p = m.Cross(helper);
  p = p * (1 / p.Length());
  Vec3d q = m.Cross(p);
  q = q * (1 / q.Length());
  // p and q span the plane at right angles to m; scaled by s, they trace the silhouette ellipse.
  f.Outline = [c, s, p, q](double t) { return c + s.Times(p * std::cos(t) + q * std::sin(t)); };
  return f;
}
