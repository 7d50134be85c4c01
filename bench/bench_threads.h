#pragma once
// One thread and all threads side by side: each case runs with the argument
// "threads" 1 first and then 0 (ThreadCount()'s default, all cores), in real time;
// the second reports its speed-up over the first as the counter "speedup".

#include "platform/Parallel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <utility>

class ThreadsCase {
public:
  // key names the case without its thread count.
  ThreadsCase(benchmark::State& state, std::string key, int threadsArg)
    : state_(state), key_(std::move(key)), threads_(threadsArg)
  {
    SetThreadCount(threadsArg);
    state_.counters["threads"] = ThreadCount();
  }
  ~ThreadsCase() { SetThreadCount(0); }

  // Times the whole loop; call Finish after it.
  void Start() { start_ = std::chrono::steady_clock::now(); }
  void Finish()
  {
    const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() / double(state_.iterations());
    if (threads_ == 1)
      OneThread()[key_] = seconds;
    else if (const auto it = OneThread().find(key_); it != OneThread().end() && seconds > 0)
      state_.counters["speedup"] = it->second / seconds;
  }

private:
  static std::map<std::string, double>& OneThread()
  {
    static std::map<std::string, double> times;
    return times;
  }
  benchmark::State& state_;
  std::string key_;
  int threads_;
  std::chrono::steady_clock::time_point start_;
};
