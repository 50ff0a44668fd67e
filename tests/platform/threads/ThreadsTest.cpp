#include "platform/threads/Threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/Log.h"

using namespace std::chrono_literals;

namespace {

// Counts arrivals from any thread; wait() is a guard against a hang, not a
// timing check (it allows far more time than any test needs).
class Arrivals {
 public:
  void arrive() {
    std::lock_guard lock(mutex_);
    ++count_;
    cv_.notify_all();
  }
  bool waitFor(int n) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, 30s, [&] { return count_ >= n; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int count_ = 0;
};

// A gate a job can wait at until the test opens it.
class Gate {
 public:
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  void pass() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

// Collects error lines while it lives.
class ErrorLines {
 public:
  ErrorLines() {
    id_ = ud::addLogSink([this](const ud::LogLine& line) {
      std::lock_guard lock(mutex_);
      if (line.level == ud::LogLevel::Error) lines_.push_back(line.text);
    });
  }
  ~ErrorLines() { ud::removeLogSink(id_); }
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  ud::LogSinkId id_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// --- main-thread queue ------------------------------------------------------

TEST(MainThreadQueue, RunsActionsInPostingOrder) {
  ud::MainThreadQueue q;
  EXPECT_TRUE(q.empty());
  std::vector<int> order;
  for (int i = 0; i < 100; ++i) q.post([&order, i] { order.push_back(i); });
  EXPECT_FALSE(q.empty());
  q.drain();
  EXPECT_TRUE(q.empty());
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
  q.drain();  // nothing left: harmless
  EXPECT_EQ(order.size(), 100u);
}

TEST(MainThreadQueue, ActionsPostedWhileDrainingWaitForTheNextDrain) {
  ud::MainThreadQueue q;
  std::vector<std::string> ran;
  q.post([&] {
    ran.push_back("first");
    q.post([&] { ran.push_back("posted during drain"); });
  });
  q.post([&] { ran.push_back("second"); });
  q.drain();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  EXPECT_FALSE(q.empty());
  q.drain();
  EXPECT_EQ(ran.back(), "posted during drain");
}

TEST(MainThreadQueue, PostsFromManyThreadsKeepEachThreadsOrder) {
  ud::MainThreadQueue q;
  constexpr int kThreads = 4;
  constexpr int kPosts = 1000;
  // Touched only by actions, which run on this thread: no lock needed.
  std::vector<int> next(kThreads, 0);
  int total = 0;
  bool inOrder = true;

  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPosts; ++i) {
        q.post([&, t, i] {
          inOrder = inOrder && next[t] == i;
          next[t] = i + 1;
          ++total;
        });
      }
    });
  }
  // Drain like the frame loop does while the posters are still going.
  while (total < kThreads * kPosts) {
    q.drain();
    std::this_thread::yield();
  }
  for (auto& p : posters) p.join();
  q.drain();
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(total, kThreads * kPosts);
}

TEST(MainThreadQueue, ThrowingActionIsReportedAndTheRestRun) {
  ErrorLines errors;
  ud::MainThreadQueue q;
  int ran = 0;
  q.post([] { throw std::runtime_error("ad callback broke"); });
  q.post([&] { ++ran; });
  q.post({});  // an empty action is ignored
  q.drain();
  EXPECT_EQ(ran, 1);
  const auto lines = errors.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("ad callback broke"), std::string::npos) << lines[0];
}

// --- workers ----------------------------------------------------------------

TEST(Workers, RunsWorkOffTheCallingThreadAndWaitIdleSeesTheResults) {
  ud::Workers w(3);
  constexpr int kJobs = 200;
  // Plain ints: waitIdle must make the workers' writes visible here.
  std::vector<int> results(kJobs, 0);
  std::vector<std::thread::id> where(kJobs);
  for (int i = 0; i < kJobs; ++i)
    w.run([&, i] {
      results[i] = i * i;
      where[i] = std::this_thread::get_id();
    });
  w.waitIdle();
  for (int i = 0; i < kJobs; ++i) {
    EXPECT_EQ(results[i], i * i);
    EXPECT_NE(where[i], std::this_thread::get_id());
  }
}

TEST(Workers, ContinuationSeesTheWorkAndHandsBackToTheMainThread) {
  ud::Workers w(2);
  ud::MainThreadQueue q;
  Arrivals posted;
  std::vector<int> onMain;  // touched only on this thread
  for (int i = 0; i < 20; ++i) {
    auto result = std::make_shared<int>(0);
    w.run([result, i] { *result = i + 100; },
          [result, &q, &onMain, &posted] {
            const int value = *result;  // written by the work, read by its continuation
            q.post([value, &onMain] { onMain.push_back(value); });
            posted.arrive();
          });
  }
  ASSERT_TRUE(posted.waitFor(20));
  q.drain();
  ASSERT_EQ(onMain.size(), 20u);
  std::sort(onMain.begin(), onMain.end());
  for (int i = 0; i < 20; ++i) EXPECT_EQ(onMain[i], i + 100);
}

