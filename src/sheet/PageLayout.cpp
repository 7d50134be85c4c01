/*
 * Plans how a print sheet and its marks go onto paper, and paints the pages. PlanPages checks the
 * setup and plans one orientation, or both and keeps the better. PlanOriented snaps the content to
 * whole print pixels and plans the footer: status line, scale bars, caption and notes. It then
 * either shrinks the content onto one page or cuts it into overlapping tiles. PaintPage draws one
 * planned page: the print clipped to its window, the marks white then black, crop marks and
 * targets on tiles, and the footer. MarkedBitmap paints a one-page layout into an image at the
 * print's resolution.
 */
#include "sheet/PageLayout.h"

#include "platform/Errors.h"
#include "platform/Keywords.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr double kTextMm = 2.6;    // the height of the marks' and footer's letters
constexpr double kLineMm = 3.6;    // footer line spacing
constexpr double kBarRowMm = 6.5;  // a scale bar with its label underneath
constexpr double kBarThickMm = 1.2;
constexpr double kBarGapMm = 8;  // between the 5 cm and the 2 in bar
constexpr double kCmBarMm = 50;
constexpr double kInchBarMm = 50.8;               // 2 in
constexpr double kFooterGapMm = 4;                // between the print's area and the footer: room for crop marks
constexpr double kMinAreaMm = TileOverlapMm + 5;  // a tile must show more than its overlap
constexpr double kLineWidthMm = 0.25;
constexpr double kCropGapMm = 1;  // crop marks start this far outside the cut
constexpr double kCropLengthMm = 5;
constexpr double kCropBandMm = kCropGapMm + kCropLengthMm;  // what the crop marks take beside a tile
constexpr double kPrinterEdgeMm = 4;                        // most printers leave this much blank at the edges
constexpr double kTargetMm = 1.5;                           // radius of an alignment target
const char* const kFontFamily = "DejaVu Sans";

QFont TextFont(double pixels)
{
  QFont f(QString::fromLatin1(kFontFamily));
  f.setPixelSize(std::max(1, int(std::lround(pixels))));
  return f;
}

// Text width in mm at kTextMm, measured once at a large size so hinting does not matter.
double TextWidthMm(const QString& text)
{
  // The static font is made on the first call and kept; widths scale linearly from 100 px down to
  // kTextMm.
  static const QFont reference = TextFont(100);
  return QFontMetricsF(reference).horizontalAdvance(text) * kTextMm / 100 * 1.04;
}

QStringList Wrap(const QString& text, double widthMm)
{
  QStringList lines;
  QString line;
  // Greedy: words join a line until the next word would pass widthMm. A word wider than the width
  // still gets a line of its own, runs of spaces count as one, and blank text gives no lines.
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    if (!line.isEmpty() && TextWidthMm(longer) > widthMm) {
      lines << line;
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.isEmpty())
    lines << line;
  return lines;
}

// The eye's label as it is drawn: its text and a little white ground around it.
QSizeF EyeLabelMm(const PrintSheet& sheet, double scale)
{
  // The pad counts once in each direction; DrawText's white ground puts half of it on each side.
  return QSizeF(TextWidthMm(sheet.EyeText(scale)) + EyeLabelPadMm, kTextMm * 1.25 + EyeLabelPadMm);
}

bool HasEyeMark(const PrintSheet& sheet, const MarkSwitches& marks)
{
  // MirrorAt must be set as well, since the mark draws a cross at it and places the arrow and
  // label from it.
  return marks.Eye && sheet.HasEye && sheet.MirrorAt;
}

// The print and its marks in content mm, the eye's arrow and label included.
QRectF ContentBounds(const PrintSheet& sheet, const MarkSwitches& marks)
{
  QRectF r = sheet.Bounds(marks);
  if (HasEyeMark(sheet, marks)) {
    // Placed at scale 1, so the bounds are in unscaled content mm. The 4 mm square around the
    // arrow's tip covers its 3 mm head.
    const EyeMarkPlace eye = PlaceEyeMark(sheet, 1, EyeLabelMm(sheet, 1));
    r |= eye.LabelBox;
    if (eye.Arrow)
      r |= QRectF(eye.To - QPointF(2, 2), QSizeF(4, 4));
  }
  return r;
}

// Six significant digits, for sizes and margins in messages and in PaperText.
QString Number(double v) { return QString::number(v, 'g', 6); }

// Rounds a page position to whole print pixels, so the print's pixels meet the page's grid.
double Snap(double mm, double pixelMm) { return std::round(mm / pixelMm) * pixelMm; }

// One direction of a tiling: how many tiles, how far apart their starts are in content mm, and
// where tile 0's content begins on the page.
struct Axis {
  int Count = 1;
  double Step = 0;
  double At = 0;  // content start on the page for tile 0
};

