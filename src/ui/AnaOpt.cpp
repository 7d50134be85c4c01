#include "ui/AnaOpt.h"

#include "anamorphosis/calcana.h"
#include "platform/services.h"
#include "platform/text.h"
#include "ui/ErrorGuard.h"
#include "ui/Forms.h"
#include "ui/QtServices.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

const QString AnaOptOpenPicFilter = QStringLiteral(
  "Pictures (*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff)|*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff|"
  "Only Files   (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Symbole (*.ico)|*.ico|"
  "Erweiterte Metadateien (*.emf)|*.emf|Metadateien (*.wmf)|*.wmf");

namespace {

const QString kNothing = QStringLiteral("---");
constexpr int kMaxPicName = 30;  // PicName keeps at most this many characters

const QString kNoCamera = QStringLiteral("no camera selected!  ");
const QString kNoPaper = QStringLiteral("no paper selected!   ");
const QString kNotACamera = QStringLiteral("this is no camera");
const QString kNoPicture = QStringLiteral("no pict selected! ");

constexpr int kRefraction = 0;
constexpr int kReflection = 1;

void Message(const QString& text) { GetServices().Messages->ShowMessage(text); }

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, QRect place)
{
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  b->setGeometry(place);
  b->setAutoDefault(false);
  return b;
}

QLabel* Label(QWidget* parent, const char* name, const QString& caption, QPoint place)
{
  auto* l = new QLabel(caption, parent);
  l->setObjectName(QLatin1String(name));
  l->adjustSize();
  l->move(place);
  return l;
}

}  // namespace

QString AnaOptKindName(int kind)
{
  switch (kind) {
  case okCone: return QStringLiteral("Cone  ");
  case okSphere: return QStringLiteral("Sphere");
  case okCylinder: return QStringLiteral("Cylinder ");
  case okPlane: return QStringLiteral("Plane ");
  case okCamera: return QStringLiteral("Camera ");
  case okEllipsoid: return QStringLiteral("Ellipsoid ");
  default: return QString();
  }
}

TAnaOpt::TAnaOpt(QWidget* owner, tView* View) : QDialog(owner, FrameFlags(FrameKind::SizeableToolWindow)), View(View)
{
  setObjectName(QStringLiteral("AnaOpt"));
  setWindowTitle(QStringLiteral("AnaOpt"));
  setModal(false);
  move(685, 122);
  resize(ClientFromOuter(QSize(257, 334), FrameKind::SizeableToolWindow));

  Kamera = Button(this, "Kamera", QStringLiteral("Camera"), {16, 16, 75, 25});
  Spiegel = Button(this, "Spiegel", QStringLiteral("Mirror "), {16, 48, 75, 25});
  Papier = Button(this, "Papier", QStringLiteral("Paper "), {16, 80, 75, 25});
  Label1 = Label(this, "Label1", kNothing, {99, 24});
  Label2 = Label(this, "Label2", kNothing, {99, 56});
  Label3 = Label(this, "Label3", kNothing, {99, 88});
  InsPic = Button(this, "InsPic", QStringLiteral("InsertPicture"), {56, 120, 129, 25});
  LoadPic = Button(this, "LoadPic", QStringLiteral("LoadPicture..."), {56, 152, 129, 25});

  AnaTyp = new QComboBox(this);
  AnaTyp->setObjectName(QStringLiteral("AnaTyp"));
  AnaTyp->setEditable(true);
  AnaTyp->setInsertPolicy(QComboBox::NoInsert);
  AnaTyp->addItems({QStringLiteral("Refraction"), QStringLiteral("Reflexion"), QString()});
  AnaTyp->setCurrentIndex(-1);
  AnaTyp->setEditText(QStringLiteral("AnaTyp"));
  AnaTyp->setGeometry(48, 192, 145, 21);

  Label4 = Label(this, "Label4", QStringLiteral("Refract. Index"), {16, 232});
  Label4->setEnabled(false);
  // The index 1.33 written with the user's decimal separator, so OK reads it in every locale.
  IoRVal = new QLineEdit(QStringLiteral("1") + DecimalSeparator() + QStringLiteral("33"), this);
  IoRVal->setObjectName(QStringLiteral("IoRVal"));
  IoRVal->setGeometry(104, 232, 121, 21);
  IoRVal->setEnabled(false);

  Button1 = Button(this, "Button1", QStringLiteral("OK"), {32, 272, 75, 25});
  Button1->setDefault(true);
  Button1->setAutoDefault(true);
  Button2 = Button(this, "Button2", QStringLiteral("Cancel   "), {144, 272, 75, 25});

  // Tab order 0 to 8.
  QWidget* order[] = {Kamera, Spiegel, Papier, LoadPic, Button1, Button2, InsPic, AnaTyp, IoRVal};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i)
    setTabOrder(order[i], order[i + 1]);

  const auto guarded = [this](void (TAnaOpt::*handler)()) {
    return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
  };
  connect(Kamera, &QPushButton::clicked, this, guarded(&TAnaOpt::KameraClick));
  connect(Spiegel, &QPushButton::clicked, this, guarded(&TAnaOpt::SpiegelClick));
  connect(Papier, &QPushButton::clicked, this, guarded(&TAnaOpt::PapierClick));
  connect(InsPic, &QPushButton::clicked, this, guarded(&TAnaOpt::InsPicClick));
  connect(LoadPic, &QPushButton::clicked, this, guarded(&TAnaOpt::LoadPicClick));
  connect(AnaTyp, &QComboBox::currentTextChanged, this, guarded(&TAnaOpt::AnaTypChange));
  connect(Button1, &QPushButton::clicked, this, guarded(&TAnaOpt::Button1Click));
  connect(Button2, &QPushButton::clicked, this, guarded(&TAnaOpt::Button2Click));

  // A chosen object that leaves the scene is dropped, so OK never uses it.
  listener_ = View->AddRemovalListener([this](tRayObject* removed) { Forget(removed); });
  // Closing the window releases the dialog.
  setAttribute(Qt::WA_DeleteOnClose);
}

