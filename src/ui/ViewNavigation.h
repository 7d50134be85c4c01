#pragma once
// Moving about the side view: zoom about a pixel, pan, and a zoom that frames
// every object of the scene, the camera included.

#include "scene/View.h"

#include <QRectF>
#include <QString>

// What the side view shows of every object, in scene y (x of the rect) and z (y of the
// rect, up); empty when the scene has nothing to frame.
QRectF SceneBounds(const tView& view);

// Frames every object with a margin; a scene without extent is centred at its zoom.
// False when there is nothing to frame.
bool ZoomToFit(tView& view);
// Zooms by factor keeping the scene point under pixel (X, Y) where it is.
void ZoomAbout(tView& view, int X, int Y, Ext factor);
// Moves the scene with the pointer by (dx, dy) pixels.
void PanBy(tView& view, int dx, int dy);

// "Sphere 2" and the like, for the status line.
QString ObjectName(const tRayObject& object);
