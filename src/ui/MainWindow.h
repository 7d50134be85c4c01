#pragma once
// The main window "DuzEdo": the side view of the scene and the menus.

#include "geometry/View.h"
#include "ui/ImageView.h"

#include <QMainWindow>

#include <memory>

class TDuzEdo : public QMainWindow {
  Q_OBJECT
public:
  explicit TDuzEdo(QWidget* parent = nullptr);
  ~TDuzEdo() override;

  tView* View() const { return view_.get(); }
  ImageView* Image1() const { return image_; }

private:
  void test();  // the create event: makes the scene on the picture area
  ImageView* image_;
  TCanvas canvas_;
  std::unique_ptr<tView> view_;
};
