#pragma once
// A window that knows the scene file it shows, so that windows it owns can name
// the file without knowing the window.

#include <QString>

class ISceneFileOwner {
public:
  // The scene's file, empty while it has none.
  virtual QString SceneFileName() const = 0;

protected:
  ~ISceneFileOwner() = default;
};
