#include "ui/DrawingOptions.h"

#include "anamorphosis/Anamorphosis.h"
#include "app/Render.h"
#include "painters/Painter.h"
#include "painters/PainterTable.h"
#include "platform/Services.h"
#include "platform/Text.h"
#include "ui/ControlTable.h"
#include "ui/ErrorGuard.h"
#include "ui/Forms.h"
#include "ui/OutputWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

#include <functional>
#include <optional>

namespace {
// The wait cursor while a print is painted (the progress window shows how far).
struct BusyCursor {
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// The user's answers. Once all is agreed, Starting runs and gives what the progress
// window says while the print is painted; this window hides meanwhile and comes back
// when the painting fails (the consent goes before Painted is said).
class PaintingConsent : public AskingConsent {
public:
  using Starting = std::function<QString(const PrintSize&)>;
  PaintingConsent(QWidget& window, Starting starting) : window_(window), starting_(std::move(starting)) {}
  ~PaintingConsent() override
  {
    if (busy_) {
      Painted();
      window_.show();
    }
  }
  PaintingConsent(const PaintingConsent&) = delete;
  PaintingConsent& operator=(const PaintingConsent&) = delete;
  void WillPaint(const PrintSize& size) override
  {
    const QString task = starting_(size);
    window_.hide();
    busy_.emplace();
    task_.emplace(task);
  }
  void Painted()
  {
    task_.reset();
    busy_.reset();
  }

private:
  QWidget& window_;
  Starting starting_;
  std::optional<BusyCursor> busy_;
  std::optional<ProgressTask> task_;
};
constexpr int kClientWidth = 274;
constexpr int kClientHeight = 94;
// The picture pixels' choice, in PicturePixels order.
const QStringList kPicturePixels = {QStringLiteral("Sharp"), QStringLiteral("Smooth")};

// Before the first print: the painter made for printing, at a printer's resolution.
const QString kFirstPainter = QLatin1String(BestPainter().Caption);
const QString kFirstDpi = QStringLiteral("300");

// Where the last print's choices are kept between runs.
const QString kChoices = QStringLiteral("drawingOptions");
const QString kPainterKey = QStringLiteral("painter");
const QString kDpiKey = QStringLiteral("dpi");
const QString kPixelsKey = QStringLiteral("picturePixels");
QSettings Settings() { return QSettings(QStringLiteral("Catoptric"), QStringLiteral("Catoptric")); }
}  // namespace

std::vector<ControlSpec> TZeichnenOpt::Controls()
{
  using enum ControlKind;
  return {
    {"PainterKind", ComboBox, "Drawing-Algorithm  ", 8, 8, 161, 21, PainterCaptions()},
    {"Res", Label, "Resolution:", 8, 44},
    {"ResVal", Edit, "72", 80, 40, 57, 21},
    {"DPI", Label, "DPI", 144, 44},
    {"PixelsLabel", Label, "Picture pixels:", 8, 74},
    {"PicturePixels", ComboBox, "Sharp", 96, 70, 81, 21, kPicturePixels},
    {"OK", Button, "OK", 184, 8, 75, 25, {}, true},
    {"Abbrechen", Button, "Cancel   ", 184, 48, 75, 25},
  };
}

TZeichnenOpt::TZeichnenOpt(QWidget* owner, tView* View) : QDialog(owner, FrameFlags(FrameKind::ToolWindow)), view_(View)
{
  setObjectName(QStringLiteral("ZeichnenOpt"));
  setWindowTitle(QStringLiteral("DrawOpt    "));
  setModal(false);
  setFixedSize(kClientWidth, kClientHeight);

  MakeControls(Controls(), this);
  FitLabelsBeforeNeighbours(Controls(), *this);
  PainterKind = FindControl<QComboBox>(*this, "PainterKind");
  ResVal = FindControl<QLineEdit>(*this, "ResVal");
  Pixels = FindControl<QComboBox>(*this, "PicturePixels");
  ShowRememberedChoices();
  ConnectGuarded(FindControl<QPushButton>(*this, "OK"), &QPushButton::clicked, this, &TZeichnenOpt::OKClick);
  ConnectGuarded(FindControl<QPushButton>(*this, "Abbrechen"), &QPushButton::clicked, this,
                 &TZeichnenOpt::AbbrechenClick);

  // The anamorphosis may be deleted while the window is open: OK must not paint it then.
  listener_ = view_->SubscribeRemoval([this](tRayObject* removed) {
    if (Anamorph && removed == Anamorph) {
      Painter.reset();
      Anamorph = nullptr;
    }
  });
}

TZeichnenOpt::~TZeichnenOpt() = default;

void TZeichnenOpt::ForgetChoices()
{
  QSettings s = Settings();
  s.remove(kChoices);
}

// Kept by caption, so a stored choice no list item has any more falls back to the first.
void TZeichnenOpt::ShowRememberedChoices()
{
  QSettings s = Settings();
  s.beginGroup(kChoices);
  int painter = PainterKind->findText(s.value(kPainterKey).toString(), Qt::MatchExactly);
  QString dpi = s.value(kDpiKey).toString().trimmed();
  if (painter < 0 || dpi.isEmpty()) {
    painter = PainterKind->findText(kFirstPainter, Qt::MatchExactly);
    dpi = kFirstDpi;
  }
  PainterKind->setCurrentIndex(painter);
  ResVal->setText(dpi);
  const int pixels = Pixels->findText(s.value(kPixelsKey).toString(), Qt::MatchExactly);
  if (pixels >= 0)
    Pixels->setCurrentIndex(pixels);
}

void TZeichnenOpt::RememberChoices() const
{
  QSettings s = Settings();
  s.beginGroup(kChoices);
  s.setValue(kPainterKey, PainterKind->currentText());
  s.setValue(kDpiKey, ResVal->text().trimmed());
  s.setValue(kPixelsKey, Pixels->currentText());
}

void TZeichnenOpt::OKClick()
{
  const int i = ComboItemIndex(*PainterKind);
  if (i < 0)
    return;
  if (!Anamorph) {
    GetServices().Messages->ShowMessage(
      QStringLiteral("The anamorphosis of this window has been deleted: there is nothing to draw."));
    return;
  }
  const Ext dpi = StrToFloat(ResVal->text());
  // Sharp unless Smooth is chosen.
  const PicturePixels pixels =
    Pixels->currentText() == kPicturePixels[1] ? PicturePixels::Smooth : PicturePixels::Sharp;
  // The command line walks the same road, so both give the same print. A print it
  // refuses (too large) leaves this window open with its values, as a refused
  // resolution does.
  {
    PaintingConsent consent(*this, [&](const PrintSize& size) {
      RememberChoices();
      return QStringLiteral("Painting %1 \u00d7 %2 pixels (%3, %4 DPI)")
        .arg(qint64(size.Width))
        .arg(qint64(size.Height))
        .arg(PainterKind->currentText(), FloatToStr(dpi));
    });
    Painter = MakePrint(*Anamorph, PrintOrder{i, ResolutionFromDpi(dpi), pixels, std::nullopt, SheetInfo{}}, consent);
    consent.Painted();
  }
  if (!Painter)
    return;
  Ausgabe = new TAusgabe(this, view_);
  Ausgabe->ShowPrint(*Painter);
  // Placed once its size is known, so all of it is on the screen.
  if (parentWidget())
    Ausgabe->PlaceBeside(*parentWidget());
  GetServices().Messages->ShowMessage(SizeMessage(*Painter));
  Painter.reset();
}

void TZeichnenOpt::AbbrechenClick()
{
  Painter.reset();
  hide();
}

void TZeichnenOpt::reject() { AbbrechenClick(); }
