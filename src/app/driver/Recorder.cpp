#include "app/driver/Recorder.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "app/driver/Script.h"
#include "app/driver/Targets.h"
#include "platform/core/GameObject.h"
#include "platform/math/Compat.h"
#include "platform/widgets/Widgets.h"

namespace ud {

namespace {

// The canvas point a driver press aims at for this object: its rect's
// centre (the driver's own rule).
Vec2 centerOf(const GameObject& o, const CanvasArea& size) {
  if (auto r = canvasRectOf(o, size)) return r->center;
  return layoutFrameOf(o, size).center;
}

Slider* liveSlider(GameObject* o) {
  Slider* s = o ? o->getComponent<Slider>() : nullptr;
  return s && s->isActiveAndEnabled() ? s : nullptr;
}

// Whether the widgets still follow this finger: the rule by which they drop
// a hold once a frame (the control gone, hidden, disabled, locked, or no
// longer holding the pointer).
bool stillHeld(GameObject* o, int pointer) {
  if (!o || o->markedForDestroy()) return false;
  if (Button* b = o->getComponent<Button>())
    return b->holding(pointer) && b->isActiveAndEnabled() && b->interactable;
  if (Slider* s = o->getComponent<Slider>())
    return s->holding(pointer) && s->isActiveAndEnabled() && s->interactable;
  return false;
}

bool inside(const ObjectRef& rectOwner, Vec2 point, const CanvasArea& size) {
  GameObject* o = rectOwner.get();
  if (!o) return false;
  auto r = canvasRectOf(*o, size);
  return r && r->contains(point);
}

bool sameEvent(const PointerEvent& a, const PointerEvent& b) {
  return a.phase == b.phase && a.id == b.id && a.position == b.position;
}

// A float the way the driver reads it back: parsed as a double, then
// narrowed.
float readBack(const std::string& text) {
  double d = 0.0;
  fromChars(text.data(), text.data() + text.size(), d);
  return static_cast<float>(d);
}

}  // namespace

Recorder::~Recorder() {
  if (file_) std::fclose(file_);
}

std::string Recorder::number(float value) {
  // Scripts hold finite numbers only; a broken sensor's NaN reads as 0.
  if (value == 0.0f || !std::isfinite(value)) return "0";  // and no "-0"
  char buf[64];
  auto end = toChars(buf, buf + sizeof buf, value).ptr;
  std::string text(buf, end);
  if (readBack(text) == value) return text;
  // The float's shortest digits may round the other way through a double;
  // the double's own digits never do.
  end = toChars(buf, buf + sizeof buf, static_cast<double>(value)).ptr;
  return std::string(buf, end);
}

std::string Recorder::target(const std::string& path) {
  for (char c : path)
    if (c == ' ' || c == '\t' || c == '"') return nlohmann::json(path).dump();
  return path;
}

Status Recorder::open(const std::string& path, const std::string& args) {
  path_ = path;
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) return fail("cannot write the recording '" + path + "': " + std::strerror(errno));
  write("# args: " + args);
  write("# Recorded with --record: replay with updraft --headless --script FILE and the");
  write("# options above, on a data directory in the state this run started from.");
  flush();
  if (writeFailed_)
    return fail("cannot write the recording '" + path + "': " + std::strerror(errno));
  return {};
}

void Recorder::write(const std::string& line) {
  if (!file_) return;
  if (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF) writeFailed_ = true;
}

void Recorder::flush() {
  if (file_ && std::fflush(file_) != 0) writeFailed_ = true;
}

void Recorder::writeFrames() {
  // A script's `frames` runs at most 100000000 at a time.
  constexpr std::int64_t kMost = 100000000;
  for (; idleFrames_ > kMost; idleFrames_ -= kMost) write("frames " + std::to_string(kMost));
  if (idleFrames_ > 0) write("frames " + std::to_string(idleFrames_));
  idleFrames_ = 0;
}

void Recorder::command(std::string_view line) {
  if (!file_) return;
  writeFrames();
  write(std::string(line));
  flush();
}

