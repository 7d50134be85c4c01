#pragma once
// The drawing options window "DrawOpt    ": painter and resolution for the print
// of one anamorphosis. "Calculat" makes a fresh one each time; it opens with the
// painter, resolution and picture pixels of the last print (kept between runs),
// or the fine painter at 300 DPI before the first.

#include "platform/Properties.h"
#include "scene/View.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class TAusgabe;
class tAnamorph;
class tPainter;

class TZeichnenOpt : public QDialog {
  Q_OBJECT
public:
  // The main window owns it; View must outlive it.
  TZeichnenOpt(QWidget* owner, tView* View);
  ~TZeichnenOpt() override;

  void SetAnamorph(tAnamorph* anamorph) { Anamorph = anamorph; }

  void OKClick();
  void AbbrechenClick();
  // Esc works like Cancel.
  void reject() override;

  tAnamorph* Anamorph = nullptr;      // not owned; dropped when it leaves the scene
  std::unique_ptr<tPainter> Painter;  // the painter of the OK being carried out
  QPointer<TAusgabe> Ausgabe;         // the output window of the last OK (owned by this window)

  // The window's controls, from one table as the properties windows' (tests find them by name).
  static std::vector<ControlSpec> Controls();

  // Forgets the choices of earlier prints: the next window opens with the first choice.
  static void ForgetChoices();

private:
  void ShowRememberedChoices();
  void RememberChoices() const;

  QComboBox* PainterKind;
  QLineEdit* ResVal;
  QComboBox* Pixels;  // "Picture pixels": Sharp or Smooth, for the fine painter
  tView* view_;
  tView::RemovalSubscription listener_;
};
