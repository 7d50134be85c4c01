/*
 * Shows the scene file dialogs and the save question with Qt's standard dialogs, and hands out
 * whichever ISceneDialogs is installed. Open and save share one helper that differs only in accept
 * mode and file mode. GetSceneDialogs returns the installed object when there is one, otherwise a
 * single static Qt implementation.
 */
#include "ui/SceneDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

const QString SceneFileFilter = QStringLiteral("Catoptric scenes (*.json)");

namespace {

ISceneDialogs* g_installed = nullptr;

// fileName is both the starting name and the result, and it changes only when the user accepts and
// a non-empty name comes back, so a cancel leaves the caller's name as it was.
bool RunDialog(QFileDialog::AcceptMode mode, const QString& caption, QString& fileName)
{
  QFileDialog dialog(QApplication::activeWindow(), caption, fileName, SceneFileFilter);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("json"));
  if (dialog.exec() != QDialog::Accepted)
    return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty())
    return false;
  fileName = chosen.front();
  return true;
}

}  // namespace

SaveAnswer TQtSceneDialogs::AskToSave(const QString& question)
{
  const auto button =
    QMessageBox::question(QApplication::activeWindow(), QStringLiteral("Unsaved changes"), question,
                          QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  // Save is the default button; any answer other than Save or Discard counts as Cancel.
  return button == QMessageBox::Save      ? SaveAnswer::Save
         : button == QMessageBox::Discard ? SaveAnswer::Discard
                                          : SaveAnswer::Cancel;
}

bool TQtSceneDialogs::OpenSceneFile(QString& fileName)
{
  return RunDialog(QFileDialog::AcceptOpen, QStringLiteral("Open scene"), fileName);
}

bool TQtSceneDialogs::SaveSceneFile(QString& fileName)
{
  return RunDialog(QFileDialog::AcceptSave, QStringLiteral("Save scene"), fileName);
}

ISceneDialogs& GetSceneDialogs()
{
  static TQtSceneDialogs qt;
  return g_installed ? *g_installed : qt;
}

void InstallSceneDialogs(ISceneDialogs* dialogs) { g_installed = dialogs; }
