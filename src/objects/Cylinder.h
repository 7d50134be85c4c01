#pragma once
// The upright cylinder of unlimited length: a mirror, or the paper wrapped around it.

#include "geometry/rayobj.h"
#include "platform/properties.h"

class tCyl : public tRayObject {
public:
  tCyl(tVector Center, Scalar Radius);
  std::unique_ptr<tRayObject> Clone() const override { return CloneOf(*this); }
  int Intersect(tRay Ray) override;
  void GetNormal(tVector& N) override;
  void Draw() override;
  void DrawHandles() override;
  bool HitTest(int X, int Y) override;
  bool MouseAction(int X, int Y, int Phase) override;
  void ShowProperties() override;
  // The sheet unrolled: U is the arc length from the +x side (seam on the -x side),
  // V the height above Center.
  void PaperCoords(Scalar& U, Scalar& V) override;
  void ApplyProperties();

  tVector Center;  // a point of the axis; Center.z is the paper's zero height
  Scalar Radius;   // any sign; only its square or its size matters to the surface
};

// The cylinder's properties window (TZylOpt).
const FormSpec& ZylOptForm();
