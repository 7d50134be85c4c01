#pragma once
// The quick set-up: an ordinary scene (camera, mirror, paper plane, anamorphosis)
// made from what a person knows of the mirror they own, the eye and the paper,
// with the picture fitted to the page.

#include "app/FitToPage.h"
#include "scene/View.h"

#include <QString>
#include <QStringList>

enum class QuickKind { Cylinder, Cone, Sphere, Ellipsoid };

// "cylinder", "cone", "sphere", "ellipsoid", in QuickKind's order.
QStringList QuickKindNames();
// Refuses any other word with a message naming it.
QuickKind ParseQuickKind(const QString& text);

// A seated viewer: the eye this far (cm) from the mirror's centre and above the paper.
constexpr double DefaultEyeDistanceCm = 40;
constexpr double DefaultEyeHeightCm = 40;
// A glass body's index when none is given.
constexpr double DefaultGlassIndex = 1.5;
// The largest mirror and the farthest eye a quick set-up takes, in cm.
constexpr double MaxQuickCm = 1000;

struct QuickMirror {
  QuickKind Kind = QuickKind::Cylinder;
  double Radius = 0;            // cm: cylinder, cone, sphere
  double Height = 0;            // cm: a cylinder's real height (0: not known), a cone's height
  double Radii[3] = {0, 0, 0};  // cm: an ellipsoid's semi-axes along x, y and z
  bool Refraction = false;      // a glass body seen through, not a mirror
  double Index = DefaultGlassIndex;
  double EyeDistance = DefaultEyeDistanceCm;  // from the mirror's axis, horizontally
  double EyeHeight = DefaultEyeHeightCm;      // above the paper
  QString Picture;                            // the picture file
  double ShiftX = 0, ShiftY = 0;              // the picture's shift, kept by the fit

  // Refuses sizes, index and eye that make no mirror or put the eye inside it,
  // naming the value (EUserError).
  void Check() const;
};

// Replaces the scene's objects by the quick set-up's: the mirror standing on the
// paper (the plane z = 0) at the origin, the eye in front of it (towards -y), the
// camera looking at the part of the mirror the eye sees best, and the picture
// fitted to the page. Returns the fit; the scene stays as it was on an error.
PageFitResult BuildQuickScene(tView& view, const QuickMirror& quick, const PageSetup& pages, Scalar resolution,
                              const SheetInfo& info);
