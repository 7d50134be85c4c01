#pragma once
// Fixes the thread count of the parallel loops for one scope.

#include "platform/Parallel.h"

class ThreadsScope {
public:
  explicit ThreadsScope(int n) { SetThreadCount(n); }
  ~ThreadsScope() { SetThreadCount(0); }
  ThreadsScope(const ThreadsScope&) = delete;
  ThreadsScope& operator=(const ThreadsScope&) = delete;
};

// The thread counts every parallel result is compared across: one, both cores, odd, many.
inline constexpr int ComparedThreadCounts[] = {2, 3, 7};
