#pragma once
// The 3-D view's world: what a snapshot of the scene captured and measured, and
// each tracing thread's own copies of the bodies. Plain data: the scene (View3D)
// fills it, the tracer (View3DTracer) reads it.

#include "geometry/VecMath.h"
#include "painters/PrintGrid.h"
#include "platform/Bitmap.h"

#include <QImage>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class tAnamorph;
class tcamera;
class tRayObject;

// What a pixel's first ray met (for tests and for the pointer).
enum class View3DHit : std::uint8_t { Sky, Floor, Paper, Print, Mirror, Body, Marker, Failed };

// Colours the view uses where no print is.
constexpr TColor View3DFailedColour = RGBColor(128, 128, 128);  // a ray that raised an arithmetic fault
constexpr TColor View3DLostColour = RGBColor(60, 60, 66);       // trapped in the mirror body
constexpr TColor View3DPaperColour = RGBColor(250, 250, 247);   // the sheet beside the print

constexpr Ext View3DInf = std::numeric_limits<Ext>::infinity();

// A body of the set-up as the view shows it.
struct View3DBody {
  enum class Role { Mirror, Paper, Matte };
  Role role = Role::Matte;
  bool flat = false;   // a plane: no tube under the sheet
  bool clipZ = false;  // only zMin <= z <= zMax is shown
  Ext zMin = 0, zMax = 0;
  bool cap = false;  // a clipped cylinder's top disc
  double capX = 0, capY = 0, capR2 = 0;
  bool bounded = false;  // all of it lies in this sphere
  double bx = 0, by = 0, bz = 0, br = 0;
  bool planeClip = false;  // a plane shown as a square round its reference point
  double px = 0, py = 0, pz = 0, half = 0;
  bool table = false;  // the paper plane outside the sheet: the table
  bool relaunch = false;
};

// One tracing thread's copies: Intersect writes into the bodies.
struct View3DWorld {
  View3DWorld();
  ~View3DWorld();
  std::vector<std::unique_ptr<tRayObject>> objects;  // one per body, in order
  std::unique_ptr<tcamera> camera;
  std::unique_ptr<tAnamorph> ana;  // on the copies; null without an anamorphosis
  int mirror = -1;
  int paper = -1;
};

// What the snapshot measured: the sheet with its print, the floor, the eye, the sizes.
struct View3DStage {
  // The print (or the grid) and where it lies; Sheet*: the paper's extent shown white.
  QImage Print;
  PrintPlacement Placement{};
  bool HasPrint = false;
  bool HasSheet = false;
  Ext SheetMinU = 0, SheetMaxU = 0, SheetMinV = 0, SheetMaxV = 0;
  bool Floor = false;  // a floor of its own; else the paper plane is the table
  Ext FloorZ = 0;
  tVector Centre{};
  Ext Size = 1;
  Ext SetupSize = 1;  // the same without the eye point: the overview's frame
  bool HasCamera = false;
  tVector Eye{}, EyeDirection{};
  Scalar EyeHalfHeight = 1.0L;
};
