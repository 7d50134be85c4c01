/*
 * Stores the page set-up in the settings group "pages", reads it back and offers a dialog that
 * edits it. LoadPageSetup takes each key with the PageSetup default as fallback and returns the
 * defaults whole when Check throws. SavePageSetup writes every key, syncs and then emits Changed
 * on the one shared TPageSetupChanges object, which page preview panes listen to. The dialog fills
 * its controls from LoadPageSetup when built, and on OK builds a PageSetup from them and saves it
 * only when Check accepts it. SetPageSettingsFile sends every later load and save to an INI file
 * instead.
 */
#include "ui/PageSetupDialog.h"

#include "platform/Errors.h"
#include "ui/ControlTable.h"
#include "ui/ErrorGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>

#include <memory>

namespace {

// The INI file set by SetPageSettingsFile; a function-local static, so it exists before any call.
// Empty selects the platform's usual settings store.
QString& SettingsFile()
{
  static QString file;
  return file;
}

// Each call opens a new QSettings object: the INI file when one is set, otherwise the store named
// "Catoptric" for both organisation and application.
std::unique_ptr<QSettings> Settings()
{
  if (!SettingsFile().isEmpty())
    return std::make_unique<QSettings>(SettingsFile(), QSettings::IniFormat);
  return std::make_unique<QSettings>(QStringLiteral("Catoptric"), QStringLiteral("Catoptric"));
}

// Item data of the custom-size entry in the paper box, told apart from the bare paper names the
// other items carry.
const QString kCustom = QStringLiteral("Custom");

QDoubleSpinBox* MmBox(double min, double max, QWidget* parent)
{
  auto* box = new QDoubleSpinBox(parent);
  box->setRange(min, max);
  box->setDecimals(1);
  box->setSuffix(QStringLiteral(" mm"));
  return box;
}

}  // namespace

void SetPageSettingsFile(const QString& iniFile) { SettingsFile() = iniFile; }

PageSetup LoadPageSetup()
{
  const auto s = Settings();
  PageSetup setup;
  s->beginGroup(QStringLiteral("pages"));
  setup.Paper = s->value(QStringLiteral("paper"), setup.Paper).toString();
  setup.CustomMm = QSizeF(s->value(QStringLiteral("customWidth"), setup.CustomMm.width()).toDouble(),
                          s->value(QStringLiteral("customHeight"), setup.CustomMm.height()).toDouble());
  // The stored int is clamped to 0..2, the three Orientation items in their order, so a stored 7
  // reads as 2 and -1 as 0.
  setup.Orientation = PageOrientation(std::clamp(s->value(QStringLiteral("orientation"), 0).toInt(), 0, 2));
  setup.MarginMm = s->value(QStringLiteral("margin"), setup.MarginMm).toDouble();
  // Fit is kept as a bool: true means Scale, false or missing means Tile.
  setup.Fit = s->value(QStringLiteral("scaleToFit"), false).toBool() ? PageFit::Scale : PageFit::Tile;
  setup.Marks.Footprint = s->value(QStringLiteral("markFootprint"), true).toBool();
  setup.Marks.Origin = s->value(QStringLiteral("markOrigin"), true).toBool();
  setup.Marks.Eye = s->value(QStringLiteral("markEye"), true).toBool();
  setup.Marks.ScaleBars = s->value(QStringLiteral("markScaleBars"), true).toBool();
  setup.Marks.Caption = s->value(QStringLiteral("markCaption"), true).toBool();
  s->endGroup();
  // Settings edited by hand into something unusable give the defaults back.
  try {
    setup.Check();
  } catch (const ECatoptric&) {
    return PageSetup{};
  }
  return setup;
}

TPageSetupChanges& PageSetupChanges()
{
  // A single instance for the whole program: SavePageSetup emits on it, and TPagePreview connects
  // to it in its constructor.
  static TPageSetupChanges changes;
  return changes;
}

