// The main window's scene files: opening, saving, the recent scenes, files dropped
// on the window, and what goes with a scene when another takes its place.

#include "anamorphosis/Anamorphosis.h"
#include "app/SceneFile.h"
#include "objects/Camera.h"  // used: the camera's Changed, from its base
#include "platform/Bitmap.h"
#include "ui/DrawingOptions.h"
#include "ui/ErrorGuard.h"
#include "ui/MainWindow.h"
#include "ui/OutputWindow.h"
#include "ui/SceneDialogs.h"
#include "ui/SceneHistory.h"
#include "ui/SetupDialog.h"
#include "ui/View3DWindow.h"
#include "ui/ViewNavigation.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QUrl>

namespace {
constexpr int kMostRecent = 8;
const QString kRecentKey = QStringLiteral("recentScenes");

bool IsSceneFile(const QString& name)
{
  return QFileInfo(name).suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0;
}

QSettings Settings() { return QSettings(QStringLiteral("Catoptric"), QStringLiteral("Catoptric")); }
}  // namespace

bool TDuzEdo::MayDiscardChanges(const QString& doing)
{
  if (!view_ || history_->Stack().isClean())
    return true;
  const QString question = QStringLiteral("The scene has changes that are not saved. Save them before %1?").arg(doing);
  switch (GetSceneDialogs().AskToSave(question)) {
  case SaveAnswer::Save: return Save();
  case SaveAnswer::Discard: return true;
  case SaveAnswer::Cancel: break;
  }
  return false;
}

// Every window that refers to objects of the scene listens for their removal, so
// the old scene may go; OpenScene touches nothing when the file is bad.
void TDuzEdo::SzeneOeffnen1Click()
{
  if (!view_ || !MayDiscardChanges(QStringLiteral("opening another scene")))
    return;
  QString name = sceneFile_;
  if (!GetSceneDialogs().OpenSceneFile(name))
    return;
  OpenSceneFile(name);
}

void TDuzEdo::OpenSceneFile(const QString& name)
{
  if (!view_)
    return;
  try {
    OpenScene(*view_, name);
  } catch (...) {
    // A recent scene that is gone leaves the list.
    if (!QFileInfo::exists(name)) {
      QStringList recent = RecentScenes();
      recent.removeAll(name);
      Settings().setValue(kRecentKey, recent);
    }
    throw;
  }
  ZoomToFit(*view_);
  SceneReplaced(name);
  AddRecent(name);
}

// Undo never reaches into the scene before, whose file name is gone; the windows
// that showed that scene's print go with it.
void TDuzEdo::SceneReplaced(const QString& fileName)
{
  CloseSceneWindows();
  sceneFile_ = fileName;
  ResetHistory();
  UpdateStatus();
}

void TDuzEdo::CloseSceneWindows()
{
  delete view3d_;
  // The output windows, with their eye views and 3-D views, belong to the drawing options;
  // those keep their values and say, when asked, that the anamorphosis is gone.
  if (zeichnenOpt_) {
    zeichnenOpt_->hide();
    for (TAusgabe* output : zeichnenOpt_->findChildren<TAusgabe*>(Qt::FindDirectChildrenOnly))
      delete output;
  }
}

void TDuzEdo::SzeneSpeichern1Click() { Save(); }
void TDuzEdo::SzeneSpeichernUnter1Click() { SaveAs(); }

bool TDuzEdo::Save()
{
  if (!view_)
    return false;
  if (sceneFile_.isEmpty())
    return SaveAs();
  SaveTo(sceneFile_);
  return true;
}

bool TDuzEdo::SaveAs()
{
  if (!view_)
    return false;
  QString name = sceneFile_;
  if (!GetSceneDialogs().SaveSceneFile(name))
    return false;
  SaveTo(name);
  return true;
}

void TDuzEdo::SaveTo(const QString& name)
{
  SaveScene(*view_, name);
  sceneFile_ = name;
  history_->Commit(QStringLiteral("Change"));
  history_->Stack().setClean();
  AddRecent(name);
}

void TDuzEdo::Ende1Click()
{
  if (!MayDiscardChanges(QStringLiteral("ending")))
    return;
  FreeScene();
  ResetHistory();
  EndMessageLoop();
}

QStringList TDuzEdo::RecentScenes() { return Settings().value(kRecentKey).toStringList(); }

void TDuzEdo::ClearRecentScenes() { Settings().remove(kRecentKey); }

void TDuzEdo::AddRecent(const QString& fileName)
{
  const QString name = QFileInfo(fileName).absoluteFilePath();
  QStringList recent = RecentScenes();
  recent.removeAll(name);
  recent.prepend(name);
  while (recent.size() > kMostRecent)
    recent.removeLast();
  Settings().setValue(kRecentKey, recent);
  FillRecentMenu();
}

void TDuzEdo::FillRecentMenu()
{
  recentMenu_->clear();
  const QStringList recent = RecentScenes();
  for (const QString& name : recent) {
    QAction* a = recentMenu_->addAction(QFileInfo(name).fileName());
    a->setToolTip(name);
    ConnectGuarded(a, &QAction::triggered, this, [this, name] {
      Act(
        [&] {
          if (MayDiscardChanges(QStringLiteral("opening another scene")))
            OpenSceneFile(name);
        },
        QStringLiteral("Open scene"));
    });
  }
  recentMenu_->setEnabled(!recent.isEmpty());
}

void TDuzEdo::TakeFile(const QString& fileName)
{
  if (!view_)
    return;
  if (IsSceneFile(fileName)) {
    if (MayDiscardChanges(QStringLiteral("opening another scene")))
      OpenSceneFile(fileName);
    return;
  }
  // A picture: the anamorphosis's new picture, or the set-up dialog's choice.
  if (tAnamorph* a = AnamorphOf(*view_)) {
    TBitmap picture;
    picture.LoadFromFile(fileName);
    a->SetPicture(picture);
    a->PictureFile = fileName;
    if (a->Camera)
      a->Camera->Changed = true;
    return;
  }
  if (!anaOpt_)
    Anamorphose1Click();
  anaOpt_->TakePicture(fileName);
  anaOpt_->show();
}

void TDuzEdo::dragEnterEvent(QDragEnterEvent* event)
{
  const QList<QUrl> urls = event->mimeData()->urls();
  if (!urls.isEmpty() && urls.front().isLocalFile())
    event->acceptProposedAction();
}

void TDuzEdo::dropEvent(QDropEvent* event)
{
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.front().isLocalFile())
    return;
  const QString name = urls.front().toLocalFile();
  event->acceptProposedAction();
  Act([&] { TakeFile(name); }, IsSceneFile(name) ? QStringLiteral("Open scene") : QStringLiteral("Replace picture"));
}
