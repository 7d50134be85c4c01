/*
 * Builds a preview of how the print of an anamorphosis is laid out on pages, and draws it.
 * tPagePreviewMaker keeps a reduced copy of the anamorphosis and copies the current set-up into
 * it. It then calculates the copy, paints a coarse print, and plans pages from that print's sheet.
 * PreviewLine words the result, and DrawPreview paints the planned pages into an image. The
 * changed flags of the real camera, mirror and paper are saved before the calculation and restored
 * after it.
 */
#include "app/PagePreview.h"

#include "anamorphosis/Anamorphosis.h"
#include "app/Render.h"
#include "objects/Camera.h"  // used: the camera held as a tRayObject*
#include "painters/PrintSize.h"
#include "platform/Errors.h"
#include "platform/Services.h"

#include <QPainter>

#include <algorithm>
#include <new>

namespace {

// The rectangle painter: flat cells, the fastest on a coarse grid.
constexpr int kPreviewPainter = 1;
// On 210 mm wide paper the gap is 10.5 mm.
constexpr double kPageGap = 0.05;  // between pages, as a share of the paper's width
constexpr int kPadPx = 6;

// Tracing marks the bodies as calculated; the real anamorphosis must still see them as changed.
class ChangedFlagsKept {
public:
  // A missing body is recorded as unchanged and is skipped when the flags are restored.
  explicit ChangedFlagsKept(const tAnamorph& a) : bodies_{a.Camera, a.Mirror, a.Paper}
  {
    for (int i = 0; i < 3; ++i)
      flags_[i] = bodies_[i] && bodies_[i]->Changed;
  }
  // Runs when the scope ends, also when Calculate or MakePrint throws, so the flags come back
  // either way.
  ~ChangedFlagsKept()
  {
    for (int i = 0; i < 3; ++i)
      if (bodies_[i])
        bodies_[i]->Changed = flags_[i];
  }
  // Not copyable, since each copy would restore the flags again.
  ChangedFlagsKept(const ChangedFlagsKept&) = delete;
  ChangedFlagsKept& operator=(const ChangedFlagsKept&) = delete;

private:
  tRayObject* bodies_[3];
  bool flags_[3] = {false, false, false};
};

// Everything of the set-up that the tracing reads, the picture apart: the tracer's part
// (camera, mirror, paper, kind, index and where the picture lies) as a whole.
void TakeSetUp(const tAnamorph& from, tAnamorph& to)
{
  // Assigns only the tAnaTracer base part; the members below lie outside it and are copied one by
  // one.
  static_cast<tAnaTracer&>(to) = static_cast<const tAnaTracer&>(from);
  to.PictureFile = from.PictureFile;
  // The picture's design lives on the anamorphosis, not its tracer.
  to.PictureScale = from.PictureScale;
  to.MirrorHeight = from.MirrorHeight;
}

QString Cm(double v) { return QString::number(v, 'f', 1); }

}  // namespace

QString PreviewLine(const PageLayout& layout, const PageSetup& setup, double widthCm, double heightCm)
{
  const QString paper =
    PaperText(setup) + (layout.Landscape ? QStringLiteral(" landscape") : QStringLiteral(" portrait"));
  const QString print = QStringLiteral("print %1 \u00d7 %2 cm").arg(Cm(widthCm), Cm(heightCm));
  const int pages = int(layout.Pages.size());
  // More than one page is reported before any scale: 2 rows of 2 columns read "needs 4 pages (...,
  // 2 × 2), print ...".
  if (pages > 1)
    return QStringLiteral("needs %1 pages (%2, %3 \u00d7 %4), %5")
      .arg(pages)
      .arg(paper)
      .arg(layout.Rows)
      .arg(layout.Columns)
      .arg(print);
  // A scale of 0.8734 reads as 87.3 %, with three significant digits.
  if (layout.Scale < 1)
    return QStringLiteral("scaled to %1 % to fit on 1 page (%2), %3")
      .arg(QString::number(layout.Scale * 100, 'g', 3), paper, print);
  return QStringLiteral("fits on 1 page (%1), %2").arg(paper, print);
}

tPagePreviewMaker::tPagePreviewMaker() = default;
tPagePreviewMaker::~tPagePreviewMaker() = default;

PagePreview tPagePreviewMaker::Make(tAnamorph& anamorph, const PageSetup& setup, const SheetInfo& info)
{
  // An error or lack of memory becomes the preview's line instead of escaping from Make.
  try {
    return Trace(anamorph, setup, info);
  } catch (const ECatoptric& e) {
    PagePreview p;
    p.Line = e.Message;
    return p;
  } catch (const std::bad_alloc&) {
    PagePreview p;
    p.Line = QStringLiteral("Not enough memory for the page preview");
    return p;
  }
}

