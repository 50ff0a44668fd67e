#include "platform/core/Scheduler.h"

#include <algorithm>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"

namespace ud {

namespace {
// Min-heap on (due, seq).
bool later(const auto& a, const auto& b) {
  return a.due > b.due || (a.due == b.due && a.seq > b.seq);
}
}  // namespace

std::uint32_t Scheduler::allocate() {
  std::uint32_t id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
  } else {
    id = static_cast<std::uint32_t>(entries_.size());
    entries_.emplace_back();
  }
  entries_[id].alive = true;
  ++live_;
  return id;
}

void Scheduler::release(std::uint32_t id) {
  Entry& e = entries_[id];
  e = Entry{};
  free_.push_back(id);
}

void Scheduler::push(double due, std::uint32_t id) {
  heap_.push_back({due, ++seq_, id});
  std::push_heap(heap_.begin(), heap_.end(), [](auto& a, auto& b) { return later(a, b); });
}

// A call cancelled and scheduled again every frame with a long delay would
// otherwise leave its dead entries in the heap until they come due. Sweeping
// when the dead outnumber the live keeps the heap within twice the pending
// calls, at an amortised O(1) per cancel.
void Scheduler::sweepCancelled() {
  if (heap_.size() < 64 || heap_.size() < 2 * live_ + deferred_.size()) return;
  std::size_t keep = 0;
  for (const HeapItem& item : heap_) {
    if (entries_[item.entry].alive) {
      heap_[keep++] = item;
    } else {
      release(item.entry);
    }
  }
  heap_.resize(keep);
  std::make_heap(heap_.begin(), heap_.end(), [](auto& a, auto& b) { return later(a, b); });
}

void Scheduler::schedule(Component& target, const OpInfo& op, double due, double interval,
                         std::int64_t madeFrame) {
  std::uint32_t id = allocate();
  Entry& e = entries_[id];
  e.target = target.ref();
  e.op = &op;
  e.interval = interval;
  e.madeFrame = madeFrame;
  target.pendingCalls_.push_back({id, &op});
  push(due - kTimeTolerance, id);
}

void Scheduler::scheduleAction(std::function<void()> action, double due, std::int64_t madeFrame) {
  std::uint32_t id = allocate();
  Entry& e = entries_[id];
  e.action = std::move(action);
  e.madeFrame = madeFrame;
  push(due - kTimeTolerance, id);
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
  sweepCancelled();
}

void Scheduler::cancelAll(Component& target) {
  for (const auto& p : target.pendingCalls_) {
    entries_[p.id].alive = false;
    --live_;
  }
  target.pendingCalls_.clear();
  sweepCancelled();
}

bool Scheduler::pending(const Component& target, std::string_view name) const {
  const OpInfo* op = target.classInfo().op(name);
  for (const auto& p : target.pendingCalls_)
    if (p.op == op) return true;
  return false;
}

void Scheduler::runDue(double now, std::int64_t frame,
                       const std::function<void(Component*, const OpInfo&)>& run) {
  auto cmp = [](auto& a, auto& b) { return later(a, b); };
  while (!heap_.empty() && heap_.front().due <= now) {
    std::pop_heap(heap_.begin(), heap_.end(), cmp);
    HeapItem item = heap_.back();
    heap_.pop_back();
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
    if (e.action) {
      auto action = std::move(e.action);
      e.alive = false;
      --live_;
      release(item.entry);
      action();
      continue;
    }
    Component* target = e.target.get();
    const OpInfo* op = e.op;
    if (!target) {  // its component was destroyed
      --live_;
      release(item.entry);
      continue;
    }
    if (e.interval > 0.0) {
      // Repeating: next run one interval after this one was due.
      e.madeFrame = frame;
      push(item.due + e.interval, item.entry);
    } else {
      e.alive = false;
      --live_;
      forget(*target, item.entry);
      release(item.entry);
    }
    run(target, *op);
  }
  for (const HeapItem& item : deferred_) {
    heap_.push_back(item);
    std::push_heap(heap_.begin(), heap_.end(), cmp);
  }
  deferred_.clear();
}

}  // namespace ud
