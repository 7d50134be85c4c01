#pragma once
// The camera: eye point and picture frame that the anamorphosis is seen from.

#include "geometry/rayobj.h"
#include "platform/properties.h"

class tcamera : public tRayObject {
public:
  tcamera(tVector EyePoint, tVector ViewDirection, tVector Right, tVector Up);
  // The ray from the eye through picture point (p, q), p and q in -1..1.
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
};

// The camera's properties window (TKameraOpt).
const FormSpec& KameraOptForm();
