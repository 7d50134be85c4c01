#pragma once
// The scene file dialogs behind "Open scene ..." and "Save scene ...". The desktop
// uses Qt's file dialogs; tests install a fake that answers with scripted names.

#include <QString>

// The filter of both scene dialogs, in Qt's form.
extern const QString SceneFileFilter;

// The answer to "save the changes first?".
enum class SaveAnswer { Save, Discard, Cancel };

class ISceneDialogs {
public:
  virtual ~ISceneDialogs() = default;
  // Asks whether unsaved changes are saved, dropped, or the action is called off.
  virtual SaveAnswer AskToSave(const QString& question) = 0;
  // fileName holds the name to start from (may be empty) and receives the chosen one;
  // false when the user cancels.
  virtual bool OpenSceneFile(QString& fileName) = 0;
  virtual bool SaveSceneFile(QString& fileName) = 0;
};

// Qt's file dialogs; the save dialog adds ".json" to a name typed without an extension.
class TQtSceneDialogs : public ISceneDialogs {
public:
  SaveAnswer AskToSave(const QString& question) override;
  bool OpenSceneFile(QString& fileName) override;
  bool SaveSceneFile(QString& fileName) override;
};

// The installed scene dialogs; the Qt ones until something else is installed.
ISceneDialogs& GetSceneDialogs();
// Installs dialogs (not owned); null goes back to the Qt ones.
void InstallSceneDialogs(ISceneDialogs* dialogs);
