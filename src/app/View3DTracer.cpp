#include "app/View3DTracer.h"

#include "anamorphosis/Anamorphosis.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

using Rgb = View3DRgb;

// Hits nearer than this to a ray's origin are the surface the ray leaves.
constexpr Ext MinT = 1e-7L;
// A ray that leaves a body's shown part goes on from this far beyond the hit.
constexpr Ext Relaunch = 1e-5L;
constexpr int MaxRelaunches = 3;
// Mirror, then whatever the reflected ray meets: two bounces do; more are bounded.
constexpr int MaxDepth = 4;
// What a hit that is no body counts as.
constexpr int FloorBody = -2, MarkerBody = -3;

Rgb FromColour(TColor c) { return View3DColour(c); }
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
// From above, the left and in front: the light of the matte shading, a share of it
// everywhere and the rest as the surface faces it.
constexpr double LightX = -0.35, LightY = -0.55, LightZ = 0.76;
constexpr double Ambient = 0.4, Diffuse = 0.6;
// The table's squares (one scene unit each), every other one a little darker,
// fading to the horizon at this many set-up sizes away.
constexpr double CheckerShade = 0.95;
constexpr double FadeSizes = 10;
// The eye's marker, in parts of the set-up's size: a ball and a rod along the view.
constexpr double EyeBallSize = 0.02, RodLength = 0.15;
constexpr double RodThickness = 0.35;  // of the ball's radius
// Not drawn from closer than this many ball radii (plus the rod): the eye would fill the view.
constexpr double MarkerClearance = 4;

double Len3(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

}  // namespace

View3DRgb View3DColour(TColor c) { return {double(RedOf(c)), double(GreenOf(c)), double(BlueOf(c))}; }

struct View3DTracer::Hit {
  Ext t = View3DInf;
  int body = -1;
  View3DHit kind = View3DHit::Sky;
  tVector N{};
  Rgb colour;           // for the hits shaded where they are found
  bool mirror = false;  // the mirror's surface: the ray goes on through PassMirror
};

View3DTracer::View3DTracer(const View3DStage& stage, View3DWorld& world, const std::vector<View3DBody>& bodies,
                           const tVector& viewFrom, bool showMarker)
  : s_(stage), w_(world), bodies_(bodies)
{
  if (stage.HasCamera) {
    const Ext l = VecLength(stage.EyeDirection);
    if (l > 0) {
      ex_ = double(stage.Eye.x), ey_ = double(stage.Eye.y), ez_ = double(stage.Eye.z);
      dx_ = double(stage.EyeDirection.x / l), dy_ = double(stage.EyeDirection.y / l),
      dz_ = double(stage.EyeDirection.z / l);
      eyeR_ = EyeBallSize * double(stage.SetupSize);
      rodR_ = eyeR_ * RodThickness;
      rodL_ = RodLength * double(stage.SetupSize);
      const double far = Len3(double(viewFrom.x) - ex_, double(viewFrom.y) - ey_, double(viewFrom.z) - ez_);
      marker_ = showMarker && far > eyeR_ * MarkerClearance + rodL_;
    }
  }
}

// The colour a ray sees; failures of the arithmetic give the neutral colour.
Rgb View3DTracer::Trace(tRay ray, int depth, int skip, bool primary, View3DHit* kind)
{
  try {
    return Follow(ray, depth, skip, primary, kind);
  } catch (const std::exception&) {
    if (kind)
      *kind = View3DHit::Failed;
    return FromColour(View3DFailedColour);
  }
}

Rgb View3DTracer::Follow(tRay ray, int depth, int skip, bool primary, View3DHit* kind)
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

Rgb View3DTracer::Sky(const tVector& d)
{
  const double l = Len3(double(d.x), double(d.y), double(d.z));
  const double z = l > 0 ? double(d.z) / l : 0;
  if (z < 0)
    return Ground;
  return Mix(Horizon, Zenith, std::sqrt(z));
}

