#pragma once
// The plane: the paper of a plane anamorphosis, or a flat mirror.

#include "objects/Body.h"

class tPlane : public tSurfaceBody<tPlane> {
public:
  tPlane(tVector RefPoint, tVector Normal);
  int Intersect(tRay Ray) override;
  void Draw() override;
  void DrawHandles() override;
  bool HitTest(int X, int Y) override;
  BodyFields Fields() override;
  void AddSideBounds(SideBounds& b) const override;
  BodyBounds Bounds() const override;
  void PaperCoords(Scalar& U, Scalar& V) override;
  // Reads the reference point, then the normal whole; not redrawn.
  void ApplyProperties() override;

  tVector RefPoint;

protected:
  std::vector<DragHandle> Handles() const override;
  QString DragTo(int Mode, int X, int Y) override;

private:
  // The trace line's slope k and offset s for Draw and HitTest; false when the
  // plane cuts the view in no line that can be drawn.
  bool Trace(Scalar& k, Scalar& s, bool& flat) const;
  // The paper frame depends only on RefPoint and Normal: computed once per change,
  // since PaperCoords runs for every corner point of a calculation.
  void UpdateFrame();
  bool frameValid_ = false;
  tVector frameRef_{}, frameNormal_{}, e1_{}, e2_{};
};

// The plane's properties window (TEbenenOpt).
const FormSpec& EbenenOptForm();
