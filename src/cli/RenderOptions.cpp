/*
 * Turns the render tool's arguments into a RenderOptions, or into an exit code once the reason has
 * been printed to stderr. ParseRenderOptions registers every option held in Options, answers
 * --help and --version itself, and then runs the readers in a fixed order. Each reader returns
 * nullopt to go on or a code to stop, and the first code ends parsing. The order matters: the
 * picture shift is read before the quick set-up, which copies it, and a saved scene's name
 * replaces the scene file before the output files are checked against it.
 */
#include "cli/RenderOptions.h"

#include "painters/Painter.h"
#include "painters/PainterTable.h"
#include "platform/Errors.h"
#include "platform/Keywords.h"
#include "platform/Parallel.h"
#include "platform/SafeSave.h"
#include "platform/Version.h"
#include "sheet/PrintChecks.h"

#include <QCommandLineParser>

#include <cmath>
#include <cstdio>

namespace {

// "x,y,z" as three finite numbers; false when the text is anything else.
bool ParsePoint(const QString& text, tVector& out)
{
  // Exactly three comma-separated parts: "1,2" and "1,2,3,4" are refused, while " 1, 2 ,3" reads
  // as 1, 2, 3 because each part is trimmed.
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
  // out is written only when all three numbers pass, so on false the caller's point keeps its old
  // value.
  out = Vec(v[0], v[1], v[2]);
  return true;
}

// "WxH", each side 1 to 8000 pixels.
bool ParseSize(const QString& text, int& w, int& h)
{
  // Only a lowercase x separates the sides, so "640X480" is a single part and is refused.
  const QStringList parts = text.split(QLatin1Char('x'));
  if (parts.size() != 2)
    return false;
  bool okW = false, okH = false;
  // w and h are written even when the text fails; the caller stops on false, so those values are
  // never used.
  w = parts[0].toInt(&okW);
  h = parts[1].toInt(&okH);
  // "640x480" gives 640 and 480; "0x480" and "9000x480" fail the range test.
  return okW && okH && w >= 1 && h >= 1 && w <= 8000 && h <= 8000;
}

// All options are held in one object so that AddTo can register them and the readers can ask the
// parser about the same instances.
struct Options {
  QCommandLineOption output{{QStringLiteral("o"), QStringLiteral("output")},
                            QStringLiteral("Write the print to FILE (bitmap data; PNG when FILE ends in .png)."),
                            QStringLiteral("FILE")};
  // With a default value, value() returns the best painter's name when --painter is absent, so
  // ReadPainter always has a name to look up.
  QCommandLineOption painter{QStringLiteral("painter"),
                             PainterNameList() + QStringLiteral(" (default ") +
                               QString::fromLatin1(BestPainter().Name) +
                               QStringLiteral(", which makes the best print)."),
                             QStringLiteral("NAME"), QString::fromLatin1(BestPainter().Name)};
  QCommandLineOption pixels{QStringLiteral("picture-pixels"),
                            QStringLiteral("How the fine painter reads the picture: sharp (each picture pixel a flat "
                                           "square, the default) or smooth (bilinear where the print magnifies it, "
                                           "for photos)."),
                            QStringLiteral("sharp|smooth"), QStringLiteral("sharp")};
  QCommandLineOption dpi{QStringLiteral("dpi"), QStringLiteral("Print resolution in dots per inch (default 300)."),
                         QStringLiteral("N"), QStringLiteral("300")};
  QCommandLineOption mapping{QStringLiteral("mapping"),
                             QStringLiteral("Also write the computed mapping as CSV: x,y,hit,u,v per corner point."),
                             QStringLiteral("FILE.csv")};
  QCommandLineOption eye{QStringLiteral("eye-view"),
                         QStringLiteral("Also write the picture as the eye will see it in the mirror, traced "
                                        "back from the print, and print how well it agrees."),
                         QStringLiteral("VIEW.png")};
  QCommandLineOption pdf{QStringLiteral("pdf"),
                         QStringLiteral("Also write the print at true size with its marks as a PDF, tiled over "
                                        "several pages when it does not fit one."),
                         QStringLiteral("SHEET.pdf")};
  QCommandLineOption page{QStringLiteral("page"),
                          QStringLiteral("Paper for --pdf: A4, A3, A5, Letter, Legal or WxHmm (default A4)."),
                          QStringLiteral("PAPER"), QStringLiteral("A4")};
  QCommandLineOption orientation{QStringLiteral("orientation"),
                                 QStringLiteral("auto (fewer pages), portrait or landscape (default auto)."),
                                 QStringLiteral("WAY"), QStringLiteral("auto")};
  QCommandLineOption margin{QStringLiteral("margin"), QStringLiteral("Page margins in mm (default 10)."),
                            QStringLiteral("MM"), QStringLiteral("10")};
  QCommandLineOption fit{QStringLiteral("fit"),
                         QStringLiteral("tile (true size over several pages) or scale (onto one page, "
                                        "stating the scale and the mirror size to use); default tile."),
                         QStringLiteral("HOW"), QStringLiteral("tile")};
  QCommandLineOption noMarks{QStringLiteral("no-marks"),
                             QStringLiteral("Leave the marks (mirror, origin, eye, scale bars, caption) off the PDF.")};
  // The help text states the page limit, taken from ManyPagesLimit.
  QCommandLineOption manyPages{QStringLiteral("many-pages"),
                               QStringLiteral("Allow a PDF tiled over more than %1 pages; without it such a "
                                              "print is refused before it is painted.")
                                 .arg(ManyPagesLimit)};
  QCommandLineOption marks{QStringLiteral("marks"),
                           QStringLiteral("Draw the marks into the bitmap print of -o too; it grows to hold them.")};
  // This option has no default, so isSet tells ReadThreads whether to use the count given or check
  // the environment variable.
  QCommandLineOption threads{QStringLiteral("threads"),
                             QStringLiteral(
                               "Threads to calculate and paint with, 1 to %1 (default: %2 if set, else one per core).")
                               .arg(MaxThreads)
                               .arg(QLatin1String(ThreadsVariable)),
                             QStringLiteral("N")};
  QCommandLineOption view3d{QStringLiteral("view3d"),
                            QStringLiteral("Also write a 3-D view of the set-up with the print on the paper "
                                           "(default: from above and in front)."),
                            QStringLiteral("VIEW.png")};
  QCommandLineOption from{QStringLiteral("from"), QStringLiteral("Where the 3-D view looks from."),
                          QStringLiteral("x,y,z")};
  QCommandLineOption lookAt{QStringLiteral("look-at"),
                            QStringLiteral("The point the 3-D view looks at (default: the mirror)."),
                            QStringLiteral("x,y,z")};
  // The default means value() always yields a size to parse, while isSet is true only when --size
  // is given, which the --view3d check below relies on.
  QCommandLineOption size{QStringLiteral("size"), QStringLiteral("The 3-D view's size (default 640x480)."),
                          QStringLiteral("WxH"), QStringLiteral("640x480")};
  QCommandLineOption pictureScale{
    QStringLiteral("picture-scale"),
    QStringLiteral("The picture's size in percent of the size fitted to the mirror (default: the scene's, 100)."),
    QStringLiteral("PCT")};
  QCommandLineOption pictureShift{QStringLiteral("picture-shift"),
                                  QStringLiteral("Moves the picture's centre on the camera's picture plane by DX "
                                                 "picture widths to the right and DY heights up."),
                                  QStringLiteral("DX,DY")};
  QCommandLineOption fitPage{QStringLiteral("fit-page"),
                             QStringLiteral("Choose the largest picture scale at which the print, the mirror's "
                                            "footprint and the marks fit on one page (--page, --orientation, "
                                            "--margin) at true size.")};
  QCommandLineOption quick{QStringLiteral("quick"),
                           QStringLiteral("Instead of a scene file, set up the mirror you own: cylinder, cone, "
                                          "sphere or ellipsoid, standing on the paper; the picture is fitted to "
                                          "the page."),
                           QStringLiteral("KIND")};
  QCommandLineOption radius{QStringLiteral("radius"),
                            QStringLiteral("--quick: the cylinder's, cone's or sphere's radius in cm."),
                            QStringLiteral("CM")};
  QCommandLineOption height{QStringLiteral("height"),
                            QStringLiteral("--quick: the cylinder's real height (the picture stays below its top) "
                                           "or the cone's height, in cm."),
                            QStringLiteral("CM")};
  QCommandLineOption radii{QStringLiteral("radii"),
                           QStringLiteral("--quick: the ellipsoid's semi-axes across, along the view and up, in cm."),
                           QStringLiteral("X,Y,Z")};
  QCommandLineOption refraction{QStringLiteral("refraction"),
                                QStringLiteral("--quick: the body is glass, seen through, not a mirror.")};
  QCommandLineOption index{QStringLiteral("index"),
                           QStringLiteral("--quick --refraction: the glass's index of refraction (default 1.5)."),
                           QStringLiteral("N")};
  QCommandLineOption eyeDistance{QStringLiteral("eye-distance"),
                                 QStringLiteral("--quick: the eye's distance from the mirror's centre, along the "
                                                "paper, in cm (default 40)."),
                                 QStringLiteral("CM")};
  QCommandLineOption eyeHeight{QStringLiteral("eye-height"),
                               QStringLiteral("--quick: the eye's height above the paper in cm (default 40)."),
                               QStringLiteral("CM")};
  QCommandLineOption picture{QStringLiteral("picture"), QStringLiteral("--quick: the picture to distort."),
                             QStringLiteral("FILE")};
  QCommandLineOption saveScene{QStringLiteral("save-scene"),
                               QStringLiteral("--quick: also save the scene it sets up, to open and edit later."),
                               QStringLiteral("SCENE.json")};

