#pragma once
// The anamorphosis: camera, mirror, paper and picture, and the computed mapping
// from picture corner points to paper coordinates.

#include "platform/Bitmap.h"
#include "scene/RayObject.h"

#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class tcamera;

// AnaType values: the set-up dialog's item indexes and the stored integers. Any
// other value, like atStraight, lets the rays pass the mirror undeflected.
enum AnaTypeCode : int {
  atRefraction = 0,  // through the mirror body
  atReflection = 1,  // off the mirror's surface
  atStraight = 2,    // the dialog's empty third item
};

// The largest picture the mapping holds, per direction.
constexpr int MaxPictureSize = 1000;
constexpr int MapPoints = MaxPictureSize + 1;  // corner points per direction

// The mapping's grid for a picture of width x height pixels: the picture's own size
// up to MaxPictureSize per direction; a larger picture gets a grid of its aspect
// ratio whose longer side is MaxPictureSize.
QSize MappingGrid(int width, int height, int limit = MaxPictureSize);

// The picture name that means "the clipboard's bitmap".
inline const QString ClipboardPictureName = QStringLiteral("Zwischenablage");

// Index of refraction of the air around the bodies.
constexpr Ext AirIndex = 1.000292L;
// 1 / AirIndex, as the leaving factor RefractIndex * (1 / AirIndex) uses it.
constexpr Ext InvAirIndex = 0.99970808523911L;
// A refracted ray starts this far (as the nearest Scalar) along its new direction,
// off the surface it has just crossed.
constexpr Ext ExitStep = 1e-6L;
// Total internal reflections one crossing may take before the ray counts as trapped.
constexpr int MaxTotalReflections = 64;

// The picture's size in percent of the fitted size (the largest whose corners the
// mirror still shows), and the range a user may set; 100 keeps the fit as it is.
constexpr Ext DefaultPictureScale = 100;
constexpr Ext MinPictureScale = 0.1L;
constexpr Ext MaxPictureScale = 1000;
// How far the picture's centre may move from the camera's view direction, in picture sizes.
constexpr Ext MaxPictureShift = 10;
// The tallest real mirror the anamorphosis takes, in cm; 0 means none is known.
constexpr Ext MaxMirrorHeight = 10000;

// Each raises EUserError naming the value when it lies outside its range.
void CheckPictureScale(Ext percent);
void CheckPictureShift(Ext dx, Ext dy);
void CheckMirrorHeight(Ext cm);

// The picture as the user designs it: its scale, the shift of its centre in picture
// sizes, and the real mirror's height it must stay below (0: not known).
struct PictureDesign {
  Scalar Scale = DefaultPictureScale;
  Scalar ShiftX = 0.0L, ShiftY = 0.0L;
  Scalar MirrorHeight = 0.0L;
  // Raises EUserError naming the first value outside its range.
  void Check() const;
};

// What tracing a ray from the camera to the paper needs. The anamorphosis is one;
// a parallel calculation gives every worker a copy with its own bodies (tracing
// changes a body's HitPoint and Normal).
class tAnaTracer {
public:
  tAnaTracer(tcamera* Camera, tRayObject* Mirror, tRayObject* Paper, int AnaType, Scalar RefractIndex)
    : AnaType(AnaType), Camera(Camera), Mirror(Mirror), Paper(Paper), RefractIndex(RefractIndex)
  {}

  // New direction D reflected at unit normal N, into Out.Dir (Out.Origin untouched).
  void Reflect(tVector D, tVector N, tRay& Out);
  // Crosses the mirror's surface at its HitPoint; Eta = index left / index entered.
  // A ray still trapped after MaxTotalReflections total internal reflections is
  // left as the last reflected ray (RefractTraced tells).
  void Refract(tRay In, tVector N, Scalar Eta, tRay& Out);
  // Refract that returns false when the ray is trapped.
  bool RefractTraced(tRay In, tVector N, Scalar Eta, tRay& Out);