int Recorder::freeFinger(const State& s) const {
  int id = 0;
  while (s.replayHeld.count(id)) ++id;
  return id;
}

// Whether a `release PATH` or `drag PATH` in the replay reaches this
// finger: the path names its widget, and no lower finger holds that widget.
bool Recorder::byPath(const State& s, const Finger& f, Engine& engine) const {
  GameObject* o = f.control.get();
  if (!f.heldByPath || !o) return false;
  if (!targetIs(engine, f.path, o)) return false;
  for (const auto& [id, held] : s.replayHeld) {
    if (id == f.id) return true;
    if (held == f.control) return false;
  }
  return false;
}

void Recorder::screen(const WidgetSystem& widgets) {
  if (!file_ || widgets.canvasSize() == state_.canvas) return;
  const Vec2 px = widgets.screenSize();
  writeFrames();
  write("screen " + std::to_string(std::lround(px.x)) + " " + std::to_string(std::lround(px.y)));
  state_.canvas = widgets.canvasSize();
}

void Recorder::beforeFrame(Engine& engine, const WidgetSystem& widgets) {
  if (!file_) return;
  inFrame_ = true;
  const InputState& in = engine.input();
  events_ = in.pendingPointer;
  delivered_.clear();
  pointerLines_.clear();
  otherLines_.clear();
  screen(widgets);
  planned_ = state_;
  planPointer(engine, widgets);

  for (const KeyCode& k : in.pendingKeys) {
    if (isKeyName(k.name))
      otherLines_.push_back("key " + k.name);
    else
      otherLines_.push_back("# key '" + k.name + "' has no script name");
  }
  // The driver takes 0 to 10 fingers; more read as 10.
  const int touches = std::clamp(in.pendingTouchCount, 0, 10);
  if (touches != planned_.touches) {
    otherLines_.push_back("touches " + std::to_string(touches));
    planned_.touches = touches;
  }
  const Vec3 tilt = in.pendingAcceleration;
  if (tilt != planned_.tilt) {
    otherLines_.push_back("tilt " + number(tilt.x) + " " + number(tilt.y) + " " + number(tilt.z));
    planned_.tilt = tilt;
  }
}

