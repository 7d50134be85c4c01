#pragma once
// The page as it will print, made in milliseconds from a reduced grid, so that the
// main window can show after every change whether the print fits the paper.

#include "sheet/PageLayout.h"

#include <QImage>
#include <QString>

#include <memory>

class tAnamorph;

// The preview traces at most this many picture cells per direction.
constexpr int PreviewGridLimit = 128;
// Its print's resolution, lowered for a large print so that it stays this many pixels across.
constexpr double PreviewDpi = 50;
constexpr double PreviewMaxPixels = 1200;

struct PagePreview {
  bool Ready = false;  // false: Line says why there is no page to show
  QString Line;        // "fits on 1 page (A4 portrait), print 18.2 × 12.4 cm"
  double WidthCm = 0;  // the print's true size
  double HeightCm = 0;
  PrintSheet Sheet;  // the reduced print and its marks
  PageLayout Layout;
  int Pages() const { return Ready ? int(Layout.Pages.size()) : 0; }
};

// "fits on 1 page (A4 portrait), print 18.2 × 12.4 cm", "needs 4 pages (A4 landscape,
// 2 × 2), print 43.0 × 30.0 cm", or "scaled to 71 % to fit on 1 page (A5 portrait), ...".
QString PreviewLine(const PageLayout& layout, const PageSetup& setup, double widthCm, double heightCm);

class tPagePreviewMaker {
public:
  tPagePreviewMaker();
  ~tPagePreviewMaker();
  // Traces anamorph's set-up on a reduced grid and lays its print out as setup says.
  // The anamorphosis, its mapping and its bodies' Changed flags stay as they were, and
  // no progress is shown. A set-up that cannot be traced or laid out gives a preview
  // that is not ready, with the reason in its line.
  PagePreview Make(tAnamorph& anamorph, const PageSetup& setup, const SheetInfo& info);

private:
  PagePreview Trace(tAnamorph& anamorph, const PageSetup& setup, const SheetInfo& info);
  std::unique_ptr<tAnamorph> reduced_;  // kept while the picture stays: scaling it down is the slow part
  qint64 pictureKey_ = 0;
};

// Draws the preview's pages into image, side by side as the tiles lie, fitted and centred:
// paper edges, the margins (dashed), and each page as PaintPage paints it.
void DrawPreview(QImage& image, const PagePreview& preview, const PageSetup& setup);
