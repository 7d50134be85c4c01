/*
 * Builds each tracing thread's own copy of the scene and the paper's print. Capture clones every
 * non-camera object once per world in the same order, so one index names the same body in bodies_
 * and in every world's objects, and gives each world its own camera and anamorphosis tied to that
 * world's clones. PlaceSheet then takes the real print, or has MakeGrid draw a grid traced through
 * world 0's anamorphosis, so it must run after Capture. Either way it sets the sheet's extent
 * round the print.
 */
#include "app/View3D.h"

#include "anamorphosis/Anamorphosis.h"
#include "objects/Camera.h"
#include "platform/Errors.h"
#include "scene/View.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The white sheet reaches this far beyond the print, in parts of its larger side.
constexpr Ext SheetMargin = 0.05L;
// The stand-in print: every tenth of the picture, each line traced in 80 steps, at
// most 50 pixels a unit and about 1600 pixels across, with room for the lines' ends.
constexpr int GridLines = 10, GridSteps = 80;
constexpr Ext GridMaxResolution = 50.0L, GridPixels = 1600.0L;
constexpr int GridPad = 3;
// Line widths: a share of a unit, at least this many pixels; the frame twice as wide.
constexpr double GridLine = 0.03, GridMinLine = 1.5;
const QColor GridFrameColour(30, 60, 140);
const QColor GridLineColour(90, 120, 190);

// Each tracing thread's own copy of the camera (tracing writes HitPoint).
std::unique_ptr<tcamera> CloneCamera(const tcamera& c)
{
  // Clone hands back the base type; the copy is re-owned as a tcamera.
  return std::unique_ptr<tcamera>(static_cast<tcamera*>(c.Clone().release()));
}

}  // namespace

void View3DScene::Capture(tView& view)
{
  // The anamorphosis's camera comes first; only without one is the first camera object in the list
  // taken.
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
    View3DBody b;
    // Only refraction and reflection give the mirror its role, though w.mirror is set below for
    // any type.
    if (ana && o == ana->Mirror && (ana->AnaType == atRefraction || ana->AnaType == atReflection))
      b.role = View3DBody::Role::Mirror;
    else if (ana && o == ana->Paper)
      b.role = View3DBody::Role::Paper;
    // bodies_ and every world's objects grow together, so this index holds in each of them.
    const int index = int(bodies_.size());
    bodies_.push_back(b);
    for (std::size_t t = 0; t < worlds_.size(); ++t) {
      View3DWorld& w = *worlds_[t];
      // World 0 keeps the clone already made; each other world clones afresh, so no two threads
      // share a body.
      w.objects.push_back(t == 0 ? std::move(first) : o->Clone());
      if (ana && o == ana->Mirror)
        w.mirror = index;
      if (ana && o == ana->Paper)
        w.paper = index;
    }
  }
  if (camera) {
    stage_.HasCamera = true;
    stage_.Eye = camera->EyePoint;
    stage_.EyeDirection = camera->ViewDirection;
    stage_.EyeHalfHeight = camera->HalfHeight;
    for (auto& w : worlds_)
      w->camera = CloneCamera(*camera);
  }
  // Built only when world 0 holds the paper; each world's anamorphosis uses that world's own
  // camera, mirror and paper, so tracing writes only into its own copies.
  if (ana && ana->Camera && ana->Paper && worlds_[0]->paper >= 0) {
    stage_.EyeHalfHeight = ana->FrameHalfHeight();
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
  // A print counts only with both resolutions above zero; otherwise the grid stands in.
  if (print && placement && !print->Empty() && Ext(placement->ResU) > 0 && Ext(placement->ResV) > 0) {
    stage_.Print = print->Image().convertToFormat(QImage::Format_RGB32);
    stage_.Placement = *placement;
    stage_.HasPrint = true;
  } else {
    MakeGrid();
  }
  // Print stays null when MakeGrid had nothing to trace, and then there is no sheet.
  if (!stage_.Print.isNull()) {
    // Example: a 1000 x 500 print at 100 pixels a unit gives w 10, h 5 and margin 0.5, so U runs
    // MinU - 0.5 to MinU + 10.5 and V runs MaxV - 5.5 to MaxV + 0.5.
    const Ext w = Div(stage_.Print.width(), stage_.Placement.ResU),
              h = Div(stage_.Print.height(), stage_.Placement.ResV);
    const Ext margin = SheetMargin * std::max(w, h);
    stage_.HasSheet = true;
    stage_.SheetMinU = Ext(stage_.Placement.MinU) - margin;
    stage_.SheetMaxU = Ext(stage_.Placement.MinU) + w + margin;
    stage_.SheetMaxV = Ext(stage_.Placement.MaxV) + margin;
    stage_.SheetMinV = Ext(stage_.Placement.MaxV) - h - margin;
  }
}

