// The sheet's marks measured on the written PDF: the footprint of every mirror kind,
// the tiles' overlap, labels kept off the print, and paper wrapped round a cylinder.

#include "app/Render.h"
#include "app/SceneFile.h"
#include "pdf_support.h"
#include "scene_fixture.h"
#include "sheet/PageLayout.h"
#include "support/paths.h"

#include <QRegularExpression>

#include <cmath>
#include <numbers>

namespace {

constexpr double kDpi = 100;
constexpr double kMmPerInch = 25.4;
constexpr double kMmPerPoint = 25.4 / 72;

int Px(double mm, double dpi) { return int(std::lround(mm / kMmPerInch * dpi)); }

// One example scene, calculated and painted at 100 DPI.
class SheetMarks : public SceneFixture {
protected:
  void Open(const char* example)
  {
    OpenScene(*view, catoptric::test::SourcePath("examples/") + QLatin1String(example));
    anamorph = static_cast<tAnamorph*>(view->Anamorph);
    anamorph->Calculate();
    painter = PaintPrint(*anamorph, 0, kDpi);
  }
  PrintSheet Sheet(const QImage& print) const
  {
    return MakePrintSheet(print, PrintPlacement::Of(*painter), anamorph,
                          SheetInfo{QStringLiteral("scene.json"), anamorph->PictureFile, QStringLiteral("plasma")});
  }
  PrintSheet Sheet() const { return Sheet(painter->Bitmap->Image()); }
  QString Pdf(const PrintSheet& sheet, const PageSetup& setup, const QString& name = QStringLiteral("sheet.pdf"))
  {
    const QString file = Path(name);
    WritePdf(file, sheet, setup);
    return file;
  }

  tAnamorph* anamorph = nullptr;
  std::unique_ptr<tPainter> painter;
};

// The outline each mirror kind leaves on the paper, as planned and as printed: a
// footprint 1 % too large or too small fails.
TEST_F(SheetMarks, EveryMirrorKindsFootprintHasItsTrueSize)
{
  Open("cylinder-mirror.json");
  struct Case {
    const char* name;
    tRayObject* mirror;
    double widthMm, heightMm;  // across the mark, x and y on the sheet
  };
  const auto add = [&](std::unique_ptr<tRayObject> mirror) { return view->AddObject(std::move(mirror)); };
  const Case cases[] = {
    {"cylinder", add(std::make_unique<tCyl>(NullVec, 2.5L)), 50, 50},
    {"cone on its base", add(std::make_unique<tCone>(NullVec, 2, 4)), 40, 40},
    {"cone on its apex", add(std::make_unique<tCone>(Vec(0, 0, 4), 2, -4)), 40, 40},
    {"sphere", add(std::make_unique<tSphere>(Vec(0, 0, 2.5L), 2.5L)), 50, 50},
    {"ellipsoid", add(std::make_unique<tEllips>(Vec(0, 0, 2), 1.5L, 3, 2)), 30, 60},
  };
  // A white print, so that only the mark is dark on the page.
  QImage white(painter->Bitmap->Image().size(), QImage::Format_RGB32);
  white.fill(Qt::white);
  PageSetup setup;
  setup.Paper = QStringLiteral("A3");
  setup.Marks = MarkSwitches::None();
  setup.Marks.Footprint = true;
  constexpr double dpi = 600, lineMm = 0.25;
  tRayObject* const original = anamorph->Mirror;
  for (const Case& c : cases) {
    anamorph->Mirror = c.mirror;
    const PrintSheet sheet = Sheet(white);
    anamorph->Mirror = original;
    const QRectF planned = (sheet.Footprint.isEmpty() ? sheet.Outline : sheet.Footprint).boundingRect();
    EXPECT_NEAR(planned.width(), c.widthMm, 0.02) << c.name;
    EXPECT_NEAR(planned.height(), c.heightMm, 0.02) << c.name;

    const PageLayout layout = PlanPages(sheet, setup);
    ASSERT_EQ(layout.Pages.size(), 1u) << c.name;
    const QRectF onPage = QRectF(layout.Pages[0].ContentAt + planned.topLeft(), planned.size()).adjusted(-3, -3, 3, 3);
    const QRect crop(Px(onPage.left(), dpi), Px(onPage.top(), dpi), Px(onPage.width(), dpi), Px(onPage.height(), dpi));
    const QImage page = pdf::Render(Pdf(sheet, setup), 1, dpi, crop);
    ASSERT_FALSE(page.isNull()) << c.name;
    QRect dark;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x)
        if (pdf::Dark(page.pixel(x, y)))
          dark |= QRect(x, y, 1, 1);
    // The line is drawn centred on the outline: the dark box is one line width larger.
    EXPECT_NEAR(dark.width() / dpi * kMmPerInch - lineMm, c.widthMm, 0.12) << c.name;
    EXPECT_NEAR(dark.height() / dpi * kMmPerInch - lineMm, c.heightMm, 0.12) << c.name;
  }
}

