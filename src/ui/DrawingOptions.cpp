#include "ui/DrawingOptions.h"

#include "anamorphosis/calcana.h"
#include "painters/Painter.h"
#include "painters/PrintSize.h"
#include "platform/services.h"
#include "platform/text.h"
#include "scene/Render.h"
#include "ui/ErrorGuard.h"
#include "ui/Forms.h"
#include "ui/OutputWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The wait cursor while a print is painted (the progress window shows how far).
struct BusyCursor {
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};
constexpr int kClientWidth = 274;
constexpr int kClientHeight = 94;
}  // namespace

TZeichnenOpt::TZeichnenOpt(QWidget* owner, tView* View)
  : QDialog(owner, FrameFlags(FrameKind::ToolWindow)),
    PainterKind(new QComboBox(this)),
    Res(new QLabel(QStringLiteral("Resolution:"), this)),
    ResVal(new QLineEdit(QStringLiteral("72"), this)),
    DPI(new QLabel(QStringLiteral("DPI"), this)),
    OK(new QPushButton(QStringLiteral("OK"), this)),
    Abbrechen(new QPushButton(QStringLiteral("Cancel   "), this)),
    view_(View)
{
  setObjectName(QStringLiteral("ZeichnenOpt"));
  setWindowTitle(QStringLiteral("DrawOpt    "));
  setModal(false);
  setFixedSize(kClientWidth, kClientHeight);

  PainterKind->setObjectName(QStringLiteral("PainterKind"));
  PainterKind->setEditable(true);
  PainterKind->setInsertPolicy(QComboBox::NoInsert);
  PainterKind->addItems({QStringLiteral("Plasma"), QStringLiteral("Rectangl"), QStringLiteral("Point"), QStringLiteral("Fine")});
  PainterKind->setCurrentIndex(-1);
  PainterKind->setEditText(QStringLiteral("Drawing-Algorithm  "));
  PainterKind->setGeometry(8, 8, 161, 21);
  Res->setObjectName(QStringLiteral("Res"));
  Res->adjustSize();
  Res->move(8, 44);
  ResVal->setObjectName(QStringLiteral("ResVal"));
  ResVal->setGeometry(80, 40, 57, 21);
  DPI->setObjectName(QStringLiteral("DPI"));
  DPI->adjustSize();
  DPI->move(144, 44);
  OK->setObjectName(QStringLiteral("OK"));
  OK->setGeometry(184, 8, 75, 25);
  OK->setDefault(true);
  Abbrechen->setObjectName(QStringLiteral("Abbrechen"));
  Abbrechen->setGeometry(184, 48, 75, 25);
  Abbrechen->setAutoDefault(false);

  connect(OK, &QPushButton::clicked, this, [this] { Guarded([this] { OKClick(); }); });
  connect(Abbrechen, &QPushButton::clicked, this, [this] { Guarded([this] { AbbrechenClick(); }); });

  // The anamorphosis may be deleted while the window is open: OK must not paint it then.
  listener_ = view_->AddRemovalListener([this](tRayObject* removed) {
    if (Anamorph && removed == Anamorph) {
      Painter.reset();
      Anamorph = nullptr;
    }
  });
}

TZeichnenOpt::~TZeichnenOpt() { view_->RemoveRemovalListener(listener_); }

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
  CheckResolution(dpi);
  const PrintSize size = EstimatePrint(*Anamorph, ResolutionFromDpi(dpi));
  RefuseTooLargePrint(size);
  if (JudgePrint(size) == PrintVerdict::Large &&
      !GetServices().Messages->Confirm(QStringLiteral("The print will be %1. Paint it?").arg(PrintSizeText(size))))
    return;
  // The command line paints through the same PaintPrint, so both give the same print.
  // It makes the painter and paints in one step: a print it refuses (too large) leaves
  // this window open with its values, as a refused resolution does.
  hide();
  try {
    const BusyCursor busy;
    Painter = PaintPrint(*Anamorph, i, dpi);
  } catch (...) {
    show();
    throw;
  }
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
