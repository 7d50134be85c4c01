/*
 * A non-modal dialog that gathers an anamorphosis set-up: camera, mirror and paper taken from the
 * view's current selection, a picture from a file or the clipboard, a type and a refractive index.
 * ShowAnamorph fills the dialog from an existing anamorphosis. OK (Button1Click) checks the
 * choices and either rebuilds from the kept picture or calls tAnamorph::Create, then hands the
 * result to the view and hides. A removal listener registered with the view clears choices whose
 * objects leave the scene, and the destructor unregisters it. Each button handler runs inside
 * Guarded.
 */
#include "ui/AnaOpt.h"

#include "anamorphosis/calcana.h"
#include "geometry/ShortestText.h"
#include "objects/Camera.h"
#include "objects/Kinds.h"
#include "platform/services.h"
#include "platform/text.h"
#include "ui/ErrorGuard.h"
#include "ui/Forms.h"
#include "ui/QtServices.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

// Label and pattern pairs separated by "|"; LoadPicClick installs this filter through
// OpenFilterScope for the length of that call.
const QString AnaOptOpenPicFilter = QStringLiteral(
  "Pictures (*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff)|*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff|"
  "Only Files   (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Symbole (*.ico)|*.ico|"
  "Erweiterte Metadateien (*.emf)|*.emf|Metadateien (*.wmf)|*.wmf");

namespace {

// Shown in an object label when nothing is chosen for that role, or when the chosen object has
// left the scene.
const QString kNothing = QStringLiteral("---");

// OK's messages, shown through the message service, after which the dialog stays open.
const QString kNoCamera = QStringLiteral("no camera selected!  ");
const QString kNoPaper = QStringLiteral("no paper selected!   ");
const QString kNotACamera = QStringLiteral("this is no camera");
const QString kNoPicture = QStringLiteral("no pict selected! ");

// Positions in AnaTyp's item list; they are also the kind passed to tAnamorph.
constexpr int kRefraction = 0;
constexpr int kReflection = 1;
// Thumbnail box; pictures are scaled to fit it keeping their aspect, e.g. 480x240 becomes 48x24.
constexpr QSize kThumb(48, 36);
// Room below the buttons for the chosen picture's name and small picture.
constexpr int kPictureRow = 56;

void Message(const QString& text) { GetServices().Messages->ShowMessage(text); }

// autoDefault is off so that Enter triggers only OK, the one default button, and not whichever
// button has focus.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption, QRect place)
{
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  b->setGeometry(place);
  b->setAutoDefault(false);
  return b;
}

// The label is sized to its caption before it is placed.
QLabel* Label(QWidget* parent, const char* name, const QString& caption, QPoint place)
{
  auto* l = new QLabel(caption, parent);
  l->setObjectName(QLatin1String(name));
  l->adjustSize();
  l->move(place);
  return l;
}

}  // namespace

// Empty for an unknown kind, so callers keep the label's old text or show "---".
QString AnaOptKindName(int kind)
{
  const BodyKind* k = FindKind(kind);
  return k ? QString::fromLatin1(k->SetupName) : QString();
}