  // In the order --help lists them.
  void AddTo(QCommandLineParser& parser) const
  {
    // The order of this list is the order --help shows.
    for (const QCommandLineOption* o :
         {&output, &pdf,   &page,       &orientation,  &margin,       &fit,       &noMarks, &manyPages,
          &marks,  &eye,   &threads,    &view3d,       &from,         &lookAt,    &size,    &painter,
          &pixels, &dpi,   &mapping,    &pictureScale, &pictureShift, &fitPage,   &quick,   &radius,
          &height, &radii, &refraction, &index,        &eyeDistance,  &eyeHeight, &picture, &saveScene})
      parser.addOption(*o);
  }
};

// Separates an option that was not given from one given with an empty value; both would give an
// empty value().
std::optional<QString> ValueIfSet(const QCommandLineParser& parser, const QCommandLineOption& option)
{
  return parser.isSet(option) ? std::optional<QString>(parser.value(option)) : std::nullopt;
}

// The paper, orientation, margins, fit and marks of --pdf.
std::optional<int> ReadPages(const QCommandLineParser& parser, const Options& o, PageSetup& pages)
{
  // Runs even without --pdf, so a bad --page, --orientation, --margin or --fit is refused in every
  // case. The Parse functions throw ECatoptric on bad text, and Check runs last so it can judge
  // the fields together.
  try {
    ParsePaper(parser.value(o.page), pages);
    pages.Orientation = ParseOrientation(parser.value(o.orientation));
    pages.MarginMm = ParseMargin(parser.value(o.margin));
    pages.Fit = ParseFit(parser.value(o.fit));
    // --no-marks replaces whatever marks the page setup had with none.
    if (parser.isSet(o.noMarks))
      pages.Marks = MarkSwitches::None();
    pages.Check();
  } catch (const ECatoptric& e) {
    return Fail(kExitBadInput, e.Message);
  }
  return std::nullopt;
}

// Where the 3-D view looks from and at, and its size.
std::optional<int> ReadViewpoint(const QCommandLineParser& parser, const Options& o, RenderOptions& options)
{
  // The points are parsed into locals; options.From and options.LookAt are set only after every
  // check has passed.
  tVector from{}, lookAt{};
  if (parser.isSet(o.from) && !ParsePoint(parser.value(o.from), from))
    return Fail(kExitBadInput,
                QStringLiteral("--from \"%1\" is not a point: give three numbers x,y,z").arg(parser.value(o.from)));
  if (parser.isSet(o.lookAt) && !ParsePoint(parser.value(o.lookAt), lookAt))
    return Fail(kExitBadInput, QStringLiteral("--look-at \"%1\" is not a point: give three numbers x,y,z")
                                 .arg(parser.value(o.lookAt)));
  // The size is always parsed, from the default when not given, so ViewWidth and ViewHeight are
  // set even without --view3d.
  if (!ParseSize(parser.value(o.size), options.ViewWidth, options.ViewHeight))
    return Fail(kExitBadInput, QStringLiteral("--size \"%1\" is not a size: give WxH, each 1 to 8000 pixels")
                                 .arg(parser.value(o.size)));
  // --size counts here only when given explicitly, because isSet ignores its default.
  if (!parser.isSet(o.view3d) && (parser.isSet(o.from) || parser.isSet(o.lookAt) || parser.isSet(o.size)))
    return Fail(kExitBadInput, QStringLiteral("--from, --look-at and --size belong to --view3d VIEW.png"));
  // This check applies only when both points are given; exact equality after parsing, so "1,2,3"
  // and "1.0,2,3" match.
  if (parser.isSet(o.from) && parser.isSet(o.lookAt) && from == lookAt)
    return Fail(kExitBadInput, QStringLiteral("--from \"%1\" and --look-at \"%2\" are the same point")
                                 .arg(parser.value(o.from), parser.value(o.lookAt)));
  if (parser.isSet(o.from))
    options.From = from;
  if (parser.isSet(o.lookAt))
    options.LookAt = lookAt;
  return std::nullopt;
}

// The painter by its name, and the resolution: the one place a DPI enters here.
std::optional<int> ReadPainter(const QCommandLineParser& parser, const Options& o, RenderOptions& options)
{
  // FindPainter returns null for an unknown name, and the message lists the valid ones.
  const QString painterName = parser.value(o.painter);
  const PainterKind* painter = FindPainter(painterName);
  if (!painter)
    return Fail(kExitBadInput, QStringLiteral("unknown painter \"%1\" (%2)").arg(painterName, PainterNameList()));
  options.PainterIndex = painter->Index;
  // A static table of the accepted words for --picture-pixels; FindKeyword yields nullopt for any
  // other text.
  static const Keyword<PicturePixels> pixelWords[] = {{"sharp", PicturePixels::Sharp},
                                                      {"smooth", PicturePixels::Smooth}};
  const QString pixels = parser.value(o.pixels);
  const std::optional<PicturePixels> how = FindKeyword(pixels, pixelWords);
  if (!how)
    return Fail(kExitBadInput, QStringLiteral("--picture-pixels \"%1\" is neither sharp nor smooth").arg(pixels));
  options.Pixels = *how;
  // The text is kept as given so that later refusals of the print can quote --dpi exactly as
  // typed.
  options.DpiText = parser.value(o.dpi);
  bool dpiOk = false;
  const double dpi = options.DpiText.toDouble(&dpiOk);
  if (!dpiOk)
    return Fail(kExitBadInput, QStringLiteral("--dpi \"%1\" is not a number").arg(options.DpiText));
  try {
    options.Resolution = ResolutionFromDpi(dpi);
  } catch (const ECatoptric& e) {
    return Fail(kExitBadInput, QStringLiteral("--dpi: ") + e.Message);
  }
  return std::nullopt;
}

// The files to write: each one writable, none of them the scene file, and no two
// of them one file.
std::optional<int> ReadOutputs(RenderOptions& options)
{
  // Pairs each output option's label with its value, in the order they are listed and checked.
  const std::pair<const char*, const std::optional<QString>*> named[] = {
    {"-o", &options.Output},          {"--pdf", &options.Pdf},       {"--mapping", &options.Mapping},
    {"--eye-view", &options.EyeView}, {"--view3d", &options.View3D},
  };
  // Only the options that were given enter Outputs, each with its label, so messages can name the
  // option.
  for (const auto& [option, file] : named)
    if (*file)
      options.Outputs.append({QString::fromLatin1(option), **file});
  // Each target must pass CheckSaveTarget and must not be the scene file; the first failure ends
  // the loop with its option named.
  for (const auto& [option, name] : options.Outputs) {
    try {
      CheckSaveTarget(name);
    } catch (const ECatoptric& e) {
      return Fail(kExitBadInput, option + QStringLiteral(": ") + e.Message);
    }
    if (SameFile(name, options.Scene))
      return Fail(kExitBadInput,
                  QStringLiteral("%1 \"%2\" is the scene file: it is not overwritten").arg(option, name));
  }
  // --save-scene is added only for the shared-file test, so it cannot name the same file as any
  // output; SharedTarget returns a message when two entries name one file, empty otherwise.
  QList<QPair<QString, QString>> written = options.Outputs;
  if (options.SaveScene)
    written.append({QStringLiteral("--save-scene"), *options.SaveScene});
  const QString shared = SharedTarget(written);
  if (!shared.isEmpty())
    return Fail(kExitBadInput, shared);
  return std::nullopt;
}

// A number option's value; false (after the message) when it is not a finite number.
bool ReadNumber(const QCommandLineParser& parser, const QCommandLineOption& option, double& out)
{
  // Trimmed text must parse to a finite number; otherwise the message uses the option's last name,
  // e.g. --radius, and the value in out is not meant for use.
  bool ok = false;
  const QString text = parser.value(option);
  out = text.trimmed().toDouble(&ok);
  if (ok && std::isfinite(out))
    return true;
  // Fail's code is dropped here; callers return kExitBadInput themselves on false.
  Fail(kExitBadInput, QStringLiteral("--%1 \"%2\" is not a number").arg(option.names().constLast(), text));
  return false;
}

// "a,b" or "a,b,c": count finite numbers.
bool ParseNumbers(const QString& text, int count, double* out)
{
  // The part count must equal count exactly: "1,2" passes for two but fails for three. Unlike
  // ParsePoint, there is no magnitude bound here.
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != count)
    return false;
  for (int i = 0; i < count; ++i) {
    bool ok = false;
    out[i] = parts[i].trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(out[i]))
      return false;
  }
  return true;
}

