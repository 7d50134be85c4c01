/*
 * Runs the non-modal set-up dialog that collects camera, mirror, paper, picture, kind and picture
 * design and turns them into an anamorphosis for the view. The three choice buttons take whatever
 * the side view has selected, and a removal subscription drops a choice whose object leaves the
 * scene. The picture is either a file name or the clipboard marker; KeepPicture and KeptPicture
 * hold an anamorphosis's own clipboard picture after ShowAnamorph has filled the dialog. OK and
 * Fit to page both build through MakeAnamorph, which checks the fields and says the first fault it
 * finds.
 */
#include "ui/SetupDialog.h"

#include "anamorphosis/Anamorphosis.h"
#include "anamorphosis/Rules.h"
#include "app/FitToPage.h"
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
#include "ui/PageSetupDialog.h"
#include "ui/QtServices.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

// Pairs of a description and its patterns, each part separated by '|'.
const QString AnaOptOpenPicFilter = QStringLiteral(
  "Pictures (*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff)|*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff|"
  "Only Files   (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Symbole (*.ico)|*.ico|"
  "Erweiterte Metadateien (*.emf)|*.emf|Metadateien (*.wmf)|*.wmf");

namespace {

// Shown in a choice label while nothing is chosen for it.
const QString kNothing = QStringLiteral("---");

// The texts Refuse shows for the faults MakeAnamorph names one by one.
const QString kNoCamera = QStringLiteral("no camera selected!  ");
const QString kNoPaper = QStringLiteral("no paper selected!   ");
const QString kNotACamera = QStringLiteral("this is no camera");
const QString kNoPicture = QStringLiteral("no pict selected! ");

// The combo box's item index is used directly as the anamorphosis kind, so these values are also
// the positions of the Refraction and Reflexion items.
constexpr int kRefraction = atRefraction;
constexpr int kReflection = atReflection;
// The size of the PicThumb control; pictures are scaled down to fit inside it with their aspect
// kept.
constexpr QSize kThumb(48, 36);
// Room below the buttons for the chosen picture's name and small picture.
constexpr int kPictureRow = 56;
// Room below that for the picture's scale, shift, the mirror's height and "Fit to page".
constexpr int kDesignRows = 118;

void Message(const QString& text) { GetServices().Messages->ShowMessage(text); }

// Says why nothing is made.
std::nullptr_t Refuse(const QString& text)
{
  Message(text);
  return nullptr;
}

}  // namespace

// Empty when FindKind knows no such kind, which Choose and ShowAnamorph treat as having no label
// name.
QString AnaOptKindName(int kind)
{
  const BodyKind* k = FindKind(kind);
  return k ? QString::fromLatin1(k->SetupName) : QString();
}

// The names here are the ones the constructor looks up with FindControl, so renaming an entry
// needs the same change there.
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
    {"ScaleLabel", Label, "Picture scale %", 16, 362},
    {"ScaleVal", Edit, "100", 152, 360, 89, 21},
    {"ShiftLabel", Label, "Shift (widths, heights)", 16, 390},
    {"ShiftXVal", Edit, "0", 152, 388, 42, 21},
    {"ShiftYVal", Edit, "0", 199, 388, 42, 21},
    {"HeightLabel", Label, "Mirror height cm", 16, 418},
    {"HeightVal", Edit, "", 152, 416, 89, 21},
    {"FitPage", Button, "Fit to page", 56, 446, 129, 25},
  };
}

