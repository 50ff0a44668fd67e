// A list of callbacks without arguments (a checkpoint's "activated" event).
// Subscribers name themselves with a key of their choosing (typically their
// own address and a method name) so they can leave again. Invoking calls each
// subscriber in order of subscription over a copy of the list: a subscriber
// may add or remove subscribers meanwhile, and the invocation in progress
// goes on over the list as it was when it started.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class CallbackList {
 public:
  struct Key {
    const void* owner = nullptr;
    std::string name;
    bool operator==(const Key&) const = default;
  };
  using Callback = std::function<void()>;

  // The same key may be added more than once; each add is one more call.
  void add(Key key, Callback fn);
  // Removes the latest subscription under `key`; false when there is none.
  bool remove(const Key& key);
  void invoke() const;

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  bool contains(const Key& key) const;

 private:
  struct Entry {
    Key key;
    Callback fn;
  };
  std::vector<Entry> entries_;
};