// Neighbouring tiles show the same 10 mm of the print, and no more: laid over each other
// along their overlap, they agree pixel for pixel.
TEST_F(SheetMarks, TilesOverlapByExactlyTenMillimetres)
{
  Open("cylinder-mirror.json");
  const PrintSheet sheet = Sheet();
  PageSetup setup;
  ParsePaper(QStringLiteral("100x100mm"), setup);
  setup.Marks = MarkSwitches::None();
  const PageLayout layout = PlanPages(sheet, setup);
  ASSERT_GE(layout.Columns, 2);
  ASSERT_GE(layout.Rows, 2);
  const double pixelMm = 1 / sheet.PxPerMm;
  const QString file = Pdf(sheet, setup);
  const auto page = [&](int row, int column) { return std::size_t(row * layout.Columns + column); };
  const auto content = [&](std::size_t i) { return layout.Pages[i].Window.translated(-layout.Pages[i].ContentAt); };
  struct Pair {
    std::size_t a, b;
    bool across;  // side by side; otherwise one above the other
  };
  const Pair pairs[] = {{page(0, 0), page(0, 1), true}, {page(0, 0), page(1, 0), false}};
  for (const Pair& pair : pairs) {
    const QRectF a = content(pair.a), b = content(pair.b);
    const double overlap = pair.across ? a.right() - b.left() : a.bottom() - b.top();
    EXPECT_GE(overlap, 10 - 1e-9) << "pages " << pair.a + 1 << " and " << pair.b + 1;
    EXPECT_LT(overlap, 10 + pixelMm) << "pages " << pair.a + 1 << " and " << pair.b + 1;

    const QImage pa = pdf::Render(file, int(pair.a) + 1, kDpi), pb = pdf::Render(file, int(pair.b) + 1, kDpi);
    const QRectF wb = layout.Pages[pair.b].Window, tb = layout.Pages[pair.b].Trim;
    // Page b's first 10 mm found on page a, where the same print pixels lie; within the
    // pieces' other cuts, where the crop marks lie.
    const QPointF shift = (layout.Pages[pair.a].ContentAt - layout.Pages[pair.b].ContentAt) * sheet.PxPerMm;
    const QPoint toA(int(std::lround(shift.x())), int(std::lround(shift.y())));
    const int strip = Px(10, kDpi), along = Px((pair.across ? tb.height() : tb.width()) - 2, kDpi);
    const QPoint fromB = pair.across ? QPoint(Px(wb.left(), kDpi), Px(wb.top() + 1, kDpi))
                                     : QPoint(Px(wb.left() + 1, kDpi), Px(wb.top(), kDpi));
    int different = 0;
    for (int i = 0; i < strip; ++i)
      for (int j = 0; j < along; ++j) {
        const QPoint b = fromB + (pair.across ? QPoint(i, j) : QPoint(j, i));
        different += (pa.pixel(b + toA) & 0xffffff) != (pb.pixel(b) & 0xffffff);
      }
    EXPECT_EQ(different, 0) << "pages " << pair.a + 1 << " and " << pair.b + 1;
  }
}

