#include "ui/OutputWindow.h"

#include "anamorphosis/Anamorphosis.h"
#include "app/PrintChecks.h"
#include "painters/Painter.h"
#include "platform/Errors.h"
#include "platform/Services.h"
#include "scene/View.h"
#include "ui/ErrorGuard.h"
#include "ui/EyeViewWindow.h"
#include "ui/Forms.h"
#include "ui/OwnedWindow.h"
#include "ui/PageSetupDialog.h"
#include "ui/PrintOutput.h"
#include "ui/SceneFileOwner.h"
#include "ui/View3DWindow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

const QString AusgabeSavePicFilter = QStringLiteral(
  "Alle Dateien (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Symbole (*.ico)|*.ico|"
  "Erweiterte Metadateien (*.emf)|*.emf|Metadateien (*.wmf)|*.wmf");

const QString AusgabeAnamorphGone =
  QStringLiteral("The anamorphosis of this print is gone: there is no eye view without it.");

namespace {
// Shown above the figures when the set-up changed after the print was made.
const QString kSceneChanged = QStringLiteral(
  "The set-up has changed since this print was made: this is the print seen in the set-up as it is now.");
constexpr int kClientWidth = 403;
constexpr int kClientHeight = 283;
// The least height of the print's area, so that a thin print is not a strip.
constexpr int kMinClientHeight = 120;
constexpr double kMinScale = 1.0 / 64;
constexpr double kMaxScale = 64;

// "14.92 × 10.15 cm, 1762 × 1199 pixels at 300 DPI"
QString ReadableSize(const tPainter& p)
{
  const double dpi = double(Ext(p.ResU) * 2.54L);
  return QStringLiteral("%1 \u00d7 %2 cm, %3 \u00d7 %4 pixels at %5 DPI")
    .arg(QString::number(double(PrintWidth(p)), 'f', 2), QString::number(double(PrintHeight(p)), 'f', 2))
    .arg(p.BmpWidth)
    .arg(p.BmpHeight)
    .arg(QString::number(dpi, 'g', 6));
}

QToolButton* ZoomButton(QWidget* parent, const char* name, const QString& caption, const QString& tip)
{
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setText(caption);
  b->setToolTip(tip);
  return b;
}
}  // namespace

