/*
 * Runs a loop body over a range of indices on a pool of threads, and decides how many threads that
 * pool has. The count is the one fixed by SetThreadCount, else a valid value of the environment
 * variable, else the hardware's, capped at MaxThreads. ParallelFor hands out chunks of indices
 * through one shared atomic counter, while the calling thread only waits and moves the progress
 * window. Once every worker has joined, it rethrows the first exception recorded.
 */
#include "platform/Parallel.h"

#include "platform/Errors.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_threads{0};  // 0: not fixed

// How often the waiting thread moves the progress window.
constexpr auto ProgressInterval = std::chrono::milliseconds(25);

// An invalid variable is ignored here; CheckThreadsVariable is what reports it.
// hardware_concurrency may give 0, hence the floor of 1.
int DefaultThreads()
{
  const QByteArray value = qgetenv(ThreadsVariable);
  if (!value.isEmpty()) {
    int n = 0;
    QString error;
    if (ParseThreadCount(QString::fromLocal8Bit(value), n, error))
      return n;
  }
  return std::max(1, int(std::min(std::thread::hardware_concurrency(), unsigned(MaxThreads))));
}

}  // namespace

int ThreadCount()
{
  const int fixed = g_threads.load(std::memory_order_relaxed);
  return fixed > 0 ? fixed : DefaultThreads();
}

void SetThreadCount(int n)
{
  // 0 is accepted and unfixes the count, so ThreadCount goes back to the default.
  if (n < 0 || n > MaxThreads)
    throw EUserError(
      QStringLiteral("The number of threads must be a whole number from 1 to %1, not %2").arg(MaxThreads).arg(n));
  g_threads.store(n, std::memory_order_relaxed);
}

bool ParseThreadCount(const QString& text, int& n, QString& error)
{
  bool ok = false;
  // Blanks around the number are allowed; "0" or "4x" fail.
  const int value = text.trimmed().toInt(&ok);
  if (!ok || value < 1 || value > MaxThreads) {
    error =
      QStringLiteral("the number of threads must be a whole number from 1 to %1, not \"%2\"").arg(MaxThreads).arg(text);
    return false;
  }
  n = value;
  return true;
}

bool CheckThreadsVariable(QString& error)
{
  const QByteArray value = qgetenv(ThreadsVariable);
  if (value.isEmpty())
    return true;
  int n = 0;
  if (ParseThreadCount(QString::fromLocal8Bit(value), n, error))
    return true;
  error = QStringLiteral("%1: %2").arg(QLatin1String(ThreadsVariable), error);
  return false;
}

void ParallelProgress::Show()
{
  // Every per_ steps make one position, e.g. per_ 10 and 25 steps give position 1; shown_ keeps
  // positions rising and skips calls that would not move the window.
  const long position = steps_.load(std::memory_order_relaxed) / per_ - 1;
  if (position > shown_) {
    shown_ = position;
    scope_.Position(int(std::min<long>(position, INT32_MAX)));
  }
}

int ParallelThreads(int count, int threads)
{
  // Never more threads than indices: count 3 with 8 threads gives 3.
  if (threads < 1)
    threads = ThreadCount();
  return std::max(1, std::min(threads, count));
}

void ParallelFor(int count, const std::function<void(int index, int worker)>& body, ParallelProgress* progress,
                 int threads)
{
  if (count <= 0)
    return;
  threads = ParallelThreads(count, threads);
  if (threads == 1) {
    for (int i = 0; i < count; ++i) {
      body(i, 0);
      if (progress)
        progress->Show();
    }
    return;
  }

  // Small chunks keep the threads evenly busy; each worker's indices still rise.
  const int chunk = std::max(1, count / (threads * 64));
  std::atomic<int> next{0};
  std::atomic<bool> stop{false};
  std::exception_ptr failure;
  std::mutex mutex;
  std::condition_variable finished;
  int running = threads;

  const auto work = [&](int worker) {
    try {
      while (!stop.load(std::memory_order_relaxed)) {
        // The counter may run past count; such a begin simply ends this worker.
        const int begin = next.fetch_add(chunk, std::memory_order_relaxed);
        if (begin >= count)
          break;
        const int end = std::min(count, begin + chunk);
        for (int i = begin; i < end && !stop.load(std::memory_order_relaxed); ++i)
          body(i, worker);
      }
    } catch (...) {
      // Only the first failure is kept; stop makes the others quit after their current index.
      std::lock_guard lock(mutex);
      if (!failure)
        failure = std::current_exception();
      stop.store(true, std::memory_order_relaxed);
    }
    // Every worker counts itself out, failed or not, so the wait below ends.
    std::lock_guard lock(mutex);
    if (--running == 0)
      finished.notify_all();
  };

  std::vector<std::thread> pool;
  pool.reserve(std::size_t(threads));
  try {
    for (int w = 0; w < threads; ++w)
      pool.emplace_back(work, w);
  } catch (...) {
    // A thread could not be started: stop those that were and report it.
    stop.store(true);
    // Started threads must be joined before rethrowing, or destroying them ends the program.
    for (std::thread& t : pool)
      t.join();
    throw;
  }

  std::exception_ptr shown;
  {
    std::unique_lock lock(mutex);
    while (running > 0) {
      // Wakes when the last worker finishes or every interval; the mutex is released during Show
      // so workers can count themselves out, and a throwing Show stops them and is not called
      // again.
      finished.wait_for(lock, ProgressInterval);
      if (progress && running > 0 && !shown) {
        lock.unlock();
        try {
          progress->Show();
        } catch (...) {
          shown = std::current_exception();
          stop.store(true);
        }
        lock.lock();
      }
    }
  }
  for (std::thread& t : pool)
    t.join();
  // A worker's failure wins over one from Show.
  if (failure)
    std::rethrow_exception(failure);
  if (shown)
    std::rethrow_exception(shown);
  if (progress)
    progress->Show();
}