PagePreview tPagePreviewMaker::Trace(tAnamorph& anamorph, const PageSetup& setup, const SheetInfo& info)
{
  PagePreview p;
  if (!anamorph.Camera || !anamorph.Paper) {
    p.Line = QStringLiteral("The anamorphosis has no camera or no paper");
    return p;
  }
  const TBitmap& picture = anamorph.FullResolution();
  // The copy is rebuilt only when there is none or the full-resolution picture's cache key has
  // changed; otherwise only the set-up below is copied into it.
  if (!reduced_ || picture.Image().cacheKey() != pictureKey_) {
    reduced_.reset();
    auto made = std::make_unique<tAnamorph>(anamorph.Camera, anamorph.Mirror, anamorph.Paper, TBitmap(),
                                            anamorph.AnaType, anamorph.RefractIndex);
    made->SetPicture(picture, PreviewGridLimit);
    reduced_ = std::move(made);
    pictureKey_ = picture.Image().cacheKey();
  }
  TakeSetUp(anamorph, *reduced_);
  // A preview shows no progress window.
  const QuietProgress quiet;
  std::unique_ptr<tPainter> painter;
  {
    // Kept in its own block so the flags are restored before the painter's sizes and sheet are
    // read.
    const ChangedFlagsKept kept(anamorph);
    reduced_->Calculate();
    // Fewer pixels for a large print: the layout needs its size, not its detail.
    const PrintSize atDpi = EstimatePrint(*reduced_, ResolutionFromDpi(PreviewDpi));
    // The floor of 1.0 keeps the next division away from zero for an empty print.
    const double longest = std::max({atDpi.Width, atDpi.Height, 1.0});
    // The DPI drops only when the longest side at PreviewDpi exceeds PreviewMaxPixels: a side
    // twice that limit halves it.
    const Scalar resolution = ResolutionFromDpi(PreviewDpi * std::min(1.0, PreviewMaxPixels / longest));
    AgreeingConsent yes;
    painter = MakePrint(*reduced_,
                        PrintOrder{kPreviewPainter, resolution, PicturePixels::Sharp, std::nullopt, SheetInfo{}}, yes);
  }
  p.WidthCm = double(PrintWidth(*painter));
  p.HeightCm = double(PrintHeight(*painter));
  p.Sheet = MakePrintSheet(painter->Bitmap->Image(), PrintPlacement::Of(*painter), reduced_.get(), info);
  p.Layout = PlanPages(p.Sheet, setup);
  p.Line = PreviewLine(p.Layout, setup, p.WidthCm, p.HeightCm);
  p.Ready = true;
  return p;
}

void DrawPreview(QImage& image, const PagePreview& preview, const PageSetup& setup)
{
  image.fill(QColor(224, 224, 224));
  // A preview that is not ready shows only the grey fill.
  if (!preview.Ready || image.isNull())
    return;
  const PageLayout& l = preview.Layout;
  const QSizeF paper = l.PaperMm;
  const double gap = paper.width() * kPageGap;
  // Pages are placed side by side with gaps only between neighbours: 2 columns of 210 mm with a
  // 10.5 mm gap span 430.5 mm.
  const QSizeF all(l.Columns * paper.width() + (l.Columns - 1) * gap, l.Rows * paper.height() + (l.Rows - 1) * gap);
  // The tighter of the two directions sets the scale, so the whole layout fits inside kPadPx of
  // padding on each side.
  const double pxPerMm =
    std::min((image.width() - 2 * kPadPx) / all.width(), (image.height() - 2 * kPadPx) / all.height());
  // Stops when the scale is zero, negative or NaN, as with an image no wider than twice kPadPx.
  if (!(pxPerMm > 0))
    return;
  const QPointF origin((image.width() - all.width() * pxPerMm) / 2, (image.height() - all.height() * pxPerMm) / 2);
  QPainter painter(&image);
  for (int i = 0; i < int(l.Pages.size()); ++i) {
    const PagePlan& plan = l.Pages[std::size_t(i)];
    const QPointF at =
      origin + QPointF(plan.Column * (paper.width() + gap), plan.Row * (paper.height() + gap)) * pxPerMm;
    const QRectF page(at, paper * pxPerMm);
    painter.fillRect(page, Qt::white);
    painter.setPen(QPen(QColor(170, 170, 170), 0, Qt::DashLine));
    // Each page's margin is shown as a dashed line at setup.MarginMm inside its edge.
    const double m = setup.MarginMm * pxPerMm;
    painter.drawRect(page.adjusted(m, m, -m, -m));
    PaintPage(painter, preview.Sheet, setup, l, i, pxPerMm, at);
    // The page outline is drawn after PaintPage, so it stays on top of the page's content.
    painter.setPen(QPen(QColor(90, 90, 90), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(page);
  }
}
