#pragma once

#include "anamorphosis/Anamorphosis.h"
#include "objects/Camera.h"
#include "objects/Cone.h"
#include "objects/Cylinder.h"
#include "objects/Ellipsoid.h"
#include "objects/Plane.h"
#include "objects/Sphere.h"
#include "platform/Properties.h"
#include "platform/Services.h"
#include "scene/View.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// A headless scene on its own canvas, and a folder for files.
class SceneFixture : public ::testing::Test {
protected:
  SceneFixture()
  {
    canvas.SetSize(SideViewWidth, SideViewHeight);
    view = NewView();
  }
  ~SceneFixture() override { ResetPropertiesWindows(); }

  std::unique_ptr<tView> NewView()
  {
    return std::make_unique<tView>(&canvas.Canvas(), 0.0L, 0.0L, StartZoom, SideViewWidth, SideViewHeight);
  }

  QString Path(const QString& name) const { return dir.filePath(name); }

  // A picture whose pixels all differ, so a wrong mapping shows.
  QString WritePicture(const QString& name, int w, int h) const
  {
    TBitmap b;
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        b.SetPixel(x, y, RGBColor((x * 37) % 256, (y * 53) % 256, ((x + y) * 11) % 256));
    b.SaveAsBitmap(Path(name));
    return Path(name);
  }

  // A photo-like picture of w x h pixels: smooth, so its size does not change the print.
  QString WritePhoto(const QString& name, int w, int h) const
  {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        image.setPixel(x, y, qRgb(255 * x / w, 255 * y / h, 128 + 100 * ((x * 8 / w + y * 8 / h) % 2)));
    image.save(Path(name));
    return Path(name);
  }

  // Camera in front of and above a cylinder mirror standing on the paper plane.
  tAnamorph* CylinderScene(const QString& picture)
  {
    auto* camera = view->AddObject(std::make_unique<tcamera>(Vec(0, -8, 6), Vec(0, 1, -0.6L), XVec, NullVec));
    auto* mirror = view->AddObject(std::make_unique<tCyl>(NullVec, 1.0L));
    auto* paper = view->AddObject(std::make_unique<tPlane>(NullVec, ZVec));
    tAnamorph* a = view->SetAnamorph(tAnamorph::Create(camera, mirror, paper, picture, 1, 1.0L));
    return a;
  }

  TBitmap canvas;
  std::unique_ptr<tView> view;
  QTemporaryDir dir;
};
