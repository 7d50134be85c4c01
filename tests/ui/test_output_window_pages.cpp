// The output window's "Page set-up ...", "Print ..." and "Export PDF ...".

#include "app/Render.h"
#include "app/pdf_support.h"
#include "ui/DrawingOptions.h"
#include "ui/OutputWindow.h"
#include "ui/PageSetupDialog.h"
#include "ui_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrinter>
#include <QRadioButton>
#include <QTimer>

namespace {

// The cylinder example opened through the menu and painted at 100 DPI into an output window.
class PagesUi : public UiTest {
protected:
  // The page-settings file is set before the scene is opened or drawn, so every read and write of
  // the page set-up goes to this test's directory. The cylinder example is then drawn with painter
  // 0 at 100 DPI, and its output window is kept in out.
  void SetUp() override
  {
    UiTest::SetUp();
    SetPageSettingsFile(dir.filePath(QStringLiteral("settings.ini")));
    CopyExamples();
    OpenSceneThroughMenu(dir.filePath(QStringLiteral("cylinder-mirror.json")));
    TZeichnenOpt* options = DrawWith(0, QStringLiteral("100"));
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
    out = options->Ausgabe;
    ASSERT_NE(out, nullptr);
  }
  // The base tear-down runs first; the settings file then gets an empty name, so a path into this
  // test's directory is not carried into the next test.
  void TearDown() override
  {
    UiTest::TearDown();
    SetPageSettingsFile(QString());
  }

  // Prints through the same PrintOn used for real printing, but to a high-resolution PDF in the
  // test directory. It returns the path for the pdf helpers.
  QString PrintToPdf(const QString& name)
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = dir.filePath(name);
    printer.setOutputFileName(file);
    out->PrintOn(printer);
    return file;
  }

  // Set in SetUp from the options window and not owned here.
  TAusgabe* out = nullptr;
};

TEST_F(PagesUi, TheOutputWindowOffersPagesBesideItsOwnItems)
{
  EXPECT_EQ(Child<QAction>(out, "Seite1")->text(), "Page set-up ...");
  EXPECT_EQ(Child<QAction>(out, "Drucken1")->text(), "Print ...");
  EXPECT_EQ(Child<QAction>(out, "PdfExport1")->text(), "Export PDF ...");
  // The whole list is compared, so the window's four own items must come first and the three page
  // items after them, in this order, with nothing else.
  EXPECT_EQ(out->menuBar()->actions(),
            (QList<QAction*>{Child<QAction>(out, "Speichern1"), Child<QAction>(out, "Kopieren"),
                             Child<QAction>(out, "EyeView1"), Child<QAction>(out, "View3D1"),
                             Child<QAction>(out, "Seite1"), Child<QAction>(out, "Drucken1"),
                             Child<QAction>(out, "PdfExport1")}));
}

// Printing goes through QPrinter with the same layout and painting as the PDF:
// the sheet on an A4 page at true size, with its marks and caption.
TEST_F(PagesUi, PrintingToAPdfPrinterGivesTheTrueSizeSheet)
{
  const QString file = PrintToPdf(QStringLiteral("printed.pdf"));
  const PrintSheet sheet = out->Sheet();
  // The expected page count comes from the same planning the print uses, applied to the sheet and
  // the kept set-up.
  const PageLayout layout = PlanPages(sheet, LoadPageSetup());
  ASSERT_EQ(pdf::PageCount(file), int(layout.Pages.size()));
  // Qt's printer rounds its page to whole points: within 0.15 mm.
  for (const QSizeF& s : pdf::PageSizesMm(file)) {
    EXPECT_NEAR(s.width(), 210, 0.15);
    EXPECT_NEAR(s.height(), 297, 0.15);
  }
  const QString text = pdf::Text(file, 1).simplified();
  EXPECT_TRUE(text.contains(QStringLiteral("eye: 9.0 cm from the mirror's centre (+), 7.0 cm above the paper")))
    << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("scene cylinder-mirror.json"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("painter plasma, 100 DPI"))) << text.toStdString();
  // Part of the page around the centimetre bar is rendered at 600 DPI, where px turns millimetres
  // into pixels. For example, 50 mm is round(50 / 25.4 * 600) = 1181 px. The crop reaches 5 mm
  // past each end of the bar and is 6 mm tall, starting 2 mm above the bar's top.
  constexpr double dpi = 600;
  const QRectF bar = layout.CmBar;
  const auto px = [](double mm) { return int(std::lround(mm / 25.4 * dpi)); };
  const QRect crop(px(bar.left() - 5), px(bar.top() - 2), px(bar.width() + 10), px(6));
  const QImage page = pdf::Render(file, 1, dpi, crop);
  // The dark run along the bar's middle row is turned back into millimetres (1181 px gives about
  // 49.99 mm) and must be 50 mm within 0.2.
  const int run = pdf::DarkRun(page, px(bar.center().y()) - crop.y(), 0, page.width() - 1);
  EXPECT_NEAR(run / dpi * 25.4, 50.0, 0.2);
}

