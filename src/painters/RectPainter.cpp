#include "painters/RectPainter.h"

#include "anamorphosis/Anamorphosis.h"
#include "platform/Services.h"

#include <vector>

namespace {

// A cell with a corner too far away to be rounded (one of the last column or row
// that ran off almost parallel to the paper) is first clipped, in full precision,
// to a box this much larger than the bitmap, so that its edges cross the bitmap
// where they should.
constexpr Ext ClipMargin = 0x1p20L;

struct ExtPoint {
  Ext x, y;
};

// Keeps the part of the polygon on the inner side of one box edge.
void ClipEdge(std::vector<ExtPoint>& poly, bool alongX, Ext bound, bool keepBelow)
{
  const auto inside = [&](const ExtPoint& p) {
    const Ext c = alongX ? p.x : p.y;
    return keepBelow ? c <= bound : c >= bound;
  };
  std::vector<ExtPoint> out;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const ExtPoint p = poly[i], q = poly[(i + 1) % poly.size()];
    if (inside(p))
      out.push_back(p);
    if (inside(p) != inside(q)) {
      // From the inner end, whose coordinates are the moderate ones.
      const ExtPoint a = inside(p) ? p : q, b = inside(p) ? q : p;
      const Ext t = alongX ? Div(bound - a.x, b.x - a.x) : Div(bound - a.y, b.y - a.y);
      out.push_back(alongX ? ExtPoint{bound, a.y + t * (b.y - a.y)} : ExtPoint{a.x + t * (b.x - a.x), bound});
    }
  }
  poly.swap(out);
}

}  // namespace

void tRectPainter::DrawFarCell(TCanvas& canvas, int x, int y) const
{
  // The polygon A, D, C, B, clipped in full precision.
  const int corners[4][2] = {{x, y}, {x, y + 1}, {x + 1, y + 1}, {x + 1, y}};
  std::vector<ExtPoint> poly(4);
  for (int i = 0; i < 4; ++i)
    CornerPoint(corners[i][0], corners[i][1], poly[std::size_t(i)].x, poly[std::size_t(i)].y);
  ClipEdge(poly, true, -ClipMargin, false);
  ClipEdge(poly, true, BmpWidth + ClipMargin, true);
  ClipEdge(poly, false, -ClipMargin, false);
  ClipEdge(poly, false, BmpHeight + ClipMargin, true);
  std::vector<TPoint> points;
  for (const ExtPoint& q : poly)
    points.push_back({int(Round(q.x)), int(Round(q.y))});
  canvas.Polygon(points);
}

void tRectPainter::PaintColumns(ProgressScope& progress)
{
  const int W = Anamorph->Picture->Width();
  const int H = Anamorph->Picture->Height();
  TCanvas& canvas = Bitmap->Canvas();
  // Each cell needs the corner pixels of two columns; each column is placed once.
  struct Column {
    std::vector<TPoint> pixel;
    std::vector<char> near;
  };
  Column left{std::vector<TPoint>(std::size_t(H + 1)), std::vector<char>(std::size_t(H + 1))};
  Column right = left;
  const auto place = [this, H](int x, Column& column) {
    for (int y = 0; y <= H; ++y)
      if (Anamorph->MapHit[x][y])
        column.near[std::size_t(y)] = NearCornerPixel(x, y, column.pixel[std::size_t(y)]);
  };
  if (W >= 1)
    place(0, left);
  for (int x = 0; x <= W - 1; ++x) {
    place(x + 1, right);
    for (int y = 0; y <= H - 1; ++y) {
      if (!CellMapped(x, y))
        continue;
      // Fill and outline alike, so the boundary pixels take the cell's colour too.
      const QRgb q = Sample(x, y);  // PictureColour(x, y)
      const TColor c = RGBColor(qRed(q), qGreen(q), qBlue(q));
      canvas.SetBrushColor(c);
      canvas.SetPenColor(c);
      const std::size_t i = std::size_t(y);
      if (left.near[i] && left.near[i + 1] && right.near[i] && right.near[i + 1]) {
        const TPoint poly[4] = {left.pixel[i], left.pixel[i + 1], right.pixel[i + 1], right.pixel[i]};  // A, D, C, B
        canvas.Polygon(poly, 4);
      } else {
        DrawFarCell(canvas, x, y);
      }
    }
    std::swap(left, right);
    progress.Position(x);
  }
  canvas.SetBrushColor(clWhite);
  canvas.SetPenColor(clBlack);
}

void tRectPainter::PaintParallel(ProgressScope& progress)
{
  PaintCellsInBands(
    progress, Anamorph->Picture->Width(), Anamorph->Picture->Height(),
    [&](const tCornerPixels& corners, int x, int y, tCellBox& box) {
      if (!CellMapped(x, y))
        return false;
      if (!corners.CellNear(x, y)) {  // a far cell is clipped first: it may reach any pixel
        box = {0, BmpWidth - 1, 0, BmpHeight - 1};
        return true;
      }
      // Fill and outline of a near cell stay within its corners' box.
      box = tCellBox::Around(corners.Cell(x, y));
      return true;
    },
    [&](tPrintBand& band, const tCornerPixels& corners, int x, int y) {
      TCanvas& canvas = band.BandCanvas();
      const QRgb q = Sample(x, y);
      const TColor colour = RGBColor(qRed(q), qGreen(q), qBlue(q));
      canvas.SetBrushColor(colour);
      canvas.SetPenColor(colour);
      if (corners.CellNear(x, y))
        canvas.Polygon(corners.Cell(x, y).data(), 4);
      else
        DrawFarCell(canvas, x, y);
    });
  // The print's canvas ends as the one-thread loop leaves it.
  Bitmap->Canvas().SetBrushColor(clWhite);
  Bitmap->Canvas().SetPenColor(clBlack);
}
