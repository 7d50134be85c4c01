#pragma once
// The page preview beside the side view: the page as it will print, with a line
// saying whether the print fits. It follows every change of the scene and of the
// page set-up, a moment after the change, once for changes that come together.

#include "app/PagePreview.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QMainWindow;
class QMenu;

class TPagePreview : public QWidget {
  Q_OBJECT
public:
  explicit TPagePreview(QWidget* parent = nullptr);
  ~TPagePreview() override;

  // Where the scene's anamorphosis (null when there is none) and the scene file's name come from.
  void SetSource(std::function<tAnamorph*()> anamorph, std::function<QString()> sceneFile);
  // Something changed: the preview follows when the present events are done.
  void Changed();
  // Makes the preview now, as the timer does.
  void UpdateNow();
  bool Pending() const { return timer_.isActive(); }

  const PagePreview& Preview() const { return preview_; }
  QString Line() const;
  const QImage& Image() const { return image_; }
  QSize sizeHint() const override { return QSize(240, 320); }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void Redraw();
  QRect PageArea() const;

  std::function<tAnamorph*()> anamorph_;
  std::function<QString()> sceneFile_;
  tPagePreviewMaker maker_;
  PagePreview preview_;
  PageSetup setup_;
  QImage image_;
  QLabel* line_;
  QTimer timer_;
};

// Makes the pane in a dock beside main's side view, with an item in menu that shows and hides it.
TPagePreview* CreatePagePreview(QMainWindow& main, QMenu* menu);
// After a change: main's pane follows.
void PreviewFollows(const QObject& main);
// Opens the page set-up dialog without blocking; its OK tells every pane.
void OpenPageSetup(QWidget* owner);
