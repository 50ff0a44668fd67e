// A control's binding to an operation of a component, as a scene file writes
// it: {"call": "Class.op", "arg": <value>, "target": "path/of/object"}.
//
// Loading checks that the class and its operation exist and that "arg" fits
// the operation's argument, so a scene with a broken binding is refused.
// The callee is found when the binding fires: with a target, the component
// of that class on that object; without one, the class's live component
// (its single instance, else the first on an active object).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Handle.h"

namespace ud {

struct Binding {
  std::string className;
  std::string opName;
  Json arg;  // null: none
  ObjectRef target;
  std::string targetPath;  // as written; empty: no target

  std::string call() const { return className + "." + opName; }
  bool hasTarget() const { return !targetPath.empty(); }
};

template <>
struct Codec<Binding> {
  static Status read(Binding& v, const Json& j, FieldContext& ctx);
  static Json write(const Binding& v);
};

// Calls each binding in order as event `event` of `widget` ("onClick"). The
// argument is the binding's own "arg" when it has one, else `eventValue`
// (may be null: none). A binding that cannot be resolved writes one error
// line naming the widget and the binding and the next one still runs; every
// call runs guarded, so a failure in game code ends only that call.
void callBindings(const std::vector<Binding>& bindings, const Component& widget,
                  std::string_view event, const Json* eventValue = nullptr);

}  // namespace ud
