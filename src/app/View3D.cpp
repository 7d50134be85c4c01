#include "app/View3D.h"

#include "anamorphosis/Anamorphosis.h"
#include "objects/Camera.h"
#include "objects/Cone.h"
#include "objects/Cylinder.h"
#include "objects/Ellipsoid.h"
#include "objects/Plane.h"
#include "objects/Sphere.h"
#include "platform/Errors.h"
#include "platform/Parallel.h"
#include "platform/Text.h"
#include "scene/View.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <numbers>
#include <thread>

namespace {

enum class Role { Mirror, Paper, Matte };

constexpr Ext Inf = std::numeric_limits<Ext>::infinity();
// Hits nearer than this to a ray's origin are the surface the ray leaves.
constexpr Ext MinT = 1e-7L;
// A ray that leaves a body's shown part goes on from this far beyond the hit.
constexpr Ext Relaunch = 1e-5L;
constexpr int MaxRelaunches = 3;
// Mirror, then whatever the reflected ray meets: two bounces do; more are bounded.
constexpr int MaxDepth = 4;
// The machine's cores, but no more copies of the scene than this.
constexpr int MaxWorldCopies = 4;

struct Rgb {
  double r = 0, g = 0, b = 0;
};

Rgb FromColour(TColor c) { return {double(RedOf(c)), double(GreenOf(c)), double(BlueOf(c))}; }
Rgb Scale(Rgb c, double f) { return {c.r * f, c.g * f, c.b * f}; }
Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

const Rgb Horizon{228, 232, 238};
const Rgb Zenith{150, 182, 222};
const Rgb Ground{205, 203, 198};
const Rgb Table{198, 194, 186};
const Rgb MatteBody{172, 178, 190};
const Rgb CapColour{150, 152, 160};
const Rgb EyeColour{240, 140, 30};
const Rgb RodColour{200, 45, 40};
// From above, the left and in front: the light of the matte shading.
constexpr double LightX = -0.35, LightY = -0.55, LightZ = 0.76;

double Len3(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

// Each tracing thread's own copy of the camera (tracing writes HitPoint).
std::unique_ptr<tcamera> CloneCamera(const tcamera& c)
{
  return std::unique_ptr<tcamera>(static_cast<tcamera*>(c.Clone().release()));
}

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

struct View3DScene::Body {
  int kind = 0;
  Role role = Role::Matte;
  bool clipZ = false;  // only zMin <= z <= zMax is shown
  Ext zMin = 0, zMax = 0;
  bool cap = false;  // a clipped cylinder's top disc
  double capX = 0, capY = 0, capR2 = 0;
  bool bounded = false;  // all of it lies in this sphere
  double bx = 0, by = 0, bz = 0, br = 0;
  bool planeClip = false;  // a plane shown as a square round its reference point
  double px = 0, py = 0, pz = 0, half = 0;
  bool table = false;  // the paper plane outside the sheet: the table
  bool relaunch = false;
};

struct View3DScene::World {
  std::vector<std::unique_ptr<tRayObject>> objects;  // one per body, in order
  std::unique_ptr<tcamera> camera;
  std::unique_ptr<tAnamorph> ana;  // on the copies; null without an anamorphosis
  int mirror = -1;
  int paper = -1;
};

View3DViewer View3DViewer::LookAt(tVector from, tVector at, Ext fovDegrees, tVector upHint)
{
  if (!(fovDegrees > 0 && fovDegrees < 170))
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
  if (std::fabs(Ext(VecLength(r))) < 1e-9L)
    VecCross(f, std::fabs(Ext(f.y)) < 0.9L ? YVec : XVec, r);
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
    w = std::make_unique<World>();
  Capture(view);
  PlaceSheet(print, placement);
  Measure();
}

View3DScene::~View3DScene() = default;

bool View3DScene::HasCamera() const { return hasCamera_; }

void View3DScene::Capture(tView& view)
{
  tAnamorph* ana = AnamorphOf(view);
  const tcamera* camera = ana ? ana->Camera : nullptr;
  for (tRayObject* o = view.First; o && !camera; o = o->Next)
    if (o->Kind == okCamera)
      camera = static_cast<const tcamera*>(o);

  for (tRayObject* o = view.First; o; o = o->Next) {
    // The surfaces only: the camera is the eye, not a body in the view.
    std::unique_ptr<tRayObject> first = o->Kind == okCamera ? nullptr : o->Clone();
    if (!first)
      continue;
    Body b;
    b.kind = o->Kind;
    if (ana && o == ana->Mirror && (ana->AnaType == atRefraction || ana->AnaType == atReflection))
      b.role = Role::Mirror;
    else if (ana && o == ana->Paper)
      b.role = Role::Paper;
    const int index = int(bodies_.size());
    bodies_.push_back(b);
    for (std::size_t t = 0; t < worlds_.size(); ++t) {
      World& w = *worlds_[t];
      w.objects.push_back(t == 0 ? std::move(first) : o->Clone());
      if (ana && o == ana->Mirror)
        w.mirror = index;
      if (ana && o == ana->Paper)
        w.paper = index;
    }
  }
  if (camera) {
    hasCamera_ = true;
    eye_ = camera->EyePoint;
    eyeDirection_ = camera->ViewDirection;
    eyeHalfHeight_ = camera->HalfHeight;
    for (auto& w : worlds_)
      w->camera = CloneCamera(*camera);
  }
  if (ana && ana->Camera && ana->Paper && worlds_[0]->paper >= 0) {
    eyeHalfHeight_ = Ext(ana->Picture->Height()) * ana->PixelSize * 0.5L;
    for (auto& w : worlds_) {
      tRayObject* mirror = w->mirror >= 0 ? w->objects[w->mirror].get() : nullptr;
      w->ana = std::make_unique<tAnamorph>(w->camera.get(), mirror, w->objects[w->paper].get(), *ana->Picture,
                                           ana->AnaType, ana->RefractIndex);
      w->ana->PixelSize = ana->PixelSize;
      w->ana->ShiftX = ana->ShiftX;
      w->ana->ShiftY = ana->ShiftY;
    }
  }
}

void View3DScene::PlaceSheet(const TBitmap* print, const PrintPlacement* placement)
{
  if (print && placement && !print->Empty() && Ext(placement->ResU) > 0 && Ext(placement->ResV) > 0) {
    print_ = print->Image().convertToFormat(QImage::Format_RGB32);
    placement_ = *placement;
    hasPrint_ = true;
  } else {
    MakeGrid();
  }
  if (!print_.isNull()) {
    const Ext w = Div(print_.width(), placement_.ResU), h = Div(print_.height(), placement_.ResV);
    const Ext margin = 0.05L * std::max(w, h);
    hasSheet_ = true;
    sheetMinU_ = Ext(placement_.MinU) - margin;
    sheetMaxU_ = Ext(placement_.MinU) + w + margin;
    sheetMaxV_ = Ext(placement_.MaxV) + margin;
    sheetMinV_ = Ext(placement_.MaxV) - h - margin;
  }
}

// The picture's grid (every tenth of it, and its frame) traced onto the paper as the
// calculation traces it, drawn as a stand-in print.
void View3DScene::MakeGrid()
{
  World& w = *worlds_[0];
  if (!w.ana)
    return;
  tAnamorph& a = *w.ana;
  const int W = a.Picture->Width(), H = a.Picture->Height();
  constexpr int Lines = 10, Steps = 80;
  struct Point {
    Ext u, v;
    bool hit;
  };
  std::vector<std::vector<Point>> lines;
  Ext minU = Inf, maxU = -Inf, minV = Inf, maxV = -Inf;
  const auto trace = [&](Ext x, Ext y) {
    Point p{0, 0, false};
    try {
      const Scalar pp = a.PictureP(x, W);
      const Scalar qq = a.PictureQ(y, H);
      Scalar u, v;
      const auto r = a.TracePoint(pp, qq, u, v);
      if (r == tAnamorph::TraceResult::Hit) {
        p = {u, v, true};
        minU = std::min(minU, p.u);
        maxU = std::max(maxU, p.u);
        minV = std::min(minV, p.v);
        maxV = std::max(maxV, p.v);
      }
    } catch (const ECatoptric&) {
    }
    return p;
  };
  for (int k = 0; k <= Lines; ++k) {
    std::vector<Point> column, row;
    for (int s = 0; s <= Steps; ++s) {
      column.push_back(trace(Ext(W) * k / Lines, Ext(H) * s / Steps));
      row.push_back(trace(Ext(W) * s / Steps, Ext(H) * k / Lines));
    }
    lines.push_back(std::move(column));
    lines.push_back(std::move(row));
  }
  if (!(minU < maxU && minV < maxV))
    return;
  const Ext extent = std::max(maxU - minU, maxV - minV);
  const Ext res = std::min(50.0L, 1600.0L / extent);
  placement_.MinU = minU;
  placement_.MaxV = maxV;
  placement_.ResU = res;
  placement_.ResV = res;
  if (!(Ext(placement_.ResU) > 0))
    return;
  // Antialiased lines: read back between the pixels' centres.
  placement_.Pixels = PicturePixels::Smooth;
  const int iw = int(std::ceil((maxU - minU) * res)) + 3, ih = int(std::ceil((maxV - minV) * res)) + 3;
  print_ = QImage(iw, ih, QImage::Format_RGB32);
  print_.fill(qRgb(250, 250, 247));
  QPainter painter(&print_);
  painter.setRenderHint(QPainter::Antialiasing);
  const double width = std::max(1.5, double(res) * 0.03);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool frame = i < 2 || i >= lines.size() - 2;
    painter.setPen(QPen(frame ? QColor(30, 60, 140) : QColor(90, 120, 190), frame ? 2 * width : width));
    const std::vector<Point>& line = lines[i];
    for (std::size_t s = 1; s < line.size(); ++s)
      if (line[s - 1].hit && line[s].hit)
        painter.drawLine(QPointF(double(placement_.PrintX(line[s - 1].u)), double(placement_.PrintY(line[s - 1].v))),
                         QPointF(double(placement_.PrintX(line[s].u)), double(placement_.PrintY(line[s].v))));
  }
}

void View3DScene::Measure()
{
  World& w = *worlds_[0];
  const tRayObject* paper = w.paper >= 0 ? w.objects[w.paper].get() : nullptr;
  // The paper plane, when it lies flat, is the table under everything.
  bool paperTable = false;
  Ext nx = 0, ny = 0, nz = 1;
  tVector ref{};
  if (paper && paper->Kind == okPlane) {
    const auto* p = static_cast<const tPlane*>(paper);
    const Ext l =
      std::sqrt(Ext(p->Normal.x) * p->Normal.x + Ext(p->Normal.y) * p->Normal.y + Ext(p->Normal.z) * p->Normal.z);
    if (l > 0) {
      nx = p->Normal.x / l;
      ny = p->Normal.y / l;
      nz = p->Normal.z / l;
    }
    ref = p->RefPoint;
    paperTable = std::fabs(nz) >= 0.9L;
  }
  const auto baseAt = [&](Ext x, Ext y, Ext fallback) {
    return paperTable ? Ext(ref.z) - (nx * (x - Ext(ref.x)) + ny * (y - Ext(ref.y))) / nz : fallback;
  };

  // How high the camera sees the mirror: the frame's rays, traced as the calculation does.
  Ext seenTop = -Inf;
  if (w.ana && w.mirror >= 0 && hasCamera_) {
    const int W = w.ana->Picture->Width(), H = w.ana->Picture->Height();
    tRayObject& mirror = *w.objects[w.mirror];
    for (int s = 0; s <= 32; ++s)
      for (int side = 0; side < 4; ++side) {
        const Ext f = Ext(s) / 32;
        const Ext x = side < 2 ? f * W : (side == 2 ? 0 : W), y = side < 2 ? (side == 0 ? 0 : H) : f * H;
        try {
          tRay ray{};
          w.camera->PictureRay(w.ana->PictureP(x, W), w.ana->PictureQ(y, H), ray);
          if (mirror.Intersect(ray) > 0)
            seenTop = std::max(seenTop, Ext(mirror.HitPoint.z));
        } catch (const ECatoptric&) {
        }
      }
  }

  // Bounds of every body; the centre is the mirror's.
  Ext lowest = Inf;
  bool centred = false;
  std::vector<std::array<double, 4>> spheres;
  for (std::size_t i = 0; i < bodies_.size(); ++i) {
    Body& b = bodies_[i];
    const tRayObject& o = *w.objects[i];
    switch (b.kind) {
    case okSphere: {
      const auto& s = static_cast<const tSphere&>(o);
      b.bounded = true;
      b.bx = double(s.Center.x), b.by = double(s.Center.y), b.bz = double(s.Center.z);
      b.br = std::fabs(double(s.Radius));
      break;
    }
    case okEllipsoid: {
      const auto& e = static_cast<const tEllips&>(o);
      b.bounded = true;
      b.bx = double(e.Center.x), b.by = double(e.Center.y), b.bz = double(e.Center.z);
      b.br = std::max({std::fabs(double(e.RadiusX)), std::fabs(double(e.RadiusY)), std::fabs(double(e.RadiusZ))});
      break;
    }
    case okCone: {
      const auto& c = static_cast<const tCone&>(o);
      const double r = std::fabs(double(c.Radius)), h = double(c.Height);
      b.bounded = true;
      b.bx = double(c.Center.x), b.by = double(c.Center.y), b.bz = double(c.Center.z) + h / 2;
      b.br = std::sqrt(r * r + h * h / 4);
      break;
    }
    case okCylinder: {
      // Unlimited in the calculation; shown standing on the paper, as high as the eye sees it.
      const auto& c = static_cast<const tCyl&>(o);
      const Ext r = std::fabs(Ext(c.Radius));
      b.clipZ = true;
      b.relaunch = true;
      b.zMin = baseAt(c.Center.x, c.Center.y, c.Center.z);
      Ext top = b.zMin + 2 * r;
      if (b.role == Role::Mirror && seenTop > b.zMin)
        top = std::max(b.zMin + r, b.zMin + 1.15L * (seenTop - b.zMin));
      if (b.role == Role::Paper && hasSheet_) {
        b.zMin = Ext(c.Center.z) + sheetMinV_;
        top = Ext(c.Center.z) + sheetMaxV_;
      }
      b.zMax = top;
      b.cap = b.role != Role::Paper;
      b.capX = double(c.Center.x), b.capY = double(c.Center.y), b.capR2 = double(r * r);
      const double h = double(b.zMax - b.zMin);
      b.bounded = true;
      b.bx = double(c.Center.x), b.by = double(c.Center.y), b.bz = double(b.zMin) + h / 2;
      b.br = std::sqrt(double(r * r) + h * h / 4);
      break;
    }
    case okPlane:
      if (b.role == Role::Paper)
        b.table = paperTable;
      else
        b.planeClip = true;  // sized below, once the set-up's size is known
      break;
    default: break;
    }
    if (b.bounded) {
      b.br = b.br * 1.001 + 1e-6;  // never closer than the body itself
      lowest = std::min(lowest, Ext(b.bz - b.br));
      spheres.push_back({b.bx, b.by, b.bz, b.br});
      if (b.role == Role::Mirror && !centred) {
        centre_ = Vec(b.bx, b.by, b.bz);
        centred = true;
      }
    }
    if (b.kind == okPlane && b.role == Role::Mirror && !centred) {
      centre_ = static_cast<const tPlane&>(o).RefPoint;
      centred = true;
    }
  }

  // Where the picture lands on the paper, from a grid of its rays (a mirror may send
  // the picture's middle, not its frame, furthest out).
  std::vector<tVector> sheetPoints;
  if (w.ana) {
    const int W = w.ana->Picture->Width(), H = w.ana->Picture->Height();
    for (int i = 0; i <= 16; ++i)
      for (int j = 0; j <= 16; ++j) {
        const Ext x = Ext(W) * i / 16, y = Ext(H) * j / 16;
        try {
          Scalar u, v;
          if (w.ana->TracePoint(w.ana->PictureP(x, W), w.ana->PictureQ(y, H), u, v) == tAnamorph::TraceResult::Hit)
            sheetPoints.push_back(w.objects[w.paper]->HitPoint);
        } catch (const ECatoptric&) {
        }
      }
  }
  if (!centred) {
    if (!sheetPoints.empty()) {
      Ext x = 0, y = 0, z = 0;
      for (const tVector& p : sheetPoints) {
        x += p.x;
        y += p.y;
        z += p.z;
      }
      const Ext n = Ext(sheetPoints.size());
      centre_ = Vec(x / n, y / n, z / n);
    } else if (!spheres.empty()) {
      centre_ = Vec(spheres[0][0], spheres[0][1], spheres[0][2]);
    } else if (paper && paper->Kind == okPlane) {
      centre_ = ref;
    }
  }
  Ext size = 1;
  const auto reach = [&](Ext x, Ext y, Ext z, Ext r) {
    const Ext d = std::sqrt((x - Ext(centre_.x)) * (x - Ext(centre_.x)) + (y - Ext(centre_.y)) * (y - Ext(centre_.y)) +
                            (z - Ext(centre_.z)) * (z - Ext(centre_.z))) +
                  r;
    if (std::isfinite(double(d)))
      size = std::max(size, d);
  };
  for (const auto& s : spheres)
    reach(s[0], s[1], s[2], s[3]);
  for (const tVector& p : sheetPoints)
    reach(p.x, p.y, p.z, 0);
  setupSize_ = std::min(size, Ext(1e12L));
  if (hasCamera_)
    reach(eye_.x, eye_.y, eye_.z, 0);
  size_ = std::min(size, Ext(1e12L));

  for (std::size_t i = 0; i < bodies_.size(); ++i) {
    Body& b = bodies_[i];
    if (!b.planeClip)
      continue;
    const auto& p = static_cast<const tPlane&>(*w.objects[i]);
    b.px = double(p.RefPoint.x), b.py = double(p.RefPoint.y), b.pz = double(p.RefPoint.z);
    b.half = double(size_);
  }

  // A floor of its own when the paper is not a flat plane.
  floor_ = !paperTable;
  if (floor_) {
    floorZ_ = std::isfinite(double(lowest)) ? lowest : Ext(centre_.z) - size_;
    for (const tVector& p : sheetPoints)
      floorZ_ = std::min(floorZ_, Ext(p.z));
  }
}

View3DViewer View3DScene::EyeViewer() const
{
  if (!hasCamera_ || worlds_.empty() || !worlds_[0]->camera)
    return Overview();
  return View3DViewer::OfCamera(*worlds_[0]->camera, eyeHalfHeight_);
}

View3DViewer View3DScene::Overview(Ext aspect) const
{
  // From the camera's side of the mirror when it looks across; from the front (-y) when it looks down.
  Ext hx = 0, hy = -1;
  if (hasCamera_) {
    const Ext dx = eyeDirection_.x, dy = eyeDirection_.y;
    const Ext l = std::sqrt(dx * dx + dy * dy);
    const Ext all = std::sqrt(dx * dx + dy * dy + Ext(eyeDirection_.z) * eyeDirection_.z);
    if (l > 1e-6L * all) {
      hx = -dx / l;
      hy = -dy / l;
    }
  }
  constexpr Ext Fov = 40;
  constexpr Ext Elevation = 0.6L;  // radians above the horizon
  Ext distance = setupSize_ / std::tan(Fov * std::numbers::pi_v<Ext> / 360) * 1.3L;
  if (aspect > 0 && aspect < 1)
    distance /= aspect;
  const tVector from =
    Vec(Ext(centre_.x) + distance * std::cos(Elevation) * hx, Ext(centre_.y) + distance * std::cos(Elevation) * hy,
        Ext(centre_.z) + distance * std::sin(Elevation));
  return View3DViewer::LookAt(from, centre_, Fov);
}

namespace {

struct Hit {
  Ext t = Inf;
  int body = -1;
  View3DHit kind = View3DHit::Sky;
  tVector N{};
  Rgb colour;           // for the hits shaded where they are found
  bool mirror = false;  // the mirror's surface: the ray goes on through PassMirror
};

}  // namespace

// Everything a render needs, for one thread's world.
class View3DTracer {
public:
  View3DTracer(View3DScene& scene, View3DScene::World& world, const View3DViewer& viewer,
               const std::vector<View3DScene::Body>& bodies)
    : s_(scene), w_(world), bodies_(bodies)
  {
    if (scene.hasCamera_) {
      const Ext l = VecLength(scene.eyeDirection_);
      if (l > 0) {
        ex_ = double(scene.eye_.x), ey_ = double(scene.eye_.y), ez_ = double(scene.eye_.z);
        dx_ = double(scene.eyeDirection_.x / l), dy_ = double(scene.eyeDirection_.y / l),
        dz_ = double(scene.eyeDirection_.z / l);
        eyeR_ = 0.02 * double(scene.setupSize_);
        rodR_ = eyeR_ * 0.35;
        rodL_ = 0.15 * double(scene.setupSize_);
        const double far = Len3(double(viewer.From.x) - ex_, double(viewer.From.y) - ey_, double(viewer.From.z) - ez_);
        marker_ = viewer.ShowMarker && far > eyeR_ * 4 + rodL_;
      }
    }
  }

