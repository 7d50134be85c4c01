// catoptric-render's PDF and marked bitmap: pages as set up, refusals before painting.

#include "app/pdf_support.h"
#include "platform/Bitmap.h"
#include "support/cli.h"
#include "support/paths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using catoptric::test::CliRun;
using catoptric::test::RunRender;

// The example scene from the source tree, used by every test here; the path is built once, when
// the test program starts.
const QString kExample = catoptric::test::SourcePath("examples/cylinder-mirror.json");

// Three runs of the example at 100 DPI: a plain bitmap with a tiled PDF, a marked bitmap, and the
// PDF rewritten scaled onto one page.
TEST(PagesCli, WritesThePdfAndMarkedBitmap)
{
  QTemporaryDir dir;
  const QString pdfFile = dir.filePath(QStringLiteral("sheet.pdf")), plain = dir.filePath(QStringLiteral("p.bmp")),
                marked = dir.filePath(QStringLiteral("m.bmp"));
  // A 100 × 100 mm page with 8 mm margins leaves 84 mm square to print on, and at 100 DPI the
  // print must need more than one such page.
  CliRun r = RunRender({kExample, QStringLiteral("--dpi"), QStringLiteral("100"), QStringLiteral("-o"), plain,
                        QStringLiteral("--pdf"), pdfFile, QStringLiteral("--page"), QStringLiteral("100x100mm"),
                        QStringLiteral("--margin"), QStringLiteral("8")});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_GT(pdf::PageCount(pdfFile), 1) << "tiled";
  // Every tile keeps the page size asked for, within 0.1 mm.
  for (const QSizeF& s : pdf::PageSizesMm(pdfFile)) {
    EXPECT_NEAR(s.width(), 100, 0.1);
    EXPECT_NEAR(s.height(), 100, 0.1);
  }
  // The first page's footer counts the pages.
  EXPECT_TRUE(pdf::Text(pdfFile, 1).contains(QStringLiteral("page 1 of")));
  // Same scene and DPI as the plain bitmap above, now with --marks, so the plain bitmap serves as
  // the baseline.
  r = RunRender({kExample, QStringLiteral("--dpi"), QStringLiteral("100"), QStringLiteral("-o"), marked,
                 QStringLiteral("--marks")});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  TBitmap a, b;
  a.LoadFromFile(plain);
  b.LoadFromFile(marked);
  // The marks add height but leave the pixels per cm as they were, so the print keeps its size.
  EXPECT_GT(b.Height(), a.Height());
  EXPECT_NEAR(b.PixelsPerCm(), a.PixelsPerCm(), 0.01);
  // Scaled to fit a portrait A5 page, the print takes exactly one page, and --no-marks keeps the
  // text with "eye: " off it; the same PDF path is overwritten.
  r = RunRender({kExample, QStringLiteral("--dpi"), QStringLiteral("100"), QStringLiteral("--pdf"), pdfFile,
                 QStringLiteral("--no-marks"), QStringLiteral("--fit"), QStringLiteral("scale"),
                 QStringLiteral("--orientation"), QStringLiteral("portrait"), QStringLiteral("--page"),
                 QStringLiteral("a5")});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(pdf::PageCount(pdfFile), 1);
  EXPECT_FALSE(pdf::Text(pdfFile, 1).contains(QStringLiteral("eye: ")));
}

