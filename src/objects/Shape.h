#pragma once
// What a body tells of its shape to the views and the sheet: its frame in the side
// view, how far it reaches in space, and where it stands on a paper plane. Each body
// answers for itself, so nothing outside the bodies switches over their kinds.

#include "geometry/Vec3d.h"

#include <QRectF>
#include <QString>

#include <cmath>
#include <functional>
#include <optional>

// A rectangle in the side view's (y, z) plane that grows to hold every point added
// (and the scene origin, where it starts).
class SideBounds {
public:
  void Add(Ext y, Ext z);
  // The box of half sizes |dy| and |dz| round (y, z).
  void Box(Ext y, Ext z, Ext dy, Ext dz);
  QRectF Rect() const;
  bool Any() const { return any_; }

private:
  Ext minY_ = 0, maxY_ = 0, minZ_ = 0, maxZ_ = 0;
  bool any_ = false;
};

// How far a body reaches in space, for a view of the whole scene.
struct BodyBounds {
  enum class Form {
    Ball,         // all of it lies in the sphere of Radius round Centre
    UprightTube,  // without end along z: an axis through Centre, Radius round it
    Flat,         // without end across Normal, through Centre
  };
  Form Shape = Form::Ball;
  Vec3d Centre;
  double Radius = 0;
  Vec3d Normal{0, 0, 1};  // Flat only, as the body keeps it (any length)
};

// The kinds of mirror the sheet advises on.
enum class MirrorShape { None, Cylinder, Cone, Sphere, Ellipsoid, Flat };

// A body this close to the paper (cm) stands on it.
constexpr double TouchToleranceCm = 0.05;

// A paper plane as the marks see it: a point of it and its unit normal, towards the
// side the mirror stands on.
struct PaperPlane {
  Vec3d Ref;
  Vec3d Normal{0, 0, 1};
  double Height(Vec3d p) const { return (p - Ref).Dot(Normal); }
  // The normal leans less than this from vertical: the paper lies flat.
  static constexpr double FlatNormalZ = 0.999999;
  bool Flat() const { return std::fabs(Normal.z) > FlatNormalZ; }
};

// Where a mirror stands on a paper plane, in scene points; the sheet maps them onto the print.
struct Footprint {
  MirrorShape Shape = MirrorShape::Flat;
  double Sizes[3] = {0, 0, 0};     // cm: radius (and height), or the three semi-axes
  std::optional<Vec3d> At;         // the mirror's centre mark
  std::optional<Vec3d> Touch;      // where a round body touches the paper
  std::optional<double> CircleCm;  // the footprint is a circle of this radius round At
  // Closed curves over t from 0 to 2 pi: where the mirror meets the paper, and its outline from above.
  std::function<Vec3d(double)> Meets;
  std::function<Vec3d(double)> Outline;
  QString Note;  // what could not be marked, and why
};

// The footprint of an ellipsoid of centre c and semi-axes s along the scene axes (a
// sphere has three equal ones); name is its kind's name in the notes.
Footprint EllipsoidFootprint(const PaperPlane& paper, Vec3d c, Vec3d s, const QString& name);
// "0.25": centimetres in the notes.
QString CmText(double cm);
// What to stand on the print, its sizes (as Footprint::Sizes) times scale; empty for a flat mirror.
QString MirrorAdvice(MirrorShape shape, const double sizes[3], double scale);
