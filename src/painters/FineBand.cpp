// The fine painter's bands: the exact coverage of print pixels by the cells.

#include "painters/FinePainter.h"

#include <algorithm>
#include <cmath>

namespace {

// Picture positions may stray this far outside their cell (in cell units), by rounding.
constexpr double RootSlack = 1e-6;
// Areas of the parts of one pixel add up to at most this when the cells tile it without
// overlap; the clipping's rounding stays far below.
constexpr double TileSlack = 1e-9;
// Cells in one pixel that tile it lie in a compact block of the grid: at most this many
// grid cells per part (and a few more) in their grid box. Cells further apart on the
// grid (the mapping wrapped round) may overlap and are resolved exactly.
constexpr int CompactBox = 2;

inline int Floor(double v)
{
  const int i = int(v);
  return i - (double(i) > v);
}

}  // namespace

void tFinePainter::PaintRows(int first, int last)
{
  if (!prepared_)
    Prepare();
  first = std::max(first, 0);
  last = std::min(last, BmpHeight);
  if (first >= last || !out_)
    return;
  BandScratch scratch;
  for (int band = first / BandRows; band * BandRows < last; ++band)
    PaintBand(band, std::max(first, band * BandRows), std::min(last, (band + 1) * BandRows), scratch);
}

void tFinePainter::PaintBand(int band, int first, int last, BandScratch& b) const
{
  GatherCells(band, b);
  CoverPixels(first, last, b);
  ResolveOverlaps(first, b);
  WritePixels(first, last, b);
}

// The band's cells in painting order, those of the band before taken over (both lists go
// by index).
void tFinePainter::GatherCells(int band, BandScratch& b) const
{
  const std::uint32_t begin = bandStart_[std::size_t(band)], end = bandStart_[std::size_t(band) + 1];
  std::swap(b.previous, b.cells);
  b.cells.resize(end - begin);
  std::size_t reuse = 0;
  const auto indexOf = [this](const Cell& c) { return c.gridX * gridH_ + c.gridY; };
  for (std::size_t i = 0; i < b.cells.size(); ++i) {
    const std::int32_t index = bandCells_[begin + i];
    while (reuse < b.previous.size() && indexOf(b.previous[reuse]) < index)
      ++reuse;
    if (reuse < b.previous.size() && indexOf(b.previous[reuse]) == index)
      b.cells[i] = b.previous[reuse];
    else
      MakeCell(index, b.cells[i]);
  }
}

void tFinePainter::Corners(const Cell& c, tPt out[4]) const
{
  out[0] = {c.ax, c.ay};
  out[1] = {c.ax + c.ex, c.ay + c.ey};
  out[2] = {c.ax + c.ex + c.fx + c.gx, c.ay + c.ey + c.fy + c.gy};
  out[3] = {c.ax + c.fx, c.ay + c.fy};
}

// Inlined: called once for every part of every pixel.
[[gnu::always_inline]] inline void tFinePainter::AddPart(const Cell& c, std::int32_t index, int x, int row, double area,
                                                         const float rgb[3], BandScratch& b) const
{
  const std::int32_t pixel = row * BmpWidth + x;
  if (b.recording) {
    if (b.wanted[std::size_t(pixel)])
      b.parts.push_back({pixel, index, float(area), {rgb[0], rgb[1], rgb[2]}});
    return;
  }
  Tally& t = b.tallies[std::size_t(pixel)];
  if (t.parts == 0) {
    t.minX = t.maxX = c.gridX;
    t.minY = t.maxY = c.gridY;
  } else {
    t.minX = std::min(t.minX, c.gridX);
    t.maxX = std::max(t.maxX, c.gridX);
    t.minY = std::min(t.minY, c.gridY);
    t.maxY = std::max(t.maxY, c.gridY);
  }
  ++t.parts;
  t.sides |= std::uint8_t(c.side > 0 ? 1 : 2);
  t.area += area;
  for (int k = 0; k < 3; ++k)
    t.rgb[k] += area * rgb[k];
}

// Every cell's convex pieces, clipped to the band and the print, row by row: each
// pixel's sums of the parts they leave in it.
void tFinePainter::CoverPixels(int first, int last, BandScratch& b) const
{
  const std::size_t pixels = std::size_t(last - first) * std::size_t(BmpWidth);
  b.tallies.assign(pixels, Tally{});
  b.recording = false;
  for (std::size_t i = 0; i < b.cells.size(); ++i)
    CoverCell(std::int32_t(i), first, last, b);
}

