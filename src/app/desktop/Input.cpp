/*
 * Turns SDL events and polled device state into the engine's pending input: pointer events, key
 * names, touch count and tilt. handle() takes events as they come and notes quick taps; update()
 * runs once per frame afterwards, reads what is held, and empties the tap sets at its end, so a
 * frame's events have to be handled before its update. Keyboard and gamepad presses on widgets are
 * played as virtual fingers, whose press, moves and release share one pointer id. Both drivers
 * work on edges: they compare what is down now with the state kept from the previous update.
 */
#include "app/desktop/Input.h"

#include <algorithm>
#include <cmath>

#include "app/desktop/Device.h"
#include "platform/core/Engine.h"
#include "platform/widgets/Widgets.h"

namespace ud::desktop {

namespace {

constexpr float kTiltMax = 0.6f;
// At this rate a tilt from rest to kTiltMax takes 0.6 / 3.0 = 0.2 s.
constexpr float kTiltRate = 3.0f;  // per second, towards the target tilt
constexpr float kStickDeadZone = 0.2f;

// Packs the handle's generation into the high 32 bits and its index into the low 32, so two
// handles that differ in either part get different keys in controls_.
std::uint64_t keyOf(const Component& c) {
  auto k = c.ref().key();
  return (static_cast<std::uint64_t>(k.generation) << 32) | k.index;
}

// Where a virtual finger lands on an object: the middle of its canvas rectangle, or of its layout
// frame when canvasRectOf gives none.
Vec2 centreOf(const GameObject& o, const CanvasArea& canvasSize) {
  if (auto r = canvasRectOf(o, canvasSize)) return r->center;
  return layoutFrameOf(o, canvasSize).center;
}

void queue(Engine& e, PointerPhase phase, Vec2 p, int id) {
  e.input().pendingPointer.push_back(PointerEvent{phase, p, id});
}

}  // namespace

std::string keyName(SDL_Keycode k) {
  // SDL's key codes for letters, for digits and for F1 to F10 each run in sequence, so the
  // distance from the first one picks the name: SDLK_c is 2 past SDLK_a and gives "c".
  if (k >= SDLK_a && k <= SDLK_z) return std::string(1, static_cast<char>('a' + (k - SDLK_a)));
  if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, static_cast<char>('0' + (k - SDLK_0)));
  if (k >= SDLK_F1 && k <= SDLK_F10) {
    static const char* const f[] = {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10"};
    return f[k - SDLK_F1];
  }
  switch (k) {
    case SDLK_SPACE:
      return "space";
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return "escape";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "return";
    case SDLK_TAB:
      return "tab";
    case SDLK_BACKSPACE:
      return "backspace";
    case SDLK_LEFT:
      return "left";
    case SDLK_RIGHT:
      return "right";
    case SDLK_UP:
      return "up";
    case SDLK_DOWN:
      return "down";
    default:
      return "";
  }
}

// Opens the first accelerometer that will open; the loop goes on past one that fails. If none
// does, sensor_ stays null and update() takes its tilt from elsewhere.
void Input::startDevices() {
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_InitSubSystem(SDL_INIT_SENSOR);
  for (int i = 0; i < SDL_NumSensors() && !sensor_; ++i)
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) sensor_ = SDL_SensorOpen(i);
}

Input::~Input() {
  for (auto* pad : pads_) SDL_GameControllerClose(pad);
  if (sensor_) SDL_SensorClose(sensor_);
}

// Hands out a new id for each virtual press and never returns to an old one. The count starts at
// 100, well above the small ids handle() gives real fingers, so the two do not mix.
int Input::virtualFinger() {
  return nextVirtual_++;
}

