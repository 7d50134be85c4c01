#pragma once
// The 3-D view's tracer: one ray's colour in one thread's world, with the bodies'
// own Intersect and the calculation's own way through the mirror.

#include "app/View3DWorld.h"

// A colour summed in double before it is rounded to a pixel.
struct View3DRgb {
  double r = 0, g = 0, b = 0;
};
View3DRgb View3DColour(TColor c);

// Everything a render needs, for one thread's world.
class View3DTracer {
public:
  // viewFrom: where the viewer stands; showMarker: draw the eye's marker when it is far enough.
  View3DTracer(const View3DStage& stage, View3DWorld& world, const std::vector<View3DBody>& bodies,
               const tVector& viewFrom, bool showMarker);

  // The colour a ray sees; failures of the arithmetic give the neutral colour. skip: a
  // body the ray leaves; primary: a ray from the viewer; kind gets what it met first.
  View3DRgb Trace(tRay ray, int depth, int skip, bool primary, View3DHit* kind);

private:
  struct Hit;
  View3DRgb Follow(tRay ray, int depth, int skip, bool primary, View3DHit* kind);
  static View3DRgb Sky(const tVector& d);
  View3DRgb Matte(View3DRgb base, const tVector& n, const tVector& d) const;
  View3DRgb TableColour(double x, double y, double dist) const;
  // Quick test: can the ray meet the body's bounding sphere at all (ahead of its origin)?
  static bool MayMeet(const tRay& r, const View3DBody& b);
  void Nearest(const tRay& ray, int skip, bool primary, Hit& best);
  void BodyHit(int i, const View3DBody& b, const tRay& ray, Ext dd, Hit& best);
  // The print where the sheet is, white paper round it; the table beyond.
  bool PaperColour(tRayObject& paper, const View3DBody& b, Ext dist, Hit& h);
  void CapHit(int i, const View3DBody& b, const tRay& ray, Hit& best) const;
  void MarkerHit(const tRay& ray, Hit& best) const;

  const View3DStage& s_;
  View3DWorld& w_;
  const std::vector<View3DBody>& bodies_;
  bool marker_ = false;
  double ex_ = 0, ey_ = 0, ez_ = 0, dx_ = 0, dy_ = 0, dz_ = 1, eyeR_ = 0, rodR_ = 0, rodL_ = 0;
  tPrintReader reader_{s_.Print};  // the print as the eye view reads it
};
