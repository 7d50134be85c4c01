#pragma once
// True-colour bitmaps and the canvas the scene and the painters draw on.

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

// 24-bit colour, red in the lowest byte, then green, then blue.
using TColor = std::uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor RGBColor(int r, int g, int b) { return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16); }
constexpr int RedOf(TColor c) { return int(c & 0xFF); }
constexpr int GreenOf(TColor c) { return int((c >> 8) & 0xFF); }
constexpr int BlueOf(TColor c) { return int((c >> 16) & 0xFF); }

class TBitmap;

// Picture files beyond this size are refused before they are read.
constexpr long long MaxPictureFileBytes = 1024LL * 1024 * 1024;
// Bitmaps, and so pictures, beyond this many pixels are refused rather than failing to allocate.
constexpr long long MaxBitmapPixels = 400'000'000;

enum class TBrushStyle { Solid, Clear };

struct TPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Draws on a QImage it does not own. Right and bottom edges of rectangles are
// exclusive; a line leaves out its end pixel; writes outside are dropped.
class TCanvas {
public:
  explicit TCanvas(QImage* image = nullptr) : image_(image) {}
  void SetImage(QImage* image) { image_ = image; }
  QImage* Image() const { return image_; }

  TColor PenColor() const { return pen_; }
  void SetPenColor(TColor c) { pen_ = c; }
  TColor BrushColor() const { return brush_; }
  void SetBrushColor(TColor c) { brush_ = c; }
  TBrushStyle BrushStyle() const { return style_; }
  // A brush made hollow turns white: the next solid fill is white.
  void SetBrushStyle(TBrushStyle style);

  void FillRect(int x1, int y1, int x2, int y2);
  void Rectangle(int x1, int y1, int x2, int y2);
  void Ellipse(int x1, int y1, int x2, int y2);
  void Polygon(const TPoint* points, int count);
  void Polygon(const std::vector<TPoint>& points) { Polygon(points.data(), int(points.size())); }
  void MoveTo(int x, int y) { pos_ = {x, y}; }
  void LineTo(int x, int y);
  TPoint PenPos() const { return pos_; }

  // Reading outside gives white.
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor c);
  void Draw(int x, int y, const TBitmap& bitmap);

  int Width() const { return image_ ? image_->width() : 0; }
  int Height() const { return image_ ? image_->height() : 0; }

  // Polygon, LineTo and FillRect then write only rows [top, bottom), with
  // every shape worked out as on the whole canvas: one band of a picture drawn in bands.
  void SetClipRows(int top, int bottom)
  {
    clipTop_ = top;
    clipBottom_ = bottom;
  }

private:
  void HLine(int y, int x1, int x2, TColor c);  // [x1, x2], clipped
  void Segment(long long x1, long long y1, long long x2, long long y2, bool last, TColor c);

  QImage* image_;
  TColor pen_ = clBlack;
  TColor brush_ = clWhite;
  TBrushStyle style_ = TBrushStyle::Solid;
  TPoint pos_;
  int clipTop_ = 0;
  int clipBottom_ = 1 << 30;
};

class TBitmap {
public:
  TBitmap();
  TBitmap(const TBitmap& other);
  TBitmap& operator=(const TBitmap& other);

  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  bool Empty() const { return image_.isNull() || Width() == 0 || Height() == 0; }
  // New pixels are white. Sizes that cannot be held are refused with an error.
  // Without white, a new empty bitmap's pixels are left for the caller to set, every one.
  void SetSize(int width, int height, bool white = true);

  TColor Pixel(int x, int y) const { return canvas_.Pixel(x, y); }
  void SetPixel(int x, int y, TColor c) { canvas_.SetPixel(x, y, c); }
  TCanvas& Canvas() { return canvas_; }
  const TCanvas& Canvas() const { return canvas_; }

  // Bitmap files only; any other file is refused with an error naming it.
  void LoadFromFile(const QString& fileName);
  // Writes bitmap data (PNG when the name ends in .png for the command line) with the
  // print resolution recorded, so the file prints at true size.
  void SaveToFile(const QString& fileName) const;
  void SaveAsBitmap(const QString& fileName) const;

  // Print resolution in pixels per centimetre; 0 = not set.
  double PixelsPerCm() const { return pixelsPerCm_; }
  void SetPixelsPerCm(double ppcm);

  const QImage& Image() const { return image_; }
  void Assign(const QImage& image);

private:
  QImage image_;
  TCanvas canvas_;
  double pixelsPerCm_ = 0;
};
