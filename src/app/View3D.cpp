#include "app/View3D.h"

#include "anamorphosis/Anamorphosis.h"
#include "app/View3DTracer.h"
#include "objects/Camera.h"
#include "platform/Errors.h"
#include "platform/Parallel.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <thread>

namespace {

using Rgb = View3DRgb;

// The machine's cores, but no more copies of the scene than this.
constexpr int MaxWorldCopies = 4;
// A field of view must stay below this (degrees): tan of half of it grows without end.
constexpr Ext MaxFov = 170;
// Looking this close along the up hint, or this much along y, picks another up.
constexpr Ext AlongHint = 1e-9L;
constexpr Ext MostlyAlong = 0.9L;
// The overview: its field of view, its height above the horizon (radians), the room
// round the set-up, and how much across the camera must look to be seen from its side.
constexpr Ext Fov = 40;
constexpr Ext Elevation = 0.6L;
constexpr Ext OverviewRoom = 1.3L;
constexpr Ext LooksAcross = 1e-6L;
// The largest image side a render takes.
constexpr int MaxSide = 16384;
// Colour steps between neighbours that call for 2 x 2 rays in the adaptive pass.
constexpr int EdgeThreshold = 6;
// An upright body never counts a ray exactly along z: such a ray is tipped by this much.
constexpr Ext ZRayTip = 1e-9L;

// Runs work(thread, row) for every row, row r on thread r % threads, the last thread
// being the caller's; deterministic whatever the timing. Unlike ParallelFor it runs off
// the interface thread and stops between rows once work returns false (a cancelled view).
template <class Work>
void SplitRows(int rows, int threads, Work work)
{
  threads = std::clamp(threads, 1, std::max(rows, 1));
  std::vector<std::exception_ptr> errors(threads);
  const auto run = [&](int t) {
    try {
      for (int r = t; r < rows; r += threads)
        if (!work(t, r))
          return;
    } catch (...) {
      errors[t] = std::current_exception();
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  for (int t = 0; t < threads - 1; ++t)
    pool.emplace_back(run, t);
  run(threads - 1);
  for (std::thread& th : pool)
    th.join();
  for (const std::exception_ptr& e : errors)
    if (e)
      std::rethrow_exception(e);
}

QString VecText(const tVector& v)
{
  return QStringLiteral("(%1, %2, %3)").arg(FloatToStr(v.x), FloatToStr(v.y), FloatToStr(v.z));
}

}  // namespace

View3DViewer View3DViewer::LookAt(tVector from, tVector at, Ext fovDegrees, tVector upHint)
{
  if (!(fovDegrees > 0 && fovDegrees < MaxFov))
    throw EUserError(
      QStringLiteral("The field of view must lie between 0 and 170 degrees, not %1").arg(FloatToStr(fovDegrees)));
  View3DViewer v;
  v.From = from;
  tVector f;
  VecSub(at, from, f);
  if (f == NullVec)
    throw EUserError(QStringLiteral("The view point %1 and the point looked at %2 are the same: there is no "
                                    "direction to look in.")
                       .arg(VecText(from), VecText(at)));
  VecNormalize(f);
  tVector r;
  VecCross(f, upHint, r);
  // Looking along the hint: up is then the scene's y (or x) as near as it goes.
  if (std::fabs(Ext(VecLength(r))) < AlongHint)
    VecCross(f, std::fabs(Ext(f.y)) < MostlyAlong ? YVec : XVec, r);
  VecNormalize(r);
  tVector u;
  VecCross(r, f, u);
  VecNormalize(u);
  v.Forward = f;
  v.Right = r;
  v.Up = u;
  v.HalfHeight = std::tan(fovDegrees * std::numbers::pi_v<Ext> / 360);
  return v;
}

View3DViewer View3DViewer::OfCamera(const tcamera& camera, Scalar halfHeight)
{
  View3DViewer v;
  v.From = camera.EyePoint;
  v.Forward = camera.ViewDirection;
  v.Right = camera.Right;
  v.Up = camera.Up;
  v.HalfHeight = halfHeight;
  v.Parallel = camera.Projection == prParallel;
  return v;
}

View3DScene::View3DScene(tView& view, const TBitmap* print, const PrintPlacement* placement, int threads)
{
  if (threads <= 0)
    threads = ThreadCount();
  threads = std::clamp(threads, 1, MaxWorldCopies);
  worlds_.resize(threads);
  for (auto& w : worlds_)
    w = std::make_unique<View3DWorld>();
  Capture(view);
  PlaceSheet(print, placement);
  Measure();
}

View3DScene::~View3DScene() = default;

View3DViewer View3DScene::EyeViewer() const
{
  if (!stage_.HasCamera || worlds_.empty() || !worlds_[0]->camera)
    return Overview();
  return View3DViewer::OfCamera(*worlds_[0]->camera, stage_.EyeHalfHeight);
}

View3DViewer View3DScene::Overview(Ext aspect) const
{
  // From the camera's side of the mirror when it looks across; from the front (-y) when it looks down.
  Ext hx = 0, hy = -1;
  if (stage_.HasCamera) {
    const Ext dx = stage_.EyeDirection.x, dy = stage_.EyeDirection.y;
    const Ext l = std::sqrt(dx * dx + dy * dy);
    const Ext all = std::sqrt(dx * dx + dy * dy + Ext(stage_.EyeDirection.z) * stage_.EyeDirection.z);
    if (l > LooksAcross * all) {
      hx = -dx / l;
      hy = -dy / l;
    }
  }
  Ext distance = stage_.SetupSize / std::tan(Fov * std::numbers::pi_v<Ext> / 360) * OverviewRoom;
  if (aspect > 0 && aspect < 1)
    distance /= aspect;
  const tVector from = Vec(Ext(stage_.Centre.x) + distance * std::cos(Elevation) * hx,
                           Ext(stage_.Centre.y) + distance * std::cos(Elevation) * hy,
                           Ext(stage_.Centre.z) + distance * std::sin(Elevation));
  return View3DViewer::LookAt(from, stage_.Centre, Fov);
}

namespace {

// One render: the viewer's rays, the threads' tracers and the image written row by row.
class Frame {
public:
  Frame(const View3DViewer& viewer, int width, int height, QImage& image, std::vector<View3DHit>* hits,
        const std::atomic<bool>* cancel, std::vector<std::unique_ptr<View3DTracer>>& tracers)
    : viewer_(viewer), width_(width), height_(height), hits_(hits), cancel_(cancel), tracers_(tracers)
  {
    const Ext pitch = Div(2 * Ext(viewer.HalfHeight), height);
    along_ = viewer.Forward;
    if (viewer.Parallel)
      VecNormalize(along_);
    r_ = Vec3d::Of(viewer.Right), u_ = Vec3d::Of(viewer.Up), f_ = Vec3d::Of(viewer.Forward);
    o_ = Vec3d::Of(viewer.From);
    pitch_ = double(pitch);
    bits_ = image.bits();
    stride_ = image.bytesPerLine();
  }

  // One ray per pixel first; then 2 x 2 rays where a pixel differs from a neighbour.
  bool Adaptive()
  {
    std::vector<View3DHit> kinds(std::size_t(width_) * height_, View3DHit::Sky);
    QImage first(width_, height_, QImage::Format_RGB32);
    uchar* firstBits = first.bits();
    const qsizetype firstStride = first.bytesPerLine();
    SplitRows(height_, Threads(), [&](int t, int y) {
      if (Cancelled())
        return false;
      QRgb* line = reinterpret_cast<QRgb*>(firstBits + y * firstStride);
      for (int x = 0; x < width_; ++x) {
        View3DHit k = View3DHit::Sky;
        const Rgb c = Sample(*tracers_[t], x + 0.5, y + 0.5, k);
        line[x] = qRgb(Channel(c.r, 1), Channel(c.g, 1), Channel(c.b, 1));
        kinds[std::size_t(y) * width_ + x] = k;
      }
      return true;
    });
    if (stopped_.load())
      return false;
    const auto at = [&](int x, int y) { return reinterpret_cast<const QRgb*>(firstBits + y * firstStride)[x]; };
    SplitRows(height_, Threads(), [&](int t, int y) {
      if (Cancelled())
        return false;
      QRgb* line = Line(y);
      for (int x = 0; x < width_; ++x) {
        const QRgb c = at(x, y);
        const View3DHit k = kinds[std::size_t(y) * width_ + x];
        bool edge = false;
        for (int ny = std::max(0, y - 1); ny <= std::min(height_ - 1, y + 1) && !edge; ++ny)
          for (int nx = std::max(0, x - 1); nx <= std::min(width_ - 1, x + 1) && !edge; ++nx) {
            const QRgb n = at(nx, ny);
            edge = kinds[std::size_t(ny) * width_ + nx] != k || std::abs(qRed(n) - qRed(c)) > EdgeThreshold ||
                   std::abs(qGreen(n) - qGreen(c)) > EdgeThreshold || std::abs(qBlue(n) - qBlue(c)) > EdgeThreshold;
          }
        View3DHit kind = k;
        line[x] = edge ? FourRays(*tracers_[t], x, y, kind) : c;
        if (hits_)
          (*hits_)[std::size_t(y) * width_ + x] = k;
      }
      return true;
    });
    return !stopped_.load();
  }

  // One ray (or 2 x 2) per step x step block of pixels.
  bool Blocks(int step, int samples)
  {
    const int rows = (height_ + step - 1) / step, cols = (width_ + step - 1) / step;
    SplitRows(rows, Threads(), [&](int t, int row) {
      if (Cancelled())
        return false;
      View3DTracer& tracer = *tracers_[t];
      const int y0 = row * step;
      for (int col = 0; col < cols; ++col) {
        const int x0 = col * step;
        View3DHit kind = View3DHit::Sky;
        QRgb colour;
        if (samples == 2) {
          colour = FourRays(tracer, x0, y0, kind);
        } else {
          const double x = step > 1 ? std::min(x0 + step * 0.5, width_ - 0.5) : x0 + 0.5;
          const double y = step > 1 ? std::min(y0 + step * 0.5, height_ - 0.5) : y0 + 0.5;
          const Rgb c = Sample(tracer, x, y, kind);
          colour = qRgb(Channel(c.r, 1), Channel(c.g, 1), Channel(c.b, 1));
        }
        for (int y = y0; y < std::min(y0 + step, height_); ++y) {
          QRgb* line = Line(y);
          for (int x = x0; x < std::min(x0 + step, width_); ++x) {
            line[x] = colour;
            if (hits_)
              (*hits_)[std::size_t(y) * width_ + x] = kind;
          }
        }
      }
      return true;
    });
    return !stopped_.load();
  }

private:
  int Threads() const { return int(tracers_.size()); }
  QRgb* Line(int y) const { return reinterpret_cast<QRgb*>(bits_ + y * stride_); }
  static int Channel(double v, int n) { return std::clamp(int(std::lround(v / n)), 0, 255); }

  bool Cancelled()
  {
    if ((cancel_ && cancel_->load(std::memory_order_relaxed)) || stopped_.load(std::memory_order_relaxed)) {
      stopped_ = true;
      return true;
    }
    return false;
  }

  // The ray through (x, y) in pixels from the top-left corner, along the same lines as
  // PictureRay; worked out in double, which is plenty for a picture on the screen.
  void MakeRay(double x, double y, tRay& ray) const
  {
    const double p = (x - width_ * 0.5) * pitch_, q = (height_ * 0.5 - y) * pitch_;
    const double dx = r_.x * p + u_.x * q, dy = r_.y * p + u_.y * q, dz = r_.z * p + u_.z * q;
    if (viewer_.Parallel) {
      ray.Origin = tVector{o_.x + dx, o_.y + dy, o_.z + dz};
      ray.Dir = along_;
    } else {
      const double ex = dx + f_.x, ey = dy + f_.y, ez = dz + f_.z;
      const double l = std::sqrt(ex * ex + ey * ey + ez * ez);
      if (!(l > 0))
        throw EInvalidOp(QStringLiteral("A view ray has no direction"));
      ray.Origin = viewer_.From;
      ray.Dir = tVector{ex / l, ey / l, ez / l};
    }
    if (Ext(ray.Dir.x) == 0 && Ext(ray.Dir.y) == 0)
      ray.Dir.x = ZRayTip;
  }

  // One ray's colour; what it met goes to kind.
  Rgb Sample(View3DTracer& tracer, double x, double y, View3DHit& kind) const
  {
    tRay ray{};
    try {
      MakeRay(x, y, ray);
      return tracer.Trace(ray, 0, -1, true, &kind);
    } catch (const std::exception&) {
      kind = View3DHit::Failed;
      return View3DColour(View3DFailedColour);
    }
  }

  // 2 x 2 rays in pixel (x, y), at the quarters of its sides.
  QRgb FourRays(View3DTracer& tracer, int x, int y, View3DHit& kind) const
  {
    double sum[3] = {0, 0, 0};
    for (int sy = 0; sy < 2; ++sy)
      for (int sx = 0; sx < 2; ++sx) {
        View3DHit k = View3DHit::Sky;
        const Rgb c = Sample(tracer, x + 0.25 + 0.5 * sx, y + 0.25 + 0.5 * sy, k);
        if (sx == 0 && sy == 0)
          kind = k;
        sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
      }
    return qRgb(Channel(sum[0], 4), Channel(sum[1], 4), Channel(sum[2], 4));
  }

  const View3DViewer& viewer_;
  const int width_, height_;
  uchar* bits_ = nullptr;  // the image's, fetched once: the threads only write through them
  qsizetype stride_ = 0;
  std::vector<View3DHit>* hits_;
  const std::atomic<bool>* cancel_;
  std::vector<std::unique_ptr<View3DTracer>>& tracers_;
  std::atomic<bool> stopped_{false};
  tVector along_{};
  Vec3d r_, u_, f_, o_;
  double pitch_ = 0;
};

}  // namespace

bool View3DScene::Render(const View3DViewer& viewer, int width, int height, const View3DQuality& quality, QImage& image,
                         std::vector<View3DHit>* hits, const std::atomic<bool>* cancel)
{
  if (width < 1 || height < 1 || width > MaxSide || height > MaxSide)
    throw EUserError(QStringLiteral("A 3-D view of %1 x %2 pixels cannot be made: each side must be 1 to %3 pixels.")
                       .arg(width)
                       .arg(height)
                       .arg(MaxSide));
  if (image.width() != width || image.height() != height || image.format() != QImage::Format_RGB32)
    image = QImage(width, height, QImage::Format_RGB32);
  if (hits)
    hits->assign(std::size_t(width) * height, View3DHit::Sky);
  const int step = std::max(1, quality.Step);
  const int samples = quality.Samples >= 2 && step == 1 ? 2 : 1;
  std::vector<std::unique_ptr<View3DTracer>> tracers;
  for (auto& w : worlds_)
    tracers.push_back(std::make_unique<View3DTracer>(stage_, *w, bodies_, viewer.From, viewer.ShowMarker));
  Frame frame(viewer, width, height, image, hits, cancel, tracers);
  if (samples == 2 && quality.Adaptive)
    return frame.Adaptive();
  return frame.Blocks(step, samples);
}
