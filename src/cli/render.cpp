// catoptric-render: loads a scene file, calculates its anamorphosis and writes
// the print, without a screen.

#include "scene/EyeView.h"
#include "scene/Render.h"
#include "scene/SceneFile.h"

#include "platform/errors.h"
#include "platform/services.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

#include <cstdio>
#include <iterator>

namespace {

constexpr int kExitFailure = 1;   // the work itself failed (calculation, painting, writing)
constexpr int kExitBadInput = 2;  // bad arguments or a scene file that cannot be used

// A progress bar on stderr, only when stderr is a terminal.
class TerminalProgress : public IProgress {
public:
  // on_ is fixed when the object is built, so with stderr sent to a file or pipe every SetPosition
  // returns at once and Hide prints nothing.
  explicit TerminalProgress(const char* what) : what_(what), on_(isatty(STDERR_FILENO)) {}
  // Setting position_ to -1 makes the first SetPosition after Show draw, even when its percentage
  // equals the last one drawn.
  void Show() override { position_ = -1; }
  void Hide() override
  {
    // The line is cleared only when a bar was drawn since Show: 60 spaces cover the bar, and the
    // carriage returns leave the cursor at the line's start.
    if (on_ && position_ >= 0)
      std::fprintf(stderr, "\r%-60s\r", "");
  }
  void SetMax(int max) override { max_ = max; }
  void SetPosition(int position) override
  {
    // A max of zero or less would divide by zero below.
    if (!on_ || max_ <= 0)
      return;
    // The 64-bit product keeps position times 100 from overflowing int; position 250 of max 1000
    // gives 25.
    const int percent = int(100LL * position / max_);
    // A bar is redrawn only when the whole percent changes, so a long run writes about a hundred
    // bars at most.
    if (percent == percent_ && position_ >= 0)
      return;
    position_ = position;
    percent_ = percent;
    // The bar is 30 characters wide: 25 percent fills 25*30/100 = 7 marks, taken from the 30-mark
    // string by %.*s, and %*s pads with 23 spaces.
    const int filled = percent * 30 / 100;
    std::fprintf(stderr, "\r%s [%.*s%*s] %3d%%", what_, filled, "##############################", 30 - filled, "",
                 percent);
    std::fflush(stderr);
  }
  // Only the pointer is kept; main passes string literals, which last for the whole program.
  void SetWhat(const char* what) { what_ = what; }

private:
  const char* what_;
  bool on_;
  int max_ = 0;
  int position_ = -1;
  int percent_ = -1;
};

// QSaveFile writes to a temporary file and replaces name only on commit, so a failed write leaves
// any earlier file unchanged.
void WriteFile(const QString& name, const QByteArray& data)
{
  QSaveFile out(name);
  // A short write fails like a failed open or commit.
  if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
    throw EFileError(QStringLiteral("Cannot write file \"%1\": %2").arg(name, out.errorString()));
}

int Fail(int code, const QString& message)
{
  std::fprintf(stderr, "catoptric-render: %s\n", qPrintable(message));
  return code;
}

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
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
  parser.addOption(output);
  parser.addOption(eyeOpt);
  parser.addOption(painterOpt);
  parser.addOption(dpiOpt);
  parser.addOption(mappingOpt);

  // Unknown options and missing values end with kExitBadInput, like every other argument check.
  if (!parser.parse(QCoreApplication::arguments()))
    return Fail(kExitBadInput, parser.errorText() + QStringLiteral(" (see --help)"));
  if (parser.isSet(QStringLiteral("help"))) {
    std::fputs(qPrintable(parser.helpText()), stdout);
    return 0;
  }
  const QStringList args = parser.positionalArguments();
  if (args.size() != 1)
    return Fail(kExitBadInput, QStringLiteral("give exactly one scene file (see --help)"));
  // -o is required; without it nothing is opened or calculated.
  if (!parser.isSet(output))
    return Fail(kExitBadInput, QStringLiteral("give the print's file name with -o FILE (see --help)"));

  const QString painterName = parser.value(painterOpt);
  int painterIndex = -1;
  // Names are compared exactly, case included.
  for (int i = 0; i < int(std::size(PainterNames)); ++i)
    if (painterName == QLatin1String(PainterNames[i]))
      painterIndex = i;
  if (painterIndex < 0)
    return Fail(kExitBadInput, QStringLiteral("unknown painter \"%1\" (plasma, rect, point or fine)").arg(painterName));
  bool dpiOk = false;
  const double dpi = parser.value(dpiOpt).toDouble(&dpiOk);
  if (!dpiOk)
    return Fail(kExitBadInput, QStringLiteral("--dpi \"%1\" is not a number").arg(parser.value(dpiOpt)));
  try {
    CheckResolution(dpi);
  } catch (const ECatoptric& e) {
    return Fail(kExitBadInput, e.Message);
  }

  TerminalProgress progress("Calculating");
  // Only the progress service is given, and it points at main's own progress object, which lives
  // until main returns.
  InstallServices(Services{nullptr, nullptr, nullptr, &progress});

  // A scene needs a canvas to draw its side view on; here it stays off screen.
  TBitmap sideView;
  // The bitmap and the view are given the same 453 by 386 size; sideView is declared first, so it
  // outlives the view that draws on its canvas.
  sideView.SetSize(453, 386);
  tView view(&sideView.Canvas(), 0.0L, 0.0L, 20.0L, 453, 386);
  try {
    OpenScene(view, args[0]);
  } catch (const ECatoptric& e) {
    return Fail(kExitBadInput, e.Message);
  }
  // A scene may open without error yet hold no anamorphosis.
  if (!view.Anamorph)
    return Fail(kExitBadInput, QStringLiteral("%1: the scene has no anamorphosis to render").arg(args[0]));

  try {
    auto& anamorph = static_cast<tAnamorph&>(*view.Anamorph);
    anamorph.Calculate();
    // The mapping is written after calculating and before painting, so it is on disk even when
    // painting fails.
    if (parser.isSet(mappingOpt))
      WriteFile(parser.value(mappingOpt), MappingCsv(anamorph));
    // Each label is padded to the 11 characters of "Calculating" so the bar starts in the same
    // column.
    progress.SetWhat("Painting   ");
    std::unique_ptr<tPainter> painter = PaintPrint(anamorph, painterIndex, dpi);
    // An empty print is exit 1, not 2: the arguments and scene were usable, but the work gave
    // nothing.
    if (painter->Bitmap->Empty())
      return Fail(kExitFailure, QStringLiteral("no corner point of the picture reaches the paper: the print is empty"));
    painter->Bitmap->SaveToFile(parser.value(output));
    QString size = SizeMessage(*painter);
    // The size message breaks its lines with carriage returns, which a terminal would print over
    // one another.
    size.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::printf("%s\n", qPrintable(size));
    if (parser.isSet(eyeOpt)) {
      progress.SetWhat("Eye view   ");
      // The eye view is traced from the painted bitmap, using the same placement as the print.
      const EyeViewResult eye = SimulateEyeView(anamorph, *painter->Bitmap, PrintPlacement::Of(*painter));
      eye.View.SaveToFile(parser.value(eyeOpt));
      std::printf("%s\n", qPrintable(EyeViewFigures(eye)));
    }
  } catch (const ECatoptric& e) {
    // Any failure here exits with 1; the print is saved before the eye view, so it stays written
    // even when the eye view fails.
    return Fail(kExitFailure, e.Message);
  }
  return 0;
}