void Input::handle(const SDL_Event& e, Engine& engine, const WidgetSystem& widgets, Vec2 screen) {
  // SDL reports finger positions as fractions of the window, so they are scaled to pixels before
  // the conversion to canvas units.
  auto canvasPoint = [&](float nx, float ny) {
    return widgets.screenToCanvas(Vec2(nx * screen.x, ny * screen.y));
  };
  switch (e.type) {
    case SDL_FINGERDOWN: {
      // Takes the lowest pointer id no finger holds: with 0 and 2 down, the next finger gets 1.
      // This keeps ids small however large SDL's own finger ids are.
      int id = 0;
      while (std::any_of(fingers_.begin(), fingers_.end(),
                         [&](const auto& f) { return f.second == id; }))
        ++id;
      fingers_[e.tfinger.fingerId] = id;
      queue(engine, PointerPhase::Press, canvasPoint(e.tfinger.x, e.tfinger.y), id);
      break;
    }
    case SDL_FINGERMOTION:
      if (auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end())
        queue(engine, PointerPhase::Move, canvasPoint(e.tfinger.x, e.tfinger.y), it->second);
      break;
    case SDL_FINGERUP:
      if (auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end()) {
        // The release is queued before the erase because it still reads the pointer id through the
        // iterator.
        queue(engine, PointerPhase::Release, canvasPoint(e.tfinger.x, e.tfinger.y), it->second);
        fingers_.erase(it);
      }
      break;
    case SDL_KEYDOWN:
      // Auto-repeat is ignored, so holding a key gives one press. Every key goes into tappedKeys_,
      // but only those with an engine name reach pendingKeys.
      if (!e.key.repeat) {
        tappedKeys_.insert(e.key.keysym.sym);
        if (std::string n = keyName(e.key.keysym.sym); !n.empty())
          engine.input().pendingKeys.insert(KeyCode{n});
      }
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // In this event `which` is a device index; in the removed event below it is a joystick
      // instance id, which is why the pad is looked up there by instance.
      if (auto* pad = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(pad);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      std::erase_if(pads_, [&](SDL_GameController* pad) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != e.cdevice.which)
          return false;
        // Closed here because erase_if drops the pointer right after, and the destructor closes
        // only pads still in the list.
        SDL_GameControllerClose(pad);
        return true;
      });
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      tappedButtons_.insert(e.cbutton.button);
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B ||
          e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK)
        engine.input().pendingKeys.insert(KeyCode{"escape"});
      break;
    default:
      break;
  }
}

// Reads half an axis as 0 to about 1, the strongest of all pads. The last character picks the
// direction and the rest is SDL's axis name; a name without a sign or an unknown axis reads 0.
float Input::axis(const std::string& name) const {
  // "lefty-" is the left stick pushed up (negative y), "righttrigger+" a trigger.
  if (name.size() < 2) return 0.0f;
  const char sign = name.back();
  if (sign != '-' && sign != '+') return 0.0f;
  std::string base = name;
  base.pop_back();
  const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(base.c_str());
  if (a == SDL_CONTROLLER_AXIS_INVALID) return 0.0f;
  float best = 0.0f;
  for (auto* pad : pads_) {
    float v = static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f;
    // Flipping the value makes the wanted direction positive. As best starts at 0, a push the
    // other way counts as nothing: raw -16384 gives about 0.5 for "lefty-" and 0 for "lefty+".
    if (sign == '-') v = -v;
    best = std::max(best, v);
  }
  return best;
}

// True when at least one of the listed keys or pad inputs is down, or was tapped since the last
// update. Names SDL does not know are passed over.
bool Input::held(const std::vector<std::string>& keys, const std::vector<std::string>& pads) const {
  const Uint8* state = SDL_GetKeyboardState(nullptr);
  for (const std::string& k : keys) {
    SDL_Keycode code = SDL_GetKeyFromName(k.c_str());
    if (k == "space") code = SDLK_SPACE;
    if (k == "escape") code = SDLK_ESCAPE;
    if (code == SDLK_UNKNOWN) continue;
    // The state array is indexed by scancode, the physical key, so the key code has to be
    // converted first.
    if (state[SDL_GetScancodeFromKey(code)] || tappedKeys_.count(code)) return true;
  }
  for (const std::string& p : pads) {
    const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(p.c_str());
    // A name that is no button is tried as a signed axis, which counts as held past half its
    // travel.
    if (b != SDL_CONTROLLER_BUTTON_INVALID) {
      if (tappedButtons_.count(b)) return true;
      for (auto* pad : pads_)
        if (SDL_GameControllerGetButton(pad, b)) return true;
    } else if (axis(p) > 0.5f) {
      return true;
    }
  }
  return false;
}

