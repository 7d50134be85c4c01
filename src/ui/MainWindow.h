#pragma once
// The main window "DuzEdo": the side view of the scene, the main menu and the
// picture area's pop-up menu. It owns the scene, the set-up dialog and the
// drawing options window.

#include "platform/Services.h"
#include "scene/View.h"
#include "ui/ImageView.h"
#include "ui/SceneFileOwner.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

struct BodyKind;
class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class TAnaOpt;
class TQuickSetup;
class TView3DWindow;
class TSceneHistory;
class TZeichnenOpt;

// The hint the status line shows while the scene is empty.
extern const QString EmptySceneHint;

// The main window's open-picture filter ("Load new picture ...").
extern const QString MainOpenPicFilter;

class TDuzEdo : public QMainWindow, public ISceneFileOwner {
  Q_OBJECT
public:
  explicit TDuzEdo(QWidget* parent = nullptr);
  ~TDuzEdo() override;

  tView* View() const { return view_.get(); }
  ImageView* Image1() const { return image_; }
  QMenu* MainPop() const { return mainPop_; }
  TAnaOpt* AnaOpt() const;
  TZeichnenOpt* ZeichnenOpt() const;
  // A menu item by its component name ("Kugel1", "ZoomIn1", ...).
  QAction* Item(const char* name) const;

  // Frees the current drawing options window (with its output windows) and makes a
  // fresh hidden one; "Calculat" and the start-up use it.
  TZeichnenOpt* NewZeichnenOpt();

  // Runs a user action in the error guard, records the change it made as one undo
  // step named step, and redraws the whole scene afterwards.
  void Act(const std::function<void()>& action, const QString& step = QString());
  // After a change made elsewhere (a properties window's OK): record it and redraw.
  void AfterChange(const QString& step);
  // A full redraw once the present event is done (after a message box).
  void RedrawLater();

  TSceneHistory& History() const { return *history_; }
  // The scene file last opened or saved; empty for a new scene.
  const QString& SceneFile() const { return sceneFile_; }
  QString SceneFileName() const override { return sceneFile_; }
  // The status line's parts: pointer position, selected object, hint.
  QLabel* PointerLabel() const { return pointerLabel_; }
  QLabel* SelectedLabel() const { return selectedLabel_; }
  QLabel* HintLabel() const { return hintLabel_; }
  QMenu* RecentMenu() const { return recentMenu_; }

  // Opens a scene file (asking first about unsaved changes) and frames it.
  void OpenSceneFile(const QString& fileName);
  // A dropped or given file: a scene is opened, a picture becomes the anamorphosis's picture.
  void TakeFile(const QString& fileName);
  // False when the user calls off; doing names the action ("opening another scene").
  bool MayDiscardChanges(const QString& doing);
  // After the scene was replaced by an opened (fileName) or a new one (no name): the
  // windows of the old scene close and the undo history starts over.
  void SceneReplaced(const QString& fileName);
  // Closes the windows that show the scene's print: output windows, eye views, 3-D views.
  void CloseSceneWindows();

  // The progress of long loops, shown in the status line too, with a busy cursor;
  // inner (the "Calculate" window) is told as well.
  IProgress* Progress(IProgress* inner);
  QProgressBar* ProgressBar() const { return progressBar_; }

  // The scene files opened or saved last, newest first (kept between runs).
  static QStringList RecentScenes();
  static void ClearRecentScenes();

  // The handlers of the menu tree.
  void SzeneOeffnen1Click();
  void SzeneSpeichern1Click();
  void SzeneSpeichernUnter1Click();
  void Ende1Click();
  // The Create menu's items: one for each row of the table of kinds.
  void CreateBody(const BodyKind& kind);
  void Anamorphose1Click();
  void ObjektClick();
  void Anamorphose2Click();
  void Eigenschaften1Click();
  void Zeichnen1Click();
  void NeuesBildladen1Click();
  void NeuesBildeinfgen1Click();
  void View3D1Click();
  // File > "New from mirror ...": the quick set-up dialog; its OK replaces the scene.
  void NewFromMirror1Click();
  // Anamorphose > "Fit to page": the largest picture scale whose sheet fits one page.
  void FitPage1Click();
  TQuickSetup* QuickSetup() const;
  void ZoomIn1Click();
  void Zoom1Click();
  void ZoomFit1Click();
  void Undo1Click();
  void Redo1Click();

protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void test();  // the create event: makes the scene on the picture area
  void quir();  // the closing event: frees the scene
  void FreeScene();
  void EndMessageLoop();
  void CreateMenus();
  QAction* AddItem(QMenu* menu, const char* name, const QString& caption, void (TDuzEdo::*handler)(),
                   const QString& step = QString());
  QAction* AddItem(QMenu* menu, const char* name, const QString& caption, std::function<void()> handler,
                   const QString& step);
  void CreateStatusLine();
  void SetZoom(Ext zoom);
  void Settle(const QString& step);
  void UpdateTitle();
  void UpdateStatus();
  void ShowPointer(int x, int y);
  // Save writes to the scene's file (asking for a name only when it has none); SaveAs asks.
  bool Save();
  bool SaveAs();
  void SaveTo(const QString& name);
  void ShowNote(const QString& note);
  void ShowDragNote();
  void AddRecent(const QString& fileName);
  void FillRecentMenu();
  void ResetHistory();

  ImageView* image_;
  QMenu* mainPop_ = nullptr;
  TCanvas canvas_;
  std::unique_ptr<tView> view_;
  QPointer<TAnaOpt> anaOpt_;
  QPointer<TZeichnenOpt> zeichnenOpt_;
  QPointer<TView3DWindow> view3d_;
  QPointer<TQuickSetup> quickSetup_;
  QString sceneFile_;  // the scene file last opened or saved: where the scene dialogs start
  TSceneHistory* history_;
  QLabel* pointerLabel_ = nullptr;
  QLabel* selectedLabel_ = nullptr;
  QLabel* hintLabel_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  std::unique_ptr<IProgress> progress_;
  bool redrawPending_ = false;
  QString dragNote_;  // the note of the drag going on, shown in the status line
};