// One direction of the tiling: content from lo to hi into an area of length area starting at start.
Axis TileAxis(double lo, double hi, double start, double area, double pixelMm)
{
  Axis a;
  const double length = hi - lo;
  // Content that fits is one centred tile: lo 0, hi 100, start 10 and area 180 give At = 10 + 40 =
  // 50, snapped to whole print pixels.
  if (length <= area) {
    a.At = Snap(start + (area - length) / 2 - lo, pixelMm);
    return a;
  }
  // Tile starts lie the area less the overlap apart, rounded down to whole print pixels so that
  // cuts fall between pixels.
  a.Step = std::floor((area - TileOverlapMm) / pixelMm) * pixelMm;
  // Each tile after the first adds one Step; the 1e-9 keeps an exact fit from adding a tile.
  // Length 500, area 190 and a Step of 180 give ceil(310 / 180) = 2, so 3 tiles, the last starting
  // at 360 and reaching 550.
  a.Count = 1 + int(std::ceil((length - area) / a.Step - 1e-9));
  // Tile 0 starts at the area's start rather than centred.
  a.At = Snap(start - lo, pixelMm);
  return a;
}

QString StatusTemplate(const PageSetup& setup, const PrintSheet& sheet, double scale)
{
  // Texts the length of the status line, used to size the footer before the real scale or page
  // count is known; the tiled text allows page numbers of two digits.
  if (setup.Fit == PageFit::Scale && scale < 1)
    return QStringLiteral("scaled to 99.9 %: ") + sheet.MirrorAdvice(scale);
  return QStringLiteral("page 99 of 99 (row 9, column 9): cut at the crop marks");
}

// Fills the footer's bars and lines for a footer of width at (left, top); returns its height.
double PlanFooter(PageLayout& layout, const PrintSheet& sheet, const PageSetup& setup, const QString& status,
                  double left, double top, double width)
{
  // Bars and lines are placed down from top, after as many lines as the wrapped status needs; an
  // empty status takes none.
  double y = top + Wrap(status, width).size() * kLineMm;
  QStringList notes = sheet.Notes;
  // Cleared first, so a second call never keeps bars from the first.
  layout.CmBar = layout.InchBar = QRectF();
  if (setup.Marks.ScaleBars) {
    // Side by side needs 50 + 8 + 50.8 = 108.8 mm. A 190 mm footer gets one row, an 80 mm one two
    // stacked rows, and a 40 mm one only the note.
    if (width >= kCmBarMm + kBarGapMm + kInchBarMm) {
      layout.CmBar = QRectF(left, y + 1, kCmBarMm, kBarThickMm);
      layout.InchBar = QRectF(left + kCmBarMm + kBarGapMm, y + 1, kInchBarMm, kBarThickMm);
      y += kBarRowMm;
    } else if (width >= kInchBarMm) {
      layout.CmBar = QRectF(left, y + 1, kCmBarMm, kBarThickMm);
      layout.InchBar = QRectF(left, y + 1 + kBarRowMm, kInchBarMm, kBarThickMm);
      y += 2 * kBarRowMm;
    } else {
      notes << QStringLiteral("There is no room for the scale bars on this paper.");
    }
  }
  layout.FooterLines.clear();
  if (setup.Marks.Caption)
    layout.FooterLines << Wrap(sheet.Caption, width);
  // Notes, the missing-bars note included, are listed only with the footprint or eye mark on.
  if (setup.Marks.Footprint || setup.Marks.Eye)
    for (const QString& note : notes)
      layout.FooterLines << Wrap(note, width);
  else if (!setup.Marks.ScaleBars && notes.size() > sheet.Notes.size())
    layout.FooterLines << Wrap(notes.last(), width);
  // The height from top to the last line; the bar rows are already inside y.
  return y + layout.FooterLines.size() * kLineMm - top;
}

