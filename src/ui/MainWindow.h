#pragma once
// The main window "DuzEdo": the side view of the scene, the main menu and the
// picture area's pop-up menu. It owns the scene, the set-up dialog and the
// drawing options window.

#include "geometry/View.h"
#include "ui/ImageView.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class TAnaOpt;
class TView3DWindow;
class TZeichnenOpt;

// The main window's open-picture filter ("Load new picture ...").
extern const QString MainOpenPicFilter;

class TDuzEdo : public QMainWindow {
  Q_OBJECT
public:
  explicit TDuzEdo(QWidget* parent = nullptr);
  ~TDuzEdo() override;

  tView* View() const { return view_.get(); }
  ImageView* Image1() const { return image_; }
  QMenu* MainPop() const { return mainPop_; }
  TAnaOpt* AnaOpt() const;
  TZeichnenOpt* ZeichnenOpt() const;
  // The scene file last opened or saved; empty before.
  const QString& SceneFile() const { return sceneFile_; }
  // A menu item by its component name ("Kugel1", "ZoomIn1", ...).
  QAction* Item(const char* name) const;

  // Frees the current drawing options window (with its output windows) and makes a
  // fresh hidden one; "Calculat" and the start-up use it.
  TZeichnenOpt* NewZeichnenOpt();

  // Runs a user action in the error guard and shows the canvas afterwards.
  void Act(const std::function<void()>& action);

  // The handlers of the menu tree.
  void SzeneOeffnen1Click();
  void SzeneSpeichern1Click();
  void Ende1Click();
  void Zylinder1Click();
  void Kegel1Click();
  void Kugel1Click();
  void Ellipsoid1Click();
  void Ebene1Click();
  void Kamera1Click();
  void Anamorphose1Click();
  void ObjektClick();
  void Anamorphose2Click();
  void Eigenschaften1Click();
  void Zeichnen1Click();
  void NeuesBildladen1Click();
  void NeuesBildeinfgen1Click();
  void View3D1Click();
  void ZoomIn1Click();
  void Zoom1Click();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void test();  // the create event: makes the scene on the picture area
  void quir();  // the closing event: frees the scene
  void FreeScene();
  void CreateMenus();
  QAction* AddItem(QMenu* menu, const char* name, const QString& caption, void (TDuzEdo::*handler)());
  void SetZoom(Ext zoom);

  ImageView* image_;
  QMenu* mainPop_ = nullptr;
  TCanvas canvas_;
  std::unique_ptr<tView> view_;
  QPointer<TAnaOpt> anaOpt_;
  QPointer<TZeichnenOpt> zeichnenOpt_;
  QPointer<TView3DWindow> view3d_;
  QString sceneFile_;  // the scene file last opened or saved: where the scene dialogs start
};
