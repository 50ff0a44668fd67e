#include "platform/core/Scheduler.h"

#include <algorithm>
#include <limits>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"

namespace ud {

namespace {
// Min-heap on (due, seq).
bool later(const auto& a, const auto& b) {
  return a.due > b.due || (a.due == b.due && a.seq > b.seq);
}
auto heapOrder() {
  return [](const auto& a, const auto& b) { return later(a, b); };
}
}  // namespace

std::uint32_t Scheduler::add(std::vector<HeapItem>& heap, double due, std::int64_t madeFrame) {
  std::uint32_t id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
  } else {
    id = static_cast<std::uint32_t>(entries_.size());
    entries_.emplace_back();
  }
  entries_[id].alive = true;
  entries_[id].madeFrame = madeFrame;
  // The one place the clock's slack applies: calls and waits alike.
  push(heap, {due - kTimeTolerance, ++seq_, id});
  return id;
}

void Scheduler::release(std::uint32_t id) {
  Entry& e = entries_[id];
  e = Entry{};
  free_.push_back(id);
}

void Scheduler::push(std::vector<HeapItem>& heap, HeapItem item) {
  heap.push_back(item);
  std::push_heap(heap.begin(), heap.end(), heapOrder());
}

template <class Run>
void Scheduler::popDue(std::vector<HeapItem>& heap, double now, std::int64_t frame, Run&& run) {
  while (!heap.empty() && heap.front().due <= now) {
    std::pop_heap(heap.begin(), heap.end(), heapOrder());
    HeapItem item = heap.back();
    heap.pop_back();
    Entry& e = entries_[item.entry];
    if (!e.alive) {
      release(item.entry);
      continue;
    }
    if (e.madeFrame >= frame) {
      // Made in this very frame: it waits for the next one.
      deferred_.push_back(item);
      continue;
    }
    run(item, e);  // may schedule more: `e` is not used after it
  }
  for (const HeapItem& item : deferred_) push(heap, item);
  deferred_.clear();
}

// A call cancelled and scheduled again every frame with a long delay would
// otherwise leave its dead entries in the heap until they come due (and so
// would a sequence switched off and on while it waits). Sweeping when the
// dead outnumber the live keeps a heap within twice its pending entries, at
// an amortised O(1) per cancel.
void Scheduler::sweepCancelled(std::vector<HeapItem>& heap, std::size_t live) {
  if (heap.size() < 64 || heap.size() < 2 * live + deferred_.size()) return;
  std::size_t keep = 0;
  for (const HeapItem& item : heap) {
    if (entries_[item.entry].alive) {
      heap[keep++] = item;
    } else {
      release(item.entry);
    }
  }
  heap.resize(keep);
  std::make_heap(heap.begin(), heap.end(), heapOrder());
}

void Scheduler::schedule(Component& target, const OpInfo& op, double due, double interval,
                         std::int64_t madeFrame) {
  const std::uint32_t id = add(heap_, due, madeFrame);
  ++live_;
  Entry& e = entries_[id];
  e.target = target.ref();
  e.op = &op;
  e.interval = interval;
  target.pendingCalls_.push_back({id, &op});
}

void Scheduler::scheduleAction(std::function<void()> action, double due, std::int64_t madeFrame) {
  const std::uint32_t id = add(heap_, due, madeFrame);
  ++live_;
  entries_[id].action = std::move(action);
}

void Scheduler::forget(Component& c, std::uint32_t id) {
  auto& v = c.pendingCalls_;
  for (auto& p : v)
    if (p.id == id) {
      p = v.back();
      v.pop_back();
      return;
    }
}

void Scheduler::cancel(Component& target, std::string_view name) {
  const OpInfo* op = target.classInfo().op(name);
  if (!op) return;
  auto& v = target.pendingCalls_;
  for (std::size_t i = 0; i < v.size();) {
    if (v[i].op == op) {
      entries_[v[i].id].alive = false;  // the heap item is dropped when it comes up
      --live_;
      v[i] = v.back();
      v.pop_back();
    } else {
      ++i;
    }
  }
  sweepCancelled(heap_, live_);
}

void Scheduler::cancelAll(Component& target) {
  for (const auto& p : target.pendingCalls_) {
    entries_[p.id].alive = false;
    --live_;
  }
  target.pendingCalls_.clear();
  sweepCancelled(heap_, live_);
}

bool Scheduler::pending(const Component& target, std::string_view name) const {
  const OpInfo* op = target.classInfo().op(name);
  for (const auto& p : target.pendingCalls_)
    if (p.op == op) return true;
  return false;
}

void Scheduler::runDue(double now, std::int64_t frame,
                       const std::function<void(Component*, const OpInfo&)>& run) {
  popDue(heap_, now, frame, [&](const HeapItem& item, Entry& e) {
    if (e.action) {
      auto action = std::move(e.action);
      e.alive = false;
      --live_;
      release(item.entry);
      action();
      return;
    }
    Component* target = e.target.get();
    const OpInfo* op = e.op;
    if (!target) {  // its component was destroyed
      --live_;
      release(item.entry);
      return;
    }
    if (e.interval > 0.0) {
      // Repeating: next run one interval after this one was due.
      e.madeFrame = frame;
      push(heap_, {item.due + e.interval, ++seq_, item.entry});
    } else {
      e.alive = false;
      --live_;
      forget(*target, item.entry);
      release(item.entry);
    }
    run(target, *op);
  });
}

void Scheduler::resumeAt(Sequence::Handle h, double due, std::int64_t madeFrame) {
  const std::uint32_t id = add(resumes_, due, madeFrame);
  ++waiting_;
  entries_[id].sequence = h;
  h.promise().wait = id;
}

void Scheduler::resumeNextFrame(Sequence::Handle h, std::int64_t madeFrame) {
  // Due at once, but made this frame: resumes in the next frame.
  resumeAt(h, -std::numeric_limits<double>::infinity(), madeFrame);
}

void Scheduler::cancelResume(Sequence::Handle h) {
  std::uint32_t& id = h.promise().wait;
  if (id == kNoSlot) return;
  entries_[id].alive = false;  // the heap item is dropped when it comes up
  --waiting_;
  id = kNoSlot;
  sweepCancelled(resumes_, waiting_);
}

void Scheduler::resumeDue(double now, std::int64_t frame,
                          const std::function<void(Sequence::Handle)>& run) {
  popDue(resumes_, now, frame, [&](const HeapItem& item, Entry& e) {
    const Sequence::Handle h = e.sequence;
    h.promise().wait = kNoSlot;
    e.alive = false;
    --waiting_;
    release(item.entry);
    run(h);
  });
}

}  // namespace ud
