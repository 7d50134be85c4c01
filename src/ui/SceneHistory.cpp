#include "ui/SceneHistory.h"

#include "anamorphosis/Anamorphosis.h"
#include "app/SceneFile.h"

#include <QFile>
#include <QUndoCommand>

namespace {

const QString kRoot = QStringLiteral("/");

class SceneStep : public QUndoCommand {
public:
  SceneStep(TSceneHistory& history, SceneSnapshot before, SceneSnapshot after, const QString& text)
    : QUndoCommand(text), history_(history), before_(std::move(before)), after_(std::move(after))
  {}
  // The change is made already when the step is pushed.
  void redo() override
  {
    if (first_) {
      first_ = false;
      return;
    }
    history_.Restore(after_);
  }
  void undo() override { history_.Restore(before_); }

private:
  TSceneHistory& history_;
  SceneSnapshot before_;
  SceneSnapshot after_;
  bool first_ = true;
};

}  // namespace

TSceneHistory::TSceneHistory(QObject* parent) : QObject(parent) {}

void TSceneHistory::Reset(tView* view)
{
  view_ = view;
  stack_.clear();
  current_ = view_ ? Take() : SceneSnapshot{};
  stack_.setClean();
}

QString TSceneHistory::KeepClipboardPicture() const
{
  const tAnamorph* a = AnamorphOf(*view_);
  if (!a || !a->PictureFile.isEmpty() || !pictures_.isValid())
    return QString();
  // One file for each picture content: the image's key changes with every change to it.
  const QString name = pictures_.filePath(QStringLiteral("clipboard-%1.bmp").arg(a->Picture->Image().cacheKey()));
  if (!QFile::exists(name))
    a->Picture->SaveAsBitmap(name);
  return name;
}

SceneSnapshot TSceneHistory::Take() const
{
  SceneSnapshot s;
  if (!view_)
    return s;
  // The zoom is the view's, not the scene's: a zoom is no step.
  const Scalar zoom = view_->ViewOpt->Zoom;
  view_->ViewOpt->Zoom = StartZoom;
  s.Json = SceneToJson(*view_, kRoot, KeepClipboardPicture()).toUtf8();
  view_->ViewOpt->Zoom = zoom;
  s.NextId = view_->NextId;
  s.SelectedId = view_->Selected ? view_->Selected->Id : -1;
  s.AnamorphId = view_->Anamorph ? view_->Anamorph->Id : -1;
  return s;
}

bool TSceneHistory::Commit(const QString& text)
{
  if (!view_)
    return false;
  SceneSnapshot now = Take();
  if (now.Json == current_.Json) {
    current_ = std::move(now);  // the selection may have moved
    return false;
  }
  SceneSnapshot before = std::move(current_);
  current_ = now;
  stack_.push(new SceneStep(*this, std::move(before), std::move(now), text));
  return true;
}

void TSceneHistory::Restore(const SceneSnapshot& snapshot)
{
  if (!view_)
    return;
  const Scalar zoom = view_->ViewOpt->Zoom;
  LoadSceneJson(*view_, snapshot.Json, kRoot, QStringLiteral("the undo history"), true);
  view_->ViewOpt->Zoom = zoom;
  view_->NextId = snapshot.NextId;
  if (tAnamorph* a = AnamorphOf(*view_)) {
    a->Id = snapshot.AnamorphId;
    // A picture kept for undo came from the clipboard: it has no file of its own.
    if (pictures_.isValid() && a->PictureFile.startsWith(pictures_.path() + QLatin1Char('/')))
      a->PictureFile.clear();
  }
  view_->Selected = nullptr;
  for (tRayObject* o = view_->First; o; o = o->Next)
    if (o->Id == snapshot.SelectedId && o->Kind != okAnamorph)
      view_->Selected = o;
  current_ = Take();
  view_->Redraw();
  emit Restored();
}