  // The colour a ray sees; failures of the arithmetic give the neutral colour.
  Rgb Trace(tRay ray, int depth, int skip, bool primary, View3DHit* kind)
  {
    try {
      return Follow(ray, depth, skip, primary, kind);
    } catch (const std::exception&) {
      if (kind)
        *kind = View3DHit::Failed;
      return FromColour(View3DFailedColour);
    }
  }

private:
  Rgb Follow(tRay ray, int depth, int skip, bool primary, View3DHit* kind)
  {
    Hit hit;
    Nearest(ray, skip, primary, hit);
    if (kind)
      *kind = hit.kind;
    if (!hit.mirror)
      return hit.kind == View3DHit::Sky ? Sky(ray.Dir) : hit.colour;
    if (depth >= MaxDepth || !w_.ana)
      return FromColour(View3DFailedColour);
    switch (w_.ana->PassMirror(ray)) {
    case tAnamorph::MirrorPass::Paper:  // on past the mirror, to the paper in front of it
    case tAnamorph::MirrorPass::Through: return Follow(ray, depth + 1, hit.body, false, nullptr);
    case tAnamorph::MirrorPass::Lost: return FromColour(View3DLostColour);
    case tAnamorph::MirrorPass::Missed: break;
    }
    return FromColour(View3DFailedColour);
  }