void Recorder::planPointer(Engine& engine, const WidgetSystem& widgets) {
  State& s = planned_;
  const CanvasArea size = widgets.canvasArea();
  predicted_.assign(events_.size(), ObjectRef());
  for (auto& [id, f] : s.fingers) f.pressedNow = false;
  auto raw = [](const char* phase, int id, Vec2 p) {
    return std::string("finger ") + phase + " " + std::to_string(id) + " " + number(p.x) + " " +
           number(p.y);
  };
  auto heldNow = [&](const Finger& f, int pointer) {
    return f.pressedNow ? f.captured : stillHeld(f.control.get(), pointer);
  };
  auto next = [&](std::size_t i, PointerPhase phase, int id) {
    return i < events_.size() && events_[i].phase == phase && events_[i].id == id;
  };

  for (std::size_t i = 0; i < events_.size(); ++i) {
    const PointerEvent& e = events_[i];
    auto it = s.fingers.find(e.id);
    switch (e.phase) {
      case PointerPhase::Press: {
        const PointerHit hit = pickWidget(engine, e.position, size);
        GameObject* r = hit.receiver();
        predicted_[i] = ObjectRef(r);
        const bool again = it != s.fingers.end();
        Finger f;
        f.control = ObjectRef(r);
        f.slider = hit.slider != nullptr;
        f.button = hit.button != nullptr;
        f.captured =
            (hit.button && hit.button->interactable) || (hit.slider && hit.slider->interactable);
        f.pressedNow = true;
        if (r) f.insideRect = r->getComponent<Rect>() ? ObjectRef(r) : ObjectRef(hit.object);
        const ObjectRef follows = f.captured ? ObjectRef(r) : ObjectRef();

        // The player command, if any, that presses the same widget the same
        // way: on its centre (a slider: its handle, or its track at the value).
        const bool pathOk = !again && r && targetIs(engine, r->path(), r);
        std::string line;
        Vec2 at = e.position;
        if (pathOk) {
          f.path = r->path();
          const std::string t = target(f.path);
          if (Slider* sl = hit.slider) {
            const float v = sl->valueAt(e.position, size);
            const Vec2 handle = sl->pointFor(sl->value(), size);
            const Vec2 there = sl->pointFor(readBack(number(v)), size);
            if (sl->valueAt(handle, size) == v &&
                pickWidget(engine, handle, size).receiver() == r) {
              // Down on the handle, one move, let go: a player's slide.
              if (next(i + 1, PointerPhase::Move, e.id) &&
                  next(i + 2, PointerPhase::Release, e.id)) {
                const float to = sl->valueAt(events_[i + 1].position, size);
                if (sl->valueAt(sl->pointFor(readBack(number(to)), size), size) == to) {
                  pointerLines_.push_back("slide " + t + " " + number(to));
                  predicted_[i + 1] = predicted_[i + 2] = follows;
                  i += 2;
                  break;
                }
              }
              line = "press " + t;
              at = handle;
            } else if (sl->valueAt(there, size) == v &&
                       pickWidget(engine, there, size).receiver() == r) {
              line = "press " + t + " " + number(v);
              at = there;
            }
          } else {
            const Vec2 c = centerOf(*r, size);
            const PointerHit there = pickWidget(engine, c, size);
            if (there.receiver() == r && (r->getComponent<Rect>() || there.object == hit.object)) {
              // Press and release together, let go over the button: a click.
              if (next(i + 1, PointerPhase::Release, e.id) &&
                  (!f.captured || inside(f.insideRect, events_[i + 1].position, size) ==
                                      inside(f.insideRect, c, size))) {
                pointerLines_.push_back("click " + t);
                predicted_[i + 1] = follows;
                ++i;
                break;
              }
              line = "press " + t;
              at = c;
            }
          }
        }
        // A second press without a release presses the replay's finger
        // again where it is (the widgets end the first hold, no click).
        f.id = again ? it->second.id : freeFinger(s);
        f.heldByPath = !line.empty();
        if (line.empty()) {
          line = raw("down", f.id, e.position);
          at = e.position;
        }
        pointerLines_.push_back(line);
        f.replayPoint = at;
        s.replayHeld[f.id] = f.heldByPath ? ObjectRef(r) : ObjectRef();
        s.fingers[e.id] = f;
        break;
      }
      case PointerPhase::Move: {
        if (it == s.fingers.end()) break;  // a finger the widgets never saw
        Finger& f = it->second;
        if (!heldNow(f, e.id)) break;  // nothing follows it: the move does nothing
        predicted_[i] = f.control;
        if (f.slider) {
          Slider* sl = liveSlider(f.control.get());
          const float v = sl ? sl->valueAt(e.position, size) : 0.0f;
          const Vec2 there = sl ? sl->pointFor(readBack(number(v)), size) : Vec2(0.0f);
          if (sl && byPath(s, f, engine) && sl->valueAt(there, size) == v) {
            pointerLines_.push_back("drag " + target(f.path) + " " + number(v));
            f.replayPoint = there;
          } else {
            pointerLines_.push_back(raw("move", f.id, e.position));
            f.replayPoint = e.position;
          }
        } else {
          // A button only cares whether the finger is over it.
          const bool over = inside(f.insideRect, e.position, size);
          if (over == f.replayInside) break;
          pointerLines_.push_back(raw("move", f.id, e.position));
          f.replayPoint = e.position;
          f.replayInside = over;
        }
        break;
      }
      case PointerPhase::Release: {
        if (it == s.fingers.end()) break;
        Finger& f = it->second;
        const bool held = heldNow(f, e.id);
        predicted_[i] = held ? f.control : ObjectRef();
        bool byName = byPath(s, f, engine);
        if (byName && held && f.button)
          byName =
              inside(f.insideRect, e.position, size) == inside(f.insideRect, f.replayPoint, size);
        pointerLines_.push_back(byName ? "release " + target(f.path) : raw("up", f.id, e.position));
        s.replayHeld.erase(f.id);
        s.fingers.erase(it);
        break;
      }
    }
  }
}

