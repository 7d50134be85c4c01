// catoptric-render: loads a scene file, calculates its anamorphosis and writes
// the print, without a screen.

#include "app/EyeView.h"
#include "app/FitToPage.h"
#include "app/QuickSetup.h"
#include "app/Render.h"
#include "app/SceneFile.h"
#include "app/View3D.h"
#include "cli/RenderOptions.h"
#include "painters/PainterTable.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "platform/Services.h"
#include "sheet/PageLayout.h"
#include "sheet/PrintChecks.h"

#include <QDir>
#include <QGuiApplication>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// A progress bar on stderr, only when stderr is a terminal.
class TerminalProgress : public IProgress {
public:
  explicit TerminalProgress(const char* what) : what_(what), on_(isatty(STDERR_FILENO)) {}
  void Show() override { position_ = -1; }
  void Hide() override
  {
    if (on_ && position_ >= 0)
      std::fprintf(stderr, "\r%-60s\r", "");
  }
  void SetMax(int max) override { max_ = max; }
  void SetPosition(int position) override
  {
    if (!on_ || max_ <= 0)
      return;
    const int percent = int(100LL * position / max_);
    if (percent == percent_ && position_ >= 0)
      return;
    position_ = position;
    percent_ = percent;
    const int filled = percent * 30 / 100;
    std::fprintf(stderr, "\r%s [%.*s%*s] %3d%%", what_, filled, "##############################", 30 - filled, "",
                 percent);
    std::fflush(stderr);
  }
  void SetWhat(const char* what) { what_ = what; }

private:
  const char* what_;
  bool on_;
  int max_ = 0;
  int position_ = -1;
  int percent_ = -1;
};

void WriteFile(const QString& name, const QByteArray& data) { SaveBytesSafely(name, data); }

// The sheet with its marks: into the PDF, and into the bitmap print when --marks asks.
void WriteSheet(const RenderOptions& options, const tPainter& painter, tAnamorph& anamorph)
{
  const PrintSheet sheet = MakePrintSheet(painter.Bitmap->Image(), PrintPlacement::Of(painter), &anamorph,
                                          SheetInfo{options.Scene, anamorph.PictureFile, PainterNameOf(painter)});
  if (options.Pdf)
    WritePdf(*options.Pdf, sheet, options.Pages);
  if (options.Marks) {
    TBitmap marked;
    marked.Assign(MarkedBitmap(sheet, MarkSwitches{}));
    marked.SetPixelsPerCm(double(Ext(painter.ResU)));
    marked.SaveToFile(*options.Output);
  }
}

// The set-up in 3-D with the print on the paper; an empty print leaves the paper
// with the picture's grid lines.
int WriteView3D(const RenderOptions& options, tView& view, const tPainter& painter)
{
  const PrintPlacement placement = PrintPlacement::Of(painter);
  const bool hasPrint = !painter.Bitmap->Empty();
  View3DScene scene(view, hasPrint ? painter.Bitmap.get() : nullptr, hasPrint ? &placement : nullptr);
  View3DViewer viewer = scene.Overview(Ext(options.ViewWidth) / options.ViewHeight);
  if (options.From || options.LookAt) {
    const tVector at = options.LookAt ? *options.LookAt : scene.Centre();
    const tVector eye = options.From ? *options.From : viewer.From;
    if (eye == at)
      return Fail(kExitBadInput, QStringLiteral("the 3-D view would look from the point it looks at; give "
                                                "--from and --look-at apart"));
    viewer = View3DViewer::LookAt(eye, at);
  }
  QImage image;
  scene.Render(viewer, options.ViewWidth, options.ViewHeight, View3DQuality{1, 2}, image);
  TBitmap bitmap;
  bitmap.Assign(image);
  bitmap.SaveToFile(*options.View3D);
  return 0;
}

SheetInfo InfoFor(const RenderOptions& options, const QString& picture)
{
  return SheetInfo{options.Scene, picture, QLatin1String(Painters()[std::size_t(options.PainterIndex)].Name)};
}

