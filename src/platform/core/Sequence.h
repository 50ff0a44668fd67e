// Timed sequences: C++20 coroutines owned by their component.
//
//   ud::Sequence Fader::fadeSteps() {
//     co_await ud::wait(1.5);      // seconds of game (scaled) time
//     co_await ud::nextFrame();    // one frame
//   }
//   startSequence(fadeSteps());    // runs at once up to the first wait
//
// A sequence ends when its component is destroyed or its object switched off,
// or when the component stops it. One that is stopped while it runs finishes
// its current step and ends at its next wait.
#pragma once

#include <cstdint>
#include <exception>
#include <utility>

#include "platform/math/Compat.h"

namespace ud {

class Component;

class Sequence {
 public:
  struct promise_type {
    Component* owner = nullptr;
    bool running = false;
    bool stopped = false;
    std::exception_ptr error;
    std::uint32_t wait = 0xffffffffu;  // its pending wait's entry in the scheduler, if any

    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }

  // Hands the coroutine over (to the component that runs it).
  Handle release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

// Awaitables. They park the coroutine in the engine's scheduler.
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

inline WaitSeconds wait(double seconds) {
  return {seconds};
}
inline WaitFrame nextFrame() {
  return {};
}

}  // namespace ud
