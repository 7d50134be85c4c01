#include "ui/SetupDialog.h"

#include "anamorphosis/Anamorphosis.h"
#include "anamorphosis/Rules.h"
#include "geometry/ShortestText.h"
#include "objects/Camera.h"
#include "objects/Kinds.h"
#include "platform/Errors.h"
#include "platform/Picture.h"
#include "platform/Services.h"
#include "platform/Text.h"
#include "ui/ControlTable.h"
#include "ui/ErrorGuard.h"
#include "ui/Forms.h"
#include "ui/QtServices.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

const QString AnaOptOpenPicFilter = QStringLiteral(
  "Pictures (*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff)|*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff|"
  "Only Files   (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Symbole (*.ico)|*.ico|"
  "Erweiterte Metadateien (*.emf)|*.emf|Metadateien (*.wmf)|*.wmf");

namespace {

const QString kNothing = QStringLiteral("---");

const QString kNoCamera = QStringLiteral("no camera selected!  ");
const QString kNoPaper = QStringLiteral("no paper selected!   ");
const QString kNotACamera = QStringLiteral("this is no camera");
const QString kNoPicture = QStringLiteral("no pict selected! ");

constexpr int kRefraction = atRefraction;
constexpr int kReflection = atReflection;
constexpr QSize kThumb(48, 36);
// Room below the buttons for the chosen picture's name and small picture.
constexpr int kPictureRow = 56;

void Message(const QString& text) { GetServices().Messages->ShowMessage(text); }

}  // namespace

QString AnaOptKindName(int kind)
{
  const BodyKind* k = FindKind(kind);
  return k ? QString::fromLatin1(k->SetupName) : QString();
}

std::vector<ControlSpec> TAnaOpt::Controls()
{
  using enum ControlKind;
  // The index 1.33 written with the user's decimal separator, so OK reads it in every locale.
  return {
    {"Kamera", Button, "Camera", 16, 16, 75, 25},
    {"Spiegel", Button, "Mirror ", 16, 48, 75, 25},
    {"Papier", Button, "Paper ", 16, 80, 75, 25},
    {"Label1", Label, kNothing, 99, 24},
    {"Label2", Label, kNothing, 99, 56},
    {"Label3", Label, kNothing, 99, 88},
    {"InsPic", Button, "InsertPicture", 56, 120, 129, 25},
    {"LoadPic", Button, "LoadPicture...", 56, 152, 129, 25},
    {"AnaTyp", ComboBox, "AnaTyp", 48, 192, 145, 21, {"Refraction", "Reflexion", ""}},
    {"Label4", Label, "Refract. Index", 16, 232},
    {"IoRVal", Edit, "1" + QString(DecimalSeparator()) + "33", 104, 232, 121, 21},
    {"Button1", Button, "OK", 32, 272, 75, 25, {}, true},
    {"Button2", Button, "Cancel   ", 144, 272, 75, 25},
    {"PicThumb", Label, "", 16, 308, kThumb.width(), kThumb.height()},
    {"PicLabel", Label, "No picture chosen", 72, 316, 170, 21},
  };
}

TAnaOpt::TAnaOpt(QWidget* owner, tView* View) : QDialog(owner, FrameFlags(FrameKind::SizeableToolWindow)), View(View)
{
  setObjectName(QStringLiteral("AnaOpt"));
  setWindowTitle(QStringLiteral("AnaOpt"));
  setModal(false);
  move(685, 122);
  resize(ClientFromOuter(QSize(257, 334 + kPictureRow), FrameKind::SizeableToolWindow));

  MakeControls(Controls(), this);
  Kamera = FindControl<QPushButton>(*this, "Kamera");
  Spiegel = FindControl<QPushButton>(*this, "Spiegel");
  Papier = FindControl<QPushButton>(*this, "Papier");
  Label1 = FindControl<QLabel>(*this, "Label1");
  Label2 = FindControl<QLabel>(*this, "Label2");
  Label3 = FindControl<QLabel>(*this, "Label3");
  InsPic = FindControl<QPushButton>(*this, "InsPic");
  LoadPic = FindControl<QPushButton>(*this, "LoadPic");
  AnaTyp = FindControl<QComboBox>(*this, "AnaTyp");
  Label4 = FindControl<QLabel>(*this, "Label4");
  IoRVal = FindControl<QLineEdit>(*this, "IoRVal");
  Button1 = FindControl<QPushButton>(*this, "Button1");
  Button2 = FindControl<QPushButton>(*this, "Button2");
  PicThumb = FindControl<QLabel>(*this, "PicThumb");
  PicLabel = FindControl<QLabel>(*this, "PicLabel");

  Label4->setEnabled(false);
  IoRVal->setEnabled(false);
  PicThumb->setAlignment(Qt::AlignCenter);
  PicThumb->setToolTip(QStringLiteral("The chosen picture"));
  PicLabel->setToolTip(QStringLiteral("The chosen picture"));

  // Tab order 0 to 8.
  QWidget* order[] = {Kamera, Spiegel, Papier, LoadPic, Button1, Button2, InsPic, AnaTyp, IoRVal};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i)
    setTabOrder(order[i], order[i + 1]);

  ConnectGuarded(Kamera, &QPushButton::clicked, this, &TAnaOpt::KameraClick);
  ConnectGuarded(Spiegel, &QPushButton::clicked, this, &TAnaOpt::SpiegelClick);
  ConnectGuarded(Papier, &QPushButton::clicked, this, &TAnaOpt::PapierClick);
  ConnectGuarded(InsPic, &QPushButton::clicked, this, &TAnaOpt::InsPicClick);
  ConnectGuarded(LoadPic, &QPushButton::clicked, this, &TAnaOpt::LoadPicClick);
  ConnectGuarded(AnaTyp, &QComboBox::currentTextChanged, this, &TAnaOpt::AnaTypChange);
  ConnectGuarded(Button1, &QPushButton::clicked, this, &TAnaOpt::Button1Click);
  ConnectGuarded(Button1, &QPushButton::clicked, this, &TAnaOpt::OKPressed);
  ConnectGuarded(Button2, &QPushButton::clicked, this, &TAnaOpt::Button2Click);

  // A chosen object that leaves the scene is dropped, so OK never uses it.
  listener_ = View->SubscribeRemoval([this](tRayObject* removed) { Forget(removed); });
  // Closing the window releases the dialog.
  setAttribute(Qt::WA_DeleteOnClose);
}

