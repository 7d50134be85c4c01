#pragma once
// What an anamorphosis asks of its refractive index, written once: the set-up dialog
// and the scene loader both check with it, so whatever index the dialog keeps, a saved
// scene gives back. Each caller words a fault for its own reader.

#include "geometry/VecMath.h"

#include <QString>

// The refractive indexes a scene keeps: far beyond any material both ways, and the
// refraction squares the index (or its inverse), so a wider range could overflow.
constexpr Ext MinRefractiveIndex = 1.0L / 1024;
constexpr Ext MaxRefractiveIndex = 1024;

enum class IndexFault {
  None,
  NotPositive,  // 0 divides by zero
  OutOfRange,   // outside MinRefractiveIndex to MaxRefractiveIndex
};

// The index an anamorphosis keeps and a scene file stores.
IndexFault CheckRefractiveIndex(Ext index);

// The fault in a sentence naming the index as it was written; empty for None.
QString IndexFaultText(IndexFault fault, const QString& indexText);
