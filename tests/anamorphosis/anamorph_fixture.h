#pragma once
// Fakes of the desktop services, picture files and scene parts shared by the
// anamorphosis tests.

#include "anamorphosis/Anamorphosis.h"
#include "objects/Camera.h"
#include "objects/Cylinder.h"
#include "objects/Plane.h"
#include "objects/Sphere.h"
#include "platform/Errors.h"
#include "platform/Services.h"
#include "scene/View.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class FakeClipboard : public IClipboard {
public:
  bool HasBitmap() override { return has; }
  void GetBitmap(TBitmap& b) override
  {
    if (has)
      b = bitmap;
  }
  void SetBitmap(const TBitmap& b) override
  {
    bitmap = b;
    has = true;
  }
  bool has = false;
  TBitmap bitmap;
};

class FakeDialogs : public IPictureDialogs {
public:
  bool OpenPicture(QString& fileName) override
  {
    ++opened;
    if (answer.isEmpty())
      return false;
    fileName = answer;
    return true;
  }
  bool SavePicture(QString&) override { return false; }
  QString answer;  // empty: the user cancels
  int opened = 0;
};

// Records the protocol as "show", "max 4", "pos 0", ..., "hide".
class FakeProgress : public IProgress {
public:
  void Show() override { log << QStringLiteral("show"); }
  void Hide() override { log << QStringLiteral("hide"); }
  void SetMax(int max) override { log << QStringLiteral("max %1").arg(max); }
  void SetPosition(int position) override { log << QStringLiteral("pos %1").arg(position); }
  QStringList log;
};

// A body whose Intersect the test scripts; any kind but a plane unless told.
class ScriptedBody : public tRayObject {
public:
  using Script = std::function<int(const tRay&, ScriptedBody&)>;
  explicit ScriptedBody(Script script, int kind = okSphere) : script(std::move(script)) { Kind = kind; }
  int Intersect(tRay Ray) override
  {
    ++calls;
    rays.push_back(Ray);
    return script(Ray, *this);
  }
  void Draw() override {}
  Script script;
  int calls = 0;
  std::vector<tRay> rays;
};

inline TBitmap MakePicture(int w, int h)
{
  TBitmap b;
  b.SetSize(w, h);
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y)
      b.SetPixel(x, y, RGBColor((x * 37) & 255, (y * 11) & 255, (x + y) & 255));
  return b;
}

inline bool SamePicture(const TBitmap& a, const TBitmap& b)
{
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return false;
  for (int x = 0; x < a.Width(); ++x)
    for (int y = 0; y < a.Height(); ++y)
      if (a.Pixel(x, y) != b.Pixel(x, y))
        return false;
  return true;
}

// Installs the fakes, offers picture files in a temporary folder and a scene on a 453 x 386 canvas.
class AnamorphTest : public testing::Test {
public:  // the table-driven tests reach these from lambdas
  void SetUp() override
  {
    InstallServices(Services{nullptr, &dialogs, &clipboard, &progress});
    canvasBitmap.SetSize(SideViewWidth, SideViewHeight);
    view = std::make_unique<tView>(&canvasBitmap.Canvas(), 0.0L, 0.0L, StartZoom, SideViewWidth, SideViewHeight);
    view->OnRedrawn = [this] { ++redraws; };
  }
  void TearDown() override
  {
    view.reset();
    ResetServices();
  }

  // Writes a w x h picture file in the given format ("BMP", "PNG") and returns its path.
  QString WritePicture(const QString& name, int w, int h, const char* format = "BMP")
  {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(MakePicture(w, h).Image().save(path, format)) << path.toStdString();
    return path;
  }

  // Adds a body to the scene, which owns it from then on.
  template <class T>
  T* Add(std::unique_ptr<T> obj)
  {
    return view->AddObject(std::move(obj));
  }
  tcamera* AddCamera(tVector eye, tVector direction)
  {
    return Add(std::make_unique<tcamera>(eye, direction, XVec, NullVec));
  }

  // Creates the anamorphosis from a picture file of w x h and makes it the scene's.
  tAnamorph* AddAnamorph(tcamera* camera, tRayObject* mirror, tRayObject* paper, int w, int h, int anaType = 1,
                         Scalar index = 1.0L)
  {
    return view->SetAnamorph(
      tAnamorph::Create(camera, mirror, paper, WritePicture(QStringLiteral("pic.bmp"), w, h), anaType, index));
  }

  // Put together as Create would, from parts the rules refuse: the layers below the
  // creation must still fail safely with them.
  static std::unique_ptr<tAnamorph> AgainstTheRules(tcamera* camera, tRayObject* mirror, tRayObject* paper, int w,
                                                    int h)
  {
    auto a = std::make_unique<tAnamorph>(camera, mirror, paper, MakePicture(w, h), 1, 1.0L);
    a->FitPixelSize();
    camera->HalfHeight = a->FrameHalfHeight();
    return a;
  }

  FakeClipboard clipboard;
  FakeDialogs dialogs;
  FakeProgress progress;
  QTemporaryDir dir;
  TBitmap canvasBitmap;
  std::unique_ptr<tView> view;
  int redraws = 0;
};
