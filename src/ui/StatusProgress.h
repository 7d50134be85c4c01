#pragma once
// Long loops report in the main window's status line as well as to the "Calculate"
// window: the status line's bar is in a window that is on the screen already, and the
// wait cursor says the program works.

#include "platform/Services.h"

class QProgressBar;

class StatusProgress : public IProgress {
public:
  StatusProgress(QProgressBar& bar, IProgress* inner) : bar_(bar), inner_(inner) {}
  ~StatusProgress() override { Busy(false); }
  void Show() override;
  void Hide() override;
  void SetMax(int max) override;
  void SetPosition(int position) override;
  void SetTask(const QString& task) override;

private:
  void Busy(bool busy);
  QProgressBar& bar_;
  IProgress* inner_;
  bool busy_ = false;
};
