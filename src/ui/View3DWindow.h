#pragma once
// The 3-D view window "3-D view": the set-up ray traced from where the user likes,
// orbited, zoomed and panned with the mouse, moved to the camera's eye point and
// out again. Frames are rendered in a background thread on a copy of the scene:
// a coarse one while the mouse moves, the full one with 2 x 2 antialiasing when it stops.

#include "app/View3D.h"

#include <QImage>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class tView;

extern const QString View3DHelpText;

// Shows the frames and turns the mouse into orbit, pan and zoom.
class View3DCanvas : public QWidget {
  Q_OBJECT
public:
  explicit View3DCanvas(QWidget* parent = nullptr);
  void SetFrame(const QImage& frame);
  const QImage& Frame() const { return frame_; }

  std::function<void(QPoint delta, Qt::MouseButtons buttons)> OnDrag;
  std::function<void(int steps)> OnWheel;
  std::function<void()> OnResized;

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void resizeEvent(QResizeEvent*) override;

private:
  QImage frame_;
  QPoint last_;
  int wheel_ = 0;
};

class TView3DWindow : public QWidget {
  Q_OBJECT
public:
  // view must outlive the window (its owner frees it first); print, when given, is
  // the print on the paper and is copied.
  TView3DWindow(QWidget* owner, tView* view, const TBitmap* print = nullptr, const PrintPlacement* placement = nullptr);
  ~TView3DWindow() override;

  // Moves the viewer: to the camera's eye point and view, out to the overview, or
  // between them (0 the eye point, Steps the overview).
  void ToEyePoint();
  void ToOverview();
  void SetEyeDistance(int step);
  // Copies the scene again (the render stops first), keeping the viewer.
  void TakeSetUpAgain();

  // The viewer of the next frame.
  View3DViewer Viewer() const;
  // Orbit about the centre: yaw and pitch in radians; zoom by a factor; pan in pixels.
  void Orbit(double yaw, double pitch);
  void Zoom(double factor);
  void Pan(QPoint pixels);

  // True while no frame is being rendered or waiting.
  bool Idle() const;
  // The frames shown so far, and whether the last one was the full one.
  int FramesShown() const { return framesShown_; }
  bool ShowingFull() const { return showingFull_; }
  const View3DScene& Scene() const { return *scene_; }

  static constexpr int Steps = 100;

protected:
  void keyPressEvent(QKeyEvent* e) override;
  bool event(QEvent* e) override;

private:
  View3DCanvas* Canvas;
  QPushButton* EyePoint;
  QPushButton* Overview;
  QPushButton* Again;
  QSlider* Distance;
  QLabel* Status;

  struct Job {
    View3DViewer viewer;
    int width = 0, height = 0;
    View3DQuality quality;
    bool full = false;
    long generation = 0;
  };
  void Request(bool full);
  void Interacted();
  void FrameDone(QImage image, long generation, bool full);
  void StopRender();
  void Work();
  void FromOrbit();
  void ToOrbit(const View3DViewer& v);
  std::vector<double> Fingerprint() const;

  tView* view_;
  TBitmap print_;
  PrintPlacement placement_{};
  bool hasPrint_ = false;
  std::unique_ptr<View3DScene> scene_;
  std::vector<double> fingerprint_;

  // Orbit state: centre, angles, distance, field of view; or the eye path.
  double cx_ = 0, cy_ = 0, cz_ = 0, yaw_ = 0, pitch_ = 0.6, distance_ = 10, fov_ = 40;
  bool onEyePath_ = false;
  int eyeStep_ = 0;
  View3DViewer overview_;

  QTimer* settle_;
  long generation_ = 0;
  long shown_ = -1;
  int framesShown_ = 0;
  bool showingFull_ = false;

  // The render thread and its one job slot.
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  bool hasJob_ = false;
  bool busy_ = false;
  bool quit_ = false;
  Job job_;
  std::atomic<bool> cancel_{false};
  std::thread worker_;
};
