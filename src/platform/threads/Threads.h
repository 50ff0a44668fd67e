// Work off the main thread, and the way back onto it.
//
// The main-thread queue takes actions from any thread; the frame loop drains
// it at the start of each frame, running actions in the order they were
// posted. Background work runs on a small worker pool; its continuation runs
// on a worker thread too (hand anything that touches the scene to the
// main-thread queue).
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/math/Compat.h"

namespace ud {

// Whether this build may start threads. The browser build has none (a page
// gets threads only with cross-origin isolation, and then every library must
// be built for them): there the worker pools and the ads SDK do their work on
// the frame loop instead. Nothing else decides this.
#ifdef __EMSCRIPTEN__
inline constexpr bool kHaveThreads = false;
#else
inline constexpr bool kHaveThreads = true;
#endif

class MainThreadQueue {
 public:
  MainThreadQueue();
  ~MainThreadQueue();
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  // Thread-safe. An empty action is ignored.
  void post(std::function<void()> action);
  // Main thread: runs every action posted before the call began, in order.
  // Actions posted while draining wait for the next drain. An action that
  // throws writes an error line and the rest still run.
  void drain();
  bool empty() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A small pool of worker threads, joined on destruction (pending work is
// finished first; delayed work not yet due is dropped, and so is delayed
// work asked for while the pool shuts down). Delayed work waits on one timer
// thread, which hands it to the queue when due; work due at the same moment
// is queued in the order it was asked for. A job that throws writes an error
// line (its `then` is skipped) and the worker goes on.
//
// On the frame loop (the only form without threads, and a choice for tests):
// no threads start; jobs and due delayed work run, in the same order, when
// the frame loop calls runFrameLoopWork(), and waitIdle() runs the queued
// jobs itself. The destructor runs the queued jobs and drops delayed work.
class Workers {
 public:
  enum class Mode { Threads, FrameLoop };
  static constexpr Mode kDefaultMode = kHaveThreads ? Mode::Threads : Mode::FrameLoop;

  explicit Workers(int threads = 2, Mode mode = kDefaultMode);  // at least one thread
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Runs `work` on a worker, then `then` on a worker.
  void run(std::function<void()> work, std::function<void()> then = {});
  // Runs `work` on a worker after `delay` of real time.
  void runAfter(std::chrono::milliseconds delay, std::function<void()> work);
  // Blocks until every queued and running job (not delayed ones) is done.
  // Never call it from a job: it would wait for itself.
  void waitIdle();

  Mode mode() const;
  // The frame loop (Engine::frame) calls this at the start of each frame:
  // every frame-loop pool runs its queued jobs and the delayed work that is
  // due, on the calling thread. Jobs queued meanwhile wait for the next call.
  static void runFrameLoopWork();

  // Awaitable delay for coroutines: `co_await workers.delay(10000ms);`
  // resumes the coroutine on a worker thread after the delay. It always
  // suspends, even for a delay of 0, so the code after it always runs on a
  // worker. If the pool is destroyed before the delay is over, the suspended
  // coroutine is destroyed (its locals' destructors run) instead of leaking.
  // Beware: clang may keep a thread-local address or std::this_thread::get_id()
  // from before the co_await; after it, read them through a call it cannot
  // merge (see the threads tests).
  struct DelayAwaiter {
    Workers* workers;
    std::chrono::milliseconds ms;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
      workers->runAfterOrDrop(
          ms, [h]() mutable { h.resume(); }, [h]() mutable { h.destroy(); });
    }
    void await_resume() const noexcept {}
  };
  DelayAwaiter delay(std::chrono::milliseconds ms) { return {this, ms}; }

 private:
  // runAfter, with `dropped` called (on the thread that drops it) instead of
  // `work` when the pool shuts down before the delay is over.
  void runAfterOrDrop(std::chrono::milliseconds delay, std::function<void()> work,
                      std::function<void()> dropped);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A fire-and-forget coroutine type for asynchronous work on workers
// (`ud::AsyncTask f() { co_await workers.delay(...); ... }`).
struct AsyncTask {
  struct promise_type {
    AsyncTask get_return_object() noexcept { return {}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept {}
  };
};

}  // namespace ud
