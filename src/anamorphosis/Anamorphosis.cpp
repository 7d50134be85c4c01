#include "anamorphosis/Anamorphosis.h"

#include "anamorphosis/Rules.h"

#include "objects/Camera.h"
#include "objects/Kinds.h"
#include "objects/Roots.h"
#include "platform/Errors.h"
#include "platform/Parallel.h"
#include "platform/Picture.h"
#include "platform/Services.h"
#include "platform/Text.h"
#include "scene/View.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include <memory>
#include <type_traits>

namespace {

// The picture-size fit runs a fixed number of passes, so its cost per redraw is bounded.
constexpr int FitPasses = 301;
// In Reflect: the normal component is taken twice, against the normal.
constexpr Ext ReflectionFactor = -2.0L;

QString TargetName(const tAnamorph& ana)
{
  return ana.Mirror ? QStringLiteral("mirror (%1)").arg(KindName(ana.Mirror->Kind))
                    : QStringLiteral("paper (%1)").arg(KindName(ana.Paper->Kind));
}

}  // namespace

QSize MappingGrid(int width, int height, int limit)
{
  limit = std::clamp(limit, 1, MaxPictureSize);
  if (width <= limit && height <= limit)
    return {width, height};
  const double scale = double(limit) / std::max(width, height);
  return {std::clamp(int(std::lround(width * scale)), 1, limit),
          std::clamp(int(std::lround(height * scale)), 1, limit)};
}

tAnamorph::tAnamorph(tcamera* Camera, tRayObject* Mirror, tRayObject* Paper, const TBitmap& Picture, int AnaType,
                     Scalar RefractIndex)
  : tAnaTracer(Camera, Mirror, Paper, AnaType, RefractIndex), Picture(std::make_unique<TBitmap>(Picture))
{
  Kind = okAnamorph;
}

tAnamorph::~tAnamorph() = default;

void tAnamorph::CheckPictureSize(const TBitmap& picture)
{
  const int w = picture.Empty() ? 0 : picture.Width();
  const int h = picture.Empty() ? 0 : picture.Height();
  if (w < 1 || h < 1 || w > MaxPictureSize || h > MaxPictureSize)
    throw EUserError(QStringLiteral("The picture has %1 x %2 pixels; an anamorphosis takes pictures from 1 x 1 "
                                    "up to %3 x %3 pixels.")
                       .arg(w)
                       .arg(h)
                       .arg(MaxPictureSize));
}

void tAnamorph::CheckPictureNotEmpty(const TBitmap& picture)
{
  if (picture.Empty())
    throw EUserError(QStringLiteral("The picture has %1 x %2 pixels: there is nothing to distort.")
                       .arg(picture.Image().width())
                       .arg(picture.Image().height()));
}

namespace {

// The rules every anamorphosis follows, before anything is read or made. False when
// Camera is no camera, which makes no anamorphosis and no error.
bool PassesRules(tRayObject* Camera, tRayObject* Mirror, tRayObject* Paper, Scalar RefractIndex,
                 const PictureDesign& Design)
{
  if (!Camera || Camera->Kind != okCamera)
    return false;
  AnamorphFault fault = CheckAnamorphParts(Camera, Mirror, Paper, true);
  if (fault == AnamorphFault::None)
    fault = CheckRefractiveIndex(RefractIndex);
  if (fault != AnamorphFault::None)
    throw EUserError(AnamorphFaultText(fault, Paper, FloatToStr(RefractIndex)));
  Design.Check();
  return true;
}

}  // namespace

std::unique_ptr<tAnamorph> tAnamorph::Create(tRayObject* Camera, tRayObject* Mirror, tRayObject* Paper,
                                             const QString& PictureName, int AnaType, Scalar RefractIndex,
                                             const PictureDesign& Design)
{
  if (!PassesRules(Camera, Mirror, Paper, RefractIndex, Design))
    return nullptr;
  // The picture is read and checked before the (large) object is made.
  TBitmap picture;
  if (PictureName == ClipboardPictureName) {
    IClipboard& clipboard = *GetServices().Clipboard;
    if (clipboard.HasBitmap())
      clipboard.GetBitmap(picture);
  } else {
    LoadPicture(PictureName, picture);
  }
  auto ana = Create(Camera, Mirror, Paper, picture, AnaType, RefractIndex, Design);
  if (ana && PictureName != ClipboardPictureName)
    ana->PictureFile = PictureName;
  return ana;
}

