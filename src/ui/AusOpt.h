#pragma once
// The output window "Output ": shows the print bitmap, saves it as a bitmap file
// or copies it to the clipboard. It keeps the whole bitmap; the view scrolls.

#include "platform/bitmap.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QScrollArea;
class tPainter;

// The output window's save-picture filter.
extern const QString AusgabeSavePicFilter;

class TAusgabe : public QMainWindow {
  Q_OBJECT
public:
  explicit TAusgabe(QWidget* owner = nullptr);

  // Shows the window with the painter's bitmap: client area BmpWidth x BmpHeight
  // (as much of it as the screen grants), the whole bitmap kept for Save and Copy.
  void ShowPrint(const tPainter& painter);

  void Speichern1Click();
  void KopierenClick();

  const TBitmap& Picture() const { return picture_; }
  QSize ClientSize() const;

  QAction* Speichern1;
  QAction* Kopieren;
  QScrollArea* Scroll;
  QLabel* Image;

private:
  void SetClientSize(int width, int height);
  TBitmap picture_;
};
