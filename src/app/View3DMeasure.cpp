#include "app/View3D.h"

#include "anamorphosis/Anamorphosis.h"
#include "objects/Camera.h"
#include "platform/Errors.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// A paper normal this near vertical lies flat: the paper is the table under everything.
constexpr Ext FlatPaper = 0.9L;
// How high the camera sees the mirror: this many steps along each side of the frame.
constexpr int FrameSteps = 32;
// The mirror cylinder is shown this much above the highest point the camera sees of it.
constexpr Ext TopRoom = 1.15L;
// Where the picture lands on the paper: a grid of this many steps each way.
constexpr int SheetSteps = 16;
// A bounding sphere a little larger than the body, never closer than the body itself.
constexpr double BoundGrowth = 1.001, BoundPad = 1e-6;
// No set-up is measured larger than this: far beyond any scene, still safe to square.
constexpr Ext MaxSize = 1e12L;

using Spheres = std::vector<std::array<double, 4>>;

// The paper plane, when it lies flat: heights on it for the bodies standing there.
struct PaperLevel {
  bool table = false;
  Ext nx = 0, ny = 0, nz = 1;
  tVector ref{};
  bool flat = false;  // the paper is a plane (lying flat or not)
  Ext BaseAt(Ext x, Ext y, Ext fallback) const
  {
    return table ? Ext(ref.z) - (nx * (x - Ext(ref.x)) + ny * (y - Ext(ref.y))) / nz : fallback;
  }
};

BodyBounds BoundsOf(const tRayObject& o)
{
  const auto* body = dynamic_cast<const tBody*>(&o);
  return body ? body->Bounds() : BodyBounds{BodyBounds::Form::Ball, Vec3d::Of(o.HitPoint), 0};
}

PaperLevel LevelOf(const tRayObject* paper)
{
  PaperLevel level;
  if (!paper)
    return level;
  const BodyBounds bounds = BoundsOf(*paper);
  if (bounds.Shape != BodyBounds::Form::Flat)
    return level;
  const Ext normalX = bounds.Normal.x, normalY = bounds.Normal.y, normalZ = bounds.Normal.z;
  const Ext l = std::sqrt(normalX * normalX + normalY * normalY + normalZ * normalZ);
  if (l > 0) {
    level.nx = normalX / l;
    level.ny = normalY / l;
    level.nz = normalZ / l;
  }
  level.ref = bounds.Centre.ToVector();
  level.flat = true;
  level.table = std::fabs(level.nz) >= FlatPaper;
  return level;
}

// How high the camera sees the mirror: the frame's rays, traced as the calculation does.
Ext SeenTop(View3DWorld& w, bool hasCamera)
{
  Ext seenTop = -View3DInf;
  if (!w.ana || w.mirror < 0 || !hasCamera)
    return seenTop;
  const int W = w.ana->Picture->Width(), H = w.ana->Picture->Height();
  tRayObject& mirror = *w.objects[w.mirror];
  for (int s = 0; s <= FrameSteps; ++s)
    for (int side = 0; side < 4; ++side) {
      const Ext f = Ext(s) / FrameSteps;
      const Ext x = side < 2 ? f * W : (side == 2 ? 0 : W), y = side < 2 ? (side == 0 ? 0 : H) : f * H;
      try {
        tRay ray{};
        w.camera->PictureRay(w.ana->PictureP(x, W), w.ana->PictureQ(y, H), ray);
        if (mirror.Intersect(ray) > 0)
          seenTop = std::max(seenTop, Ext(mirror.HitPoint.z));
      } catch (const ECatoptric&) {
      }
    }
  return seenTop;
}

// How the view shows one body, from its bounds and its role.
void ShowBody(View3DBody& b, const BodyBounds& bounds, const PaperLevel& level, Ext seenTop, const View3DStage& stage)
{
  b.flat = bounds.Shape == BodyBounds::Form::Flat;
  switch (bounds.Shape) {
  case BodyBounds::Form::Ball:
    b.bounded = true;
    b.bx = bounds.Centre.x, b.by = bounds.Centre.y, b.bz = bounds.Centre.z;
    b.br = bounds.Radius;
    break;
  case BodyBounds::Form::UprightTube: {
    // Unlimited in the calculation; shown standing on the paper, as high as the eye sees it.
    const Vec3d c = bounds.Centre;
    const Ext r = bounds.Radius;
    b.clipZ = true;
    b.relaunch = true;
    b.zMin = level.BaseAt(c.x, c.y, c.z);
    Ext top = b.zMin + 2 * r;
    if (b.role == View3DBody::Role::Mirror && seenTop > b.zMin)
      top = std::max(b.zMin + r, b.zMin + TopRoom * (seenTop - b.zMin));
    if (b.role == View3DBody::Role::Paper && stage.HasSheet) {
      b.zMin = Ext(c.z) + stage.SheetMinV;
      top = Ext(c.z) + stage.SheetMaxV;
    }
    b.zMax = top;
    b.cap = b.role != View3DBody::Role::Paper;
    b.capX = c.x, b.capY = c.y, b.capR2 = double(r * r);
    const double h = double(b.zMax - b.zMin);
    b.bounded = true;
    b.bx = c.x, b.by = c.y, b.bz = double(b.zMin) + h / 2;
    b.br = std::sqrt(double(r * r) + h * h / 4);
    break;
  }
  case BodyBounds::Form::Flat:
    if (b.role == View3DBody::Role::Paper) {
      b.table = level.table;
    } else {
      b.planeClip = true;  // sized once the set-up's size is known
      b.px = bounds.Centre.x, b.py = bounds.Centre.y, b.pz = bounds.Centre.z;
    }
    break;
  }
  if (b.bounded)
    b.br = b.br * BoundGrowth + BoundPad;
}

