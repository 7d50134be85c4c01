/*
 * Exercises ParallelFor, its progress reporting and how the thread count is chosen. Before each
 * test the fixture installs a RecordingProgress as the only service. Afterwards it resets the
 * services, the thread count and the environment variable, so no setting carries into the next
 * test. The checks cover these points: every index runs once and each worker takes its indices in
 * rising order. The progress window is touched only by the calling thread. The first error stops
 * the loop and is rethrown once. The thread count comes from SetThreadCount first, then the
 * environment variable, then the number of cores. ParseThreadCount accepts only whole numbers from
 * 1 to 256.
 */
#include "platform/Errors.h"
#include "platform/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Records the progress protocol and the thread each call came from.
class RecordingProgress : public IProgress {
public:
  // Show and Hide are logged as -1 and -2 beside the positions, so one log keeps the order of all
  // calls.
  void Show() override { Note(-1); }
  void Hide() override { Note(-2); }
  // The maximum is kept apart and not logged.
  void SetMax(int max) override { this->max = max; }
  void SetPosition(int position) override { Note(position); }
  void Note(int what)
  {
    log.push_back(what);
    threads.push_back(std::this_thread::get_id());
  }
  std::vector<int> log;  // -1 show, -2 hide, else a position
  // Parallel to log: entry i is the thread that made call i.
  std::vector<std::thread::id> threads;
  int max = 0;
};

class ParallelTest : public testing::Test {
protected:
  // Only the progress service is given; the other three are null.
  void SetUp() override { InstallServices(Services{nullptr, nullptr, nullptr, &progress}); }
  void TearDown() override
  {
    ResetServices();
    // A count of 0 returns to the default, the environment variable or the number of cores.
    SetThreadCount(0);
    unsetenv(ThreadsVariable);
  }
  RecordingProgress progress;
};

// Every index runs exactly once; each worker takes its indices in increasing order.
TEST_F(ParallelTest, EveryIndexOnceInRisingOrderPerWorker)
{
  for (const int count : {0, 1, 2, 5, 100, 1001}) {
    for (const int threads : {1, 2, 3, 7}) {
      SCOPED_TRACE(testing::Message() << count << " indices, " << threads << " threads");
      std::vector<std::atomic<int>> runs(std::size_t(count + 1));
      // Each worker appends to its own list without locking, which relies on worker ids staying
      // below threads.
      std::vector<std::vector<int>> byWorker(static_cast<std::size_t>(threads));
      ParallelFor(
        count,
        [&](int i, int worker) {
          ASSERT_GE(worker, 0);
          ASSERT_LT(worker, threads);
          ++runs[std::size_t(i)];
          byWorker[std::size_t(worker)].push_back(i);  // only this worker touches its list
        },
        nullptr, threads);
      for (int i = 0; i < count; ++i)
        EXPECT_EQ(runs[std::size_t(i)].load(), 1) << "index " << i;
      for (const std::vector<int>& indices : byWorker)
        EXPECT_TRUE(std::is_sorted(indices.begin(), indices.end()));
      // The thread count is clamped to the index count and at least 1: 5 indices with 7 threads
      // give 5, and 0 indices give 1.
      EXPECT_EQ(ParallelThreads(count, threads), std::max(1, std::min(threads, count)));
    }
  }
}

// The workers never touch the progress window; the calling thread moves it forward.
TEST_F(ParallelTest, CallingThreadShowsRisingProgress)
{
  for (const int threads : {1, 2, 7}) {
    SCOPED_TRACE(threads);
    progress.log.clear();
    progress.threads.clear();
    const int columns = 200;
    {
      ProgressScope scope(columns);
      // Three Steps make one column, so positions count columns from 0 to 199 while the maximum is
      // 200.
      ParallelProgress shown(scope, 3);  // three steps per column
      ParallelFor(
        columns,
        [&](int, int) {
          for (int k = 0; k < 3; ++k)
            shown.Step();
          // The pause keeps workers busy long enough for the calling thread to move the progress
          // on while they run.
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        },
        &shown, threads);
    }
    ASSERT_GE(progress.log.size(), 3u);
    EXPECT_EQ(progress.log.front(), -1);
    EXPECT_EQ(progress.log.back(), -2);
    EXPECT_EQ(progress.max, columns);
    EXPECT_EQ(progress.log[progress.log.size() - 2], columns - 1) << "the last column is shown";
    // The check starts at 2 because log[0] is Show and log[1] is the first position.
    for (std::size_t i = 2; i + 1 < progress.log.size(); ++i)
      EXPECT_GT(progress.log[i], progress.log[i - 1]);
    // Show and Hide must come from the test thread too, not only the positions.
    for (const std::thread::id id : progress.threads)
      EXPECT_EQ(id, std::this_thread::get_id());
    if (threads == 1) {
      // With one thread no column is skipped: 200 positions plus Show and Hide.
      EXPECT_EQ(progress.log.size(), std::size_t(columns + 2)) << "one position per column";
    }
  }
}

