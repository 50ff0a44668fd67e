// Reaching a component that a level's design promises on another object (a
// "Pickable" item carries a Pickable, the current helicopter a
// TolvikHelicopter). An object without one counts as an empty reference: one
// error line naming it, and the step in progress ends.
#pragma once

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"

template <class T>
T& componentOf(ud::GameObject& object) {
  if (T* c = object.getComponent<T>()) return *c;
  ud::throwMissing(nullptr, std::string(T::kClassName) + " on " + object.path());
}