TAnaOpt::TAnaOpt(QWidget* owner, tView* View) : QDialog(owner, FrameFlags(FrameKind::SizeableToolWindow)), View(View)
{
  setObjectName(QStringLiteral("AnaOpt"));
  setWindowTitle(QStringLiteral("AnaOpt"));
  setModal(false);
  // Width 257 and height 334 + 56 + 118 = 508 are outer sizes; ClientFromOuter turns them into the
  // client size for the tool-window frame.
  move(685, 122);
  resize(ClientFromOuter(QSize(257, 334 + kPictureRow + kDesignRows), FrameKind::SizeableToolWindow));

  MakeControls(Controls(), this);
  FitLabelsBeforeNeighbours(Controls(), *this);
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
  ScaleVal = FindControl<QLineEdit>(*this, "ScaleVal");
  ShiftXVal = FindControl<QLineEdit>(*this, "ShiftXVal");
  ShiftYVal = FindControl<QLineEdit>(*this, "ShiftYVal");
  HeightVal = FindControl<QLineEdit>(*this, "HeightVal");
  FitPage = FindControl<QPushButton>(*this, "FitPage");
  ScaleVal->setToolTip(QStringLiteral("The picture's size in percent of the largest the mirror shows whole"));
  ShiftXVal->setToolTip(QStringLiteral("Moves the picture's centre right by this many picture widths"));
  ShiftYVal->setToolTip(QStringLiteral("Moves the picture's centre up by this many picture heights"));
  HeightVal->setToolTip(
    QStringLiteral("The real mirror's height above the paper in cm (a can's); empty when not known or its own"));
  FitPage->setToolTip(QStringLiteral("The largest picture scale at which the print, where the mirror stands and "
                                     "the marks fit on one page of Page set-up"));

  Kamera->setToolTip(
    QStringLiteral("Select the camera in the side view first, then press this to take it as the camera"));
  Spiegel->setToolTip(
    QStringLiteral("Select the mirror body in the side view first, then press this to take it as the mirror"));
  Papier->setToolTip(QStringLiteral("Select the plane or cylinder that carries the paper in the side view first, then "
                                    "press this to take it as the paper"));
  // Disabled until AnaTypChange finds the refraction kind chosen.
  Label4->setEnabled(false);
  IoRVal->setEnabled(false);
  PicThumb->setAlignment(Qt::AlignCenter);
  PicThumb->setToolTip(QStringLiteral("The chosen picture"));
  PicLabel->setToolTip(QStringLiteral("The chosen picture"));

  // Tab order 0 to 8.
  QWidget* order[] = {Kamera, Spiegel, Papier, LoadPic, Button1, Button2, InsPic, AnaTyp, IoRVal};
  // Chains neighbouring pairs, so the nine widgets take eight setTabOrder calls.
  for (std::size_t i = 0; i + 1 < std::size(order); ++i)
    setTabOrder(order[i], order[i + 1]);

  ConnectGuarded(Kamera, &QPushButton::clicked, this, &TAnaOpt::KameraClick);
  ConnectGuarded(Spiegel, &QPushButton::clicked, this, &TAnaOpt::SpiegelClick);
  ConnectGuarded(Papier, &QPushButton::clicked, this, &TAnaOpt::PapierClick);
  ConnectGuarded(InsPic, &QPushButton::clicked, this, &TAnaOpt::InsPicClick);
  ConnectGuarded(LoadPic, &QPushButton::clicked, this, &TAnaOpt::LoadPicClick);
  ConnectGuarded(AnaTyp, &QComboBox::currentTextChanged, this, &TAnaOpt::AnaTypChange);
  // Connected before OKPressed, and Qt calls slots in connection order, so OKPressed comes after
  // the dialog has acted on OK, even when MakeAnamorph refused.
  ConnectGuarded(Button1, &QPushButton::clicked, this, &TAnaOpt::Button1Click);
  ConnectGuarded(Button1, &QPushButton::clicked, this, &TAnaOpt::OKPressed);
  ConnectGuarded(Button2, &QPushButton::clicked, this, &TAnaOpt::Button2Click);
  ConnectGuarded(FitPage, &QPushButton::clicked, this, &TAnaOpt::FitPageClick);

  // A chosen object that leaves the scene is dropped, so OK never uses it.
  listener_ = View->SubscribeRemoval([this](tRayObject* removed) { Forget(removed); });
  // Closing the window releases the dialog.
  setAttribute(Qt::WA_DeleteOnClose);
}

