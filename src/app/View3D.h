#pragma once
// The 3-D view: the whole set-up ray traced from any viewpoint, with the bodies'
// own Intersect and the calculation's own way through the mirror, so it shows
// what the calculation assumes. The paper carries the print at its true place
// and size (or the picture's grid lines before there is a print).

#include "app/View3DWorld.h"

#include <QImage>

#include <atomic>
#include <memory>
#include <vector>

class tView;
class tcamera;

// A pinhole (or parallel) viewer. A pixel's ray goes along Forward + p Right + q Up
// (normalised) from From, as the camera's PictureRay does; p and q run over the
// picture plane at Forward, whose half height is HalfHeight. Parallel: every ray
// runs along Forward from From + p Right + q Up.
struct View3DViewer {
  tVector From{};
  tVector Forward{};
  tVector Right{};
  tVector Up{};
  Scalar HalfHeight = 1.0L;
  bool Parallel = false;
  // The camera's eye and view direction as a small marker (never from right at the eye).
  bool ShowMarker = true;

  // Looking from `from` at `at`, upHint as near up as the direction allows (z when it
  // has no part across the direction); fovDegrees is the vertical field of view.
  // Refuses from = at and a field of view outside (0, 170) degrees, naming the values.
  static View3DViewer LookAt(tVector from, tVector at, Ext fovDegrees = 40, tVector upHint = Vec(0, 0, 1));
  // The camera's own view: its eye point, directions and projection, the picture
  // frame of half height halfHeight filling the view's height.
  static View3DViewer OfCamera(const tcamera& camera, Scalar halfHeight);
};

struct View3DQuality {
  int Step = 1;     // one ray per Step x Step block of pixels (coarse frames while moving)
  int Samples = 1;  // 1, or 2 for 2 x 2 rays per pixel
  // With Samples 2: 2 x 2 rays only in pixels that differ from a neighbour (by
  // colour or by what their ray met); elsewhere the one ray through the centre.
  bool Adaptive = false;
};

// A snapshot of the scene, copied when made: the render works on its own copies of
// the bodies (one set per thread, since Intersect writes into the body), so the
// scene may change or go while a render runs. One Render at a time per snapshot.
class View3DScene {
public:
  // print and placement: the current print and where it lies on the paper; without
  // them the paper shows the picture's grid lines as the mirror maps them.
  // threads 0: as many as the machine has, at most 4.
  explicit View3DScene(tView& view, const TBitmap* print = nullptr, const PrintPlacement* placement = nullptr,
                       int threads = 0);
  ~View3DScene();
  View3DScene(const View3DScene&) = delete;
  View3DScene& operator=(const View3DScene&) = delete;

  // Renders width x height pixels into image (RGB32). hits, when given, gets the
  // primary hit of every pixel (of its first sample). Stops and returns false as
  // soon as cancel is set (checked once per row); the image is then incomplete.
  bool Render(const View3DViewer& viewer, int width, int height, const View3DQuality& quality, QImage& image,
              std::vector<View3DHit>* hits = nullptr, const std::atomic<bool>* cancel = nullptr);

  // From above and in front of the mirror, the whole set-up in sight.
  View3DViewer Overview(Ext aspect = 4.0L / 3.0L) const;
  // The camera's view (its picture frame filling the height); Overview without a camera.
  View3DViewer EyeViewer() const;
  bool HasCamera() const { return stage_.HasCamera; }
  bool HasPrint() const { return stage_.HasPrint; }
  // The default centre to look at and orbit round: the mirror, else the sheet.
  tVector Centre() const { return stage_.Centre; }
  // A length that holds the set-up (bodies, eye point, sheet) round Centre.
  Ext Size() const { return stage_.Size; }
  int Threads() const { return int(worlds_.size()); }

private:
  // Copies the bodies, the camera and the anamorphosis into every thread's world (View3DCapture).
  void Capture(tView& view);
  void PlaceSheet(const TBitmap* print, const PrintPlacement* placement);
  void MakeGrid();
  // How the bodies are shown, the centre, the sizes and the floor (View3DMeasure).
  void Measure();

  std::vector<std::unique_ptr<View3DWorld>> worlds_;
  std::vector<View3DBody> bodies_;
  View3DStage stage_;
};
