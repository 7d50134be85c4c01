/*
 * Collects a mirror kind, its size, optional glass refraction, the eye's position and a picture,
 * and builds a scene from them. The constructor lays out the fields and connects the buttons and
 * change signals through ConnectGuarded. KindChanged enables only the fields the chosen kind uses.
 * Mirror reads only the enabled fields into a QuickMirror, throws EUserError for a bad one, and
 * checks the result. accept builds the scene on the kept page set-up, stores the message in
 * Result, emits SceneMade, closes the dialog and then shows the message.
 */
#include "ui/QuickSetupDialog.h"

#include "platform/Errors.h"
#include "platform/Services.h"
#include "platform/Text.h"
#include "ui/ControlTable.h"
#include "ui/ErrorGuard.h"
#include "ui/PageSetupDialog.h"
#include "ui/QtServices.h"
#include "ui/SetupDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

QString Number(double v) { return FloatToStr(Ext(v)); }

// A field's number; raises EUserError naming the field and its text.
double Read(const QString& text, const QString& what)
{
  // Only ECatoptric from the conversion is replaced by EUserError; any other exception passes
  // through unchanged.
  try {
    return double(Ext(StrToFloat(text)));
  } catch (const ECatoptric&) {
    throw EUserError(QStringLiteral("The %1 \"%2\" is not a number.").arg(what, text));
  }
}

double Read(const QLineEdit& edit, const QString& what) { return Read(edit.text(), what); }

}  // namespace

