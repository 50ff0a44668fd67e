/*
 * Turns the text by which a script names an object, component, field or operation into pointers,
 * or into a failure that says what did not resolve. findTarget picks its route by the first
 * character, and its field route ends in a second lookup by the path the field holds. findField
 * and findOp share findMemberOwner, which splits the text and leaves the component part to
 * findComponent. Nothing is cached here, so each call searches the engine as it is at that moment.
 */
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
    // A shown match settles the search, but the walk runs on, so later objects are turned away
    // here. Objects marked for destruction never match.
    if (shown || o.markedForDestroy()) return;
    for (const auto& c : o.components()) {
      auto* b = dynamic_cast<Button*>(c.get());
      if (!b || !(boundTo(b->onClick, cls, op) || boundTo(b->onPress, cls, op))) continue;
      if (o.activeInHierarchy() && b->enabled())
        shown = &o;
      else if (!hidden)
        hidden = &o;
      // The first matching button decides for its object, whatever further buttons it carries.
      break;
    }
  });
  return shown ? shown : hidden;
}

}  // namespace

Result<GameObject*> findTarget(Engine& engine, std::string_view target) {
  if (target.empty()) {
    return fail(cat("empty target"));
  }
  if (target.front() == '#') {
    std::string_view tag = target.substr(1);
    if (GameObject* o = engine.findWithTag(tag)) return o;
    return fail(cat("no active object is tagged '", tag, "'"));
  }
  if (target.front() == '@') {
    std::string_view ref = target.substr(1);
    auto dot = ref.find('.');
    // Both parts need text: in "Shop." the dot is at 4 and the size is 5, so it is refused.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == ref.size()) {
      return fail(cat("'", target, "' is not @CLASS.MEMBER"));
    }
    std::string_view cls = ref.substr(0, dot), member = ref.substr(dot + 1);
    const ClassInfo* info = Registry::instance().find(cls);
    if (!info) {
      return fail(cat("no class '", cls, "'"));
    }
    // An operation wins over a field of the same name. With no button bound to it, the lookup goes
    // on to the field and fails here only if there is none.
    if (info->op(member)) {
      if (GameObject* o = boundButton(engine, cls, member)) return o;
      if (!info->field(member)) {
        return fail(cat("no button is bound to ", ref));
      }
    }
    const FieldInfo* field = info->field(member);
    if (!field) {
      return fail(cat("class ", cls, " has no operation or field '", member, "'"));
    }
    Component* c = engine.liveComponent(cls);
    if (!c) {
      return fail(cat("no live ", cls));
    }
    Json held = field->write(*c);
    // The type is tested first because reading a string out of any other JSON type throws.
    if (!held.is_string() || held.get<std::string>().empty()) {
      return fail(cat(ref, " holds no object"));
    }
    if (GameObject* o = engine.find(held.get<std::string>())) return o;
    return fail(cat(ref, " holds '", held.get<std::string>(), "', which is not an object"));
  }
  if (GameObject* o = engine.find(target)) return o;
  return fail(cat("no object at '", target, "'"));
}

bool targetIs(Engine& engine, std::string_view target, const GameObject* object) {
  Result<GameObject*> found = findTarget(engine, target);
  return found && *found == object;
}

Result<Component*> findComponent(Engine& engine, std::string_view compref) {
  // The last colon splits, so a path may hold colons itself: "A:B:Button" is class Button on the
  // object at "A:B".
  auto colon = compref.rfind(':');
  std::string_view cls = colon == std::string_view::npos ? compref : compref.substr(colon + 1);
  if (cls.empty()) {
    return fail(cat("'", compref, "' names no class"));
  }
  // Checked before the engine is searched, so an unknown class and a known one without a live
  // component give different errors.
  if (!Registry::instance().find(cls)) {
    return fail(cat("no class '", cls, "'"));
  }
  if (colon == std::string_view::npos) {
    if (Component* c = engine.liveComponent(cls)) return c;
    return fail(cat("no live ", cls));
  }
  std::string_view path = compref.substr(0, colon);
  GameObject* o = engine.find(path);
  if (!o) {
    return fail(cat("no object at '", path, "'"));
  }
  if (Component* c = o->getComponent(cls)) return c;
  return fail(cat("'", path, "' has no ", cls));
}

namespace {

// "COMPREF.MEMBER": the component, and the member's name.
struct MemberOwner {
  Component* component = nullptr;
  std::string member;
};

Result<MemberOwner> findMemberOwner(Engine& engine, std::string_view ref) {
  // Class and member names hold no '.' or ':'; paths may.
  auto colon = ref.rfind(':');
  std::size_t from = colon == std::string_view::npos ? 0 : colon + 1;
  // Searching only after the colon skips dots in the path: "Canvas/v1.2:Button.label" splits at
  // 18, not at 9, into "Canvas/v1.2:Button" and "label".
  auto dot = ref.find('.', from);
  if (dot == std::string_view::npos || dot + 1 == ref.size())
    return fail(cat("'", ref, "' is not COMPREF.MEMBER"));
  Result<Component*> c = findComponent(engine, ref.substr(0, dot));
  if (!c) return c.error();
  return MemberOwner{*c, std::string(ref.substr(dot + 1))};
}

}  // namespace

Result<FieldTarget> findField(Engine& engine, std::string_view fieldref) {
  Result<MemberOwner> owner = findMemberOwner(engine, fieldref);
  if (!owner) return owner.error();
  Component* c = owner->component;
  const FieldInfo* f = c->classInfo().field(owner->member);
  if (!f) return fail(cat(c->className(), " has no field '", owner->member, "'"));
  return FieldTarget{c, f};
}

Result<OpTarget> findOp(Engine& engine, std::string_view opref) {
  Result<MemberOwner> owner = findMemberOwner(engine, opref);
  if (!owner) return owner.error();
  Component* c = owner->component;
  const OpInfo* op = c->classInfo().op(owner->member);
  if (!op) return fail(cat(c->className(), " has no operation '", owner->member, "'"));
  return OpTarget{c, op};
}

}  // namespace ud