  static Rgb Sky(const tVector& d)
  {
    const double l = Len3(double(d.x), double(d.y), double(d.z));
    const double z = l > 0 ? double(d.z) / l : 0;
    if (z < 0)
      return Ground;
    return Mix(Horizon, Zenith, std::sqrt(z));
  }

  Rgb Matte(Rgb base, const tVector& n, const tVector& d) const
  {
    double nx = double(n.x), ny = double(n.y), nz = double(n.z);
    if (nx * double(d.x) + ny * double(d.y) + nz * double(d.z) > 0) {
      nx = -nx, ny = -ny, nz = -nz;
    }
    const double l = Len3(LightX, LightY, LightZ);
    const double lambert = std::max(0.0, (nx * LightX + ny * LightY + nz * LightZ) / l);
    return Scale(base, 0.4 + 0.6 * lambert);
  }

  Rgb TableColour(double x, double y, double dist) const
  {
    const bool odd = (int(std::floor(x)) + int(std::floor(y))) & 1;
    const Rgb c = Scale(Table, odd ? 0.95 : 1.0);
    const double k = dist / (10 * double(s_.size_));
    const double fade = k / (1 + k);
    return Mix(c, Horizon, fade);
  }

  // Quick test: can the ray meet the sphere at all (ahead of its origin)?
  static bool MayMeet(const tRay& r, const View3DScene::Body& b)
  {
    const double dx = double(r.Dir.x), dy = double(r.Dir.y), dz = double(r.Dir.z);
    const double dl = Len3(dx, dy, dz);
    if (!(dl > 0))
      return true;
    const double ox = b.bx - double(r.Origin.x), oy = b.by - double(r.Origin.y), oz = b.bz - double(r.Origin.z);
    const double along = (ox * dx + oy * dy + oz * dz) / dl;
    if (along < -b.br)
      return false;
    const double d2 = ox * ox + oy * oy + oz * oz - along * along;
    return d2 <= b.br * b.br;
  }

