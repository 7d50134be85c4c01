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

#include <optional>

namespace {
// The wait cursor while a print is painted (the progress window shows how far).
struct BusyCursor {
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// The user's answers. The window hides while the print is painted and comes back
// when the painting fails (the consent goes before Painted is said).
class PaintingConsent : public AskingConsent {
public:
  explicit PaintingConsent(QWidget& window) : window_(window) {}
  ~PaintingConsent() override
  {
    if (busy_) {
      busy_.reset();
      window_.show();
    }
  }
  PaintingConsent(const PaintingConsent&) = delete;
  PaintingConsent& operator=(const PaintingConsent&) = delete;
  void WillPaint() override
  {
    window_.hide();
    busy_.emplace();
  }
  void Painted() { busy_.reset(); }

private:
  QWidget& window_;
  std::optional<BusyCursor> busy_;
};
constexpr int kClientWidth = 274;
constexpr int kClientHeight = 94;
// The picture pixels' choice, in PicturePixels order.
const QStringList kPicturePixels = {QStringLiteral("Sharp"), QStringLiteral("Smooth")};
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
    {"PicturePixels", ComboBox, "Sharp", 88, 70, 81, 21, kPicturePixels},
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
  PainterKind = FindControl<QComboBox>(*this, "PainterKind");
  ResVal = FindControl<QLineEdit>(*this, "ResVal");
  Pixels = FindControl<QComboBox>(*this, "PicturePixels");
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
    PaintingConsent consent(*this);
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
