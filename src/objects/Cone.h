#pragma once
// The upright cone: base circle around Center, apex Height above it, open base.

#include "objects/Body.h"

class tCone : public tSurfaceBody<tCone> {
public:
  tCone(tVector Center, Scalar Radius, Scalar Height);
  int Intersect(tRay Ray) override;
  void Draw() override;
  bool HitTest(int X, int Y) override;
  BodyFields Fields() override;
  void AddSideBounds(SideBounds& b) const override;
  BodyBounds Bounds() const override;
  Footprint FootprintOn(const PaperPlane& paper) const override;

  tVector Center;  // centre of the base circle
  Scalar Radius;
  Scalar Height;  // the apex is Center + (0, 0, Height)

protected:
  std::vector<DragHandle> Handles() const override;
  QString DragTo(int Mode, int X, int Y) override;
};

// The cone's properties window (TKegelOpt).
const FormSpec& KegelOptForm();