  void Nearest(const tRay& ray, int skip, bool primary, Hit& best)
  {
    const Ext dd = VecDot(ray.Dir, ray.Dir);
    if (!(dd > 0))
      return;
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
      const View3DScene::Body& b = bodies_[i];
      if (int(i) == skip || (b.bounded && !MayMeet(ray, b)))
        continue;
      BodyHit(int(i), b, ray, dd, best);
      if (b.cap)
        CapHit(int(i), b, ray, best);
    }
    if (s_.floor_ && Ext(ray.Dir.z) != 0) {
      const Ext t = (s_.floorZ_ - Ext(ray.Origin.z)) / Ext(ray.Dir.z);
      if (t > MinT && t < best.t) {
        const double x = double(ray.Origin.x + t * ray.Dir.x), y = double(ray.Origin.y + t * ray.Dir.y);
        best = Hit{t, -2, View3DHit::Floor, ZVec, TableColour(x, y, double(t * std::sqrt(dd)))};
      }
    }
    if (primary && marker_)
      MarkerHit(ray, best);
  }

  void BodyHit(int i, const View3DScene::Body& b, const tRay& ray, Ext dd, Hit& best)
  {
    tRayObject& o = *w_.objects[i];
    tRay r = ray;
    for (int tries = 0; tries <= MaxRelaunches; ++tries) {
      if (o.Intersect(r) <= 0)
        return;
      const tVector P = o.HitPoint;
      const Ext t = ((Ext(P.x) - ray.Origin.x) * ray.Dir.x + (Ext(P.y) - ray.Origin.y) * ray.Dir.y +
                     (Ext(P.z) - ray.Origin.z) * ray.Dir.z) /
                    dd;
      if (!(t > MinT) || t >= best.t)
        return;
      bool shown = true;
      if (b.clipZ)
        shown = b.zMin <= Ext(P.z) && Ext(P.z) <= b.zMax;
      if (shown && b.planeClip)
        shown = std::fabs(double(P.x) - b.px) <= b.half && std::fabs(double(P.y) - b.py) <= b.half &&
                std::fabs(double(P.z) - b.pz) <= b.half;
      if (shown) {
        Hit h{t, i, View3DHit::Body, o.Normal, {}};
        if (b.role == Role::Mirror) {
          h.kind = View3DHit::Mirror;
          h.mirror = true;
        } else if (b.role == Role::Paper) {
          if (!PaperColour(o, b, t * std::sqrt(dd), h))
            shown = false;
        } else {
          h.colour = Matte(MatteBody, o.Normal, ray.Dir);
        }
        if (shown) {
          best = h;
          return;
        }
      }
      if (!b.relaunch)
        return;
      VecAlong(ray.Dir, P, Relaunch, r.Origin);
    }
  }