TEST(Workers, PostingFromSeveralThreads) {
  ud::Workers w(2);
  std::atomic<int> done{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t)
    posters.emplace_back([&] {
      for (int i = 0; i < 250; ++i) w.run([&] { done.fetch_add(1); });
    });
  for (auto& p : posters) p.join();
  w.waitIdle();
  EXPECT_EQ(done.load(), 1000);
}

TEST(Workers, DelayedWorkRunsInDueOrderTiesInAskingOrder) {
  ud::Workers w(1);  // one worker, so running order is queue order
  std::mutex mutex;
  std::vector<std::string> order;
  Arrivals arrivals;
  auto record = [&](std::string name) {
    return [&, name] {
      {
        std::lock_guard lock(mutex);
        order.push_back(name);
      }
      arrivals.arrive();
    };
  };
  w.runAfter(400ms, record("late"));
  w.runAfter(200ms, record("middle"));
  w.runAfter(-5ms, record("overdue"));  // a past due time just runs soon
  for (int i = 0; i < 5; ++i) w.runAfter(0ms, record("now" + std::to_string(i)));
  ASSERT_TRUE(arrivals.waitFor(8));
  std::lock_guard lock(mutex);
  EXPECT_EQ(order, (std::vector<std::string>{"overdue", "now0", "now1", "now2", "now3", "now4",
                                             "middle", "late"}));
}

TEST(Workers, WaitIdleDoesNotWaitForDelayedWorkAndDestructionDropsIt) {
  auto ran = std::make_shared<std::atomic<bool>>(false);
  {
    ud::Workers w(2);
    w.runAfter(1h, [ran] { ran->store(true); });
    w.run([] {});
    w.waitIdle();  // returns: the hour-long delay is not counted
  }                // and the destructor does not wait for it either
  EXPECT_FALSE(ran->load());
  EXPECT_EQ(ran.use_count(), 1) << "the dropped work was not released";
}

TEST(Workers, DestructionFinishesQueuedJobs) {
  int done = 0;  // read after the join in the destructor
  Gate gate;
  {
    ud::Workers w(1);
    w.run([&] { gate.pass(); });
    for (int i = 0; i < 50; ++i) w.run([&] { ++done; }, [&] { ++done; });
    // A job queued by a job while the pool shuts down still runs.
    w.run([&] { w.run([&] { done += 1000; }); });
    gate.open();
  }
  EXPECT_EQ(done, 1100);
}

TEST(Workers, ThrowingWorkSkipsItsContinuationAndTheWorkerGoesOn) {
  ErrorLines errors;
  std::atomic<bool> continued{false};
  std::atomic<int> later{0};
  {
    ud::Workers w(1);
    w.run([] { throw std::runtime_error("dependency check failed"); }, [&] { continued = true; });
    w.run([&] { later = 1; });
    w.waitIdle();
  }
  EXPECT_FALSE(continued.load());
  EXPECT_EQ(later.load(), 1);
  const auto lines = errors.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("dependency check failed"), std::string::npos) << lines[0];
}

TEST(Workers, ZeroThreadsStillGetsOneWorker) {
  ud::Workers w(0);
  std::atomic<int> ran{0};
  w.run([&] { ran = 1; });
  w.waitIdle();
  EXPECT_EQ(ran.load(), 1);
}

// --- coroutines -------------------------------------------------------------

// Clang treats pthread_self as a pure function and may reuse its value across
// a co_await, so a coroutine would read the thread it started on. An opaque
// call (it has a side effect, so it cannot be merged) reads the real one.
[[gnu::noinline]] std::thread::id currentThread() {
  static std::atomic<int> calls{0};
  calls.fetch_add(1, std::memory_order_relaxed);
  return std::this_thread::get_id();
}

struct Trace {
  std::thread::id before, afterZero, afterDelay;
  int steps = 0;
};

ud::AsyncTask delayedSteps(ud::Workers& w, Trace& trace, Arrivals& done) {
  trace.before = currentThread();
  ++trace.steps;
  co_await w.delay(0ms);  // still suspends: the rest never runs inline
  trace.afterZero = currentThread();
  ++trace.steps;
  co_await w.delay(20ms);
  trace.afterDelay = currentThread();
  ++trace.steps;
  done.arrive();
}

