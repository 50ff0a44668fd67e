#include "app/driver/Targets.h"

#include "platform/core/ClassInfo.h"
#include "platform/core/Engine.h"
#include "platform/widgets/Button.h"

namespace ud {

namespace {

// Joins text without operator+ chains (which GCC 12 misreads under -Wrestrict).
template <class... T>
std::string cat(const T&... parts) {
  std::string s;
  (s.append(std::string_view(parts)), ...);
  return s;
}

bool boundTo(const std::vector<Binding>& bindings, std::string_view cls, std::string_view op) {
  for (const Binding& b : bindings)
    if (b.className == cls && b.opName == op) return true;
  return false;
}

// The button bound to CLASS.OP: the first shown one in scene order, else the
// first hidden one (a tap then lands where it would be and meets what is
// there).
GameObject* boundButton(Engine& engine, std::string_view cls, std::string_view op) {
  GameObject* shown = nullptr;
  GameObject* hidden = nullptr;
  engine.forEachObject([&](GameObject& o) {
    if (shown || o.markedForDestroy()) return;
    for (const auto& c : o.components()) {
      auto* b = dynamic_cast<Button*>(c.get());
      if (!b || !(boundTo(b->onClick, cls, op) || boundTo(b->onPress, cls, op))) continue;
      if (o.activeInHierarchy() && b->enabled())
        shown = &o;
      else if (!hidden)
        hidden = &o;
      break;
    }
  });
  return shown ? shown : hidden;
}

}  // namespace

GameObject* findTarget(Engine& engine, std::string_view target, std::string& why) {
  if (target.empty()) {
    why = cat("empty target");
    return nullptr;
  }
  if (target.front() == '#') {
    std::string_view tag = target.substr(1);
    if (GameObject* o = engine.findWithTag(tag)) return o;
    why = cat("no active object is tagged '", tag, "'");
    return nullptr;
  }
  if (target.front() == '@') {
    std::string_view ref = target.substr(1);
    auto dot = ref.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == ref.size()) {
      why = cat("'", target, "' is not @CLASS.MEMBER");
      return nullptr;
    }
    std::string_view cls = ref.substr(0, dot), member = ref.substr(dot + 1);
    const ClassInfo* info = Registry::instance().find(cls);
    if (!info) {
      why = cat("no class '", cls, "'");
      return nullptr;
    }
    if (info->op(member)) {
      if (GameObject* o = boundButton(engine, cls, member)) return o;
      if (!info->field(member)) {
        why = cat("no button is bound to ", ref);
        return nullptr;
      }
    }
    const FieldInfo* field = info->field(member);
    if (!field) {
      why = cat("class ", cls, " has no operation or field '", member, "'");
      return nullptr;
    }
    Component* c = engine.liveComponent(cls);
    if (!c) {
      why = cat("no live ", cls);
      return nullptr;
    }
    Json held = field->write(*c);
    if (!held.is_string() || held.get<std::string>().empty()) {
      why = cat(ref, " holds no object");
      return nullptr;
    }
    if (GameObject* o = engine.find(held.get<std::string>())) return o;
    why = cat(ref, " holds '", held.get<std::string>(), "', which is not an object");
    return nullptr;
  }
  if (GameObject* o = engine.find(target)) return o;
  why = cat("no object at '", target, "'");
  return nullptr;
}

Component* findComponent(Engine& engine, std::string_view compref, std::string& why) {
  auto colon = compref.rfind(':');
  std::string_view cls = colon == std::string_view::npos ? compref : compref.substr(colon + 1);
  if (cls.empty()) {
    why = cat("'", compref, "' names no class");
    return nullptr;
  }
  if (!Registry::instance().find(cls)) {
    why = cat("no class '", cls, "'");
    return nullptr;
  }
  if (colon == std::string_view::npos) {
    if (Component* c = engine.liveComponent(cls)) return c;
    why = cat("no live ", cls);
    return nullptr;
  }
  std::string_view path = compref.substr(0, colon);
  GameObject* o = engine.find(path);
  if (!o) {
    why = cat("no object at '", path, "'");
    return nullptr;
  }
  if (Component* c = o->getComponent(cls)) return c;
  why = cat("'", path, "' has no ", cls);
  return nullptr;
}

Component* findMemberOwner(Engine& engine, std::string_view ref, std::string& member,
                           std::string& why) {
  // Class and member names hold no '.' or ':'; paths may.
  auto colon = ref.rfind(':');
  std::size_t from = colon == std::string_view::npos ? 0 : colon + 1;
  auto dot = ref.find('.', from);
  if (dot == std::string_view::npos || dot + 1 == ref.size()) {
    why = cat("'", ref, "' is not COMPREF.MEMBER");
    return nullptr;
  }
  member = std::string(ref.substr(dot + 1));
  return findComponent(engine, ref.substr(0, dot), why);
}

FieldTarget findField(Engine& engine, std::string_view fieldref, std::string& why) {
  std::string member;
  Component* c = findMemberOwner(engine, fieldref, member, why);
  if (!c) return {};
  const FieldInfo* f = c->classInfo().field(member);
  if (!f) {
    why = cat(c->className(), " has no field '", member, "'");
    return {};
  }
  return {c, f};
}

OpTarget findOp(Engine& engine, std::string_view opref, std::string& why) {
  std::string member;
  Component* c = findMemberOwner(engine, opref, member, why);
  if (!c) return {};
  const OpInfo* op = c->classInfo().op(member);
  if (!op) {
    why = cat(c->className(), " has no operation '", member, "'");
    return {};
  }
  return {c, op};
}

}  // namespace ud