// Cell i of the band: its convex pieces clipped to the band and the print, then row by row.
void tFinePainter::CoverCell(std::int32_t i, int first, int last, BandScratch& b) const
{
  const Cell& c = b.cells[std::size_t(i)];
  tPt P[4];
  Corners(c, P);
  tConvex pieces[2];
  const int n = CellPieces(P, pieces);
  for (int k = 0; k < n; ++k) {
    tPt inBand[tConvex::MaxVertices], other[tConvex::MaxVertices];
    int m = ClipAxisTo<false, true>(pieces[k].p, pieces[k].n, first, other);
    m = ClipAxisTo<false, false>(other, m, last, inBand);
    m = ClipAxisTo<true, true>(inBand, m, 0, other);
    m = ClipAxisTo<true, false>(other, m, BmpWidth, inBand);
    if (m < 3)
      continue;
    double minY = inBand[0].y, maxY = minY;
    for (int v = 1; v < m; ++v) {
      minY = std::min(minY, inBand[v].y);
      maxY = std::max(maxY, inBand[v].y);
    }
    const int r0 = std::max(first, Floor(minY)), r1 = std::min(last - 1, -Floor(-maxY) - 1);
    for (int r = r0; r <= r1; ++r) {
      // A clip that keeps every point changes nothing: a piece within the row is its strip.
      if (minY >= r && maxY <= r + 1.0) {
        CoverRow(c, i, inBand, m, r, first, b);
        continue;
      }
      tPt strip[tConvex::MaxVertices];
      const int s = ClipAxisTo<false, false>(other, ClipAxisTo<false, true>(inBand, m, r, other), r + 1.0, strip);
      if (s >= 3)
        CoverRow(c, i, strip, s, r, first, b);
    }
  }
}

// One cell piece's strip of print row `row`: whole pixels inside it, and the clipped
// rest at its two ends.
void tFinePainter::CoverRow(const Cell& c, std::int32_t index, const tPt* strip, int n, int row, int first,
                            BandScratch& b) const
{
  // Where the strip meets the row's top and bottom lines (the clip puts its points there
  // exactly). A convex strip covers a whole pixel exactly when both lines span it.
  double minX = strip[0].x, maxX = minX;
  double topL = HUGE_VAL, topR = -HUGE_VAL, bottomL = HUGE_VAL, bottomR = -HUGE_VAL;
  for (int v = 0; v < n; ++v) {
    const tPt p = strip[v];
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    if (p.y == row) {
      topL = std::min(topL, p.x);
      topR = std::max(topR, p.x);
    } else if (p.y == row + 1.0) {
      bottomL = std::min(bottomL, p.x);
      bottomR = std::max(bottomR, p.x);
    }
  }
  int wholeFrom = 0, wholeTo = 0;
  if (topL <= topR && bottomL <= bottomR) {
    wholeFrom = -Floor(-std::max(topL, bottomL));
    wholeTo = Floor(std::min(topR, bottomR));
  }
  const int p0 = std::max(0, Floor(minX)), p1 = std::min(BmpWidth - 1, -Floor(-maxX) - 1);
  wholeFrom = std::clamp(wholeFrom, p0, p1 + 1);
  wholeTo = std::clamp(wholeTo, wholeFrom, p1 + 1);
  const tStrip s{strip, n, minX, maxX, row - first};
  for (int p = p0; p < wholeFrom; ++p)
    CoverEnd(c, index, s, p, b);
  WholePixels(c, index, wholeFrom, wholeTo, row, first, b);
  for (int p = wholeTo; p <= p1; ++p)
    CoverEnd(c, index, s, p, b);
}

