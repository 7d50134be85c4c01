#pragma once
// Undo and redo for every change to the scene. Each step keeps the whole scene
// as scene-file text before and after the change, so undo and redo give back
// exactly the stored values, whatever the change was.

#include "scene/View.h"

#include <QByteArray>
#include <QObject>
#include <QTemporaryDir>
#include <QUndoStack>

// The scene as it is: its scene-file text (zoom left out: the view is no change)
// and what the file does not hold (ids to come, selection, the anamorphosis's id).
struct SceneSnapshot {
  QByteArray Json;
  int NextId = 0;
  int SelectedId = -1;
  int AnamorphId = -1;
};

class TSceneHistory : public QObject {
  Q_OBJECT
public:
  explicit TSceneHistory(QObject* parent = nullptr);

  // Starts over with view's present scene as the unchanged state (null: no scene).
  void Reset(tView* view);
  // Records what changed since the last step as one step named text; false when nothing did.
  bool Commit(const QString& text);

  QUndoStack& Stack() { return stack_; }
  SceneSnapshot Take() const;
  // Puts the scene back to snapshot; the view's zoom and centre stay.
  void Restore(const SceneSnapshot& snapshot);

signals:
  // After undo or redo changed the scene.
  void Restored();

private:
  QString KeepClipboardPicture() const;
  tView* view_ = nullptr;
  SceneSnapshot current_;
  QUndoStack stack_;
  QTemporaryDir pictures_;  // pictures that came from the clipboard, for undo to read back
};
