#pragma once
// The spherical mirror: a ball given by its centre and radius.

#include "objects/Body.h"

class tSphere : public tBody {
public:
  tSphere(tVector Center, Scalar Radius);
  std::unique_ptr<tRayObject> Clone() const override { return CloneOf(*this); }
  int Intersect(tRay Ray) override;
  void GetNormal(tVector& N) override { N = Normal; }
  void Draw() override;
  bool HitTest(int X, int Y) override;
  BodyFields Fields() override;

  tVector Center;
  Scalar Radius;

protected:
  std::vector<DragHandle> Handles() const override;
  QString DragTo(int Mode, int X, int Y) override;
};

// The sphere's properties window (TKugelOpt).
const FormSpec& KugelOptForm();
