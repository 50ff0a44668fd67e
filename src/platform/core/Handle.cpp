#include "platform/core/Handle.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <atomic>

namespace ud {

namespace {
std::atomic<std::thread::id> gHandleThread{};
}  // namespace

void setHandleThread(std::thread::id id) {
  gHandleThread.store(id);
}

bool onHandleThread() {
  const std::thread::id owner = gHandleThread.load(std::memory_order_relaxed);
  return owner == std::thread::id() || owner == std::this_thread::get_id();
}

SlotTable<GameObject>& objectSlots() {
  static SlotTable<GameObject> table;
  return table;
}

SlotTable<Component>& componentSlots() {
  static SlotTable<Component> table;
  return table;
}

void throwMissing(const void* address, std::string_view name) {
  throw MissingReference{address, std::string(name)};
}

ObjectRef::ObjectRef(GameObject* object) {
  if (object) key_ = object->ref().key();
}

}  // namespace ud