TEST_F(PagesUi, PageSetUpIsRememberedAndUsedByPrintAndExport)
{
  {
    // Scoped so this dialog is gone before the next one is built, and that one has to read the
    // kept choices. The defaults are A4, a 10 mm margin, tiling and all three marks, and the width
    // field only opens for Custom paper.
    TPageSetup dialog;
    EXPECT_EQ(dialog.windowTitle(), "Page set-up");
    EXPECT_EQ(Child<QComboBox>(dialog, "Paper")->currentData().toString(), "A4");
    EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(dialog, "Margin")->value(), 10);
    EXPECT_TRUE(Child<QRadioButton>(dialog, "Tile")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(dialog, "MarkFootprint")->isChecked() &&
                Child<QCheckBox>(dialog, "MarkEye")->isChecked() &&
                Child<QCheckBox>(dialog, "MarkCaption")->isChecked());
    EXPECT_FALSE(Child<QDoubleSpinBox>(dialog, "PaperWidth")->isEnabled());
    Child<QComboBox>(dialog, "Paper")
      ->setCurrentIndex(Child<QComboBox>(dialog, "Paper")->findData(QStringLiteral("Custom")));
    EXPECT_TRUE(Child<QDoubleSpinBox>(dialog, "PaperWidth")->isEnabled());
    Child<QDoubleSpinBox>(dialog, "PaperWidth")->setValue(100);
    Child<QDoubleSpinBox>(dialog, "PaperHeight")->setValue(100);
    Child<QDoubleSpinBox>(dialog, "Margin")->setValue(8);
    Child<QCheckBox>(dialog, "MarkCaption")->setChecked(false);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  // A new run of the dialog (and of the program) starts from the kept choices.
  TPageSetup again;
  EXPECT_EQ(Child<QComboBox>(again, "Paper")->currentData().toString(), "Custom");
  EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(again, "PaperWidth")->value(), 100);
  EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(again, "Margin")->value(), 8);
  EXPECT_FALSE(Child<QCheckBox>(again, "MarkCaption")->isChecked());
  const PageSetup kept = LoadPageSetup();
  EXPECT_EQ(PaperText(kept), "100x100mm");

  const PageLayout layout = PlanPages(out->Sheet(), kept);
  // More than one page is required, or the page counts compared below would prove nothing about
  // tiling.
  ASSERT_GT(layout.Pages.size(), 1u) << "the example does not fit 100 x 100 mm";
  EXPECT_EQ(pdf::PageCount(PrintToPdf(QStringLiteral("tiles.pdf"))), int(layout.Pages.size()));

  const QString exported = dir.filePath(QStringLiteral("export.pdf"));
  // Replaces the file dialog: it names the file and returns true, as a chosen file would.
  out->AskPdfFile = [&](QString& name) {
    name = exported;
    return true;
  };
  Child<QAction>(out, "PdfExport1")->trigger();
  ASSERT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
  EXPECT_EQ(pdf::PageCount(exported), int(layout.Pages.size()));
  for (const QSizeF& s : pdf::PageSizesMm(exported)) {
    EXPECT_NEAR(s.width(), 100, 0.1);
    EXPECT_NEAR(s.height(), 100, 0.1);
  }
  // Turning the caption off in the dialog removes the scene's file name from the exported text.
  EXPECT_FALSE(pdf::Text(exported, 1).contains(QStringLiteral("cylinder-mirror.json"))) << "caption switched off";
}

// A set-up that tiles the print over more than 20 pages is asked about first, for the PDF
// and for the printer; no makes nothing.
TEST_F(PagesUi, ManyPagesAreAskedAbout)
{
  PageSetup setup = LoadPageSetup();
  // A 97 mm margin leaves only 16 x 103 mm of each A4 page, so the print is spread over many
  // tiles.
  setup.MarginMm = 97;
  SavePageSetup(setup);
  const int pages = int(PlanPages(out->Sheet(), setup).Pages.size());
  ASSERT_GT(pages, 20) << "the example's print is too small for this test";
  const QString exported = dir.filePath(QStringLiteral("many.pdf"));
  int asked = 0;
  out->AskPdfFile = [&](QString& name) {
    ++asked;
    name = exported;
    return true;
  };
  // The question is answered no, and it must come before the file is asked for, so asked stays 0
  // and no PDF is written.
  messages.ConfirmAnswer = false;
  Child<QAction>(out, "PdfExport1")->trigger();
  ASSERT_EQ(messages.Questions.size(), 1);
  EXPECT_TRUE(messages.Questions[0].contains(QStringLiteral("%1 pages of A4, more than 20").arg(pages)))
    << messages.Questions[0].toStdString();
  EXPECT_EQ(asked, 0) << "no file is asked for after no";
  EXPECT_FALSE(QFile::exists(exported));
  // Printing asks the same question; after no, the question count rises to two and nothing else
  // happens.
  Child<QAction>(out, "Drucken1")->trigger();  // no print preview opens after no
  EXPECT_EQ(messages.Questions.size(), 2);
  messages.ConfirmAnswer = true;
  // After yes, the third question is followed by an export with all the planned pages.
  Child<QAction>(out, "PdfExport1")->trigger();
  EXPECT_EQ(messages.Questions.size(), 3);
  ASSERT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
  EXPECT_EQ(pdf::PageCount(exported), pages);
  // Few pages are not asked about.
  setup.MarginMm = 10;
  SavePageSetup(setup);
  Child<QAction>(out, "PdfExport1")->trigger();
  EXPECT_EQ(messages.Questions.size(), 3);
  EXPECT_LE(pdf::PageCount(exported), 20);
}

