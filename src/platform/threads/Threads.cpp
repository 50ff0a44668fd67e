#include "platform/threads/Threads.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/log/Log.h"

namespace ud {
namespace {

// Runs one action, turning an escaped exception into an error line: a bad
// action must not take the frame loop or a worker thread down with it.
bool runGuarded(const std::function<void()>& action, const char* where) {
  try {
    action();
    return true;
  } catch (const std::exception& e) {
    logError(std::string(where) + ": an action threw: " + e.what());
  } catch (...) {
    logError(std::string(where) + ": an action threw a non-standard exception");
  }
  return false;
}

}  // namespace

// --- main-thread queue ------------------------------------------------------

struct MainThreadQueue::Impl {
  mutable std::mutex mutex;
  std::vector<std::function<void()>> pending;
};

MainThreadQueue::MainThreadQueue() : impl_(std::make_unique<Impl>()) {}
MainThreadQueue::~MainThreadQueue() = default;

void MainThreadQueue::post(std::function<void()> action) {
  if (!action) return;
  std::lock_guard lock(impl_->mutex);
  impl_->pending.push_back(std::move(action));
}

void MainThreadQueue::drain() {
  // Swap the batch out so posts made while it runs (from the actions
  // themselves or other threads) land in the next drain, and the lock is
  // never held while game code runs.
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(impl_->mutex);
    batch.swap(impl_->pending);
  }
  for (auto& action : batch) runGuarded(action, "main-thread queue");
}

bool MainThreadQueue::empty() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->pending.empty();
}

// --- workers ----------------------------------------------------------------

struct Workers::Impl {
  using Clock = std::chrono::steady_clock;
  struct Delayed {
    std::function<void()> work;
    std::function<void()> dropped;
  };

  std::mutex mutex;                   // guards everything below
  std::condition_variable jobReady;   // workers wait for jobs
  std::condition_variable idle;       // waitIdle waits for an empty, quiet pool
  std::condition_variable timerWake;  // the timer waits for the earliest due time
  std::deque<std::function<void()>> jobs;
  // Equal due times keep insertion order (multimap inserts after equals).
  std::multimap<Clock::time_point, Delayed> delayed;
  int running = 0;
  bool stopping = false;

  std::vector<std::thread> threads;
  std::thread timer;
  bool onFrameLoop = false;

  // Every live frame-loop pool, in the order they were made.
  static inline std::mutex poolsMutex;
  static inline std::vector<Impl*> pools;

  // Frame-loop form: the jobs queued now and the delayed work that is due,
  // in order; what they queue runs next time.
  void runQueued(bool withDelayed) {
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard lock(mutex);
      if (withDelayed) {
        const auto now = Clock::now();
        while (!delayed.empty() && delayed.begin()->first <= now) {
          jobs.push_back(std::move(delayed.begin()->second.work));
          delayed.erase(delayed.begin());
        }
      }
      batch.swap(jobs);
    }
    for (auto& job : batch) {
      runGuarded(job, "workers");
      job = nullptr;
    }
  }

  void workerLoop() {
    std::unique_lock lock(mutex);
    for (;;) {
      jobReady.wait(lock, [&] { return stopping || !jobs.empty(); });
      if (jobs.empty()) return;  // stopping, and the queue is finished
      std::function<void()> job = std::move(jobs.front());
      jobs.pop_front();
      ++running;
      lock.unlock();
      runGuarded(job, "workers");
      job = nullptr;  // captured state dies before the job counts as done
      lock.lock();
      --running;
      if (running == 0 && jobs.empty()) idle.notify_all();
    }
  }

  void timerLoop() {
    std::unique_lock lock(mutex);
    while (!stopping) {
      if (delayed.empty()) {
        timerWake.wait(lock);
        continue;
      }
      const auto due = delayed.begin()->first;
      if (Clock::now() < due) {
        timerWake.wait_until(lock, due);
        continue;
      }
      // Everything due goes to the queue in due order, ties in asking order.
      const auto now = Clock::now();
      int moved = 0;
      while (!delayed.empty() && delayed.begin()->first <= now) {
        jobs.push_back(std::move(delayed.begin()->second.work));
        delayed.erase(delayed.begin());
        ++moved;
      }
      if (moved == 1)
        jobReady.notify_one();
      else
        jobReady.notify_all();
    }
  }
};