  // The print where the sheet is, white paper round it; the table beyond.
  bool PaperColour(tRayObject& paper, const View3DScene::Body& b, Ext dist, Hit& h)
  {
    Scalar u, v;
    paper.PaperCoords(u, v);
    const bool onSheet = s_.hasSheet_ && s_.sheetMinU_ <= Ext(u) && Ext(u) <= s_.sheetMaxU_ &&
                         s_.sheetMinV_ <= Ext(v) && Ext(v) <= s_.sheetMaxV_;
    if (onSheet) {
      double c[3];
      const tPrintGrid& grid = s_.placement_;
      if (reader_.Read(grid.Pixels, double(grid.PrintX(u)), double(grid.PrintY(v)), c)) {
        h.kind = s_.hasPrint_ ? View3DHit::Print : View3DHit::Paper;
        h.colour = {c[0], c[1], c[2]};
      } else {
        h.kind = View3DHit::Paper;
        h.colour = FromColour(View3DPaperColour);
      }
      return true;
    }
    if (b.table) {
      h.kind = View3DHit::Floor;
      h.colour = TableColour(double(paper.HitPoint.x), double(paper.HitPoint.y), double(dist));
      return true;
    }
    if (b.kind == okPlane)
      return false;
    h.kind = View3DHit::Body;  // the tube the sheet is wrapped round
    h.colour = MatteBody;
    return true;
  }