TEST(Workers, CoroutineDelayResumesOnAWorker) {
  ud::Workers w(1);
  std::thread::id worker;
  w.run([&] { worker = std::this_thread::get_id(); });
  w.waitIdle();

  Trace trace;
  Arrivals done;
  delayedSteps(w, trace, done);
  ASSERT_TRUE(done.waitFor(1));
  w.waitIdle();  // the coroutine's last step has finished on the worker
  EXPECT_EQ(trace.steps, 3);
  EXPECT_EQ(trace.before, std::this_thread::get_id());
  EXPECT_EQ(trace.afterZero, worker);
  EXPECT_EQ(trace.afterDelay, worker);
}

struct SetOnDestroy {
  std::atomic<bool>* flag;
  ~SetOnDestroy() { flag->store(true); }
};

ud::AsyncTask waitsForever(ud::Workers& w, std::atomic<bool>& destroyed,
                           std::atomic<bool>& resumed) {
  SetOnDestroy guard{&destroyed};
  co_await w.delay(24h);
  resumed = true;
}

TEST(Workers, CoroutineStillWaitingWhenThePoolDiesIsDestroyed) {
  std::atomic<bool> destroyed{false}, resumed{false};
  {
    ud::Workers w(1);
    waitsForever(w, destroyed, resumed);
    EXPECT_FALSE(destroyed.load());
  }
  EXPECT_TRUE(destroyed.load());
  EXPECT_FALSE(resumed.load());
}

TEST(Workers, ManyCoroutinesFromSeveralThreads) {
  ud::Workers w(3);
  Arrivals done;
  constexpr int kEach = 50;
  std::vector<Trace> traces(4 * kEach);
  std::vector<std::thread> starters;
  for (int t = 0; t < 4; ++t)
    starters.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) delayedSteps(w, traces[t * kEach + i], done);
    });
  for (auto& s : starters) s.join();
  ASSERT_TRUE(done.waitFor(4 * kEach));
  w.waitIdle();
  for (const auto& tr : traces) EXPECT_EQ(tr.steps, 3);
}

}  // namespace

// --- the frame-loop form (the browser build's only one) ----------------------

TEST(WorkersOnTheFrameLoop, JobsWaitForTheFrameLoopAndRunOnItInOrder) {
  ud::Workers w(2, ud::Workers::Mode::FrameLoop);
  EXPECT_EQ(w.mode(), ud::Workers::Mode::FrameLoop);
  std::vector<std::string> ran;
  std::vector<std::thread::id> threads;
  w.run([&] { ran.push_back("a"); }, [&] { ran.push_back("a then"); });
  w.run([&] {
    ran.push_back("b");
    threads.push_back(std::this_thread::get_id());
    w.run([&] { ran.push_back("queued by b"); });
  });
  w.runAfter(0ms, [&] { ran.push_back("due"); });
  w.runAfter(24h, [&] { ran.push_back("never"); });
  EXPECT_TRUE(ran.empty());  // nothing runs behind the caller's back

  ud::Workers::runFrameLoopWork();
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "a then", "b", "due"}));
  EXPECT_EQ(threads, std::vector<std::thread::id>{std::this_thread::get_id()});
  ud::Workers::runFrameLoopWork();
  EXPECT_EQ(ran.back(), "queued by b");
}

TEST(WorkersOnTheFrameLoop, WaitIdleRunsTheQueueAndAThrowingJobSkipsItsContinuation) {
  ErrorLines errors;
  ud::Workers w(1, ud::Workers::Mode::FrameLoop);
  bool skipped = true, after = false;
  w.run([] { throw std::runtime_error("boom"); }, [&] { skipped = false; });
  w.run([&] { after = true; });
  w.waitIdle();  // must not block: there is no thread to wait for
  EXPECT_TRUE(skipped);
  EXPECT_TRUE(after);
  ASSERT_EQ(errors.lines().size(), 1u);
  EXPECT_NE(errors.lines()[0].find("boom"), std::string::npos);
}

ud::AsyncTask frameLoopSteps(ud::Workers& w, int& steps) {
  ++steps;
  co_await w.delay(0ms);
  ++steps;
}

TEST(WorkersOnTheFrameLoop, CoroutinesResumeOnTheFrameLoopAndDieWithThePool) {
  std::atomic<bool> destroyed{false}, resumed{false};
  int steps = 0;
  bool finished = false;
  {
    ud::Workers w(1, ud::Workers::Mode::FrameLoop);
    frameLoopSteps(w, steps);
    waitsForever(w, destroyed, resumed);
    EXPECT_EQ(steps, 1);  // a delay of 0 still suspends
    ud::Workers::runFrameLoopWork();
    EXPECT_EQ(steps, 2);
    w.run([&] { finished = true; });
  }
  // The pool's end finished the queued job and dropped the waiting coroutine.
  EXPECT_TRUE(finished);
  EXPECT_TRUE(destroyed.load());
  EXPECT_FALSE(resumed.load());
}
