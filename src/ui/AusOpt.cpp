/*
 * TAusgabe shows a finished print bitmap in a scroll area. Its menu bar offers saving, copying, an
 * eye view, a 3-D view, page set-up, printing and PDF export. ShowPrint copies the painter's
 * bitmap into picture_ and records its placement, painter name and anamorphosis, and the later
 * actions read those. A view removal listener clears the anamorphosis pointer, and marks are taken
 * from it only while it is still Calculated. Sheet builds the PrintSheet that printing, preview
 * and PDF export share.
 */
#include "ui/AusOpt.h"

#include "anamorphosis/calcana.h"
#include "geometry/View.h"
#include "painters/Painter.h"
#include "platform/errors.h"
#include "platform/services.h"
#include "ui/ErrorGuard.h"
#include "ui/EyeViewWindow.h"
#include "ui/Forms.h"
#include "ui/MainWindow.h"
#include "ui/PageSetupDialog.h"
#include "ui/PrintOutput.h"
#include "ui/View3DWindow.h"

#include <QFileDialog>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>

const QString AusgabeSavePicFilter = QStringLiteral(
  "Alle Dateien (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Symbole (*.ico)|*.ico|"
  "Erweiterte Metadateien (*.emf)|*.emf|Metadateien (*.wmf)|*.wmf");

// Shown when the eye view is asked for without an anamorphosis or without a print.
const QString AusgabeAnamorphGone =
  QStringLiteral("The anamorphosis of this print is gone: there is no eye view without it.");

namespace {
// Shown above the figures when the set-up changed after the print was made.
const QString kSceneChanged = QStringLiteral(
  "The set-up has changed since this print was made: this is the print seen in the set-up as it is now.");
// Client size the window starts with, before any print is shown.
constexpr int kClientWidth = 403;
constexpr int kClientHeight = 283;
}  // namespace

TAusgabe::TAusgabe(QWidget* owner, tView* view)
  : QMainWindow(owner, FrameFlags(FrameKind::ToolWindowCloseBox)),
    Speichern1(new QAction(QStringLiteral("Save     "), this)),
    Kopieren(new QAction(QStringLiteral("Copy    "), this)),
    Augenblick1(new QAction(QStringLiteral("Eye view"), this)),
    Seite1(new QAction(QStringLiteral("Page set-up ..."), this)),
    Drucken1(new QAction(QStringLiteral("Print ..."), this)),
    PdfExport1(new QAction(QStringLiteral("Export PDF ..."), this)),
    View3D1(new QAction(QStringLiteral("3-D view"), this)),
    Scroll(new QScrollArea(this)),
    Image(new QLabel),
    view_(view)
{
  setObjectName(QStringLiteral("Ausgabe"));
  setWindowTitle(QStringLiteral("Output "));
  menuBar()->setObjectName(QStringLiteral("MainMenu1"));
  menuBar()->setNativeMenuBar(false);
  Speichern1->setObjectName(QStringLiteral("Speichern1"));
  Kopieren->setObjectName(QStringLiteral("Kopieren"));
  Augenblick1->setObjectName(QStringLiteral("Augenblick1"));
  menuBar()->addAction(Speichern1);
  menuBar()->addAction(Kopieren);
  menuBar()->addAction(Augenblick1);
  View3D1->setObjectName(QStringLiteral("View3D1"));
  menuBar()->addAction(View3D1);
  connect(View3D1, &QAction::triggered, this, [this] { Guarded([this] { View3D1Click(); }); });
  connect(Speichern1, &QAction::triggered, this, [this] { Guarded([this] { Speichern1Click(); }); });
  connect(Kopieren, &QAction::triggered, this, [this] { Guarded([this] { KopierenClick(); }); });
  connect(Augenblick1, &QAction::triggered, this, [this] { Guarded([this] { Augenblick1Click(); }); });
  Seite1->setObjectName(QStringLiteral("Seite1"));
  Drucken1->setObjectName(QStringLiteral("Drucken1"));
  PdfExport1->setObjectName(QStringLiteral("PdfExport1"));
  menuBar()->addAction(Seite1);
  menuBar()->addAction(Drucken1);
  menuBar()->addAction(PdfExport1);
  connect(Seite1, &QAction::triggered, this, [this] { Guarded([this] { Seite1Click(); }); });
  connect(Drucken1, &QAction::triggered, this, [this] { Guarded([this] { Drucken1Click(); }); });
  connect(PdfExport1, &QAction::triggered, this, [this] { Guarded([this] { PdfExport1Click(); }); });
  // Asks with a save dialog that starts from name. Cancel gives an empty name and so false, and
  // nothing is exported.
  AskPdfFile = [this](QString& name) {
    name = QFileDialog::getSaveFileName(this, QStringLiteral("Export PDF"), name, QStringLiteral("PDF (*.pdf)"));
    return !name.isEmpty();
  };

  Image->setObjectName(QStringLiteral("Image"));
  Image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Scroll->setFrameShape(QFrame::NoFrame);
  Scroll->setWidget(Image);
  // The label keeps the print's pixel size, and the area scrolls instead of resizing it.
  Scroll->setWidgetResizable(false);
  setCentralWidget(Scroll);
  SetClientSize(kClientWidth, kClientHeight);

  // The anamorphosis may leave the scene while the print is shown: the eye view needs it.
  if (view_)
    listener_ = view_->AddRemovalListener([this](tRayObject* removed) {
      if (anamorph_ && removed == anamorph_)
        anamorph_ = nullptr;
    });
}

TAusgabe::~TAusgabe()
{
  if (view_)
    view_->RemoveRemovalListener(listener_);
}

QSize TAusgabe::ClientSize() const { return Scroll->size(); }

