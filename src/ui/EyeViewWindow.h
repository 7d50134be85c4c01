#pragma once
// The eye view window "Eye view": the picture as the eye will see it in the mirror,
// the original picture and their difference side by side, with the figures. It
// keeps copies of the images: the anamorphosis may leave the scene while it is open.

#include "app/EyeView.h"

#include <QWidget>

class QLabel;
class QScrollArea;

// The eye view's captions and legend, in one place.
extern const QString EyeViewSeenCaption;
extern const QString EyeViewPictureCaption;
extern const QString EyeViewDifferenceCaption;
extern const QString EyeViewLegend;

class TEyeViewWindow : public QWidget {
  Q_OBJECT
public:
  // note, when not empty, is shown above the figures.
  TEyeViewWindow(QWidget* owner, EyeViewResult result, const TBitmap& picture, const QString& note = QString());

  // The whole-number factor by which the images are shown: small pictures are
  // enlarged (nearest neighbour) to be seen at all.
  static int ScaleFor(int width, int height);
  int Scale() const { return scale_; }

  const EyeViewResult& Result() const { return result_; }
  const TBitmap& Picture() const { return picture_; }

private:
  QScrollArea* Scroll;
  QLabel* Seen;        // the simulated view
  QLabel* Original;    // the picture
  QLabel* Difference;  // the difference image
  QLabel* Figures;

  QWidget* Column(const QString& caption, QLabel* image, const TBitmap& bitmap);

  EyeViewResult result_;
  TBitmap picture_;
  int scale_;
};