// The picture's scale and shift, and whether the scale is fitted to the page.
std::optional<int> ReadPictureDesign(const QCommandLineParser& parser, const Options& o, RenderOptions& options)
{
  // Recorded first so that a --picture-scale given together with --fit-page can be refused.
  options.FitPage = parser.isSet(o.fitPage);
  if (parser.isSet(o.pictureScale)) {
    double percent = 0;
    if (!ReadNumber(parser, o.pictureScale, percent))
      return kExitBadInput;
    // The number is parsed before the conflict test, so "--picture-scale abc --fit-page" reports
    // the bad number.
    if (options.FitPage || parser.isSet(o.quick))
      return Fail(kExitBadInput, QStringLiteral("--picture-scale and fitting to the page (--fit-page, --quick) both "
                                                "choose the scale: give one of them"));
    try {
      CheckPictureScale(percent);
    } catch (const ECatoptric& e) {
      return Fail(kExitBadInput, QStringLiteral("--picture-scale: ") + e.Message);
    }
    options.PictureScale = percent;
  }
  // The shift is stored as DX,DY in a QPointF after CheckPictureShift passes; ReadQuick copies it
  // into the quick mirror.
  if (parser.isSet(o.pictureShift)) {
    double d[2];
    if (!ParseNumbers(parser.value(o.pictureShift), 2, d))
      return Fail(kExitBadInput, QStringLiteral("--picture-shift \"%1\" is not a shift: give two numbers DX,DY")
                                   .arg(parser.value(o.pictureShift)));
    try {
      CheckPictureShift(d[0], d[1]);
    } catch (const ECatoptric& e) {
      return Fail(kExitBadInput, QStringLiteral("--picture-shift: ") + e.Message);
    }
    options.PictureShift = QPointF(d[0], d[1]);
  }
  return std::nullopt;
}