// Pixel p of a strip that covers only part of it: the strip clipped to it (a clip that
// keeps every point is left out: it changes nothing).
void tFinePainter::CoverEnd(const Cell& c, std::int32_t index, const tStrip& s, int p, BandScratch& b) const
{
  tPt left[tConvex::MaxVertices], right[tConvex::MaxVertices];
  const tPt* part = s.p;
  int n = s.n;
  if (s.minX < p) {
    n = ClipAxisTo<true, true>(part, n, p, left);
    part = left;
  }
  if (s.maxX > p + 1.0) {
    n = ClipAxisTo<true, false>(part, n, p + 1.0, right);
    part = right;
  }
  if (n < 3)
    return;
  tPt centroid;
  const double area = std::fabs(FanArea(part, n, c.readFlat ? nullptr : &centroid)) / 2;
  if (!(area > 0))
    return;
  float rgb[3];
  if (c.readFlat)
    std::copy(c.flat, c.flat + 3, rgb);
  else
    PartColour(c, centroid.x, centroid.y, rgb);
  AddPart(c, index, p, s.row, std::min(area, 1.0), rgb, b);
}

// Pixels from..to - 1 of a row, wholly inside the cell: read at their centres, two at a time.
void tFinePainter::WholePixels(const Cell& c, std::int32_t index, int from, int to, int row, int first,
                               BandScratch& b) const
{
  const double y = row + 0.5;
  int p = from;
  if (!c.readFlat) {
    for (; p + 2 <= to; p += 2) {
      double at[4];
#if defined(__SSE2__)
      Positions(c, c, p + 0.5, y, p + 1.5, y, RootSlack, at);
#else
      Position(c, p + 0.5, y, RootSlack, at[0], at[1]);
      Position(c, p + 1.5, y, RootSlack, at[2], at[3]);
#endif
      float rgb[2][3];
      ColourAt(c, at[0], at[1], rgb[0]);
      ColourAt(c, at[2], at[3], rgb[1]);
      AddPart(c, index, p, row - first, 1.0, rgb[0], b);
      AddPart(c, index, p + 1, row - first, 1.0, rgb[1], b);
    }
  }
  for (; p < to; ++p) {
    float rgb[3];
    PartColour(c, p + 0.5, y, rgb);
    AddPart(c, index, p, row - first, 1.0, rgb, b);
  }
}

// Pixels whose parts may overlap get their sums again, the earlier cells' parts clipped
// by the later ones'. The others are tiled: cells of one orientation, close on the grid,
// their areas summing to at most the pixel.
void tFinePainter::ResolveOverlaps(int first, BandScratch& b) const
{
  b.overlapped.clear();
  for (std::size_t q = 0; q < b.tallies.size(); ++q) {
    const Tally& t = b.tallies[q];
    if (t.parts < 2)
      continue;
    const long long box = (long long)(t.maxX - t.minX + 1) * (t.maxY - t.minY + 1);
    if (t.sides == 3 || t.area > 1 + TileSlack || box > CompactBox * (long long)t.parts + 2)
      b.overlapped.push_back(std::int32_t(q));
  }
  if (b.overlapped.empty())
    return;
  RecordParts(first, b);
  // The parts of those pixels, by pixel, in painting order.
  b.start.assign(b.overlapped.size() + 1, 0);
  std::vector<std::int32_t>& slot = b.order;  // per pixel of the band: its place in overlapped, or -1
  slot.assign(b.tallies.size(), -1);
  for (std::size_t k = 0; k < b.overlapped.size(); ++k)
    slot[std::size_t(b.overlapped[k])] = std::int32_t(k);
  for (const Part& part : b.parts)
    if (const std::int32_t k = slot[std::size_t(part.pixel)]; k >= 0)
      ++b.start[std::size_t(k) + 1];
  for (std::size_t k = 0; k < b.overlapped.size(); ++k)
    b.start[k + 1] += b.start[k];
  b.byPixel.resize(std::size_t(b.start.back()));
  b.cursor.assign(b.start.begin(), b.start.end() - 1);
  for (std::size_t i = 0; i < b.parts.size(); ++i)
    if (const std::int32_t k = slot[std::size_t(b.parts[i].pixel)]; k >= 0)
      b.byPixel[std::size_t(b.cursor[std::size_t(k)]++)] = std::int32_t(i);
  for (std::size_t k = 0; k < b.overlapped.size(); ++k)
    ResolvePixel(b.overlapped[k], first, b.byPixel.data() + b.start[k], b.start[k + 1] - b.start[k], b);
}

