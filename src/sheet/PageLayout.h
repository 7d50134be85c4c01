#pragma once
// Pages for a print: paper, orientation, margins, the print always at its true
// size (tiled over several pages when it does not fit) or scaled to fit, with
// the sheet's marks. One layout serves the PDF, the printer and the marked bitmap.

#include "sheet/PrintSheet.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

class QPainter;

enum class PageOrientation { Auto, Portrait, Landscape };
enum class PageFit { Tile, Scale };

// The paper names offered, in order, and their portrait sizes in mm.
struct PaperName {
  const char* Name;
  double WidthMm;
  double HeightMm;
};
inline constexpr PaperName PaperNames[] = {
  {"A4", 210, 297}, {"A3", 297, 420}, {"A5", 148, 210}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6}};

constexpr double MinPaperMm = 50;
constexpr double MaxPaperMm = 2000;
constexpr double TileOverlapMm = 10;
constexpr double DefaultMarginMm = 10;

struct PageSetup {
  QString Paper = QStringLiteral("A4");  // one of PaperNames, or "Custom"
  QSizeF CustomMm{200, 200};             // width x height for "Custom"
  PageOrientation Orientation = PageOrientation::Auto;
  double MarginMm = DefaultMarginMm;
  PageFit Fit = PageFit::Tile;
  MarkSwitches Marks;

  // The paper as named or typed, width x height, not yet turned.
  QSizeF PaperMm() const;
  // Refuses an unknown paper, a custom size outside 50 mm .. 2 m and margins
  // that leave no printable area, naming the value.
  void Check() const;
};

// The command line's words, each refused with a message naming it.
// "A4", "letter", ... or "WxHmm" such as "100x150mm".
void ParsePaper(const QString& text, PageSetup& setup);
PageOrientation ParseOrientation(const QString& text);
PageFit ParseFit(const QString& text);
double ParseMargin(const QString& text);
QString PaperText(const PageSetup& setup);  // "A4" or "100x150mm"

// One page of the layout; rectangles in page mm from the paper's top-left corner.
struct PagePlan {
  int Row = 0;
  int Column = 0;
  QPointF ContentAt;  // where content (0, 0), the print's top-left corner, lies on the page
  QRectF Window;      // the part of the content shown on this page
  QRectF Trim;        // where this piece is cut when the print is tiled
};

struct PageLayout {
  QSizeF PaperMm;  // as turned
  bool Landscape = false;
  double Scale = 1;  // below 1 only when scaled to fit
  int Rows = 1;
  int Columns = 1;
  QRectF Area;    // the part of each page the content may take
  QRectF Footer;  // below it: page label, scale bars, caption, notes
  std::vector<PagePlan> Pages;
  bool Tiled() const { return Pages.size() > 1; }
  // "page 2 of 4 (row 1, column 2)"
  QString PageLabel(int page) const;
  // "scaled to 71 %: use a cylinder of radius 1.07 cm"; empty at true size.
  QString ScaleText(const PrintSheet& sheet) const;
  // Where the 5 cm bar lies on each page (empty when it is off or has no room).
  QRectF CmBar;
  QRectF InchBar;
  QStringList FooterLines;  // the caption and notes, wrapped to the footer's width
};

// Plans the pages: the orientation that needs fewer pages (or the larger scale)
// when automatic; a print that fits lies centred; tiles overlap by 10 mm and
// step by whole print pixels, so every tile shows the print's pixels unresampled.
PageLayout PlanPages(const PrintSheet& sheet, const PageSetup& setup);

// Paints one page on a device whose paper top-left corner is at deviceOrigin
// (device pixels) with pxPerMm device pixels per millimetre.
void PaintPage(QPainter& painter, const PrintSheet& sheet, const PageSetup& setup, const PageLayout& layout, int page,
               double pxPerMm, QPointF deviceOrigin = QPointF());

// Writes the pages as a PDF whose page boxes are the paper size exactly. The file
// is replaced only when the whole PDF is written; a failure raises EFileError and
// leaves no file behind.
void WritePdf(const QString& fileName, const PrintSheet& sheet, const PageSetup& setup);
// The same PDF, in memory.
QByteArray PdfBytes(const PrintSheet& sheet, const PageSetup& setup);

// The print with the switched-on marks drawn into it, at the print's resolution:
// the bitmap grows to hold the marks and a strip with the scale bars and caption.
// Where the print's top-left corner lands in it goes to printAt.
QImage MarkedBitmap(const PrintSheet& sheet, const MarkSwitches& marks, QPoint* printAt = nullptr);
