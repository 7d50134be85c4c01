/*
 * Holds the scene view, the picture area, the menus, the status line and the undo history, and
 * owns the windows that work on the scene. Each menu command goes through AddItem into Act, which
 * runs the handler guarded and then Settle, which commits one undo step, redraws the scene and
 * refreshes title, status and preview. The picture area reaches the view through the callbacks set
 * in test; moves, wheel and pan only repaint and never commit. FreeScene deletes the dependent
 * windows before the view, and the destructor first cuts the history's signals.
 */
#include "ui/MainWindow.h"

#include "ui/QuickSetupDialog.h"

#include "anamorphosis/Anamorphosis.h"
#include "objects/Body.h"
#include "objects/Camera.h"  // used: the camera's Id, from its base
#include "objects/Kinds.h"
#include "ui/AboutBox.h"
#include "ui/DrawingOptions.h"
#include "ui/ErrorGuard.h"
#include "ui/OutputWindow.h"
#include "ui/OwnedWindow.h"
#include "ui/PagePreviewPane.h"
#include "ui/SceneDialogs.h"
#include "ui/SceneHistory.h"
#include "ui/SetupDialog.h"
#include "ui/StatusProgress.h"
#include "ui/View3DWindow.h"
#include "ui/ViewNavigation.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QUndoStack>

#include <cmath>

const QString MainOpenPicFilter = QStringLiteral(
  "Pictures (*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff)|*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff|"
  "Only Files   (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Symbols (*.ico)|*.ico|"
  "Encaps. Metafiles      (*.emf)|*.emf|Metafiles   (*.wmf)|*.wmf");

const QString EmptySceneHint =
  QStringLiteral("Create a camera, a mirror body and a plane from the Create menu, or open an example scene");

namespace {
constexpr int kImageWidth = SideViewWidth;
constexpr int kImageHeight = SideViewHeight;
constexpr Ext kStartZoom = StartZoom;
constexpr Ext kMinZoom = MinViewZoom;
constexpr Ext kMaxZoom = MaxViewZoom;
const QString kTitle = QStringLiteral("DuzEdo");
constexpr int kNoteMs = 15000;    // how long a note stays in the status line
constexpr int kAfterLoopMs = 50;  // how often a redraw waiting for a loop's end looks again
}  // namespace

TDuzEdo::TDuzEdo(QWidget* parent)
  : QMainWindow(parent), image_(new ImageView(kImageWidth, kImageHeight, this)), history_(new TSceneHistory(this))
{
  setObjectName(QStringLiteral("DuzEdo"));
  setWindowTitle(kTitle);
  image_->setObjectName(QStringLiteral("Image1"));
  setCentralWidget(image_);
  CreateMenus();
  CreateStatusLine();
  setAcceptDrops(true);
  // The picture area starts at its designed size; the window grows from there.
  image_->setFixedSize(kImageWidth, kImageHeight);
  // Not adjustSize: on a small screen it would squeeze the picture area to make room for the preview.
  resize(sizeHint());
  image_->setMinimumSize(120, 90);
  image_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  move(198, 130);
  // test creates the view on the picture area's back buffer and sets its callbacks; the history
  // connections and ResetHistory follow because the history is reset with that view.
  test();
  ConnectGuarded(&history_->Stack(), &QUndoStack::cleanChanged, this, &TDuzEdo::UpdateTitle);
  ConnectGuarded(&history_->Stack(), &QUndoStack::indexChanged, this, &TDuzEdo::UpdateTitle);
  ConnectGuarded(&history_->Stack(), &QUndoStack::canUndoChanged, Item("Undo1"), &QAction::setEnabled);
  ConnectGuarded(&history_->Stack(), &QUndoStack::canRedoChanged, Item("Redo1"), &QAction::setEnabled);
  // The stack signals only on a change, so the starting state is set here by hand.
  Item("Undo1")->setEnabled(false);
  Item("Redo1")->setEnabled(false);
  ResetHistory();
  UpdateStatus();
}

TDuzEdo::~TDuzEdo()
{
  // The history goes with the window's children, after this part of the window: it must not call back.
  history_->Stack().disconnect(this);
  // The scene windows and the view go before the progress display, while the window's members
  // still exist.
  FreeScene();
  progress_.reset();
}