std::unique_ptr<tAnamorph> tAnamorph::Create(tRayObject* Camera, tRayObject* Mirror, tRayObject* Paper,
                                             const TBitmap& Picture, int AnaType, Scalar RefractIndex,
                                             const PictureDesign& Design)
{
  if (!PassesRules(Camera, Mirror, Paper, RefractIndex, Design))
    return nullptr;
  CheckPictureNotEmpty(Picture);
  auto ana =
    std::make_unique<tAnamorph>(static_cast<tcamera*>(Camera), Mirror, Paper, TBitmap(), AnaType, RefractIndex);
  ana->SetPicture(Picture);
  ana->TakeDesign(Design);
  ana->FitPixelSize();
  ana->Camera->HalfHeight = ana->FrameHalfHeight();
  return ana;
}

bool tAnamorph::Uses(const tRayObject* other) const
{
  return other && (other == Camera || other == Mirror || other == Paper);
}

void tAnamorph::SetPicture(const TBitmap& picture, int GridLimit)
{
  CheckPictureNotEmpty(picture);
  const QSize grid = MappingGrid(picture.Width(), picture.Height(), GridLimit);
  if (grid == picture.Image().size()) {
    *Picture = picture;
    FullPicture.reset();
    return;
  }
  // Shares the loaded pixels rather than copying a picture of many megapixels.
  auto full = std::make_unique<TBitmap>();
  full->Assign(picture.Image());
  full->SetPixelsPerCm(picture.PixelsPerCm());
  TBitmap scaled;
  scaled.Assign(AreaDownscale(picture.Image(), grid.width(), grid.height()));
  if (scaled.Empty())
    throw EUserError(QStringLiteral("Not enough memory to scale the picture of %1 x %2 pixels down")
                       .arg(picture.Width())
                       .arg(picture.Height()));
  CheckPictureSize(scaled);
  *Picture = scaled;
  FullPicture = std::move(full);
}

void tAnamorph::FitPixelSize()
{
  PixelSize = DescribedPixelSize();
  FittedPixelSize = PixelSize;
  // At 100 % the fitted size is used as it is, bit for bit.
  if (Ext(PictureScale) != DefaultPictureScale)
    PixelSize = Ext(FittedPixelSize) * PictureScale / 100;
}

Scalar tAnamorph::DescribedPixelSize()
{
  const int W = Picture->Width();
  const int H = Picture->Height();
  tRayObject* Target = Mirror ? Mirror : Paper;

  // A plane is hit from everywhere: the picture simply gets height 1.
  if (Target->Kind == okPlane)
    return Div(1.0L, H);

  // True when the rays through all four picture corners, at pixel size s, meet Target.
  tRay Ray{};
  auto CornersHit = [&](Scalar s) {
    const Scalar hw = Ext(W) * s / 2;
    const Scalar hh = Ext(H) * s / 2;
    const Scalar corners[4][2] = {{-hw, -hh}, {-hw, hh}, {hw, -hh}, {hw, hh}};
    for (const auto& c : corners) {
      Camera->PictureRay(c[0], c[1], Ray);
      if (Target->Intersect(Ray) <= 0)
        return false;
    }
    return true;
  };

  // Grow by half while the corners hit, shrink by half while one misses; every
  // change between the two makes the following steps finer.
  Scalar s = 1.0L;
  Scalar Step = 2.0L;
  bool sawMiss = false;
  try {
    bool Previous = CornersHit(s);
    sawMiss = !Previous;
    for (int pass = 0; pass < FitPasses; ++pass) {
      const bool Now = CornersHit(s);
      sawMiss = sawMiss || !Now;
      if (Now)
        s = Ext(s) + Div(s, Step);
      else
        s = Ext(s) - Div(s, Step);
      if (Now != Previous)
        Step = Ext(Step) + 1.0L;
      Previous = Now;
    }
  } catch (const EOverflow&) {
    // Hit at every size so far: the size grew beyond the stored range.
    if (!sawMiss)
      throw EUserError(QStringLiteral("The picture size cannot be fitted: the corner rays meet the %1 at every "
                                      "size. Is the camera inside it?")
                         .arg(TargetName(*this)));
    throw;
  }
  // Halved below the stored range: no size was ever found whose corners all hit.
  if (Ext(s) == 0.0L)
    throw EUserError(QStringLiteral("The picture size cannot be fitted: the corner rays never meet the %1. "
                                    "Point the camera at it.")
                       .arg(TargetName(*this)));
  return s;
}

