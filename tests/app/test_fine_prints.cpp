// The fine painter judged by the eye view: the three example scenes at 300 DPI, and a
// picture larger than its grid.

#include "app/EyeView.h"
#include "app/Render.h"
#include "app/SceneFile.h"
#include "painters/FinePainter.h"
#include "painters/PrintGrid.h"
#include "platform/Picture.h"
#include "scene_fixture.h"
#include "support/paths.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr Ext Dpi = 300;

class FinePrintTest : public SceneFixture {};

double EyePsnr(tAnamorph& a, int painter, const TBitmap* reference = nullptr)
{
  const std::unique_ptr<tPainter> p = PaintPrint(a, painter, Dpi);
  return SimulateEyeView(a, *p->Bitmap, PrintPlacement::Of(*p), 2, reference).Psnr;
}

TEST_F(FinePrintTest, ExamplesSeenInTheMirrorAgreeBetterThanWithTheRectanglePainter)
{
  const struct {
    const char* file;
    double margin;  // dB above the rectangle painter at least
    double least;   // dB at least
  } cases[] = {
    {"cylinder-mirror.json", 6, 35},
    {"cone-mirror.json", 6, 0},
    // Short of 6: the picture's bottom corners, seen past the fold along the silhouette,
    // fall on the same paper as the lettering and, painted later, cover it there.
    {"glass-sphere.json", 1.5, 0},
  };
  std::printf("Eye-view PSNR at %d DPI     rectangle      fine\n", int(Dpi));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    view = NewView();
    OpenScene(*view, catoptric::test::SourcePath("examples/") + QLatin1String(c.file));
    auto& a = static_cast<tAnamorph&>(*view->Anamorph);
    a.Calculate();
    const double rect = EyePsnr(a, 1), fine = EyePsnr(a, 3);
    std::printf("  %-22s %8.2f dB %8.2f dB\n", c.file, rect, fine);
    EXPECT_GE(fine, rect + c.margin);
    EXPECT_GE(fine, c.least);
  }
}

// Under the cone nothing can be seen: the eye sees the cone there. Torn cells (those
// stretched across the apex, whose corners reflect to opposite sides) are left out, so
// the paper under the cone's base stays white.
TEST_F(FinePrintTest, TheConesApexLeavesNoSliverUnderTheMirror)
{
  OpenScene(*view, catoptric::test::SourcePath("examples/cone-mirror.json"));
  auto& a = static_cast<tAnamorph&>(*view->Anamorph);
  a.Calculate();
  constexpr Ext ConeRadius = 2, Margin = 0.1L;  // cm; the margin keeps the base's edge out
  const auto underTheCone = [&](int painter, PicturePixels pixels) {
    const std::unique_ptr<tPainter> p = PaintPrint(a, painter, 100, pixels);
    const tPrintGrid grid = tPrintGrid::Of(*p);
    const QImage& image = p->Bitmap->Image();
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const Ext u = grid.PaperU(x + 0.5L), v = grid.PaperV(y + 0.5L);
        painted += std::hypot(u, v) < ConeRadius - Margin && (image.pixel(x, y) & 0xffffff) != 0xffffff;
      }
    return painted;
  };
  EXPECT_EQ(underTheCone(3, PicturePixels::Sharp), 0);
  EXPECT_EQ(underTheCone(3, PicturePixels::Smooth), 0);
  EXPECT_GT(underTheCone(1, PicturePixels::Sharp), 100) << "the rectangle painter paints the slivers";
}

// Fine detail: a few full-resolution pixels per period.
TBitmap Detailed(int w, int h)
{
  TBitmap b;
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y,
                 RGBColor(int(128 + 100 * std::sin(x / 1.7) * std::cos(y / 2.3)),
                          int(128 + 90 * std::sin((x + y) / 2.9)), (x / 3 + y / 5) % 2 ? 220 : 40));
  return b;
}

TEST_F(FinePrintTest, APictureAtFourTimesTheGridPrintsSharperThanItsDownscale)
{
  const TBitmap full = Detailed(400, 300);
  TBitmap downscaled;
  downscaled.Assign(AreaDownscale(full.Image(), 100, 75));
  double psnr[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    view = NewView();
    tAnamorph* a = CylinderScene(WritePicture(QStringLiteral("p.bmp"), 4, 3));
    if (k == 0)
      a->SetPicture(full, 100);
    else
      a->SetPicture(downscaled);
    ASSERT_EQ(a->Picture->Width(), 100);
    ASSERT_EQ(a->Picture->Height(), 75);
    EXPECT_TRUE(a->Picture->Image() == downscaled.Image()) << "the grid reads the same area average";
    a->Calculate();
    psnr[k] = EyePsnr(*a, 3, &full);
  }
  std::printf("Against the 400 x 300 picture: full resolution %.1f dB, downscaled first %.1f dB\n", psnr[0], psnr[1]);
  EXPECT_GT(psnr[0], psnr[1] + 1);
}

}  // namespace
