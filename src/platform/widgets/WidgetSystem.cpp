/*
 * Turns queued pointer events into calls on buttons and sliders. A press picks the topmost widget
 * under the point and, if its control is interactable, stores a capture tying the pointer's id to
 * that control. Later moves and the release look up the capture instead of picking again, so they
 * reach the control wherever the pointer is. Each input() first drops captures that cannot
 * continue, then runs pending starts before each event. Picking and dragging both use
 * canvasArea(), worked out afresh from the screen size, insets and banner.
 */
#include "platform/widgets/WidgetSystem.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Rect.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"

namespace ud {

namespace {

template <class T>
T* live(const GameObject& o) {
  T* c = o.getComponent<T>();
  return c && c->isActiveAndEnabled() ? c : nullptr;
}

// Being interactable is not asked here, so a locked control still covers what lies behind it.
bool takesPointers(const GameObject& o) {
  if (live<Button>(o) || live<Slider>(o)) return true;
  if (const Image* i = live<Image>(o); i && i->raycastTarget) return true;
  if (const Text* t = live<Text>(o); t && t->raycastTarget) return true;
  return false;
}

}  // namespace

GameObject* PointerHit::receiver() const {
  if (button) return &button->gameObject();
  if (slider) return &slider->gameObject();
  return object;
}

PointerHit pickWidget(const Engine& engine, Vec2 canvasPoint, const CanvasArea& canvas) {
  PointerHit hit;
  // Draw order: the last one under the point is on top.
  forEachLaidOut(engine, canvas, [&](GameObject& o, const CanvasRect& r) {
    if (r.contains(canvasPoint) && takesPointers(o)) hit.object = &o;
  });
  // The walk starts at the hit object itself and stops at the first live control, so at most one
  // of button and slider is set; a button wins over a slider on the same object.
  for (GameObject* o = hit.object; o; o = o->parent()) {
    if ((hit.button = live<Button>(*o))) break;
    if ((hit.slider = live<Slider>(*o))) break;
  }
  return hit;
}

CanvasFit WidgetSystem::fit() const {
  if (!engine_) return {};
  const auto& canvases = engine_->liveOf(classInfoOf<Canvas>());
  return canvases.empty() ? CanvasFit{} : static_cast<const Canvas*>(canvases.front())->fit();
}

CanvasArea WidgetSystem::canvasArea() const {
  const CanvasFit f = fit();
  const float k = canvasScale(screenSize_, f);
  Vec4 px = safeInsets_;  // left, top, right, bottom
  // The banner and the notch overlap rather than add up: a top inset of 60 pixels and a banner of
  // 100 keep 100 clear, which at 2 pixels per canvas unit is 50 units. The result is reordered to
  // left, bottom, right, top.
  if (topBannerHeight) px.y = std::max(px.y, topBannerHeight(screenSize_));
  return {canvasSizeFor(screenSize_, f), Vec4(px.x, px.w, px.z, px.y) / k};
}

GameObject* WidgetSystem::hitTest(const Engine& engine, Vec2 canvasPoint) const {
  return pickWidget(engine, canvasPoint, canvasArea()).receiver();
}

void WidgetSystem::input(Engine& engine) {
  endHoldsThatCannotGoOn();
  // Bindings run between events; keep our own copy of the queue.
  const std::vector<PointerEvent> events = engine.input().pendingPointer;
  for (const PointerEvent& e : events) {
    // What the last delivery switched on starts before this one.
    engine.runPendingStarts();
    dispatch(engine, e);
  }
}

void WidgetSystem::sceneUnloaded(Engine&) {
  captures_.clear();
}

void WidgetSystem::endHoldsThatCannotGoOn() {
  // Hiding or disabling ends a hold inside that call (the widgets' disable
  // step); a control made not interactable, or an object being destroyed,
  // is caught here, once a frame.
  std::vector<Capture> keep;
  for (const Capture& c : captures_) {
    if (Button* b = c.button.get()) {
      // The widget has already ended this hold. That also covers two pointers on one slider:
      // releaseAll() for the first capture clears both, and the second is dropped here without
      // another report.
      if (!b->holding(c.pointer)) continue;
      if (b->gameObject().markedForDestroy()) continue;
      if (!b->isActiveAndEnabled() || !b->interactable) {
        b->releaseAll();
        continue;
      }
    } else if (Slider* s = c.slider.get()) {
      if (!s->holding(c.pointer)) continue;
      if (s->gameObject().markedForDestroy()) continue;
      if (!s->isActiveAndEnabled() || !s->interactable) {
        s->releaseAll();
        continue;
      }
    } else {
      continue;  // destroyed
    }
    keep.push_back(c);
  }
  captures_ = std::move(keep);
}

bool WidgetSystem::inside(const Capture& c, Vec2 point) const {
  const GameObject* o = nullptr;
  if (Button* b = c.button.get()) o = &b->gameObject();
  // A button without a Rect is tested against the object first pressed, such as a child image.
  if (!o || !o->getComponent<Rect>()) o = c.hit.get();
  if (!o) return false;
  auto r = canvasRectOf(*o, canvasArea());
  return r && r->contains(point);
}

// Only a button uses the point and letGo; a slider's release sets no value, so it keeps the one it
// had.
void WidgetSystem::release(Capture c, Vec2 point, bool letGo) {
  if (Button* b = c.button.get())
    b->pointerUp(c.pointer, letGo && inside(c, point));
  else if (Slider* s = c.slider.get())
    s->pointerUp(c.pointer);
}

void WidgetSystem::dispatch(Engine& engine, const PointerEvent& event) {
  auto held = std::find_if(captures_.begin(), captures_.end(),
                           [&](const Capture& c) { return c.pointer == event.id; });
  ObjectRef receiver;
  switch (event.phase) {
    case PointerPhase::Press: {
      if (held != captures_.end()) {
        // A second press without a release: the first hold ends, no click.
        Capture old = *held;
        // Erased before release(), which can run bindings; `held` is invalid from here on, hence
        // the copy.
        captures_.erase(held);
        release(old, event.position, false);
      }
      const CanvasArea canvas = canvasArea();
      PointerHit hit = pickWidget(engine, event.position, canvas);
      // Kept as a handle, since the control's bindings may destroy the object before onPointer is
      // called below.
      lastReceiver_ = ObjectRef(hit.receiver());
      receiver = lastReceiver_;
      if (hit.button && hit.button->interactable) {
        captures_.push_back({event.id, Ref<Button>(hit.button), {}, ObjectRef(hit.object)});
        hit.button->pointerDown(event.id);
      } else if (hit.button) {
        hit.button->lockedPress();
      } else if (hit.slider && hit.slider->interactable) {
        // If a binding ends the hold during pointerDown(), this capture goes stale and the next
        // input() drops it.
        captures_.push_back({event.id, {}, Ref<Slider>(hit.slider), ObjectRef(hit.object)});
        hit.slider->pointerDown(event.id, event.position, canvas);
      }
      break;
    }
    case PointerPhase::Move: {
      // This pointer holds nothing, so onPointer still hears of the move, but with a null
      // receiver.
      if (held == captures_.end()) break;
      Capture c = *held;
      if (Button* b = c.button.get()) {
        receiver = ObjectRef(&b->gameObject());
        b->pointerMove(c.pointer, inside(c, event.position));
      } else if (Slider* s = c.slider.get()) {
        receiver = ObjectRef(&s->gameObject());
        s->pointerMove(c.pointer, event.position, canvasArea());
      }
      break;
    }
    case PointerPhase::Release: {
      if (held == captures_.end()) break;
      Capture c = *held;
      captures_.erase(held);
      if (Button* b = c.button.get()) receiver = ObjectRef(&b->gameObject());
      if (Slider* s = c.slider.get()) receiver = ObjectRef(&s->gameObject());
      release(c, event.position, true);
      break;
    }
  }
  if (onPointer) onPointer(event, receiver.get());
}

}  // namespace ud
