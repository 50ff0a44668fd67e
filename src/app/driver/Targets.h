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

namespace ud {

class Engine;
class GameObject;
class Component;
struct FieldInfo;
struct OpInfo;

// nullptr and `why` when the target names nothing.
GameObject* findTarget(Engine& engine, std::string_view target, std::string& why);
Component* findComponent(Engine& engine, std::string_view compref, std::string& why);

// "COMPREF.MEMBER": the component, and the member's name in `member`.
Component* findMemberOwner(Engine& engine, std::string_view ref, std::string& member,
                           std::string& why);
// A field or an operation of a live component, by FIELDREF.
struct FieldTarget {
  Component* component = nullptr;
  const FieldInfo* field = nullptr;
};
FieldTarget findField(Engine& engine, std::string_view fieldref, std::string& why);
struct OpTarget {
  Component* component = nullptr;
  const OpInfo* op = nullptr;
};
OpTarget findOp(Engine& engine, std::string_view opref, std::string& why);

}  // namespace ud
