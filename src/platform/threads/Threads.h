// Work off the main thread, and the way back onto it.
//
// The main-thread queue takes actions from any thread; the frame loop drains
// it at the start of each frame, running actions in the order they were
// posted. Background work runs on a small worker pool; its continuation runs
// on a worker thread too (hand anything that touches the scene to the
// main-thread queue).
#pragma once

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

namespace ud {

class MainThreadQueue {
 public:
  MainThreadQueue();
  ~MainThreadQueue();
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  // Thread-safe.
  void post(std::function<void()> action);
  // Main thread: runs every action posted before the call began, in order.
  // Actions posted while draining wait for the next drain.
  void drain();
  bool empty() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A small pool of worker threads, joined on destruction (pending work is
// finished first; delayed work not yet due is dropped).
class Workers {
 public:
  explicit Workers(int threads = 2);
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Runs `work` on a worker, then `then` on a worker.
  void run(std::function<void()> work, std::function<void()> then = {});
  // Runs `work` on a worker after `delay` of real time.
  void runAfter(std::chrono::milliseconds delay, std::function<void()> work);
  // Blocks until every queued and running job (not delayed ones) is done.
  void waitIdle();

  // Awaitable delay for coroutines: `co_await workers.delay(10000ms);`
  // resumes the coroutine on a worker thread after the delay.
  struct DelayAwaiter {
    Workers* workers;
    std::chrono::milliseconds ms;
    bool await_ready() const noexcept { return ms.count() <= 0 && false; }
    void await_suspend(std::coroutine_handle<> h) {
      workers->runAfter(ms, [h] { h.resume(); });
    }
    void await_resume() const noexcept {}
  };
  DelayAwaiter delay(std::chrono::milliseconds ms) { return {this, ms}; }

 private:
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
