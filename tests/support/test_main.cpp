#include <gtest/gtest.h>

#include <QTemporaryDir>

#ifdef CATOPTRIC_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

// Every test program gets an application object: bitmaps, fonts and the
// clipboard need one, and the offscreen platform needs no display.
int main(int argc, char** argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  testing::InitGoogleTest(&argc, argv);
  // Remembered settings (recent scenes, page set-up) stay within this run: test
  // programs run side by side and must neither see nor leave each other's.
  QTemporaryDir settings;
  if (settings.isValid())
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  TestApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
