#pragma once
// The output window "Output ": shows the print bitmap, saves it as a bitmap file
// or copies it to the clipboard. It keeps the whole bitmap; the view scrolls.
// "Eye view" shows how the print will look in the mirror; for that the window
// also keeps the anamorphosis the print was made from (dropped when it leaves
// the scene) and where the print lies on the paper.

#include "painters/PrintGrid.h"
#include "platform/Bitmap.h"
#include "scene/View.h"
#include "sheet/PageLayout.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

class QAction;
class QLabel;
class QPrinter;
struct PrintSheet;
class QScrollArea;
class QToolButton;
class TEyeViewWindow;
class TView3DWindow;
class tAnamorph;
class tPainter;
class tView;

// The output window's save-picture filter.
extern const QString AusgabeSavePicFilter;
// "Eye view" after the anamorphosis of the print left the scene.
extern const QString AusgabeAnamorphGone;

class TAusgabe : public QMainWindow {
  Q_OBJECT
public:
  // view, when given, is the scene of the prints shown here; it must outlive the window.
  explicit TAusgabe(QWidget* owner = nullptr, tView* view = nullptr);
  ~TAusgabe() override;

  // Shows the window with the painter's bitmap fitted in it: client area BmpWidth x
  // BmpHeight, widened to show the menu and the size line whole and cut to the screen's
  // free area; the whole bitmap kept for Save and Copy, and the painter's anamorphosis
  // and placement kept for the eye view.
  void ShowPrint(const tPainter& painter);

  // Puts the window to the right of window (or to its left, or as far right as fits),
  // all of it within the screen's free area.
  void PlaceBeside(const QWidget& window);

  void Speichern1Click();
  void KopierenClick();
  void EyeView1Click();
  // "Page set-up ...", "Print ..." (with the print preview) and "Export PDF ...":
  // the print at true size with its marks, laid out on pages.
  void Seite1Click();
  void Drucken1Click();
  void PdfExport1Click();
  // The sheet of the shown print, and its pages painted on printer, as "Print ..." does.
  PrintSheet Sheet() const;
  void PrintOn(QPrinter& printer) const;
  // Asks for the PDF's file name; false when cancelled. Tests replace it.
  std::function<bool(QString&)> AskPdfFile;
  void View3D1Click();

  const TBitmap& Picture() const { return picture_; }
  QSize ClientSize() const;
  // The anamorphosis of the print; null when there is none or it left the scene.
  tAnamorph* Anamorph() const { return anamorph_; }
  const PrintPlacement& Placement() const { return placement_; }

  // The windows of the last "Eye view" and "3-D view" (children of this window); null when closed.
  TEyeViewWindow* EyeViewWindow() const;
  TView3DWindow* View3D() const;

  // How the print is shown: fitted to the window, or at a scale (1 = one pixel a pixel).
  bool Fitted() const { return fitted_; }
  double Scale() const { return scale_; }
  void FitToWindow();
  void SetScale(double scale);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  // True when the set-up's pages may be made: few enough, or the user says yes.
  bool PagesAgreed(const PrintSheet& sheet, const PageSetup& setup) const;
  QAction* Speichern1;
  QAction* Kopieren;
  QAction* EyeView1;
  QAction* Seite1;
  QAction* Drucken1;
  QAction* PdfExport1;
  QAction* View3D1;
  QScrollArea* Scroll;
  QLabel* Image;
  QLabel* SizeLine;           // the print's size in words, below the print
  QToolButton* FitButton;     // shows the whole print in the window (the default)
  QToolButton* ActualButton;  // one print pixel to one screen pixel
  QPointer<TEyeViewWindow> eyeView_;
  QPointer<TView3DWindow> view3d_;

  void SetClientSize(int width, int height);
  // The least client size that shows the menu and the size line whole.
  QSize ControlsSize() const;
  void KeepOnScreen(QPoint at);
  void ShowScaled();
  bool fitted_ = true;
  double scale_ = 1.0;
  TBitmap picture_;
  tView* view_;
  tView::RemovalSubscription listener_;
  tAnamorph* anamorph_ = nullptr;  // not owned
  PrintPlacement placement_{};
  QString painterName_;
};
