/*
 * Defines the handle functions that build the exception or need the complete GameObject type.
 */
#include "platform/core/Handle.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace ud {

void throwMissing(const void* address, std::string_view name) {
  throw MissingReference{address, std::string(name)};
}

ObjectRef::ObjectRef(GameObject* object) {
  // Null keeps the default, empty key.
  if (object) key_ = object->ref().key();
}

}  // namespace ud