PageLayout PlanOriented(const PrintSheet& sheet, const PageSetup& setup, bool landscape)
{
  PageLayout l;
  const QSizeF paper = setup.PaperMm();
  const double shortSide = std::min(paper.width(), paper.height());
  const double longSide = std::max(paper.width(), paper.height());
  // The sides are ordered by the orientation, whatever order the paper size gives them in.
  l.PaperMm = landscape ? QSizeF(longSide, shortSide) : QSizeF(shortSide, longSide);
  l.Landscape = landscape;
  const double m = setup.MarginMm;
  double width = l.PaperMm.width() - 2 * m;
  // Millimetres per print pixel: the grid that every cut and content position snaps to.
  const double pixelMm = 1 / sheet.PxPerMm;
  // Whole print pixels, so that every cut between tiles runs between two pixels.
  const QRectF bounds = ContentBounds(sheet, setup.Marks);
  // Bounds grow outwards to whole pixels; the 1e-9 keeps a bound already on the grid from growing
  // a pixel through rounding error.
  const QRectF content(QPointF(std::floor(bounds.left() / pixelMm + 1e-9) * pixelMm,
                               std::floor(bounds.top() / pixelMm + 1e-9) * pixelMm),
                       QPointF(std::ceil(bounds.right() / pixelMm - 1e-9) * pixelMm,
                               std::ceil(bounds.bottom() / pixelMm - 1e-9) * pixelMm));

  // The footer's height depends a little on the scale; plan with a first guess, then for real.
  double scale = 1;
  // With Scale fit, a guess below 1 plans the footer for the status of a scaled page, mirror
  // advice included.
  if (setup.Fit == PageFit::Scale)
    scale = 0.5;
  double footer = PlanFooter(l, sheet, setup, StatusTemplate(setup, sheet, scale), m, 0, width);
  // A4 portrait with 10 mm margins gives a width of 190 mm and an area 277 mm high, less the
  // footer and the 4 mm gap.
  double areaHeight = l.PaperMm.height() - 2 * m - footer - kFooterGapMm;
  // An area under kMinAreaMm could not show more than a tile's overlap, so the margins are refused
  // before anything is tiled.
  if (width < kMinAreaMm || areaHeight < kMinAreaMm)
    throw EUserError(QStringLiteral("Margins of %1 mm leave too little room for the print on a %2 x %3 mm page")
                       .arg(Number(m), Number(l.PaperMm.width()), Number(l.PaperMm.height())));
  l.Area = QRectF(m, m, width, areaHeight);
  double footerTop = l.Area.bottom() + kFooterGapMm;

  // Scale fit shrinks only content that does not fit; content that fits takes the tile branch,
  // which gives it one centred page.
  if (setup.Fit == PageFit::Scale && (content.width() > width || content.height() > areaHeight)) {
    const double fit = std::min(width / content.width(), areaHeight / content.height());
    // A round percentage, so that the scale the page states is the scale printed.
    l.Scale = fit >= 0.1 ? std::floor(fit * 100) / 100 : std::max(std::floor(fit * 1000) / 1000, 0.001);
    // The real scale text may wrap to more lines than the guess did, so the area is measured
    // again. If the area shrank, the scale drops to a tenth of a percent below the new fit.
    footer = PlanFooter(l, sheet, setup, l.ScaleText(sheet), m, 0, width);
    areaHeight = l.PaperMm.height() - 2 * m - footer - kFooterGapMm;
    l.Area.setHeight(areaHeight);
    footerTop = l.Area.bottom() + kFooterGapMm;
    const double fitNow = std::min(width / content.width(), areaHeight / content.height());
    if (l.Scale > fitNow)
      l.Scale = std::max(std::floor(fitNow * 1000) / 1000, 0.001);
    PagePlan p;
    // The scaled content is centred in the area; window and trim are one rectangle, since a single
    // page has nothing to cut.
    p.ContentAt = QPointF(l.Area.left() + (width - l.Scale * content.width()) / 2 - l.Scale * content.left(),
                          l.Area.top() + (areaHeight - l.Scale * content.height()) / 2 - l.Scale * content.top());
    p.Window = QRectF(p.ContentAt + l.Scale * content.topLeft(), l.Scale * content.size());
    p.Trim = p.Window;
    l.Pages.push_back(p);
  } else {
    Axis x = TileAxis(content.left(), content.right(), l.Area.left(), width, pixelMm);
    Axis y = TileAxis(content.top(), content.bottom(), l.Area.top(), areaHeight, pixelMm);
    // Tiles carry crop marks beside them: where the margin is too narrow to print them, the tiles
    // make room (as much as they can spare), so the marks are not lost at the paper's edge.
    const double band = std::max(0.0, kCropBandMm - (m - kPrinterEdgeMm));
    // A layout of one tile along both axes keeps its full area. Otherwise both axes are planned
    // again for the smaller area, which may need more tiles.
    if ((x.Count > 1 || y.Count > 1) && band > 0) {
      const double bx = std::min(band, (width - kMinAreaMm) / 2), by = std::min(band, (areaHeight - kMinAreaMm) / 2);
      l.Area.adjust(bx, by, -bx, -by);
      width = l.Area.width();
      areaHeight = l.Area.height();
      x = TileAxis(content.left(), content.right(), l.Area.left(), width, pixelMm);
      y = TileAxis(content.top(), content.bottom(), l.Area.top(), areaHeight, pixelMm);
    }
    l.Columns = x.Count;
    l.Rows = y.Count;
    for (int r = 0; r < l.Rows; ++r)
      for (int c = 0; c < l.Columns; ++c) {
        PagePlan p;
        p.Row = r;
        p.Column = c;
        // Tile c starts c Steps into the content; ContentAt shifts the content so that this start
        // lands at the axis' At.
        const double left = content.left() + c * x.Step, top = content.top() + r * y.Step;
        p.ContentAt = QPointF(x.At - c * x.Step, y.At - r * y.Step);
        // The window shows up to a full area of content and stops at the content's end; a lone
        // tile along an axis shows it all.
        const double right = x.Count == 1 ? content.right() : std::min(left + width, content.right());
        const double bottom = y.Count == 1 ? content.bottom() : std::min(top + areaHeight, content.bottom());
        p.Window = QRectF(QPointF(left, top), QPointF(right, bottom)).translated(p.ContentAt);
        // The cut falls where the next tile starts. With Step 180 and area 190, tile 0 shows 0 to
        // 190 and is cut at 180, so its last 10 mm appear again at the start of tile 1.
        const double trimRight = c + 1 < x.Count ? left + x.Step : content.right();
        const double trimBottom = r + 1 < y.Count ? top + y.Step : content.bottom();
        p.Trim = QRectF(QPointF(left, top), QPointF(trimRight, trimBottom)).translated(p.ContentAt);
        l.Pages.push_back(p);
      }
  }
  // The footer keeps the place planned before the area made room for crop marks, and spans the
  // full width between the margins.
  l.Footer = QRectF(m, footerTop, l.PaperMm.width() - 2 * m, footer);
  // The bars were planned at the footer's top 0; move them into place.
  PlanFooter(l, sheet, setup, StatusTemplate(setup, sheet, l.Scale), m, l.Footer.top(), l.Footer.width());
  return l;
}