void SavePageSetup(const PageSetup& setup)
{
  const auto s = Settings();
  s->beginGroup(QStringLiteral("pages"));
  s->setValue(QStringLiteral("paper"), setup.Paper);
  s->setValue(QStringLiteral("customWidth"), setup.CustomMm.width());
  s->setValue(QStringLiteral("customHeight"), setup.CustomMm.height());
  s->setValue(QStringLiteral("orientation"), int(setup.Orientation));
  s->setValue(QStringLiteral("margin"), setup.MarginMm);
  s->setValue(QStringLiteral("scaleToFit"), setup.Fit == PageFit::Scale);
  s->setValue(QStringLiteral("markFootprint"), setup.Marks.Footprint);
  s->setValue(QStringLiteral("markOrigin"), setup.Marks.Origin);
  s->setValue(QStringLiteral("markEye"), setup.Marks.Eye);
  s->setValue(QStringLiteral("markScaleBars"), setup.Marks.ScaleBars);
  s->setValue(QStringLiteral("markCaption"), setup.Marks.Caption);
  s->endGroup();
  // The values are written out before Changed goes out, so a listener that calls LoadPageSetup
  // reads the new ones.
  s->sync();
  emit PageSetupChanges().Changed();
}

TPageSetup::TPageSetup(QWidget* owner)
  : QDialog(owner), Paper(new QComboBox(this)), PaperWidth(MmBox(MinPaperMm, MaxPaperMm, this)),
    PaperHeight(MmBox(MinPaperMm, MaxPaperMm, this)), Orientation(new QComboBox(this)), Margin(MmBox(0, 500, this)),
    Tile(new QRadioButton(QStringLiteral("True size, tiled over several pages when needed"), this)),
    Scale(new QRadioButton(QStringLiteral("Scaled down to fit one page"), this)),
    MarkFootprint(new QCheckBox(QStringLiteral("Where the mirror stands"), this)),
    MarkOrigin(new QCheckBox(QStringLiteral("Cross at the scene origin"), this)),
    MarkEye(new QCheckBox(QStringLiteral("Arrow towards the eye"), this)),
    MarkBars(new QCheckBox(QStringLiteral("Scale bars of 5 cm and 2 in"), this)),
    MarkCaption(new QCheckBox(QStringLiteral("Caption: scene, picture, painter, DPI"), this))
{
  setObjectName(QStringLiteral("PageSetup"));
  SetNames({{Paper, "Paper"},
            {PaperWidth, "PaperWidth"},
            {PaperHeight, "PaperHeight"},
            {Orientation, "Orientation"},
            {Margin, "Margin"},
            {Tile, "Tile"},
            {Scale, "Scale"},
            {MarkFootprint, "MarkFootprint"},
            {MarkOrigin, "MarkOrigin"},
            {MarkEye, "MarkEye"},
            {MarkBars, "MarkBars"},
            {MarkCaption, "MarkCaption"}});
  setWindowTitle(QStringLiteral("Page set-up"));
  // The shown text adds the size in millimetres; the item data is the bare name, which
  // PageSetup::Paper holds and SetSetup looks up with findData.
  for (const PaperName& p : PaperNames)
    Paper->addItem(QStringLiteral("%1 (%2 x %3 mm)").arg(QLatin1String(p.Name)).arg(p.WidthMm).arg(p.HeightMm),
                   QString::fromLatin1(p.Name));
  Paper->addItem(QStringLiteral("Custom size"), kCustom);
  Orientation->addItems(
    {QStringLiteral("Automatic: fewer pages"), QStringLiteral("Portrait"), QStringLiteral("Landscape")});

  auto* size = new QHBoxLayout;
  size->addWidget(PaperWidth);
  size->addWidget(new QLabel(QStringLiteral("x"), this));
  size->addWidget(PaperHeight);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Paper:"), Paper);
  form->addRow(QStringLiteral("Width x height:"), size);
  form->addRow(QStringLiteral("Orientation:"), Orientation);
  form->addRow(QStringLiteral("Margins:"), Margin);

  auto* fit = new QGroupBox(QStringLiteral("Size on paper"), this);
  auto* fitLayout = new QVBoxLayout(fit);
  fitLayout->addWidget(Tile);
  fitLayout->addWidget(Scale);
  auto* marks = new QGroupBox(QStringLiteral("Marks on the sheet"), this);
  auto* marksLayout = new QVBoxLayout(marks);
  for (QCheckBox* box : {MarkFootprint, MarkOrigin, MarkEye, MarkBars, MarkCaption})
    marksLayout->addWidget(box);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName(QStringLiteral("Buttons"));
  ConnectGuarded(buttons, &QDialogButtonBox::accepted, this, &TPageSetup::accept);
  ConnectGuarded(buttons, &QDialogButtonBox::rejected, this, &TPageSetup::reject);
  ConnectGuarded(Paper, &QComboBox::currentIndexChanged, this, &TPageSetup::PaperChanged);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(fit);
  layout->addWidget(marks);
  layout->addWidget(buttons);
  SetSetup(LoadPageSetup());
}

