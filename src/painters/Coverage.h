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
  // Copies only the n points in use: the overlap resolution copies many small polygons.
  tConvex() {}
  tConvex(const tConvex& o) : n(o.n) { Copy(o); }
  tConvex& operator=(const tConvex& o)
  {
    n = o.n;
    Copy(o);
    return *this;
  }
  // The area, whichever way round.
  double Area() const;
  // The centroid; the first vertex for a polygon without area.
  tPt Centroid() const;

private:
  void Copy(const tConvex& o)
  {
    for (int i = 0; i < n; ++i)
      p[i] = o.p[i];
  }
};

// The painter's hot loops clip out of place, vertex arrays in and out: the same points
// as ClipAxis, bit for bit (a polygon wholly kept comes out as it went in either way).
// Keeps the points of in[0..n) whose x (AlongX) or y is at least (KeepAbove) or at most
// bound, into out (room for tConvex::MaxVertices); returns how many.
template <bool AlongX, bool KeepAbove>
inline int ClipAxisTo(const tPt* in, int n, double bound, tPt* out)
{
  if (n <= 0)
    return 0;
  const auto side = [bound](tPt p) {
    const double c = AlongX ? p.x : p.y;
    return KeepAbove ? c - bound : bound - c;
  };
  int m = 0;
  // Edge p-q: p when kept, then where the edge crosses the line.
  const auto edge = [&](tPt p, double dp, tPt q, double dq) {
    if (dp >= 0 && m < tConvex::MaxVertices)
      out[m++] = p;
    if ((dp >= 0) != (dq >= 0) && m < tConvex::MaxVertices) {
      // On the line exactly, so that a strip's points on its edges are found there.
      const double t = dp / (dp - dq);
      out[m++] = AlongX ? tPt{bound, p.y + t * (q.y - p.y)} : tPt{p.x + t * (q.x - p.x), bound};
    }
  };
  // Each point's side once, carried on to the next edge.
  const double d0 = side(in[0]);
  double dp = d0;
  for (int i = 1; i < n; ++i) {
    const double dq = side(in[i]);
    edge(in[i - 1], dp, in[i], dq);
    dp = dq;
  }
  edge(in[n - 1], dp, in[0], d0);
  return m;
}

// Keeps the points of in[0..n) left of the line from a towards b, into out, as ClipLeft.
inline int ClipLeftTo(const tPt* in, int n, tPt a, tPt b, tPt* out)
{
  const auto side = [a, b](tPt p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const tPt p = in[i], q = in[i + 1 < n ? i + 1 : 0];
    const double dp = side(p), dq = side(q);
    if (dp >= 0 && m < tConvex::MaxVertices)
      out[m++] = p;
    if ((dp >= 0) != (dq >= 0) && m < tConvex::MaxVertices) {
      const double t = dp / (dp - dq);
      out[m++] = {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
    }
  }
  return m;
}

// Twice the signed area of polygon p[0..n), a fan of triangles from p[0] (tConvex::Area
// is its absolute value halved); when centroid is given, the centroid too (as tConvex::Centroid).
inline double FanArea(const tPt* p, int n, tPt* centroid = nullptr)
{
  double twice = 0, cx = 0, cy = 0;
  for (int i = 1; i + 1 < n; ++i) {
    const double a = (p[i].x - p[0].x) * (p[i + 1].y - p[0].y) - (p[i].y - p[0].y) * (p[i + 1].x - p[0].x);
    twice += a;
    if (centroid) {
      cx += a * (p[0].x + p[i].x + p[i + 1].x);
      cy += a * (p[0].y + p[i].y + p[i + 1].y);
    }
  }
  if (centroid)
    *centroid = n == 0 ? tPt{0, 0} : twice == 0 ? p[0] : tPt{cx / (3 * twice), cy / (3 * twice)};
  return twice;
}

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