void SetPen(QPainter& p, double widthMm, Qt::PenStyle style = Qt::SolidLine)
{
  // Widths are in the painter's current units: page mm, or content mm for the marks, where callers
  // divide by the scale.
  QPen pen(Qt::black, widthMm, style, Qt::FlatCap, Qt::MiterJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
}

// Text at a page point, drawn in device pixels so that letters keep their size on every device.
void DrawText(QPainter& p, const QTransform& toDevice, QPointF at, const QString& text, Qt::Alignment align,
              bool backed = false)
{
  // The caller's transform, pen and font come back on restore.
  p.save();
  p.resetTransform();
  // m11 is device pixels per page mm, so letters are kTextMm high on any device; the transform is
  // dropped so the font is not scaled twice.
  const QFont font = TextFont(kTextMm * toDevice.m11());
  p.setFont(font);
  const QFontMetricsF fm(font, p.device());
  const double w = fm.horizontalAdvance(text);
  const QPointF d = toDevice.map(at);
  double x = d.x(), y = d.y();
  // Horizontal alignment moves the start by the measured width. Vertical alignment moves the
  // baseline; centred puts it half of ascent minus descent below the point.
  if (align & Qt::AlignHCenter)
    x -= w / 2;
  else if (align & Qt::AlignRight)
    x -= w;
  if (align & Qt::AlignVCenter)
    y += (fm.ascent() - fm.descent()) / 2;
  else if (align & Qt::AlignTop)
    y += fm.ascent();
  else if (align & Qt::AlignBottom)
    y -= fm.descent();
  if (backed) {
    // Over the print the label needs its own ground to be read.
    const double pad = EyeLabelPadMm / 2 * toDevice.m11();
    p.fillRect(QRectF(x - pad, y - fm.ascent() - pad, w + 2 * pad, fm.ascent() + fm.descent() + 2 * pad), Qt::white);
  }
  p.setPen(Qt::black);
  p.drawText(QPointF(x, y), text);
  p.restore();
}

void DrawTarget(QPainter& p, QPointF c)
{
  SetPen(p, 0.15);
  p.drawEllipse(c, kTargetMm, kTargetMm);
  p.drawLine(c - QPointF(kTargetMm * 1.2, 0), c + QPointF(kTargetMm * 1.2, 0));
  p.drawLine(c - QPointF(0, kTargetMm * 1.2), c + QPointF(0, kTargetMm * 1.2));
}

void DrawCropAndAlignment(QPainter& p, const PageLayout& l, const PagePlan& plan)
{
  SetPen(p, 0.2);
  const QRectF t = plan.Trim;
  for (const QPointF corner : {t.topLeft(), t.topRight(), t.bottomLeft(), t.bottomRight()}) {
    // Each corner's marks point away from the trim: -1 at the left and top, +1 at the right and
    // bottom. They start 1 mm off the cut and run 5 mm, so nothing is drawn on the cut itself.
    const double sx = corner.x() == t.left() ? -1 : 1, sy = corner.y() == t.top() ? -1 : 1;
    p.drawLine(QPointF(corner.x(), corner.y() + sy * kCropGapMm),
               QPointF(corner.x(), corner.y() + sy * (kCropGapMm + kCropLengthMm)));
    p.drawLine(QPointF(corner.x() + sx * kCropGapMm, corner.y()),
               QPointF(corner.x() + sx * (kCropGapMm + kCropLengthMm), corner.y()));
  }
  // Targets on the lines where neighbours meet, at the same place of the print on both
  // neighbours: laid over each other before cutting, the targets coincide.
  const QRectF w = plan.Window;
  // Clear of the window by 0.4 mm; below, within the gap above the footer.
  const double above = w.top() - 2 * kTargetMm - kCropGapMm, below = w.bottom() + 1.2 * kTargetMm + 0.4;
  // Below, the arms reach 1.2 × 1.5 = 1.8 mm from a centre 2.2 mm under the window, leaving 0.4
  // mm. Above and beside, centres lie 4 mm out.
  const double before = w.left() - 2 * kTargetMm - kCropGapMm, after = w.right() + 2 * kTargetMm + kCropGapMm;
  // Tile c's right trim is left + Step, which is tile c+1's left trim, so both neighbours put
  // their targets at the same content position.
  if (plan.Column > 0)
    for (const double y : {above, below})
      DrawTarget(p, QPointF(t.left(), y));
  if (plan.Column + 1 < l.Columns)
    for (const double y : {above, below})
      DrawTarget(p, QPointF(t.right(), y));
  if (plan.Row > 0)
    for (const double x : {before, after})
      DrawTarget(p, QPointF(x, t.top()));
  if (plan.Row + 1 < l.Rows)
    for (const double x : {before, after})
      DrawTarget(p, QPointF(x, t.bottom()));
}

void DrawArrow(QPainter& p, QPointF from, QPointF to, double penMm)
{
  const QPointF d = to - from;
  const double len = std::hypot(d.x(), d.y());
  // A zero-length arrow draws nothing.
  if (len <= 0)
    return;
  const QPointF u = d / len, n(-u.y(), u.x());
  // The head grows with the pen: at kLineWidthMm / scale it is 3 / scale mm long and 2.7 / scale
  // mm wide.
  const double head = 3 * penMm / kLineWidthMm;
  // The shaft stops half a head short, so its flat end lies under the head instead of past the
  // point.
  p.drawLine(from, to - u * head * 0.5);
  p.setBrush(Qt::black);
  p.drawPolygon(QPolygonF({to, to - u * head + n * head * 0.45, to - u * head - n * head * 0.45}));
  p.setBrush(Qt::NoBrush);
}

void SetPen(QPainter& p, double widthMm, Qt::PenStyle style, const QColor& colour)
{
  p.setPen(QPen(colour, widthMm, style, Qt::FlatCap, Qt::MiterJoin));
  p.setBrush(Qt::NoBrush);
}

// The lines of the marks, white underneath and black on top, so they show on any print.
void DrawMarkLines(QPainter& p, const PrintSheet& sheet, const MarkSwitches& marks, double scale, bool halo)
{
  // Divided by scale so that, drawn in content mm and then scaled, lines print kLineWidthMm wide;
  // the white halo underneath is three times that.
  const double pen = (halo ? 3 * kLineWidthMm : kLineWidthMm) / scale;
  const QColor colour = halo ? QColor(Qt::white) : QColor(Qt::black);
  if (marks.Footprint) {
    SetPen(p, pen, Qt::SolidLine, colour);
    if (!sheet.Footprint.isEmpty())
      p.drawPath(sheet.Footprint);
    if (sheet.Touch) {
      const double r = 1.2 / scale;
      p.drawLine(*sheet.Touch - QPointF(r, r), *sheet.Touch + QPointF(r, r));
      p.drawLine(*sheet.Touch - QPointF(r, -r), *sheet.Touch + QPointF(r, -r));
    }
    // The dashed outline is drawn only in the black pass, with no halo.
    if (!halo && !sheet.Outline.isEmpty()) {
      SetPen(p, pen * 0.8, Qt::DashLine, colour);
      p.drawPath(sheet.Outline);
    }
  }
  if (marks.Origin && sheet.Origin) {
    SetPen(p, pen, Qt::SolidLine, colour);
    const double a = 4 / scale;
    p.drawLine(*sheet.Origin - QPointF(a, 0), *sheet.Origin + QPointF(a, 0));
    p.drawLine(*sheet.Origin - QPointF(0, a), *sheet.Origin + QPointF(0, a));
  }
  if (marks.Footprint && !sheet.Seams.isEmpty()) {
    // Under dashed seams the halo is solid, so the white ground runs unbroken beneath the gaps.
    SetPen(p, pen, halo ? Qt::SolidLine : Qt::DashLine, colour);
    p.drawPath(sheet.Seams);
    SetPen(p, pen, Qt::SolidLine, colour);
    p.drawPath(sheet.LowerEdge);
  }
  if (HasEyeMark(sheet, marks)) {
    // The mirror's centre, which the eye's distance is measured from.
    SetPen(p, pen, Qt::SolidLine, colour);
    const double a = 1.5 / scale;
    p.drawLine(*sheet.MirrorAt - QPointF(a, 0), *sheet.MirrorAt + QPointF(a, 0));
    p.drawLine(*sheet.MirrorAt - QPointF(0, a), *sheet.MirrorAt + QPointF(0, a));
    const EyeMarkPlace eye = PlaceEyeMark(sheet, scale, EyeLabelMm(sheet, scale));
    // Only the shaft gets a halo; DrawMarks draws the black arrow with its head.
    if (halo && eye.Arrow)
      p.drawLine(eye.From, eye.To);
  }
}

void DrawMarks(QPainter& p, const PrintSheet& sheet, const MarkSwitches& marks, double scale,
               const QTransform& contentToDevice, const QTransform& pageToDevice, const QTransform& contentToPage)
{
  const double pen = kLineWidthMm / scale;
  // The halo pass goes first, so every black line lies on top of all the white.
  DrawMarkLines(p, sheet, marks, scale, true);
  DrawMarkLines(p, sheet, marks, scale, false);
  if (HasEyeMark(sheet, marks)) {
    SetPen(p, pen);
    const EyeMarkPlace eye = PlaceEyeMark(sheet, scale, EyeLabelMm(sheet, scale));
    if (eye.Arrow)
      DrawArrow(p, eye.From, eye.To, pen);
    // The label is drawn in page mm at its content position mapped through contentToPage, so its
    // letters stay kTextMm high at any scale; the content transform is restored for the caller.
    p.setTransform(pageToDevice);
    DrawText(p, pageToDevice, contentToPage.map(eye.LabelAt), sheet.EyeText(scale), eye.Align, true);
    p.setTransform(contentToDevice);
  }
}

void DrawBar(QPainter& p, const QTransform& toDevice, const QRectF& bar, const QString& label)
{
  // An empty rectangle is a bar PlanFooter did not place.
  if (bar.isEmpty())
    return;
  p.fillRect(bar, Qt::black);
  SetPen(p, 0.2);
  // End ticks reach 1 mm above and below, inset by half their 0.2 mm pen so their outer edge meets
  // the bar's end and the measured length stays 50 or 50.8 mm.
  p.drawLine(QPointF(bar.left() + 0.1, bar.top() - 1), QPointF(bar.left() + 0.1, bar.bottom() + 1));
  p.drawLine(QPointF(bar.right() - 0.1, bar.top() - 1), QPointF(bar.right() - 0.1, bar.bottom() + 1));
  DrawText(p, toDevice, QPointF(bar.left(), bar.bottom() + 1.2), label, Qt::AlignLeft | Qt::AlignTop);
}

// The line at the footer's top: which piece this is, or the scale, or that it is true size.
QString Status(const PageLayout& l, const PrintSheet& sheet, int page)
{
  // Tiled pages name themselves; a single page states its scale, or that it is true size.
  if (l.Tiled())
    return l.PageLabel(page) + QStringLiteral(": cut at the crop marks");
  if (l.Scale < 1)
    return l.ScaleText(sheet);
  return QStringLiteral("true size: the bars must measure 5 cm and 2 in");
}

}  // namespace

