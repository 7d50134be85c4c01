#pragma once
// Exact areas of mapping cells inside print pixels. A cell is the quadrilateral of a
// picture pixel's four mapped corner points, in order round it; it may be convex, turn
// in at one corner (a dart) or cross itself (a bow tie of two lobes).

#include <vector>

struct tPt {
  double x, y;
};

// A convex polygon, its vertices in order (either way round).
struct tConvex {
  static constexpr int MaxVertices = 24;
  int n = 0;
  tPt p[MaxVertices];
  // The area, whichever way round.
  double Area() const;
  // The centroid; the first vertex for a polygon without area.
  tPt Centroid() const;
};

// Keeps the part of poly whose x (alongX) or y is at least (keepAbove) or at most bound.
void ClipAxis(tConvex& poly, bool alongX, double bound, bool keepAbove);
// Keeps the part of poly on the left of the line from a towards b (left: cross(b - a, p - a) >= 0).
void ClipLeft(tConvex& poly, tPt a, tPt b);
// poly within the square [x0, x0 + 1] x [y0, y0 + 1].
void ClipToPixel(tConvex& poly, int x0, int y0);

// The cell as convex pieces without overlap: itself when convex, two triangles along the
// inner diagonal for a dart, its two lobes for a bow tie; none when it has no area.
int CellPieces(const tPt cell[4], tConvex pieces[2]);
// The exact area of the cell inside the pixel square [x0, x0 + 1] x [y0, y0 + 1].
double CellAreaInPixel(const tPt cell[4], int x0, int y0);
// The parts of a outside the convex polygon b, as convex pieces without overlap, added to out.
void Subtract(const tConvex& a, const tConvex& b, std::vector<tConvex>& out);