// The command line's answers on the road to the print: a large print is painted
// with a warning, very many PDF pages only with --many-pages.
class FlagConsent : public IPrintConsent {
public:
  explicit FlagConsent(const RenderOptions& options) : options_(options) {}
  bool PaintLarge(const PrintSize& size) override
  {
    std::fprintf(stderr, "catoptric-render: warning: the print will be %s\n", qPrintable(PrintSizeText(size)));
    return true;
  }
  bool MakeManyPages(int pages, const PageSetup& setup) override
  {
    if (options_.ManyPages)
      return true;
    Fail(kExitBadInput, QStringLiteral("--pdf: ") + ManyPagesText(pages, setup) +
                          QStringLiteral(". Give --many-pages to make them, or choose a larger --page, "
                                         "smaller --margin, a lower --dpi or --fit scale"));
    return false;
  }

private:
  const RenderOptions& options_;
};

// The print, refused before any painting when it is too large or its PDF's pages are
// impossible or too many unasked; null after saying why.
std::unique_ptr<tPainter> PaintOrRefuse(const RenderOptions& options, tAnamorph& anamorph)
{
  PrintOrder order{options.PainterIndex, options.Resolution, options.Pixels, std::nullopt, SheetInfo{}};
  if (options.Pdf) {
    order.Pages = options.Pages;
    order.Sheet = InfoFor(options, anamorph.PictureFile);
  }
  FlagConsent consent(options);
  try {
    return MakePrint(anamorph, order, consent);
  } catch (const EPrintRefused& e) {
    const QString where = e.Refused == EPrintRefused::Step::Size ? QStringLiteral("--dpi %1: ").arg(options.DpiText)
                                                                 : QStringLiteral("--pdf: ");
    Fail(kExitBadInput, where + e.Message);
    return nullptr;
  }
}

// "Print: 18.40 x 18.49 cm, 2173 x 2184 pixels at 300 DPI": the bitmap as it prints.
QString PrintLine(const tPainter& painter)
{
  const TBitmap& print = *painter.Bitmap;
  const double pxPerCm = double(Ext(painter.ResU));
  return QStringLiteral("Print: %1 x %2 cm, %3 x %4 pixels at %5 DPI")
    .arg(print.Width() / pxPerCm, 0, 'f', 2)
    .arg(print.Height() / pxPerCm, 0, 'f', 2)
    .arg(print.Width())
    .arg(print.Height())
    .arg(QString::number(pxPerCm * 2.54, 'g', 6));
}

// Calculates and paints the scene's anamorphosis and writes every file asked for.
int RenderAnamorphosis(const RenderOptions& options, tView& view, TerminalProgress& progress)
{
  tAnamorph& anamorph = *AnamorphOf(view);
  try {
    anamorph.Calculate();
  } catch (const EMathError& e) {
    // The scene's numbers, allowed one by one, leave the stored range together.
    return Fail(kExitBadInput, QStringLiteral("%1: the scene's numbers are too large to calculate with: %2")
                                 .arg(options.Scene, e.Message));
  }
  if (options.Mapping)
    WriteFile(*options.Mapping, MappingCsv(anamorph));
  progress.SetWhat("Painting   ");
  const std::unique_ptr<tPainter> painter = PaintOrRefuse(options, anamorph);
  if (!painter)
    return kExitBadInput;
  if (painter->Bitmap->Empty() && (options.Output || options.Pdf || options.EyeView))
    return Fail(kExitFailure, QStringLiteral("no corner point of the picture reaches the paper: the print is empty"));
  if (options.Pdf || options.Marks)
    WriteSheet(options, *painter, anamorph);
  if (options.Output && !options.Marks)
    painter->Bitmap->SaveToFile(*options.Output);
  QString size = SizeMessage(*painter);
  size.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  std::printf("%s\n%s\n", qPrintable(size), qPrintable(PrintLine(*painter)));
  if (options.EyeView) {
    progress.SetWhat("Eye view   ");
    const EyeViewResult eye = SimulateEyeView(anamorph, *painter->Bitmap, PrintPlacement::Of(*painter));
    eye.View.SaveToFile(*options.EyeView);
    std::printf("%s\n", qPrintable(EyeViewFigures(eye)));
  }
  if (options.View3D)
    return WriteView3D(options, view, *painter);
  return 0;
}