QSizeF PageSetup::PaperMm() const
{
  // Named papers come from PaperNames; any other name, "Custom" included, uses CustomMm.
  for (const PaperName& p : PaperNames)
    if (Paper == QLatin1String(p.Name))
      return QSizeF(p.WidthMm, p.HeightMm);
  return CustomMm;
}

void PageSetup::Check() const
{
  bool known = Paper == QLatin1String("Custom");
  for (const PaperName& p : PaperNames)
    known = known || Paper == QLatin1String(p.Name);
  if (!known)
    throw EUserError(
      QStringLiteral("Unknown paper \"%1\" (A4, A3, A5, Letter, Legal or a size such as 100x150mm)").arg(Paper));
  const QSizeF size = PaperMm();
  // The tests are negated, so a NaN side fails them too.
  for (const double side : {size.width(), size.height()})
    if (!(side >= MinPaperMm && side <= MaxPaperMm))
      throw EUserError(QStringLiteral("A paper side of %1 mm is outside 50 mm to 2 m").arg(Number(side)));
  // Margins are refused when negative, NaN or infinite, or when two of them take the whole short
  // side: 105 mm on A4's 210 mm side leaves nothing.
  if (!(MarginMm >= 0) || !std::isfinite(MarginMm) || 2 * MarginMm >= std::min(size.width(), size.height()))
    throw EUserError(QStringLiteral("Margins of %1 mm leave no printable area on a %2 x %3 mm page")
                       .arg(Number(MarginMm), Number(size.width()), Number(size.height())));
}

