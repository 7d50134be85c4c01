#include "sheet/PrintSheet.h"

#include "anamorphosis/Anamorphosis.h"
#include "objects/Camera.h"
#include "painters/PainterTable.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Mark geometry is drawing, not scene arithmetic: plain doubles will do.
Vec3d Of(const tVector& v) { return Vec3d::Of(v); }

constexpr int kCurvePoints = 720;

// The print's grid in content millimetres.
class ContentGrid {
public:
  explicit ContentGrid(const PrintPlacement& at) : grid_(at), pxPerMm_(double(Ext(at.ResU)) / 10) {}
  QPointF FromUV(double u, double v) const
  {
    return {double(grid_.PrintX(u)) / pxPerMm_, double(grid_.PrintY(v)) / pxPerMm_};
  }
  // The paper v at content height y.
  double V(double y) const { return double(grid_.PaperV(y * pxPerMm_)); }
  double PxPerMm() const { return pxPerMm_; }

private:
  tPrintGrid grid_;
  double pxPerMm_;
};

// The mapping's paper frame, turned into content millimetres by the print's grid.
class PaperFrame {
public:
  PaperFrame(tRayObject& plane, const BodyBounds& flat, const PrintPlacement& at) : plane_(plane), grid_(at)
  {
    paper_.Normal = flat.Normal * (1 / flat.Normal.Length());
    paper_.Ref = flat.Centre;
  }
  // A scene point's foot on the plane, in content mm; uses the plane's own frame.
  QPointF Content(Vec3d p) const
  {
    const tVector saved = plane_.HitPoint;
    plane_.HitPoint = p.ToVector();
    Scalar u, v;
    plane_.PaperCoords(u, v);
    plane_.HitPoint = saved;
    return grid_.FromUV(double(Ext(u)), double(Ext(v)));
  }
  double Height(Vec3d p) const { return paper_.Height(p); }
  const PaperPlane& Plane() const { return paper_; }
  void FlipNormal() { paper_.Normal = paper_.Normal * -1; }

private:
  tRayObject& plane_;
  ContentGrid grid_;
  PaperPlane paper_;
};

QPainterPath Curve(const PaperFrame& f, const std::function<Vec3d(double)>& point)
{
  QPainterPath path;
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
    const QPointF d = QPointF(path.elementAt(i)) - centre;
    r = std::max(r, std::hypot(d.x(), d.y()));
  }
  return r;
}

// The mirror's own footprint, mapped onto the print.
void MarkMirror(PrintSheet& sheet, const PaperFrame& f, const tRayObject* mirror)
{
  const auto* body = dynamic_cast<const tBody*>(mirror);
  const Footprint fp = body ? body->FootprintOn(f.Plane()) : Footprint{};
  sheet.Shape = fp.Shape;
  std::copy(std::begin(fp.Sizes), std::end(fp.Sizes), sheet.MirrorSizes);
  if (fp.At)
    sheet.MirrorAt = f.Content(*fp.At);
  if (!fp.Note.isEmpty())
    sheet.Notes << fp.Note;
  if (fp.Touch)
    sheet.Touch = f.Content(*fp.Touch);
  if (fp.CircleCm && sheet.MirrorAt)
    sheet.Footprint.addEllipse(*sheet.MirrorAt, *fp.CircleCm * 10, *fp.CircleCm * 10);
  else if (fp.Meets)
    sheet.Footprint = Curve(f, fp.Meets);
  if (fp.Outline)
    sheet.Outline = Curve(f, fp.Outline);
  if (sheet.MirrorAt && (!sheet.Footprint.isEmpty() || !sheet.Outline.isEmpty()))
    sheet.MirrorReachMm = Reach(sheet.Footprint.isEmpty() ? sheet.Outline : sheet.Footprint, *sheet.MirrorAt);
}

