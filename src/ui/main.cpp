#include "ui/MainWindow.h"
#include "ui/Program.h"

#include <QApplication>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Catoptric"));
  UseLocaleDecimalSeparator();
  TProgram program;
  program.DuzEdo().show();
  return app.exec();
}