void ParsePaper(const QString& text, PageSetup& setup)
{
  // Names match without regard to case and are stored with the table's spelling.
  for (const PaperName& p : PaperNames)
    if (text.compare(QLatin1String(p.Name), Qt::CaseInsensitive) == 0) {
      setup.Paper = QString::fromLatin1(p.Name);
      return;
    }
  // Width x height in mm, with optional decimals after '.', 'x' or 'X', spaces allowed and "mm"
  // required: "100 x 150 mm" matches, "100x150" does not.
  static const QRegularExpression custom(
    QStringLiteral("^\\s*([0-9]+(?:\\.[0-9]+)?)\\s*[xX]\\s*([0-9]+(?:\\.[0-9]+)?)\\s*mm\\s*$"));
  const QRegularExpressionMatch m = custom.match(text);
  if (!m.hasMatch())
    throw EUserError(
      QStringLiteral("Unknown paper \"%1\" (A4, A3, A5, Letter, Legal or a size such as 100x150mm)").arg(text));
  // Changes go to a copy that reaches setup only when both sides are in range, so a refused text
  // leaves setup as it was.
  PageSetup s = setup;
  s.Paper = QStringLiteral("Custom");
  s.CustomMm = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
  for (const double side : {s.CustomMm.width(), s.CustomMm.height()})
    if (!(side >= MinPaperMm && side <= MaxPaperMm))
      throw EUserError(QStringLiteral("Paper \"%1\": a side of %2 mm is outside 50 mm to 2 m").arg(text, Number(side)));
  setup = s;
}

