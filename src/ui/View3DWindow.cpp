/*
 * Shows the scene in an interactive 3-D window rendered on a worker thread. Input changes either
 * an orbit (centre, distance, yaw, pitch) or a step along a path from the camera's eye to the
 * overview, and Viewer turns whichever is active into a camera. Each change asks at once for a
 * coarse frame and, once input has paused, for a full one. Jobs pass to the worker under mutex_,
 * and each frame comes back queued to the GUI thread with its generation number. A fingerprint of
 * the scene lets the window rebuild itself when it is activated after an edit.
 */
#include "ui/View3DWindow.h"

#include "anamorphosis/Anamorphosis.h"
#include "geometry/Vec3d.h"
#include "objects/Camera.h"
#include "scene/View.h"
#include "ui/ControlTable.h"
#include "ui/ErrorGuard.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <numbers>

const QString View3DHelpText =
  QStringLiteral("Left drag: orbit    Right or middle drag: pan    Wheel: zoom    E: eye point    O: overview    "
                 "Page Up / Page Down: nearer to or further from the eye point");

namespace {
// Coarse frames while the mouse moves; the full frame this long after it stops.
constexpr int kSettleMs = 150;
constexpr int kCoarseStep = 2;
// About 88.8 degrees, so the orbit stays short of looking straight down or up at the centre.
constexpr double kPitchLimit = 1.55;
// Radians per dragged pixel: a 100-pixel drag turns the view by 1 radian.
constexpr double kOrbitPerPixel = 0.01;

Vec3d Of(const tVector& v) { return Vec3d::Of(v); }
}  // namespace

View3DCanvas::View3DCanvas(QWidget* parent) : QWidget(parent)
{
  setMinimumSize(160, 120);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void View3DCanvas::SetFrame(const QImage& frame)
{
  frame_ = frame;
  update();
}

// Before the first frame arrives a plain background is filled; since the widget is opaque, every
// pixel must be painted.
void View3DCanvas::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  if (frame_.isNull())
    p.fillRect(rect(), QColor(228, 232, 238));
  else
    p.drawImage(rect(), frame_);
}

void View3DCanvas::mousePressEvent(QMouseEvent* e) { last_ = e->position().toPoint(); }

// last_ follows the mouse even with no button held, so each drag delta is measured from the
// previous move event.
void View3DCanvas::mouseMoveEvent(QMouseEvent* e)
{
  const QPoint at = e->position().toPoint();
  const QPoint delta = at - last_;
  last_ = at;
  if (OnDrag && e->buttons() != Qt::NoButton && !delta.isNull())
    OnDrag(delta, e->buttons());
}

// Partial wheel deltas add up until a 120-unit notch is reached. Three events of 40 give one step.
// A delta of -130 gives -1 step and keeps -10, because integer division truncates toward zero.
void View3DCanvas::wheelEvent(QWheelEvent* e)
{
  wheel_ += e->angleDelta().y();
  const int steps = wheel_ / 120;
  wheel_ -= steps * 120;
  if (OnWheel && steps != 0)
    OnWheel(steps);
  e->accept();
}

void View3DCanvas::resizeEvent(QResizeEvent*)
{
  if (OnResized)
    OnResized();
}

