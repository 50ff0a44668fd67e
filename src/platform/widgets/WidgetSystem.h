// Pointer routing for the widgets: one per engine, added to it with
// engine.addSystem by whoever boots the platform. In the input phase it
// dispatches the pointer events the front end queued (canvas units).
//
// A press goes to the topmost widget under the pointer that takes pointers:
// buttons, sliders, and images and texts with raycastTarget, in draw order
// (scene order, children over parents). Hidden widgets, disabled ones and
// objects marked for destruction take nothing. A press on an image or text
// passes to its nearest enabled button or slider (its own object's first);
// with none it is absorbed, so a panel in front keeps the buttons behind it
// from being pressed. A button or slider that is not interactable takes the
// press and does nothing. Each pointer (finger) is followed on its own: the
// widget it pressed gets its moves and its release wherever they happen.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Handle.h"
#include "platform/math/Math.h"
#include "platform/widgets/Canvas.h"

namespace ud {

class Button;
class Slider;

// What a press at a point reaches.
struct PointerHit {
  GameObject* object = nullptr;  // the topmost object that takes pointers
  Button* button = nullptr;      // the control it passes to, if any
  Slider* slider = nullptr;
  // The object that takes the press: the control's, else the absorbing one.
  GameObject* receiver() const;
};

PointerHit pickWidget(const Engine& engine, Vec2 canvasPoint, const CanvasArea& canvas = {});

class WidgetSystem : public EngineSystem {
 public:
  void input(Engine& engine) override;
  void sceneUnloaded(Engine& engine) override;

  // Handles one pointer event now (input() calls it for each queued one).
  void dispatch(Engine& engine, const PointerEvent& event);

  // The engine whose first live Canvas sets the canvas scale (Platform
  // attaches it; without one the canvas matches the screen's height).
  void attach(Engine* engine) {
    engine_ = engine;
    setScreenSize(screenSize_);
  }

  // The screen in pixels, set by the front end (headless: 1920 x 1080).
  // The engine's run state carries it too, for game code that lays itself
  // out by the screen's shape.
  void setScreenSize(Vec2 pixels) {
    screenSize_ = pixels;
    if (engine_) {
      engine_->app().screenWidth = pixels.x;
      engine_->app().screenHeight = pixels.y;
    }
  }
  Vec2 screenSize() const { return screenSize_; }
  // The screen's safe area as insets in pixels: left, top, right, bottom
  // (a notch; none by default).
  void setSafeInsets(Vec4 pixels) { safeInsets_ = glm::max(pixels, Vec4(0.0f)); }
  Vec4 safeInsets() const { return safeInsets_; }
  // The height in pixels of the banner ad showing at the top of the screen
  // now (0: none), asked each time the layout is needed, so it is never
  // stale; set by whoever runs the ads SDK.
  std::function<float(Vec2 screenPixels)> topBannerHeight;

  CanvasFit fit() const;
  float scale() const { return canvasScale(screenSize_, fit()); }  // pixels per canvas unit
  Vec2 canvasSize() const { return canvasSizeFor(screenSize_, fit()); }
  // The canvas with the strips the layout keeps clear of.
  CanvasArea canvasArea() const;
  Vec2 screenToCanvas(Vec2 pixel) const { return ud::screenToCanvas(pixel, screenSize_, fit()); }
  Vec2 canvasToScreen(Vec2 point) const { return ud::canvasToScreen(point, screenSize_, fit()); }

  // The object a press at `canvasPoint` would reach now.
  GameObject* hitTest(const Engine& engine, Vec2 canvasPoint) const;

  // The object that took the last press (nullptr: it hit nothing, or that
  // object is gone).
  GameObject* lastReceiver() const { return lastReceiver_.get(); }
  // Called after each event with the object that took it: for a press the
  // receiver, for a move or release the widget its pointer holds (or null).
  std::function<void(const PointerEvent&, GameObject* receiver)> onPointer;

 private:
  struct Capture {
    int pointer;
    Ref<Button> button;
    Ref<Slider> slider;
    ObjectRef hit;  // the object first pressed, for buttons without a rect
  };
  void endHoldsThatCannotGoOn();
  bool inside(const Capture& c, Vec2 point) const;
  void release(Capture c, Vec2 point, bool letGo);

  Engine* engine_ = nullptr;
  Vec2 screenSize_ = kCanvasReference;
  Vec4 safeInsets_{0.0f};
  std::vector<Capture> captures_;
  ObjectRef lastReceiver_;
};

}  // namespace ud