void tAnaTracer::Reflect(tVector D, tVector N, tRay& Out)
{
  // The law of reflection whichever way N faces: the normal component turns round.
  const Scalar k = ReflectionFactor * VecDot(D, N);
  VecLinComb(N, D, k, 1.0L, Out.Dir);
}

void tAnaTracer::Refract(tRay In, tVector N, Scalar Eta, tRay& Out) { RefractTraced(In, N, Eta, Out); }

bool tAnaTracer::RefractTraced(tRay In, tVector N, Scalar Eta, tRay& Out)
{
  return Cross(In, N, Eta, Out) != Crossing::Trapped;
}

bool tAnaTracer::PaperFirst(const tRay& Ray, tVector Far)
{
  // A mirror that is its own paper has no paper in front of it.
  if (!Paper || Paper == Mirror || Paper->Intersect(Ray) <= 0)
    return false;
  const tVector& P = Paper->HitPoint;
  const tVector& O = Ray.Origin;
  const tVector& D = Ray.Dir;
  const Ext dd = (Ext(D.x) * D.x + Ext(D.y) * D.y) + Ext(D.z) * D.z;
  const Ext paper = ((Ext(P.x) - O.x) * D.x + (Ext(P.y) - O.y) * D.y) + (Ext(P.z) - O.z) * D.z;
  const Ext far = ((Ext(Far.x) - O.x) * D.x + (Ext(Far.y) - O.y) * D.y) + (Ext(Far.z) - O.z) * D.z;
  // Along the ray, in its own parameter; a body touching the paper keeps its contact.
  return paper < far - SurfaceTolerance * dd;
}

tAnaTracer::Crossing tAnaTracer::Cross(tRay In, tVector N, Scalar Eta, tRay& Out)
{
  if (!Mirror)
    throw EUserError(QStringLiteral("Refraction needs a mirror body."));
  for (int reflections = 0;; ++reflections) {
    // c: cosine of the angle of incidence (for unit D), with N turned against D.
    Scalar c = VecDot(In.Dir, N);
    if (c > 0)
      VecScale(N, -1.0L);
    else
      c = -Ext(c);
    const Scalar k = Ext(Eta) * Eta * (Ext(c) * c - 1.0L) + 1.0L;
    if (k >= 0) {
      const Scalar t = Ext(Eta) * c - Sqrt(k);
      VecLinComb(In.Dir, N, Eta, t, Out.Dir);
      Out.Origin = Mirror->HitPoint;
      RayPoint(Out, ExitStep, Out.Origin);
      return Crossing::Refracted;
    }
    // Total internal reflection: bounce off the inside at the body's own normal
    // and go on inside to the next surface point ahead, there leaving into air.
    if (reflections == MaxTotalReflections)
      return Crossing::Trapped;
    Out.Origin = Mirror->HitPoint;
    Reflect(In.Dir, Mirror->Normal, Out);
    // The paper, or no surface ahead (an open base), ends the reflected ray first.
    if (Mirror->Intersect(Out) <= 0 || PaperFirst(Out, Mirror->HitPoint))
      return Crossing::Straight;
    In = Out;
    N = Mirror->Normal;
    Eta = RefractIndex;
  }
}

template <class Mark>
tAnaTracer::MirrorPass tAnaTracer::PassMirror(tRay& Ray, Mark mark)
{
  if (Mirror->Intersect(Ray) <= 0)
    return MirrorPass::Missed;
  // A mirror point beyond the paper is hidden by it: the bodies stand on the sheet.
  if (PaperFirst(Ray, Mirror->HitPoint))
    return MirrorPass::Paper;
  switch (AnaType) {
  case atReflection:
    mark(Mirror->HitPoint);
    Reflect(Ray.Dir, Mirror->Normal, Ray);
    Ray.Origin = Mirror->HitPoint;
    return MirrorPass::Through;
  case atRefraction:  // in at the entry point, out at the exit point
    mark(Mirror->HitPoint);
    // A plane is a thin sheet: the ray passes it undeflected.
    if (Mirror->Kind == okPlane) {
      Ray.Origin = Mirror->HitPoint;
      return MirrorPass::Through;
    }
    switch (Cross(Ray, Mirror->Normal, Div(AirIndex, RefractIndex), Ray)) {
    case Crossing::Trapped: return MirrorPass::Lost;
    case Crossing::Straight: return MirrorPass::Through;
    case Crossing::Refracted: break;
    }
    // From just inside the surface. The paper ends the ray where it comes first,
    // with no refraction at the contact; with no surface ahead it leaves through
    // an opening (a cone's base) unbent.
    if (Mirror->Intersect(Ray) <= 0 || PaperFirst(Ray, Mirror->HitPoint))
      return MirrorPass::Through;
    mark(Mirror->HitPoint);
    if (Cross(Ray, Mirror->Normal, Ext(RefractIndex) * InvAirIndex, Ray) == Crossing::Trapped)
      return MirrorPass::Lost;
    return MirrorPass::Through;
  default:  // hit, but not deflected
    return MirrorPass::Through;
  }
}