// The mirror, eye and picture of --quick; each of their options refused without it.
std::optional<int> ReadQuick(const QCommandLineParser& parser, const Options& o, RenderOptions& options)
{
  // Options that only --quick uses; without --quick the first of them found in this order is named
  // in the refusal.
  const QCommandLineOption* belong[] = {&o.radius,      &o.height,    &o.radii,   &o.refraction, &o.index,
                                        &o.eyeDistance, &o.eyeHeight, &o.picture, &o.saveScene};
  if (!parser.isSet(o.quick)) {
    for (const QCommandLineOption* option : belong)
      if (parser.isSet(*option))
        return Fail(kExitBadInput,
                    QStringLiteral("--%1 belongs to --quick KIND (see --help)").arg(option->names().constLast()));
    return std::nullopt;
  }
  QuickMirror q;
  try {
    q.Kind = ParseQuickKind(parser.value(o.quick));
  } catch (const ECatoptric& e) {
    return Fail(kExitBadInput, QStringLiteral("--quick: ") + e.Message);
  }
  // Options left unset keep QuickMirror's own defaults.
  const std::pair<const QCommandLineOption*, double*> numbers[] = {
    {&o.radius, &q.Radius},           {&o.height, &q.Height},       {&o.index, &q.Index},
    {&o.eyeDistance, &q.EyeDistance}, {&o.eyeHeight, &q.EyeHeight},
  };
  for (const auto& [option, value] : numbers)
    if (parser.isSet(*option) && !ReadNumber(parser, *option, *value))
      return kExitBadInput;
  if (parser.isSet(o.radii) && !ParseNumbers(parser.value(o.radii), 3, q.Radii))
    return Fail(kExitBadInput, QStringLiteral("--radii \"%1\" is not three numbers X,Y,Z").arg(parser.value(o.radii)));
  // Every kind except the ellipsoid takes one radius; the ellipsoid takes three semi-axes.
  const bool round = q.Kind != QuickKind::Ellipsoid;
  // "--quick cylinder" without --radius gives "--quick cylinder needs --radius CM"; an ellipsoid
  // without --radii asks for --radii X,Y,Z.
  if (round ? !parser.isSet(o.radius) : !parser.isSet(o.radii))
    return Fail(kExitBadInput,
                QStringLiteral("--quick %1 needs %2")
                  .arg(parser.value(o.quick), round ? QStringLiteral("--radius CM") : QStringLiteral("--radii X,Y,Z")));
  if (q.Kind == QuickKind::Cone && !parser.isSet(o.height))
    return Fail(kExitBadInput, QStringLiteral("--quick cone needs --height CM"));
  // Giving the other kind's size is refused even when the right one is also given.
  if ((round && parser.isSet(o.radii)) || (!round && parser.isSet(o.radius)))
    return Fail(kExitBadInput,
                QStringLiteral("--quick %1 takes %2, not %3")
                  .arg(parser.value(o.quick), round ? QStringLiteral("--radius") : QStringLiteral("--radii"),
                       round ? QStringLiteral("--radii") : QStringLiteral("--radius")));
  // Only the cylinder and the cone take --height.
  if (parser.isSet(o.height) && q.Kind != QuickKind::Cylinder && q.Kind != QuickKind::Cone)
    return Fail(kExitBadInput,
                QStringLiteral("--height is a cylinder's or a cone's; a %1's is its own").arg(parser.value(o.quick)));
  q.Refraction = parser.isSet(o.refraction);
  // --index without --refraction is refused; --refraction alone keeps the default index.
  if (parser.isSet(o.index) && !q.Refraction)
    return Fail(kExitBadInput, QStringLiteral("--index belongs to --refraction"));
  if (!parser.isSet(o.picture))
    return Fail(kExitBadInput, QStringLiteral("--quick needs the picture: --picture FILE"));
  q.Picture = parser.value(o.picture);
  // ReadPictureDesign has already run, so a valid --picture-shift is available here for the quick
  // scene.
  if (options.PictureShift) {
    q.ShiftX = options.PictureShift->x();
    q.ShiftY = options.PictureShift->y();
  }
  // Check runs once every field is filled, so it can judge them together.
  try {
    q.Check();
  } catch (const ECatoptric& e) {
    return Fail(kExitBadInput, QStringLiteral("--quick: ") + e.Message);
  }
  // Quick is set before --save-scene is checked; a failing target still stops parsing through the
  // returned code.
  options.Quick = q;
  if (parser.isSet(o.saveScene)) {
    options.SaveScene = parser.value(o.saveScene);
    try {
      CheckSaveTarget(*options.SaveScene);
    } catch (const ECatoptric& e) {
      return Fail(kExitBadInput, QStringLiteral("--save-scene: ") + e.Message);
    }
  }
  return std::nullopt;
}