TView3DWindow::TView3DWindow(QWidget* owner, tView* view, const TBitmap* print, const PrintPlacement* placement)
  : QWidget(owner, Qt::Window), Canvas(new View3DCanvas), EyePoint(new QPushButton(QStringLiteral("Eye point"))),
    Overview(new QPushButton(QStringLiteral("Overview"))),
    Again(new QPushButton(QStringLiteral("Take the set-up again"))), Distance(new QSlider(Qt::Horizontal)),
    Status(new QLabel(View3DHelpText)), view_(view), settle_(new QTimer(this))
{
  setObjectName(QStringLiteral("View3D"));
  setWindowTitle(QStringLiteral("3-D view"));
  setAttribute(Qt::WA_DeleteOnClose);
  SetNames({{Canvas, "Canvas"},
            {EyePoint, "EyePoint"},
            {Overview, "Overview"},
            {Again, "Again"},
            {Distance, "Distance"},
            {Status, "Status"}});
  EyePoint->setToolTip(QStringLiteral("Look from the camera's eye point along its view (E)"));
  Overview->setToolTip(QStringLiteral("Look at the whole set-up from above and in front (O)"));
  Again->setToolTip(QStringLiteral("Show the set-up as it is now in the main window"));
  Distance->setToolTip(QStringLiteral("From the eye point (left) out to the overview (right)"));
  Distance->setRange(0, Steps);
  Distance->setValue(Steps);
  Status->setWordWrap(true);
  for (QPushButton* b : {EyePoint, Overview, Again})
    b->setFocusPolicy(Qt::NoFocus);

  // The print and its placement are copied, so the window does not depend on the caller's bitmap
  // after construction.
  if (print && placement && !print->Empty()) {
    print_ = *print;
    placement_ = *placement;
    hasPrint_ = true;
  }

  auto* bar = new QHBoxLayout;
  bar->addWidget(EyePoint);
  bar->addWidget(new QLabel(QStringLiteral("Eye point")));
  bar->addWidget(Distance, 1);
  bar->addWidget(new QLabel(QStringLiteral("Overview")));
  bar->addWidget(Overview);
  bar->addWidget(Again);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Canvas, 1);
  layout->addLayout(bar);
  layout->addWidget(Status);

  settle_->setSingleShot(true);
  settle_->setInterval(kSettleMs);
  ConnectGuarded(settle_, &QTimer::timeout, this, [this] { Request(true); });
  ConnectGuarded(EyePoint, &QPushButton::clicked, this, &TView3DWindow::ToEyePoint);
  ConnectGuarded(Overview, &QPushButton::clicked, this, &TView3DWindow::ToOverview);
  ConnectGuarded(Again, &QPushButton::clicked, this, &TView3DWindow::TakeSetUpAgain);
  ConnectGuarded(Distance, &QSlider::valueChanged, this, &TView3DWindow::SetEyeDistance);
  // A left drag orbits; dragging right gives a negative yaw. Any other button pans.
  Canvas->OnDrag = [this](QPoint d, Qt::MouseButtons buttons) {
    Guarded([&] {
      if (buttons & Qt::LeftButton)
        Orbit(-d.x() * kOrbitPerPixel, d.y() * kOrbitPerPixel);
      else
        Pan(d);
    });
  };
  // Each notch multiplies the orbit distance by 0.85, so two notches forward give 0.7225 of it.
  Canvas->OnWheel = [this](int steps) { Guarded([&] { Zoom(std::pow(0.85, steps)); }); };
  Canvas->OnResized = [this] { Interacted(); };

  // ToOrbit sets yaw and pitch from the overview; the centre and distance are then set exactly to
  // the scene's centre and its distance from the overview point.
  scene_ = std::make_unique<View3DScene>(*view_, hasPrint_ ? &print_ : nullptr, hasPrint_ ? &placement_ : nullptr);
  fingerprint_ = Fingerprint();
  EyePoint->setEnabled(scene_->HasCamera());
  overview_ = scene_->Overview();
  ToOrbit(overview_);
  const Vec3d c = Of(scene_->Centre());
  cx_ = c.x, cy_ = c.y, cz_ = c.z;
  distance_ = (Of(overview_.From) - c).Length();
  // Started only once scene_ exists; Interacted then sends the first coarse job.
  worker_ = std::thread([this] { Work(); });
  resize(800, 660);
  Interacted();
}

// quit_ and cancel_ are set together under the lock, so the worker stops a render under way and
// leaves its wait loop; join makes sure it no longer touches members before they go away.
TView3DWindow::~TView3DWindow()
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
    cancel_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

