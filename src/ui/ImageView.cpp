#include "ui/ImageView.h"

#include <QMouseEvent>
#include <QPainter>

ImageView::ImageView(int width, int height, QWidget* parent)
  : QWidget(parent), image_(width, height, QImage::Format_RGB32)
{
  image_.fill(Qt::white);
  setFixedSize(width, height);
  setMouseTracking(true);  // moves without a button pressed also reach the scene
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageView::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  p.drawImage(0, 0, image_);
}

void ImageView::mousePressEvent(QMouseEvent* e)
{
  if (e->button() == Qt::RightButton && OnContextMenu) {
    OnContextMenu(e->globalPosition().toPoint());
    return;
  }
  if (OnMouseDown)
    OnMouseDown(int(e->position().x()), int(e->position().y()));
}

void ImageView::mouseReleaseEvent(QMouseEvent* e)
{
  if (e->button() == Qt::RightButton && OnContextMenu)
    return;
  if (OnMouseUp)
    OnMouseUp(int(e->position().x()), int(e->position().y()));
}

void ImageView::mouseMoveEvent(QMouseEvent* e)
{
  if (OnMouseMove)
    OnMouseMove(int(e->position().x()), int(e->position().y()));
}