PageOrientation ParseOrientation(const QString& text)
{
  static const Keyword<PageOrientation> words[] = {{"auto", PageOrientation::Auto},
                                                   {"portrait", PageOrientation::Portrait},
                                                   {"landscape", PageOrientation::Landscape}};
  return ParseKeyword(text, words, "orientation");
}

PageFit ParseFit(const QString& text)
{
  static const Keyword<PageFit> words[] = {{"tile", PageFit::Tile}, {"scale", PageFit::Scale}};
  return ParseKeyword(text, words, "fit");
}

double ParseMargin(const QString& text)
{
  bool ok = false;
  const double mm = text.trimmed().toDouble(&ok);
  // Negative values, NaN and infinities are refused; " 12.5 " gives 12.5.
  if (!ok || !(mm >= 0) || !std::isfinite(mm))
    throw EUserError(QStringLiteral("The margin must be a number of millimetres, 0 or more, not \"%1\"").arg(text));
  return mm;
}

QString PaperText(const PageSetup& setup)
{
  if (setup.Paper != QLatin1String("Custom"))
    return setup.Paper;
  // Custom sizes are written in the form ParsePaper reads back, such as "100x150mm".
  return QStringLiteral("%1x%2mm").arg(Number(setup.CustomMm.width()), Number(setup.CustomMm.height()));
}

QString PageLayout::PageLabel(int page) const
{
  // at throws for a page outside Pages; the label counts pages, rows and columns from 1.
  const PagePlan& p = Pages.at(std::size_t(page));
  return QStringLiteral("page %1 of %2 (row %3, column %4)")
    .arg(page + 1)
    .arg(Pages.size())
    .arg(p.Row + 1)
    .arg(p.Column + 1);
}

QString PageLayout::ScaleText(const PrintSheet& sheet) const
{
  // An unscaled page has no scale text.
  if (Scale >= 1)
    return QString();
  // Three significant digits: 0.63 reads "63 %" and 0.045 reads "4.5 %".
  const QString percent = QString::number(Scale * 100, 'g', 3);
  const QString advice = sheet.MirrorAdvice(Scale);
  return QStringLiteral("scaled to %1 %").arg(percent) + (advice.isEmpty() ? QString() : QStringLiteral(": ") + advice);
}

PageLayout PlanPages(const PrintSheet& sheet, const PageSetup& setup)
{
  setup.Check();
  // A fixed orientation is planned alone, and its refusal reaches the caller.
  if (setup.Orientation != PageOrientation::Auto)
    return PlanOriented(sheet, setup, setup.Orientation == PageOrientation::Landscape);
  // Whichever needs fewer pages, or prints larger; portrait on a tie.
  std::optional<PageLayout> portrait, landscape;
  // A refusal is thrown only when both orientations refuse, and then it is landscape's.
  std::optional<EUserError> refused;
  try {
    portrait = PlanOriented(sheet, setup, false);
  } catch (const EUserError& e) {
    refused = e;
  }
  try {
    landscape = PlanOriented(sheet, setup, true);
  } catch (const EUserError& e) {
    refused = e;
  }
  if (!portrait && !landscape)
    throw *refused;
  if (!portrait)
    return *landscape;
  if (!landscape)
    return *portrait;
  // The comparisons are strict, so a tie keeps portrait; content that fits both ways under Scale
  // fit gets equal scales and stays portrait.
  const bool turn =
    setup.Fit == PageFit::Scale ? landscape->Scale > portrait->Scale : landscape->Pages.size() < portrait->Pages.size();
  return turn ? *landscape : *portrait;
}