// Paper wrapped round a cylinder: paper u runs round it from its +x side (u = 0),
// the seam at u = -pi r and pi r on its -x side; v is the height above its centre.
void MarkWrappedPaper(PrintSheet& sheet, const BodyBounds& paper, const PrintPlacement& placement)
{
  const ContentGrid grid(placement);
  sheet.Origin = grid.FromUV(0, 0);
  const double r = paper.Radius;
  const double top = 0, bottom = sheet.PrintMm().height();
  for (const double u : {-std::numbers::pi * r, std::numbers::pi * r}) {
    const double x = grid.FromUV(u, 0).x();
    sheet.Seams.moveTo(x, top);
    sheet.Seams.lineTo(x, bottom);
  }
  const double left = std::min(0.0, grid.FromUV(-std::numbers::pi * r, 0).x());
  const double right = std::max(sheet.PrintMm().width(), grid.FromUV(std::numbers::pi * r, 0).x());
  sheet.LowerEdge.moveTo(left, bottom);
  sheet.LowerEdge.lineTo(right, bottom);
  // The print's last row ends at its lower edge: v of that edge, as a height in the scene.
  const double edgeZ = paper.Centre.z + grid.V(bottom);
  sheet.Notes << QStringLiteral("The paper wraps round a cylinder of radius %1 cm: the dashed lines are the seam, "
                                "%2 cm apart, which goes on the cylinder's -x side; the cross marks its +x side at "
                                "the height of its centre; the print's lower edge (the solid line) stands %3 cm %4 "
                                "the table (z = 0). The mirror and the eye are not marked.")
                   .arg(CmText(r), CmText(2 * std::numbers::pi * r), CmText(std::fabs(edgeZ)),
                        edgeZ < 0 ? QStringLiteral("below") : QStringLiteral("above"));
}

}  // namespace

QRectF PrintSheet::Bounds(const MarkSwitches& marks) const
{
  QRectF r(QPointF(0, 0), PrintMm());
  if (marks.Footprint) {
    if (!Footprint.isEmpty())
      r |= Footprint.boundingRect();
    if (!Outline.isEmpty())
      r |= Outline.boundingRect();
  }
  constexpr double cross = 4;
  if (marks.Origin && Origin)
    r |= QRectF(*Origin - QPointF(cross, cross), QSizeF(2 * cross, 2 * cross));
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
  if (EyeDirection.isNull())
    return QStringLiteral("eye: straight above the mirror's centre (+), %1 cm above the paper")
      .arg(EyeHeightCm * scale, 0, 'f', 1);
  return QStringLiteral("eye: %1 cm from the mirror's centre (+), %2 cm above the paper")
    .arg(EyeDistanceCm * scale, 0, 'f', 1)
    .arg(EyeHeightCm * scale, 0, 'f', 1);
}

EyeMarkPlace PlaceEyeMark(const PrintSheet& sheet, double scale, QSizeF labelMm)
{
  EyeMarkPlace m;
  const QRectF print(QPointF(0, 0), sheet.PrintMm());
  const double w = labelMm.width() / scale, h = labelMm.height() / scale, gap = 1.5 / scale;
  // The text is anchored; its white ground reaches pad beyond it on every side.
  const double pad = (EyeLabelPadMm / 2) / scale;
  const auto box = [&](QPointF at, Qt::Alignment align) {
    const double x = at.x() - (align & Qt::AlignHCenter ? w / 2 : align & Qt::AlignRight ? w - pad : pad);
    const double y = at.y() - (align & Qt::AlignVCenter ? h / 2 : align & Qt::AlignBottom ? h - pad : pad);
    return QRectF(x, y, w, h);
  };
  const QPointF centre = *sheet.MirrorAt, d = sheet.EyeDirection;
  if (d.isNull()) {
    // Straight above: over the mirror, and above the print's top edge.
    m.Align = Qt::AlignHCenter | Qt::AlignBottom;
    m.LabelAt = QPointF(centre.x(), std::min(centre.y() - sheet.MirrorReachMm - gap, print.top() - gap));
    m.LabelBox = box(m.LabelAt, m.Align);
    return m;
  }
  m.Arrow = true;
  m.From = centre + d * (sheet.MirrorReachMm + EyeArrowGapMm / scale);
  m.Align = std::fabs(d.y()) >= std::fabs(d.x()) ? Qt::AlignHCenter | (d.y() > 0 ? Qt::AlignTop : Qt::AlignBottom)
                                                 : Qt::AlignVCenter | (d.x() > 0 ? Qt::AlignLeft : Qt::AlignRight);
  // Longer in half-millimetre steps until the label is clear of the print (10 m at most).
  const double step = 0.5 / scale;
  double length = EyeArrowMm / scale;
  for (int i = 0; i < 20000; ++i, length += step) {
    m.To = m.From + d * length;
    m.LabelAt = m.To + d * gap;
    m.LabelBox = box(m.LabelAt, m.Align);
    if (!m.LabelBox.intersects(print))
      break;
  }
  return m;
}

