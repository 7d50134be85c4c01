#pragma once
// The fine painter: every print pixel gets the colours of the picture-pixel cells that
// cover it, mixed by the exact area each covers; the part no cell covers stays paper white.
//
// A cell is the quadrilateral between a picture pixel's four mapped corner points, as the
// rectangle painter fills it, placed on the print by tPrintGrid. Each cell is clipped
// against every print pixel it reaches (painters/Coverage.h).
//
// Picture pixels are read two ways (PicturePixels): Sharp gives each cell its picture
// pixel's flat colour; Smooth, where the print magnifies the picture, reads the picture
// bilinearly at the centroid of each covered part instead. Where the print compresses
// the picture both are the same. A picture larger than the mapping's grid is read at its
// full resolution where the print magnifies it, from prefiltered copies elsewhere.
//
// Torn cells are left white (TornCells): a cell with a corner that missed the paper, one
// folded over itself (not convex), one whose orientation on the paper is reversed against
// the majority of the cells around it (within OrientationReach), one more than
// TornExtentFactor times larger (by its longer diagonal) than the lower median of its
// eight neighbours, and one more than TornMedianFactor times larger than the median cell
// of the whole mapping: the slivers across a cone's apex or a body's silhouette.
//
// Overlaps (folds): the cell the rectangle painter draws later (the larger column x, then
// the larger row y) wins in each part of a pixel: the earlier cells' parts are clipped by
// the later ones' (ResolveOverlaps). Cells of one orientation that are grid neighbours
// with areas summing to at most the pixel tile it without overlap and are simply added.
//
// Rows are painted independently of each other: PaintRows over any split of the rows
// gives the same bitmap, bit for bit.

#include "painters/Coverage.h"
#include "painters/Painter.h"
#include "painters/PrintGrid.h"

#include <cstdint>
#include <vector>

class tFinePainter : public tPainter {
public:
  tFinePainter(tAnamorph* Anamorph, Scalar Resolution);
  ~tFinePainter() override;

  // Prepare, then PaintRows over the whole bitmap.
  void Paint() override;
  // The cell checks, the index of cells by band of rows and the picture's prefiltered copies.
  void Prepare();
  // Paints bitmap rows first..last - 1 (after Prepare). Writes only those rows.
  void PaintRows(int first, int last);
  // After Prepare: cell (x, y) is painted.
  bool CellValid(int x, int y) const { return valid_[std::size_t(x) * std::size_t(gridH_) + std::size_t(y)] != 0; }

  PicturePixels Pixels = PicturePixels::Sharp;

  static constexpr double TornExtentFactor = 3.0;
  static constexpr double TornMedianFactor = 64.0;  // ... or than the median cell of the whole mapping
  static constexpr int OrientationReach = 3;        // the neighbours that vote: a 7 x 7 window
  static constexpr int BandRows = 4;                // rows per entry of the cell index

  // One copy of the picture: the full resolution, or a prefiltered smaller one.
  struct Level {
    QImage image;
    const QRgb* bits = nullptr;
    qsizetype stride = 0;
    int w = 0, h = 0;
    double sx = 1, sy = 1;  // full-resolution pixels per pixel of this copy
    double invSx = 1, invSy = 1;
  };
  // One valid cell as a band paints it: A + e s + f t + g s t for s, t in 0..1.
  struct Cell {
    double ax, ay, ex, ey, fx, fy, gx, gy;
    double kef, kgf;  // cross(e, f), cross(g, f)
    double minY, maxY;
    double px0, py0;  // the picture position of A, full-resolution pixels
    int level;
    float blend;      // towards the next smaller copy
    float footprint;  // picture pixels per print pixel, in the more compressed direction
    int gridX, gridY;
    int side;       // orientation on the paper, +1 or -1
    float flat[3];  // the picture pixel's colour, red, green, blue
    bool readFlat;  // every part takes flat: the picture is not magnified here, or Sharp
  };
  // The full-resolution picture position (px, py) of bitmap point (X, Y) in cell c.
  // Positions beyond the cell by more than reach (in cell units) are held at that distance.
  void Position(const Cell& c, double X, double Y, double reach, double& px, double& py) const;
  // The same for point (X0, Y0) in c0 and (X1, Y1) in c1 at once (with SSE2): px0, py0, px1, py1.
  void Positions(const Cell& c0, const Cell& c1, double X0, double Y0, double X1, double Y1, double reach,
                 double* out) const;

private:
  struct Corner {
    float x, y;
  };
  Corner At(int x, int y) const { return corners_[std::size_t(x) * std::size_t(gridH_ + 1) + std::size_t(y)]; }
  void TornCells();
  void IndexCells();
  void BuildLevels();
  void MakeCell(int index, Cell& c) const;

