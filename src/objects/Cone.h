#pragma once
// The upright cone: base circle around Center, apex Height above it, open base.

#include "geometry/rayobj.h"
#include "platform/properties.h"

class tCone : public tRayObject {
public:
  tCone(tVector Center, Scalar Radius, Scalar Height);
  std::unique_ptr<tRayObject> Clone() const override { return CloneOf(*this); }
  int Intersect(tRay Ray) override;
  void GetNormal(tVector& N) override;
  void Draw() override;
  void DrawHandles() override;
  bool HitTest(int X, int Y) override;
  bool MouseAction(int X, int Y, int Phase) override;
  void ShowProperties() override;
  void ApplyProperties();

  tVector Center;  // centre of the base circle
  Scalar Radius;
  Scalar Height;   // the apex is Center + (0, 0, Height)
};

// The cone's properties window (TKegelOpt).
const FormSpec& KegelOptForm();
