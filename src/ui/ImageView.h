#pragma once
// The picture area: shows a QImage back buffer and reports mouse events in its pixels.

#include <QImage>
#include <QWidget>

#include <functional>

class ImageView : public QWidget {
  Q_OBJECT
public:
  ImageView(int width, int height, QWidget* parent = nullptr);
  QImage& Image() { return image_; }

  std::function<void(int, int)> OnMouseDown;
  std::function<void(int, int)> OnMouseUp;
  std::function<void(int, int)> OnMouseMove;
  std::function<void(QPoint)> OnContextMenu;

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

private:
  QImage image_;
};