  void CapHit(int i, const View3DScene::Body& b, const tRay& ray, Hit& best) const
  {
    const double dz = double(ray.Dir.z);
    if (dz == 0)
      return;
    const Ext t = (b.zMax - Ext(ray.Origin.z)) / Ext(ray.Dir.z);
    if (!(t > MinT) || t >= best.t)
      return;
    const double x = double(ray.Origin.x + t * ray.Dir.x) - b.capX, y = double(ray.Origin.y + t * ray.Dir.y) - b.capY;
    if (x * x + y * y > b.capR2)
      return;
    // The mirror's top is part of the mirror body, but matte.
    best =
      Hit{t, i, b.role == Role::Mirror ? View3DHit::Mirror : View3DHit::Body, ZVec, Matte(CapColour, ZVec, ray.Dir)};
  }

  void MarkerHit(const tRay& ray, Hit& best) const
  {
    const double dx0 = double(ray.Dir.x), dy0 = double(ray.Dir.y), dz0 = double(ray.Dir.z);
    const double dl = Len3(dx0, dy0, dz0);
    const double dx = dx0 / dl, dy = dy0 / dl, dz = dz0 / dl;
    const double ox = double(ray.Origin.x) - ex_, oy = double(ray.Origin.y) - ey_, oz = double(ray.Origin.z) - ez_;
    // The eye: a small ball.
    const double b = ox * dx + oy * dy + oz * dz, c = ox * ox + oy * oy + oz * oz - eyeR_ * eyeR_;
    const double disc = b * b - c;
    if (disc >= 0) {
      const double t = -b - std::sqrt(disc);
      if (t > 0 && t / dl < best.t) {
        const double nx = (ox + t * dx) / eyeR_, ny = (oy + t * dy) / eyeR_, nz = (oz + t * dz) / eyeR_;
        best = Hit{t / dl, -3, View3DHit::Marker, Vec(nx, ny, nz), Matte(EyeColour, Vec(nx, ny, nz), ray.Dir)};
      }
    }
    // The view direction: a thin rod from the eye.
    const double da = dx * dx_ + dy * dy_ + dz * dz_, oa = ox * dx_ + oy * dy_ + oz * dz_;
    const double px = dx - da * dx_, py = dy - da * dy_, pz = dz - da * dz_;
    const double qx = ox - oa * dx_, qy = oy - oa * dy_, qz = oz - oa * dz_;
    const double A = px * px + py * py + pz * pz, B = 2 * (px * qx + py * qy + pz * qz),
                 C = qx * qx + qy * qy + qz * qz - rodR_ * rodR_;
    const double D = B * B - 4 * A * C;
    if (A > 0 && D >= 0) {
      const double t = (-B - std::sqrt(D)) / (2 * A);
      const double along = oa + t * da;
      if (t > 0 && along >= 0 && along <= rodL_ && t / dl < best.t) {
        const double nx = (qx + t * px) / rodR_, ny = (qy + t * py) / rodR_, nz = (qz + t * pz) / rodR_;
        best = Hit{t / dl, -3, View3DHit::Marker, Vec(nx, ny, nz), Matte(RodColour, Vec(nx, ny, nz), ray.Dir)};
      }
    }
  }

