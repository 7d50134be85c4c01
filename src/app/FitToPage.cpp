#include "app/FitToPage.h"

#include "painters/Painter.h"
#include "painters/PrintSize.h"
#include "platform/Errors.h"
#include "platform/Picture.h"
#include "platform/Services.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

constexpr double kFitDpi = 300;
// The coarse grid the search traces: the print's extent hardly changes with the grid.
constexpr int kSearchGrid = 64;
// Halvings of the scale interval on the coarse grid.
constexpr int kSearchSteps = 24;
// The largest scale tried, in percent of the fitted size: there the picture's corners
// keep clear of the mirror's outline, where grazing rays land ever farther as the
// picture's grid gets finer.
constexpr Ext kLargestScale = 95;
// The smallest scale tried: below it a picture is too small to see.
constexpr Ext kSmallestScale = 1;
// Kept free inside the margins, so a print at another resolution still fits.
constexpr double kSafetyMm = 0.5;
// Kept free besides by the search on the coarse grid, whose extent a finer grid may
// pass a little: the full grid then rarely needs a smaller scale, and a picture of any
// resolution gets the scale the coarse grid found.
constexpr double kCoarseSafetyMm = 2;
// The share of the print's width or height that the coarse grid's outermost corner
// points may add: more, and a finer grid would make the print larger still.
constexpr Ext kStableShare = 0.01L;
// How much smaller each check on the full grid tries when the coarse scale was too large.
constexpr Ext kShrinkStep = 0.995L;
constexpr int kShrinkTries = 60;

QString PageName(const PageSetup& setup, bool landscape)
{
  return PaperText(setup) + (landscape ? QStringLiteral(" landscape") : QStringLiteral(" portrait"));
}

// One progress bar for the whole search: each trial's calculation reports to no
// window, or the window would come and go with every trial.
class SearchProgress {
public:
  SearchProgress()
    : window_(GetServices().Progress), scope_(kMaxTrials), task_(QStringLiteral("Fitting the picture to the page"))
  {}
  void Step()
  {
    done_ = std::min(done_ + 1, kMaxTrials);
    window_->SetPosition(done_);
  }

private:
  // The largest scale, the smallest, the halvings and the check on the full grid;
  // the rare shrinking steps after it wait at the end of the bar.
  static constexpr int kMaxTrials = 3 + kSearchSteps;
  IProgress* window_;
  ProgressScope scope_;
  ProgressTask task_;
  QuietProgress quiet_;
  int done_ = 0;
};

// Plans one scale's sheet on anamorphosis m (mapped at that scale).
class Trial {
public:
  Trial(const PageSetup& setup, Scalar resolution, const SheetInfo& info, bool coarse, SearchProgress& progress)
    : setup_(setup), resolution_(resolution), info_(info), coarse_(coarse), progress_(progress)
  {
    setup_.Fit = PageFit::Tile;
    setup_.MarginMm += kSafetyMm + (coarse ? kCoarseSafetyMm : 0);
  }

  // True when m, calculated at scale percent, fits one page at true size.
  bool Fits(tAnamorph& m, Ext percent)
  {
    progress_.Step();
    m.PictureScale = percent;
    m.Calculate();
    // The coarse grid's last column is a wide strip: every corner point counts.
    const PrintExtent e = PrintExtentOf(m, coarse_ ? ExtentPoints::All : ExtentPoints::Painted);
    if (coarse_) {
      // Where the picture's edge lands far from the next corner points in, the print's size
      // follows the grid (a ray grazing the mirror): such a scale is too large.
      const PrintExtent in = PrintExtentOf(m, ExtentPoints::Inner);
      const auto close = [](Ext all, Ext inner) { return all - inner <= kStableShare * all; };
      Stable = close(e.MaxU - e.MinU, in.MaxU - in.MinU) && close(e.MaxV - e.MinV, in.MaxV - in.MinV);
    }
    const Ext res = resolution_;
    const Ext width = std::round((e.MaxU - e.MinU) * res), height = std::round((e.MaxV - e.MinV) * res);
    const QSizeF paper = setup_.PaperMm();
    const double longest = std::max(paper.width(), paper.height()) * double(res) / 10;
    PrintMm = QSizeF(double(width / res) * 10, double(height / res) * 10);
    // Larger than the paper: no layout needed to know, and no bitmap of that size made.
    Empty = !(width >= 1 || height >= 1);
    if (!(width <= longest && height <= longest) || Empty)
      return false;
    // A print focused to a line still has its marks to place.
    const QImage print(int(std::max<Ext>(width, 1)), int(std::max<Ext>(height, 1)), QImage::Format_Mono);
    const PrintPlacement at{e.MinU, e.MaxV, resolution_, resolution_};
    PageLayout layout;
    try {
      layout = PlanPages(MakePrintSheet(print, at, &m, info_), setup_);
    } catch (const EUserError&) {
      return false;  // a small page has no room left inside the kept-free margins
    }
    Landscape = layout.Landscape;
    return layout.Pages.size() == 1 && layout.Scale == 1;
  }

  // The same set-up on another paper.
  void SetPaper(const PaperName& paper) { setup_.Paper = QString::fromLatin1(paper.Name); }

  QSizeF PrintMm;
  bool Landscape = false;
  bool Empty = false;  // no corner point reached the paper away from its origin
  bool Stable = true;  // the coarse grid's outermost corner points add little to the print

private:
  PageSetup setup_;
  Scalar resolution_;
  SheetInfo info_;
  bool coarse_;
  SearchProgress& progress_;
};