// A flat list of numbers covering every object's kind and id, each body field, and the
// anamorphosis's parts, settings and picture key. Any edit that changes one of these gives a list
// that compares unequal.
std::vector<double> TView3DWindow::Fingerprint() const
{
  std::vector<double> f;
  const auto add = [&](const tVector& v) { f.insert(f.end(), {double(v.x), double(v.y), double(v.z)}); };
  for (tRayObject* o = view_->First; o; o = o->Next) {
    f.push_back(o->Kind);
    f.push_back(o->Id);
    if (auto* body = dynamic_cast<tBody*>(o)) {
      for (const BodyField& field : body->Fields()) {
        if (field.Number)
          f.push_back(double(*field.Number));
        if (field.Vector)
          add(*field.Vector);
        if (field.Choice)
          f.push_back(*field.Choice);
      }
    } else if (const tAnamorph* a = AnamorphOf(*view_); a == o) {
      // -1 stands for a missing part, so choosing or dropping one also changes the list.
      f.insert(f.end(), {a->Camera ? double(a->Camera->Id) : -1.0, a->Mirror ? double(a->Mirror->Id) : -1.0,
                         a->Paper ? double(a->Paper->Id) : -1.0, double(a->AnaType), double(a->RefractIndex),
                         double(a->PixelSize), double(a->ShiftX), double(a->ShiftY),
                         double(a->Picture->Image().cacheKey()), a->Camera ? double(a->Camera->HalfHeight) : 0.0});
    }
  }
  return f;
}

bool TView3DWindow::event(QEvent* e)
{
  // Back from editing the scene: show it as it is now.
  if (e->type() == QEvent::WindowActivate && scene_ && Fingerprint() != fingerprint_)
    Guarded([this] { TakeSetUpAgain(); });
  return QWidget::event(e);
}

// Must run on the GUI thread while the worker is alive. It drops any pending job, cancels the
// render under way and waits until the worker reports itself not busy; cancel_ is then cleared so
// the next job is not cut short at once.
void TView3DWindow::StopRender()
{
  std::unique_lock<std::mutex> lock(mutex_);
  hasJob_ = false;
  cancel_ = true;
  // The render notices within one row of pixels.
  idle_.wait(lock, [this] { return !busy_; });
  cancel_ = false;
}

void TView3DWindow::TakeSetUpAgain()
{
  StopRender();
  // The old scene is destroyed only after StopRender, because the worker renders through a raw
  // pointer to it. The orbit or eye step stays as it was; only the overview is refreshed.
  scene_.reset();
  scene_ = std::make_unique<View3DScene>(*view_, hasPrint_ ? &print_ : nullptr, hasPrint_ ? &placement_ : nullptr);
  fingerprint_ = Fingerprint();
  EyePoint->setEnabled(scene_->HasCamera());
  overview_ = scene_->Overview();
  Interacted();
}

// On the eye path, t = eyeStep_ / Steps blends position, target, field of view and up vector from
// the eye (0) to the overview (1). Otherwise the viewer stands on a sphere of radius distance_
// around the orbit centre.
View3DViewer TView3DWindow::Viewer() const
{
  if (onEyePath_ && scene_->HasCamera()) {
    const View3DViewer eye = scene_->EyeViewer();
    if (eyeStep_ == 0)
      return eye;
    const double t = double(eyeStep_) / Steps;
    const Vec3d from = Lerp(Of(eye.From), Of(overview_.From), t);
    const Vec3d centre = Of(scene_->Centre());
    const Vec3d forward = Of(eye.Forward).Unit();
    const Vec3d eyeFrom = Of(eye.From);
    const double reach = (centre - eyeFrom).Length();
    const Vec3d eyeAt = eyeFrom + forward * reach;
    const Vec3d at = Lerp(eyeAt, centre, t);
    // In degrees: a half height of 1 with a forward length of 1 gives 2·atan(1) = 90 degrees.
    const double eyeFov =
      2 * std::atan(double(eye.HalfHeight) / std::max(1e-12, Of(eye.Forward).Length())) * 180 / std::numbers::pi;
    const double fov = std::clamp(eyeFov + (fov_ - eyeFov) * t, 1.0, 150.0);
    const Vec3d up = Lerp(Of(eye.Up), Vec3d{0, 0, 1}, t).Unit();
    View3DViewer v = View3DViewer::LookAt(from.ToVector(), at.ToVector(), fov, up.ToVector());
    // Backing out of the eye, its marker would stand in the middle of the view.
    v.ShowMarker = eyeStep_ == Steps;
    return v;
  }
  // Spherical coordinates about the centre: yaw turns around the vertical axis and pitch lifts
  // toward it.
  const Vec3d from{cx_ + distance_ * std::cos(pitch_) * std::cos(yaw_),
                   cy_ + distance_ * std::cos(pitch_) * std::sin(yaw_), cz_ + distance_ * std::sin(pitch_)};
  return View3DViewer::LookAt(from.ToVector(), Vec(cx_, cy_, cz_), fov_);
}

