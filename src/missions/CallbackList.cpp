/*
 * Keeps callbacks in a vector in order of subscription: add appends, remove searches from the
 * back, and invoke works through a copy.
 */
#include "missions/CallbackList.h"

#include <utility>

void CallbackList::add(Key key, Callback fn) {
  entries_.push_back({std::move(key), std::move(fn)});
}

bool CallbackList::remove(const Key& key) {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (it->key == key) {
      // base() of a reverse iterator refers to the element after it, so advancing once first
      // yields the match itself.
      entries_.erase(std::next(it).base());
      return true;
    }
  return false;
}

bool CallbackList::contains(const Key& key) const {
  for (const Entry& e : entries_)
    if (e.key == key) return true;
  return false;
}

void CallbackList::invoke() const {
  // Over a copy: subscribers may join or leave while we call them.
  std::vector<Entry> snapshot = entries_;
  for (const Entry& e : snapshot)
    if (e.fn) e.fn();
}
