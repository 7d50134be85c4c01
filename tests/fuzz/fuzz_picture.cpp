// libFuzzer harness: any bytes as a picture file. The loader may refuse them
// with an error; it must never crash, hang or leak.

#include "platform/Bitmap.h"
#include "platform/Errors.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {
QString g_file;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
  static QTemporaryDir dir;
  g_file = dir.filePath(QStringLiteral("picture.bmp"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  {
    QFile f(g_file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  TBitmap picture;
  try {
    picture.LoadFromFile(g_file);
    (void)picture.Pixel(picture.Width() - 1, picture.Height() - 1);
  } catch (const ECatoptric&) {
  }
  return 0;
}
