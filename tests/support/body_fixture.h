#pragma once
// The fakes the body tests share. A side view as the main window makes it: a 453 x 386 canvas, zoom 20, centre
// (0, 0), so the scene origin sits on pixel (226, 193) and one unit is 20 pixels.

#include "geometry/ShortestText.h"
#include "platform/Bitmap.h"
#include "platform/Properties.h"
#include "platform/Text.h"
#include "scene/RayObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

class ObjectsFixture : public ::testing::Test {
protected:
  static constexpr int kWidth = 453;
  static constexpr int kHeight = 386;

  ObjectsFixture()
  {
    Bitmap.SetSize(kWidth, kHeight);
    View.Zoom = 20.0L;
    View.CenterY = 0.0L;
    View.CenterZ = 0.0L;
    View.Canvas = &Bitmap.Canvas();
    View.Width = kWidth;
    View.Height = kHeight;
    Blank();
  }
  ~ObjectsFixture() override { ResetPropertiesWindows(); }

  // Puts obj into the view as the scene's redraw does.
  template <class T>
  T& Placed(T& obj)
  {
    obj.ViewOpt = &View;
    return obj;
  }

  // A white canvas with the hollow brush and black pen the scene leaves between drawings.
  void Blank()
  {
    TCanvas& c = Bitmap.Canvas();
    c.SetBrushStyle(TBrushStyle::Solid);
    c.SetBrushColor(clWhite);
    c.FillRect(0, 0, kWidth, kHeight);
    c.SetBrushStyle(TBrushStyle::Clear);
    c.SetPenColor(clBlack);
  }

  bool Black(int x, int y) const { return Bitmap.Pixel(x, y) == clBlack; }

  int BlackCount() const
  {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        n += Black(x, y);
    return n;
  }

public:
  // One edit of a properties window, the field it sets and a new value the user types.
  struct Edit {
    const char* Control;
    Scalar* Field;
    const char* Typed;
  };

  // The smallest box holding every black pixel, inclusive; all -1 when there is none.
  struct Box {
    int left = -1, top = -1, right = -1, bottom = -1;
    friend bool operator==(const Box&, const Box&) = default;
  };

protected:
  Box BlackBox() const
  {
    Box b;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (Black(x, y)) {
          if (b.left < 0 || x < b.left)
            b.left = x;
          if (b.right < 0 || x > b.right)
            b.right = x;
          if (b.top < 0)
            b.top = y;
          b.bottom = y;
        }
    return b;
  }

  // A handle is the 6 x 6 black square from (x - 3, y - 3) to (x + 2, y + 2).
  ::testing::AssertionResult HandleAt(int x, int y) const
  {
    for (int py = y - 3; py <= y + 2; ++py)
      for (int px = x - 3; px <= x + 2; ++px)
        if (!Black(px, py))
          return ::testing::AssertionFailure()
                 << "no handle on (" << x << ", " << y << "): (" << px << ", " << py << ") is not black";
    return ::testing::AssertionSuccess();
  }

  // Types every new value and presses OK: the fields take them, the window
  // hides, and the canvas shows the new outline alone (the old one erased).
  void CheckApply(tRayObject& body, const FormSpec& form, const std::vector<Edit>& edits);

  TBitmap Bitmap;
  tViewOpt View;
};

// Whether two stored reals hold the very same six bytes.
inline bool Same(const Scalar& a, const Scalar& b)
{
  std::uint8_t x[6], y[6];
  a.GetBytes(x);
  b.GetBytes(y);
  return std::memcmp(x, y, 6) == 0;
}
inline bool Same(const tVector& a, const tVector& b) { return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z); }

inline std::ostream& operator<<(std::ostream& os, const tVector& v)
{
  return os << '(' << double(Ext(v.x)) << ", " << double(Ext(v.y)) << ", " << double(Ext(v.z)) << ')';
}

// Each component within tol of the expected value.
inline ::testing::AssertionResult Near(const tVector& got, const tVector& want, Ext tol = 1e-11L)
{
  const auto off = [tol](Ext a, Ext b) { return a - b > tol || b - a > tol; };
  if (off(got.x, want.x) || off(got.y, want.y) || off(got.z, want.z))
    return ::testing::AssertionFailure() << got << " is not " << want;
  return ::testing::AssertionSuccess();
}

inline void ObjectsFixture::CheckApply(tRayObject& body, const FormSpec& form, const std::vector<Edit>& edits)
{
  Placed(body);
  Blank();
  body.Draw();
  body.ShowProperties();
  TPropertiesWindow& window = PropertiesWindow(form);
  for (const Edit& e : edits)
    window.SetText(QString::fromLatin1(e.Control), QString::fromLatin1(e.Typed));
  EXPECT_FALSE(body.Changed);
  window.ClickOK();
  EXPECT_FALSE(window.Visible());
  EXPECT_TRUE(body.Changed) << "new values typed in make the anamorphosis stale, as a drag does";
  for (const Edit& e : edits)
    EXPECT_TRUE(Same(*e.Field, StrToFloat(QString::fromLatin1(e.Typed)))) << e.Control;
  const QImage shown = Bitmap.Image().copy();
  Blank();
  body.Draw();
  EXPECT_TRUE(shown == Bitmap.Image()) << "the canvas is not the new outline alone";
}
