#include "painters/Coverage.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

double Cross(tPt o, tPt a, tPt b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

int Sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

tConvex Triangle(tPt a, tPt b, tPt c)
{
  tConvex t;
  t.n = 3;
  t.p[0] = a;
  t.p[1] = b;
  t.p[2] = c;
  return t;
}

// Where segments p-q and r-s cross, if they do (not at a shared end).
bool Crossing(tPt p, tPt q, tPt r, tPt s, tPt& at)
{
  const double d1 = Cross(p, q, r), d2 = Cross(p, q, s), d3 = Cross(r, s, p), d4 = Cross(r, s, q);
  if (!(Sign(d1) * Sign(d2) < 0 && Sign(d3) * Sign(d4) < 0))
    return false;
  const double t = d3 / (d3 - d4);
  at = {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
  return true;
}

}  // namespace

double tConvex::Area() const
{
  // The terms of the edges at p[0] are zero: the fan from p[0] has the same sum.
  return std::fabs(FanArea(p, n)) / 2;
}

tPt tConvex::Centroid() const
{
  tPt centroid;
  FanArea(p, n, &centroid);
  return centroid;
}

void ClipAxis(tConvex& poly, bool alongX, double bound, bool keepAbove)
{
  tPt out[tConvex::MaxVertices];
  const int n = alongX ? (keepAbove ? ClipAxisTo<true, true>(poly.p, poly.n, bound, out)
                                    : ClipAxisTo<true, false>(poly.p, poly.n, bound, out))
                       : (keepAbove ? ClipAxisTo<false, true>(poly.p, poly.n, bound, out)
                                    : ClipAxisTo<false, false>(poly.p, poly.n, bound, out));
  poly.n = n;
  std::copy(out, out + n, poly.p);
}

void ClipLeft(tConvex& poly, tPt a, tPt b)
{
  tPt out[tConvex::MaxVertices];
  poly.n = ClipLeftTo(poly.p, poly.n, a, b, out);
  std::copy(out, out + poly.n, poly.p);
}

void ClipToPixel(tConvex& poly, int x0, int y0)
{
  ClipAxis(poly, false, y0, true);
  ClipAxis(poly, false, y0 + 1.0, false);
  ClipAxis(poly, true, x0, true);
  ClipAxis(poly, true, x0 + 1.0, false);
}

int CellPieces(const tPt c[4], tConvex pieces[2])
{
  // Each diagonal inside the cell when it parts the other two corners.
  const bool acInside = Sign(Cross(c[0], c[2], c[1])) * Sign(Cross(c[0], c[2], c[3])) < 0;
  const bool bdInside = Sign(Cross(c[1], c[3], c[0])) * Sign(Cross(c[1], c[3], c[2])) < 0;
  if (acInside && bdInside) {
    pieces[0].n = 4;
    for (int i = 0; i < 4; ++i)
      pieces[0].p[i] = c[i];
    return 1;
  }
  if (acInside) {
    pieces[0] = Triangle(c[0], c[1], c[2]);
    pieces[1] = Triangle(c[0], c[2], c[3]);
    return 2;
  }
  if (bdInside) {
    pieces[0] = Triangle(c[0], c[1], c[3]);
    pieces[1] = Triangle(c[1], c[2], c[3]);
    return 2;
  }
  // A bow tie: one pair of opposite edges crosses; the lobes meet where.
  tPt at;
  if (Crossing(c[0], c[1], c[2], c[3], at)) {
    pieces[0] = Triangle(c[0], at, c[3]);
    pieces[1] = Triangle(at, c[1], c[2]);
    return 2;
  }
  if (Crossing(c[1], c[2], c[3], c[0], at)) {
    pieces[0] = Triangle(c[0], c[1], at);
    pieces[1] = Triangle(at, c[2], c[3]);
    return 2;
  }
  return 0;  // no area: all four on a line, or corners that meet
}

double CellAreaInPixel(const tPt cell[4], int x0, int y0)
{
  tConvex pieces[2];
  const int n = CellPieces(cell, pieces);
  double area = 0;
  for (int i = 0; i < n; ++i) {
    ClipToPixel(pieces[i], x0, y0);
    area += pieces[i].Area();
  }
  return area;
}

void Subtract(const tConvex& a, const tConvex& b, std::vector<tConvex>& out)
{
  // Boxes apart: nothing to take away.
  const auto box = [](const tConvex& p, double& x0, double& y0, double& x1, double& y1) {
    x0 = x1 = p.p[0].x;
    y0 = y1 = p.p[0].y;
    for (int i = 1; i < p.n; ++i) {
      x0 = std::min(x0, p.p[i].x);
      x1 = std::max(x1, p.p[i].x);
      y0 = std::min(y0, p.p[i].y);
      y1 = std::max(y1, p.p[i].y);
    }
  };
  double ax0, ay0, ax1, ay1, bx0, by0, bx1, by1;
  if (a.n > 0 && b.n > 0) {
    box(a, ax0, ay0, ax1, ay1);
    box(b, bx0, by0, bx1, by1);
    if (ax1 <= bx0 || bx1 <= ax0 || ay1 <= by0 || by1 <= ay0) {
      out.push_back(a);
      return;
    }
  }
  if (b.n < 3) {
    out.push_back(a);
    return;
  }
  // b's inside lies left of each edge when it runs anticlockwise (y up), right otherwise.
  double twice = 0;
  for (int i = 1; i + 1 < b.n; ++i)
    twice += Cross(b.p[0], b.p[i], b.p[i + 1]);
  if (twice == 0) {
    out.push_back(a);
    return;
  }
  // a beyond edge k of b but within edges 0..k-1: pieces without overlap.
  tPt inside[2][tConvex::MaxVertices];
  int n = a.n, now = 0;
  std::copy(a.p, a.p + n, inside[0]);
  tConvex beyond;
  for (int k = 0; k < b.n && n >= 3; ++k) {
    tPt p = b.p[k], q = b.p[(k + 1) % b.n];
    if (twice < 0)
      std::swap(p, q);
    beyond.n = ClipLeftTo(inside[now], n, q, p, beyond.p);
    if (beyond.n >= 3 && beyond.Area() > 0)
      out.push_back(beyond);
    n = ClipLeftTo(inside[now], n, p, q, inside[1 - now]);
    now = 1 - now;
  }
}
