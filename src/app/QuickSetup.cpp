#include "app/QuickSetup.h"

#include "objects/Camera.h"
#include "objects/Cone.h"
#include "objects/Cylinder.h"
#include "objects/Ellipsoid.h"
#include "objects/Plane.h"
#include "objects/Sphere.h"
#include "platform/Errors.h"
#include "platform/Keywords.h"

#include <cmath>
#include <memory>

namespace {

// A can of unknown height is taken to be this many radii tall, for where the camera looks.
constexpr double kUnknownHeightRadii = 4;
// The index a refracting body may have, as a scene file takes it.
constexpr double kMinIndex = 1.0 / 1024, kMaxIndex = 1024;

QString Cm(double v) { return QString::number(v, 'g', 6); }

void CheckSize(const char* what, double v)
{
  if (!(v > 0 && v <= MaxQuickCm))
    throw EUserError(
      QStringLiteral("A %1 of %2 cm is outside 0 to %3 cm.").arg(QLatin1String(what), Cm(v), Cm(MaxQuickCm)));
}

// The mirror's highest point above the paper, and how far it reaches from its axis.
double Top(const QuickMirror& q)
{
  switch (q.Kind) {
  case QuickKind::Cylinder: return q.Height > 0 ? q.Height : kUnknownHeightRadii * q.Radius;
  case QuickKind::Cone: return q.Height;
  case QuickKind::Sphere: return 2 * q.Radius;
  case QuickKind::Ellipsoid: return 2 * q.Radii[2];
  }
  return 0;
}

double Reach(const QuickMirror& q)
{
  return q.Kind == QuickKind::Ellipsoid ? std::max(q.Radii[0], q.Radii[1]) : q.Radius;
}

// Where the camera looks: the part of the mirror the eye sees best. A round body is
// seen best round its centre; a can half way up; a cone a third of the way up,
// where most of its surface is.
tVector AimPoint(const QuickMirror& q)
{
  switch (q.Kind) {
  case QuickKind::Cylinder: return Vec(0, 0, Top(q) / 2);
  case QuickKind::Cone: return Vec(0, 0, q.Height / 3);
  case QuickKind::Sphere: return Vec(0, 0, q.Radius);
  case QuickKind::Ellipsoid: return Vec(0, 0, q.Radii[2]);
  }
  return NullVec;
}

// A landing point farther than this from the mirror's axis (in its reaches, at least
// kNearPaperCm) shows paper too far away to print: that part is not seen well.
constexpr double kNearPaperReaches = 3;
constexpr double kNearPaperCm = 10;
// Rays across the mirror, per direction, when the part seen best is sought.
constexpr int kAimRays = 41;

// Turns the camera from AimPoint to the middle of the mirror's part through which the
// eye sees the paper near the mirror: a mirror ball shows the paper in its lower half,
// the sky above. A can keeps AimPoint: it shows the paper all the way up.
void AimAtPaperSeen(const QuickMirror& q, tcamera& camera, tRayObject& mirror, tRayObject& paper)
{
  if (q.Kind == QuickKind::Cylinder)
    return;
  tAnaTracer tracer(&camera, &mirror, &paper, q.Refraction ? atRefraction : atReflection,
                    q.Refraction ? Scalar(q.Index) : Scalar(1.0L));
  const double reach = std::max(Reach(q), Top(q) / 2);
  const double near = std::max(kNearPaperReaches * Reach(q), kNearPaperCm);
  double sumP = 0, sumQ = 0;
  int good = 0;
  for (int i = 0; i < kAimRays; ++i)
    for (int j = 0; j < kAimRays; ++j) {
      const double p = reach * (2.0 * i / (kAimRays - 1) - 1), qq = reach * (2.0 * j / (kAimRays - 1) - 1);
      Scalar u, v;
      try {
        if (tracer.TracePoint(p, qq, u, v) != tAnaTracer::TraceResult::Hit)
          continue;
      } catch (const EMathError&) {
        continue;
      }
      if (std::hypot(double(Ext(u)), double(Ext(v))) > near)
        continue;
      sumP += p;
      sumQ += qq;
      ++good;
    }
  if (good == 0)
    return;
  tVector aim;
  VecLinComb(camera.Right, camera.Up, sumP / good, sumQ / good, aim);
  VecAdd(aim, camera.ViewDirection, camera.ViewDirection);
  VecCross(camera.Right, camera.ViewDirection, camera.Up);
  VecNormalize(camera.Up);
}

std::unique_ptr<tRayObject> MakeMirror(const QuickMirror& q)
{
  switch (q.Kind) {
  case QuickKind::Cylinder: return std::make_unique<tCyl>(NullVec, q.Radius);
  case QuickKind::Cone: return std::make_unique<tCone>(NullVec, q.Radius, q.Height);
  case QuickKind::Sphere: return std::make_unique<tSphere>(Vec(0, 0, q.Radius), q.Radius);
  case QuickKind::Ellipsoid:
    return std::make_unique<tEllips>(Vec(0, 0, q.Radii[2]), q.Radii[0], q.Radii[1], q.Radii[2]);
  }
  return nullptr;
}

// In QuickKind's order.
const Keyword<QuickKind> kQuickKinds[] = {{"cylinder", QuickKind::Cylinder},
                                          {"cone", QuickKind::Cone},
                                          {"sphere", QuickKind::Sphere},
                                          {"ellipsoid", QuickKind::Ellipsoid}};

}  // namespace