QString PrintSheet::MirrorAdvice(double scale) const { return ::MirrorAdvice(Shape, MirrorSizes, scale); }

PrintSheet MakePrintSheet(const QImage& print, const PrintPlacement& placement, tAnamorph* anamorph,
                          const SheetInfo& info)
{
  PrintSheet sheet;
  sheet.Print = print;
  sheet.PxPerMm = ContentGrid(placement).PxPerMm();
  const double dpi = double(Ext(placement.ResU)) * 2.54;
  QStringList caption;
  if (!info.SceneFile.isEmpty())
    caption << QStringLiteral("scene %1").arg(QFileInfo(info.SceneFile).fileName());
  if (!info.Picture.isEmpty())
    caption << QStringLiteral("picture %1").arg(QFileInfo(info.Picture).fileName());
  if (!info.Painter.isEmpty())
    caption << QStringLiteral("painter %1").arg(info.Painter);
  caption << QStringLiteral("%1 DPI").arg(QString::number(dpi, 'g', 6));
  caption << QStringLiteral("print %1 x %2 cm")
               .arg(print.width() / sheet.PxPerMm / 10, 0, 'f', 2)
               .arg(print.height() / sheet.PxPerMm / 10, 0, 'f', 2);
  sheet.Caption = caption.join(QStringLiteral(", "));

  if (!anamorph || !anamorph->Paper) {
    sheet.Notes << QStringLiteral("The scene of this print is gone: the mirror and the eye are not marked.");
    return sheet;
  }
  const auto* paper = dynamic_cast<const tBody*>(anamorph->Paper);
  const BodyBounds paperBounds = paper ? paper->Bounds() : BodyBounds{};
  if (paperBounds.Shape == BodyBounds::Form::UprightTube) {
    MarkWrappedPaper(sheet, paperBounds, placement);
    return sheet;
  }
  if (paperBounds.Shape != BodyBounds::Form::Flat) {
    sheet.Notes << QStringLiteral("The paper is no plane: the mirror and the eye are not marked.");
    return sheet;
  }
  PaperFrame frame(*anamorph->Paper, paperBounds, placement);
  Vec3d eye{0, 0, 0};
  const bool hasCamera = anamorph->Camera != nullptr;
  if (hasCamera) {
    eye = Of(anamorph->Camera->EyePoint);
    // Heights count towards the eye's side of the paper: the mirror stands there.
    if (frame.Height(eye) < 0)
      frame.FlipNormal();
  }
  sheet.Origin = frame.Content({0, 0, 0});
  if (anamorph->Mirror)
    MarkMirror(sheet, frame, anamorph->Mirror);
  else
    sheet.Notes << QStringLiteral("The scene has no mirror: there is nothing to stand on the paper.");

  if (hasCamera && sheet.MirrorAt) {
    sheet.HasEye = true;
    sheet.EyeHeightCm = frame.Height(eye);
    const QPointF d = frame.Content(eye) - *sheet.MirrorAt;
    const double mm = std::hypot(d.x(), d.y());
    sheet.EyeDistanceCm = mm / 10;
    // Closer than half a millimetre: the eye is straight above the mirror.
    sheet.EyeDirection = mm < 0.5 ? QPointF() : d / mm;
  }
  return sheet;
}

QString PainterNameOf(const tPainter& painter) { return QLatin1String(PainterKindOf(painter).Name); }