// Leaves the eye path for the orbit, looking where the view looks now.
void TView3DWindow::ToOrbit(const View3DViewer& v)
{
  const Vec3d from = Of(v.From);
  const Vec3d centre = Of(scene_->Centre());
  const double reach = std::max(1e-6, (centre - from).Length());
  const Vec3d f = Of(v.Forward).Unit();
  // The new centre is the point straight ahead at the old centre's distance, so the picture does
  // not jump. The viewer lies along -f from it, which gives yaw and pitch from -f.
  cx_ = from.x + f.x * reach, cy_ = from.y + f.y * reach, cz_ = from.z + f.z * reach;
  distance_ = reach;
  yaw_ = std::atan2(-f.y, -f.x);
  pitch_ = std::clamp(std::asin(std::clamp(-f.z, -1.0, 1.0)), -kPitchLimit, kPitchLimit);
  onEyePath_ = false;
}

// Changes nothing while already orbiting, so orbit, zoom and pan can call it every time.
void TView3DWindow::FromOrbit()
{
  if (onEyePath_)
    ToOrbit(Viewer());
}

void TView3DWindow::Orbit(double yaw, double pitch)
{
  FromOrbit();
  yaw_ += yaw;
  pitch_ = std::clamp(pitch_ + pitch, -kPitchLimit, kPitchLimit);
  Interacted();
}

void TView3DWindow::Zoom(double factor)
{
  FromOrbit();
  // Kept between a thousandth and a thousand times the scene's size.
  distance_ = std::clamp(distance_ * factor, 1e-3 * double(scene_->Size()), 1e3 * double(scene_->Size()));
  Interacted();
}

void TView3DWindow::Pan(QPoint pixels)
{
  FromOrbit();
  const View3DViewer v = Viewer();
  // World units per pixel at the centre's distance: a half height of 0.5, a distance of 10 and a
  // 500-pixel canvas give 0.02. The centre moves against the drag so the scene follows the mouse,
  // and the y sign flips because screen y grows downward.
  const double perPixel = 2 * double(v.HalfHeight) * distance_ / std::max(1, Canvas->height());
  const Vec3d r = Of(v.Right), u = Of(v.Up);
  cx_ -= (r.x * pixels.x() - u.x * pixels.y()) * perPixel;
  cy_ -= (r.y * pixels.x() - u.y * pixels.y()) * perPixel;
  cz_ -= (r.z * pixels.x() - u.z * pixels.y()) * perPixel;
  Interacted();
}

void TView3DWindow::ToEyePoint()
{
  // Without a camera there is no eye path, and the button is disabled.
  if (!scene_->HasCamera())
    return;
  SetEyeDistance(0);
}

void TView3DWindow::ToOverview()
{
  // Recomputed for the canvas's present aspect ratio; the blocker keeps setValue from calling
  // SetEyeDistance, which would put the view back on the eye path.
  const View3DViewer v = scene_->Overview(double(Canvas->width()) / std::max(1, Canvas->height()));
  overview_ = v;
  onEyePath_ = false;
  const Vec3d c = Of(scene_->Centre());
  cx_ = c.x, cy_ = c.y, cz_ = c.z;
  const Vec3d d = Of(v.From) - c;
  distance_ = d.Length();
  yaw_ = std::atan2(d.y, d.x);
  pitch_ = std::asin(std::clamp(d.z / std::max(1e-12, distance_), -1.0, 1.0));
  const QSignalBlocker block(Distance);
  Distance->setValue(Steps);
  Interacted();
}

