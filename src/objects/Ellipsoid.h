#pragma once
// The ellipsoid with its semi-axes along the scene axes.

#include "objects/Body.h"

class tEllips : public tSurfaceBody<tEllips> {
public:
  tEllips(tVector Center, Scalar RadiusX, Scalar RadiusY, Scalar RadiusZ);
  int Intersect(tRay Ray) override;
  void Draw() override;
  bool HitTest(int X, int Y) override;
  BodyFields Fields() override;
  void AddSideBounds(SideBounds& b) const override;
  BodyBounds Bounds() const override;
  Footprint FootprintOn(const PaperPlane& paper) const override;

  tVector Center;
  Scalar RadiusX;  // along the unseen depth; edited only in the properties window
  Scalar RadiusY;
  Scalar RadiusZ;

protected:
  std::vector<DragHandle> Handles() const override;
  QString DragTo(int Mode, int X, int Y) override;
};

// The ellipsoid's properties window (TEllipsOpt).
const FormSpec& EllipsOptForm();