// The size is clamped to the screen's available area less 16x64, e.g. a 3000x2000 print on
// 1920x1040 gives 1904x976. The scroll area is pinned at that size so adjustSize fits the window
// around it, then released so the user can resize. Without a screen, only negative sizes are
// clamped, to 0.
void TAusgabe::SetClientSize(int width, int height)
{
  // A print larger than the screen gets the largest window that fits; the rest scrolls.
  const QScreen* s = screen();
  const QSize room = s ? s->availableGeometry().size() - QSize(16, 64) : QSize(width, height);
  const int w = std::clamp(width, 0, std::max(room.width(), 0));
  const int h = std::clamp(height, 0, std::max(room.height(), 0));
  Scroll->setMinimumSize(w, h);
  Scroll->setMaximumSize(w, h);
  adjustSize();
  Scroll->setMinimumSize(0, 0);
  Scroll->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void TAusgabe::ShowPrint(const tPainter& painter)
{
  show();
  SetClientSize(painter.BmpWidth, painter.BmpHeight);
  picture_.SetSize(painter.BmpWidth, painter.BmpHeight);
  painter.CopyTo(picture_.Canvas());
  // Saved files print at true size: one paper unit is one centimetre.
  picture_.SetPixelsPerCm(double(Ext(painter.ResU)));
  // Only a window that hears of removals may keep the anamorphosis.
  anamorph_ = view_ ? painter.Anamorph : nullptr;
  // Kept so that the eye view, the 3-D view and the sheet all use the placement the print was
  // painted with.
  placement_ = PrintPlacement::Of(painter);
  painterName_ = PainterNameOf(painter);
  Image->setPixmap(QPixmap::fromImage(picture_.Image()));
  Image->resize(picture_.Width(), picture_.Height());
}

void TAusgabe::Speichern1Click()
{
  QString name;
  if (GetServices().Dialogs->SavePicture(name))
    picture_.SaveAsBitmap(name);
}

void TAusgabe::KopierenClick() { GetServices().Clipboard->SetBitmap(picture_); }

// A print whose set-up has changed is still simulated, but the window then shows kSceneChanged
// above the figures.
void TAusgabe::Augenblick1Click()
{
  if (!anamorph_ || picture_.Empty()) {
    GetServices().Messages->ShowMessage(AusgabeAnamorphGone);
    return;
  }
  // Only a calculation marks the set-up current, and every calculation frees this window.
  const QString note = anamorph_->Calculated ? QString() : kSceneChanged;
  EyeViewResult result = SimulateEyeView(*anamorph_, picture_, placement_);
  // The new window is a child of this one; Augenblick points to the latest one.
  auto* window = new TAugenblick(this, std::move(result), *anamorph_->Picture, note);
  Augenblick = window;
  window->show();
}

// Throws EUserError when there is no print. The scene file comes from the outermost TDuzEdo among
// the ancestors, and is empty when there is none. The picture file is named even for a changed
// set-up, but marks come only from a current one.
PrintSheet TAusgabe::Sheet() const
{
  if (picture_.Empty())
    throw EUserError(QStringLiteral("There is no print to put on paper."));
  QString sceneFile;
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* main = qobject_cast<TDuzEdo*>(w))
      sceneFile = main->SceneFile();
  // Marks from a set-up changed since the print was made would stand in the wrong place.
  tAnamorph* current = anamorph_ && anamorph_->Calculated ? anamorph_ : nullptr;
  PrintSheet sheet = MakePrintSheet(picture_.Image(), placement_, current,
                                    SheetInfo{sceneFile, anamorph_ ? anamorph_->PictureFile : QString(), painterName_});
  // This replaces the sheet's notes with one line, not adding to them.
  if (anamorph_ && !current)
    sheet.Notes = QStringList{QStringLiteral(
      "The set-up has changed since this print was made: the mirror and the eye are not marked.")};
  return sheet;
}

// Uses the page set-up as it is saved now.
void TAusgabe::PrintOn(QPrinter& printer) const { PrintSheetOn(printer, Sheet(), LoadPageSetup()); }

void TAusgabe::Seite1Click()
{
  TPageSetup dialog(this);
  dialog.exec();
}

void TAusgabe::Drucken1Click()
{
  const PrintSheet sheet = Sheet();
  const PageSetup setup = LoadPageSetup();
  PlanPages(sheet, setup);  // a layout it refuses is reported before any dialog opens
  // The preview calls paintRequested again whenever it repaints; sheet and setup are captured by
  // reference and live until exec returns.
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog preview(&printer, this);
  preview.setWindowTitle(QStringLiteral("Print preview"));
  connect(&preview, &QPrintPreviewDialog::paintRequested, this,
          [&](QPrinter* p) { Guarded([&] { PrintSheetOn(*p, sheet, setup); }); });
  preview.exec();
}

void TAusgabe::PdfExport1Click()
{
  // Built before the file dialog, so a missing print is reported before any name is asked for.
  const PrintSheet sheet = Sheet();
  QString name;
  if (!AskPdfFile || !AskPdfFile(name))
    return;
  WritePdf(name, sheet, LoadPageSetup());
}

// Any earlier 3-D window is deleted first. An empty print is passed as null, and placement_ is
// passed by address, so the new window reads this window's member.
void TAusgabe::View3D1Click()
{
  // The print on the paper of the scene as it is now; without the scene there is nothing to show.
  if (!view_) {
    GetServices().Messages->ShowMessage(QStringLiteral("This print belongs to no scene: there is no 3-D view of it."));
    return;
  }
  delete View3D;
  View3D = new TView3DWindow(this, view_, picture_.Empty() ? nullptr : &picture_, &placement_);
  View3D->show();
}
