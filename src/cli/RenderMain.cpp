// catoptric-render: loads a scene file, calculates its anamorphosis and writes
// the print, without a screen.

#include "app/EyeView.h"
#include "app/PageLayout.h"
#include "app/Render.h"
#include "app/SceneFile.h"
#include "app/View3D.h"

#include "platform/Parallel.h"
#include "painters/PrintSize.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "platform/Services.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QFileInfo>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

constexpr int kExitFailure = 1;   // the work itself failed (calculation, painting, writing)
constexpr int kExitBadInput = 2;  // bad arguments or a scene file that cannot be used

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

void WriteFile(const QString& name, const QByteArray& data)
{
  SaveBytesSafely(name, data);
}

int Fail(int code, const QString& message)
{
  std::fprintf(stderr, "catoptric-render: %s\n", qPrintable(message));
  return code;
}

// "x,y,z" as three finite numbers; false when the text is anything else.
bool ParsePoint(const QString& text, tVector& out)
{
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != 3)
    return false;
  double v[3];
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    v[i] = parts[i].trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v[i]) || std::fabs(v[i]) >= 1e30)
      return false;
  }
  out = Vec(v[0], v[1], v[2]);
  return true;
}

// "WxH", each side 1 to 8000 pixels.
bool ParseSize(const QString& text, int& w, int& h)
{
  const QStringList parts = text.split(QLatin1Char('x'));
  if (parts.size() != 2)
    return false;
  bool okW = false, okH = false;
  w = parts[0].toInt(&okW);
  h = parts[1].toInt(&okH);
  return okW && okH && w >= 1 && h >= 1 && w <= 8000 && h <= 8000;
}

}  // namespace

