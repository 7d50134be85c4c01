#pragma once
// What the loops report to the progress window, for tests that look at it.

#include "platform/Services.h"

#include <vector>

namespace catoptric::test {

class ProgressLog : public IProgress {
public:
  void Show() override { ++Shown; }
  void Hide() override { ++Hidden; }
  void SetMax(int max) override { Max = max; }
  void SetPosition(int position) override { Positions.push_back(position); }
  int Shown = 0, Hidden = 0, Max = 0;
  std::vector<int> Positions;
};

// Reports go to progress while it lives; the other services stay as they are.
class ProgressSwapped {
public:
  explicit ProgressSwapped(IProgress& progress) : saved_(GetServices())
  {
    Services services = saved_;
    services.Progress = &progress;
    InstallServices(services);
  }
  ~ProgressSwapped() { InstallServices(saved_); }
  ProgressSwapped(const ProgressSwapped&) = delete;
  ProgressSwapped& operator=(const ProgressSwapped&) = delete;

private:
  Services saved_;
};

}  // namespace catoptric::test