Workers::Workers(int threads, Mode mode) : impl_(std::make_unique<Impl>()) {
  if (mode == Mode::FrameLoop || !kHaveThreads) {
    impl_->onFrameLoop = true;
    std::lock_guard lock(Impl::poolsMutex);
    Impl::pools.push_back(impl_.get());
    return;
  }
  if (threads < 1) threads = 1;
  impl_->timer = std::thread([impl = impl_.get()] { impl->timerLoop(); });
  for (int i = 0; i < threads; ++i)
    impl_->threads.emplace_back([impl = impl_.get()] { impl->workerLoop(); });
}

Workers::~Workers() {
  if (impl_->onFrameLoop) {
    {
      std::lock_guard lock(Impl::poolsMutex);
      std::erase(Impl::pools, impl_.get());
    }
    impl_->runQueued(false);  // pending work is finished first
  }
  std::multimap<Impl::Clock::time_point, Impl::Delayed> dropped;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
    dropped.swap(impl_->delayed);
  }
  impl_->timerWake.notify_all();
  impl_->jobReady.notify_all();
  if (impl_->timer.joinable()) impl_->timer.join();
  for (auto& t : impl_->threads) t.join();
  // Dropped only once nothing else runs, so a dropped coroutine's locals are
  // destroyed on this thread with no job still using them.
  for (auto& [due, entry] : dropped) {
    if (entry.dropped) runGuarded(entry.dropped, "workers");
  }
}

void Workers::run(std::function<void()> work, std::function<void()> then) {
  if (!work && !then) return;
  auto job = [work = std::move(work), then = std::move(then)] {
    if (work) {
      // The continuation follows only work that finished.
      if (!runGuarded(work, "workers")) return;
    }
    if (then) then();
  };
  {
    std::lock_guard lock(impl_->mutex);
    impl_->jobs.push_back(std::move(job));
  }
  impl_->jobReady.notify_one();
}

void Workers::runAfter(std::chrono::milliseconds delay, std::function<void()> work) {
  runAfterOrDrop(delay, std::move(work), {});
}

void Workers::runAfterOrDrop(std::chrono::milliseconds delay, std::function<void()> work,
                             std::function<void()> dropped) {
  if (!work) return;
  const auto due = Impl::Clock::now() + delay;
  {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->stopping) {
      const bool earliest = impl_->delayed.empty() || due < impl_->delayed.begin()->first;
      impl_->delayed.emplace(due, Impl::Delayed{std::move(work), std::move(dropped)});
      if (earliest) impl_->timerWake.notify_one();
      return;
    }
  }
  // Shutting down: the delay will never be over.
  if (dropped) runGuarded(dropped, "workers");
}

Workers::Mode Workers::mode() const {
  return impl_->onFrameLoop ? Mode::FrameLoop : Mode::Threads;
}

void Workers::runFrameLoopWork() {
  std::vector<Impl*> pools;
  {
    std::lock_guard lock(Impl::poolsMutex);
    pools = Impl::pools;
  }
  for (Impl* pool : pools) {
    // A job may have ended a pool made before it.
    {
      std::lock_guard lock(Impl::poolsMutex);
      if (std::find(Impl::pools.begin(), Impl::pools.end(), pool) == Impl::pools.end()) continue;
    }
    pool->runQueued(true);
  }
}

void Workers::waitIdle() {
  if (impl_->onFrameLoop) {
    impl_->runQueued(false);
    return;
  }
  std::unique_lock lock(impl_->mutex);
  impl_->idle.wait(lock, [&] { return impl_->jobs.empty() && impl_->running == 0; });
}

}  // namespace ud