// The quick set-up's scene, fitted to the page; then, saved or not, read back as a
// scene file is, so the print is the one its saved scene gives.
void SetUpQuickly(const RenderOptions& options, tView& view)
{
  const PageFitResult fit =
    BuildQuickScene(view, *options.Quick, options.Pages, options.Resolution, InfoFor(options, options.Quick->Picture));
  std::printf("%s\n", qPrintable(fit.Message));
  if (options.SaveScene) {
    SaveScene(view, *options.SaveScene);
    OpenScene(view, *options.SaveScene);
  } else {
    const QString here = QDir::currentPath();
    LoadSceneJson(view, SceneToJson(view, here).toUtf8(), here, QStringLiteral("the quick set-up"));
  }
}

// The picture's scale and shift as the command line gives them, or fitted to the page.
std::optional<int> DesignPicture(const RenderOptions& options, tAnamorph& anamorph)
{
  try {
    PictureDesign design = anamorph.Design();
    if (options.PictureScale)
      design.Scale = *options.PictureScale;
    if (options.PictureShift && !options.Quick) {
      design.ShiftX = options.PictureShift->x();
      design.ShiftY = options.PictureShift->y();
    }
    anamorph.SetDesign(design);
    if (options.FitPage && !options.Quick) {
      const PageFitResult fit =
        FitToPage(anamorph, options.Pages, options.Resolution, InfoFor(options, anamorph.PictureFile));
      if (!fit.Fits)
        return Fail(kExitBadInput, QStringLiteral("--fit-page: ") + fit.Message);
      std::printf("%s\n", qPrintable(fit.Message));
    }
  } catch (const ECatoptric& e) {
    return Fail(kExitBadInput, e.Message);
  }
  return std::nullopt;
}

// Opens the scene on an off-screen side view and renders it.
int Render(const RenderOptions& options)
{
  TerminalProgress progress("Calculating");
  InstallServices(Services{nullptr, nullptr, nullptr, &progress});

  // A scene needs a canvas to draw its side view on; here it stays off screen.
  TBitmap sideView;
  sideView.SetSize(SideViewWidth, SideViewHeight);
  tView view(&sideView.Canvas(), 0.0L, 0.0L, StartZoom, SideViewWidth, SideViewHeight);
  try {
    if (options.Quick)
      SetUpQuickly(options, view);
    else
      OpenScene(view, options.Scene);
  } catch (const ECatoptric& e) {
    return Fail(kExitBadInput, e.Message);
  }
  const tAnamorph* anamorph = AnamorphOf(view);
  if (!anamorph)
    return Fail(kExitBadInput, QStringLiteral("%1: the scene has no anamorphosis to render").arg(options.Scene));
  if (options.Quick && !options.Output && !options.Pdf && !options.View3D && !options.EyeView)
    return 0;
  if (auto stop = DesignPicture(options, *AnamorphOf(view)))
    return *stop;
  const QString picture = anamorph->PictureFile;
  for (const auto& [option, name] : options.Outputs)
    if (SameFile(name, picture))
      return Fail(kExitBadInput,
                  QStringLiteral("%1 \"%2\" is the scene's picture: it is not overwritten").arg(option, name));
  try {
    return RenderAnamorphosis(options, view, progress);
  } catch (const EUserError& e) {
    // A choice of the user's that only the painted print shows to be impossible.
    return Fail(kExitBadInput, e.Message);
  } catch (const ECatoptric& e) {
    return Fail(kExitFailure, e.Message);
  }
}

}  // namespace

int main(int argc, char** argv)
{
  // Sheets need fonts, and so a GUI application; it never opens a window.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("catoptric-render"));

  RenderOptions options;
  if (const std::optional<int> stop = ParseRenderOptions(QCoreApplication::arguments(), options))
    return *stop;
  return Render(options);
}
