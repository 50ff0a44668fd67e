// Window input to the engine's input state, so the game sees a phone:
//
//   touch      SDL finger events, several at once; the mouse acts as a finger
//              (SDL_HINT_MOUSE_TOUCH_EVENTS). Queued as pointer events in
//              canvas units; the touch count is the fingers down.
//   keys       the engine's key names ("a".."z", "0".."9", "space", "escape",
//              "return", "tab", "backspace", arrows, "f1".."f10"); the
//              phone's back button and a gamepad's B or Back read "escape".
//   tilt       a real accelerometer where SDL has one (in g, at rest face up
//              (0, 0, -1)); else the arrow keys and the left stick tip it
//              about that rest (x right, y up, up to 0.6 each).
//   controls   keyboard and gamepad drive the same widgets a finger does,
//              through virtual fingers, so the game sees the same presses,
//              holds and drags:
//                - a widget object carrying a "KeyControl" component (keys,
//                  gamepad, action click|hold|increase|decrease, rate,
//                  releaseTo) is driven by those keys and buttons;
//                - without any, Tab (gamepad d-pad) moves a focus ring over
//                  the shown buttons and Return or Space (gamepad A) presses
//                  the focused one for as long as it is held.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/math/Math.h"

namespace ud {
class Engine;
class WidgetSystem;
class GameObject;
}  // namespace ud

namespace ud::desktop {

// The engine's name for an SDL key; "" for keys the game does not know.
std::string keyName(SDL_Keycode key);

class Input {
 public:
  Input() = default;
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Starts SDL's gamepads and sensors and opens the accelerometer; the
  // window calls it once its first frame is up (nothing before needs them).
  // Gamepads, those plugged in already too, arrive as events.
  void startDevices();

  // One window event. `screen` is the drawable size in pixels.
  void handle(const SDL_Event& e, Engine& engine, const WidgetSystem& widgets, Vec2 screen);
  // Once before each engine frame: tilt, key-driven widgets, touch count.
  void update(Engine& engine, const WidgetSystem& widgets, double realSeconds);

  // The button the focus ring is on (nullptr: none shown).
  GameObject* focus() const { return focus_.get(); }

 private:
  bool held(const std::vector<std::string>& keys, const std::vector<std::string>& pads) const;
  float axis(const std::string& name) const;
  void driveControls(Engine& engine, const WidgetSystem& widgets, double dt);
  void driveFocus(Engine& engine, const WidgetSystem& widgets);
  void moveFocus(Engine& engine, const WidgetSystem& widgets, int step);
  int virtualFinger();

  std::map<SDL_FingerID, int> fingers_;  // SDL finger -> pointer id
  // Keys and buttons that went down since the last update: a tap quicker
  // than a frame still counts as held for that frame.
  std::set<SDL_Keycode> tappedKeys_;
  std::set<int> tappedButtons_;
  int lastTouchCount_ = 0;
  SDL_Sensor* sensor_ = nullptr;
  std::vector<SDL_GameController*> pads_;
  Vec2 tilt_{0.0f};

  struct ControlState {
    bool down = false;
    int pointer = -1;
    float value = 0.0f;
  };
  std::map<std::uint64_t, ControlState> controls_;  // by component handle
  ObjectRef focus_;
  bool focusPressed_ = false;
  int focusPointer_ = -1;
  bool tabWasDown_ = false, dpadWasDown_ = false;
  int nextVirtual_ = 100;
};

}  // namespace ud::desktop
