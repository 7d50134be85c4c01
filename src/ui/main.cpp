#include "ui/MainWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  TDuzEdo window;
  window.show();
  return app.exec();
}