void TView3DWindow::SetEyeDistance(int step)
{
  if (!scene_->HasCamera())
    return;
  // Clamped to 0..Steps; the slider is set with signals blocked so this method does not run again
  // for its own change.
  eyeStep_ = std::clamp(step, 0, Steps);
  onEyePath_ = true;
  if (Distance->value() != eyeStep_) {
    const QSignalBlocker block(Distance);
    Distance->setValue(eyeStep_);
  }
  Interacted();
}

void TView3DWindow::keyPressEvent(QKeyEvent* e)
{
  Guarded([&] {
    switch (e->key()) {
    case Qt::Key_E: ToEyePoint(); break;
    case Qt::Key_O: ToOverview(); break;
    case Qt::Key_PageUp:
    // From the orbit the step starts at the overview end, Steps, so the first press moves 5 steps
    // toward the eye.
    case Qt::Key_Minus: SetEyeDistance((onEyePath_ ? eyeStep_ : Steps) - 5); break;
    case Qt::Key_PageDown:
    case Qt::Key_Plus: SetEyeDistance((onEyePath_ ? eyeStep_ : Steps) + 5); break;
    case Qt::Key_Left: Orbit(0.05, 0); break;
    case Qt::Key_Right: Orbit(-0.05, 0); break;
    case Qt::Key_Up: Orbit(0, 0.05); break;
    case Qt::Key_Down: Orbit(0, -0.05); break;
    default: QWidget::keyPressEvent(e); return;
    }
  });
}

// Each call asks for a coarse frame now and restarts the single-shot timer, so the full frame
// comes only 150 ms after the last input.
void TView3DWindow::Interacted()
{
  Request(false);
  settle_->start();
}

// True only when no render runs or waits, no full frame is due, and the latest request's frame is
// the one shown.
bool TView3DWindow::Idle() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return !busy_ && !hasJob_ && !settle_->isActive() && shown_ == generation_;
}

// Only the latest job is kept: a new request overwrites a pending one and cancels the render under
// way. generation_ rises by one each time so that frames can be ordered.
void TView3DWindow::Request(bool full)
{
  if (!scene_)
    return;
  Job job;
  job.viewer = Viewer();
  job.width = std::max(1, Canvas->width());
  job.height = std::max(1, Canvas->height());
  job.full = full;
  // Full frames use the fine setting; frames during interaction use the coarse step.
  job.quality = full ? View3DQuality{1, 2, true} : View3DQuality{kCoarseStep, 1, false};
  job.generation = ++generation_;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = job;
    hasJob_ = true;
    cancel_ = true;  // the frame under way is stale
  }
  wake_.notify_all();
}

// Waits for a job, renders it outside the lock and posts the result back to the GUI thread, until
// quit_ is set.
void TView3DWindow::Work()
{
  for (;;) {
    Job job;
    View3DScene* scene;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Cleared and announced at the top of each pass, which is what StopRender waits for.
      busy_ = false;
      idle_.notify_all();
      wake_.wait(lock, [this] { return quit_ || hasJob_; });
      if (quit_)
        return;
      job = job_;
      hasJob_ = false;
      cancel_ = false;
      busy_ = true;
      // The scene pointer is read under the lock, and TakeSetUpAgain replaces the scene only after
      // seeing busy_ false, so it stays valid for the whole render.
      scene = scene_.get();
    }
    QImage image;
    bool done = false;
    try {
      // A cancelled or throwing render gives no frame; the next job, or a later full frame, takes
      // its place.
      done = scene && scene->Render(job.viewer, job.width, job.height, job.quality, image, nullptr, &cancel_);
    } catch (const std::exception&) {
      done = false;
    }
    // The image is copied into the queued call, so the worker can go on while the GUI thread shows
    // it.
    if (done)
      QMetaObject::invokeMethod(
        this, [this, image, g = job.generation, f = job.full] { FrameDone(image, g, f); }, Qt::QueuedConnection);
  }
}

// A frame no newer than the one shown is dropped, so a stale frame never replaces a newer one.
void TView3DWindow::FrameDone(QImage image, long generation, bool full)
{
  if (generation <= shown_)
    return;
  shown_ = generation;
  ++framesShown_;
  showingFull_ = full;
  Canvas->SetFrame(image);
}
