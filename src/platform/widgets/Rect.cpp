#include "platform/widgets/Rect.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace ud {

bool CanvasRect::contains(Vec2 p) const {
  if (size.x <= 0.0f || size.y <= 0.0f) return false;
  Vec2 lo = min(), hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

void Rect::describe(ClassBuilder<Rect>& c) {
  c.field("size", &Rect::size).field("stretch", &Rect::stretch).field("margins", &Rect::margins);
  c.check([](const Rect& r) -> std::string {
    if (r.size.x < 0.0f || r.size.y < 0.0f) return "size must not be negative";
    return "";
  });
}

CanvasRect Rect::canvasRect(Vec2 canvasSize) const {
  return layoutFrameOf(gameObject(), canvasSize).rect();
}

LayoutFrame canvasFrame(Vec2 canvasSize) {
  return {Vec2(0.0f), Vec2(1.0f), canvasSize};
}

LayoutFrame childFrame(const GameObject& object, const LayoutFrame& parent) {
  Vec3 p = object.localPosition();
  Vec3 s = object.localScale();
  Vec2 offset(p.x, p.y);
  Vec2 size = parent.size;
  if (const Rect* r = object.getComponent<Rect>()) {
    if (r->stretch) {
      const Vec4& m = r->margins;  // left, bottom, right, top
      size = glm::max(parent.size - Vec2(m.x + m.z, m.y + m.w), Vec2(0.0f));
      offset += Vec2(m.x - m.z, m.y - m.w) * 0.5f;
    } else {
      size = r->size;
    }
  }
  return {parent.center + parent.scale * offset, parent.scale * Vec2(s.x, s.y), size};
}

LayoutFrame layoutFrameOf(const GameObject& object, Vec2 canvasSize) {
  if (object.getComponent<Canvas>()) return canvasFrame(canvasSize);
  const GameObject* parent = object.parent();
  LayoutFrame outer = parent ? layoutFrameOf(*parent, canvasSize) : canvasFrame(canvasSize);
  return childFrame(object, outer);
}

std::optional<CanvasRect> canvasRectOf(const GameObject& object, Vec2 canvasSize) {
  if (!object.getComponent<Rect>() && !object.getComponent<Canvas>()) return std::nullopt;
  return layoutFrameOf(object, canvasSize).rect();
}

namespace {
void walk(GameObject& o, const LayoutFrame& parent,
          const std::function<void(GameObject&, const CanvasRect&)>& fn, Vec2 canvasSize) {
  if (!o.activeInHierarchy() || o.markedForDestroy()) return;
  LayoutFrame f = o.getComponent<Canvas>() ? canvasFrame(canvasSize) : childFrame(o, parent);
  if (o.getComponent<Rect>() || o.getComponent<Canvas>()) fn(o, f.rect());
  // fn only reads the tree; indexing keeps the walk valid all the same.
  for (std::size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i), f, fn, canvasSize);
}
}  // namespace

void forEachLaidOut(const Engine& engine, Vec2 canvasSize,
                    const std::function<void(GameObject&, const CanvasRect&)>& fn) {
  const LayoutFrame root = canvasFrame(canvasSize);
  const auto& roots = engine.roots();
  for (std::size_t i = 0; i < roots.size(); ++i) walk(*roots[i], root, fn, canvasSize);
}

}  // namespace ud