TAnaOpt* TDuzEdo::AnaOpt() const { return anaOpt_; }
TZeichnenOpt* TDuzEdo::ZeichnenOpt() const { return zeichnenOpt_; }

// Finds any action among the window's descendants by object name; null when there is none.
QAction* TDuzEdo::Item(const char* name) const { return findChild<QAction*>(QLatin1String(name)); }

QAction* TDuzEdo::AddItem(QMenu* menu, const char* name, const QString& caption, void (TDuzEdo::*handler)(),
                          const QString& step)
{
  // The member function is wrapped in a function object, so both overloads take the same path into
  // Act.
  return AddItem(
    menu, name, caption, [this, handler] { (this->*handler)(); }, step);
}

QAction* TDuzEdo::AddItem(QMenu* menu, const char* name, const QString& caption, std::function<void()> handler,
                          const QString& step)
{
  auto* action = new QAction(caption, this);
  action->setObjectName(QLatin1String(name));
  // Act runs guarded inside ConnectGuarded's guard; step becomes the undo step's name, and an
  // empty one gives "Change".
  ConnectGuarded(action, &QAction::triggered, this, [this, handler, step] { Act(handler, step); });
  menu->addAction(action);
  return action;
}

namespace {
void Keys(QAction* action, const QList<QKeySequence>& keys, const QString& tip)
{
  action->setShortcuts(keys);
  // Window scope lets the keys work anywhere in the main window, also for the pop-up menu's
  // actions added to it.
  action->setShortcutContext(Qt::WindowShortcut);
  if (!tip.isEmpty())
    action->setToolTip(tip);
}
}  // namespace

