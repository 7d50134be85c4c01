// The picture's size and place on the mirror as the user designs them: its scale,
// its shift on the picture plane, and the real mirror's top it must stay below.

#include "anamorphosis/Anamorphosis.h"
#include "objects/Camera.h"
#include "objects/Plane.h"
#include "platform/Errors.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>

namespace {

// A mirror point this far (cm) above the top still counts as on it.
constexpr Ext TopTolerance = 1e-6L;
// Halvings of the scale interval when the largest scale below the top is sought.
constexpr int TopSearchSteps = 40;

QString Percent(Ext v) { return QString::number(double(v), 'g', 6); }

}  // namespace

void CheckPictureScale(Ext percent)
{
  if (!(percent >= MinPictureScale && percent <= MaxPictureScale))
    throw EUserError(QStringLiteral("A picture scale of %1 % is outside %2 % to %3 %.")
                       .arg(Percent(percent), Percent(MinPictureScale), Percent(MaxPictureScale)));
}

void CheckPictureShift(Ext dx, Ext dy)
{
  for (const Ext d : {dx, dy})
    if (!(std::fabs(d) <= MaxPictureShift))
      throw EUserError(QStringLiteral("A picture shift of %1, %2 picture sizes is more than %3 in one direction.")
                         .arg(Percent(dx), Percent(dy), Percent(MaxPictureShift)));
}

void CheckMirrorHeight(Ext cm)
{
  if (!(cm >= 0 && cm <= MaxMirrorHeight))
    throw EUserError(QStringLiteral("A mirror height of %1 cm is outside 0 (not known) to %2 cm.")
                       .arg(Percent(cm), Percent(MaxMirrorHeight)));
}

void PictureDesign::Check() const
{
  CheckPictureScale(Scale);
  CheckPictureShift(ShiftX, ShiftY);
  CheckMirrorHeight(MirrorHeight);
}

Scalar tAnaTracer::PictureP(Ext x, int W) const
{
  const Ext c = x - Ext(W) * 0.5L;
  // Unshifted, the point is placed exactly as it always was.
  return (Ext(ShiftX) == 0 ? c : c + Ext(ShiftX) * W) * PixelSize;
}

Scalar tAnaTracer::PictureQ(Ext y, int H) const
{
  const Ext c = y - Ext(H) * 0.5L;
  return (Ext(ShiftY) == 0 ? c : c + Ext(ShiftY) * H) * PixelSize;
}

void tAnamorph::Refit()
{
  FitPixelSize();
  Camera->HalfHeight = FrameHalfHeight();
}

PictureDesign tAnamorph::Design() const { return {PictureScale, ShiftX, ShiftY, MirrorHeight}; }

void tAnamorph::TakeDesign(const PictureDesign& design)
{
  PictureScale = design.Scale;
  ShiftX = design.ShiftX;
  ShiftY = design.ShiftY;
  MirrorHeight = design.MirrorHeight;
}

void tAnamorph::SetDesign(const PictureDesign& design)
{
  design.Check();
  TakeDesign(design);
  Refit();
}

Ext tAnamorph::HeightAbovePaper(const tVector& P) const
{
  if (!Paper || Paper->Kind != okPlane)
    return P.z;
  const auto& plane = static_cast<const tPlane&>(*Paper);
  const Ext n = std::sqrt(Ext(VecDot(plane.Normal, plane.Normal)));
  if (!(n > 0))
    return P.z;
  tVector rel, eye;
  VecSub(P, plane.RefPoint, rel);
  Ext h = Ext(VecDot(rel, plane.Normal)) / n;
  // Heights count towards the eye's side of the paper, where the mirror stands.
  if (Camera) {
    VecSub(Camera->EyePoint, plane.RefPoint, eye);
    if (Ext(VecDot(eye, plane.Normal)) < 0)
      h = -h;
  }
  return h;
}

std::optional<Ext> tAnamorph::HighestMirrorPoint()
{
  if (!Mirror || !Camera)
    return std::nullopt;
  const int W = Picture->Width();
  const int H = Picture->Height();
  std::optional<Ext> highest;
  tRay Ray{};
  const auto see = [&](int x, int y) {
    Camera->PictureRay(PictureP(x, W), PictureQ(y, H), Ray);
    // A mirror point hidden by the paper shows nothing of the picture.
    if (Mirror->Intersect(Ray) <= 0 || PaperFirst(Ray, Mirror->HitPoint))
      return;
    const Ext h = HeightAbovePaper(Mirror->HitPoint);
    highest = highest ? std::max(*highest, h) : h;
  };
  // The edge of the picture: on a convex mirror its highest point lies there.
  for (int x = 0; x <= W; ++x) {
    see(x, 0);
    see(x, H);
  }
  for (int y = 1; y < H; ++y) {
    see(0, y);
    see(W, y);
  }
  return highest;
}

Ext tAnamorph::HeightScaleLimit(Ext limit)
{
  const Scalar saved = PixelSize;
  const Ext top = Ext(MirrorHeight) + TopTolerance;
  const auto below = [&](Ext percent) {
    PixelSize = Ext(FittedPixelSize) * percent / 100;
    const std::optional<Ext> h = HighestMirrorPoint();
    return !h || *h <= top;
  };
  Ext lo = MinPictureScale, hi = limit;
  if (below(hi)) {
    PixelSize = saved;
    return hi;
  }
  if (!below(lo)) {
    PixelSize = saved;
    throw EUserError(QStringLiteral("The mirror shows the picture's centre above its top at %1 cm: aim the camera "
                                    "lower.")
                       .arg(Percent(MirrorHeight)));
  }
  for (int i = 0; i < TopSearchSteps; ++i) {
    const Ext mid = (lo + hi) / 2;
    (below(mid) ? lo : hi) = mid;
  }
  PixelSize = saved;
  return lo;
}

void tAnamorph::CheckMirrorTop()
{
  if (!(Ext(MirrorHeight) > 0) || !Mirror)
    return;
  const std::optional<Ext> h = HighestMirrorPoint();
  if (!h || *h <= Ext(MirrorHeight) + TopTolerance)
    return;
  const Ext limit = HeightScaleLimit(PictureScale);
  throw EUserError(QStringLiteral("At a picture scale of %1 % the mirror shows the picture up to %2 cm above the "
                                  "paper, above its top at %3 cm: choose a picture scale of at most %4 %, or fit "
                                  "the picture to the page.")
                     .arg(Percent(PictureScale))
                     .arg(double(*h), 0, 'f', 2)
                     .arg(Percent(MirrorHeight))
                     .arg(double(std::floor(limit * 10) / 10), 0, 'f', 1));
}
