/*
 * Turns a scene file's binding objects into checked class, operation, argument and target values,
 * writes them back, and runs them when a widget event fires. Reading looks up the class and
 * operation but keeps only their names, so callBindings looks both up again for each call. Whether
 * a binding has a target is decided by targetPath, not by the object reference, so a target that
 * has since gone is reported rather than replaced by the class's live component.
 */
#include "platform/widgets/Binding.h"

#include <cmath>
#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/core/GameObject.h"

namespace ud {

namespace {

const char* argKindName(ArgKind k) {
  switch (k) {
    case ArgKind::None:
      return "no argument";
    case ArgKind::Bool:
      return "a boolean";
    case ArgKind::Int:
      return "an integer";
    case ArgKind::Float:
      return "a number";
    case ArgKind::String:
      return "a string";
  }
  return "?";
}

// None refuses every value, so an operation that takes no argument is never loaded with a non-null
// one.
bool argFits(ArgKind k, const Json& a) {
  switch (k) {
    case ArgKind::None:
      return false;
    case ArgKind::Bool:
      return a.is_boolean();
    case ArgKind::Int:
      // Integers must fit 32 signed bits. Unsigned values are compared as uint64_t, because
      // 18446744073709551615 read as int64_t would become -1 and pass.
      if (a.is_number_integer())
        return a.is_number_unsigned() ? a.get<std::uint64_t>() <= 2147483647u
                                      : a.get<std::int64_t>() >= -2147483648LL &&
                                            a.get<std::int64_t>() <= 2147483647LL;
      // A float counts as an integer when it has no fraction: 3.0 passes, 3.5 does not. Its
      // magnitude must stay below 2147483648.
      if (a.is_number_float()) {
        double d = a.get<double>();
        return d == std::floor(d) && std::abs(d) < 2147483648.0;
      }
      return false;
    case ArgKind::Float:
      return a.is_number();
    case ArgKind::String:
      return a.is_string();
  }
  return false;
}

}  // namespace

Status Codec<Binding>::read(Binding& v, const Json& j, FieldContext& ctx) {
  if (!j.is_object())
    return fail(std::string("expected a binding {\"call\": \"Class.op\"}, got ") + jsonTypeName(j));
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "call" && it.key() != "arg" && it.key() != "target")
      return fail("unknown binding key '" + it.key() + "'");
  auto call = j.find("call");
  if (call == j.end() || !call->is_string()) return fail("a binding needs \"call\": \"Class.op\"");
  const std::string& text = call->get_ref<const std::string&>();
  // The split is at the first dot, so "A.b.c" names class "A" and operation "b.c"; ".op" and
  // "Class." are refused.
  auto dot = text.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == text.size())
    return fail("binding call '" + text + "' is not of the form Class.op");
  // Filled in apart from v, which is assigned only after every check, so a failed read leaves v as
  // it was.
  Binding b;
  b.className = text.substr(0, dot);
  b.opName = text.substr(dot + 1);
  const ClassInfo* info = Registry::instance().find(b.className);
  if (!info) return fail("binding '" + text + "': no component class '" + b.className + "'");
  const OpInfo* op = info->op(b.opName);
  if (!op)
    return fail("binding '" + text + "': " + b.className + " has no operation '" + b.opName + "'");
  if (auto arg = j.find("arg"); arg != j.end() && !arg->is_null()) {
    if (!argFits(op->arg, *arg))
      return fail("binding '" + text + "': arg is " + jsonTypeName(*arg) + ", but " + b.opName +
                  " takes " + argKindName(op->arg));
    b.arg = *arg;
  }
  if (auto target = j.find("target"); target != j.end() && !target->is_null()) {
    Result<GameObject*> o = readObjectPath(*target, ctx);
    if (!o) return o.error();
    // A path that reads without error but gives no object leaves targetPath empty, and the binding
    // then acts as one without a target.
    if (*o) {
      b.target = ObjectRef(*o);
      b.targetPath = target->get<std::string>();
    }
  }
  v = std::move(b);
  return {};
}

Json Codec<Binding>::write(const Binding& v) {
  Json j = {{"call", v.call()}};
  if (!v.arg.is_null()) j["arg"] = v.arg;
  if (v.hasTarget()) {
    // A live target is written with its current path, so a move or rename is followed; otherwise
    // the path as read is kept.
    GameObject* o = v.target.get();
    j["target"] = o ? o->path() : v.targetPath;
  }
  return j;
}

void callBindings(const std::vector<Binding>& bindings, const Component& widget,
                  std::string_view event, const Json* eventValue) {
  if (bindings.empty()) return;
  Engine& e = widget.gameObject().engine_ref();
  // A binding may change the widget's own lists (or hide it): work on a copy.
  const std::vector<Binding> list = bindings;
  for (const Binding& b : list) {
    // Hides the fail() used by read: this one only reports, so each use is followed by continue.
    auto fail = [&](const std::string& why) {
      widget.reportError(std::string(event) + " binding '" + b.call() + "': " + why);
    };
    const ClassInfo* info = Registry::instance().find(b.className);
    const OpInfo* op = info ? info->op(b.opName) : nullptr;
    if (!info) {
      fail("no component class '" + b.className + "'");
      continue;
    }
    if (!op) {
      fail(b.className + " has no operation '" + b.opName + "'");
      continue;
    }
    Component* callee = nullptr;
    if (b.hasTarget()) {
      GameObject* o = b.target.get();
      if (!o) {
        fail("target '" + b.targetPath + "' is empty");
        continue;
      }
      callee = o->getComponent(b.className);
      if (!callee) {
        fail("target '" + o->path() + "' has no " + b.className);
        continue;
      }
    } else {
      callee = e.liveComponent(b.className);
      if (!callee) {
        fail("no live " + b.className);
        continue;
      }
    }
    // The pointer goes into the copied list, so the argument outlives a change the operation makes
    // to the widget's own bindings. It is null when neither the binding nor the event gives a
    // value.
    const Json* arg = !b.arg.is_null() ? &b.arg : eventValue;
    std::string step =
        b.call() + " (" + std::string(event) + " of " + widget.gameObject().path() + ")";
    e.guarded(callee, step, [&] { op->call(*callee, arg); });
  }
}

}  // namespace ud