// An error in any worker stops the others soon and comes back once, on the calling thread.
TEST_F(ParallelTest, ErrorStopsTheLoopAndIsRethrownOnce)
{
  struct Case {
    const char* name;
    int failing;  // the index that throws; -1: every index throws
  };
  for (const Case c : {Case{"early index", 10}, Case{"every index", -1}, Case{"last index", 99999}}) {
    for (const int threads : {1, 2, 3, 7}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << threads << " threads");
      progress.log.clear();
      std::atomic<int> ran{0}, thrown{0};
      int caught = 0;
      try {
        ProgressScope scope(100000);
        ParallelProgress shown(scope);
        ParallelFor(
          100000,
          [&](int i, int) {
            ++ran;
            if (c.failing < 0 || i == c.failing) {
              ++thrown;
              throw EOverflow(QStringLiteral("overflow at %1").arg(i));
            }
            shown.Step();
          },
          &shown, threads);
      } catch (const EOverflow& e) {
        ++caught;
        EXPECT_TRUE(e.Message.startsWith(QStringLiteral("overflow at"))) << e.Message.toStdString();
      }
      // Several workers may throw, but only one exception reaches the caller.
      EXPECT_EQ(caught, 1);
      EXPECT_LE(thrown.load(), threads) << "a worker stops at its first error";
      if (c.failing == 10) {
        EXPECT_LT(ran.load(), 100000) << "the others stop soon";
      }
      // Hide is still logged when the exception unwinds through the scope.
      EXPECT_EQ(progress.log.back(), -2) << "progress hidden";
    }
  }
}

TEST_F(ParallelTest, ThreadCountFromSettingEnvironmentOrCores)
{
  const int cores = std::max(1, int(std::thread::hardware_concurrency()));
  // With no setting and no variable, the count is the number of cores capped at MaxThreads.
  EXPECT_EQ(ThreadCount(), std::min(cores, MaxThreads));
  setenv(ThreadsVariable, "5", 1);
  EXPECT_EQ(ThreadCount(), 5);
  QString error;
  EXPECT_TRUE(CheckThreadsVariable(error));
  SetThreadCount(3);
  EXPECT_EQ(ThreadCount(), 3) << "the option wins over the variable";
  SetThreadCount(0);
  EXPECT_EQ(ThreadCount(), 5);
  // "1000" lies above the limit, and " " counts as unset: it is ignored without an error, so the
  // check is skipped for it.
  for (const char* bad : {"0", "many", "-2", "1000", " "}) {
    SCOPED_TRACE(bad);
    setenv(ThreadsVariable, bad, 1);
    EXPECT_EQ(ThreadCount(), std::min(cores, MaxThreads)) << "a bad variable is ignored";
    error.clear();
    if (QString::fromLatin1(bad).trimmed().isEmpty())
      continue;
    EXPECT_FALSE(CheckThreadsVariable(error));
    EXPECT_TRUE(error.contains(QLatin1String(ThreadsVariable))) << error.toStdString();
    // The error quotes the bad value, for example "many" appears as "\"many\"".
    EXPECT_TRUE(error.contains(QStringLiteral("\"%1\"").arg(QLatin1String(bad)))) << error.toStdString();
  }
  for (const int bad : {-1, MaxThreads + 1}) {
    EXPECT_THROW(SetThreadCount(bad), EUserError) << bad;
  }
  // The last accepted call was SetThreadCount(0), and the refused calls did not change that.
  EXPECT_EQ(ThreadCount(), std::min(cores, MaxThreads)) << "a refused count changes nothing";
}

TEST_F(ParallelTest, ParsesThreadCounts)
{
  struct Case {
    const char* text;
    int expected;  // 0: refused
  };
  // Surrounding spaces are trimmed (" 7 " gives 7), while 257, "2.5" and "3x" are refused, so only
  // whole numbers from 1 to 256 pass.
  const Case cases[] = {{"1", 1},  {"2", 2},   {" 7 ", 7}, {"256", 256}, {"0", 0}, {"257", 0},
                        {"-1", 0}, {"two", 0}, {"2.5", 0}, {"", 0},      {"3x", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int n = -1;
    QString error;
    const bool ok = ParseThreadCount(QString::fromLatin1(c.text), n, error);
    EXPECT_EQ(ok, c.expected > 0);
    if (ok)
      EXPECT_EQ(n, c.expected);
    else
      EXPECT_TRUE(error.contains(QStringLiteral("\"%1\"").arg(QLatin1String(c.text)))) << error.toStdString();
  }
}

}  // namespace