void TPageSetup::PaperChanged()
{
  // For a named paper the boxes are disabled and show its size, found through a temporary
  // PageSetup whose PaperMm resolves that name.
  const bool custom = Paper->currentData().toString() == kCustom;
  PaperWidth->setEnabled(custom);
  PaperHeight->setEnabled(custom);
  if (!custom) {
    PageSetup s;
    s.Paper = Paper->currentData().toString();
    PaperWidth->setValue(s.PaperMm().width());
    PaperHeight->setValue(s.PaperMm().height());
  }
}

void TPageSetup::SetSetup(const PageSetup& setup)
{
  const int paper = Paper->findData(setup.Paper);
  // The custom size goes into the boxes before the paper is chosen; PaperChanged then overwrites
  // it for a named paper and leaves it for Custom.
  PaperWidth->setValue(setup.CustomMm.width());
  PaperHeight->setValue(setup.CustomMm.height());
  // A paper name not in the list falls back to the first item.
  Paper->setCurrentIndex(paper < 0 ? 0 : paper);
  // Called by hand because setCurrentIndex emits nothing when the index does not change, e.g. when
  // the first item was already current, and the boxes would then keep stale values.
  PaperChanged();
  Orientation->setCurrentIndex(int(setup.Orientation));
  Margin->setValue(setup.MarginMm);
  Tile->setChecked(setup.Fit == PageFit::Tile);
  Scale->setChecked(setup.Fit == PageFit::Scale);
  MarkFootprint->setChecked(setup.Marks.Footprint);
  MarkOrigin->setChecked(setup.Marks.Origin);
  MarkEye->setChecked(setup.Marks.Eye);
  MarkBars->setChecked(setup.Marks.ScaleBars);
  MarkCaption->setChecked(setup.Marks.Caption);
}

PageSetup TPageSetup::Setup() const
{
  PageSetup s;
  s.Paper = Paper->currentData().toString();
  s.CustomMm = QSizeF(PaperWidth->value(), PaperHeight->value());
  s.Orientation = PageOrientation(Orientation->currentIndex());
  s.MarginMm = Margin->value();
  // Tile unless Scale is checked, so two unchecked buttons also give Tile.
  s.Fit = Scale->isChecked() ? PageFit::Scale : PageFit::Tile;
  s.Marks = MarkSwitches{MarkFootprint->isChecked(), MarkOrigin->isChecked(), MarkEye->isChecked(),
                         MarkBars->isChecked(), MarkCaption->isChecked()};
  // Throws on an unusable set-up, so no invalid PageSetup leaves this method.
  s.Check();
  return s;
}

void TPageSetup::accept()
{
  PageSetup setup;
  // Guarded returns false when Setup throws; the dialog then stays open and nothing is saved.
  if (!Guarded([&] { setup = Setup(); }))
    return;
  // Saving emits Changed, so every preview pane redraws with the new set-up.
  SavePageSetup(setup);
  QDialog::accept();
}
