#pragma once
// The spherical mirror: a ball given by its centre and radius.

#include "objects/Body.h"

class tSphere : public tSurfaceBody<tSphere> {
public:
  tSphere(tVector Center, Scalar Radius);
  int Intersect(tRay Ray) override;
  void Draw() override;
  bool HitTest(int X, int Y) override;
  BodyFields Fields() override;
  void AddSideBounds(SideBounds& b) const override;
  BodyBounds Bounds() const override;
  Footprint FootprintOn(const PaperPlane& paper) const override;

  tVector Center;
  Scalar Radius;

protected:
  std::vector<DragHandle> Handles() const override;
  QString DragTo(int Mode, int X, int Y) override;
};

// The sphere's properties window (TKugelOpt).
const FormSpec& KugelOptForm();