// Every word on every page lies outside the print's extent: the eye's label, the
// caption, the notes and the tile labels find a margin or a free corner.
TEST_F(SheetMarks, NoLabelCoversThePrint)
{
  struct Setup {
    const char* paper;
    PageFit fit;
  };
  const Setup setups[] = {{"A4", PageFit::Tile}, {"100x100mm", PageFit::Tile}, {"A5", PageFit::Scale}};
  for (const char* example : {"cylinder-mirror.json", "cone-mirror.json", "glass-sphere.json"}) {
    Open(example);
    const PrintSheet sheet = Sheet();
    for (const Setup& s : setups) {
      PageSetup setup;
      ParsePaper(QLatin1String(s.paper), setup);
      setup.Fit = s.fit;
      const PageLayout layout = PlanPages(sheet, setup);
      const QString file = Pdf(sheet, setup);
      const QString boxes = pdf::Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
      static const QRegularExpression word(QStringLiteral(
        "<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)<"));
      int pageIndex = -1, words = 0;
      for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1).isEmpty()) {
          ++pageIndex;
          continue;
        }
        ASSERT_LT(pageIndex, int(layout.Pages.size()));
        const PagePlan& plan = layout.Pages[std::size_t(pageIndex)];
        const QRectF print = QRectF(plan.ContentAt, sheet.PrintMm() * layout.Scale)
                               .intersected(plan.Window)
                               .adjusted(0.1, 0.1, -0.1, -0.1);
        const QRectF box(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) * kMmPerPoint,
                         QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()) * kMmPerPoint);
        ++words;
        EXPECT_FALSE(box.intersects(print)) << example << " on " << s.paper << ", page " << pageIndex + 1 << ": \""
                                            << m.captured(5).toStdString() << "\"";
      }
      EXPECT_EQ(pageIndex + 1, int(layout.Pages.size())) << example << " on " << s.paper;
      EXPECT_GT(words, 10) << example << " on " << s.paper;
      QString text;
      for (int i = 1; i <= int(layout.Pages.size()); ++i)
        text += pdf::Text(file, i).simplified() + QLatin1Char(' ');
      // A tiled sheet may cut the label between two tiles.
      if (!layout.Tiled()) {
        EXPECT_TRUE(text.contains(sheet.EyeText(layout.Scale))) << example << " " << s.paper;
      }
    }
  }
}

// The eye's label says what its distance is measured from; the arrow runs along the
// line from the mirror's centre to the eye's foot on the paper.
TEST_F(SheetMarks, TheEyeArrowRunsFromTheMirrorsCentreTowardsTheEye)
{
  Open("glass-sphere.json");
  const PrintSheet sheet = Sheet();
  ASSERT_TRUE(sheet.HasEye && sheet.MirrorAt);
  EXPECT_TRUE(sheet.EyeText().startsWith(QStringLiteral("eye: "))) << sheet.EyeText().toStdString();
  EXPECT_TRUE(sheet.EyeText().contains(QStringLiteral(" cm from the mirror's centre (+), ")));
  const EyeMarkPlace eye = PlaceEyeMark(sheet, 1, QSizeF(60, 4));
  ASSERT_TRUE(eye.Arrow);
  for (const QPointF p : {eye.From, eye.To}) {
    const QPointF d = p - *sheet.MirrorAt;
    // On the line: no sideways part; and on the eye's side.
    EXPECT_NEAR(d.x() * sheet.EyeDirection.y() - d.y() * sheet.EyeDirection.x(), 0, 1e-9);
    EXPECT_GT(d.x() * sheet.EyeDirection.x() + d.y() * sheet.EyeDirection.y(), 0);
  }
  EXPECT_FALSE(eye.LabelBox.intersects(QRectF(QPointF(0, 0), sheet.PrintMm())));

  Open("cone-mirror.json");  // seen from straight above: the label goes above the print
  const PrintSheet above = Sheet();
  ASSERT_TRUE(above.EyeDirection.isNull());
  EXPECT_TRUE(above.EyeText().startsWith(QStringLiteral("eye: straight above the mirror's centre (+), ")));
  const EyeMarkPlace label = PlaceEyeMark(above, 1, QSizeF(60, 4));
  EXPECT_FALSE(label.Arrow);
  EXPECT_LE(label.LabelBox.bottom(), 0);
}