TEST(PagesCli, BadInputIsRefusedNamingTheValue)
{
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("x.pdf"));
  // Each pair holds the extra options and the value the message must quote. 75 mm margins on both
  // sides of an A5 page, 148 mm wide, take 150 mm, more than the page; 49 and 2500 are refused as
  // sides of a custom page.
  const std::pair<QStringList, const char*> cases[] = {
    {{QStringLiteral("--page"), QStringLiteral("A9")}, "A9"},
    {{QStringLiteral("--page"), QStringLiteral("49x100mm")}, "49"},
    {{QStringLiteral("--page"), QStringLiteral("100x2500mm")}, "2500"},
    {{QStringLiteral("--orientation"), QStringLiteral("upside")}, "upside"},
    {{QStringLiteral("--fit"), QStringLiteral("squeeze")}, "squeeze"},
    {{QStringLiteral("--margin"), QStringLiteral("75"), QStringLiteral("--page"), QStringLiteral("A5")}, "75"},
    {{QStringLiteral("--margin"), QStringLiteral("wide")}, "wide"},
  };
  for (const auto& [extra, value] : cases) {
    const CliRun r = RunRender(QStringList{kExample, QStringLiteral("--pdf"), out} + extra);
    EXPECT_EQ(r.code, 2) << extra.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromLatin1(value))) << r.err.toStdString();
    // The refusal comes before the PDF is written, so no file is left.
    EXPECT_FALSE(QFile::exists(out));
  }
  // Margins that leave the print too little room once the footer is placed: refused before
  // painting, also the bitmap print asked for beside the PDF.
  const QString bitmap = dir.filePath(QStringLiteral("x.bmp"));
  // On the default A4, 210 × 297 mm, 98 mm margins leave 14 × 101 mm and 99.5 mm margins just 11 ×
  // 98 mm, before the footer takes its share. The message must give the margin and both sides of
  // the page.
  for (const char* margin : {"98", "99.5"}) {
    const CliRun r = RunRender({kExample, QStringLiteral("--pdf"), out, QStringLiteral("-o"), bitmap,
                                QStringLiteral("--margin"), QString::fromLatin1(margin)});
    EXPECT_EQ(r.code, 2) << margin;
    EXPECT_TRUE(r.err.contains(QStringLiteral("Margins of %1 mm").arg(QLatin1String(margin))) &&
                r.err.contains(QStringLiteral("210")) && r.err.contains(QStringLiteral("297")))
      << r.err.toStdString();
    // A painted print reports its size in cm, as the Print line in the render tests shows, so no "
    // cm" on stdout means nothing was painted.
    EXPECT_FALSE(r.out.contains(QStringLiteral(" cm"))) << "no print was painted: " << r.out.toStdString();
    EXPECT_FALSE(QFile::exists(out) || QFile::exists(bitmap));
  }
  // A PDF that cannot be written: non-zero, and nothing left behind.
  const CliRun r = RunRender({kExample, QStringLiteral("--dpi"), QStringLiteral("50"), QStringLiteral("--pdf"),
                              dir.filePath(QStringLiteral("missing/x.pdf"))});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("missing/x.pdf"))) << r.err.toStdString();
  // The temporary directory stays empty: no PDF, no partial file, and no missing directory
  // created.
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// A print tiled over more than 20 pages is made only with --many-pages; without it the
// message says how many pages and how to allow them, before anything is painted.
TEST(PagesCli, ManyPagesAreMadeOnlyWhenAllowed)
{
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("many.pdf")), bitmap = dir.filePath(QStringLiteral("p.bmp"));
  // 97 mm margins on A4 leave 16 × 103 mm per page, few enough that the example at 100 DPI tiles
  // over more than 20 pages.
  const QStringList args{kExample, QStringLiteral("--dpi"),    QStringLiteral("100"), QStringLiteral("--pdf"),
                         out,      QStringLiteral("--margin"), QStringLiteral("97")};
  // The first run also asks for a bitmap, so the refusal must stop that output as well.
  CliRun r = RunRender(args + QStringList{QStringLiteral("-o"), bitmap});
  EXPECT_EQ(r.code, 2);
  // The page count is read from the message, so the allowed run can be held to the same number.
  const QRegularExpressionMatch m =
    QRegularExpression(QStringLiteral("tiled over ([0-9]+) pages of A4, more than 20")).match(r.err);
  ASSERT_TRUE(m.hasMatch()) << r.err.toStdString();
  const int pages = m.captured(1).toInt();
  EXPECT_GT(pages, 20);
  EXPECT_TRUE(r.err.contains(QStringLiteral("--many-pages"))) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(out) || QFile::exists(bitmap));
  // With --many-pages, and without the bitmap, the same layout is made, on exactly the pages the
  // refusal counted.
  r = RunRender(args + QStringList{QStringLiteral("--many-pages")});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(pdf::PageCount(out), pages);
  // Up to 20 pages need no leave; --many-pages belongs to a PDF.
  r =
    RunRender({kExample, QStringLiteral("--dpi"), QStringLiteral("100"), QStringLiteral("--pdf"), out,
               QStringLiteral("--page"), QStringLiteral("100x100mm"), QStringLiteral("--margin"), QStringLiteral("8")});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_LE(pdf::PageCount(out), 20);
  // Without --pdf the option is refused with code 2.
  r = RunRender({kExample, QStringLiteral("-o"), bitmap, QStringLiteral("--many-pages")});
  EXPECT_EQ(r.code, 2);
  EXPECT_TRUE(r.err.contains(QStringLiteral("--many-pages belongs to --pdf"))) << r.err.toStdString();
}

}  // namespace
