#pragma once
// The spherical mirror: a ball given by its centre and radius.

#include "geometry/rayobj.h"
#include "platform/properties.h"

class tSphere : public tRayObject {
public:
  tSphere(tVector Center, Scalar Radius);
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
  Scalar Radius;
};

// The sphere's properties window (TKugelOpt).
const FormSpec& KugelOptForm();