// Paper wrapped round a cylinder: the seam lines lie one circumference apart and the
// note gives the height of the print's lower edge.
TEST_F(SheetMarks, WrappedPaperShowsItsSeamAndTheHeightOfItsEdge)
{
  constexpr double radius = 2, centreZ = 3;
  auto* camera = view->AddObject(std::make_unique<tcamera>(Vec(0, -9, 3), YVec, XVec, NullVec));
  auto* paper = view->AddObject(std::make_unique<tCyl>(Vec(0, 0, centreZ), Scalar(radius)));
  anamorph =
    view->SetAnamorph(tAnamorph::Create(camera, nullptr, paper, WritePicture(QStringLiteral("p.bmp"), 20, 10), 1, 1));
  anamorph->Calculate();
  painter = PaintPrint(*anamorph, 0, kDpi);
  const PrintSheet sheet = Sheet();
  ASSERT_FALSE(sheet.Seams.isEmpty());
  const QRectF seams = sheet.Seams.boundingRect();
  EXPECT_NEAR(seams.width(), 2 * std::numbers::pi * radius * 10, 0.3);
  EXPECT_NEAR(seams.height(), sheet.PrintMm().height(), 1e-9);
  // The seam is the -x side, half way round from the cross at the +x side.
  ASSERT_TRUE(sheet.Origin);
  EXPECT_NEAR(seams.center().x(), sheet.Origin->x(), 0.3);
  EXPECT_NEAR(sheet.LowerEdge.boundingRect().top(), sheet.PrintMm().height(), 1e-9);
  const double edgeZ = centreZ + double(Ext(painter->MinV));
  const QString notes = sheet.Notes.join(' ');
  static const QRegularExpression height(QStringLiteral("stands ([0-9.]+) cm (above|below) the table"));
  const auto m = height.match(notes);
  ASSERT_TRUE(m.hasMatch()) << notes.toStdString();
  EXPECT_NEAR(m.captured(1).toDouble() * (m.captured(2) == QLatin1String("below") ? -1 : 1), edgeZ, 0.03);
  // The marks are drawn and the sheet is wide enough to wrap the cylinder once.
  PageSetup setup;
  setup.Paper = QStringLiteral("A3");
  const PageLayout layout = PlanPages(sheet, setup);
  EXPECT_GE(layout.Pages[0].Window.width(), 2 * std::numbers::pi * radius * 10 - 0.3);
}

// The wrapped paper's marks on placements set by hand, recorded from the sheet as it
// is: half a print pixel or one rounding step off anywhere moves them by far more than
// the tolerance. The placements' products MinU * ResU and MaxV * ResV are no whole
// numbers, so the rounding of the print's origin counts.
struct WrappedCase {
  const char* name;
  struct {
    double radius, centreZ;
  } cylinder;
  struct {
    double minU, maxV, dpi;
    int width, height;  // the print, pixels
  } placement;
  struct {
    QPointF origin;
    double seamLeft, seamRight;
    double edgeLeft, edgeRight, edgeY;  // the lower edge
  } marks;
  const char* note;
};

void PrintTo(const WrappedCase& c, std::ostream* os) { *os << c.name; }

class WrappedSheet : public SceneFixture, public ::testing::WithParamInterface<WrappedCase> {};

