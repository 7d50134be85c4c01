#include "ui/MainWindow.h"

namespace {
constexpr int kImageWidth = 453;
constexpr int kImageHeight = 386;
constexpr Ext kStartZoom = 20;
}  // namespace

TDuzEdo::TDuzEdo(QWidget* parent) : QMainWindow(parent), image_(new ImageView(kImageWidth, kImageHeight, this))
{
  setWindowTitle(QStringLiteral("DuzEdo"));
  setCentralWidget(image_);
  move(198, 130);
  test();
}

TDuzEdo::~TDuzEdo() = default;

void TDuzEdo::test()
{
  canvas_.SetImage(&image_->Image());
  view_ = std::make_unique<tView>(&canvas_, 0.0L, 0.0L, kStartZoom, image_->Image().width(), image_->Image().height());
  view_->OnRedrawn = [this] { image_->update(); };
  view_->Redraw();
  canvas_.SetBrushStyle(TBrushStyle::Clear);
  image_->OnMouseDown = [this](int x, int y) { view_->MouseDown(x, y); };
  image_->OnMouseUp = [this](int x, int y) { view_->MouseUp(x, y); };
  image_->OnMouseMove = [this](int x, int y) { view_->MouseMove(x, y); };
}
