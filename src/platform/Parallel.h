#pragma once
// Long loops split over the processor's cores, with results that do not depend
// on how many threads ran them.
//
// How to apply it to a loop (the calculation, the eye view and the painters do):
//  - Each index's output must depend only on the inputs, never on another index's
//    output, and go to its own place (a column of the mapping, a column of the eye
//    view, a band of the print's rows). State that a step changes as it goes (a
//    body's HitPoint, a painter's surface) must be the worker's own: make one per
//    worker before the loop and pick it by the worker number.
//  - Nothing is accumulated across indices in floating point: keep a partial result
//    per index and reduce them in index order afterwards (or use integers).
//  - Construct the ProgressScope as before; give a ParallelProgress to the loop and
//    call Step() from the workers; the calling thread shows it. Workers never touch
//    the progress window, message boxes or any other service.
//  - ThreadCount() == 1 runs the loop on the calling thread, in index order.
//
//   ProgressScope scope(W);
//   ParallelProgress progress(scope);
//   ParallelFor(W, [&](int x, int worker) { ...column x with worker's state...; progress.Step(); },
//               &progress);

#include "platform/Services.h"

#include <QString>

#include <atomic>
#include <functional>

// The most threads a loop may be given.
constexpr int MaxThreads = 256;
// The environment variable that sets the thread count (a whole number 1..MaxThreads).
inline constexpr char ThreadsVariable[] = "CATOPTRIC_THREADS";

// The threads the loops use: what SetThreadCount set, else CATOPTRIC_THREADS when it
// holds a valid count, else std::thread::hardware_concurrency() (at least 1).
int ThreadCount();
// n in 1..MaxThreads fixes the count; 0 returns to the default. Anything else is
// refused with an EUserError naming it.
void SetThreadCount(int n);
// Reads a thread count from text (an option or the environment variable); on a bad
// value returns false and says why in error, naming the value.
bool ParseThreadCount(const QString& text, int& n, QString& error);
// False with a message when CATOPTRIC_THREADS is set but not a valid count
// (ThreadCount then ignores it).
bool CheckThreadsVariable(QString& error);

// The progress window of a parallel loop: workers count steps, the calling thread
// shows them while it waits. After n * stepsPerPosition steps it shows Position(n - 1),
// as a loop that shows the index it has just finished.
class ParallelProgress {
public:
  explicit ParallelProgress(ProgressScope& scope, long stepsPerPosition = 1)
    : scope_(scope), per_(stepsPerPosition > 0 ? stepsPerPosition : 1)
  {}
  void Step(long n = 1) noexcept { steps_.fetch_add(n, std::memory_order_relaxed); }
  // On the calling thread only.
  void Show();

private:
  ProgressScope& scope_;
  long per_;
  std::atomic<long> steps_{0};
  long shown_ = -1;
};

// Calls body(index, worker) once for every index in [0, count), on `threads` threads
// (worker numbers 0 .. threads - 1; each worker takes its indices in increasing order,
// a few at a time). The calling thread waits and shows progress. An exception from any
// body stops the others from taking further indices; once all have stopped it is
// rethrown here (the first one only). threads < 1 means ThreadCount(); never more
// threads than indices.
void ParallelFor(int count, const std::function<void(int index, int worker)>& body,
                 ParallelProgress* progress = nullptr, int threads = 0);
// The threads ParallelFor will use for count indices.
int ParallelThreads(int count, int threads = 0);
