#pragma once
// What an anamorphosis asks of its parts, written once: the set-up dialog, the scene
// loader and the creation all check with it, so whatever the dialog sets up, a
// saved scene gives back. Each caller words a fault for its own reader.

#include "scene/RayObject.h"

#include <QString>

// The refractive indexes a scene keeps: far beyond any material both ways, and the
// refraction squares the index (or its inverse), so a wider range could overflow.
constexpr Ext MinRefractiveIndex = 1.0L / 1024;
constexpr Ext MaxRefractiveIndex = 1024;

enum class AnamorphFault {
  None,
  NoCamera,
  NoPaper,
  NotACamera,
  NoPicture,
  CameraAsMirror,    // the camera has no surface
  PaperNotCarried,   // the body has no paper coordinates
  IndexNotPositive,  // 0 divides by zero
  IndexOutOfRange,   // outside MinRefractiveIndex to MaxRefractiveIndex
};

// The first fault of these parts, in the order of AnamorphFault; None when an
// anamorphosis can be made of them.
AnamorphFault CheckAnamorphParts(const tRayObject* camera, const tRayObject* mirror, const tRayObject* paper,
                                 bool pictureChosen);
// The index an anamorphosis keeps and a scene file stores.
AnamorphFault CheckRefractiveIndex(Ext index);

// The fault in a sentence that names what is wrong: paper is the chosen paper, indexText
// the index as it was written.
QString AnamorphFaultText(AnamorphFault fault, const tRayObject* paper, const QString& indexText);