QStringList QuickKindNames() { return KeywordWords(kQuickKinds); }

QuickKind ParseQuickKind(const QString& text)
{
  if (const std::optional<QuickKind> kind = FindKeyword(text.trimmed().toLower(), kQuickKinds))
    return *kind;
  throw EUserError(QStringLiteral("\"%1\" is no mirror the quick set-up knows: give %2.")
                     .arg(text, QuickKindNames().join(QStringLiteral(", "))));
}

void QuickMirror::Check() const
{
  switch (Kind) {
  case QuickKind::Cylinder:
    CheckSize("radius", Radius);
    if (Height != 0)
      CheckSize("height", Height);
    break;
  case QuickKind::Cone:
    CheckSize("radius", Radius);
    CheckSize("height", Height);
    break;
  case QuickKind::Sphere: CheckSize("radius", Radius); break;
  case QuickKind::Ellipsoid:
    for (const double r : Radii)
      CheckSize("semi-axis", r);
    break;
  }
  if (Refraction && !(Index >= kMinIndex && Index <= kMaxIndex))
    throw EUserError(
      QStringLiteral("An index of refraction of %1 is outside %2 to %3.").arg(Cm(Index), Cm(kMinIndex), Cm(kMaxIndex)));
  if (!(EyeDistance >= 0 && EyeDistance <= MaxQuickCm))
    throw EUserError(
      QStringLiteral("An eye distance of %1 cm is outside 0 to %2 cm.").arg(Cm(EyeDistance), Cm(MaxQuickCm)));
  if (!(EyeHeight > 0 && EyeHeight <= MaxQuickCm))
    throw EUserError(QStringLiteral("An eye height of %1 cm is outside 0 to %2 cm above the paper.")
                       .arg(Cm(EyeHeight), Cm(MaxQuickCm)));
  // The eye must see the mirror from outside, from above its top or beside it.
  if (EyeDistance <= Reach(*this) && EyeHeight <= Top(*this))
    throw EUserError(QStringLiteral("An eye %1 cm from the mirror's centre and %2 cm above the paper is inside the "
                                    "mirror: move it farther away or higher.")
                       .arg(Cm(EyeDistance), Cm(EyeHeight)));
  if (Picture.isEmpty())
    throw EUserError(QStringLiteral("The quick set-up needs a picture."));
}

PageFitResult BuildQuickScene(tView& view, const QuickMirror& q, const PageSetup& pages, Scalar resolution,
                              const SheetInfo& info)
{
  q.Check();
  pages.Check();
  const tVector eye = Vec(0, -q.EyeDistance, q.EyeHeight);
  tVector direction;
  VecSub(AimPoint(q), eye, direction);
  auto camera = std::make_unique<tcamera>(eye, direction, XVec, NullVec);
  std::unique_ptr<tRayObject> mirror = MakeMirror(q);
  auto paper = std::make_unique<tPlane>(NullVec, ZVec);
  AimAtPaperSeen(q, *camera, *mirror, *paper);
  PictureDesign design;
  design.ShiftX = q.ShiftX;
  design.ShiftY = q.ShiftY;
  if (q.Kind == QuickKind::Cylinder && q.Height > 0)
    design.MirrorHeight = q.Height;
  std::unique_ptr<tAnamorph> a =
    tAnamorph::Create(camera.get(), mirror.get(), paper.get(), q.Picture, q.Refraction ? atRefraction : atReflection,
                      q.Refraction ? Scalar(q.Index) : Scalar(1.0L), design);
  PageFitResult fit = FitToPage(*a, pages, resolution, info);
  if (!fit.Fits)
    throw EUserError(fit.Message);

  // Everything is made: now the old scene gives way.
  while (view.First)
    view.RemoveObject(view.First);
  view.AddObject(std::move(camera));
  view.AddObject(std::move(mirror));
  view.AddObject(std::move(paper));
  view.SetAnamorph(std::move(a));
  return fit;
}