// The parts of the pixels in `overlapped`, in painting order: the cells that reach them
// covered again, this time keeping those parts (the first pass keeps only sums).
void tFinePainter::RecordParts(int first, BandScratch& b) const
{
  const int rows = int(b.tallies.size()) / BmpWidth;
  b.wanted.assign(b.tallies.size(), 0);
  for (const std::int32_t q : b.overlapped)
    b.wanted[std::size_t(q)] = 1;
  // A cell is covered again when a wanted pixel lies in its box (larger boxes: always).
  constexpr int LargeBox = 64;
  const auto reaches = [&](const Cell& c) {
    tPt P[4];
    Corners(c, P);
    double minX = P[0].x, maxX = minX, minY = P[0].y, maxY = minY;
    for (const tPt& p : P) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
    const int x0 = std::max(0, Floor(minX)), x1 = std::min(BmpWidth - 1, Floor(maxX));
    const int y0 = std::max(0, Floor(minY) - first), y1 = std::min(rows - 1, Floor(maxY) - first);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > LargeBox)
      return true;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (b.wanted[std::size_t(y) * std::size_t(BmpWidth) + std::size_t(x)])
          return true;
    return false;
  };
  b.parts.clear();
  b.recording = true;
  for (std::size_t i = 0; i < b.cells.size(); ++i)
    if (reaches(b.cells[i]))
      CoverCell(std::int32_t(i), first, first + rows, b);
  b.recording = false;
}

// The latest cell keeps all of its part; each earlier one keeps what the later ones leave.
void tFinePainter::ResolvePixel(std::int32_t pixel, int first, const std::int32_t* parts, int count,
                                BandScratch& b) const
{
  const int x = pixel % BmpWidth, y = first + pixel / BmpWidth;
  Tally& t = b.tallies[std::size_t(pixel)];
  t.area = 0;
  t.rgb[0] = t.rgb[1] = t.rgb[2] = 0;
  b.later.clear();
  // The later cells' parts, once clipped, never overlap: their areas sum to their union's.
  // Once that fills the pixel, the earlier cells keep nothing.
  for (int k = count - 1; k >= 0 && t.area < 1 - TileSlack;) {
    // A cell's parts of this pixel are neighbours in the list: taken together.
    const Part& part = b.parts[std::size_t(parts[k])];
    while (k >= 0 && b.parts[std::size_t(parts[k])].cell == part.cell)
      --k;
    tPt P[4];
    Corners(b.cells[std::size_t(part.cell)], P);
    tConvex pieces[2];
    const int n = CellPieces(P, pieces);
    b.kept.clear();
    for (int i = 0; i < n; ++i) {
      ClipToPixel(pieces[i], x, y);
      if (pieces[i].n >= 3)
        b.kept.push_back(pieces[i]);
    }
    const std::size_t own = b.kept.size();
    for (std::size_t i = 0; i < own; ++i) {
      b.pieces.assign(1, b.kept[i]);
      for (const tConvex& cover : b.later) {
        b.next.clear();
        for (const tConvex& piece : b.pieces)
          Subtract(piece, cover, b.next);
        std::swap(b.pieces, b.next);
      }
      for (const tConvex& piece : b.pieces) {
        const double area = piece.Area();
        t.area += area;
        for (int ch = 0; ch < 3; ++ch)
          t.rgb[ch] += area * part.rgb[ch];
      }
    }
    b.later.insert(b.later.end(), b.kept.begin(), b.kept.end());
  }
}

// Each covered pixel: its parts' colours by area, the rest paper white.
void tFinePainter::WritePixels(int first, int last, const BandScratch& b) const
{
  for (int r = first; r < last; ++r) {
    QRgb* out = out_ + qsizetype(r) * outStride_;
    const Tally* t = b.tallies.data() + std::size_t(r - first) * std::size_t(BmpWidth);
    for (int x = 0; x < BmpWidth; ++x) {
      if (t[x].parts == 0)
        continue;  // white already
      const double covered = std::min(t[x].area, 1.0);
      const double scale = t[x].area > 1 ? 1 / t[x].area : 1;
      const double white = (1 - covered) * 255;
      const auto channel = [&](int k) { return std::clamp(int(t[x].rgb[k] * scale + white + 0.5), 0, 255); };
      out[x] = qRgb(channel(0), channel(1), channel(2));
    }
  }
}
