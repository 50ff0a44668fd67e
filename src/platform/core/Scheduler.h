// Delayed calls: a min-heap keyed by (due time, sequence number). Cancelling
// marks entries dead, so scheduling and cancelling stay O(log n) however many
// calls are pending. Each component keeps the ids of its own pending calls,
// so cancelling by name looks only at that component's few entries.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Handle.h"

namespace ud {

class Component;
struct OpInfo;

// Delayed calls, sequence waits and tweens of S seconds are over at the first
// frame whose game time has moved at least S - 1 microsecond past the time
// they were made, so sums of float frame times end in the frame they should;
// the fixed step takes the same slack.
inline constexpr double kTimeTolerance = 1e-6;

class Scheduler {
 public:
  // Calls `op` of `target` at game time `due` (and every `interval` after,
  // when interval > 0). Entries made in frame F run from frame F + 1 on.
  void schedule(Component& target, const OpInfo& op, double due, double interval,
                std::int64_t madeFrame);
  // An engine-level action (a delayed destroy), not tied to a component.
  void scheduleAction(std::function<void()> action, double due, std::int64_t madeFrame);
  void cancel(Component& target, std::string_view op);
  void cancelAll(Component& target);
  bool pending(const Component& target, std::string_view op) const;

  // Runs every entry due at `now` in frame `frame`, earliest first, ties in
  // scheduling order. `run` wraps each call (the engine guards it).
  void runDue(double now, std::int64_t frame,
              const std::function<void(Component*, const OpInfo&)>& run);

  std::size_t size() const { return live_; }
  // Entries in the heap, cancelled ones included (they are swept out once
  // they outnumber the live ones).
  std::size_t heapSize() const { return heap_.size(); }

 private:
  struct Entry {
    Ref<Component> target;
    const OpInfo* op = nullptr;
    std::function<void()> action;
    double interval = 0.0;
    std::int64_t madeFrame = 0;
    bool alive = false;
  };
  struct HeapItem {
    double due;
    std::uint64_t seq;
    std::uint32_t entry;
  };
  std::uint32_t allocate();
  void release(std::uint32_t id);
  void push(double due, std::uint32_t id);
  void sweepCancelled();
  static void forget(Component& c, std::uint32_t id);

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> free_;
  std::vector<HeapItem> heap_;
  std::vector<HeapItem> deferred_;  // due but made this frame
  std::uint64_t seq_ = 0;
  std::size_t live_ = 0;
};

}  // namespace ud
