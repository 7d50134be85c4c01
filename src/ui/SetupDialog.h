#pragma once
// The set-up dialog "AnaOpt": camera, mirror, paper, picture and kind of a new
// anamorphosis. Not modal: the user selects objects in the side view meanwhile.

#include "platform/Bitmap.h"
#include "platform/Properties.h"
#include "scene/View.h"

#include <QDialog>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class tAnamorph;

// The set-up dialog's open-picture filter.
extern const QString AnaOptOpenPicFilter;

// The names of the kinds in the dialog's labels; empty for a kind without one.
QString AnaOptKindName(int kind);

class TAnaOpt : public QDialog {
  Q_OBJECT
public:
  // The main window owns the dialog; View must outlive it.
  TAnaOpt(QWidget* owner, tView* View);
  ~TAnaOpt() override;

  void KameraClick();
  void SpiegelClick();
  void PapierClick();
  void LoadPicClick();
  void InsPicClick();
  void AnaTypChange();
  void Button1Click();
  void Button2Click();
  // "Fit to page": the largest picture scale at which the sheet fits one page; shown
  // in the scale field and said.
  void FitPageClick();

  // Esc works like Cancel.
  void reject() override;

  // Fills the dialog with an anamorphosis of the scene, so OK replaces it with the edited one.
  void ShowAnamorph(const tAnamorph& anamorph);
  // A picture file chosen (or dropped on the main window): named and shown at once.
  void TakePicture(const QString& fileName);

  // The dialog's controls, from one table as the properties windows' (tests find them by name).
  static std::vector<ControlSpec> Controls();

  tView* View;
  QString PicName;
  tRayObject* CameraObj = nullptr;
  tRayObject* MirrorObj = nullptr;
  tRayObject* PaperObj = nullptr;
  // The shown anamorphosis's own picture, kept when it came from the clipboard
  // (the clipboard may hold something else by now); a new choice drops it.
  TBitmap KeptPicture;
  bool KeepPicture = false;

signals:
  // OK was pressed, after the dialog has acted on it.
  void OKPressed();

private:
  QPushButton* Kamera;
  QPushButton* Spiegel;
  QPushButton* Papier;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QPushButton* InsPic;
  QPushButton* LoadPic;
  QComboBox* AnaTyp;
  QLabel* Label4;
  QLineEdit* IoRVal;
  QPushButton* Button1;
  QPushButton* Button2;
  QLabel* PicThumb;  // a small picture of the chosen picture
  QLabel* PicLabel;  // the chosen picture's name
  QLineEdit* ScaleVal;
  QLineEdit* ShiftXVal;
  QLineEdit* ShiftYVal;
  QLineEdit* HeightVal;
  QPushButton* FitPage;

  // The anamorphosis the choices describe, after the checks of OK (each failed one
  // said); null when one failed.
  std::unique_ptr<tAnamorph> MakeAnamorph();

  void ShowPicture();
  void Choose(QLabel* label, tRayObject*& choice);
  void Forget(tRayObject* removed);
  tView::RemovalSubscription listener_;
};
