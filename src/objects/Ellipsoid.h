#pragma once
// The ellipsoid with its semi-axes along the scene axes.

#include "geometry/rayobj.h"
#include "platform/properties.h"

class tEllips : public tRayObject {
public:
  tEllips(tVector Center, Scalar RadiusX, Scalar RadiusY, Scalar RadiusZ);
  std::unique_ptr<tRayObject> Clone() const override { return CloneOf(*this); }
  int Intersect(tRay Ray) override;
  void GetNormal(tVector& N) override;
  void Draw() override;
  void DrawHandles() override;
  bool HitTest(int X, int Y) override;
  bool MouseAction(int X, int Y, int Phase) override;
  void ShowProperties() override;
  void ApplyProperties();

  tVector Center;
  Scalar RadiusX;  // along the unseen depth; edited only in the properties window
  Scalar RadiusY;
  Scalar RadiusZ;
};

// The ellipsoid's properties window (TEllipsOpt).
const FormSpec& EllipsOptForm();