// The picture's grid (every tenth of it, and its frame) traced onto the paper as the
// calculation traces it, drawn as a stand-in print.
void View3DScene::MakeGrid()
{
  View3DWorld& w = *worlds_[0];
  // Without an anamorphosis there is nothing to trace, and Print stays null.
  if (!w.ana)
    return;
  tAnamorph& a = *w.ana;
  const int W = a.Picture->Width(), H = a.Picture->Height();
  struct Point {
    Ext u, v;
    bool hit;
  };
  std::vector<std::vector<Point>> lines;
  Ext minU = View3DInf, maxU = -View3DInf, minV = View3DInf, maxV = -View3DInf;
  // A point that misses the paper or throws ECatoptric comes back with hit false and does not
  // widen the bounds.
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
  // Lines go column, row for each k, so with k 0 and 10 on the picture's edges the first two and
  // last two of the 22 lines are the frame.
  for (int k = 0; k <= GridLines; ++k) {
    std::vector<Point> column, row;
    for (int s = 0; s <= GridSteps; ++s) {
      column.push_back(trace(Ext(W) * k / GridLines, Ext(H) * s / GridSteps));
      row.push_back(trace(Ext(W) * s / GridSteps, Ext(H) * k / GridLines));
    }
    lines.push_back(std::move(column));
    lines.push_back(std::move(row));
  }
  // Fewer than two distinct hits leaves no area to draw.
  if (!(minU < maxU && minV < maxV))
    return;
  const Ext extent = std::max(maxU - minU, maxV - minV);
  // Example: an extent of 8 units gives 1600 / 8 = 200, capped at 50 pixels a unit; an extent of
  // 64 gives 25.
  const Ext res = std::min(GridMaxResolution, GridPixels / extent);
  stage_.Placement.MinU = minU;
  stage_.Placement.MaxV = maxV;
  stage_.Placement.ResU = res;
  stage_.Placement.ResV = res;
  if (!(Ext(stage_.Placement.ResU) > 0))
    return;
  // Antialiased lines: read back between the pixels' centres.
  stage_.Placement.Pixels = PicturePixels::Smooth;
  // The pad leaves room for the widths of lines lying on the outermost pixels.
  const int iw = int(std::ceil((maxU - minU) * res)) + GridPad, ih = int(std::ceil((maxV - minV) * res)) + GridPad;
  stage_.Print = QImage(iw, ih, QImage::Format_RGB32);
  stage_.Print.fill(qRgb(RedOf(View3DPaperColour), GreenOf(View3DPaperColour), BlueOf(View3DPaperColour)));
  QPainter painter(&stage_.Print);
  painter.setRenderHint(QPainter::Antialiasing);
  const double width = std::max(GridMinLine, double(res) * GridLine);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool frame = i < 2 || i >= lines.size() - 2;
    painter.setPen(QPen(frame ? GridFrameColour : GridLineColour, frame ? 2 * width : width));
    const std::vector<Point>& line = lines[i];
    // A segment is drawn only when both ends hit, so lines break where the mirror sends rays off
    // the paper.
    for (std::size_t s = 1; s < line.size(); ++s)
      if (line[s - 1].hit && line[s].hit)
        painter.drawLine(QPointF(double(stage_.Placement.PrintX(line[s - 1].u)),
                                 double(stage_.Placement.PrintY(line[s - 1].v))),
                         QPointF(double(stage_.Placement.PrintX(line[s].u)),
                                 double(stage_.Placement.PrintY(line[s].v))));
  }
}