int main(int argc, char** argv)
{
  // Sheets need fonts, and so a GUI application; it never opens a window.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("catoptric-render"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
    "Renders the print of a Catoptric scene file: calculates the anamorphosis and paints it\n"
    "exactly as the desktop program does. One scene unit prints as one centimetre."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("SCENE.json"), QStringLiteral("The scene file to render."));
  const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                  QStringLiteral("Write the print to FILE (bitmap data; PNG when FILE ends in .png)."),
                                  QStringLiteral("FILE"));
  const QCommandLineOption painterOpt(QStringLiteral("painter"),
                                      QStringLiteral("plasma, rect, point or fine (default plasma; fine makes the best print)."), QStringLiteral("NAME"),
                                      QStringLiteral("plasma"));
  const QCommandLineOption dpiOpt(QStringLiteral("dpi"), QStringLiteral("Print resolution in dots per inch (default 300)."),
                                  QStringLiteral("N"), QStringLiteral("300"));
  const QCommandLineOption mappingOpt(QStringLiteral("mapping"),
                                      QStringLiteral("Also write the computed mapping as CSV: x,y,hit,u,v per corner point."),
                                      QStringLiteral("FILE.csv"));
  const QCommandLineOption eyeOpt(QStringLiteral("eye-view"),
                                  QStringLiteral("Also write the picture as the eye will see it in the mirror, traced "
                                                 "back from the print, and print how well it agrees."),
                                  QStringLiteral("VIEW.png"));
  const QCommandLineOption pdfOpt(QStringLiteral("pdf"),
                                  QStringLiteral("Also write the print at true size with its marks as a PDF, tiled over "
                                                 "several pages when it does not fit one."),
                                  QStringLiteral("SHEET.pdf"));
  const QCommandLineOption pageOpt(QStringLiteral("page"),
                                   QStringLiteral("Paper for --pdf: A4, A3, A5, Letter, Legal or WxHmm (default A4)."),
                                   QStringLiteral("PAPER"), QStringLiteral("A4"));
  const QCommandLineOption orientationOpt(QStringLiteral("orientation"),
                                          QStringLiteral("auto (fewer pages), portrait or landscape (default auto)."),
                                          QStringLiteral("WAY"), QStringLiteral("auto"));
  const QCommandLineOption marginOpt(QStringLiteral("margin"), QStringLiteral("Page margins in mm (default 10)."),
                                     QStringLiteral("MM"), QStringLiteral("10"));
  const QCommandLineOption fitOpt(QStringLiteral("fit"),
                                  QStringLiteral("tile (true size over several pages) or scale (onto one page, "
                                                 "stating the scale and the mirror size to use); default tile."),
                                  QStringLiteral("HOW"), QStringLiteral("tile"));
  const QCommandLineOption noMarksOpt(QStringLiteral("no-marks"),
                                      QStringLiteral("Leave the marks (mirror, origin, eye, scale bars, caption) off the PDF."));
  const QCommandLineOption marksOpt(QStringLiteral("marks"),
                                    QStringLiteral("Draw the marks into the bitmap print of -o too; it grows to hold them."));
  const QCommandLineOption threadsOpt(
    QStringLiteral("threads"),
    QStringLiteral("Threads to calculate and paint with, 1 to %1 (default: %2 if set, else one per core).")
      .arg(MaxThreads)
      .arg(QLatin1String(ThreadsVariable)),
    QStringLiteral("N"));
  const QCommandLineOption view3dOpt(QStringLiteral("view3d"),
                                     QStringLiteral("Also write a 3-D view of the set-up with the print on the paper "
                                                    "(default: from above and in front)."),
                                     QStringLiteral("VIEW.png"));
  const QCommandLineOption fromOpt(QStringLiteral("from"), QStringLiteral("Where the 3-D view looks from."),
                                   QStringLiteral("x,y,z"));
  const QCommandLineOption lookAtOpt(QStringLiteral("look-at"),
                                     QStringLiteral("The point the 3-D view looks at (default: the mirror)."),
                                     QStringLiteral("x,y,z"));
  const QCommandLineOption sizeOpt(QStringLiteral("size"), QStringLiteral("The 3-D view's size (default 640x480)."),
                                   QStringLiteral("WxH"), QStringLiteral("640x480"));
  parser.addOption(output);
  parser.addOption(pdfOpt);
  parser.addOption(pageOpt);
  parser.addOption(orientationOpt);
  parser.addOption(marginOpt);
  parser.addOption(fitOpt);
  parser.addOption(noMarksOpt);
  parser.addOption(marksOpt);
  parser.addOption(eyeOpt);
  parser.addOption(threadsOpt);
  parser.addOption(view3dOpt);
  parser.addOption(fromOpt);
  parser.addOption(lookAtOpt);
  parser.addOption(sizeOpt);
  parser.addOption(painterOpt);
  parser.addOption(dpiOpt);
  parser.addOption(mappingOpt);

  if (!parser.parse(QCoreApplication::arguments()))
    return Fail(kExitBadInput, parser.errorText() + QStringLiteral(" (see --help)"));
  if (parser.isSet(QStringLiteral("help"))) {
    std::fputs(qPrintable(parser.helpText()), stdout);
    return 0;
  }
  const QStringList args = parser.positionalArguments();
  if (args.size() != 1)
    return Fail(kExitBadInput, QStringLiteral("give exactly one scene file (see --help)"));
  const bool view3d = parser.isSet(view3dOpt);
  if (!parser.isSet(output) && !parser.isSet(pdfOpt) && !view3d)
    return Fail(kExitBadInput,
                QStringLiteral("give the print's file name with -o FILE, --pdf SHEET.pdf or --view3d VIEW.png (see --help)"));
  if (parser.isSet(marksOpt) && !parser.isSet(output))
    return Fail(kExitBadInput, QStringLiteral("--marks draws into the bitmap print: give it with -o FILE (see --help)"));
  PageSetup pages;
  try {
    ParsePaper(parser.value(pageOpt), pages);
    pages.Orientation = ParseOrientation(parser.value(orientationOpt));
    pages.MarginMm = ParseMargin(parser.value(marginOpt));
    pages.Fit = ParseFit(parser.value(fitOpt));
    if (parser.isSet(noMarksOpt))
      pages.Marks = MarkSwitches::None();
    pages.Check();
  } catch (const ECatoptric& e) {
    return Fail(kExitBadInput, e.Message);
  }
  tVector from{}, lookAt{};
  if (parser.isSet(fromOpt) && !ParsePoint(parser.value(fromOpt), from))
    return Fail(kExitBadInput,
                QStringLiteral("--from \"%1\" is not a point: give three numbers x,y,z").arg(parser.value(fromOpt)));
  if (parser.isSet(lookAtOpt) && !ParsePoint(parser.value(lookAtOpt), lookAt))
    return Fail(kExitBadInput, QStringLiteral("--look-at \"%1\" is not a point: give three numbers x,y,z")
                                 .arg(parser.value(lookAtOpt)));
  int viewWidth = 0, viewHeight = 0;
  if (!ParseSize(parser.value(sizeOpt), viewWidth, viewHeight))
    return Fail(kExitBadInput, QStringLiteral("--size \"%1\" is not a size: give WxH, each 1 to 8000 pixels")
                                 .arg(parser.value(sizeOpt)));
  if (!view3d && (parser.isSet(fromOpt) || parser.isSet(lookAtOpt) || parser.isSet(sizeOpt)))
    return Fail(kExitBadInput, QStringLiteral("--from, --look-at and --size belong to --view3d VIEW.png"));
  if (parser.isSet(fromOpt) && parser.isSet(lookAtOpt) && from == lookAt)
    return Fail(kExitBadInput, QStringLiteral("--from \"%1\" and --look-at \"%2\" are the same point")
                                 .arg(parser.value(fromOpt), parser.value(lookAtOpt)));

  const QString painterName = parser.value(painterOpt);
  int painterIndex = -1;
  for (int i = 0; i < int(std::size(PainterNames)); ++i)
    if (painterName == QLatin1String(PainterNames[i]))
      painterIndex = i;
  if (painterIndex < 0)
    return Fail(kExitBadInput, QStringLiteral("unknown painter \"%1\" (plasma, rect, point or fine)").arg(painterName));
  bool dpiOk = false;
  const double dpi = parser.value(dpiOpt).toDouble(&dpiOk);
  if (!dpiOk)
    return Fail(kExitBadInput, QStringLiteral("--dpi \"%1\" is not a number").arg(parser.value(dpiOpt)));
  Scalar resolution;
  try {
    resolution = ResolutionFromDpi(dpi);
  } catch (const ECatoptric& e) {
    return Fail(kExitBadInput, QStringLiteral("--dpi: ") + e.Message);
  }
  // The files to write, by the option that names them; an input is never one of them.
  QList<QPair<QString, QString>> outputs;
  if (parser.isSet(output))
    outputs.append({QStringLiteral("-o"), parser.value(output)});
  if (parser.isSet(pdfOpt))
    outputs.append({QStringLiteral("--pdf"), parser.value(pdfOpt)});
  if (parser.isSet(mappingOpt))
    outputs.append({QStringLiteral("--mapping"), parser.value(mappingOpt)});
  if (parser.isSet(eyeOpt))
    outputs.append({QStringLiteral("--eye-view"), parser.value(eyeOpt)});
  if (view3d)
    outputs.append({QStringLiteral("--view3d"), parser.value(view3dOpt)});
  for (const auto& [option, name] : outputs) {
    try {
      CheckSaveTarget(name);
    } catch (const ECatoptric& e) {
      return Fail(kExitBadInput, option + QStringLiteral(": ") + e.Message);
    }
    if (SameFile(name, args[0]))
      return Fail(kExitBadInput, QStringLiteral("%1 \"%2\" is the scene file: it is not overwritten").arg(option, name));
  }
  QString threadsError;
  if (parser.isSet(threadsOpt)) {
    int threads = 0;
    if (!ParseThreadCount(parser.value(threadsOpt), threads, threadsError))
      return Fail(kExitBadInput, QStringLiteral("--threads: ") + threadsError);
    SetThreadCount(threads);
  } else if (!CheckThreadsVariable(threadsError)) {
    return Fail(kExitBadInput, threadsError);
  }

  TerminalProgress progress("Calculating");
  InstallServices(Services{nullptr, nullptr, nullptr, &progress});

  // A scene needs a canvas to draw its side view on; here it stays off screen.
  TBitmap sideView;
  sideView.SetSize(453, 386);
  tView view(&sideView.Canvas(), 0.0L, 0.0L, 20.0L, 453, 386);
  try {
    OpenScene(view, args[0]);
  } catch (const ECatoptric& e) {
    return Fail(kExitBadInput, e.Message);
  }
  if (!view.Anamorph)
    return Fail(kExitBadInput, QStringLiteral("%1: the scene has no anamorphosis to render").arg(args[0]));
  const QString picture = static_cast<tAnamorph&>(*view.Anamorph).PictureFile;
  for (const auto& [option, name] : outputs)
    if (SameFile(name, picture))
      return Fail(kExitBadInput,
                  QStringLiteral("%1 \"%2\" is the scene's picture: it is not overwritten").arg(option, name));

  try {
    auto& anamorph = static_cast<tAnamorph&>(*view.Anamorph);
    try {
      anamorph.Calculate();
    } catch (const EMathError& e) {
      // The scene's numbers, allowed one by one, leave the stored range together.
      return Fail(kExitBadInput, QStringLiteral("%1: the scene's numbers are too large to calculate with: %2")
                                   .arg(args[0], e.Message));
    }
    if (parser.isSet(mappingOpt))
      WriteFile(parser.value(mappingOpt), MappingCsv(anamorph));
    progress.SetWhat("Painting   ");
    const PrintSize estimate = EstimatePrint(anamorph, resolution);
    try {
      RefuseTooLargePrint(estimate);
    } catch (const ECatoptric& e) {
      return Fail(kExitBadInput, QStringLiteral("--dpi %1: ").arg(parser.value(dpiOpt)) + e.Message);
    }
    if (JudgePrint(estimate) == PrintVerdict::Large)
      std::fprintf(stderr, "catoptric-render: warning: the print will be %s\n", qPrintable(PrintSizeText(estimate)));
    std::unique_ptr<tPainter> painter = PaintPrint(anamorph, painterIndex, dpi);
    if (painter->Bitmap->Empty() && (parser.isSet(output) || parser.isSet(pdfOpt)))
      return Fail(kExitFailure, QStringLiteral("no corner point of the picture reaches the paper: the print is empty"));
    if (parser.isSet(pdfOpt) || parser.isSet(marksOpt)) {
      const PrintSheet sheet = MakePrintSheet(painter->Bitmap->Image(), PrintPlacement::Of(*painter), &anamorph,
                                              SheetInfo{args[0], anamorph.PictureFile, PainterNameOf(*painter)});
      if (parser.isSet(pdfOpt))
        WritePdf(parser.value(pdfOpt), sheet, pages);
      if (parser.isSet(marksOpt)) {
        TBitmap marked;
        marked.Assign(MarkedBitmap(sheet, MarkSwitches{}));
        marked.SetPixelsPerCm(double(Ext(painter->ResU)));
        marked.SaveToFile(parser.value(output));
      }
    }
    if (parser.isSet(output) && !parser.isSet(marksOpt))
      painter->Bitmap->SaveToFile(parser.value(output));
    QString size = SizeMessage(*painter);
    size.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::printf("%s\n", qPrintable(size));
    if (parser.isSet(eyeOpt)) {
      progress.SetWhat("Eye view   ");
      const EyeViewResult eye = SimulateEyeView(anamorph, *painter->Bitmap, PrintPlacement::Of(*painter));
      eye.View.SaveToFile(parser.value(eyeOpt));
      std::printf("%s\n", qPrintable(EyeViewFigures(eye)));
    }
    if (view3d) {
      // An empty print leaves the paper with the picture's grid lines.
      const PrintPlacement placement = PrintPlacement::Of(*painter);
      const bool hasPrint = !painter->Bitmap->Empty();
      View3DScene scene(view, hasPrint ? painter->Bitmap.get() : nullptr, hasPrint ? &placement : nullptr);
      View3DViewer viewer = scene.Overview(Ext(viewWidth) / viewHeight);
      if (parser.isSet(fromOpt) || parser.isSet(lookAtOpt)) {
        const tVector at = parser.isSet(lookAtOpt) ? lookAt : scene.Centre();
        const tVector eye = parser.isSet(fromOpt) ? from : viewer.From;
        if (eye == at)
          return Fail(kExitBadInput, QStringLiteral("the 3-D view would look from the point it looks at; give "
                                                    "--from and --look-at apart"));
        viewer = View3DViewer::LookAt(eye, at);
      }
      QImage image;
      scene.Render(viewer, viewWidth, viewHeight, View3DQuality{1, 2}, image);
      TBitmap bitmap;
      bitmap.Assign(image);
      bitmap.SaveToFile(parser.value(view3dOpt));
    }
  } catch (const ECatoptric& e) {
    return Fail(kExitFailure, e.Message);
  }
  return 0;
}