void Input::update(Engine& engine, const WidgetSystem& widgets, double realSeconds) {
  // Capped at 0.1 s, so after a long stall the tilt moves by at most 0.3 and a slider by a tenth
  // of a second's travel.
  const float dt = static_cast<float>(std::clamp(realSeconds, 0.0, 0.1));
  InputState& in = engine.input();

  const int touches = static_cast<int>(fingers_.size());
  if (touches != lastTouchCount_) in.pendingTouchCount = touches;
  lastTouchCount_ = touches;

  // Tilt: the sensor when there is one (SDL's, else the browser's), else
  // arrows and the left stick.
  if (sensor_) {
    // SDL gives m/s² and reads about +9.8 on z when lying face up; dividing by standard gravity
    // and negating turns that into (0, 0, -1). A failed read leaves the last acceleration in
    // place.
    float d[3] = {0, 0, 0};
    if (SDL_SensorGetData(sensor_, d, 3) == 0)
      in.pendingAcceleration = -Vec3(d[0], d[1], d[2]) / SDL_STANDARD_GRAVITY;
  } else if (const std::optional<Vec3> reading = device::tilt()) {
    in.pendingAcceleration = *reading;
  } else {
    const Uint8* k = SDL_GetKeyboardState(nullptr);
    Vec2 target(0.0f);
    // Opposite arrows cancel out to 0.
    target.x = (k[SDL_SCANCODE_RIGHT] ? 1.0f : 0.0f) - (k[SDL_SCANCODE_LEFT] ? 1.0f : 0.0f);
    target.y = (k[SDL_SCANCODE_UP] ? 1.0f : 0.0f) - (k[SDL_SCANCODE_DOWN] ? 1.0f : 0.0f);
    for (auto* pad : pads_) {
      Vec2 s(static_cast<float>(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX)),
             -static_cast<float>(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY)));
      s /= 32767.0f;
      // A stick past the dead zone replaces the arrows instead of adding to them; with several
      // pads, the last one pushed wins.
      if (glm::length(s) > kStickDeadZone) target = s;
    }
    target = glm::clamp(target, Vec2(-1.0f), Vec2(1.0f)) * kTiltMax;
    const Vec2 before = tilt_;
    const Vec2 d = target - tilt_;
    const float step = kTiltRate * dt;
    // Moves each component towards the target by at most one step, without overshooting. At 60
    // frames a second a step is 3.0 / 60 = 0.05, so full tilt takes about 12 frames.
    tilt_ += glm::clamp(d, Vec2(-step), Vec2(step));
    if (tilt_ != before) in.pendingAcceleration = Vec3(tilt_.x, tilt_.y, -1.0f);
  }

  // A scene with key controls is driven by them; others get the focus ring.
  if (!engine.liveOf(classInfoOf<KeyControl>()).empty())
    driveControls(engine, widgets, dt);
  else
    driveFocus(engine, widgets);
  // Cleared only now, since both drivers above still read the taps through this update.
  tappedKeys_.clear();
  tappedButtons_.clear();
}

// Plays each live KeyControl as a finger on its own widget. State is carried from controls_ into
// `next`, so a control missing this time, or marked for destruction, is left out of it; if it was
// holding a pointer, the loop at the end releases that far from the widgets.
void Input::driveControls(Engine& engine, const WidgetSystem& widgets, double dt) {
  const CanvasArea size = widgets.canvasArea();
  // A copy: the engine rebuilds its list when what is live changes.
  const std::vector<KeyControl*> live = engine.liveOf<KeyControl>();
  std::map<std::uint64_t, ControlState> next;
  for (KeyControl* c : live) {
    if (c->gameObject().markedForDestroy()) continue;
    const std::uint64_t key = keyOf(*c);
    ControlState s = controls_.count(key) ? controls_[key] : ControlState{};
    GameObject& o = c->gameObject();
    const bool down = held(c->keys, c->gamepad);
    const KeyAction action = c->action;
    Slider* slider = o.getComponent<Slider>();
    // Increase and Decrease need a slider on the same object; without one they fall through to the
    // click branch.
    if (slider && (action == KeyAction::Increase || action == KeyAction::Decrease)) {
      const float rate = c->rate;
      const float range = slider->maxValue() - slider->minValue();
      if (down && !s.down) {
        // The finger goes down where the slider already stands, so grabbing it does not make it
        // jump. From here the value is tracked in s.value and not read back from the slider.
        s.pointer = virtualFinger();
        s.value = slider->value();
        queue(engine, PointerPhase::Press, slider->pointFor(s.value, size), s.pointer);
      }
      if (down) {
        // The rate is a share of the slider's range per second: rate 0.5 on a range of 10 with dt
        // 0.02 moves the value by 0.1.
        s.value +=
            (action == KeyAction::Increase ? 1.0f : -1.0f) * rate * range * static_cast<float>(dt);
        s.value = std::clamp(s.value, slider->minValue(), slider->maxValue());
        queue(engine, PointerPhase::Move, slider->pointFor(s.value, size), s.pointer);
      }
      if (!down && s.down) {
        Vec2 at = slider->pointFor(s.value, size);
        // With releaseTo set, the finger is dragged to that value before it lifts, so the slider
        // gets a move there as well as the release.
        if (c->releaseTo) {
          at = slider->pointFor(*c->releaseTo, size);
          queue(engine, PointerPhase::Move, at, s.pointer);
        }
        queue(engine, PointerPhase::Release, at, s.pointer);
      }
    } else if (action == KeyAction::Hold) {
      if (down && !s.down) {
        s.pointer = virtualFinger();
        queue(engine, PointerPhase::Press, centreOf(o, size), s.pointer);
      }
      if (!down && s.down) queue(engine, PointerPhase::Release, centreOf(o, size), s.pointer);
    } else if (down && !s.down) {  // click
      // A click is over within one update, so its id is not kept in the state; there is nothing to
      // let go if the control disappears.
      const int id = virtualFinger();
      queue(engine, PointerPhase::Press, centreOf(o, size), id);
      queue(engine, PointerPhase::Release, centreOf(o, size), id);
    }
    s.down = down;
    next[key] = s;
  }
  // A control that went away while held lets its finger go.
  for (const auto& [key, s] : controls_)
    if (!next.count(key) && s.down && s.pointer >= 0)
      queue(engine, PointerPhase::Release, Vec2(1e6f), s.pointer);
  controls_ = std::move(next);
}