Rgb View3DTracer::Matte(Rgb base, const tVector& n, const tVector& d) const
{
  double nx = double(n.x), ny = double(n.y), nz = double(n.z);
  if (nx * double(d.x) + ny * double(d.y) + nz * double(d.z) > 0) {
    nx = -nx, ny = -ny, nz = -nz;
  }
  const double l = Len3(LightX, LightY, LightZ);
  const double lambert = std::max(0.0, (nx * LightX + ny * LightY + nz * LightZ) / l);
  return Scale(base, Ambient + Diffuse * lambert);
}

Rgb View3DTracer::TableColour(double x, double y, double dist) const
{
  const bool odd = (int(std::floor(x)) + int(std::floor(y))) & 1;
  const Rgb c = Scale(Table, odd ? CheckerShade : 1.0);
  const double k = dist / (FadeSizes * double(s_.Size));
  const double fade = k / (1 + k);
  return Mix(c, Horizon, fade);
}

// Quick test: can the ray meet the sphere at all (ahead of its origin)?
bool View3DTracer::MayMeet(const tRay& r, const View3DBody& b)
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

void View3DTracer::Nearest(const tRay& ray, int skip, bool primary, Hit& best)
{
  const Ext dd = VecDot(ray.Dir, ray.Dir);
  if (!(dd > 0))
    return;
  for (std::size_t i = 0; i < bodies_.size(); ++i) {
    const View3DBody& b = bodies_[i];
    if (int(i) == skip || (b.bounded && !MayMeet(ray, b)))
      continue;
    BodyHit(int(i), b, ray, dd, best);
    if (b.cap)
      CapHit(int(i), b, ray, best);
  }
  if (s_.Floor && Ext(ray.Dir.z) != 0) {
    const Ext t = (s_.FloorZ - Ext(ray.Origin.z)) / Ext(ray.Dir.z);
    if (t > MinT && t < best.t) {
      const double x = double(ray.Origin.x + t * ray.Dir.x), y = double(ray.Origin.y + t * ray.Dir.y);
      best = Hit{t, FloorBody, View3DHit::Floor, ZVec, TableColour(x, y, double(t * std::sqrt(dd)))};
    }
  }
  if (primary && marker_)
    MarkerHit(ray, best);
}

void View3DTracer::BodyHit(int i, const View3DBody& b, const tRay& ray, Ext dd, Hit& best)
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
      if (b.role == View3DBody::Role::Mirror) {
        h.kind = View3DHit::Mirror;
        h.mirror = true;
      } else if (b.role == View3DBody::Role::Paper) {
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
bool View3DTracer::PaperColour(tRayObject& paper, const View3DBody& b, Ext dist, Hit& h)
{
  Scalar u, v;
  paper.PaperCoords(u, v);
  const bool onSheet =
    s_.HasSheet && s_.SheetMinU <= Ext(u) && Ext(u) <= s_.SheetMaxU && s_.SheetMinV <= Ext(v) && Ext(v) <= s_.SheetMaxV;
  if (onSheet) {
    double c[3];
    const tPrintGrid& grid = s_.Placement;
    if (reader_.Read(grid.Pixels, double(grid.PrintX(u)), double(grid.PrintY(v)), c)) {
      h.kind = s_.HasPrint ? View3DHit::Print : View3DHit::Paper;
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
  if (b.flat)
    return false;
  h.kind = View3DHit::Body;  // the tube the sheet is wrapped round
  h.colour = MatteBody;
  return true;
}

void View3DTracer::CapHit(int i, const View3DBody& b, const tRay& ray, Hit& best) const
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
  best = Hit{t, i, b.role == View3DBody::Role::Mirror ? View3DHit::Mirror : View3DHit::Body, ZVec,
             Matte(CapColour, ZVec, ray.Dir)};
}

void View3DTracer::MarkerHit(const tRay& ray, Hit& best) const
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
      best = Hit{t / dl, MarkerBody, View3DHit::Marker, Vec(nx, ny, nz), Matte(EyeColour, Vec(nx, ny, nz), ray.Dir)};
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
      best = Hit{t / dl, MarkerBody, View3DHit::Marker, Vec(nx, ny, nz), Matte(RodColour, Vec(nx, ny, nz), ray.Dir)};
    }
  }
}
