#pragma once
// The anamorphosis: camera, mirror, paper and picture, and the computed mapping
// from picture corner points to paper coordinates.

#include "geometry/rayobj.h"
#include "platform/bitmap.h"

#include <QString>

class tcamera;

// The largest picture the mapping holds, per direction.
constexpr int MaxPictureSize = 1000;
constexpr int MapPoints = MaxPictureSize + 1;  // corner points per direction

// The picture name that means "the clipboard's bitmap".
inline const QString ClipboardPictureName = QStringLiteral("Zwischenablage");

class tAnamorph : public tRayObject {
public:
  // Stores the parts as given; no picture loading and no fit. Camera may be null
  // only where nothing but the mapping is used (painter tests).
  tAnamorph(tcamera* Camera, tRayObject* Mirror, tRayObject* Paper, const TBitmap& Picture, int AnaType,
            Scalar RefractIndex);
  ~tAnamorph() override;

  // The full creation: picture from the file or the clipboard, size checked,
  // FitPixelSize, the camera's HalfHeight. Returns null when Camera is no camera;
  // raises an error (and makes nothing) when the picture or the fit fails.
  static tAnamorph* Create(tRayObject* Camera, tRayObject* Mirror, tRayObject* Paper, const QString& PictureName,
                           int AnaType, Scalar RefractIndex);

  void Draw() override;
  void DrawHandles() override {}
  bool HitTest(int, int) override { return false; }
  bool Uses(const tRayObject* other) const override;

  void FitPixelSize();
  void Calculate();
  // New direction D reflected at unit normal N, into Out.Dir (Out.Origin untouched).
  void Reflect(tVector D, tVector N, tRay& Out);
  void Refract(tRay In, tVector N, Scalar Eta, tRay& Out);

  // Replaces the picture; refuses an empty or too large one, keeping the old.
  void SetPicture(const TBitmap& picture);

  int AnaType = 1;
  bool Calculated = false;
  tcamera* Camera = nullptr;       // not owned
  tRayObject* Mirror = nullptr;    // not owned, may be null
  tRayObject* Paper = nullptr;     // not owned
  TBitmap* Picture = nullptr;      // owned
  Scalar PixelSize;
  Scalar RefractIndex;
  // Corner point (x, y), x major: one column of corner points is contiguous.
  Scalar MapU[MapPoints][MapPoints];
  Scalar MapV[MapPoints][MapPoints];
  bool MapHit[MapPoints][MapPoints];
};

// The two picture commands of the main window's Anamorphose menu. Both do
// nothing without an anamorphosis; both mark the camera changed and redraw.
class tView;
void LoadNewPicture(tView& view);    // "Load new picture ..."
void InsertNewPicture(tView& view);  // "Insert new picture "