// An explicit --threads sets the count at once; otherwise only the environment variable is
// validated. This reader runs last, so the count is changed only after everything else has passed.
std::optional<int> ReadThreads(const QCommandLineParser& parser, const Options& o)
{
  QString threadsError;
  if (parser.isSet(o.threads)) {
    int threads = 0;
    if (!ParseThreadCount(parser.value(o.threads), threads, threadsError))
      return Fail(kExitBadInput, QStringLiteral("--threads: ") + threadsError);
    SetThreadCount(threads);
  } else if (!CheckThreadsVariable(threadsError)) {
    return Fail(kExitBadInput, threadsError);
  }
  return std::nullopt;
}

}  // namespace

// Returns the code so callers can write "return Fail(...)", both where an int is expected and
// where an optional<int> is.
int Fail(int code, const QString& message)
{
  std::fprintf(stderr, "catoptric-render: %s\n", qPrintable(message));
  return code;
}

std::optional<int> ParseRenderOptions(const QStringList& arguments, RenderOptions& options)
{
  // parse() is used instead of process(), so a bad argument gives this tool's own message and exit
  // code, not Qt's exit.
  QCommandLineParser parser;
  parser.setApplicationDescription(
    QStringLiteral("Renders the print of a Catoptric scene file: calculates the anamorphosis and paints it\n"
                   "exactly as the desktop program does. One scene unit prints as one centimetre."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("SCENE.json"), QStringLiteral("The scene file to render."));
  // Options are registered after help and version, so --help lists them in the order AddTo gives.
  const Options o;
  o.AddTo(parser);

  // Help and version are answered here with exit code 0 and are checked before anything else is
  // read.
  if (!parser.parse(arguments))
    return Fail(kExitBadInput, parser.errorText() + QStringLiteral(" (see --help)"));
  if (parser.isSet(QStringLiteral("help"))) {
    std::fputs(qPrintable(parser.helpText()), stdout);
    return 0;
  }
  if (parser.isSet(QStringLiteral("version"))) {
    std::printf("catoptric-render %s\n", CatoptricVersion());
    return 0;
  }
  // --quick builds its own scene and takes no file; otherwise exactly one scene file is required.
  const QStringList args = parser.positionalArguments();
  if (parser.isSet(o.quick)) {
    if (!args.isEmpty())
      return Fail(kExitBadInput, QStringLiteral("--quick sets up its own scene: give no scene file (see --help)"));
  } else if (args.size() != 1) {
    return Fail(kExitBadInput, QStringLiteral("give exactly one scene file, or --quick KIND (see --help)"));
  } else {
    options.Scene = args[0];
  }
  // The picture design must be read before the quick set-up, which copies the shift from it.
  if (auto stop = ReadPictureDesign(parser, o, options))
    return stop;
  if (auto stop = ReadQuick(parser, o, options))
    return stop;
  // The saved scene names itself in the sheet's caption, as when it is opened again.
  if (options.SaveScene)
    options.Scene = *options.SaveScene;
  // Unset outputs stay nullopt, which the checks below and the render use to decide what to write.
  options.Output = ValueIfSet(parser, o.output);
  options.Pdf = ValueIfSet(parser, o.pdf);
  options.Mapping = ValueIfSet(parser, o.mapping);
  options.EyeView = ValueIfSet(parser, o.eye);
  options.View3D = ValueIfSet(parser, o.view3d);
  options.Marks = parser.isSet(o.marks);
  options.ManyPages = parser.isSet(o.manyPages);
  // --many-pages only has an effect on a PDF.
  if (options.ManyPages && !options.Pdf)
    return Fail(kExitBadInput, QStringLiteral("--many-pages belongs to --pdf SHEET.pdf (see --help)"));
  // --save-scene alone is accepted as something to write, which can only happen with --quick.
  if (!options.Output && !options.Pdf && !options.View3D && !options.EyeView && !options.SaveScene)
    return Fail(kExitBadInput, QStringLiteral("give the print's file name with -o FILE, --pdf SHEET.pdf, --eye-view "
                                              "VIEW.png or --view3d VIEW.png (see --help)"));
  // --marks draws into the -o bitmap, so it needs -o.
  if (options.Marks && !options.Output)
    return Fail(kExitBadInput,
                QStringLiteral("--marks draws into the bitmap print: give it with -o FILE (see --help)"));
  // The remaining readers validate pages, viewpoint, painter and files in turn; each stops with
  // its own code.
  if (auto stop = ReadPages(parser, o, options.Pages))
    return stop;
  if (auto stop = ReadViewpoint(parser, o, options))
    return stop;
  if (auto stop = ReadPainter(parser, o, options))
    return stop;
  if (auto stop = ReadOutputs(options))
    return stop;
  // nullopt from ReadThreads means parsing succeeded and the caller goes on to render.
  return ReadThreads(parser, o);
}
