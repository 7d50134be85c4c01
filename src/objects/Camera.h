#pragma once
// The camera: eye point and picture frame that the anamorphosis is seen from.

#include "objects/Body.h"
#include "platform/Properties.h"

// Projection values: the "Typ" list's item indexes and the stored integers.
enum ProjectionCode : int { prPerspective = 0, prParallel = 1 };

class tcamera : public tBody {
public:
  tcamera(tVector EyePoint, tVector ViewDirection, tVector Right, tVector Up);
  std::unique_ptr<tRayObject> Clone() const override { return CloneOf(*this); }
  // The ray through the picture-plane point p along Right and q along Up from the
  // picture's centre (scene units). A Projection other than 0 or 1 leaves Ray as it was.
  void PictureRay(Scalar p, Scalar q, tRay& Ray) const;
  void Draw() override;
  bool HitTest(int X, int Y) override;
  BodyFields Fields() override;
  void AddSideBounds(SideBounds& b) const override;
  BodyBounds Bounds() const override;
  // Reads the eye point, then the view direction whole, so it never goes without its Up.
  void ApplyProperties() override;
  // After a scene file's values: refuses a view direction without picture, and makes
  // Up, where the file leaves it out, as a new camera does. Right and a given Up stay as read.
  FieldComplaint Loaded();

  int Projection = prPerspective;
  tVector Right, Up, ViewDirection, EyePoint;
  Scalar HalfHeight;

protected:
  std::vector<DragHandle> Handles() const override;
  QString DragTo(int Mode, int X, int Y) override;

private:
  // Up for a view direction: Right x Direction, normalised; false when that is zero.
  bool UpFor(tVector Direction, tVector& NewUp) const;
};

// The projections' names in the scene file, by Projection.
extern const char* const kProjectionNames[2];

// The camera's properties window (TKameraOpt).
const FormSpec& KameraOptForm();