  View3DScene& s_;
  View3DScene::World& w_;
  const std::vector<View3DScene::Body>& bodies_;
  bool marker_ = false;
  double ex_ = 0, ey_ = 0, ez_ = 0, dx_ = 0, dy_ = 0, dz_ = 1, eyeR_ = 0, rodR_ = 0, rodL_ = 0;
  tPrintReader reader_{s_.print_};  // the print as the eye view reads it
};

bool View3DScene::Render(const View3DViewer& viewer, int width, int height, const View3DQuality& quality, QImage& image,
                         std::vector<View3DHit>* hits, const std::atomic<bool>* cancel)
{
  if (width < 1 || height < 1 || width > 16384 || height > 16384)
    throw EUserError(QStringLiteral("A 3-D view of %1 x %2 pixels cannot be made: each side must be 1 to 16384 pixels.")
                       .arg(width)
                       .arg(height));
  if (image.width() != width || image.height() != height || image.format() != QImage::Format_RGB32)
    image = QImage(width, height, QImage::Format_RGB32);
  if (hits)
    hits->assign(std::size_t(width) * height, View3DHit::Sky);
  const int step = std::max(1, quality.Step);
  const int samples = quality.Samples >= 2 && step == 1 ? 2 : 1;
  const Ext pitch = Div(2 * Ext(viewer.HalfHeight), height);
  tVector along = viewer.Forward;
  if (viewer.Parallel)
    VecNormalize(along);
  const int rows = (height + step - 1) / step, cols = (width + step - 1) / step;
  uchar* bits = image.bits();
  const qsizetype stride = image.bytesPerLine();
  std::atomic<bool> stopped{false};

  std::vector<std::unique_ptr<View3DTracer>> tracers;
  for (auto& w : worlds_)
    tracers.push_back(std::make_unique<View3DTracer>(*this, *w, viewer, bodies_));

  // The ray through (x, y) in pixels from the top-left corner, along the same lines as
  // PictureRay; worked out in double, which is plenty for a picture on the screen.
  const double rx = double(viewer.Right.x), ry = double(viewer.Right.y), rz = double(viewer.Right.z);
  const double ux = double(viewer.Up.x), uy = double(viewer.Up.y), uz = double(viewer.Up.z);
  const double fx = double(viewer.Forward.x), fy = double(viewer.Forward.y), fz = double(viewer.Forward.z);
  const double ox = double(viewer.From.x), oy = double(viewer.From.y), oz = double(viewer.From.z);
  const double dpitch = double(pitch);
  const auto makeRay = [&](double x, double y, tRay& ray) {
    const double p = (x - width * 0.5) * dpitch, q = (height * 0.5 - y) * dpitch;
    const double dx = rx * p + ux * q, dy = ry * p + uy * q, dz = rz * p + uz * q;
    if (viewer.Parallel) {
      ray.Origin = tVector{ox + dx, oy + dy, oz + dz};
      ray.Dir = along;
    } else {
      const double ex = dx + fx, ey = dy + fy, ez = dz + fz;
      const double l = std::sqrt(ex * ex + ey * ey + ez * ez);
      if (!(l > 0))
        throw EInvalidOp(QStringLiteral("A view ray has no direction"));
      ray.Origin = viewer.From;
      ray.Dir = tVector{ex / l, ey / l, ez / l};
    }
    // An upright body never counts a ray exactly along z: tip it by a hair so it still sees them.
    if (Ext(ray.Dir.x) == 0 && Ext(ray.Dir.y) == 0)
      ray.Dir.x = 1e-9L;
  };

  // One ray's colour; what it met goes to kind.
  const auto sample = [&](View3DTracer& tracer, double x, double y, View3DHit& kind) {
    tRay ray{};
    try {
      makeRay(x, y, ray);
      return tracer.Trace(ray, 0, -1, true, &kind);
    } catch (const std::exception&) {
      kind = View3DHit::Failed;
      return FromColour(View3DFailedColour);
    }
  };
  const auto channel = [](double v, int n) { return std::clamp(int(std::lround(v / n)), 0, 255); };
  const auto cancelled = [&] {
    if ((cancel && cancel->load(std::memory_order_relaxed)) || stopped.load(std::memory_order_relaxed)) {
      stopped = true;
      return true;
    }
    return false;
  };
  // 2 x 2 rays in pixel (x, y).
  const auto fourRays = [&](View3DTracer& tracer, int x, int y, View3DHit& kind) {
    double sum[3] = {0, 0, 0};
    for (int sy = 0; sy < 2; ++sy)
      for (int sx = 0; sx < 2; ++sx) {
        View3DHit k = View3DHit::Sky;
        const Rgb c = sample(tracer, x + 0.25 + 0.5 * sx, y + 0.25 + 0.5 * sy, k);
        if (sx == 0 && sy == 0)
          kind = k;
        sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
      }
    return qRgb(channel(sum[0], 4), channel(sum[1], 4), channel(sum[2], 4));
  };

  if (samples == 2 && quality.Adaptive) {
    // One ray per pixel first; then 2 x 2 rays where a pixel differs from a neighbour.
    std::vector<View3DHit> kinds(std::size_t(width) * height, View3DHit::Sky);
    QImage first(width, height, QImage::Format_RGB32);
    uchar* firstBits = first.bits();
    const qsizetype firstStride = first.bytesPerLine();
    SplitRows(height, Threads(), [&](int t, int y) {
      if (cancelled())
        return false;
      QRgb* line = reinterpret_cast<QRgb*>(firstBits + y * firstStride);
      for (int x = 0; x < width; ++x) {
        View3DHit k = View3DHit::Sky;
        const Rgb c = sample(*tracers[t], x + 0.5, y + 0.5, k);
        line[x] = qRgb(channel(c.r, 1), channel(c.g, 1), channel(c.b, 1));
        kinds[std::size_t(y) * width + x] = k;
      }
      return true;
    });
    if (stopped.load())
      return false;
    const auto at = [&](int x, int y) { return reinterpret_cast<const QRgb*>(firstBits + y * firstStride)[x]; };
    constexpr int Threshold = 6;
    SplitRows(height, Threads(), [&](int t, int y) {
      if (cancelled())
        return false;
      QRgb* line = reinterpret_cast<QRgb*>(bits + y * stride);
      for (int x = 0; x < width; ++x) {
        const QRgb c = at(x, y);
        const View3DHit k = kinds[std::size_t(y) * width + x];
        bool edge = false;
        for (int ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1) && !edge; ++ny)
          for (int nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1) && !edge; ++nx) {
            const QRgb n = at(nx, ny);
            edge = kinds[std::size_t(ny) * width + nx] != k || std::abs(qRed(n) - qRed(c)) > Threshold ||
                   std::abs(qGreen(n) - qGreen(c)) > Threshold || std::abs(qBlue(n) - qBlue(c)) > Threshold;
          }
        View3DHit kind = k;
        line[x] = edge ? fourRays(*tracers[t], x, y, kind) : c;
        if (hits)
          (*hits)[std::size_t(y) * width + x] = k;
      }
      return true;
    });
    return !stopped.load();
  }

  SplitRows(rows, Threads(), [&](int t, int row) {
    if (cancelled())
      return false;
    View3DTracer& tracer = *tracers[t];
    const int y0 = row * step;
    for (int col = 0; col < cols; ++col) {
      const int x0 = col * step;
      View3DHit kind = View3DHit::Sky;
      QRgb colour;
      if (samples == 2) {
        colour = fourRays(tracer, x0, y0, kind);
      } else {
        const double x = step > 1 ? std::min(x0 + step * 0.5, width - 0.5) : x0 + 0.5;
        const double y = step > 1 ? std::min(y0 + step * 0.5, height - 0.5) : y0 + 0.5;
        const Rgb c = sample(tracer, x, y, kind);
        colour = qRgb(channel(c.r, 1), channel(c.g, 1), channel(c.b, 1));
      }
      for (int y = y0; y < std::min(y0 + step, height); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(bits + y * stride);
        for (int x = x0; x < std::min(x0 + step, width); ++x) {
          line[x] = colour;
          if (hits)
            (*hits)[std::size_t(y) * width + x] = kind;
        }
      }
    }
    return true;
  });
  return !stopped.load();
}