TQuickSetup::TQuickSetup(QWidget* owner, tView* View)
  : QDialog(owner), View(View), Kind(new QComboBox(this)), Radius(new QLineEdit(this)), Height(new QLineEdit(this)),
    Radii(new QLineEdit(this)), Glass(new QCheckBox(QStringLiteral("Glass, seen through (refraction)"), this)),
    Index(new QLineEdit(Number(DefaultGlassIndex), this)),
    EyeDistance(new QLineEdit(Number(DefaultEyeDistanceCm), this)),
    EyeHeight(new QLineEdit(Number(DefaultEyeHeightCm), this)),
    Picture(new QPushButton(QStringLiteral("Choose picture ..."), this)),
    PictureName(new QLabel(QStringLiteral("No picture chosen"), this))
{
  setObjectName(QStringLiteral("QuickSetup"));
  setWindowTitle(QStringLiteral("New from mirror"));
  SetNames({{Kind, "Kind"},
            {Radius, "Radius"},
            {Height, "Height"},
            {Radii, "Radii"},
            {Glass, "Glass"},
            {Index, "Index"},
            {EyeDistance, "EyeDistance"},
            {EyeHeight, "EyeHeight"},
            {Picture, "Picture"},
            {PictureName, "PictureName"}});
  // The item order has to match QuickKind's values, because KindChanged and Mirror cast
  // currentIndex straight to QuickKind.
  Kind->addItems(
    {QStringLiteral("Cylinder"), QStringLiteral("Cone"), QStringLiteral("Sphere"), QStringLiteral("Ellipsoid")});
  Radius->setToolTip(QStringLiteral("The mirror's radius in cm"));
  Height->setToolTip(QStringLiteral("A can's real height in cm (empty: not known), or the cone's height"));
  Radii->setToolTip(QStringLiteral("The ellipsoid's semi-axes across, along the view and up, in cm: X, Y, Z"));
  EyeDistance->setToolTip(QStringLiteral("How far the eye is from the mirror's centre, along the paper, in cm"));
  EyeHeight->setToolTip(QStringLiteral("How high the eye is above the paper, in cm"));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Mirror:"), Kind);
  form->addRow(QStringLiteral("Radius (cm):"), Radius);
  form->addRow(QStringLiteral("Height (cm):"), Height);
  form->addRow(QStringLiteral("Semi-axes X, Y, Z (cm):"), Radii);
  form->addRow(QString(), Glass);
  form->addRow(QStringLiteral("Index of refraction:"), Index);
  form->addRow(QStringLiteral("Eye distance (cm):"), EyeDistance);
  form->addRow(QStringLiteral("Eye height (cm):"), EyeHeight);
  form->addRow(Picture, PictureName);
  auto* note = new QLabel(QStringLiteral("The picture is fitted to the paper of Page set-up."), this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName(QStringLiteral("Buttons"));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addWidget(buttons);

  // When Mirror throws inside accept, QDialog::accept is never reached, so the dialog stays open.
  ConnectGuarded(buttons, &QDialogButtonBox::accepted, this, &TQuickSetup::accept);
  ConnectGuarded(buttons, &QDialogButtonBox::rejected, this, &TQuickSetup::reject);
  ConnectGuarded(Picture, &QPushButton::clicked, this, &TQuickSetup::ChoosePicture);
  ConnectGuarded(Kind, &QComboBox::currentIndexChanged, this, &TQuickSetup::KindChanged);
  ConnectGuarded(Glass, &QCheckBox::toggled, this, &TQuickSetup::KindChanged);
  // Sets the enabled fields for the first kind before the dialog is shown.
  KindChanged();
}

void TQuickSetup::KindChanged()
{
  const auto kind = QuickKind(Kind->currentIndex());
  // Cylinder, cone and sphere use Radius, and the ellipsoid uses Radii instead; Height applies to
  // cylinder and cone only.
  Radius->setEnabled(kind != QuickKind::Ellipsoid);
  Radii->setEnabled(kind == QuickKind::Ellipsoid);
  Height->setEnabled(kind == QuickKind::Cylinder || kind == QuickKind::Cone);
  // Index depends only on the Glass box, which is why toggling it also calls KindChanged.
  Index->setEnabled(Glass->isChecked());
}

void TQuickSetup::ChoosePicture()
{
  // The scope puts the main window's filter back on every return, including the cancelled one.
  const OpenFilterScope filter(AnaOptOpenPicFilter);
  QString name;
  // Cancelling keeps the picture chosen earlier.
  if (!GetServices().Dialogs->OpenPicture(name))
    return;
  PictureFile = name;
  PictureName->setText(QFileInfo(name).fileName());
  PictureName->setToolTip(name);
}

QuickMirror TQuickSetup::Mirror() const
{
  QuickMirror q;
  q.Kind = QuickKind(Kind->currentIndex());
  // Disabled fields are never read, so whatever text they hold cannot cause an error.
  if (Radius->isEnabled())
    q.Radius = Read(*Radius, QStringLiteral("radius"));
  // An empty height leaves q.Height as QuickMirror sets it by default.
  if (Height->isEnabled() && !Height->text().trimmed().isEmpty())
    q.Height = Read(*Height, QStringLiteral("height"));
  if (Radii->isEnabled()) {
    // Blanks or semicolons part them; commas too where the decimal separator is a point.
    static const QRegularExpression parting(QStringLiteral("[\\s;]+"));
    QStringList parts = Radii->text().trimmed().split(parting, Qt::SkipEmptyParts);
    // With a point as the separator, "10,5,3" is one part when split on blanks and three after
    // splitting on commas. With a comma separator, "10,5 5 3" gives three parts on blanks, while
    // "10,5,3" stays one part and is refused.
    if (parts.size() == 1 && DecimalSeparator() != QLatin1Char(','))
      parts = parts[0].split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() != 3)
      throw EUserError(QStringLiteral("The semi-axes \"%1\" are not three numbers X Y Z.").arg(Radii->text()));
    for (int i = 0; i < 3; ++i)
      q.Radii[i] = Read(parts[i], QStringLiteral("semi-axis"));
  }
  q.Refraction = Glass->isChecked();
  if (q.Refraction)
    q.Index = Read(*Index, QStringLiteral("index of refraction"));
  q.EyeDistance = Read(*EyeDistance, QStringLiteral("eye distance"));
  q.EyeHeight = Read(*EyeHeight, QStringLiteral("eye height"));
  q.Picture = PictureFile;
  // Check runs only after every field has been read into q.
  q.Check();
  return q;
}

void TQuickSetup::accept()
{
  const QuickMirror q = Mirror();
  // The page set-up is loaded fresh on each OK, so the choices kept most recently are the ones
  // used.
  const PageFitResult fit = BuildQuickScene(*View, q, LoadPageSetup(), DefaultFitResolution(),
                                            SheetInfo{QString(), q.Picture, QStringLiteral("plasma")});
  // Result keeps the message for the caller after the dialog has closed.
  Result = fit.Message;
  emit SceneMade();
  QDialog::accept();
  // The message box appears after the dialog has closed.
  GetServices().Messages->ShowMessage(fit.Message);
}