TAnaOpt::TAnaOpt(QWidget* owner, tView* View) : QDialog(owner, FrameFlags(FrameKind::SizeableToolWindow)), View(View)
{
  setObjectName(QStringLiteral("AnaOpt"));
  setWindowTitle(QStringLiteral("AnaOpt"));
  setModal(false);
  move(685, 122);
  // The size is given for the outer frame and converted with ClientFromOuter; kPictureRow adds
  // room for the picture row.
  resize(ClientFromOuter(QSize(257, 334 + kPictureRow), FrameKind::SizeableToolWindow));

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
  // The third item is empty; with index -1 the edit text "AnaTyp" acts as a placeholder, and OK
  // treats a negative index as reflection.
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
  PicThumb = new QLabel(this);
  PicThumb->setObjectName(QStringLiteral("PicThumb"));
  PicThumb->setGeometry(16, 308, kThumb.width(), kThumb.height());
  PicThumb->setAlignment(Qt::AlignCenter);
  PicThumb->setToolTip(QStringLiteral("The chosen picture"));
  PicLabel = new QLabel(QStringLiteral("No picture chosen"), this);
  PicLabel->setObjectName(QStringLiteral("PicLabel"));
  PicLabel->setGeometry(72, 316, 170, 21);
  PicLabel->setToolTip(QStringLiteral("The chosen picture"));

  // Tab order 0 to 8.
  QWidget* order[] = {Kamera, Spiegel, Papier, LoadPic, Button1, Button2, InsPic, AnaTyp, IoRVal};
  // Stopping at i + 1 chains the nine widgets with eight calls.
  for (std::size_t i = 0; i + 1 < std::size(order); ++i)
    setTabOrder(order[i], order[i + 1]);

  // Turns a member handler into a slot that runs it inside Guarded.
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

// Unregistering ends the view's callback into this dialog, which captured this.
TAnaOpt::~TAnaOpt() { View->RemoveRemovalListener(listener_); }

// Each role is checked separately, so one object chosen for two roles is cleared from both.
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

// With nothing selected, both choice and label stay as they were. An unknown kind still sets
// choice but leaves the label unchanged. Otherwise the label shows the kind's SetupName followed
// by the object's Id.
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

// A picture chosen from a file drops any kept picture.
void TAnaOpt::TakePicture(const QString& fileName)
{
  PicName = fileName;
  KeepPicture = false;
  ShowPicture();
}

// Without a bitmap on the clipboard, nothing changes.
void TAnaOpt::InsPicClick()
{
  if (GetServices().Clipboard->HasBitmap()) {
    PicName = ClipboardPictureName;
    KeepPicture = false;
    ShowPicture();
  }
}

// ClipboardPictureName stands for two sources: KeptPicture when KeepPicture is set, otherwise the
// clipboard as it is now. A file that fails to load leaves image null, which clears the thumbnail
// while the name is still shown.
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
    image.load(PicName);
  }
  PicLabel->setText(name);
  // The tooltip gives the full path for a file, or the descriptive name for the clipboard.
  PicLabel->setToolTip(PicName == ClipboardPictureName ? name : PicName);
  PicThumb->setPixmap(image.isNull() ? QPixmap()
                                     : QPixmap::fromImage(image.scaled(kThumb, Qt::KeepAspectRatio,
                                                                       Qt::SmoothTransformation)));
}

// An anamorphosis without a PictureFile is taken to carry its own picture; a.Picture must then be
// non-null. That picture is copied into KeptPicture, so OK can rebuild from it even after the
// clipboard has changed.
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
  // An AnaType outside 0..1 shows the placeholder.
  AnaTyp->setCurrentIndex(a.AnaType >= 0 && a.AnaType < 2 ? a.AnaType : -1);
  if (AnaTyp->currentIndex() < 0)
    AnaTyp->setEditText(QStringLiteral("AnaTyp"));
  IoRVal->setText(ScalarToStr(a.RefractIndex));
  // Called directly because setCurrentIndex emits no currentTextChanged when the text stays the
  // same, which would leave the index field's enabled state stale.
  AnaTypChange();
}

// The index field and its label are enabled only while Refraction is chosen.
void TAnaOpt::AnaTypChange()
{
  const bool refraction = ComboItemIndex(*AnaTyp) == kRefraction;
  IoRVal->setEnabled(refraction);
  Label4->setEnabled(refraction);
}

// The checks run in order, and the first one that fails shows its message and returns. The mirror
// may be left unchosen (null).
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
  // The index is kept with the anamorphosis and saved: 0 divides by zero, below 0 no file takes it back.
  if (type >= 0 && !(Ext(index) > 0))
    return Message(QStringLiteral("The refractive index must be greater than 0, not %1.").arg(IoRVal->text().trimmed()));
  // With no type chosen, the index check above is skipped and reflection is used with index 1, so,
  // for example, "0" in the field is then accepted.
  const int kind = type < 0 ? kReflection : type;
  const Scalar used = type < 0 ? Scalar(1.0L) : index;
  tAnamorph* a = nullptr;
  // KeptPicture is used only when the dialog still shows the anamorphosis's own picture.
  if (KeepPicture && PicName == ClipboardPictureName) {
    // The picture the shown anamorphosis had: as Create makes one, from that picture.
    tAnamorph::CheckPictureSize(KeptPicture);
    auto made = std::make_unique<tAnamorph>(static_cast<tcamera*>(CameraObj), MirrorObj, PaperObj, KeptPicture,
                                            kind, used);
    made->FitPixelSize();
    // HalfHeight is half the picture's height times PixelSize, e.g. 200 pixels at 0.05 give 5.
    made->Camera->HalfHeight = Ext(made->Picture->Height()) * made->PixelSize * 0.5L;
    a = made.release();
  } else {
    a = tAnamorph::Create(CameraObj, MirrorObj, PaperObj, PicName, kind, used);
  }
  // When Create gives null, the dialog stays open with its choices.
  if (!a)
    return;
  // Released from the unique_ptr, so the anamorphosis outlives this scope for the view.
  View->SetAnamorph(a);
  hide();
}

void TAnaOpt::Button2Click() { hide(); }

// Esc hides like Cancel; hiding is not closing, so WA_DeleteOnClose does not free the dialog and
// it keeps its choices.
void TAnaOpt::reject() { Button2Click(); }