tAnaTracer::TraceResult tAnaTracer::TracePoint(Scalar p, Scalar q, Scalar& U, Scalar& V, tRay& Ray)
{
  Camera->PictureRay(p, q, Ray);
  // A ray that misses the mirror goes on to the paper as the camera sent it.
  bool straight = false;
  if (Mirror) {
    switch (PassMirror(Ray, [](const tVector&) {})) {
    case MirrorPass::Lost: return TraceResult::LostInMirror;
    case MirrorPass::Missed:
    case MirrorPass::Paper: straight = true; break;
    case MirrorPass::Through: break;
    }
  }
  if (Paper->Intersect(Ray) <= 0)
    return straight ? TraceResult::MissedMirror : TraceResult::MissedPaper;
  Paper->PaperCoords(U, V);
  return straight ? TraceResult::Straight : TraceResult::Hit;
}

tAnaTracer::MirrorPass tAnaTracer::PassMirror(tRay& Ray)
{
  if (!Mirror)
    return MirrorPass::Missed;
  return PassMirror(Ray, [](const tVector&) {});
}

tAnaTracer::TraceResult tAnaTracer::TracePoint(Scalar p, Scalar q, Scalar& U, Scalar& V)
{
  tRay ray{};
  return TracePoint(p, q, U, V, ray);
}

void tAnamorph::Calculate()
{
  if (!Camera || !Paper)
    throw EUserError(QStringLiteral("The anamorphosis has no camera or no paper."));
  CheckPictureSize(*Picture);  // the mapping holds at most MaxPictureSize per direction
  const int W = Picture->Width();
  const int H = Picture->Height();
  // The mapping is rewritten from here on: not calculated unless this finishes.
  Calculated = false;
  {
    ProgressScope scope(W);
    FitPixelSize();
    CheckMirrorTop();
    // Each column of corner points is traced by one worker with its own bodies.
    tWorkerTracers tracers(*this, ParallelThreads(W + 1));
    // One ray per worker, reused in place, each on cache lines of its own.
    struct alignas(64) WorkerRay {
      tRay ray{};
    };
    std::vector<WorkerRay> rays(std::size_t(tracers.Count()));
    ParallelProgress progress(scope);
    ParallelFor(
      W + 1,
      [&](int x, int worker) {
        tAnaTracer& tracer = tracers[worker];
        tRay& Ray = rays[std::size_t(worker)].ray;
        for (int y = 0; y <= H; ++y) {
          const Scalar p = PictureP(x, W);
          const Scalar q = PictureQ(y, H);
          Scalar u, v;
          const TraceResult r = tracer.TracePoint(p, q, u, v, Ray);
          if (r == TraceResult::Hit || r == TraceResult::Straight) {
            MapHit[x][y] = true;
            MapU[x][y] = u;
            MapV[x][y] = v;
          } else {
            MapHit[x][y] = false;  // MapU, MapV keep what they held
          }
        }
        progress.Step();
      },
      &progress, tracers.Count());
  }
  Calculated = true;
  Camera->Changed = false;
  Paper->Changed = false;
  if (Mirror)
    Mirror->Changed = false;
}