void TDuzEdo::CreateMenus()
{
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  // The native menu bar would take the menus out of the window.
  bar->setNativeMenuBar(false);

  QMenu* datei = bar->addMenu(QStringLiteral("File "));
  datei->setObjectName(QStringLiteral("Datei1"));
  datei->setToolTipsVisible(true);
  Keys(AddItem(datei, "SzeneOeffnen1", QStringLiteral("Open scene ..."), &TDuzEdo::SzeneOeffnen1Click,
               QStringLiteral("Open scene")),
       {QKeySequence::Open}, QStringLiteral("Open a scene file (Ctrl+O)"));
  Keys(AddItem(datei, "SzeneSpeichern1", QStringLiteral("Save scene"), &TDuzEdo::SzeneSpeichern1Click),
       {QKeySequence::Save}, QStringLiteral("Save the scene to its file, or ask for one when it has none (Ctrl+S)"));
  Keys(AddItem(datei, "SzeneSpeichernUnter1", QStringLiteral("Save scene as ..."), &TDuzEdo::SzeneSpeichernUnter1Click),
       {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
       QStringLiteral("Save the scene to a file of another name (Ctrl+Shift+S)"));
  recentMenu_ = datei->addMenu(QStringLiteral("Recent scenes"));
  recentMenu_->setObjectName(QStringLiteral("RecentScenes1"));
  recentMenu_->setToolTipsVisible(true);
  recentMenu_->menuAction()->setToolTip(QStringLiteral("The scene files opened or saved last"));
  ConnectGuarded(recentMenu_, &QMenu::aboutToShow, this, &TDuzEdo::FillRecentMenu);
  // Filled once now so the submenu has entries from the start; the connection refreshes it each
  // time it opens.
  FillRecentMenu();
  AddItem(datei, "NewFromMirror1", QStringLiteral("New from mirror ..."), &TDuzEdo::NewFromMirror1Click)
    ->setToolTip(QStringLiteral("Set up a scene from the mirror you own, the eye and a picture, fitted to the page"));
  AddItem(datei, "Ende1", QStringLiteral("End "), &TDuzEdo::Ende1Click);

  QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
  edit->setObjectName(QStringLiteral("Edit1"));
  edit->setToolTipsVisible(true);
  Keys(AddItem(edit, "Undo1", QStringLiteral("Undo"), &TDuzEdo::Undo1Click), {QKeySequence::Undo},
       QStringLiteral("Take back the last change to the scene (Ctrl+Z)"));
  Keys(AddItem(edit, "Redo1", QStringLiteral("Redo"), &TDuzEdo::Redo1Click),
       {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
       QStringLiteral("Make the change taken back again (Ctrl+Shift+Z or Ctrl+Y)"));

  QMenu* erzeugen = bar->addMenu(QStringLiteral("Create  "));
  erzeugen->setObjectName(QStringLiteral("Erzeugen1"));
  for (const BodyKind& kind : BodyKinds()) {
    if (kind.SeparatorBefore)
      erzeugen->addSeparator()->setObjectName(QStringLiteral("N1"));
    AddItem(
      erzeugen, kind.MenuItem, QString::fromLatin1(kind.MenuCaption), [this, &kind] { CreateBody(kind); },
      QString::fromLatin1(kind.MenuStep));
  }
  erzeugen->addSeparator()->setObjectName(QStringLiteral("N2"));
  AddItem(erzeugen, "Anamorphose1", QStringLiteral("Anamorphose"), &TDuzEdo::Anamorphose1Click);

  QMenu* loeschen = bar->addMenu(QStringLiteral("Delete "));
  loeschen->setObjectName(QStringLiteral("Delete"));
  loeschen->setToolTipsVisible(true);
  Keys(AddItem(loeschen, "Object", QStringLiteral("Object"), &TDuzEdo::ObjektClick, QStringLiteral("Delete object")),
       {QKeySequence(Qt::Key_Delete)}, QStringLiteral("Delete the selected object (Del)"));
  AddItem(loeschen, "Anamorphose2", QStringLiteral("Anamorphose"), &TDuzEdo::Anamorphose2Click,
          QStringLiteral("Delete anamorphosis"));

  // A command straight on the menu bar.
  auto* eigenschaften = new QAction(QStringLiteral("Attributes   "), this);
  eigenschaften->setObjectName(QStringLiteral("Eigenschaften1"));
  // Connected by hand because AddItem adds to a menu; with no step given, the commit is named
  // "Change".
  ConnectGuarded(eigenschaften, &QAction::triggered, this, [this] { Act([this] { Eigenschaften1Click(); }); });
  bar->addAction(eigenschaften);

  QMenu* anamorphose = bar->addMenu(QStringLiteral("Anamorphose"));
  anamorphose->setObjectName(QStringLiteral("Anamorphose3"));
  anamorphose->setToolTipsVisible(true);
  Keys(AddItem(anamorphose, "Zeichnen1", QStringLiteral("Calculat"), &TDuzEdo::Zeichnen1Click),
       {QKeySequence(Qt::Key_F5)}, QStringLiteral("Calculate the anamorphosis and draw its print (F5)"));
  anamorphose->addSeparator()->setObjectName(QStringLiteral("N3"));
  AddItem(anamorphose, "NeuesBildladen1", QStringLiteral("Load new picture ..."), &TDuzEdo::NeuesBildladen1Click,
          QStringLiteral("Replace picture"));
  AddItem(anamorphose, "NeuesBildeinfgen1", QStringLiteral("Insert new picture "), &TDuzEdo::NeuesBildeinfgen1Click,
          QStringLiteral("Replace picture"));
  AddItem(anamorphose, "FitPage1", QStringLiteral("Fit to page"), &TDuzEdo::FitPage1Click,
          QStringLiteral("Fit to page"))
    ->setToolTip(QStringLiteral("The largest picture scale at which the sheet fits one page of Page set-up"));
  anamorphose->addSeparator()->setObjectName(QStringLiteral("N4"));
  AddItem(anamorphose, "View3D1", QStringLiteral("3-D view"), &TDuzEdo::View3D1Click);
  AddItem(
    anamorphose, "PageSetup1", QStringLiteral("Page set-up ..."), [this] { OpenPageSetup(this); }, QString());
  auto* preview = CreatePagePreview(*this, anamorphose);
  // The preview asks for its source each time: the view's anamorphosis (null without a scene) and
  // the scene's file name.
  preview->SetSource([this] { return view_ ? static_cast<tAnamorph*>(view_->Anamorph) : nullptr; },
                     [this] { return sceneFile_; });
  AddHelpMenu(bar, this);

  mainPop_ = new QMenu(this);
  mainPop_->setObjectName(QStringLiteral("MainPop"));
  mainPop_->setToolTipsVisible(true);
  Keys(AddItem(mainPop_, "ZoomIn1", QStringLiteral("Zoom+"), &TDuzEdo::ZoomIn1Click),
       {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)}, QStringLiteral("Zoom in (+, or the mouse wheel)"));
  Keys(AddItem(mainPop_, "Zoom1", QStringLiteral("Zoom-"), &TDuzEdo::Zoom1Click), {QKeySequence(Qt::Key_Minus)},
       QStringLiteral("Zoom out (-, or the mouse wheel)"));
  Keys(AddItem(mainPop_, "ZoomFit1", QStringLiteral("Zoom to fit"), &TDuzEdo::ZoomFit1Click),
       {QKeySequence(Qt::Key_Home)}, QStringLiteral("Show every object, the camera included (Home)"));
  // The pop-up menu is not always open: its keys belong to the window.
  addActions(mainPop_->actions());
}

void TDuzEdo::CreateStatusLine()
{
  QStatusBar* status = statusBar();
  status->setObjectName(QStringLiteral("StatusLine"));
  pointerLabel_ = new QLabel(this);
  pointerLabel_->setObjectName(QStringLiteral("PointerLabel"));
  pointerLabel_->setToolTip(QStringLiteral("The pointer's place in the scene: y to the right, z up, in cm"));
  selectedLabel_ = new QLabel(this);
  selectedLabel_->setObjectName(QStringLiteral("SelectedLabel"));
  selectedLabel_->setToolTip(
    QStringLiteral("The selected object; click again at the same place to select the next object there"));
  hintLabel_ = new QLabel(this);
  hintLabel_->setObjectName(QStringLiteral("HintLabel"));
  hintLabel_->setToolTip(QStringLiteral("What to do next"));
  progressBar_ = new QProgressBar(this);
  progressBar_->setObjectName(QStringLiteral("StatusProgress"));
  progressBar_->setToolTip(QStringLiteral("How far the calculation or painting has come"));
  progressBar_->setMaximumWidth(160);
  progressBar_->hide();
  // Normal widgets are hidden while ShowNote's message shows; the progress bar and pointer place
  // are permanent and stay. The hint gets the spare room.
  status->addWidget(selectedLabel_);
  status->addWidget(hintLabel_, 1);
  status->addPermanentWidget(progressBar_);
  status->addPermanentWidget(pointerLabel_);
}

IProgress* TDuzEdo::Progress(IProgress* inner)
{
  // Each call replaces the previous StatusProgress, so the returned pointer holds only until the
  // next call or the window's end.
  progress_ = std::make_unique<StatusProgress>(*progressBar_, inner);
  return progress_.get();
}

void TDuzEdo::Act(const std::function<void()>& action, const QString& step)
{
  // Settle runs whether or not the action failed, so whatever it changed before the error is
  // committed and drawn.
  Guarded(action);
  Settle(step);
}

void TDuzEdo::AfterChange(const QString& step) { Settle(step); }

// Every change ends here: one undo step for it, the whole scene drawn afresh (no
// half-erased outlines or stale display rays), and the title and status line.
void TDuzEdo::Settle(const QString& step)
{
  if (view_) {
    // A failed commit is shown by Guarded; a failed redraw is swallowed, and title, status and
    // repaint still follow.
    Guarded([&] { history_->Commit(step.isEmpty() ? QStringLiteral("Change") : step); });
    try {
      view_->Redraw();
    } catch (...) {
      // The action that failed has told the user already.
    }
  }
  UpdateTitle();
  UpdateStatus();
  image_->update();
  PreviewFollows(*this);
}

void TDuzEdo::RedrawLater()
{
  // redrawPending_ folds many requests into one queued redraw.
  if (redrawPending_)
    return;
  redrawPending_ = true;
  // A zero-delay timer runs after the events already queued; the flag is cleared first, so a
  // request made during the redraw queues a new one.
  QTimer::singleShot(0, this, [this] {
    redrawPending_ = false;
    if (!view_)
      return;
    // A loop letting the screen repaint reads the scene: it is drawn once the loop is done.
    if (ProgressScope::Running()) {
      // Looks again every 50 ms until the loop has ended.
      QTimer::singleShot(kAfterLoopMs, this, [this] { RedrawLater(); });
      return;
    }
    try {
      view_->Redraw();
    } catch (...) {
      // Drawn as far as it goes; the error was told when it happened.
    }
    image_->update();
    PreviewFollows(*this);
  });
}

void TDuzEdo::ResetHistory()
{
  history_->Reset(view_.get());
  UpdateTitle();
}

void TDuzEdo::UpdateTitle()
{
  // Example: a file named mirror.txt with unsaved changes gives "mirror.txt* - DuzEdo"; no file
  // and no change give just "DuzEdo".
  const bool changed = view_ && !history_->Stack().isClean();
  if (sceneFile_.isEmpty() && !changed) {
    setWindowTitle(kTitle);
  } else {
    const QString name = sceneFile_.isEmpty() ? QStringLiteral("untitled") : QFileInfo(sceneFile_).fileName();
    setWindowTitle(name + (changed ? QStringLiteral("*") : QString()) + QStringLiteral(" - ") + kTitle);
  }
  const QUndoStack& stack = history_->Stack();
  // The command's name follows, as "Undo Drag" after a drag.
  Item("Undo1")->setText(stack.canUndo() ? QStringLiteral("Undo %1").arg(stack.undoText()) : QStringLiteral("Undo"));
  Item("Redo1")->setText(stack.canRedo() ? QStringLiteral("Redo %1").arg(stack.redoText()) : QStringLiteral("Redo"));
}

void TDuzEdo::UpdateStatus()
{
  if (!view_) {
    selectedLabel_->setText(QStringLiteral("No scene"));
    hintLabel_->clear();
    return;
  }
  selectedLabel_->setText(view_->Selected ? QStringLiteral("Selected: ") + ObjectName(*view_->Selected)
                                          : QStringLiteral("Nothing selected"));
  // The hint shows only while the scene has no first object.
  hintLabel_->setText(view_->First ? QString() : EmptySceneHint);
  // In an empty scene there is nothing to select: the hint gets the room.
  selectedLabel_->setVisible(view_->First != nullptr);
}

void TDuzEdo::ShowPointer(int x, int y)
{
  if (!view_)
    return;
  const tViewOpt& v = *view_->ViewOpt;
  // The pixel is turned into scene coordinates and shown with two decimals.
  pointerLabel_->setText(
    QStringLiteral("y %1 cm, z %2 cm")
      .arg(QString::number(double(SceneY(v, x)), 'f', 2), QString::number(double(SceneZ(v, y)), 'f', 2)));
}

void TDuzEdo::test()
{
  // The canvas draws into image_'s buffer; resizeEvent assigns a new buffer in place, so this
  // pointer stays valid.
  canvas_.SetImage(&image_->Image());
  // The view's width and height start at the buffer's; OnResized keeps them in step afterwards.
  view_ = std::make_unique<tView>(&canvas_, 0.0L, 0.0L, kStartZoom, image_->Image().width(), image_->Image().height());
  view_->OnRedrawn = [this] { image_->update(); };
  Guarded([this] { view_->Redraw(); });
  image_->update();
  canvas_.SetBrushStyle(TBrushStyle::Clear);
  image_->OnMouseDown = [this](int x, int y) {
    Act([&] {
      if (view_)
        view_->MouseDown(x, y);
    });
  };
  image_->OnMouseUp = [this](int x, int y) {
    // The release ends a drag, so its undo step is named "Drag".
    Act(
      [&] {
        if (view_)
          view_->MouseUp(x, y);
      },
      QStringLiteral("Drag"));
    // Called after each event, so the note appears while dragging and is cleared once the object
    // gives none.
    ShowDragNote();
  };
  // A move shows the drag's preview on top of the scene: no full redraw after it.
  image_->OnMouseMove = [this](int x, int y) {
    Guarded([&] {
      if (view_)
        view_->MouseMove(x, y);
    });
    image_->update();
    ShowPointer(x, y);
    ShowDragNote();
  };
  image_->OnContextMenu = [this](QPoint at) { mainPop_->popup(at); };
  image_->OnLeave = [this] { pointerLabel_->clear(); };
  // The canvas follows the window; zoom and centre stay.
  image_->OnResized = [this](int w, int h) {
    if (!view_)
      return;
    view_->ViewOpt->Width = w;
    view_->ViewOpt->Height = h;
    // While a progress loop runs, the redraw waits for its end.
    if (ProgressScope::Running())
      RedrawLater();
    else
      Guarded([this] { view_->Redraw(); });
  };
  image_->OnWheel = [this](int x, int y, int steps) {
    Guarded([&] {
      // Each wheel step zooms by the square root of 2 about the pointer: two steps away double the
      // zoom, one step toward multiplies it by about 0.707.
      if (view_)
        ZoomAbout(*view_, x, y, std::pow(2.0L, Ext(steps) / 2));
    });
    image_->update();
    ShowPointer(x, y);
  };
  image_->OnPan = [this](int dx, int dy) {
    Guarded([&] {
      if (view_)
        PanBy(*view_, dx, dy);
    });
    image_->update();
  };
}

// The windows that refer to the scene go before it.
void TDuzEdo::FreeScene()
{
  // The windows holding the view are deleted first; delete on a null pointer does nothing.
  delete view3d_;
  delete anaOpt_;
  delete zeichnenOpt_;
  view_.reset();
}

void TDuzEdo::quir() { FreeScene(); }

void TDuzEdo::closeEvent(QCloseEvent* event)
{
  bool may = true;
  // When asking fails with an error, may stays true and the window closes.
  Guarded([&] { may = MayDiscardChanges(QStringLiteral("closing the program")); });
  if (!may) {
    event->ignore();
    return;
  }
  // The scene is freed and the history reset to no view before the close is accepted.
  quir();
  ResetHistory();
  event->accept();
  EndMessageLoop();
}

// Only a running loop is told to end. Told without one (the windows driven directly,
// as the tests do), Qt keeps the request for the next loop to start: a modal
// dialog's, which would then close the moment it opens.
void TDuzEdo::EndMessageLoop()
{
  if (QThread::currentThread()->loopLevel() > 0)
    QCoreApplication::exit(0);
}

void TDuzEdo::Undo1Click()
{
  // Undo and redo are applied only while there is a scene.
  if (view_)
    history_->Stack().undo();
}

void TDuzEdo::Redo1Click()
{
  if (view_)
    history_->Stack().redo();
}

void TDuzEdo::ZoomFit1Click()
{
  if (view_)
    ZoomToFit(*view_);
}

void TDuzEdo::CreateBody(const BodyKind& kind)
{
  if (view_)
    view_->AddObject(kind.Make());
}

void TDuzEdo::Anamorphose1Click()
{
  if (!view_)
    return;
  ReplaceOwned(anaOpt_, this, view_.get());
  // An anamorphosis already in the scene is shown for editing.
  if (const tAnamorph* a = AnamorphOf(*view_))
    anaOpt_->ShowAnamorph(*a);
  // After the dialog's own OK: the new anamorphosis is one undo step.
  ConnectGuarded(anaOpt_.data(), &TAnaOpt::OKPressed, this,
                 [this] { AfterChange(QStringLiteral("Set up anamorphosis")); });
  anaOpt_->show();
}

void TDuzEdo::ObjektClick()
{
  if (!view_ || !view_->Selected)
    return;
  QString role;
  // A selected camera, mirror or paper of the anamorphosis takes the anamorphosis with it first,
  // and the windows that show it are closed; role names the part for the note.
  if (tAnamorph* a = AnamorphOf(*view_)) {
    const int id = view_->Selected->Id;
    role = a->Camera && id == a->Camera->Id   ? QStringLiteral("camera")
           : a->Mirror && id == a->Mirror->Id ? QStringLiteral("mirror")
           : a->Paper && id == a->Paper->Id   ? QStringLiteral("paper")
                                              : QString();
    if (!role.isEmpty()) {
      view_->RemoveObject(a);
      CloseSceneWindows();
    }
  }
  // Removing the anamorphosis may have left nothing selected, so the selection is checked again.
  if (!view_->Selected)
    return;
  // The name is read before removal, as the object is gone afterwards.
  const QString name = ObjectName(*view_->Selected);
  view_->RemoveObject(view_->Selected);
  if (!role.isEmpty())
    ShowNote(QStringLiteral("%1 was the anamorphosis's %2: the anamorphosis was deleted with it. Edit > Undo "
                            "(Ctrl+Z) brings both back.")
               .arg(name, role));
}

void TDuzEdo::Anamorphose2Click()
{
  if (view_ && view_->Anamorph) {
    view_->RemoveObject(view_->Anamorph);
    CloseSceneWindows();
  }
}

void TDuzEdo::ShowNote(const QString& note) { statusBar()->showMessage(note, kNoteMs); }

// A drag that kept a value says why while it goes on and once it ends.
void TDuzEdo::ShowDragNote()
{
  const tRayObject* o = view_ ? view_->Selected : nullptr;
  // Only bodies carry a drag note; the anamorphosis gives none.
  const QString note = o && o->Kind != okAnamorph ? static_cast<const tBody*>(o)->DragNote : QString();
  if (!note.isEmpty())
    ShowNote(note);
  else if (!dragNote_.isEmpty() && statusBar()->currentMessage() == dragNote_)
    statusBar()->clearMessage();
  dragNote_ = note;
}

void TDuzEdo::Eigenschaften1Click()
{
  if (view_ && view_->Selected)
    view_->Selected->ShowProperties();
}

void TDuzEdo::Zeichnen1Click()
{
  tAnamorph* a = view_ ? AnamorphOf(*view_) : nullptr;
  if (!a)
    return;
  // Calculated once; the progress task lasts exactly as long as the calculation.
  if (!a->Calculated) {
    const ProgressTask task(QStringLiteral("Tracing one ray per picture corner point"));
    a->Calculate();
  }
  // Each call makes a fresh options window that replaces the previous one.
  TZeichnenOpt* options = NewZeichnenOpt();
  options->SetAnamorph(a);
  options->show();
}

TZeichnenOpt* TDuzEdo::NewZeichnenOpt() { return ReplaceOwned(zeichnenOpt_, this, view_.get()); }

void TDuzEdo::NeuesBildladen1Click()
{
  if (view_)
    LoadNewPicture(*view_);
}

void TDuzEdo::NeuesBildeinfgen1Click()
{
  if (view_)
    InsertNewPicture(*view_);
}

// The print of the last output window lies on the paper when it is of the scene's anamorphosis.
void TDuzEdo::View3D1Click()
{
  if (!view_)
    return;
  const TBitmap* print = nullptr;
  const PrintPlacement* placement = nullptr;
  const TAusgabe* output = zeichnenOpt_ ? zeichnenOpt_->Ausgabe.data() : nullptr;
  // The print is passed only when the output window exists, shows the scene's current anamorphosis
  // and holds a picture.
  if (output && view_->Anamorph && output->Anamorph() == view_->Anamorph && !output->Picture().Empty()) {
    print = &output->Picture();
    placement = &output->Placement();
  }
  ReplaceOwned(view3d_, this, view_.get(), print, placement);
  view3d_->show();
}

void TDuzEdo::SetZoom(Ext zoom)
{
  // A zoom outside the range is ignored but the scene is still redrawn; doubling near MaxViewZoom
  // leaves the zoom as it was.
  if (MinViewZoom <= zoom && zoom <= MaxViewZoom)
    view_->ViewOpt->Zoom = zoom;
  view_->Redraw();
}

void TDuzEdo::ZoomIn1Click()
{
  // Zoom in doubles and zoom out halves, both checked by SetZoom.
  if (view_)
    SetZoom(Ext(view_->ViewOpt->Zoom) * 2);
}

void TDuzEdo::Zoom1Click()
{
  if (view_)
    SetZoom(Ext(view_->ViewOpt->Zoom) * 0.5L);
}
