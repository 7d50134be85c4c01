#pragma once
// Hand-made mappings and pictures for the painter tests, drawn as ASCII art:
// one character per pixel, the colours named in Legend().

#include "anamorphosis/Anamorphosis.h"
#include "platform/Bitmap.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

inline const std::map<char, TColor>& Legend()
{
  static const std::map<char, TColor> legend = {
    {'.', clWhite},
    {'K', clBlack},
    {'R', RGBColor(255, 0, 0)},
    {'G', RGBColor(0, 255, 0)},
    {'B', RGBColor(0, 0, 255)},
    {'Y', RGBColor(255, 255, 0)},
    {'C', RGBColor(0, 255, 255)},
    {'m', RGBColor(127, 0, 127)},    // red and blue
    {'y', RGBColor(127, 127, 0)},    // red and green
    {'g', RGBColor(0, 127, 0)},      // green and black
    {'b', RGBColor(0, 0, 127)},      // blue and black
    {'s', RGBColor(63, 63, 63)},     // red, green, blue and black
    {'r', RGBColor(127, 0, 0)},      // red and black
    {'c', RGBColor(0, 127, 127)},    // blue and green
    {'p', RGBColor(255, 127, 127)},  // red and white
  };
  return legend;
}

// Rows from top to bottom; every character must be in the legend.
inline TBitmap ArtBitmap(const std::vector<std::string>& rows)
{
  TBitmap bitmap;
  bitmap.SetSize(rows.empty() ? 0 : int(rows[0].size()), int(rows.size()));
  for (int y = 0; y < int(rows.size()); ++y)
    for (int x = 0; x < int(rows[y].size()); ++x)
      bitmap.SetPixel(x, y, Legend().at(rows[y][std::size_t(x)]));
  return bitmap;
}

// The bitmap as art, rows joined by newlines; a colour not in the legend shows as '?'.
inline std::string Art(const TBitmap& bitmap)
{
  std::string out;
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TColor c = bitmap.Pixel(x, y);
      const auto it = std::find_if(Legend().begin(), Legend().end(), [c](const auto& e) { return e.second == c; });
      out += it == Legend().end() ? '?' : it->first;
    }
    out += '\n';
  }
  return out;
}

inline std::string Art(const std::vector<std::string>& rows)
{
  std::string out;
  for (const std::string& row : rows)
    out += row + '\n';
  return out;
}

// An anamorphosis with no camera, mirror or paper whose mapping the test writes.
struct HandMapping {
  explicit HandMapping(const TBitmap& picture)
    : ana(std::make_unique<tAnamorph>(nullptr, nullptr, nullptr, picture, 1, 1.0L))
  {
    for (auto& column : ana->MapHit)
      std::fill(std::begin(column), std::end(column), false);
  }
  void Map(int x, int y, Ext u, Ext v)
  {
    ana->MapHit[x][y] = true;
    ana->MapU[x][y] = u;
    ana->MapV[x][y] = v;
  }
  // Corner points (x, y) for x in 0..w, y in 0..h at u = u0 + du * x, v = v0 + dv * y.
  void Grid(int w, int h, Ext u0, Ext du, Ext v0, Ext dv)
  {
    for (int x = 0; x <= w; ++x)
      for (int y = 0; y <= h; ++y)
        Map(x, y, u0 + du * x, v0 + dv * y);
  }
  tAnamorph* get() const { return ana.get(); }

  std::unique_ptr<tAnamorph> ana;
};
