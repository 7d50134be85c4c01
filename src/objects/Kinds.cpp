#include "objects/Kinds.h"

#include "objects/Camera.h"
#include "objects/Cone.h"
#include "objects/Cylinder.h"
#include "objects/Ellipsoid.h"
#include "objects/Plane.h"
#include "objects/Sphere.h"

namespace {

std::unique_ptr<tBody> MakeCylinder() { return std::make_unique<tCyl>(NullVec, 1.0L); }
std::unique_ptr<tBody> MakeCone() { return std::make_unique<tCone>(NullVec, 1.0L, 1.0L); }
std::unique_ptr<tBody> MakeSphere() { return std::make_unique<tSphere>(NullVec, 1.0L); }
std::unique_ptr<tBody> MakeEllipsoid() { return std::make_unique<tEllips>(NullVec, 1.0L, 2.0L, 1.0L); }
std::unique_ptr<tBody> MakePlane() { return std::make_unique<tPlane>(NullVec, ZVec); }
std::unique_ptr<tBody> MakeCamera() { return std::make_unique<tcamera>(NullVec, YVec, XVec, NullVec); }

FieldComplaint CameraLoaded(tBody& body) { return static_cast<tcamera&>(body).Loaded(); }

const BodyKind kKinds[] = {
  {okCylinder, "Cylinder ", "Zylinder1", "Cylinder", "Create cylinder", false, MakeCylinder, nullptr},
  {okCone, "Cone  ", "Kegel1", "Cone ", "Create cone", false, MakeCone, nullptr},
  {okSphere, "Sphere", "Kugel1", "Spher", "Create sphere", false, MakeSphere, nullptr},
  {okEllipsoid, "Ellipsoid ", "Ellipsoid1", "Ellipsoid", "Create ellipsoid", false, MakeEllipsoid, nullptr},
  {okPlane, "Plane ", "Ebene1", "Plane", "Create plane", false, MakePlane, nullptr},
  {okCamera, "Camera ", "Kamera1", "Camera", "Create camera", true, MakeCamera, CameraLoaded},
};

}  // namespace

std::span<const BodyKind> BodyKinds() { return kKinds; }

const BodyKind* FindKind(int kind)
{
  for (const BodyKind& k : kKinds)
    if (k.Kind == kind)
      return &k;
  return nullptr;
}

const BodyKind* FindKind(QStringView name)
{
  for (const BodyKind& k : kKinds)
    if (KindName(k.Kind) == name)
      return &k;
  return nullptr;
}