TAusgabe::TAusgabe(QWidget* owner, tView* view)
  : QMainWindow(owner, FrameFlags(FrameKind::ToolWindowCloseBox)), Scroll(new QScrollArea(this)), Image(new QLabel),
    SizeLine(new QLabel(this)),
    FitButton(ZoomButton(this, "FitButton", QStringLiteral("Fit"),
                         QStringLiteral("Show the whole print in the window (mouse wheel: zoom)"))),
    ActualButton(ZoomButton(this, "ActualButton", QStringLiteral("1:1"),
                            QStringLiteral("Show the print pixel for pixel (mouse wheel: zoom)"))),
    view_(view)
{
  setObjectName(QStringLiteral("Ausgabe"));
  setWindowTitle(QStringLiteral("Output "));
  menuBar()->setObjectName(QStringLiteral("MainMenu1"));
  menuBar()->setNativeMenuBar(false);
  // The menu bar's commands, in their order.
  const struct {
    QAction* TAusgabe::*action;
    const char* name;
    QString caption;
    void (TAusgabe::*handler)();
  } commands[] = {
    {&TAusgabe::Speichern1, "Speichern1", QStringLiteral("Save     "), &TAusgabe::Speichern1Click},
    {&TAusgabe::Kopieren, "Kopieren", QStringLiteral("Copy    "), &TAusgabe::KopierenClick},
    {&TAusgabe::EyeView1, "EyeView1", QStringLiteral("Eye view"), &TAusgabe::EyeView1Click},
    {&TAusgabe::View3D1, "View3D1", QStringLiteral("3-D view"), &TAusgabe::View3D1Click},
    {&TAusgabe::Seite1, "Seite1", QStringLiteral("Page set-up ..."), &TAusgabe::Seite1Click},
    {&TAusgabe::Drucken1, "Drucken1", QStringLiteral("Print ..."), &TAusgabe::Drucken1Click},
    {&TAusgabe::PdfExport1, "PdfExport1", QStringLiteral("Export PDF ..."), &TAusgabe::PdfExport1Click},
  };
  for (const auto& c : commands) {
    QAction* action = this->*c.action = new QAction(c.caption, this);
    action->setObjectName(QLatin1String(c.name));
    menuBar()->addAction(action);
    ConnectGuarded(action, &QAction::triggered, this, c.handler);
  }
  AskPdfFile = [this](QString& name) {
    // The dialog adds .pdf itself, so it asks about overwriting the file that will be written.
    QFileDialog dialog(this, QStringLiteral("Export PDF"), name, QStringLiteral("PDF (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return false;
    name = dialog.selectedFiles().front();
    return true;
  };

  Image->setObjectName(QStringLiteral("Image"));
  Scroll->setObjectName(QStringLiteral("Scroll"));
  Image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Scroll->setFrameShape(QFrame::NoFrame);
  Scroll->setWidget(Image);
  Scroll->setWidgetResizable(false);
  // A print smaller than the window stands in its middle.
  Scroll->setAlignment(Qt::AlignCenter);
  setCentralWidget(Scroll);
  Scroll->viewport()->installEventFilter(this);
  SizeLine->setObjectName(QStringLiteral("SizeLine"));
  // A small print keeps a small window: the line gives way, its tip shows it whole.
  SizeLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  SizeLine->setToolTip(QStringLiteral("Size of the print on paper and in pixels"));
  statusBar()->setObjectName(QStringLiteral("StatusBar"));
  statusBar()->setSizeGripEnabled(false);
  statusBar()->addWidget(SizeLine, 1);
  statusBar()->addPermanentWidget(FitButton);
  statusBar()->addPermanentWidget(ActualButton);
  ConnectGuarded(FitButton, &QToolButton::clicked, this, &TAusgabe::FitToWindow);
  ConnectGuarded(ActualButton, &QToolButton::clicked, this, [this] { SetScale(1.0); });
  SetClientSize(kClientWidth, kClientHeight);

  // The anamorphosis may leave the scene while the print is shown: the eye view needs it.
  if (view_)
    listener_ = view_->SubscribeRemoval([this](tRayObject* removed) {
      if (anamorph_ && removed == anamorph_)
        anamorph_ = nullptr;
    });
}

TAusgabe::~TAusgabe() = default;

QSize TAusgabe::ClientSize() const { return Scroll->size(); }

QSize TAusgabe::ControlsSize() const
{
  // The size line whole beside the zoom buttons, and every menu command without the "»".
  const int line = SizeLine->fontMetrics().horizontalAdvance(SizeLine->text()) + 2 * SizeLine->margin() + 24 +
                   FitButton->sizeHint().width() + ActualButton->sizeHint().width();
  return {std::max(menuBar()->sizeHint().width(), line), kMinClientHeight};
}

void TAusgabe::SetClientSize(int width, int height)
{
  // Small prints get room for the window's controls; large ones the largest window
  // the screen's free area takes, frame included; the print is fitted into it.
  const QSize controls = ControlsSize();
  QSize client(std::max(width, controls.width()), std::max(height, controls.height()));
  const int chrome = menuBar()->sizeHint().height() + statusBar()->sizeHint().height();
  if (const QScreen* s = screen()) {
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize room = s->availableGeometry().size() - frame - QSize(0, chrome);
    client = client.boundedTo(room).expandedTo(QSize(1, 1));
  }
  resize(client.width(), client.height() + chrome);
}

void TAusgabe::ShowPrint(const tPainter& painter)
{
  picture_.SetSize(painter.BmpWidth, painter.BmpHeight);
  painter.CopyTo(picture_.Canvas());
  // Saved files print at true size: one paper unit is one centimetre.
  picture_.SetPixelsPerCm(double(Ext(painter.ResU)));
  // Only a window that hears of removals may keep the anamorphosis.
  anamorph_ = view_ ? painter.Anamorph : nullptr;
  placement_ = PrintPlacement::Of(painter);
  painterName_ = PainterNameOf(painter);
  SizeLine->setText(ReadableSize(painter));
  SizeLine->setToolTip(SizeLine->text());
  show();
  SetClientSize(painter.BmpWidth, painter.BmpHeight);
  KeepOnScreen(pos());
  fitted_ = true;
  ShowScaled();
}

void TAusgabe::PlaceBeside(const QWidget& window)
{
  const QRect beside = window.frameGeometry();
  const QScreen* s = window.screen();
  const QRect room = s ? s->availableGeometry() : QRect();
  const QSize size = frameGeometry().size();
  constexpr int gap = 8;
  // Right of the window, else left, below or above it, where all of it fits; else as far
  // right as the screen allows, over the window.
  const QPoint places[] = {
    {beside.right() + 1 + gap, beside.top()},
    {beside.left() - gap - size.width(), beside.top()},
    {beside.left(), beside.bottom() + 1 + gap},
    {beside.left(), beside.top() - gap - size.height()},
  };
  for (const QPoint& at : places)
    if (!room.isValid() || room.contains(QRect(at, size))) {
      KeepOnScreen(at);
      return;
    }
  KeepOnScreen(QPoint(room.right() + 1 - size.width(), beside.top()));
}

void TAusgabe::KeepOnScreen(QPoint at)
{
  const QScreen* s = screen();
  if (!s) {
    move(at);
    return;
  }
  const QRect room = s->availableGeometry();
  const QSize frame = frameGeometry().size();
  at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - frame.width())));
  at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - frame.height())));
  move(at);
}

void TAusgabe::FitToWindow()
{
  fitted_ = true;
  ShowScaled();
}

void TAusgabe::SetScale(double scale)
{
  fitted_ = false;
  scale_ = std::clamp(scale, kMinScale, kMaxScale);
  ShowScaled();
}

