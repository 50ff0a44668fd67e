#include "platform/widgets/Rect.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/core/GameObject.h"

namespace ud {

bool CanvasRect::contains(Vec2 p) const {
  if (size.x <= 0.0f || size.y <= 0.0f) return false;
  Vec2 lo = min(), hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

void Rect::describe(ClassBuilder<Rect>& c) {
  c.field("anchorMin", &Rect::anchorMin)
      .field("anchorMax", &Rect::anchorMax)
      .field("pivot", &Rect::pivot)
      .field("size", &Rect::size)
      .field("margins", &Rect::margins);
  c.check([](const Rect& r) -> Status {
    for (int i = 0; i < 2; ++i) {
      const char* axis = i == 0 ? "x" : "y";
      if (!(r.anchorMin[i] >= 0.0f && r.anchorMax[i] <= 1.0f && r.anchorMin[i] <= r.anchorMax[i]))
        return fail(std::string("anchors along ") + axis +
                    " must satisfy 0 <= anchorMin <= anchorMax <= 1");
      if (!std::isfinite(r.pivot[i])) return fail("pivot must be a number");
    }
    if (r.size.x < 0.0f || r.size.y < 0.0f) return fail("size must not be negative");
    return {};
  });
}

CanvasRect Rect::canvasRect(const CanvasArea& canvas) const {
  return layoutFrameOf(gameObject(), canvas).rect();
}

LayoutFrame canvasFrame(const CanvasArea& canvas) {
  LayoutFrame f{Vec2(0.0f), Vec2(1.0f), canvas.size};
  const Vec4& in = canvas.insets;  // left, bottom, right, top
  f.clearMin = -canvas.size * 0.5f + Vec2(in.x, in.y);
  f.clearMax = canvas.size * 0.5f - Vec2(in.z, in.w);
  return f;
}

namespace {

// One axis of a rect in its parent's local, unscaled units (parent centre
// at 0): where its pivot lands and where its centre lands once the rect's
// own scale applies around the pivot.
struct AxisPlace {
  float pivotAt, centerAt, length;
};

AxisPlace placeAxis(const Rect& r, int i, const LayoutFrame& parent, float offset, float ownScale) {
  const float lo = -parent.size[i] * 0.5f, hi = parent.size[i] * 0.5f;
  const float amin = r.anchorMin[i], amax = r.anchorMax[i];
  float start, length;  // unscaled, in the parent's units
  if (amin == amax) {
    float edge = lo + (hi - lo) * amin;
    if (amin == 0.0f || amin == 1.0f) {
      // The parent's clear part along this axis, in its own units.
      const float k = parent.scale[i];
      if (k != 0.0f) {
        float a = (parent.clearMin[i] - parent.center[i]) / k;
        float b = (parent.clearMax[i] - parent.center[i]) / k;
        if (a > b) std::swap(a, b);
        a = std::clamp(a, lo, hi);
        b = std::clamp(b, lo, hi);
        if (a <= b) edge = amin == 0.0f ? a : b;
      }
    }
    length = r.size[i];
    start = edge - length * r.pivot[i];
  } else {
    const float m0 = i == 0 ? r.margins.x : r.margins.y;  // left, bottom
    const float m1 = i == 0 ? r.margins.z : r.margins.w;  // right, top
    const float a0 = lo + (hi - lo) * amin + m0, a1 = lo + (hi - lo) * amax - m1;
    length = std::max(a1 - a0, 0.0f);
    start = (a0 + a1) * 0.5f - length * 0.5f;
  }
  const float pivotAt = start + length * r.pivot[i] + offset;
  const float centerAt = start + length * 0.5f + offset;
  return {pivotAt, pivotAt + (centerAt - pivotAt) * ownScale, length};
}

}  // namespace

LayoutFrame childFrame(const GameObject& object, const LayoutFrame& parent) {
  const Vec3 p = object.localPosition();
  const Vec3 s = object.localScale();
  LayoutFrame f = parent;
  f.scale = parent.scale * Vec2(s.x, s.y);
  const Rect* r = object.getComponent<Rect>();
  if (!r) {
    f.center = parent.center + parent.scale * Vec2(p.x, p.y);
    return f;
  }
  for (int i = 0; i < 2; ++i) {
    const AxisPlace a = placeAxis(*r, i, parent, p[i], i == 0 ? s.x : s.y);
    f.center[i] = parent.center[i] + parent.scale[i] * a.centerAt;
    f.size[i] = a.length;
  }
  return f;
}

LayoutFrame layoutFrameOf(const GameObject& object, const CanvasArea& canvas) {
  if (object.getComponent<Canvas>()) return canvasFrame(canvas);
  const GameObject* parent = object.parent();
  LayoutFrame outer = parent ? layoutFrameOf(*parent, canvas) : canvasFrame(canvas);
  return childFrame(object, outer);
}

std::optional<CanvasRect> canvasRectOf(const GameObject& object, const CanvasArea& canvas) {
  if (!object.getComponent<Rect>() && !object.getComponent<Canvas>()) return std::nullopt;
  return layoutFrameOf(object, canvas).rect();
}

namespace {
void walk(GameObject& o, const LayoutFrame& parent,
          const std::function<void(GameObject&, const CanvasRect&)>& fn, const CanvasArea& canvas) {
  if (!o.activeInHierarchy() || o.markedForDestroy()) return;
  const Canvas* own = o.getComponent<Canvas>();
  if (own && !own->enabled()) return;  // a switched-off canvas shows nothing
  LayoutFrame f = own ? canvasFrame(canvas) : childFrame(o, parent);
  if (own || o.getComponent<Rect>()) fn(o, f.rect());
  // fn only reads the tree; indexing keeps the walk valid all the same.
  for (std::size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i), f, fn, canvas);
}

// A canvas another canvas holds is reached (or hidden) through that one's
// walk; so is one below an object on its way out.
bool outerCanvas(const GameObject& o) {
  for (const GameObject* p = o.parent(); p; p = p->parent())
    if (p->markedForDestroy() || p->getComponent<Canvas>()) return false;
  return true;
}

// Where an object sits in the tree: its root's place among the roots, then
// its place among its parent's children at each level down.
std::vector<std::size_t> treePlace(const Engine& engine, const GameObject& o) {
  std::vector<std::size_t> place;
  const GameObject* x = &o;
  for (; x->parent(); x = x->parent()) {
    const auto& siblings = x->parent()->children();
    place.push_back(static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), x) -
                                             siblings.begin()));
  }
  const auto& roots = engine.roots();
  place.push_back(
      static_cast<std::size_t>(std::find(roots.begin(), roots.end(), x) - roots.begin()));
  std::reverse(place.begin(), place.end());
  return place;
}
}  // namespace

void forEachLaidOut(const Engine& engine, const CanvasArea& canvas,
                    const std::function<void(GameObject&, const CanvasRect&)>& fn) {
  // Only canvases lay widgets out, so the walk never enters the 3D world:
  // it starts at each outermost live canvas, in scene order (a scene has one
  // or two, so ordering them by their place costs nothing).
  std::vector<GameObject*> canvases;
  for (Component* c : engine.tracked(classInfoOf<Canvas>()))
    if (outerCanvas(c->gameObject())) canvases.push_back(&c->gameObject());
  if (canvases.size() > 1) {
    std::vector<std::pair<std::vector<std::size_t>, GameObject*>> placed;
    for (GameObject* o : canvases) placed.emplace_back(treePlace(engine, *o), o);
    std::sort(placed.begin(), placed.end());
    for (std::size_t i = 0; i < placed.size(); ++i) canvases[i] = placed[i].second;
  }
  const LayoutFrame root = canvasFrame(canvas);
  for (GameObject* o : canvases) walk(*o, root, fn, canvas);
}

}  // namespace ud