TEST_P(WrappedSheet, MarksStayWhereTheyWere)
{
  const WrappedCase& c = GetParam();
  auto* camera = view->AddObject(std::make_unique<tcamera>(Vec(0, -9, 3), YVec, XVec, NullVec));
  auto* paper = view->AddObject(std::make_unique<tCyl>(Vec(0, 0, c.cylinder.centreZ), Scalar(c.cylinder.radius)));
  tAnamorph* a =
    view->SetAnamorph(tAnamorph::Create(camera, nullptr, paper, WritePicture(QStringLiteral("p.bmp"), 20, 10), 1, 1));
  const Scalar res = Ext(c.placement.dpi) / 2.54L;
  const PrintPlacement at{Scalar(c.placement.minU), Scalar(c.placement.maxV), res, res};
  QImage print(c.placement.width, c.placement.height, QImage::Format_RGB32);
  print.fill(Qt::white);
  const PrintSheet sheet = MakePrintSheet(print, at, a, SheetInfo{});

  constexpr double tol = 1e-9;
  ASSERT_TRUE(sheet.Origin);
  EXPECT_NEAR(sheet.Origin->x(), c.marks.origin.x(), tol);
  EXPECT_NEAR(sheet.Origin->y(), c.marks.origin.y(), tol);
  const double bottom = sheet.PrintMm().height();
  ASSERT_EQ(sheet.Seams.elementCount(), 4);
  const double seams[4][2] = {{c.marks.seamLeft, 0},
                              {c.marks.seamLeft, bottom},
                              {c.marks.seamRight, 0},
                              {c.marks.seamRight, bottom}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(sheet.Seams.elementAt(i).x, seams[i][0], tol) << i;
    EXPECT_NEAR(sheet.Seams.elementAt(i).y, seams[i][1], tol) << i;
  }
  ASSERT_EQ(sheet.LowerEdge.elementCount(), 2);
  EXPECT_NEAR(sheet.LowerEdge.elementAt(0).x, c.marks.edgeLeft, tol);
  EXPECT_NEAR(sheet.LowerEdge.elementAt(1).x, c.marks.edgeRight, tol);
  EXPECT_NEAR(sheet.LowerEdge.elementAt(0).y, c.marks.edgeY, tol);
  EXPECT_NEAR(sheet.LowerEdge.elementAt(1).y, c.marks.edgeY, tol);
  EXPECT_EQ(sheet.Notes.join('|').toStdString(), c.note);
}

INSTANTIATE_TEST_SUITE_P(
  Placements, WrappedSheet,
  ::testing::Values(
    WrappedCase{"Dpi100",
                {2, 3},
                {-6.71, 1.37, 100, 300, 120},
                {{67.182999999968715, 13.842999999993554},
                 4.3511469281728514,
                 130.01485307176458,
                 0,
                 130.01485307176458,
                 30.479999999985807},
                "The paper wraps round a cylinder of radius 2.00 cm: the dashed lines are the seam, "
                "12.57 cm apart, which goes on the cylinder's -x side; the cross marks its +x side at the "
                "height of its centre; the print's lower edge (the solid line) stands 1.34 cm above the table "
                "(z = 0). The mirror and the eye are not marked."},
    WrappedCase{"EdgeBelowTheTable",
                {0.5, -1.25},
                {-1.93, 0.83, 300, 400, 250},
                {{19.346333333324324, 8.339666666662783},
                 3.6383700653753595,
                 35.054296601273293,
                 0,
                 35.054296601273293,
                 21.166666666656809},
                "The paper wraps round a cylinder of radius 0.50 cm: the dashed lines are the seam, "
                "3.14 cm apart, which goes on the cylinder's -x side; the cross marks its +x side at the "
                "height of its centre; the print's lower edge (the solid line) stands 2.53 cm below the table "
                "(z = 0). The mirror and the eye are not marked."},
    WrappedCase{"OriginLeftOfThePrint",
                {5, 0.2},
                {0.37, -0.29, 72, 500, 90},
                {{-3.3513888888900811, -2.6458333333342745},
                 -160.43102156837972,
                 153.72824379059958,
                 -160.43102156837972,
                 176.38888888895164,
                 31.750000000011294},
                "The paper wraps round a cylinder of radius 5.00 cm: the dashed lines are the seam, "
                "31.42 cm apart, which goes on the cylinder's -x side; the cross marks its +x side at the "
                "height of its centre; the print's lower edge (the solid line) stands 3.24 cm below the table "
                "(z = 0). The mirror and the eye are not marked."},
    WrappedCase{"OneSeamOnThePrint",
                {1.1, 4.4},
                {-9.02, 2.11, 150, 700, 331},
                {{90.339333333291265, 21.251333333323437},
                 55.781814143792111,
                 124.89685252279043,
                 0,
                 124.89685252279043,
                 56.049333333307231},
                "The paper wraps round a cylinder of radius 1.10 cm: the dashed lines are the seam, "
                "6.91 cm apart, which goes on the cylinder's -x side; the cross marks its +x side at the "
                "height of its centre; the print's lower edge (the solid line) stands 0.92 cm above the table "
                "(z = 0). The mirror and the eye are not marked."}),
  [](const auto& info) { return std::string(info.param.name); });

}  // namespace
