// libFuzzer harness: any bytes as a scene file. It may be refused with an error;
// it must never crash, hang or leak. Accepted scenes are calculated and written back.

#include "anamorphosis/Anamorphosis.h"
#include "app/SceneFile.h"
#include "platform/Errors.h"
#include "scene/View.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {
QString g_dir;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);  // the side view draws text
  static QTemporaryDir dir;
  g_dir = dir.path();
  // The picture the seed scenes name, small so a calculation is quick.
  QImage picture(6, 4, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  picture.save(dir.filePath(QStringLiteral("picture.bmp")), "BMP");
  picture.save(dir.filePath(QStringLiteral("pic.bmp")), "BMP");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  TBitmap canvas;
  canvas.SetSize(SideViewWidth, SideViewHeight);
  tView view(&canvas.Canvas(), 0.0L, 0.0L, StartZoom, SideViewWidth, SideViewHeight);
  try {
    LoadSceneJson(view, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), g_dir,
                  QStringLiteral("fuzz.json"));
    (void)SceneToJson(view, g_dir);
    if (view.Anamorph)
      static_cast<tAnamorph*>(view.Anamorph)->Calculate();
  } catch (const ECatoptric&) {
  }
  return 0;
}
