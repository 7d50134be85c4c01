#pragma once
// The progress window "Calculate": the sign of life of the calculation and the
// painters, which run inside their handler. It shows what is being done and how
// far it has come; while it is up, the screen goes on repainting (no input reaches
// the other windows, and the scene is not redrawn until the loop ends).

#include "platform/Services.h"

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

class TDone : public QWidget, public IProgress {
  Q_OBJECT
public:
  explicit TDone(QWidget* owner = nullptr);

  void Show() override;
  void Hide() override;
  void SetMax(int max) override;
  void SetPosition(int position) override;
  void SetTask(const QString& task) override;

  // The line that says what is being done.
  QString Task() const;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  // Lets the window system's events other than input through (repaints, exposure,
  // moves), at most every few milliseconds.
  void KeepScreenAlive();

  QLabel* Doing;
  QProgressBar* ProgressBar1;
  QElapsedTimer sinceAlive_;
};