void TAusgabe::ShowScaled()
{
  if (picture_.Empty()) {
    Image->clear();
    return;
  }
  const QSize print = picture_.Image().size();
  if (fitted_) {
    const QSize room = Scroll->viewport()->size();
    // Smaller when the window is smaller than the print, never blown up past 1:1.
    scale_ = std::min({double(room.width()) / print.width(), double(room.height()) / print.height(), 1.0});
    scale_ = std::clamp(scale_, kMinScale, kMaxScale);
  }
  const QSize shown(std::max(1, int(print.width() * scale_ + 0.5)), std::max(1, int(print.height() * scale_ + 0.5)));
  const QImage& image = picture_.Image();
  Image->setPixmap(QPixmap::fromImage(
    shown == print
      ? image
      : image.scaled(shown, Qt::IgnoreAspectRatio, scale_ < 1 ? Qt::SmoothTransformation : Qt::FastTransformation)));
  Image->resize(shown);
}

void TAusgabe::resizeEvent(QResizeEvent* event)
{
  QMainWindow::resizeEvent(event);
  if (fitted_)
    ShowScaled();
}

bool TAusgabe::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == Scroll->viewport() && event->type() == QEvent::Wheel) {
    const int steps = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
    if (steps != 0)
      SetScale(scale_ * std::pow(1.25, steps));
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TAusgabe::Speichern1Click()
{
  QString name;
  if (!GetServices().Dialogs->SavePicture(name))
    return;
  // The name's extension decides: PNG for .png, a bitmap otherwise; no extension gets .bmp.
  if (QFileInfo(name).suffix().isEmpty())
    name += QStringLiteral(".bmp");
  picture_.SaveToFile(name);
}

TEyeViewWindow* TAusgabe::EyeViewWindow() const { return eyeView_; }
TView3DWindow* TAusgabe::View3D() const { return view3d_; }

void TAusgabe::KopierenClick() { GetServices().Clipboard->SetBitmap(picture_); }

void TAusgabe::EyeView1Click()
{
  if (!anamorph_ || picture_.Empty()) {
    GetServices().Messages->ShowMessage(AusgabeAnamorphGone);
    return;
  }
  // Only a calculation marks the set-up current, and every calculation frees this window.
  const QString note = anamorph_->Calculated ? QString() : kSceneChanged;
  const ProgressTask task(QStringLiteral("Simulating what the eye sees in the mirror"));
  EyeViewResult result = SimulateEyeView(*anamorph_, picture_, placement_);
  auto* window = new TEyeViewWindow(this, std::move(result), *anamorph_->Picture, note);
  eyeView_ = window;
  window->show();
}

PrintSheet TAusgabe::Sheet() const
{
  if (picture_.Empty())
    throw EUserError(QStringLiteral("There is no print to put on paper."));
  QString sceneFile;
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (const auto* owner = dynamic_cast<const ISceneFileOwner*>(w))
      sceneFile = owner->SceneFileName();
  // Marks from a set-up changed since the print was made would stand in the wrong place.
  tAnamorph* current = anamorph_ && anamorph_->Calculated ? anamorph_ : nullptr;
  PrintSheet sheet = MakePrintSheet(picture_.Image(), placement_, current,
                                    SheetInfo{sceneFile, anamorph_ ? anamorph_->PictureFile : QString(), painterName_});
  if (anamorph_ && !current)
    sheet.Notes = QStringList{
      QStringLiteral("The set-up has changed since this print was made: the mirror and the eye are not marked.")};
  return sheet;
}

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
  // A layout it refuses is reported before any dialog opens; very many pages are asked about.
  if (!PagesAgreed(sheet, setup))
    return;
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog preview(&printer, this);
  preview.setWindowTitle(QStringLiteral("Print preview"));
  ConnectGuarded(&preview, &QPrintPreviewDialog::paintRequested, this,
                 [&](QPrinter* p) { PrintSheetOn(*p, sheet, setup); });
  preview.exec();
}

bool TAusgabe::PagesAgreed(const PrintSheet& sheet, const PageSetup& setup) const
{
  const QString question = ManyPagesQuestion(sheet, setup);
  return question.isEmpty() || GetServices().Messages->Confirm(question);
}

void TAusgabe::PdfExport1Click()
{
  const PrintSheet sheet = Sheet();
  const PageSetup setup = LoadPageSetup();
  if (!PagesAgreed(sheet, setup))
    return;
  QString name;
  if (!AskPdfFile || !AskPdfFile(name))
    return;
  // As a scene saved without extension gets .json.
  if (QFileInfo(name).suffix().isEmpty())
    name += QStringLiteral(".pdf");
  WritePdf(name, sheet, setup);
}

void TAusgabe::View3D1Click()
{
  // The print on the paper of the scene as it is now; without the scene there is nothing to show.
  if (!view_) {
    GetServices().Messages->ShowMessage(QStringLiteral("This print belongs to no scene: there is no 3-D view of it."));
    return;
  }
  ReplaceOwned(view3d_, this, view_, picture_.Empty() ? nullptr : &picture_, &placement_);
  view3d_->show();
}
