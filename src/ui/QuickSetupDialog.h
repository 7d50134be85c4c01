#pragma once
// "New from mirror ...": the quick set-up as a dialog. From the mirror's kind and
// size, glass or mirror, the eye and the picture it makes an ordinary scene with the
// picture fitted to the page set-up's paper.

#include "app/QuickSetup.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TQuickSetup : public QDialog {
  Q_OBJECT
public:
  // View must outlive the dialog.
  TQuickSetup(QWidget* owner, tView* View);

  // The fields read and checked; raises EUserError naming a bad one.
  QuickMirror Mirror() const;
  // Chooses the picture file (the open-picture dialog).
  void ChoosePicture();
  // Makes the scene, says what was fitted and closes; a bad field keeps the dialog open.
  void accept() override;

  tView* View;
  QString PictureFile;
  QString Result;  // what the last OK fitted

signals:
  // OK has made the new scene.
  void SceneMade();

private:
  QComboBox* Kind;
  QLineEdit* Radius;
  QLineEdit* Height;
  QLineEdit* Radii;
  QCheckBox* Glass;
  QLineEdit* Index;
  QLineEdit* EyeDistance;
  QLineEdit* EyeHeight;
  QPushButton* Picture;
  QLabel* PictureName;

  void KindChanged();
};