  // One cell's part of one pixel: where, whose, how much and in which colour.
  struct Part {
    std::int32_t pixel;  // within the band, row major
    std::int32_t cell;   // within the band's cells, in painting order
    float area;
    float rgb[3];
  };
  // Per pixel of a band: the parts' sums, and what tells whether they may overlap.
  struct Tally {
    double area, rgb[3];
    std::int32_t parts;
    std::int32_t minX, maxX, minY, maxY;  // the cells' grid box
    std::uint8_t sides;                   // bit 0: a cell of orientation +1, bit 1: of -1
  };
  // A band's working memory, kept from band to band.
  struct BandScratch {
    std::vector<Cell> cells;
    std::vector<Cell> previous;  // the band before's cells, to reuse
    std::vector<Part> parts;
    std::vector<Tally> tallies;
    std::vector<std::int32_t> overlapped;  // pixels whose parts may overlap
    std::vector<std::int32_t> start;       // ... their parts by pixel
    std::vector<std::int32_t> order;
    std::vector<tConvex> kept, pieces, next;
    std::vector<tConvex> later;
    std::vector<std::int32_t> byPixel, cursor;  // parts by pixel, ResolveOverlaps
    std::vector<std::uint8_t> wanted;           // per pixel of the band: its parts are recorded
    bool recording = false;                     // parts are recorded (for wanted pixels), not summed
  };
  void PaintBand(int band, int first, int last, BandScratch& scratch) const;
  void GatherCells(int band, BandScratch& b) const;
  void CoverPixels(int first, int last, BandScratch& b) const;
  void CoverCell(std::int32_t i, int first, int last, BandScratch& b) const;
  void RecordParts(int first, BandScratch& b) const;
  // A cell piece's strip of one row: its points, their x range, the row within the band.
  struct tStrip {
    const tPt* p;
    int n;
    double minX, maxX;
    int row;
  };
  void CoverRow(const Cell& c, std::int32_t index, const tPt* strip, int n, int row, int first, BandScratch& b) const;
  void CoverEnd(const Cell& c, std::int32_t index, const tStrip& s, int p, BandScratch& b) const;
  void WholePixels(const Cell& c, std::int32_t index, int from, int to, int row, int first, BandScratch& b) const;
  void AddPart(const Cell& c, std::int32_t index, int x, int row, double area, const float rgb[3],
               BandScratch& b) const;
  void ResolveOverlaps(int first, BandScratch& b) const;
  void ResolvePixel(std::int32_t pixel, int first, const std::int32_t* parts, int count, BandScratch& b) const;
  void WritePixels(int first, int last, const BandScratch& b) const;
  // The colour of the part of cell c around print point (X, Y).
  void PartColour(const Cell& c, double X, double Y, float rgb[3]) const;
  // The picture's colour at full-resolution position (px, py) for a part of cell c: a
  // larger picture's own pixel when Sharp and magnified, else read bilinearly from the
  // copy the cell's footprint asks for.
  void ColourAt(const Cell& c, double px, double py, float rgb[3]) const;
  void Read(const Level& l, double X, double Y, float weight, float rgb[3]) const;
  // The cell's corners A, B, C, D on the print.
  void Corners(const Cell& c, tPt out[4]) const;

  int gridW_ = 0;
  int gridH_ = 0;
  std::vector<Corner> corners_;           // print position of every mapped corner point
  std::vector<std::uint8_t> valid_;       // per cell, x major
  std::vector<std::uint32_t> bandStart_;  // the cell index: cells of band b at bandStart_[b]..bandStart_[b + 1]
  std::vector<std::int32_t> bandCells_;
  std::vector<Level> levels_;
  double scaleX_ = 1;  // full-resolution picture pixels per grid cell
  double scaleY_ = 1;
  bool prepared_ = false;
  QRgb* out_ = nullptr;  // the bitmap's pixels
  qsizetype outStride_ = 0;
};