TEST_F(PagesUi, ABadChoiceIsShownAndTheDialogStaysOpen)
{
  TPageSetup dialog;
  // On A5, which is 148 mm wide, two 80 mm margins leave no room, so accept must refuse.
  Child<QComboBox>(dialog, "Paper")->setCurrentIndex(Child<QComboBox>(dialog, "Paper")->findData(QStringLiteral("A5")));
  Child<QDoubleSpinBox>(dialog, "Margin")->setValue(80);
  dialog.show();
  dialog.accept();
  // The dialog stays open and unaccepted, with one error that names the margin; the set-up kept in
  // the settings remains A4.
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(messages.Errors.size(), 1);
  EXPECT_TRUE(messages.Errors[0].contains(QStringLiteral("80"))) << messages.Errors[0].toStdString();
  EXPECT_EQ(PaperText(LoadPageSetup()), "A4") << "nothing kept";
}

// Once the set-up changes, the marks of the old print would stand wrong: they are left out.
TEST_F(PagesUi, AChangedSetUpLeavesTheMirrorUnmarked)
{
  EXPECT_TRUE(out->Sheet().MirrorAt.has_value());
  auto* a = static_cast<tAnamorph*>(View().Anamorph);
  // Clearing Calculated stands for a set-up changed since the drawing. Sheet() then leaves out
  // MirrorAt and adds a note that contains "changed".
  a->Calculated = false;
  const PrintSheet sheet = out->Sheet();
  EXPECT_FALSE(sheet.MirrorAt.has_value());
  EXPECT_TRUE(sheet.Notes.join(' ').contains(QStringLiteral("changed"))) << sheet.Notes.join(' ').toStdString();
  // A cancelled export writes nothing.
  out->AskPdfFile = [](QString&) { return false; };
  Child<QAction>(out, "PdfExport1")->trigger();
  EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.pdf")}), QStringList{});
}

}  // namespace

// "Export PDF ..." adds .pdf to a name without extension, as the scene save adds .json;
// a name with one is used as it is.
TEST_F(PagesUi, ExportPdfAddsTheExtensionToANameWithout)
{
  struct Case {
    const char* typed;
    const char* written;
  };
  // A bare name gets .pdf. "sheet.v2" already has an extension and is written as typed, and
  // "other.pdf" is not doubled.
  for (const Case& c : {Case{"sheet", "sheet.pdf"}, Case{"sheet.v2", "sheet.v2"}, Case{"other.pdf", "other.pdf"}}) {
    SCOPED_TRACE(c.typed);
    out->AskPdfFile = [&](QString& name) {
      name = dir.filePath(QLatin1String(c.typed));
      return true;
    };
    Child<QAction>(out, "PdfExport1")->trigger();
    ASSERT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
    EXPECT_GE(pdf::PageCount(dir.filePath(QLatin1String(c.written))), 1);
  }
  // The bare name itself must never be written.
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("sheet"))));
}

// The real file dialog adds .pdf itself, so its overwrite question names the file written.
TEST_F(PagesUi, ThePdfDialogAddsTheExtensionToABareName)
{
  const QString typed = dir.filePath(QStringLiteral("bare"));
  bool answered = false;
  // The timer fires once the event loop runs inside the modal dialog that AskPdfFile opens. It
  // types the bare name into the visible QFileDialog's name field and accepts. answered shows that
  // the field was found.
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      if (!dialog || !dialog->isVisible())
        continue;
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (edit) {
        edit->setText(typed);
        answered = true;
      }
      static_cast<QDialog*>(dialog)->accept();
    }
  });
  QString name;
  ASSERT_TRUE(out->AskPdfFile(name));
  EXPECT_TRUE(answered);
  // The name handed back already carries .pdf, added by the dialog rather than by the export.
  EXPECT_EQ(name, typed + QStringLiteral(".pdf"));
}
