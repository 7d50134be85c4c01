#pragma once
// The progress window "Calculate": the only sign of life of the calculation and
// the painters, which run inside their handler and process no other events.

#include "platform/Services.h"

#include <QWidget>

class QProgressBar;

class TDone : public QWidget, public IProgress {
  Q_OBJECT
public:
  explicit TDone(QWidget* owner = nullptr);

  void Show() override;
  void Hide() override;
  void SetMax(int max) override;
  void SetPosition(int position) override;

private:
  QProgressBar* ProgressBar1;
};
