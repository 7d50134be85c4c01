/*
 * This is the table of body kinds, with lookups by kind number and by scene-file name. Each lookup
 * scans the table in order and returns the first match, or null when there is none. Of these rows,
 * only the camera has a load hook.
 */
#include "objects/Kinds.h"

namespace {

// BodyKinds hands out the rows in this order.
const BodyKind kKinds[] = {
  {okCylinder, "cylinder", "Cylinder ", "Zylinder1", "Cylinder", "Create cylinder", false, true, NewCylinder, nullptr},
  {okCone, "cone", "Cone  ", "Kegel1", "Cone ", "Create cone", false, false, NewCone, nullptr},
  {okSphere, "sphere", "Sphere", "Kugel1", "Spher", "Create sphere", false, false, NewSphere, nullptr},
  {okEllipsoid, "ellipsoid", "Ellipsoid ", "Ellipsoid1", "Ellipsoid", "Create ellipsoid", false, false, NewEllipsoid,
   nullptr},
  {okPlane, "plane", "Plane ", "Ebene1", "Plane", "Create plane", false, true, NewPlane, nullptr},
  {okCamera, "camera", "Camera ", "Kamera1", "Camera", "Create camera", true, false, NewCamera, CameraLoaded},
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
    if (QLatin1StringView(k.Name) == name)
      return &k;
  return nullptr;
}

QString KindName(int kind)
{
  if (const BodyKind* k = FindKind(kind))
    return QString::fromLatin1(k->Name);
  // Kinds outside the table get a fixed word: okAnamorph gets "anamorphosis", any other "object".
  return kind == okAnamorph ? QStringLiteral("anamorphosis") : QStringLiteral("object");
}