// Where the picture lands on the paper, from a grid of its rays (a mirror may send
// the picture's middle, not its frame, furthest out).
std::vector<tVector> SheetPoints(View3DWorld& w)
{
  std::vector<tVector> points;
  if (!w.ana)
    return points;
  const int W = w.ana->Picture->Width(), H = w.ana->Picture->Height();
  for (int i = 0; i <= SheetSteps; ++i)
    for (int j = 0; j <= SheetSteps; ++j) {
      const Ext x = Ext(W) * i / SheetSteps, y = Ext(H) * j / SheetSteps;
      try {
        Scalar u, v;
        if (w.ana->TracePoint(w.ana->PictureP(x, W), w.ana->PictureQ(y, H), u, v) == tAnamorph::TraceResult::Hit)
          points.push_back(w.objects[w.paper]->HitPoint);
      } catch (const ECatoptric&) {
      }
    }
  return points;
}

// Without a mirror to centre on: the middle of the picture on the paper, the first
// body, or the paper plane's point.
tVector FallbackCentre(const std::vector<tVector>& sheetPoints, const Spheres& spheres, const PaperLevel& level,
                       tVector centre)
{
  if (!sheetPoints.empty()) {
    Ext x = 0, y = 0, z = 0;
    for (const tVector& p : sheetPoints) {
      x += p.x;
      y += p.y;
      z += p.z;
    }
    const Ext n = Ext(sheetPoints.size());
    return Vec(x / n, y / n, z / n);
  }
  if (!spheres.empty())
    return Vec(spheres[0][0], spheres[0][1], spheres[0][2]);
  if (level.flat)
    return level.ref;
  return centre;
}

}  // namespace

void View3DScene::Measure()
{
  View3DWorld& w = *worlds_[0];
  const tRayObject* paper = w.paper >= 0 ? w.objects[w.paper].get() : nullptr;
  const PaperLevel level = LevelOf(paper);
  const Ext seenTop = SeenTop(w, stage_.HasCamera);

  // Bounds of every body; the centre is the mirror's.
  Ext lowest = View3DInf;
  bool centred = false;
  Spheres spheres;
  for (std::size_t i = 0; i < bodies_.size(); ++i) {
    View3DBody& b = bodies_[i];
    const BodyBounds bounds = BoundsOf(*w.objects[i]);
    ShowBody(b, bounds, level, seenTop, stage_);
    if (b.bounded) {
      lowest = std::min(lowest, Ext(b.bz - b.br));
      spheres.push_back({b.bx, b.by, b.bz, b.br});
      if (b.role == View3DBody::Role::Mirror && !centred) {
        stage_.Centre = Vec(b.bx, b.by, b.bz);
        centred = true;
      }
    }
    if (b.flat && b.role == View3DBody::Role::Mirror && !centred) {
      stage_.Centre = bounds.Centre.ToVector();
      centred = true;
    }
  }

  const std::vector<tVector> sheetPoints = SheetPoints(w);
  if (!centred)
    stage_.Centre = FallbackCentre(sheetPoints, spheres, level, stage_.Centre);
  const tVector& centre = stage_.Centre;
  Ext size = 1;
  const auto reach = [&](Ext x, Ext y, Ext z, Ext r) {
    const Ext d = std::sqrt((x - Ext(centre.x)) * (x - Ext(centre.x)) + (y - Ext(centre.y)) * (y - Ext(centre.y)) +
                            (z - Ext(centre.z)) * (z - Ext(centre.z))) +
                  r;
    if (std::isfinite(double(d)))
      size = std::max(size, d);
  };
  for (const auto& s : spheres)
    reach(s[0], s[1], s[2], s[3]);
  for (const tVector& p : sheetPoints)
    reach(p.x, p.y, p.z, 0);
  stage_.SetupSize = std::min(size, MaxSize);
  if (stage_.HasCamera)
    reach(stage_.Eye.x, stage_.Eye.y, stage_.Eye.z, 0);
  stage_.Size = std::min(size, MaxSize);

  for (View3DBody& b : bodies_)
    if (b.planeClip)
      b.half = double(stage_.Size);

  // A floor of its own when the paper is not a flat plane.
  stage_.Floor = !level.table;
  if (stage_.Floor) {
    stage_.FloorZ = std::isfinite(double(lowest)) ? lowest : Ext(centre.z) - stage_.Size;
    for (const tVector& p : sheetPoints)
      stage_.FloorZ = std::min(stage_.FloorZ, Ext(p.z));
  }
}