// The anamorphosis's bodies with the picture on a coarse grid, for the search.
std::unique_ptr<tAnamorph> CoarseCopy(const tAnamorph& a)
{
  const QSize grid = MappingGrid(a.Picture->Width(), a.Picture->Height(), kSearchGrid);
  TBitmap small;
  small.Assign(AreaDownscale(a.Picture->Image(), grid.width(), grid.height()));
  auto c = std::make_unique<tAnamorph>(a.Camera, a.Mirror, a.Paper, small, a.AnaType, a.RefractIndex);
  c->ShiftX = a.ShiftX;
  c->ShiftY = a.ShiftY;
  return c;
}

// The smallest standard paper on which the print at its smallest fits; empty when none.
QString SmallestPaper(const tAnamorph& a, const PageSetup& setup, Scalar resolution, const SheetInfo& info,
                      SearchProgress& progress)
{
  std::vector<PaperName> papers(std::begin(PaperNames), std::end(PaperNames));
  std::sort(papers.begin(), papers.end(),
            [](const PaperName& p, const PaperName& q) { return p.WidthMm * p.HeightMm < q.WidthMm * q.HeightMm; });
  std::unique_ptr<tAnamorph> coarse = CoarseCopy(a);
  for (const PaperName& paper : papers) {
    Trial trial(setup, resolution, info, true, progress);
    trial.SetPaper(paper);
    if (trial.Fits(*coarse, kSmallestScale))
      return QString::fromLatin1(paper.Name);
  }
  return QString();
}

}  // namespace

Scalar DefaultFitResolution() { return ResolutionFromDpi(kFitDpi); }

PageFitResult FitToPage(tAnamorph& a, const PageSetup& setup, Scalar resolution, const SheetInfo& info)
{
  setup.Check();
  SearchProgress progress;
  PageFitResult result;
  const Scalar keptScale = a.PictureScale;
  a.PictureScale = DefaultPictureScale;
  a.FitPixelSize();
  Ext hi = kLargestScale;
  if (Ext(a.MirrorHeight) > 0)
    hi = a.HeightScaleLimit(hi);
  a.PictureScale = keptScale;

  Trial trial(setup, resolution, info, true, progress);
  std::unique_ptr<tAnamorph> coarse = CoarseCopy(a);
  Ext scale = hi;
  // A stable print when there is one; otherwise, grazing at every scale, any that fits.
  const auto steady = [&](Ext percent) {
    const bool page = trial.Fits(*coarse, percent);
    return page && trial.Stable;
  };
  bool needStable = true;
  if (!steady(hi)) {
    const bool smallest = trial.Fits(*coarse, kSmallestScale);
    needStable = trial.Stable;
    if (!smallest) {
      a.Calculated = false;
      if (trial.Empty) {
        result.Message = QStringLiteral("From this eye the mirror shows no paper round the picture's centre: move "
                                        "the eye (a cone is seen from above) or shift the picture.");
        return result;
      }
      const QString paper = SmallestPaper(a, setup, resolution, info, progress);
      result.Message =
        QStringLiteral("Even at a picture scale of %1 % the print with the mirror's footprint and the marks does not "
                       "fit on one %2 page: ")
          .arg(double(kSmallestScale))
          .arg(PaperText(setup)) +
        (paper.isEmpty() ? QStringLiteral("no standard paper holds them; choose a larger custom paper.")
                         : QStringLiteral("the smallest standard paper that holds them is %1.").arg(paper));
      return result;
    }
    Ext lo = kSmallestScale;
    for (int i = 0; i < kSearchSteps; ++i) {
      const Ext mid = std::sqrt(lo * hi);  // the print grows with the square of the scale or faster
      const bool ok = needStable ? steady(mid) : trial.Fits(*coarse, mid);
      (ok ? lo : hi) = mid;
    }
    scale = lo;
  }
  // A scale the page states and a user can type: a tenth of a percent, rounded down.
  scale = std::max(kSmallestScale, std::floor(scale * 10) / 10);
  Trial full(setup, resolution, info, false, progress);
  bool fits = full.Fits(a, scale);
  for (int i = 0; !fits && i < kShrinkTries && scale > kSmallestScale; ++i) {
    scale = std::max(kSmallestScale, std::floor(scale * kShrinkStep * 10) / 10);
    fits = full.Fits(a, scale);
  }
  if (!fits) {
    a.Calculated = false;
    a.PictureScale = keptScale;
    a.Refit();
    result.Message = QStringLiteral("The print does not fit on one %1 page at any picture scale from %2 %.")
                       .arg(PaperText(setup))
                       .arg(double(kSmallestScale));
    return result;
  }
  // Calculated at this scale on the full grid just now: the mapping is current.
  a.PictureScale = scale;
  a.Refit();
  result.Fits = true;
  result.Scale = scale;
  result.PrintMm = full.PrintMm;
  result.Page = PageName(setup, full.Landscape);
  result.Message = QStringLiteral("Fitted to one %1 page: picture scale %2 %, print %3 x %4 cm")
                     .arg(result.Page)
                     .arg(double(scale), 0, 'f', 1)
                     .arg(result.PrintMm.width() / 10, 0, 'f', 1)
                     .arg(result.PrintMm.height() / 10, 0, 'f', 1);
  return result;
}