void tAnamorph::Draw()
{
  if (!Camera || !Paper)
    return;
  // Only Calculate marks the mapping current; a touched camera, mirror or paper makes it stale.
  if (Camera->Changed || Paper->Changed || (Mirror && Mirror->Changed))
    Calculated = false;
  // Deflected by neither reflection nor refraction: nothing to show.
  if (Mirror && AnaType != atRefraction && AnaType != atReflection)
    return;

  // A fit that fails while the user drags is shown in the view, not in a box at every
  // move; the calculation reports it when asked for.
  try {
    FitPixelSize();
    CheckMirrorTop();
    FitFailure.clear();
  } catch (const EUserError& e) {
    FitFailure = e.Message;
  } catch (const EMathError& e) {
    FitFailure = e.Message;
  }
  if (!FitFailure.isEmpty()) {
    QImage* image = Canvas().Image();
    if (image && !image->isNull()) {
      QPainter painter(image);
      painter.setPen(Qt::red);
      painter.drawText(QRect(4, 4, image->width() - 8, image->height() - 8), Qt::TextWordWrap,
                       QStringLiteral("The picture does not fit: ") + FitFailure);
    }
    return;
  }
  const int H = Picture->Height();
  Camera->HalfHeight = FrameHalfHeight();

  TCanvas& canvas = Canvas();
  auto LineTo = [&](const tVector& P) { canvas.LineTo(ScreenX(*ViewOpt, P.y), ScreenY(*ViewOpt, P.z)); };
  const Scalar qs[3] = {PictureQ(H * 0.5L, H), PictureQ(H, H), PictureQ(0, H)};
  const Scalar p = PictureP(Picture->Width() * 0.5L, Picture->Width());
  tRay Ray{};
  for (const Scalar& q : qs) {
    // Down the picture's middle column: its centre, upper and lower edge.
    Camera->PictureRay(p, q, Ray);
    canvas.MoveTo(ScreenX(*ViewOpt, Ray.Origin.y), ScreenY(*ViewOpt, Ray.Origin.z));
    // Unlike the calculation, a display ray that misses the mirror ends here; one
    // that meets the paper first goes on to it.
    if (Mirror) {
      const MirrorPass pass = PassMirror(Ray, LineTo);
      if (pass == MirrorPass::Missed || pass == MirrorPass::Lost)
        continue;
    }
    if (Paper->Intersect(Ray) > 0)
      LineTo(Paper->HitPoint);
  }
}

tAnamorph* AnamorphOf(const tView& view)
{
  tRayObject* obj = view.Anamorph;
  if (!obj || obj->Kind != okAnamorph)
    return nullptr;
  return static_cast<tAnamorph*>(obj);
}

namespace {

// The new picture makes the mapping stale; the redraw refits the picture size.
void PictureReplaced(tView& view, tAnamorph& ana)
{
  if (ana.Camera)
    ana.Camera->Changed = true;
  view.Redraw();
}

}  // namespace

void LoadNewPicture(tView& view)
{
  tAnamorph* ana = AnamorphOf(view);
  if (!ana)
    return;
  QString fileName;
  if (GetServices().Dialogs->OpenPicture(fileName)) {
    TBitmap picture;
    LoadPicture(fileName, picture);
    ana->SetPicture(picture);
    ana->PictureFile = fileName;
  }
  PictureReplaced(view, *ana);
}

void InsertNewPicture(tView& view)
{
  tAnamorph* ana = AnamorphOf(view);
  if (!ana)
    return;
  // An empty clipboard is refused like any empty picture, before anything changes.
  TBitmap picture;
  IClipboard& clipboard = *GetServices().Clipboard;
  if (clipboard.HasBitmap())
    clipboard.GetBitmap(picture);
  ana->SetPicture(picture);
  ana->PictureFile.clear();
  PictureReplaced(view, *ana);
}

tWorkerTracers::tWorkerTracers(tAnamorph& anamorph, int threads)
{
  const tAnaTracer& whole = anamorph;
  // A projection other than 0 or 1 leaves each ray as the corner point before left it:
  // only one worker in the original order gives the same mapping.
  const bool ordered =
    anamorph.Camera && anamorph.Camera->Projection != prPerspective && anamorph.Camera->Projection != prParallel;
  if (threads > 1 && !ordered) {
    for (int w = 0; w < threads; ++w) {
      tAnaTracer tracer = whole;
      auto copy = [&](auto*& body) {
        if (!body)
          return true;
        std::unique_ptr<tRayObject> clone = body->Clone();
        if (!clone)
          return false;
        body = static_cast<std::remove_reference_t<decltype(body)>>(clone.get());
        bodies_.push_back(std::move(clone));
        return true;
      };
      if (!copy(tracer.Camera) || !copy(tracer.Mirror) || !copy(tracer.Paper)) {
        bodies_.clear();
        tracers_.clear();
        break;
      }
      tracers_.push_back(tracer);
    }
  }
  if (tracers_.empty())
    tracers_.push_back(whole);
}
