#include "platform/Version.h"
#include "ui/MainWindow.h"
#include "ui/Program.h"

#include <QApplication>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Catoptric"));
  QApplication::setApplicationVersion(QString::fromLatin1(CatoptricVersion()));
  // The desktop entry, so that the desktop shows the program with its icon.
  QApplication::setDesktopFileName(QStringLiteral("catoptric"));
  UseLocaleDecimalSeparator();
  TProgram program;
  program.DuzEdo().show();
  // A scene file named on the command line is opened at once.
  const QStringList args = QApplication::arguments();
  if (args.size() > 1)
    program.DuzEdo().Act([&] { program.DuzEdo().OpenSceneFile(args.at(1)); }, QStringLiteral("Open scene"));
  return app.exec();
}