  // How a crossing of the mirror's surface ends: refracted past it; reflected
  // inside (total internal reflection) and then ended by the paper or leaving
  // through no surface (a cone's open base), Out going straight on; or trapped.
  enum class Crossing { Refracted, Straight, Trapped };
  Crossing Cross(tRay In, tVector N, Scalar Eta, tRay& Out);
  // True when the paper meets Ray before the point Far on it: the paper ends the
  // ray there. A contact within the exit step counts as Far's.
  bool PaperFirst(const tRay& Ray, tVector Far);

  // Where the ray through picture-plane point (p, q) goes, traced as Calculate
  // traces it. Hit, and Straight (it missed the mirror, or met the paper before
  // it, and went on to the paper as the camera sent it), give (U, V) on the paper.
  enum class TraceResult { Hit, Straight, MissedMirror, LostInMirror, MissedPaper };
  TraceResult TracePoint(Scalar p, Scalar q, Scalar& U, Scalar& V);
  // The same with Ray, reused in place from one corner point to the next.
  TraceResult TracePoint(Scalar p, Scalar q, Scalar& U, Scalar& V, tRay& Ray);

  // Paper: the paper meets the ray before the mirror; Ray is left as it came.
  enum class MirrorPass { Missed, Through, Lost, Paper };
  // The calculation's own way off or through the mirror, for a ray from anywhere
  // (the 3-D view traces its own rays with the same optics). Through leaves Ray
  // going on toward the paper: off or out of the mirror, or inside it where the
  // paper or an open base ends it first. Without a mirror the ray is Missed.
  MirrorPass PassMirror(tRay& Ray);

  // The picture-plane point of corner point x of W (or y of H): centred on the view
  // direction, moved by the shift. Every traced picture point is placed by these.
  Scalar PictureP(Ext x, int W) const;
  Scalar PictureQ(Ext y, int H) const;

  int AnaType = atReflection;
  tcamera* Camera = nullptr;     // not owned
  tRayObject* Mirror = nullptr;  // not owned, may be null
  tRayObject* Paper = nullptr;   // not owned
  Scalar PixelSize;
  Scalar RefractIndex;
  // The picture's centre on the picture plane, in picture widths along Right and
  // heights along Up; 0, 0 centres it on the view direction.
  Scalar ShiftX, ShiftY;

protected:
  // Takes Ray off or through the mirror as AnaType says; Mark sees each surface point.
  template <class Mark>
  MirrorPass PassMirror(tRay& Ray, Mark mark);
};

class tAnamorph : public tRayObject, public tAnaTracer {
public:
  // Stores the parts as given; no picture loading and no fit. Camera may be null
  // only where nothing but the mapping is used (painter tests).
  tAnamorph(tcamera* Camera, tRayObject* Mirror, tRayObject* Paper, const TBitmap& Picture, int AnaType,
            Scalar RefractIndex);
  ~tAnamorph() override;

  // The full creation: the parts and the design checked by the rules
  // (anamorphosis/Rules.h), the picture from the file or the clipboard, FitPixelSize
  // with the design, the camera's HalfHeight. Returns null when Camera is no camera;
  // raises an error (and makes nothing) when a rule, the picture or the fit fails.
  static std::unique_ptr<tAnamorph> Create(tRayObject* Camera, tRayObject* Mirror, tRayObject* Paper,
                                           const QString& PictureName, int AnaType, Scalar RefractIndex,
                                           const PictureDesign& Design = {});
  // The same from a picture at hand; PictureFile stays empty.
  static std::unique_ptr<tAnamorph> Create(tRayObject* Camera, tRayObject* Mirror, tRayObject* Paper,
                                           const TBitmap& Picture, int AnaType, Scalar RefractIndex,
                                           const PictureDesign& Design = {});

  void Draw() override;
  void DrawHandles() override {}
  bool HitTest(int, int) override { return false; }
  bool Uses(const tRayObject* other) const override;
  QString Noun() const override { return QStringLiteral("anamorphosis"); }