void PaintPage(QPainter& painter, const PrintSheet& sheet, const PageSetup& setup, const PageLayout& layout, int page,
               double pxPerMm, QPointF deviceOrigin)
{
  const PagePlan& plan = layout.Pages.at(std::size_t(page));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Smooth pixmap scaling is off, so the print's pixels stay sharp when the device resolution
  // differs.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.setRenderHint(QPainter::LosslessImageRendering);
  // Page mm to device pixels: pxPerMm pixels per mm, counted from deviceOrigin.
  const QTransform pageToDevice(pxPerMm, 0, 0, pxPerMm, deviceOrigin.x(), deviceOrigin.y());
  // Content mm to page mm: a point p goes to ContentAt + Scale × p, the mapping PlanOriented used
  // for Window and Trim.
  const QTransform contentToPage =
    QTransform::fromTranslate(plan.ContentAt.x(), plan.ContentAt.y()).scale(layout.Scale, layout.Scale);
  // QTransform composes left to right: content to page first, then page to device.
  const QTransform contentToDevice = contentToPage * pageToDevice;

  painter.setTransform(pageToDevice);
  // The clip is given in page mm, so it is set while the page transform is current.
  painter.setClipRect(plan.Window);
  painter.setTransform(contentToDevice);
  // Device pixels per content mm equal the print's own, within a relative 1e-9.
  if (std::fabs(pxPerMm * layout.Scale - sheet.PxPerMm) <= 1e-9 * sheet.PxPerMm) {
    // A device at the print's own resolution takes the pixels as they are.
    const QPointF at = contentToDevice.map(QPointF(0, 0));
    // Drawn with no transform at a whole-pixel position, the image is copied one pixel to one
    // pixel, with no resampling.
    painter.resetTransform();
    painter.drawImage(QPoint(int(std::lround(at.x())), int(std::lround(at.y()))), sheet.Print);
    painter.setTransform(contentToDevice);
  } else {
    // Otherwise the image is stretched over its size in content mm.
    painter.drawImage(QRectF(QPointF(0, 0), sheet.PrintMm()), sheet.Print);
  }
  // A single page needs no clip for the marks: a scaled label may reach past the window.
  if (!layout.Tiled())
    painter.setClipping(false);
  DrawMarks(painter, sheet, setup.Marks, layout.Scale, contentToDevice, pageToDevice, contentToPage);
  painter.setClipping(false);

  painter.setTransform(pageToDevice);
  if (layout.Tiled())
    DrawCropAndAlignment(painter, layout, plan);
  const QRectF f = layout.Footer;
  // An empty footer, such as MarkedBitmap's without a strip, ends the page after the marks.
  if (f.height() <= 0) {
    painter.restore();
    return;
  }
  double y = f.top();
  for (const QString& line : Wrap(Status(layout, sheet, page), f.width())) {
    DrawText(painter, pageToDevice, QPointF(f.left(), y), line, Qt::AlignLeft | Qt::AlignTop);
    y += kLineMm;
  }
  DrawBar(painter, pageToDevice, layout.CmBar, QStringLiteral("5 cm"));
  DrawBar(painter, pageToDevice, layout.InchBar, QStringLiteral("2 in"));
  // Footer lines start below the lower bar row: a bar's top lies 1 mm below its row's top, so top
  // − 1 + kBarRowMm is the row's bottom.
  y = std::max({y, layout.CmBar.isEmpty() ? y : layout.CmBar.top() - 1 + kBarRowMm,
                layout.InchBar.isEmpty() ? y : layout.InchBar.top() - 1 + kBarRowMm});
  for (const QString& line : layout.FooterLines) {
    DrawText(painter, pageToDevice, QPointF(f.left(), y), line, Qt::AlignLeft | Qt::AlignTop);
    y += kLineMm;
  }
  painter.restore();
}

QImage MarkedBitmap(const PrintSheet& sheet, const MarkSwitches& marks, QPoint* printAt)
{
  PageSetup setup;
  setup.Marks = marks;
  PageLayout l;
  // The content sits 4 mm inside each edge of the image.
  const double pixelMm = 1 / sheet.PxPerMm, pad = 4;
  const QRectF content = ContentBounds(sheet, marks);
  // A footer strip is made only when it has something to show: bars, a caption, or notes together
  // with a mark that lists them.
  const bool strip = marks.ScaleBars || marks.Caption || (!sheet.Notes.isEmpty() && (marks.Footprint || marks.Eye));
  // With bars on, the strip is at least as wide as the 108.8 mm row of both bars, so PlanFooter
  // sets them side by side.
  const double width = std::max(content.width(), strip && marks.ScaleBars ? kCmBarMm + kBarGapMm + kInchBarMm : 0.0);
  PagePlan p;
  // Snapped so the print's pixels fall on the image's pixel grid.
  p.ContentAt = QPointF(Snap(pad - content.left(), pixelMm), Snap(pad - content.top(), pixelMm));
  p.Window = content.translated(p.ContentAt);
  p.Trim = p.Window;
  l.Pages.push_back(p);
  l.Area = QRectF(pad, pad, width, content.height());
  double footer = 0;
  if (strip) {
    // Measured at top 0 first, then planned again at the footer's real top, as PlanOriented does.
    footer = PlanFooter(l, sheet, setup, Status(l, sheet, 0), pad, 0, width);
    l.Footer = QRectF(pad, l.Area.bottom() + kFooterGapMm, width, footer);
    PlanFooter(l, sheet, setup, Status(l, sheet, 0), pad, l.Footer.top(), width);
  }
  l.PaperMm = QSizeF(width + 2 * pad, l.Area.bottom() + (strip ? kFooterGapMm + footer : 0) + pad);
  QImage image(int(std::ceil(l.PaperMm.width() * sheet.PxPerMm)), int(std::ceil(l.PaperMm.height() * sheet.PxPerMm)),
               QImage::Format_RGB32);
  image.fill(Qt::white);
  // Pixels per mm times 1000 is dots per metre, so the image records the print's size.
  const int dotsPerMeter = int(std::lround(sheet.PxPerMm * 1000));
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  {
    QPainter painter(&image);
    PaintPage(painter, sheet, setup, l, 0, sheet.PxPerMm);
  }
  // printAt receives the pixel where the print's top-left corner, content (0, 0), lands in the
  // image.
  if (printAt)
    *printAt =
      QPoint(int(std::lround(p.ContentAt.x() * sheet.PxPerMm)), int(std::lround(p.ContentAt.y() * sheet.PxPerMm)));
  return image;
}
