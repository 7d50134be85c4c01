#pragma once
// The page set-up dialog "Page set-up": paper, orientation, margins, tile or
// scale, and which marks go on the sheet. The choices are remembered between runs.

#include "sheet/PageLayout.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QRadioButton;
class QSettings;

// Tells every window that shows pages when a page set-up was kept.
class TPageSetupChanges : public QObject {
  Q_OBJECT
signals:
  void Changed();
};
TPageSetupChanges& PageSetupChanges();

// Where the choices are kept; tests point it at a file of their own.
void SetPageSettingsFile(const QString& iniFile);
PageSetup LoadPageSetup();
void SavePageSetup(const PageSetup& setup);

class TPageSetup : public QDialog {
  Q_OBJECT
public:
  explicit TPageSetup(QWidget* owner = nullptr);

  // Shows setup in the controls.
  void SetSetup(const PageSetup& setup);
  // The controls' choices; refuses a bad one (EUserError naming it).
  PageSetup Setup() const;
  // OK: checks, keeps the choices, closes; a bad choice is shown and the dialog stays.
  void accept() override;

private:
  QComboBox* Paper;
  QDoubleSpinBox* PaperWidth;
  QDoubleSpinBox* PaperHeight;
  QComboBox* Orientation;
  QDoubleSpinBox* Margin;
  QRadioButton* Tile;
  QRadioButton* Scale;
  QCheckBox* MarkFootprint;
  QCheckBox* MarkOrigin;
  QCheckBox* MarkEye;
  QCheckBox* MarkBars;
  QCheckBox* MarkCaption;

  void PaperChanged();
};
