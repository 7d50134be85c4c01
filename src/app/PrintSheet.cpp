/*
 * Builds the printable sheet: the print image, a caption, and marks in the print's millimetres
 * that show where to stand the mirror and where the eye belongs, or the seam for paper wrapped
 * round a cylinder. MakePrintSheet writes the caption, then picks marks by paper kind. A plane
 * gets a PaperFrame, which maps scene points to content millimetres through the plane's own
 * PaperCoords. MarkMirror then outlines the mirror by kind, and the eye's height, distance and
 * direction are taken from the camera. Bounds, EyeText, MirrorAdvice and PlaceEyeMark read a
 * finished sheet at a given scale for drawing and labels.
 */
#include "app/PrintSheet.h"

#include "anamorphosis/Anamorphosis.h"
#include "objects/Camera.h"
#include "objects/Cone.h"
#include "objects/Cylinder.h"
#include "objects/Ellipsoid.h"
#include "objects/Plane.h"
#include "objects/Sphere.h"
#include "painters/DotPainter.h"
#include "painters/PainterTable.h"
#include "painters/RectPainter.h"

#include <QFileInfo>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Mark geometry is drawing, not scene arithmetic: plain doubles will do.
struct V3 {
  double x, y, z;
  V3 operator+(V3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  V3 operator-(V3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  V3 operator*(double s) const { return {x * s, y * s, z * s}; }
  double Dot(V3 o) const { return x * o.x + y * o.y + z * o.z; }
  V3 Cross(V3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  double Length() const { return std::sqrt(Dot(*this)); }
};
V3 Of(const tVector& v) { return {double(Ext(v.x)), double(Ext(v.y)), double(Ext(v.z))}; }

// 720 segments: each traced curve is sampled every half degree.
constexpr int kCurvePoints = 720;
// A paper whose normal leans less than this from vertical counts as lying flat.
constexpr double kFlatNormalZ = 0.999999;

// The mapping's paper frame, turned into content millimetres by the print's grid.
class PaperFrame {
public:
  PaperFrame(tPlane& plane, const PrintPlacement& at) : plane_(plane), grid_(at)
  {
    // ResU is pixels per centimetre, so 118.11 px/cm gives 11.811 px/mm.
    pxPerMm_ = double(Ext(at.ResU)) / 10;
    const V3 n = Of(plane.Normal);
    // Normalised so that Height returns true signed distances in centimetres.
    normal_ = n * (1 / n.Length());
    ref_ = Of(plane.RefPoint);
  }
  // A scene point's foot on the plane, in content mm; uses the plane's own frame.
  QPointF Content(V3 p) const
  {
    // PaperCoords reads the plane's HitPoint, so the point is set there and the old value is put
    // back afterwards, leaving the plane as it was.
    const tVector saved = plane_.HitPoint;
    plane_.HitPoint = Vec(p.x, p.y, p.z);
    Scalar u, v;
    plane_.PaperCoords(u, v);
    plane_.HitPoint = saved;
    return FromUV(double(Ext(u)), double(Ext(v)));
  }
  QPointF FromUV(double u, double v) const
  {
    return {double(grid_.PrintX(u)) / pxPerMm_, double(grid_.PrintY(v)) / pxPerMm_};
  }
  // Signed distance from the plane: positive on the side the normal points to.
  double Height(V3 p) const { return (p - ref_).Dot(normal_); }
  V3 Normal() const { return normal_; }
  // MakePrintSheet flips the normal so that heights count positive on the eye's side.
  void FlipNormal() { normal_ = normal_ * -1; }

private:
  tPlane& plane_;
  tPrintGrid grid_;
  double pxPerMm_;
  V3 normal_{0, 0, 1}, ref_{0, 0, 0};
};

QPainterPath Curve(const PaperFrame& f, const auto& point)
{
  QPainterPath path;
  // i runs to kCurvePoints inclusive, so the last sample repeats the angle 2π, which is the first
  // point again.
  for (int i = 0; i <= kCurvePoints; ++i) {
    const QPointF p = f.Content(point(2 * std::numbers::pi * i / kCurvePoints));
    i == 0 ? path.moveTo(p) : path.lineTo(p);
  }
  path.closeSubpath();
  return path;
}

// The farthest a path reaches from centre, for the arrow's start.
double Reach(const QPainterPath& path, QPointF centre)
{
  double r = 0;
  for (int i = 0; i < path.elementCount(); ++i) {
    // Only the path's element points are measured, which suits the densely sampled curves made
    // here.
    const QPointF d = QPointF(path.elementAt(i)) - centre;
    r = std::max(r, std::hypot(d.x(), d.y()));
  }
  return r;
}

QString Cm(double v) { return QString::number(v, 'f', 2); }

// An ellipsoid centre c, semi-axes s along the scene axes (a sphere has three equal ones).
void MarkEllipsoid(PrintSheet& sheet, const PaperFrame& f, V3 c, V3 s, const QString& name)
{
  const V3 n = f.Normal();
  // The support of an axis-aligned ellipsoid along unit n is |(sx nx, sy ny, sz nz)|; a sphere of
  // radius 3 gives 3 for any n, so a centre 3 cm up gives lowest 0 and it touches.
  const V3 sn{s.x * n.x, s.y * n.y, s.z * n.z};
  const double support = sn.Length();  // how far the body reaches along n
  const double lowest = f.Height(c) - support;
  // The centre is marked before the zero check, so even a degenerate body keeps its place for the
  // eye mark.
  sheet.MirrorAt = f.Content(c);
  // The checks below divide by each semi-axis, and by the support.
  if (s.x == 0 || s.y == 0 || s.z == 0) {
    sheet.Notes << QStringLiteral("The %1 has a zero semi-axis: its place is not marked.").arg(name);
    return;
  }
  if (lowest > TouchToleranceCm) {
    sheet.Notes << QStringLiteral("The %1 does not reach the paper (it is %2 cm above it): stand it on a support.")
                     .arg(name, Cm(lowest));
    return;
  }
  if (lowest < -TouchToleranceCm) {
    sheet.Notes << QStringLiteral("The paper cuts through the %1: its outline from above is marked.").arg(name);
  } else {
    // The lowest point is c − S(Sn)/|Sn|; for a sphere this is c − r·n, straight below the centre.
    sheet.Touch = f.Content(c - V3{s.x * sn.x, s.y * sn.y, s.z * sn.z} * (1 / support));
  }
  // The silhouette seen along n: the points whose normal is at right angles to n.
  const V3 m{n.x / s.x, n.y / s.y, n.z / s.z};
  // The helper axis must not lie near m, or its cross product would be close to zero; 0.9 of m's
  // length picks x unless m leans mostly along x.
  const V3 helper = std::fabs(m.x) < 0.9 * m.Length() ? V3{1, 0, 0} : V3{0, 1, 0};
  // A point c + S·d with |d| = 1 has a normal along S⁻¹d, which is at right angles to n exactly
  // when d ⊥ m, so the silhouette is the circle spanned by p and q, mapped by S.
  V3 p = m.Cross(helper);
  p = p * (1 / p.Length());
  V3 q = m.Cross(p);
  q = q * (1 / q.Length());
  sheet.Outline = Curve(f, [&](double t) {
    const V3 d = p * std::cos(t) + q * std::sin(t);
    return c + V3{s.x * d.x, s.y * d.y, s.z * d.z};
  });
  sheet.MirrorReachMm = Reach(sheet.Outline, *sheet.MirrorAt);
}

void MarkMirror(PrintSheet& sheet, PaperFrame& f, tRayObject* mirror)
{
  const V3 n = f.Normal();
  // Flat means the paper lies within a hair of horizontal, so circles on the table print as
  // circles.
  const bool flat = std::fabs(n.z) > kFlatNormalZ;
  switch (mirror->Kind) {
  case okCylinder: {
    const auto& cyl = static_cast<tCyl&>(*mirror);
    const V3 c = Of(cyl.Center);
    const double r = std::fabs(double(Ext(cyl.Radius)));
    sheet.Shape = MirrorShape::Cylinder;
    sheet.MirrorSizes[0] = r;
    // Upright paper runs parallel to the vertical axis, so the wall meets it only in lines;
    // MirrorAt stays unset and no eye is marked.
    if (std::fabs(n.z) < 1e-6) {
      sheet.Notes << QStringLiteral("The paper stands upright: the cylinder's footprint is not marked.");
      return;
    }
    // The cylinder runs without end along z: it meets the paper where its wall crosses the plane.
    const auto onPaper = [&](V3 p) { return p + V3{0, 0, 1} * (-f.Height(p) / n.z); };
    const V3 axis = onPaper(c);
    sheet.MirrorAt = f.Content(axis);
    if (flat) {
      // The radius is in centimetres; × 10 gives content millimetres.
      sheet.Footprint.addEllipse(*sheet.MirrorAt, r * 10, r * 10);
    } else {
      // On tilted paper the wall's crossing is an ellipse, traced by dropping each point of the
      // circle vertically.
      sheet.Footprint = Curve(f, [&](double t) { return onPaper(c + V3{std::cos(t), std::sin(t), 0} * r); });
    }
    sheet.MirrorReachMm = Reach(sheet.Footprint, *sheet.MirrorAt);
    return;
  }
  case okCone: {
    const auto& cone = static_cast<tCone&>(*mirror);
    const V3 c = Of(cone.Center);
    const double r = std::fabs(double(Ext(cone.Radius))), h = double(Ext(cone.Height));
    sheet.Shape = MirrorShape::Cone;
    sheet.MirrorSizes[0] = r;
    sheet.MirrorSizes[1] = std::fabs(h);
    const V3 apex = c + V3{0, 0, h};
    const double horizontal = std::hypot(n.x, n.y);
    // The base rim's heights along n span Height(c) ± r·|n_xy|, so its lowest point is
    // r·horizontal below the centre's height.
    const double base = f.Height(c) - r * horizontal, top = f.Height(apex);
    // A negative height puts the apex below the base, so either end may be the lowest.
    const double lowest = std::min(base, top);
    sheet.MirrorAt = f.Content(c);
    const QPainterPath rim = Curve(f, [&](double t) { return c + V3{std::cos(t), std::sin(t), 0} * r; });
    if (lowest > TouchToleranceCm) {
      sheet.Notes << QStringLiteral("The cone does not reach the paper (it is %1 cm above it): stand it on a support.")
                       .arg(Cm(lowest));
      return;
    }
    if (lowest < -TouchToleranceCm) {
      sheet.Notes << QStringLiteral("The paper cuts through the cone: its outline from above is marked.");
    } else if (flat && std::fabs(base) <= TouchToleranceCm) {
      sheet.Footprint.addEllipse(*sheet.MirrorAt, r * 10, r * 10);
    } else if (std::fabs(top) <= TouchToleranceCm) {
      sheet.Touch = f.Content(apex);
    } else {
      // The rim touches at the point farthest against the tilt, c − r·n_xy/|n_xy|; when horizontal
      // is zero the guard avoids dividing and puts the touch at the centre.
      sheet.Touch = f.Content(c - V3{n.x, n.y, 0} * (horizontal > 0 ? r / horizontal : 0));
    }
    // Without a footprint the rim, seen from above, is drawn as the outline instead.
    if (sheet.Footprint.isEmpty())
      sheet.Outline = rim;
    sheet.MirrorReachMm = Reach(sheet.Footprint.isEmpty() ? rim : sheet.Footprint, *sheet.MirrorAt);
    return;
  }
  case okSphere: {
    const auto& s = static_cast<tSphere&>(*mirror);
    const double r = std::fabs(double(Ext(s.Radius)));
    sheet.Shape = MirrorShape::Sphere;
    // Sizes are stored before MarkEllipsoid, so MirrorAdvice has them even when nothing is marked
    // on the paper.
    sheet.MirrorSizes[0] = r;
    MarkEllipsoid(sheet, f, Of(s.Center), {r, r, r}, QStringLiteral("sphere"));
    return;
  }
  case okEllipsoid: {
    const auto& e = static_cast<tEllips&>(*mirror);
    const V3 s{std::fabs(double(Ext(e.RadiusX))), std::fabs(double(Ext(e.RadiusY))), std::fabs(double(Ext(e.RadiusZ)))};
    sheet.Shape = MirrorShape::Ellipsoid;
    sheet.MirrorSizes[0] = s.x;
    sheet.MirrorSizes[1] = s.y;
    sheet.MirrorSizes[2] = s.z;
    MarkEllipsoid(sheet, f, Of(e.Center), s, QStringLiteral("ellipsoid"));
    return;
  }
  default:
    // Every other kind is treated as flat; MirrorAt stays unset, so no eye is marked.
    sheet.Shape = MirrorShape::Flat;
    sheet.Notes << QStringLiteral("The mirror is flat: there is no footprint to mark.");
    return;
  }
}

// Paper wrapped round a cylinder: paper u runs round it from its +x side (u = 0),
// the seam at u = -pi r and pi r on its -x side; v is the height above its centre.
void MarkWrappedPaper(PrintSheet& sheet, const tCyl& paper, const PrintPlacement& placement)
{
  const double res = double(Ext(placement.ResU)), px = res / 10;
  // originX and originY are the pixel column of MinU and the row of MaxV, the print's top-left
  // corner.
  const double originX = double(Round(Ext(placement.MinU) * placement.ResU));
  const double originY = double(Round(Ext(placement.MaxV) * placement.ResV));
  const auto content = [&](double u, double v) {
    // The +0.5 moves to the pixel's centre. For example, 100 px/cm and MinU = −5 give originX =
    // −500, so u = 0 lands at (0 + 500 + 0.5) / 10 = 50.05 mm.
    return QPointF((u * res - originX + 0.5) / px, (originY - v * res + 0.5) / px);
  };
  sheet.Origin = content(0, 0);
  const double r = std::fabs(double(Ext(paper.Radius)));
  const double top = 0, bottom = sheet.PrintMm().height();
  // Half the circumference lies each way from u = 0, so the two seam lines stand 2πr apart.
  for (const double u : {-std::numbers::pi * r, std::numbers::pi * r}) {
    const double x = content(u, 0).x();
    sheet.Seams.moveTo(x, top);
    sheet.Seams.lineTo(x, bottom);
  }
  // The lower edge line reaches past the print where a seam falls outside it, joining both seams.
  const double left = std::min(0.0, content(-std::numbers::pi * r, 0).x());
  const double right = std::max(sheet.PrintMm().width(), content(std::numbers::pi * r, 0).x());
  sheet.LowerEdge.moveTo(left, bottom);
  sheet.LowerEdge.lineTo(right, bottom);
  // The print's last row ends at its lower edge: v of that edge, as a height in the scene.
  const double lowerV = (originY - bottom * px + 0.5) / res;
  // v is height above the cylinder's centre, so adding the centre's z gives the edge's height
  // above the table.
  const double edgeZ = double(Ext(paper.Center.z)) + lowerV;
  sheet.Notes << QStringLiteral("The paper wraps round a cylinder of radius %1 cm: the dashed lines are the seam, "
                                "%2 cm apart, which goes on the cylinder's -x side; the cross marks its +x side at "
                                "the height of its centre; the print's lower edge (the solid line) stands %3 cm %4 "
                                "the table (z = 0). The mirror and the eye are not marked.")
                   .arg(Cm(r), Cm(2 * std::numbers::pi * r), Cm(std::fabs(edgeZ)),
                        edgeZ < 0 ? QStringLiteral("below") : QStringLiteral("above"));
}

}  // namespace

QRectF PrintSheet::Bounds(const MarkSwitches& marks) const
{
  // The print's own rectangle is always included; marks only widen it.
  QRectF r(QPointF(0, 0), PrintMm());
  if (marks.Footprint) {
    if (!Footprint.isEmpty())
      r |= Footprint.boundingRect();
    if (!Outline.isEmpty())
      r |= Outline.boundingRect();
  }
  // The origin cross reaches 4 mm each way, an 8 mm square.
  constexpr double cross = 4;
  if (marks.Origin && Origin)
    r |= QRectF(*Origin - QPointF(cross, cross), QSizeF(2 * cross, 2 * cross));
  // The footprint switch also governs the wrapped paper's seams and lower edge.
  if (marks.Footprint) {
    if (!Seams.isEmpty())
      r |= Seams.boundingRect();
    if (!LowerEdge.isEmpty())
      r |= LowerEdge.boundingRect();
  }
  return r;
}

QString PrintSheet::EyeText(double scale) const
{
  // A null direction means the eye is straight above, so no horizontal distance is given.
  if (EyeDirection.isNull())
    return QStringLiteral("eye: straight above the mirror's centre (+), %1 cm above the paper")
      .arg(EyeHeightCm * scale, 0, 'f', 1);
  return QStringLiteral("eye: %1 cm from the mirror's centre (+), %2 cm above the paper")
    .arg(EyeDistanceCm * scale, 0, 'f', 1)
    .arg(EyeHeightCm * scale, 0, 'f', 1);
}

// MirrorAt must hold a value; MakePrintSheet sets HasEye only once it does.
EyeMarkPlace PlaceEyeMark(const PrintSheet& sheet, double scale, QSizeF labelMm)
{
  EyeMarkPlace m;
  const QRectF print(QPointF(0, 0), sheet.PrintMm());
  // Label sizes and the gap are given in printed millimetres and divided by scale into content
  // millimetres.
  const double w = labelMm.width() / scale, h = labelMm.height() / scale, gap = 1.5 / scale;
  // The text is anchored; its white ground reaches pad beyond it on every side.
  const double pad = (EyeLabelPadMm / 2) / scale;
  const auto box = [&](QPointF at, Qt::Alignment align) {
    // A left or top alignment starts the box pad before the anchor, and a right or bottom
    // alignment ends it pad past the anchor, so the text itself sits at the anchor.
    const double x = at.x() - (align & Qt::AlignHCenter ? w / 2 : align & Qt::AlignRight ? w - pad : pad);
    const double y = at.y() - (align & Qt::AlignVCenter ? h / 2 : align & Qt::AlignBottom ? h - pad : pad);
    return QRectF(x, y, w, h);
  };
  const QPointF centre = *sheet.MirrorAt, d = sheet.EyeDirection;
  if (d.isNull()) {
    // Straight above: over the mirror, and above the print's top edge.
    m.Align = Qt::AlignHCenter | Qt::AlignBottom;
    // The smaller y wins: the label goes above whichever is higher, the mirror's reach or the
    // print's top edge.
    m.LabelAt = QPointF(centre.x(), std::min(centre.y() - sheet.MirrorReachMm - gap, print.top() - gap));
    m.LabelBox = box(m.LabelAt, m.Align);
    return m;
  }
  m.Arrow = true;
  // The arrow starts just beyond the mirror's farthest mark, in the eye's direction.
  m.From = centre + d * (sheet.MirrorReachMm + EyeArrowGapMm / scale);
  // The label aligns on the direction's larger axis. An arrow pointing mostly down the page (y >
  // 0) hangs its label below the tip, and one pointing right starts the label right of the tip.
  m.Align = std::fabs(d.y()) >= std::fabs(d.x()) ? Qt::AlignHCenter | (d.y() > 0 ? Qt::AlignTop : Qt::AlignBottom)
                                                 : Qt::AlignVCenter | (d.x() > 0 ? Qt::AlignLeft : Qt::AlignRight);
  // Longer in half-millimetre steps until the label is clear of the print (10 m at most).
  const double step = 0.5 / scale;
  double length = EyeArrowMm / scale;
  // 20000 steps of 0.5 mm make 10 m at scale 1; if the label never clears the print, the last
  // place is kept.
  for (int i = 0; i < 20000; ++i, length += step) {
    m.To = m.From + d * length;
    m.LabelAt = m.To + d * gap;
    m.LabelBox = box(m.LabelAt, m.Align);
    if (!m.LabelBox.intersects(print))
      break;
  }
  return m;
}

QString PrintSheet::MirrorAdvice(double scale) const
{
  // MirrorSizes are in scene centimetres; scale converts them to the size to build.
  const auto cm = [&](int i) { return QString::number(MirrorSizes[i] * scale, 'f', 2); };
  switch (Shape) {
  case MirrorShape::Cylinder: return QStringLiteral("use a cylinder of radius %1 cm").arg(cm(0));
  case MirrorShape::Cone: return QStringLiteral("use a cone of radius %1 cm and height %2 cm").arg(cm(0), cm(1));
  case MirrorShape::Sphere: return QStringLiteral("use a sphere of radius %1 cm").arg(cm(0));
  case MirrorShape::Ellipsoid:
    return QStringLiteral("use an ellipsoid of semi-axes %1, %2 and %3 cm").arg(cm(0), cm(1), cm(2));
  // A flat mirror, or a sheet with none, gets no advice.
  default: return QString();
  }
}

PrintSheet MakePrintSheet(const QImage& print, const PrintPlacement& placement, tAnamorph* anamorph,
                          const SheetInfo& info)
{
  PrintSheet sheet;
  sheet.Print = print;
  sheet.PxPerMm = double(Ext(placement.ResU)) / 10;
  // Pixels per inch from pixels per centimetre: 118.11 px/cm gives 300 DPI, and 'g' with 6 digits
  // drops trailing zeros.
  const double dpi = double(Ext(placement.ResU)) * 2.54;
  QStringList caption;
  // Each caption part appears only when its value is given; the DPI and the size are always
  // present.
  if (!info.SceneFile.isEmpty())
    caption << QStringLiteral("scene %1").arg(QFileInfo(info.SceneFile).fileName());
  if (!info.Picture.isEmpty())
    caption << QStringLiteral("picture %1").arg(QFileInfo(info.Picture).fileName());
  if (!info.Painter.isEmpty())
    caption << QStringLiteral("painter %1").arg(info.Painter);
  caption << QStringLiteral("%1 DPI").arg(QString::number(dpi, 'g', 6));
  // Pixels ÷ px/mm ÷ 10 gives centimetres.
  caption << QStringLiteral("print %1 x %2 cm")
               .arg(print.width() / sheet.PxPerMm / 10, 0, 'f', 2)
               .arg(print.height() / sheet.PxPerMm / 10, 0, 'f', 2);
  sheet.Caption = caption.join(QStringLiteral(", "));

  // Without a scene the sheet keeps only the image, the caption and this note.
  if (!anamorph || !anamorph->Paper) {
    sheet.Notes << QStringLiteral("The scene of this print is gone: the mirror and the eye are not marked.");
    return sheet;
  }
  // Wrapped paper gets only its seams and edge; the mirror and the eye are not marked.
  if (anamorph->Paper->Kind == okCylinder) {
    MarkWrappedPaper(sheet, static_cast<const tCyl&>(*anamorph->Paper), placement);
    return sheet;
  }
  if (anamorph->Paper->Kind != okPlane) {
    sheet.Notes << QStringLiteral("The paper is no plane: the mirror and the eye are not marked.");
    return sheet;
  }
  PaperFrame frame(static_cast<tPlane&>(*anamorph->Paper), placement);
  V3 eye{0, 0, 0};
  const bool hasCamera = anamorph->Camera != nullptr;
  // The flip must come before any height is taken. Otherwise a mirror on the eye's side would
  // measure below the paper and count as cut through.
  if (hasCamera) {
    eye = Of(anamorph->Camera->EyePoint);
    // Heights count towards the eye's side of the paper: the mirror stands there.
    if (frame.Height(eye) < 0)
      frame.FlipNormal();
  }
  // The cross marks the foot of the scene origin on the paper.
  sheet.Origin = frame.Content({0, 0, 0});
  if (anamorph->Mirror)
    MarkMirror(sheet, frame, anamorph->Mirror);
  else
    sheet.Notes << QStringLiteral("The scene has no mirror: there is nothing to stand on the paper.");

  // Without a MirrorAt there is no centre to measure the eye from, so the eye stays unmarked.
  if (hasCamera && sheet.MirrorAt) {
    sheet.HasEye = true;
    // EyeHeightCm is signed, positive toward the eye after the flip.
    sheet.EyeHeightCm = frame.Height(eye);
    const QPointF d = frame.Content(eye) - *sheet.MirrorAt;
    const double mm = std::hypot(d.x(), d.y());
    // The offset is in content millimetres; ÷ 10 gives centimetres, and the unit direction stays
    // in content axes.
    sheet.EyeDistanceCm = mm / 10;
    // Closer than half a millimetre: the eye is straight above the mirror.
    sheet.EyeDirection = mm < 0.5 ? QPointF() : d / mm;
  }
  return sheet;
}

QString PainterNameOf(const tPainter& painter) { return QLatin1String(PainterKindOf(painter).Name); }