void Recorder::delivered(const PointerEvent& event, GameObject* receiver) {
  if (inFrame_) delivered_.emplace_back(event, ObjectRef(receiver));
}

// The frame's widgets did not take its pointer input as planned (its own
// presses moved them, say): every event the frame was given is written as
// a raw finger, which replays exactly whatever took it.
void Recorder::planRaw() {
  State s = state_;
  s.touches = planned_.touches;
  s.tilt = planned_.tilt;
  pointerLines_.clear();
  auto raw = [](const char* phase, int id, Vec2 p) {
    return std::string("finger ") + phase + " " + std::to_string(id) + " " + number(p.x) + " " +
           number(p.y);
  };
  for (std::size_t i = 0; i < events_.size(); ++i) {
    const PointerEvent& e = events_[i];
    // Who took it, when the deliveries line up with the queue; a move with
    // no one known to take it is written all the same.
    const bool known = i < delivered_.size() && sameEvent(delivered_[i].first, e);
    const ObjectRef receiver = known ? delivered_[i].second : ObjectRef();
    auto it = s.fingers.find(e.id);
    if (e.phase == PointerPhase::Press) {
      if (it == s.fingers.end()) {
        it = s.fingers.emplace(e.id, Finger{}).first;
        it->second.id = freeFinger(s);
      }
      Finger& f = it->second;
      const int id = f.id;
      f = Finger{};
      f.id = id;
      f.control = receiver;
      if (GameObject* r = receiver.get()) {
        f.slider = r->getComponent<Slider>() != nullptr;
        f.button = r->getComponent<Button>() != nullptr;
        f.insideRect = receiver;
      }
      f.captured = true;
      f.replayPoint = e.position;
      s.replayHeld[f.id] = ObjectRef();
      pointerLines_.push_back(raw("down", f.id, e.position));
    } else if (it != s.fingers.end()) {
      Finger& f = it->second;
      if (e.phase == PointerPhase::Move) {
        if (known && receiver == ObjectRef()) continue;  // nothing follows it
        pointerLines_.push_back(raw("move", f.id, e.position));
        f.replayPoint = e.position;
      } else {
        pointerLines_.push_back(raw("up", f.id, e.position));
        s.replayHeld.erase(f.id);
        s.fingers.erase(it);
      }
    }
  }
  planned_ = std::move(s);
}

void Recorder::afterFrame(Engine&, const WidgetSystem& widgets) {
  if (!file_ || !inFrame_) return;
  inFrame_ = false;
  bool asPlanned = delivered_.size() == events_.size();
  for (std::size_t i = 0; asPlanned && i < events_.size(); ++i)
    asPlanned = sameEvent(events_[i], delivered_[i].first) && delivered_[i].second == predicted_[i];
  if (!asPlanned) {
    planRaw();
    // Where a button's finger is, as far as the replay's hold goes.
    const CanvasArea size = widgets.canvasArea();
    for (auto& [id, f] : planned_.fingers)
      if (f.button) f.replayInside = inside(f.insideRect, f.replayPoint, size);
  }
  state_ = std::move(planned_);
  planned_ = State{};

  if (pointerLines_.empty() && otherLines_.empty()) {
    ++idleFrames_;
    return;
  }
  writeFrames();
  for (const std::string& l : pointerLines_) write(l);
  for (const std::string& l : otherLines_) write(l);
  idleFrames_ = 1;
  flush();
}

Status Recorder::finish(bool quit, const std::vector<std::string>& undeclaredErrors) {
  if (!file_) return {};
  writeFrames();
  if (quit) write("quit");
  // Quoted, so a text keeps blanks at its ends (a declaration counts
  // wherever it stands, after a quit too).
  for (const std::string& text : undeclaredErrors)
    write("expect error " +
          nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  const bool failed = writeFailed_ || std::ferror(file_) != 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (failed || !closed) return fail("cannot write the recording '" + path_ + "' to the end");
  return {};
}

}  // namespace ud
