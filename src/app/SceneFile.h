#pragma once
// Scene files: the bodies, the camera, the zoom and the anamorphosis as
// versioned JSON (docs/scene-format.md). Opening checks the whole file before
// anything of the present scene is touched.

#include "platform/Errors.h"
#include "scene/View.h"

#include <QString>

// A scene file that cannot be read: the message names the file and what is wrong.
class ESceneFileError : public EFileError {
  using EFileError::EFileError;
};

constexpr int SceneFormatVersion = 1;
// Real scenes are a few kilobytes; anything near this is not a scene.
constexpr qint64 MaxSceneFileBytes = 64LL * 1024 * 1024;
// Arrays and objects nest at most this deep; a scene needs four levels.
constexpr int MaxSceneNesting = 32;

// The scene as JSON text; the picture path is written relative to baseDir.
// A picture that came from the clipboard is written beside the scene as
// pictureFallback and referred to by that name.
QString SceneToJson(const tView& view, const QString& baseDir, const QString& pictureFallback = QString());

// Writes the scene to fileName; an existing file is replaced only when all is written.
void SaveScene(const tView& view, const QString& fileName);

// Replaces the scene's objects and zoom by those of the file. On any error the
// scene stays as it was and ESceneFileError (or the picture's error) is raised.
void OpenScene(tView& view, const QString& fileName);
// The same from JSON text; relative picture paths are taken from baseDir. keepIds gives
// the objects the file's ids (undo puts a scene back as it was) instead of new ones.
void LoadSceneJson(tView& view, const QByteArray& json, const QString& baseDir, const QString& sourceName,
                   bool keepIds = false);