TAnaOpt::~TAnaOpt() = default;

// Each role is compared on its own, so an object chosen for two roles is cleared from both.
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

// With nothing selected, both the choice and its label stay as they were. A selected object of a
// kind without a name is still taken, but the label keeps its old text.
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

// A cancelled open dialog leaves the current picture as it was.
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

// Only the clipboard marker is stored, not the bitmap; with no bitmap on the clipboard nothing
// changes.
void TAnaOpt::InsPicClick()
{
  if (GetServices().Clipboard->HasBitmap()) {
    PicName = ClipboardPictureName;
    KeepPicture = false;
    ShowPicture();
  }
}

// Fills the name label and the small picture from one of three sources: the kept clipboard
// picture, the clipboard now, or the picture file.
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
    // Read as the anamorphosis will read it: upright, transparent parts on white.
    TBitmap picture;
    // A file that cannot be read leaves image null, so the small picture is cleared.
    try {
      LoadPicture(PicName, picture);
      image = picture.Image();
    } catch (const ECatoptric&) {
      // No small picture: OK names what is wrong with the file.
    }
  }
  // A long name keeps its start and its end, with an ellipsis between; the tip has it whole.
  PicLabel->setText(PicLabel->fontMetrics().elidedText(name, Qt::ElideMiddle, PicLabel->width()));
  // For the clipboard the tip is the descriptive name, since the marker is no file name to show.
  PicLabel->setToolTip(PicName == ClipboardPictureName ? name : PicName);
  PicThumb->setPixmap(image.isNull()
                        ? QPixmap()
                        : QPixmap::fromImage(image.scaled(kThumb, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Choices, picture and fields are all overwritten, so nothing from an earlier set-up stays. An
// empty PictureFile marks a clipboard picture; its full resolution is copied into KeptPicture so
// that later clipboard contents do not change it.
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
    KeptPicture = a.FullResolution();
  PicName = KeepPicture ? ClipboardPictureName : a.PictureFile;
  ShowPicture();
  // Any other kind leaves no item chosen; MakeAnamorph then falls back to reflection with an index
  // of 1.
  AnaTyp->setCurrentIndex(a.AnaType == atRefraction || a.AnaType == atReflection ? a.AnaType : -1);
  if (AnaTyp->currentIndex() < 0)
    AnaTyp->setEditText(QStringLiteral("AnaTyp"));
  IoRVal->setText(ScalarToStr(a.RefractIndex));
  ScaleVal->setText(ScalarToStr(a.PictureScale));
  ShiftXVal->setText(ScalarToStr(a.ShiftX));
  ShiftYVal->setText(ScalarToStr(a.ShiftY));
  // A height of 0 or less shows as an empty field, which MakeAnamorph reads back as Ext(0).
  HeightVal->setText(Ext(a.MirrorHeight) > 0 ? ScalarToStr(a.MirrorHeight) : QString());
  // Called directly because setCurrentIndex sends no change signal when the index is already the
  // same, and the index field must still match the kind.
  AnaTypChange();
}

void TAnaOpt::AnaTypChange()
{
  const bool refraction = ComboItemIndex(*AnaTyp) == kRefraction;
  IoRVal->setEnabled(refraction);
  Label4->setEnabled(refraction);
}

std::unique_ptr<tAnamorph> TAnaOpt::MakeAnamorph()
{
  // The parts are checked before any field is read, so a missing camera is reported even when the
  // numbers are also bad.
  switch (const AnamorphFault fault = CheckAnamorphParts(CameraObj, MirrorObj, PaperObj, !PicName.isEmpty())) {
  case AnamorphFault::None: break;
  case AnamorphFault::NoCamera: return Refuse(kNoCamera);
  case AnamorphFault::NoPaper: return Refuse(kNoPaper);
  case AnamorphFault::NotACamera: return Refuse(kNotACamera);
  case AnamorphFault::NoPicture: return Refuse(kNoPicture);
  // The remaining faults get their text from AnamorphFaultText, which takes the paper and the
  // typed index.
  default: return Refuse(AnamorphFaultText(fault, PaperObj, IoRVal->text()));
  }
  const Scalar index = StrToFloat(IoRVal->text());  // read for every kind, as the window always did
  const int type = ComboItemIndex(*AnaTyp);
  // The index is kept with the anamorphosis and saved: it must be one that a scene file takes back.
  if (type >= 0)
    if (const AnamorphFault fault = CheckRefractiveIndex(index); fault != AnamorphFault::None)
      return Refuse(AnamorphFaultText(fault, PaperObj, IoRVal->text()));
  PictureDesign design;
  design.Scale = StrToFloat(ScaleVal->text());
  design.ShiftX = StrToFloat(ShiftXVal->text());
  design.ShiftY = StrToFloat(ShiftYVal->text());
  // A blank field, spaces included, gives Ext(0), which ShowAnamorph shows as empty again.
  design.MirrorHeight = HeightVal->text().trimmed().isEmpty() ? Ext(0) : Ext(StrToFloat(HeightVal->text()));

  // No kind chosen (-1) makes a reflection with an index of 1.
  const int kind = type < 0 ? kReflection : type;
  const Scalar used = type < 0 ? Scalar(1.0L) : index;
  // The kept bitmap is used only while the clipboard marker still comes from ShowAnamorph; a new
  // file or clipboard choice sets KeepPicture to false.
  if (KeepPicture && PicName == ClipboardPictureName)
    return tAnamorph::Create(CameraObj, MirrorObj, PaperObj, KeptPicture, kind, used, design);
  return tAnamorph::Create(CameraObj, MirrorObj, PaperObj, PicName, kind, used, design);
}

// On a refusal the dialog stays open with every choice intact. On success the view takes ownership
// and the dialog only hides.
void TAnaOpt::Button1Click()
{
  std::unique_ptr<tAnamorph> a = MakeAnamorph();
  if (!a)
    return;
  View->SetAnamorph(std::move(a));
  hide();
}

void TAnaOpt::FitPageClick()
{
  // The fit chooses the scale: whatever the field holds is not asked about.
  const QString typed = ScaleVal->text();
  // At 100 the trial anamorphosis starts from the full scale, and FitToPage then chooses the
  // scale.
  ScaleVal->setText(QStringLiteral("100"));
  std::unique_ptr<tAnamorph> a;
  try {
    a = MakeAnamorph();
  } catch (...) {
    // The typed scale is put back before the exception goes on, so a failed check never leaves
    // "100" in the field.
    ScaleVal->setText(typed);
    throw;
  }
  if (!a) {
    ScaleVal->setText(typed);
    return;
  }
  // The trial calculates on the scene's own bodies: what it marks as calculated is put back.
  tRayObject* bodies[] = {CameraObj, MirrorObj, PaperObj};
  // Saved before FitToPage and restored after it, so the trial leaves each body's Changed flag as
  // it found it; missing parts are skipped.
  bool changed[3];
  for (int i = 0; i < 3; ++i)
    changed[i] = bodies[i] && bodies[i]->Changed;
  // Measured against the saved page set-up at the default fit resolution.
  const PageFitResult fit = FitToPage(*a, LoadPageSetup(), DefaultFitResolution(),
                                      SheetInfo{QString(), a->PictureFile, QStringLiteral("plasma")});
  for (int i = 0; i < 3; ++i)
    if (bodies[i])
      bodies[i]->Changed = changed[i];
  // When nothing fits, the typed scale comes back and the message says why.
  ScaleVal->setText(fit.Fits ? ScalarToStr(Scalar(fit.Scale)) : typed);
  Message(fit.Message);
}

// hide rather than close, so WA_DeleteOnClose does not apply and the dialog keeps its choices for
// the next time it is shown.
void TAnaOpt::Button2Click() { hide(); }

// Routed through Button2Click so Esc also only hides.
void TAnaOpt::reject() { Button2Click(); }
