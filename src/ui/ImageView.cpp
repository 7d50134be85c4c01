/*
 * Owns a white back buffer, paints it unchanged and turns mouse, wheel and key events into calls
 * on optional callbacks, each skipped when unset. Pan state is carried from press through move to
 * release: a middle press, or a left press while Space is held, starts a pan; moves report the
 * step since the last move; the release ends it.
 */
#include "ui/ImageView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

ImageView::ImageView(int width, int height, QWidget* parent)
  : QWidget(parent), image_(width, height, QImage::Format_RGB32), startSize_(width, height)
{
  image_.fill(Qt::white);
  resize(width, height);
  setMinimumSize(120, 90);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMouseTracking(true);           // moves without a button pressed also reach the scene
  setFocusPolicy(Qt::StrongFocus);  // Space for panning
  // Every paint covers the whole area with image_, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

namespace {
// A left-button press or release goes to its handler at the pixel it happened on.
void ForwardLeft(const std::function<void(int, int)>& handler, const QMouseEvent& e)
{
  if (e.button() == Qt::LeftButton && handler)
    handler(int(e.position().x()), int(e.position().y()));
}
}  // namespace

void ImageView::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  p.drawImage(0, 0, image_);
}

void ImageView::resizeEvent(QResizeEvent*)
{
  // An unchanged size keeps the buffer and its drawing; only a real change gives a blank buffer
  // and a redraw request.
  if (size() == image_.size())
    return;
  // Assigned in place: the scene's canvas keeps pointing at image_.
  image_ = QImage(size(), QImage::Format_RGB32);
  image_.fill(Qt::white);
  if (OnResized)
    OnResized(width(), height());
}

void ImageView::mousePressEvent(QMouseEvent* e)
{
  if (e->button() == Qt::RightButton && OnContextMenu) {
    OnContextMenu(e->globalPosition().toPoint());
    return;
  }
  if (e->button() == Qt::MiddleButton || (e->button() == Qt::LeftButton && space_)) {
    panning_ = true;
    panFrom_ = e->position().toPoint();
    setCursor(Qt::ClosedHandCursor);
    return;
  }
  ForwardLeft(OnMouseDown, *e);
}

void ImageView::mouseReleaseEvent(QMouseEvent* e)
{
  // The release of a right click that opened the context menu goes nowhere.
  if (e->button() == Qt::RightButton && OnContextMenu)
    return;
  if (panning_) {
    if (e->button() == Qt::MiddleButton || e->button() == Qt::LeftButton) {
      panning_ = false;
      unsetCursor();
    }
    return;
  }
  ForwardLeft(OnMouseUp, *e);
}

void ImageView::mouseMoveEvent(QMouseEvent* e)
{
  if (panning_) {
    const QPoint at = e->position().toPoint();
    const QPoint by = at - panFrom_;
    // Only the step since the previous move is reported: starting at x 5, moves to 10 and then 14
    // report 5 and then 4.
    panFrom_ = at;
    if (OnPan && !by.isNull())
      OnPan(by.x(), by.y());
    return;
  }
  if (OnMouseMove)
    OnMouseMove(int(e->position().x()), int(e->position().y()));
}

void ImageView::wheelEvent(QWheelEvent* e)
{
  wheelRest_ += e->angleDelta().y();
  // Only whole steps of 120 units are reported and the rest is kept: deltas of 60 and 90 give no
  // step, then one step with 30 left.
  const int steps = wheelRest_ / 120;
  wheelRest_ -= steps * 120;
  if (steps != 0 && OnWheel)
    OnWheel(int(e->position().x()), int(e->position().y()), steps);
  e->accept();
}

void ImageView::keyPressEvent(QKeyEvent* e)
{
  // Auto-repeated presses and releases are ignored, so only the real press and release toggle
  // space_.
  if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
    space_ = true;
    setCursor(Qt::OpenHandCursor);
    return;
  }
  QWidget::keyPressEvent(e);
}

void ImageView::keyReleaseEvent(QKeyEvent* e)
{
  if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
    space_ = false;
    // During a pan the closed hand stays until the button is released.
    if (!panning_)
      unsetCursor();
    return;
  }
  QWidget::keyReleaseEvent(e);
}

void ImageView::leaveEvent(QEvent*)
{
  if (OnLeave)
    OnLeave();
}