TAnaOpt::~TAnaOpt() = default;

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
    TakePicture(name);
}

void TAnaOpt::TakePicture(const QString& fileName)
{
  PicName = fileName;
  KeepPicture = false;
  ShowPicture();
}

void TAnaOpt::InsPicClick()
{
  if (GetServices().Clipboard->HasBitmap()) {
    PicName = ClipboardPictureName;
    KeepPicture = false;
    ShowPicture();
  }
}

void TAnaOpt::ShowPicture()
{
  QImage image;
  QString name;
  if (PicName == ClipboardPictureName) {
    name = KeepPicture ? QStringLiteral("the anamorphosis's picture (from the clipboard)")
                       : QStringLiteral("the picture on the clipboard");
    if (KeepPicture) {
      image = KeptPicture.Image();
    } else {
      TBitmap clip;
      GetServices().Clipboard->GetBitmap(clip);
      image = clip.Image();
    }
  } else {
    name = QFileInfo(PicName).fileName();
    // As the anamorphosis will read it: upright by its EXIF orientation, on white.
    try {
      TBitmap picture;
      LoadPicture(PicName, picture);
      image = picture.Image();
    } catch (const ECatoptric&) {
      // The name is shown without a picture; OK names what is wrong with the file.
    }
  }
  PicLabel->setText(name);
  PicLabel->setToolTip(PicName == ClipboardPictureName ? name : PicName);
  PicThumb->setPixmap(image.isNull()
                        ? QPixmap()
                        : QPixmap::fromImage(image.scaled(kThumb, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TAnaOpt::ShowAnamorph(const tAnamorph& a)
{
  const auto show = [this](QLabel* label, tRayObject*& choice, tRayObject* o) {
    choice = o;
    const QString name = o ? AnaOptKindName(o->Kind) : QString();
    label->setText(name.isEmpty() ? kNothing : name + IntToStr(o->Id));
    label->adjustSize();
  };
  show(Label1, CameraObj, a.Camera);
  show(Label2, MirrorObj, a.Mirror);
  show(Label3, PaperObj, a.Paper);
  KeepPicture = a.PictureFile.isEmpty();
  if (KeepPicture)
    KeptPicture = *a.Picture;
  PicName = KeepPicture ? ClipboardPictureName : a.PictureFile;
  ShowPicture();
  AnaTyp->setCurrentIndex(a.AnaType == atRefraction || a.AnaType == atReflection ? a.AnaType : -1);
  if (AnaTyp->currentIndex() < 0)
    AnaTyp->setEditText(QStringLiteral("AnaTyp"));
  IoRVal->setText(ScalarToStr(a.RefractIndex));
  AnaTypChange();
}

void TAnaOpt::AnaTypChange()
{
  const bool refraction = ComboItemIndex(*AnaTyp) == kRefraction;
  IoRVal->setEnabled(refraction);
  Label4->setEnabled(refraction);
}

void TAnaOpt::Button1Click()
{
  switch (const AnamorphFault fault = CheckAnamorphParts(CameraObj, MirrorObj, PaperObj, !PicName.isEmpty())) {
  case AnamorphFault::None: break;
  case AnamorphFault::NoCamera: return Message(kNoCamera);
  case AnamorphFault::NoPaper: return Message(kNoPaper);
  case AnamorphFault::NotACamera: return Message(kNotACamera);
  case AnamorphFault::NoPicture: return Message(kNoPicture);
  default: return Message(AnamorphFaultText(fault, PaperObj, IoRVal->text()));
  }
  const Scalar index = StrToFloat(IoRVal->text());  // read for every kind, as the window always did
  const int type = ComboItemIndex(*AnaTyp);
  // The index is kept with the anamorphosis and saved: it must be one that a scene file takes back.
  if (type >= 0)
    if (const AnamorphFault fault = CheckRefractiveIndex(index); fault != AnamorphFault::None)
      return Message(AnamorphFaultText(fault, PaperObj, IoRVal->text()));
  const int kind = type < 0 ? kReflection : type;
  const Scalar used = type < 0 ? Scalar(1.0L) : index;
  std::unique_ptr<tAnamorph> a;
  if (KeepPicture && PicName == ClipboardPictureName)
    a = tAnamorph::Create(CameraObj, MirrorObj, PaperObj, KeptPicture, kind, used);
  else
    a = tAnamorph::Create(CameraObj, MirrorObj, PaperObj, PicName, kind, used);
  if (!a)
    return;
  View->SetAnamorph(std::move(a));
  hide();
}

void TAnaOpt::Button2Click() { hide(); }

void TAnaOpt::reject() { Button2Click(); }
