#pragma once
// The fine painter: every print pixel gets the colour of the part of the picture the
// eye will see there, filtered over the pixel's area.
//
// Each pixel is sampled on a stratified grid of 4 x 4. Where the samples all lie in one
// cell or in neighbours of it on the grid (the mapping runs on without a seam), fewer
// suffice: 2 x 2 where the picture is magnified, one at the centre where it is
// magnified at least twice. A sample takes the mapping cell whose paper quad contains
// it, inverts the cell's bilinear mapping to a picture position and reads the
// full-resolution picture there bilinearly; where the print compresses the picture,
// from a prefiltered smaller copy (trilinear between two).
// Samples that no valid cell covers are white.
//
// Torn and folded cells are left out: a cell with a corner that missed the paper, a
// cell folded over itself (not convex), a cell whose orientation on the paper is reversed against
// the majority of the cells around it (within OrientationReach), and a cell more than
// TornExtentFactor times larger (by its longer diagonal) than the lower median of its
// eight neighbours.
//
// Where two valid cells overlap, the smaller one (by its area on the paper) wins: it is
// the better resolved part of the mapping there. Of two equal ones, the one the
// rectangle painter draws later wins: the larger column x, then the larger row y.
//
// Rows are painted independently of each other: PaintRows over any split of the rows
// gives the same bitmap, bit for bit.

#include "painters/Painter.h"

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

  static constexpr double TornExtentFactor = 4.0;
  static constexpr int OrientationReach = 3;  // the neighbours that vote: a 7 x 7 window
  static constexpr int BandRows = 4;          // rows per entry of the cell index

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
    double area;      // on the paper, square pixels
    double px0, py0;  // the picture position of A, full-resolution pixels
    int level;
    float blend;      // towards the next smaller copy
    float footprint;  // picture pixels per print pixel, in the more compressed direction
    int gridX, gridY;
    int side;  // orientation on the paper, +1 or -1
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
  void ClassifyCells();
  void IndexCells();
  void BuildLevels();
  void MakeCell(int index, Cell& c) const;
  // A band's working memory, kept from band to band.
  struct BandScratch {
    std::vector<Cell> cells;
    std::vector<double> areas;
    std::vector<Cell> previous;  // the band before's cells, to reuse
    struct Span {
      std::int32_t cell, row, from, to;  // samples from..to - 1 of sample row `row`
    };
    std::vector<Span> spans;  // of sample rows that cross a cell twice
    struct RowSpans {
      std::int32_t cell, row;       // a pixel row
      std::int32_t from[4], to[4];  // per sample row, as Span
    };
    std::vector<RowSpans> rowSpans;  // of the other pixel rows
    // Per pixel: the cells covering any of its samples (how many, their grid extent,
    // orientations and largest footprint), the samples they cover together, and the
    // owner of the central sample.
    struct Note {
      std::int32_t covered = 0, centre = -1;
      int minX = 0, maxX = 0, minY = 0, maxY = 0;
      float footprint = 0;
      std::uint8_t sides = 0;  // bit 0: a cell of orientation +1, bit 1: of -1, bit 2: crossed twice
    };
    std::vector<std::uint8_t> touched;  // per pixel: how many cells (up to 255); its note is set from 1
    std::vector<Note> notes;
    struct Pixel {
      int x, row;  // row within the band
    };
    std::vector<Pixel> centres;       // pixels of one sample at their centre, read together
    std::vector<Pixel> others;        // the other pixels not left white
    std::vector<std::int32_t> needs;  // per pixel row: pixels up to here that need all owners
    std::vector<std::int32_t> owner;  // per sample, for those pixels only
    std::vector<double> positions;
  };
  void PaintBand(int band, int first, int last, BandScratch& scratch);
  // The picture's colour at sample point (X, Y) of the bitmap, inside cell c.
  // Positions beyond the cell by more than reach (in cell units) are held at that distance.
  void Colour(const Cell& c, double X, double Y, float rgb[3], double reach) const;
  void Read(const Level& l, double X, double Y, float weight, float rgb[3]) const;

  int gridW_ = 0;
  int gridH_ = 0;
  std::vector<Corner> corners_;           // bitmap position of every mapped corner point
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
