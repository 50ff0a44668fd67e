// The scheduler of timed work: delayed calls and the waits of timed
// sequences. Both keep a min-heap keyed by (due time, sequence number) over
// one slab of entries, and both follow one clock rule: an entry of S seconds
// made at game time T is due once game time reaches T + S - kTimeTolerance,
// and one made in frame F runs from frame F + 1 on. Cancelling marks entries
// dead, so scheduling and cancelling stay O(log n) however many are pending.
// Each component keeps the ids of its own pending calls, so cancelling by
// name looks only at that component's few entries; a sequence keeps the id
// of its one wait.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Sequence.h"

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

  // Resumes sequence `h` at game time `due` (a wait made at frame
  // `madeFrame`); a frame wait is due at once and so resumes next frame.
  void resumeAt(Sequence::Handle h, double due, std::int64_t madeFrame);
  void resumeNextFrame(Sequence::Handle h, std::int64_t madeFrame);
  // Drops the pending wait of `h`, if any (the sequence is ending).
  void cancelResume(Sequence::Handle h);
  // Resumes every sequence whose wait is over at `now` in frame `frame`,
  // earliest due first, ties in the order they began waiting. Runs after
  // runDue in a frame: the due calls first, then the sequences.
  void resumeDue(double now, std::int64_t frame, const std::function<void(Sequence::Handle)>& run);

  std::size_t size() const { return live_; }        // pending calls
  std::size_t waiting() const { return waiting_; }  // sequences waiting
  // Entries in the heap, cancelled ones included (they are swept out once
  // they outnumber the live ones).
  std::size_t heapSize() const { return heap_.size(); }
  std::size_t waitHeapSize() const { return resumes_.size(); }

 private:
  struct Entry {
    Ref<Component> target;
    const OpInfo* op = nullptr;
    std::function<void()> action;
    Sequence::Handle sequence;  // a sequence's wait
    double interval = 0.0;
    std::int64_t madeFrame = 0;
    bool alive = false;
  };
  struct HeapItem {
    double due;
    std::uint64_t seq;
    std::uint32_t entry;
  };
  // A new entry of `heap`, due at `due` (less the tolerance), made in `madeFrame`.
  std::uint32_t add(std::vector<HeapItem>& heap, double due, std::int64_t madeFrame);
  void release(std::uint32_t id);
  static void push(std::vector<HeapItem>& heap, HeapItem item);
  // Pops the entries of `heap` that are due, earliest first; those made in
  // `frame` go back for the next frame, cancelled ones are released.
  template <class Run>
  void popDue(std::vector<HeapItem>& heap, double now, std::int64_t frame, Run&& run);
  void sweepCancelled(std::vector<HeapItem>& heap, std::size_t live);
  static void forget(Component& c, std::uint32_t id);

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> free_;
  std::vector<HeapItem> heap_;      // delayed calls
  std::vector<HeapItem> resumes_;   // sequence waits
  std::vector<HeapItem> deferred_;  // due but made this frame
  std::uint64_t seq_ = 0;
  std::size_t live_ = 0;
  std::size_t waiting_ = 0;
};

}  // namespace ud