TAnaOpt::~TAnaOpt() { View->RemoveRemovalListener(listener_); }

void TAnaOpt::Forget(tRayObject* removed)
{
  if (CameraObj == removed) {
    CameraObj = nullptr;
    Label1->setText(kNothing);
  }
  if (MirrorObj == removed) {
    MirrorObj = nullptr;
    Label2->setText(kNothing);
  }
  if (PaperObj == removed) {
    PaperObj = nullptr;
    Label3->setText(kNothing);
  }
}

void TAnaOpt::Choose(QLabel* label, tRayObject*& choice)
{
  tRayObject* o = View->Selected;
  if (!o)
    return;
  const QString name = AnaOptKindName(o->Kind);
  if (!name.isEmpty()) {
    label->setText(name + IntToStr(o->Id));
    label->adjustSize();
  }
  choice = o;
}

void TAnaOpt::KameraClick() { Choose(Label1, CameraObj); }
void TAnaOpt::SpiegelClick() { Choose(Label2, MirrorObj); }
void TAnaOpt::PapierClick() { Choose(Label3, PaperObj); }

void TAnaOpt::LoadPicClick()
{
  const OpenFilterScope filter(AnaOptOpenPicFilter);
  QString name;
  if (GetServices().Dialogs->OpenPicture(name))
    PicName = name.left(kMaxPicName);
}

void TAnaOpt::InsPicClick()
{
  if (GetServices().Clipboard->HasBitmap())
    PicName = ClipboardPictureName;
}

void TAnaOpt::AnaTypChange()
{
  const bool refraction = ComboItemIndex(*AnaTyp) == kRefraction;
  IoRVal->setEnabled(refraction);
  Label4->setEnabled(refraction);
}

void TAnaOpt::Button1Click()
{
  if (!CameraObj)
    return Message(kNoCamera);
  if (!PaperObj)
    return Message(kNoPaper);
  if (CameraObj->Kind != okCamera)
    return Message(kNotACamera);
  if (PicName.isEmpty())
    return Message(kNoPicture);
  // The camera has no surface and only planes and cylinders have paper coordinates:
  // such an anamorphosis could never be drawn or calculated.
  if (MirrorObj && MirrorObj->Kind == okCamera)
    return Message(QStringLiteral("A camera cannot be the mirror: choose a body as mirror."));
  if (PaperObj->Kind != okPlane && PaperObj->Kind != okCylinder)
    return Message(QStringLiteral("A %1 cannot carry the paper: choose a plane or a cylinder as paper.")
                     .arg(KindName(PaperObj->Kind)));

  const Scalar index = StrToFloat(IoRVal->text());  // read for every kind, as the window always did
  const int type = ComboItemIndex(*AnaTyp);
  tAnamorph* a = type < 0 ? tAnamorph::Create(CameraObj, MirrorObj, PaperObj, PicName, kReflection, 1.0L)
                          : tAnamorph::Create(CameraObj, MirrorObj, PaperObj, PicName, type, index);
  if (!a)
    return;
  View->SetAnamorph(a);
  hide();
}

void TAnaOpt::Button2Click() { hide(); }

void TAnaOpt::reject() { Button2Click(); }
