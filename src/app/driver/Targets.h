// How scripts name things.
//
//   TARGET    an object path from a scene root ("Canvas/pnPause/btnResume"),
//             "#TAG" (the first active object with that tag), or
//             "@CLASS.MEMBER": the active button bound to operation MEMBER of
//             CLASS, or the object held in field MEMBER of the live CLASS.
//   COMPREF   "CLASS" (the live component of that class) or "PATH:CLASS" (the
//             one on that object, active or not).
//   FIELDREF  "COMPREF.FIELD"; an operation is named the same way.
#pragma once

#include <string>
#include <string_view>

#include "platform/check/Result.h"

namespace ud {

class Engine;
class GameObject;
class Component;
struct FieldInfo;
struct OpInfo;

// What a TARGET, COMPREF, FIELDREF or operation names, or why it names
// nothing ("no object at 'Canvas/btnGo'").
Result<GameObject*> findTarget(Engine& engine, std::string_view target);
Result<Component*> findComponent(Engine& engine, std::string_view compref);
// Whether `target` names `object`.
bool targetIs(Engine& engine, std::string_view target, const GameObject* object);

// A field or an operation of a live component, by FIELDREF.
struct FieldTarget {
  Component* component = nullptr;
  const FieldInfo* field = nullptr;
};
Result<FieldTarget> findField(Engine& engine, std::string_view fieldref);
struct OpTarget {
  Component* component = nullptr;
  const OpInfo* op = nullptr;
};
Result<OpTarget> findOp(Engine& engine, std::string_view opref);

}  // namespace ud
