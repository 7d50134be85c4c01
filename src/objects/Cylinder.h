#pragma once
// The upright cylinder of unlimited length: a mirror, or the paper wrapped around it.

#include "objects/Body.h"

class tCyl : public tSurfaceBody<tCyl> {
public:
  tCyl(tVector Center, Scalar Radius);
  int Intersect(tRay Ray) override;
  void Draw() override;
  bool HitTest(int X, int Y) override;
  BodyFields Fields() override;
  void AddSideBounds(SideBounds& b) const override;
  BodyBounds Bounds() const override;
  Footprint FootprintOn(const PaperPlane& paper) const override;
  // The sheet unrolled: U is the arc length from the +x side (seam on the -x side),
  // V the height above Center.
  void PaperCoords(Scalar& U, Scalar& V) override;

  tVector Center;  // a point of the axis; Center.z is the paper's zero height
  Scalar Radius;   // any sign; only its square or its size matters to the surface

protected:
  std::vector<DragHandle> Handles() const override;
  QString DragTo(int Mode, int X, int Y) override;
};

// The cylinder's properties window (TZylOpt).
const FormSpec& ZylOptForm();
