#pragma once
// The picture area: shows a QImage back buffer and reports mouse events in its pixels.
// It grows with the window (the back buffer follows its size); the wheel, the middle
// button and Space with the left button are reported for zoom and pan.

#include <QImage>
#include <QWidget>

#include <functional>

class ImageView : public QWidget {
  Q_OBJECT
public:
  ImageView(int width, int height, QWidget* parent = nullptr);
  QImage& Image() { return image_; }
  QSize sizeHint() const override { return startSize_; }

  std::function<void(int, int)> OnMouseDown;
  std::function<void(int, int)> OnMouseUp;
  std::function<void(int, int)> OnMouseMove;
  std::function<void(QPoint)> OnContextMenu;
  // The back buffer has the new size (blank): the scene must redraw.
  std::function<void(int, int)> OnResized;
  // Wheel steps (positive: away from the user) at a pixel.
  std::function<void(int, int, int)> OnWheel;
  // A pan drag moved by (dx, dy) pixels.
  std::function<void(int, int)> OnPan;
  // The pointer left the area.
  std::function<void()> OnLeave;

protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void leaveEvent(QEvent* e) override;

private:
  QImage image_;
  QSize startSize_;
  bool space_ = false;  // Space is held: the left button pans
  bool panning_ = false;
  QPoint panFrom_;
  int wheelRest_ = 0;  // high-resolution wheels send parts of a step
};