  // The described fit, then the picture scale; refuses a picture reflected from
  // above the mirror's top when its height is known.
  void FitPixelSize();
  // The fitted size and the camera's HalfHeight after a change of scale, shift or height.
  void Refit();
  PictureDesign Design() const;
  // Checks the design before it takes it: one out of range changes nothing. Then refits.
  void SetDesign(const PictureDesign& design);
  // Up to where the mirror shows the picture at the present PixelSize, in cm above the
  // paper: the highest point where a corner point on the picture's edge meets it;
  // nothing when none meets it.
  std::optional<Ext> HighestMirrorPoint();
  // The largest picture scale (percent) whose picture stays below the mirror's top, at
  // most limit; raises EUserError when even the picture's centre lies above it.
  Ext HeightScaleLimit(Ext limit);
  // Raises EUserError when the mirror shows the picture above its known top, naming
  // the scale and the largest one that stays below.
  void CheckMirrorTop();
  // The picture frame's half height at PixelSize: the camera's HalfHeight.
  Ext FrameHalfHeight() const { return Ext(Picture->Height()) * PixelSize * 0.5L; }
  // Runs on ThreadCount() threads; the mapping is the same bit for bit whatever their number.
  void Calculate();

  // Replaces the picture; refuses an empty one, keeping the old. A picture larger
  // than the mapping holds is kept as FullPicture, and Picture becomes its area
  // average on the grid MappingGrid gives.
  // GridLimit (at most MaxPictureSize) bounds the grid further.
  void SetPicture(const TBitmap& picture, int GridLimit = MaxPictureSize);
  // Raises EUserError naming the size for an empty picture.
  static void CheckPictureNotEmpty(const TBitmap& picture);
  // The picture at the resolution it came with.
  const TBitmap& FullResolution() const { return FullPicture ? *FullPicture : *Picture; }
  // Raises EUserError naming the size unless 1 <= width, height <= MaxPictureSize.
  static void CheckPictureSize(const TBitmap& picture);

  bool Calculated = false;
  // Percent of the fitted size; see DefaultPictureScale.
  Scalar PictureScale = DefaultPictureScale;
  // The size FitPixelSize found before the picture scale: PixelSize at 100 %.
  Scalar FittedPixelSize;
  // The real mirror's height above the paper in cm, where the model's body has none
  // (a cylinder runs without end); 0 when not known.
  Scalar MirrorHeight;
  std::unique_ptr<TBitmap> Picture;  // the picture on the mapping's grid, never null
  // The picture as loaded, when it is larger than the grid; null otherwise.
  std::unique_ptr<TBitmap> FullPicture;
  // Where the picture came from: its file as chosen, or empty for the clipboard
  // (scene files refer to it; set by Create and LoadNewPicture).
  QString PictureFile;
  // Why the picture size could not be fitted at the last redraw; empty when it fitted.
  // The side view shows it instead of the display rays; Calculate raises it.
  QString FitFailure;
  // Corner point (x, y), x major: one column of corner points is contiguous.
  PackedScalar MapU[MapPoints][MapPoints];
  PackedScalar MapV[MapPoints][MapPoints];
  bool MapHit[MapPoints][MapPoints]{};

private:
  void TakeDesign(const PictureDesign& design);
  // The size of the described fit: the picture centred and as large as the mirror shows it.
  Scalar DescribedPixelSize();
  // A point's height above the paper, towards the eye.
  Ext HeightAbovePaper(const tVector& P) const;
};

// One tracer per worker of a parallel loop, each with its own copies of camera,
// mirror and paper; worker 0 of a one-thread loop traces with the anamorphosis itself.
// Fewer workers (one) when a body cannot be copied (Clone) or the camera's projection
// leaves rays as they were.
class tWorkerTracers {
public:
  tWorkerTracers(tAnamorph& anamorph, int threads);
  int Count() const { return int(tracers_.size()); }
  tAnaTracer& operator[](int worker) { return tracers_[std::size_t(worker)]; }

private:
  std::vector<std::unique_ptr<tRayObject>> bodies_;
  std::vector<tAnaTracer> tracers_;
};

class tView;
// The view's anamorphosis, or null when it has none.
tAnamorph* AnamorphOf(const tView& view);

// The two picture commands of the main window's Anamorphose menu. Both do
// nothing without an anamorphosis; both mark the camera changed and redraw.
void LoadNewPicture(tView& view);    // "Load new picture ..."
void InsertNewPicture(tView& view);  // "Insert new picture "
