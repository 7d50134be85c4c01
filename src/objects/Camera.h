#pragma once
// The camera: eye point and picture frame that the anamorphosis is seen from.

#include "geometry/rayobj.h"
#include "platform/properties.h"

class tcamera : public tRayObject {
public:
  tcamera(tVector EyePoint, tVector ViewDirection, tVector Right, tVector Up);
  std::unique_ptr<tRayObject> Clone() const override { return CloneOf(*this); }
  // The ray through the picture-plane point p along Right and q along Up from the
  // picture's centre (scene units). A Projection other than 0 or 1 leaves Ray as it was.
  void PictureRay(Scalar p, Scalar q, tRay& Ray) const;
  void Draw() override;
  void DrawHandles() override;
  bool HitTest(int X, int Y) override;
  bool MouseAction(int X, int Y, int Phase) override;
  void ShowProperties() override;
  void ApplyProperties();

  int Projection = 0;
  tVector Right, Up, ViewDirection, EyePoint;
  Scalar HalfHeight;

private:
  // Up for a view direction: Right x Direction, normalised; false when that is zero.
  bool UpFor(tVector Direction, tVector& NewUp) const;
};

// The camera's properties window (TKameraOpt).
const FormSpec& KameraOptForm();