// Rebuilds the list of reachable buttons on each call, then steps from the focused one with
// wrap-around.
void Input::moveFocus(Engine& engine, const WidgetSystem& widgets, int step) {
  // Buttons a finger could press now, in draw order.
  std::vector<GameObject*> reachable;
  const CanvasArea size = widgets.canvasArea();
  forEachLaidOut(engine, size, [&](GameObject& o, const CanvasRect& r) {
    const Button* b = o.getComponent<Button>();
    if (!b || !b->enabled() || !b->interactable) return;
    // A button counts only if a pick at its centre finds that same button, which leaves out those
    // covered there by another widget.
    if (pickWidget(engine, r.center, size).button == b) reachable.push_back(&o);
  });
  if (reachable.empty()) {
    focus_.reset();
    return;
  }
  auto it = std::find(reachable.begin(), reachable.end(), focus_.get());
  // With no current focus in the list, stepping forward starts from -1 and lands on the first
  // button; stepping back starts from 0 and wraps to the last.
  int i = it == reachable.end() ? (step > 0 ? -1 : 0) : static_cast<int>(it - reachable.begin());
  const int n = static_cast<int>(reachable.size());
  // The remainder of a negative number is negative in C++, so n is added before the second one:
  // with n = 3, going back from 0 gives (-1 + 3) % 3 = 2.
  i = ((i + step) % n + n) % n;
  focus_ = reachable[static_cast<std::size_t>(i)]->ref();
}

// Moves the focus first and handles the press after, so Tab and Return within one frame press the
// newly focused button.
void Input::driveFocus(Engine& engine, const WidgetSystem& widgets) {
  const Uint8* k = SDL_GetKeyboardState(nullptr);
  const bool shift = k[SDL_SCANCODE_LSHIFT] || k[SDL_SCANCODE_RSHIFT];
  const bool tab = k[SDL_SCANCODE_TAB] || tappedKeys_.count(SDLK_TAB);
  int dpad = 0;
  for (auto* pad : pads_) {
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) ||
        SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN))
      dpad = 1;
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT) ||
        SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP))
      dpad = -1;
  }
  // Only the change from up to down moves the focus, so holding Tab or the d-pad steps once.
  if (tab && !tabWasDown_) moveFocus(engine, widgets, shift ? -1 : 1);
  if (dpad != 0 && !dpadWasDown_) moveFocus(engine, widgets, dpad);
  tabWasDown_ = tab;
  dpadWasDown_ = dpad != 0;

  GameObject* f = focus_.get();
  // The focused object can be hidden or gone since the last update; dropping it here keeps a new
  // press from landing on it.
  if (f && !f->activeInHierarchy()) {
    focus_.reset();
    f = nullptr;
  }
  bool press = k[SDL_SCANCODE_RETURN] || k[SDL_SCANCODE_KP_ENTER] || k[SDL_SCANCODE_SPACE] ||
               tappedKeys_.count(SDLK_RETURN) || tappedKeys_.count(SDLK_KP_ENTER) ||
               tappedKeys_.count(SDLK_SPACE) || tappedButtons_.count(SDL_CONTROLLER_BUTTON_A);
  for (auto* pad : pads_)
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A)) press = true;
  const CanvasArea size = widgets.canvasArea();
  // focusPressed_ is set only when there was a button to press, so a key held with no focus
  // presses as soon as a button gets it.
  if (press && !focusPressed_ && f) {
    focusPointer_ = virtualFinger();
    queue(engine, PointerPhase::Press, centreOf(*f, size), focusPointer_);
    focusPressed_ = true;
  } else if (!press && focusPressed_) {
    // The finger has to lift even when the focus is gone; it then does so far off the canvas
    // instead of on a button.
    queue(engine, PointerPhase::Release, f ? centreOf(*f, size) : Vec2(1e6f), focusPointer_);
    focusPressed_ = false;
  }
}

}  // namespace ud::desktop
