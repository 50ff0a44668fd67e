/*
 * Plays a parsed script against a running game and reports what happened as trace records. start()
 * wires the trace, log, store and pointer callbacks to this Player and loads the first scene;
 * step() then plays commands until one of them needs a frame, and oneFrame() runs it. Pointer
 * commands only queue events, so their records wait in pendingInputs until pointerDelivered()
 * learns who received them, while held remembers the fingers still down between commands. Failed
 * expects and undeclared errors set failed and the script goes on, whereas an error Status from a
 * command stops it.
 */
#include "app/driver/Player.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <set>

#include "app/driver/AssetPaths.h"
#include "app/driver/Commands.h"
#include "app/driver/SandboxComponents.h"
#include "app/driver/Targets.h"
#include "platform/ads/Sdk.h"
#include "platform/analytics/SimulatedAnalytics.h"
#include "platform/core/FieldCodecs.h"
#include "platform/math/Compat.h"
#include "platform/math/Text.h"
#include "platform/store/Store.h"
#include "platform/widgets/Widgets.h"

namespace ud {

namespace {

// An absolute tolerance, whatever the size of the numbers: 0.30005 equals 0.3, but 0.3002 does
// not.
constexpr double kNumberTolerance = 1e-4;

std::string quote(std::string_view s) {
  std::string q;
  q.reserve(s.size() + 2);
  q += '\'';
  q.append(s);
  q += '\'';
  return q;
}

// The replace handler swaps invalid UTF-8 for a replacement character; the default handler would
// throw while a message is being built.
std::string valueText(const Json& v) {
  return tidyNumbers(v).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Field values compare as JSON, numbers within the tolerance.
bool sameValue(const Json& a, const Json& b) {
  // Both sides are read as double, so an integer 5 equals 5.0. Arrays and objects recurse into
  // this function, which gives their nested numbers the same tolerance.
  if (a.is_number() && b.is_number())
    return std::abs(a.get<double>() - b.get<double>()) <= kNumberTolerance;
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!sameValue(a[i], b[i])) return false;
    return true;
  }
  if (a.is_object() && b.is_object()) {
    // With equal sizes, finding each key of `a` in `b` is enough to show that the key sets are the
    // same.
    if (a.size() != b.size()) return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
      auto other = b.find(it.key());
      if (other == b.end() || !sameValue(it.value(), *other)) return false;
    }
    return true;
  }
  return a == b;
}

// Applies `cmp` to a field value; nullopt when the two cannot be ordered.
std::optional<bool> compareValues(const Json& actual, Comparison cmp, Json expected) {
  // A text field compared with something that read as another JSON type
  // ("expect field X.name == 5") compares with the text as written.
  if (actual.is_string() && !expected.is_string()) expected = expected.dump();
  bool eq = sameValue(actual, expected);
  if (cmp == Comparison::Eq) return eq;
  if (cmp == Comparison::Ne) return !eq;
  // Ordering respects the tolerance: `less` is false when the numbers count as equal. With actual
  // 0.99995 and expected 1, `<` and `>` fail while `<=`, `>=` and `==` hold. Strings order by
  // their bytes, and other pairs, such as a boolean and a number, have no order.
  bool less;
  if (actual.is_number() && expected.is_number())
    less = !eq && actual.get<double>() < expected.get<double>();
  else if (actual.is_string() && expected.is_string())
    less = actual.get<std::string>() < expected.get<std::string>();
  else
    return std::nullopt;
  switch (cmp) {
    case Comparison::Lt:
      return less;
    case Comparison::Le:
      return less || eq;
    case Comparison::Gt:
      return !less && !eq;
    case Comparison::Ge:
      return !less;
    default:
      return eq;
  }
}

Json vec(Vec3 v) {
  return Json::array({v.x, v.y, v.z});
}

// The string of a text widget: the object's own Text, else the first one
// below it (a button's label).
Text* textOf(GameObject& o) {
  if (auto* t = o.getComponent<Text>()) return t;
  std::vector<Text*> below;
  o.getComponentsInChildren(below);
  return below.empty() ? nullptr : below.front();
}

// The state that `dump object` writes. Keys beyond the transform appear only when the object has
// the matching widget, so a reader must expect them to be missing.
Json objectState(GameObject& o) {
  Json v = {{"active", o.activeInHierarchy()},
            {"activeSelf", o.activeSelf()},
            {"position", vec(o.position())},
            {"euler", vec(o.eulerAngles())},
            {"scale", vec(o.localScale())}};
  auto* button = o.getComponent<Button>();
  auto* slider = o.getComponent<Slider>();
  auto* image = o.getComponent<Image>();
  auto* text = o.getComponent<Text>();
  // An object can carry several widgets, and `enabled` describes just one: button before slider,
  // slider before image, image before text. A button with an image reports the button's `enabled`
  // beside the image's fill and alpha.
  Component* widget = button   ? static_cast<Component*>(button)
                      : slider ? static_cast<Component*>(slider)
                      : image  ? static_cast<Component*>(image)
                               : static_cast<Component*>(text);
  if (widget) v["enabled"] = widget->enabled();
  if (button) v["interactable"] = button->interactable;
  if (slider) {
    v["interactable"] = slider->interactable;
    v["value"] = slider->value();
  }
  if (image) {
    v["fill"] = image->fillAmount();
    v["alpha"] = image->alpha();
    v["sprite"] = image->sprite.name;
  }
  if (text) v["text"] = text->text;
  return v;
}

// Lets a field read from script text refer to things by name: an object by its path in the running
// engine, a template by its file in the assets folder. It holds a reference to the engine, so it
// must not outlive it; setField() makes one per command.
class ScriptFieldContext : public FieldContext {
 public:
  explicit ScriptFieldContext(Engine& engine) : engine_(engine) {}
  Result<GameObject*> resolveObject(std::string_view path) override { return engine_.find(path); }
  bool templateExists(std::string_view name) override {
    // The error_code overload turns a file system error into "does not exist" instead of an
    // exception.
    std::error_code ec;
    return std::filesystem::is_regular_file(
        std::filesystem::path(engine_.assetsDir()) / "templates" / (std::string(name) + ".json"),
        ec);
  }

 private:
  Engine& engine_;
};

}  // namespace

// The trace, the store observer and the log sink call back through a captured `this`, so each is
// detached before the members go. The checks cover a start() that returned early and never set
// them.
Player::~Player() {
  stopSdks();
  // Stop listening before the engine goes: nothing after the end record.
  if (engine) engine->setTrace(nullptr);
  if (store) store->setObserver(nullptr);
  if (traceSink != kNoLogSink) removeLogSink(traceSink);
}

// The test banners are released before the SDK they were created on stops. Clearing the two
// pointers afterwards matters as well: topBannerHeight, dumpLayout() and oneFrame() test them
// before use, so they skip the ads and analytics once these have stopped.
void Player::stopSdks() {
  testBanner.reset();
  testMedium.reset();
  game.stopSdks();
  analytics = nullptr;
  adsSdk = nullptr;
}

// The time put on a trace record. The frame loop's thread reads the engine's clock directly; other
// threads must not, as the engine changes it during a frame, so they get the copy publishClock()
// stored last. That copy also serves before the engine exists and while workerStamps is set.
TraceStamp Player::stamp() const {
  if (std::this_thread::get_id() == mainThread && engine && !workerStamps) {
    const Time& t = engine->time();
    return {t.unscaledTime, t.gameTime, t.frame};
  }
  return {clockT.load(), clockGame.load(), clockFrame.load()};
}

// Brings the run up in an order that later steps rely on: trace, log sink, game, widget callbacks,
// recorder, then the scene. The first failure is returned at once, and what was already attached
// stays so until the destructor removes it.
Status Player::start(const DriverOptions& o, const std::string& assetsDir,
                     const std::string& scene) {
  trace.keepRecords(o.keepRecords);
  if (Status opened = trace.open(o.tracePath); !opened) return opened;
  frameLength = 1.0 / o.frameRate;
  hooks = o.hooks;
  publishLogClock(0, 0.0, 0.0);  // lines before the first frame belong to frame 0

  // Added before the game starts, so lines logged during its start reach the trace. Each record
  // takes the time carried by its log line rather than asking stamp().
  traceSink = addLogSink([this](const LogLine& l) {
    trace.write({{"kind", l.level == LogLevel::Error ? "error" : "log"}, {"text", l.text}},
                {l.realTime, l.gameTime, l.frame});
  });
  GameSetup setup;
  setup.assetsDir = assetsDir;
  setup.dataDir = o.dataDir;
  setup.seed = o.seed;
  setup.platform = o.platform;
  setup.ads = o.ads;
  setup.analytics = o.analytics;
  setup.storeBusyTimeoutMs = o.storeBusyTimeoutMs;
  setup.deterministicAds = hooks == nullptr;  // a headless run repeats exactly
  setup.audio = hooks ? hooks->audio : nullptr;
  setup.fillHeapAtStart = hooks == nullptr;  // a window's first frame comes first
  setup.trace = [this](const Json& r) { record(r); };
  // One callback reports three things. A value means that key was set; no value with an empty key
  // means the store was saved; no value with a key that is not empty means everything was deleted.
  setup.storeObserver = [this](std::string_view key, std::optional<std::int32_t> value) {
    if (value)
      record({{"kind", "store"}, {"key", key}, {"value", *value}});
    else if (key.empty())
      record({{"kind", "save"}});
    else
      record({{"kind", "store"}, {"deleteAll", true}});
    // Runs after the save record is written, and for a save alone, not for a set or a delete.
    if (!value && key.empty() && hooks && hooks->saved) hooks->saved();
  };
  if (Status made = game.start(setup); !made) return made;
  // These pointers are valid only once game.start() has succeeded. Records written during the
  // start find `engine` still unset and are stamped with the published clock.
  store = &game.store();
  engine = &game.engine();
  adsSdk = &game.adsSdk();
  analytics = game.analytics();
  registerSandboxClasses();
  widgets = &game.widgets();
  // Things pinned to the top edge keep below a top banner while it shows.
  widgets->topBannerHeight = [this](Vec2 screen) {
    // The largest y1 among the loaded top banners wins: with banners ending at 50 and 90 the
    // height is 90, and with none it is 0.
    float h = 0.0f;
    if (adsSdk)
      for (const ads::BannerState& b : adsSdk->banners())
        if (b.loaded && b.position == ads::AdPosition::Top)
          h = std::max(h, ads::bannerScreenRect(b, screen).y1);
    return h;
  };
  // Closes the loop for pointer commands: they queue events, the widgets deliver them during a
  // frame, and this call completes the waiting record.
  widgets->onPointer = [this](const PointerEvent& e, GameObject* receiver) {
    pointerDelivered(e, receiver);
  };
  if (!o.recordPath.empty())
    if (Status opened = recorder.open(o.recordPath, replayArgs(o, scene)); !opened) return opened;
  if (Result<Engine::SceneLoad> loaded = engine->loadSceneNow(scene); !loaded)
    return fail("cannot start in scene " + quote(scene) + ": " + loaded.error().message());
  publishClock();
  if (hooks && hooks->started) hooks->started(*engine, *widgets);
  // Comes after the started hook, because that hook may set the screen size recorded here.
  recorder.screen(*widgets);
  return {};
}

// Builds the arguments that let a recording be replayed under the same conditions. Scene, seed and
// frame rate are written every time; platform, ads and analytics only when they differ from the
// defaults in DriverOptions. A default changed there must be changed here too, or a replay would
// run with the wrong setting.
std::string Player::replayArgs(const DriverOptions& o, const std::string& scene) {
  // A value with a blank, a quote or a backslash is written as a JSON string, so Main Menu becomes
  // "Main Menu" in double quotes and stays one argument.
  auto arg = [](const std::string& s) {
    return s.find_first_of(" \t\"'\\") == std::string::npos ? s : Json(s).dump();
  };
  char hz[64];
  auto end = toChars(hz, hz + sizeof hz, o.frameRate).ptr;
  std::string a = "--scene " + arg(scene) + " --seed " + std::to_string(o.seed) + " --frame-rate " +
                  std::string(hz, end);
  if (o.platform != "Android") a += " --platform " + arg(o.platform);
  if (o.ads != "fill") a += " --ads " + o.ads;
  if (o.analytics != "ok") a += " --analytics " + o.analytics;
  return a;
}

// Copies the engine's clock to where stamp() can read it from other threads. Call it on the frame
// loop between frames, when the engine's time is not changing.
void Player::publishClock() {
  const Time& t = engine->time();
  clockT = t.unscaledTime;
  clockGame = t.gameTime;
  clockFrame = t.frame;
}

// One engine frame and what surrounds it. The recorder looks at the game on both sides of the
// frame, and the front end gets its turn last, when the frame's results are complete.
void Player::oneFrame() {
  double length = hooks && hooks->frameLength ? hooks->frameLength(frameLength) : frameLength;
  recorder.beforeFrame(*engine, *widgets);
  engine->frame(length);
  recorder.afterFrame(*engine, *widgets);
  // Headless, an analytics check asked for in this frame completes (on its
  // worker) before the next, so a run repeats exactly.
  if (!hooks && analytics) {
    // Its records carry the last frame's clock, as a worker's do, also
    // where the check runs here on the frame loop (a build without threads).
    workerStamps = true;
    analytics->waitIdle();
    workerStamps = false;
  }
  // Published only after the wait above, so the analytics check's records keep the previous
  // frame's clock whether it ran on a worker or here.
  publishClock();
  // When the game itself asked to quit, the condition stops there and afterFrame is not called for
  // this frame.
  if (engine->app().quitRequested || (hooks && hooks->afterFrame && !hooks->afterFrame(*engine)))
    quit();
}

// Runs at most one frame per call and returns true after it. Work under way comes first: an ended
// run, then frames left, then a wait, then the next command. Commands that need no frame are
// played back to back in the same call, so a click followed by `frames 2` is queued and gets its
// first frame in one step. An error from a command is returned and ends the run.
Result<bool> Player::step() {
  for (;;) {
    if (ended) {
      scriptFinished();
      return false;
    }
    if (framesLeft > 0) {
      --framesLeft;
      oneFrame();
      if (framesLeft == 0) trace.flush();
      return true;
    }
    // The 1e-7 s of slack absorbs rounding. Sixty frames of 1/60 s can add up to slightly less
    // than 1, and without the slack a one-second wait would then run a 61st frame.
    if (waiting) {
      // Frames until `waitSeconds` of unscaled time have passed.
      if (engine->time().unscaledTime - waitStart + 1e-7 < waitSeconds) {
        oneFrame();
        return true;
      }
      waiting = false;
      trace.flush();
      continue;
    }
    if (next < script.size()) {
      // `next` moves on before the command is played, so a command is never played twice, even if
      // it fails.
      Status played = play(script[next++]);
      trace.flush();
      if (!played) return played.error();
      continue;
    }
    // Errors are judged here, before any frames a front end plays on, so what a player causes
    // afterwards does not fail the script.
    scriptFinished();
    // After the script: a front end may play on until it closes.
    if (!hooks) return false;
    if (!scriptOver) {
      scriptOver = true;
      if (hooks->scriptEnded) hooks->scriptEnded();
    }
    if (!hooks->playOn) return false;
    oneFrame();
    return true;
  }
}

// Runs the game's quit steps and marks the run as ended. The step() that ran this frame still
// returns true; the next one returns false, and commands not yet played are skipped.
void Player::quit() {
  engine->runApplicationQuit();
  ended = true;
}

// The lowest id not in held: with fingers 0 and 2 down it is 1. The id is not reserved, so a
// caller that keeps the finger down must add it to held itself. click() and slide() do not, and
// may share an id with the next command.
int Player::freeFinger() const {
  int id = 0;
  while (held.count(id)) ++id;
  return id;
}

// Falls back to the layout frame for an object that has no canvas rect of its own, so there is a
// point to press in either case.
Vec2 Player::centerOf(const GameObject& o) const {
  const CanvasArea size = widgets->canvasArea();
  if (auto r = canvasRectOf(o, size)) return r->center;
  return layoutFrameOf(o, size).center;
}

// Starts out as a failure, with ok false and no receiver. Delivery overwrites both, so a record
// that is written without delivery already says the right thing.
Json Player::inputRecord(const Command& c, const char* what) const {
  return {{"kind", "input"},
          {"what", what},
          {"target", c.target},
          {"ok", false},
          {"received", nullptr}};
}

// Parks the record until the event with this finger and phase is delivered. The target is kept as
// a reference, not a pointer, because the game may destroy it before then. A detail set here, for
// a hidden target, is kept by pointerDelivered().
void Player::expectDelivery(int pointer, PointerPhase phase, Json record, GameObject& target) {
  if (!target.activeInHierarchy()) record["detail"] = "the target is hidden";
  pendingInputs.push_back({pointer, phase, std::move(record), target.ref()});
}

// Completes the oldest waiting record that matches the event's finger and phase, and at most one
// per event. Other events, such as the moves of a drag, match nothing and pass without a record.
void Player::pointerDelivered(const PointerEvent& e, GameObject* receiver) {
  recorder.delivered(e, receiver);
  for (auto it = pendingInputs.begin(); it != pendingInputs.end(); ++it) {
    if (it->pointer != e.id || it->reportOn != e.phase) continue;
    Json r = std::move(it->record);
    // A raw input came from `finger` and aimed at no widget, so there is no target to judge: its
    // ok stays as it was set and only the receiver is filled in.
    if (it->raw) {
      r["received"] = receiver ? Json(receiver->path()) : Json(nullptr);
      pendingInputs.erase(it);
      record(r);
      return;
    }
    GameObject* target = it->target.get();
    // A receiver inside the target counts as well: a press aimed at a button is fine when a child
    // of that button takes it. A receiver above the target does not count.
    bool ok = target && target->activeInHierarchy() && receiver &&
              (receiver == target || receiver->isDescendantOf(target));
    r["ok"] = ok;
    r["received"] = receiver ? Json(receiver->path()) : Json(nullptr);
    if (!ok && !r.contains("detail"))
      r["detail"] = !target     ? "the target is gone"
                    : !receiver ? "nothing took the pointer"
                                : "the pointer went to another widget";
    pendingInputs.erase(it);
    record(r);
    return;
  }
}

// Finds the object a pointer command aims at. A target that cannot be found is written as a failed
// input and null is returned, so the script goes on; setField(), call() and place() return such a
// failure as an error instead.
GameObject* Player::pointerTarget(const Command& c, const char* what) {
  Result<GameObject*> o = findTarget(*engine, c.target);
  if (!o) {
    Json r = inputRecord(c, what);
    r["detail"] = o.error().message();
    record(r);
    return nullptr;
  }
  return *o;
}

// Events are appended in order and reach the widgets when a frame runs, so a command has no effect
// on the game until a later `frames` or `wait`.
void Player::queuePointer(PointerPhase phase, Vec2 point, int id) {
  engine->input().pendingPointer.push_back(PointerEvent{phase, point, id});
}

// Press and release are queued together and the finger never enters held. The record is tied to
// the press, so it names the widget that took the press.
void Player::click(const Command& c) {
  GameObject* o = pointerTarget(c, "click");
  if (!o) return;
  int id = freeFinger();
  Vec2 p = centerOf(*o);
  queuePointer(PointerPhase::Press, p, id);
  queuePointer(PointerPhase::Release, p, id);
  expectDelivery(id, PointerPhase::Press, inputRecord(c, "click"), *o);
}

// A slider is pressed at the point of its current value, so that taking hold of it does not move
// it as a press on its centre could.
Vec2 Player::pressPoint(GameObject& o) const {
  if (auto* s = o.getComponent<Slider>()) return s->pointFor(s->value(), widgets->canvasArea());
  return centerOf(o);
}

// Puts a finger down and leaves it in held, with its object and point, until a later command lifts
// it.
void Player::press(const Command& c) {
  // "press TARGET VALUE": a slider's track at VALUE, when TARGET names one.
  GameObject* o = nullptr;
  // Set only when c.text names a slider. Otherwise the trailing number is treated as part of the
  // name and the full c.target is looked up, so an object whose name ends in a number can still be
  // pressed.
  Slider* at = nullptr;
  if (!c.numbers.empty()) {
    Result<GameObject*> slider = findTarget(*engine, c.text);
    o = slider ? *slider : nullptr;
    at = o ? o->getComponent<Slider>() : nullptr;
    if (!at) o = nullptr;
  }
  Command whole = c;
  if (at) whole.target = c.text;
  if (!o) o = pointerTarget(whole, "press");
  if (!o) return;
  int id = freeFinger();
  Vec2 p =
      at ? at->pointFor(static_cast<float>(c.numbers[0]), widgets->canvasArea()) : pressPoint(*o);
  held[id] = {o->ref(), p};
  queuePointer(PointerPhase::Press, p, id);
  Json r = inputRecord(whole, "press");
  if (at) r["value"] = c.numbers[0];
  expectDelivery(id, PointerPhase::Press, std::move(r), *o);
}

// Plays raw touches, with numbers holding the finger id, x and y in canvas units. A move or an up
// for a finger that is not down is a script error, since there is nothing to move or lift.
Status Player::finger(const Command& c) {
  const int id = static_cast<int>(c.numbers[0]);
  const Vec2 p(static_cast<float>(c.numbers[1]), static_cast<float>(c.numbers[2]));
  const char* what = c.kind == CommandKind::FingerDown   ? "finger down"
                     : c.kind == CommandKind::FingerMove ? "finger move"
                                                         : "finger up";
  auto it = held.find(id);
  if (c.kind != CommandKind::FingerDown && it == held.end())
    return fail("finger " + std::to_string(id) + " is not down (finger down first)");
  switch (c.kind) {
    case CommandKind::FingerDown:
      // The empty reference marks a finger that holds no particular object, so release() and
      // drag() do not find it by target.
      held[id] = {ObjectRef(), p};
      queuePointer(PointerPhase::Press, p, id);
      break;
    case CommandKind::FingerMove:
      // Also works on a finger put down by `press`: release() then lifts it at this new point. A
      // move writes no record of its own.
      it->second.point = p;
      queuePointer(PointerPhase::Move, p, id);
      return {};
    default:
      held.erase(it);
      queuePointer(PointerPhase::Release, p, id);
      break;
  }
  Json r = {{"kind", "input"}, {"what", what},
            {"finger", id},    {"at", Json::array({p.x, p.y})},
            {"ok", true},      {"received", nullptr}};
  // The last member, true, marks the input as raw. The record waits for the press or the release,
  // whichever this command queued.
  pendingInputs.push_back(
      {id, c.kind == CommandKind::FingerDown ? PointerPhase::Press : PointerPhase::Release,
       std::move(r), ObjectRef(), true});
  return {};
}

// Lifts the first finger that holds the target, at the point it last had, which drag() or a finger
// move may have changed. If none holds it, a failed input is recorded and the script goes on.
void Player::release(const Command& c) {
  GameObject* o = pointerTarget(c, "release");
  if (!o) return;
  for (auto it = held.begin(); it != held.end(); ++it) {
    if (it->second.object.get() != o) continue;
    // Copied out because erasing the entry makes `it` unusable, and the id is needed for the
    // delivery record.
    int id = it->first;
    queuePointer(PointerPhase::Release, it->second.point, id);
    held.erase(it);
    expectDelivery(id, PointerPhase::Release, inputRecord(c, "release"), *o);
    return;
  }
  Json r = inputRecord(c, "release");
  r["detail"] = "no finger holds it (press it first)";
  record(r);
}

// Queues the whole gesture for one frame. Sliding from 0.2 to 0.8 presses at the point for 0.2,
// then moves and releases at the point for 0.8. A missing target is a failed input, but a target
// that is not a slider is a script error.
Status Player::slide(const Command& c) {
  GameObject* o = pointerTarget(c, "slide");
  if (!o) return {};
  auto* s = o->getComponent<Slider>();
  if (!s) return fail(c.target + " is not a slider");
  // A player's drag: down on the handle, across to the value, let go.
  int id = freeFinger();
  const CanvasArea size = widgets->canvasArea();
  queuePointer(PointerPhase::Press, s->pointFor(s->value(), size), id);
  queuePointer(PointerPhase::Move, s->pointFor(static_cast<float>(c.numbers[0]), size), id);
  queuePointer(PointerPhase::Release, s->pointFor(static_cast<float>(c.numbers[0]), size), id);
  expectDelivery(id, PointerPhase::Press, inputRecord(c, "slide"), *o);
  return {};
}

// Like slide(), but the finger stays down, so the game can run frames in mid-drag until `release`.
// The first drag presses on the handle and moves; a further drag of the same slider finds its
// finger in held, queues just a move and writes no record.
Status Player::drag(const Command& c) {
  GameObject* o = pointerTarget(c, "drag");
  if (!o) return {};
  auto* s = o->getComponent<Slider>();
  if (!s) return fail(c.target + " is not a slider");
  const CanvasArea size = widgets->canvasArea();
  Vec2 to = s->pointFor(static_cast<float>(c.numbers[0]), size);
  for (auto& [id, finger] : held) {
    if (finger.object.get() != o) continue;
    finger.point = to;
    queuePointer(PointerPhase::Move, to, id);
    return {};
  }
  int id = freeFinger();
  held[id] = {o->ref(), to};
  queuePointer(PointerPhase::Press, s->pointFor(s->value(), size), id);
  queuePointer(PointerPhase::Move, to, id);
  expectDelivery(id, PointerPhase::Press, inputRecord(c, "drag"), *o);
  return {};
}

// Gives each input still waiting its record, with the reason it was never delivered. Clearing the
// list keeps a second call from writing them again.
void Player::dropUndelivered() {
  for (PendingInput& p : pendingInputs) {
    p.record["detail"] = "the script ended before the next frame";
    record(p.record);
  }
  pendingInputs.clear();
}

Status Player::setField(const Command& c) {
  Result<FieldTarget> fFound = findField(*engine, c.target);
  if (!fFound) return fFound.error();
  FieldTarget f = *fFound;
  ScriptFieldContext ctx(*engine);
  // A text field given 5 may refuse the number, and is then offered the text "5". If both attempts
  // fail, the error reported is the one from this first read.
  Status read = f.field->read(*f.component, c.value, ctx);
  if (read) return {};
  // A value that read as a number or boolean may be meant as text.
  if (!c.value.is_string() && f.field->read(*f.component, Json(c.text), ctx)) return {};
  return fail(c.target + ": " + read.error().message());
}

// Checks the argument against the kind the operation declares before calling it. An integer is
// accepted where a float is wanted, but 2.0 is refused where a whole number is. For a string, a
// value that read as another type goes back to its text, so true is passed as "true".
Status Player::call(const Command& c) {
  Result<OpTarget> tFound = findOp(*engine, c.target);
  if (!tFound) return tFound.error();
  OpTarget t = *tFound;
  Json arg = c.value;
  if (c.hasValue) {
    switch (t.op->arg) {
      case ArgKind::None:
        return fail(c.target + " takes no argument");
      case ArgKind::Bool:
        if (!arg.is_boolean()) return fail(c.target + " takes true or false");
        break;
      case ArgKind::Int:
        if (!arg.is_number_integer()) return fail(c.target + " takes a whole number");
        break;
      case ArgKind::Float:
        if (!arg.is_number()) return fail(c.target + " takes a number");
        break;
      case ArgKind::String:
        if (!arg.is_string()) arg = c.text;
        break;
    }
  }
  Component* comp = t.component;
  const OpInfo* op = t.op;
  // Without an argument in the script the operation receives null, whatever kind it declares, so
  // it has to cope with that.
  engine->guarded(comp, op->name, [&] { op->call(*comp, c.hasValue ? &arg : nullptr); });
  return {};
}

// With another object as the goal, both position and rotation are copied. With numbers, three set
// the position and leave the rotation alone; six set the Euler angles too.
Status Player::place(const Command& c) {
  Result<GameObject*> oFound = findTarget(*engine, c.target);
  if (!oFound) return oFound.error();
  GameObject* o = *oFound;
  if (c.kind == CommandKind::PlaceAt) {
    Result<GameObject*> atFound = findTarget(*engine, c.text);
    if (!atFound) return atFound.error();
    GameObject* at = *atFound;
    o->setPositionAndRotation(at->position(), at->rotation());
    return {};
  }
  const auto& n = c.numbers;
  o->setPosition(Vec3(n[0], n[1], n[2]));
  if (n.size() == 6) o->setEulerAngles(Vec3(n[3], n[4], n[5]));
  return {};
}

// Writes one record of the requested state. A target that cannot be found, or one with no text for
// a text dump, is a script error here, while check() turns the same case into a failed expect.
Status Player::dump(const Command& c) {
  switch (c.kind) {
    case CommandKind::DumpStore: {
      Json v = Json::object();
      for (const auto& [k, value] : store->snapshot()) v[k] = value;
      record({{"kind", "dump"}, {"what", "store"}, {"value", v}});
      break;
    }
    case CommandKind::DumpField: {
      Result<FieldTarget> fFound = findField(*engine, c.target);
      if (!fFound) return fFound.error();
      FieldTarget f = *fFound;
      record({{"kind", "dump"},
              {"what", "field"},
              {"name", c.target},
              {"value", f.field->write(*f.component)}});
      break;
    }
    case CommandKind::DumpObject: {
      Result<GameObject*> oFound = findTarget(*engine, c.target);
      if (!oFound) return oFound.error();
      GameObject* o = *oFound;
      Json v = objectState(*o);
      // Where a widget sits on the canvas (the units and axes of `finger`),
      // so a player's tool or a browser test can tap it from outside.
      if (auto r = canvasRectOf(*o, widgets->canvasSize()))
        v["rect"] = {{"center", {r->center.x, r->center.y}}, {"size", {r->size.x, r->size.y}}};
      record({{"kind", "dump"}, {"what", "object"}, {"target", c.target}, {"value", v}});
      break;
    }
    case CommandKind::DumpText: {
      Result<GameObject*> oFound = findTarget(*engine, c.target);
      if (!oFound) return oFound.error();
      GameObject* o = *oFound;
      Text* t = textOf(*o);
      if (!t) return fail(c.target + " has no text");
      record({{"kind", "dump"}, {"what", "text"}, {"target", c.target}, {"value", t->text}});
      break;
    }
    // Reached for the remaining dump kind, the engine's global state.
    default: {
      const AppState& a = engine->app();
      record({{"kind", "dump"},
              {"what", "engine"},
              {"value",
               {{"timeScale", engine->time().scale},
                {"listenerVolume", a.listenerVolume},
                {"listenerPaused", a.listenerPaused},
                {"qualityLevel", a.qualityLevel},
                {"platform", a.platform},
                {"targetFrameRate", a.targetFrameRate},
                {"scene", engine->activeScene()},
                {"openedUrls", a.openedUrls}}}});
      break;
    }
  }
  return {};
}

// Shows or hides the two test ads. An ad is created and loaded the first time it is switched on;
// later calls just show or hide the same one, and switching off an ad that was never made does
// nothing.
void Player::testAds(bool banner, bool medium) {
  auto set = [&](std::shared_ptr<ads::BannerView>& ad, bool on, const char* unit, ads::AdSize size,
                 ads::AdPosition at) {
    if (!on) {
      if (ad) ad->hide();
      return;
    }
    if (!ad) {
      ad = ads::BannerView::create(unit, size, at);
      ad->load(ads::AdRequest::Builder().build());
    }
    ad->show();
  };
  set(testBanner, banner, "test-banner", ads::AdSize::smartBanner(), ads::AdPosition::Top);
  set(testMedium, medium, "test-medium", ads::AdSize::mediumRectangle(),
      ads::AdPosition::BottomLeft);
}

// Records where widgets and ads sit, as boxes of left, top, right, bottom in screen units, so the
// two lists can be compared directly. Canvas objects themselves are left out.
void Player::dumpLayout() {
  const CanvasArea canvas = widgets->canvasArea();
  const Vec2 screen = widgets->screenSize();
  // Rounds to hundredths, so 12.3456 is written as 12.35 and tiny float differences do not show up
  // in the record.
  const auto px = [](float v) { return std::round(v * 100.0f) / 100.0f; };
  const auto box = [&](Vec2 a, Vec2 b) {
    return Json::array({px(a.x), px(a.y), px(b.x), px(b.y)});
  };
  Json list = Json::array();
  forEachLaidOut(*engine, canvas, [&](GameObject& o, const CanvasRect& r) {
    if (o.getComponent<Canvas>()) return;
    const Button* b = o.getComponent<Button>();
    const Slider* s = o.getComponent<Slider>();
    const bool interactable = (b && b->isActiveAndEnabled() && b->interactable) ||
                              (s && s->isActiveAndEnabled() && s->interactable);
    // Reached: a finger can press its centre (on the screen) and the press
    // lands on it, or on the control it is a part of.
    const Vec2 at = widgets->canvasToScreen(r.center);
    const bool onScreen = at.x >= 0.0f && at.y >= 0.0f && at.x <= screen.x && at.y <= screen.y;
    const GameObject* got = onScreen ? pickWidget(*engine, r.center, canvas).receiver() : nullptr;
    const bool reachable = got && (got == &o || o.isDescendantOf(got));
    // The canvas's y axis runs up and the screen's runs down, so the top left corner is made from
    // the smallest x and the largest y.
    list.push_back({{"path", o.path()},
                    {"rect", box(widgets->canvasToScreen({r.min().x, r.max().y}),
                                 widgets->canvasToScreen({r.max().x, r.min().y}))},
                    {"interactable", interactable},
                    {"reachable", reachable}});
  });
  // Stays empty when the SDK has stopped. Banners that have not loaded take no space and are
  // skipped; a full-screen ad is given the whole screen as its box.
  Json ads = Json::array();
  if (adsSdk) {
    for (const ads::BannerState& b : adsSdk->banners()) {
      if (!b.loaded) continue;
      const ads::ScreenBox r = ads::bannerScreenRect(b, screen);
      ads.push_back({{"kind", b.format == ads::Format::Medium ? "medium" : "banner"},
                     {"rect", box({r.x0, r.y0}, {r.x1, r.y1})}});
    }
    if (adsSdk->fullScreen())
      ads.push_back({{"kind", "fullscreen"}, {"rect", box(Vec2(0.0f), screen)}});
  }
  record({{"kind", "dump"}, {"what", "layout"}, {"widgets", list}, {"ads", ads}});
}

// Returns whether the expectation held and a text saying what was found, which is recorded for a
// pass too. A missing object or field is a failed expectation, not a script error, so the script
// goes on.
std::pair<bool, std::string> Player::check(const Command& c) {
  switch (c.kind) {
    case CommandKind::ExpectCount: {
      // Indexed by the value of c.counted, so the order here must match the order of CountedKind.
      static const char* kinds[] = {"log", "error", "event", "sound"};
      std::size_t n = trace.count(c.counted, c.text);
      // A negative `times` means no count was given, and one occurrence is enough. Otherwise the
      // count must match exactly, so 0 demands that the text was never seen.
      bool ok = c.times < 0 ? n > 0 : n == static_cast<std::size_t>(c.times);
      return {ok, std::string(kinds[static_cast<int>(c.counted)]) + " " + quote(c.text) + " seen " +
                      std::to_string(n) + (n == 1 ? " time" : " times")};
    }
    case CommandKind::ExpectField: {
      Result<FieldTarget> fFound = findField(*engine, c.target);
      if (!fFound) return {false, fFound.error().message()};
      FieldTarget f = *fFound;
      Json actual = f.field->write(*f.component);
      std::string detail = c.target + " is " + valueText(actual);
      auto r = compareValues(actual, c.comparison, c.value);
      if (!r)
        return {false, detail + ", which cannot be compared with " + comparisonText(c.comparison) +
                           " " + valueText(c.value)};
      return {*r, detail};
    }
    case CommandKind::ExpectStore: {
      // c.flag set means the key is expected to be absent: a missing key then passes and a present
      // one fails whatever its value. c.value is read only when a value is expected.
      if (!store->hasKey(c.target)) return {c.flag, "store " + quote(c.target) + " is absent"};
      std::int32_t v = store->getInt(c.target);
      return {!c.flag && v == c.value.get<std::int32_t>(),
              "store " + quote(c.target) + " is " + std::to_string(v)};
    }
    case CommandKind::ExpectActive: {
      Result<GameObject*> oFound = findTarget(*engine, c.target);
      if (!oFound) return {false, oFound.error().message()};
      GameObject* o = *oFound;
      bool on = o->activeInHierarchy();
      return {on == c.flag, c.target + (on ? " is active" : " is not active")};
    }
    case CommandKind::ExpectText: {
      Result<GameObject*> oFound = findTarget(*engine, c.target);
      if (!oFound) return {false, oFound.error().message()};
      GameObject* o = *oFound;
      Text* t = textOf(*o);
      if (!t) return {false, c.target + " has no text"};
      return {t->text == c.text, c.target + " reads " + quote(t->text)};
    }
    case CommandKind::ExpectNear: {
      Result<GameObject*> oFound = findTarget(*engine, c.target);
      if (!oFound) return {false, oFound.error().message()};
      GameObject* o = *oFound;
      Vec3 p = o->position();
      Vec3 want(c.numbers[0], c.numbers[1], c.numbers[2]);
      // Measured in double, with the limit itself included: an object at (3, 4, 0) is 5 from the
      // origin, so a limit of 5 passes and 4.9 fails.
      double d = glm::length(glm::dvec3(p) - glm::dvec3(want));
      return {d <= c.numbers[3], c.target + " is at " + valueText(vec(p)) + ", " +
                                     formatFixed(d, 6) + " from " + valueText(vec(want))};
    }
    default: {
      const std::string& s = engine->activeScene();
      return {s == c.target, "the active scene is " + quote(s)};
    }
  }
}

// Records the result either way. A failure is added to the driver's list and the script continues,
// so one run can report several.
void Player::expect(const Command& c) {
  auto [ok, detail] = check(c);
  record({{"kind", "expect"}, {"line", c.line}, {"ok", ok}, {"detail", detail}});
  if (!ok) {
    failed = true;
    driver.failures_.push_back(driver.options_.scriptName + ":" + std::to_string(c.line) + ": " +
                               detail);
  }
}

// Errors in the trace that no `expect error` in the script names by the same text. The whole
// script is searched, so a declaration counts wherever it stands. One with a count of 0 does not
// declare the error, as it asks for the opposite.
std::vector<std::pair<std::string, std::size_t>> Player::undeclaredErrors() const {
  std::set<std::string, std::less<>> declared;
  for (const Command& c : script)
    if (c.kind == CommandKind::ExpectCount && c.counted == CountedKind::Error && c.times != 0)
      declared.insert(c.text);
  std::vector<std::pair<std::string, std::size_t>> out;
  for (auto& [text, n] : trace.counts(CountedKind::Error))
    if (!declared.count(text)) out.emplace_back(std::move(text), n);
  return out;
}

// step() can arrive here many times once the script is over, so the flag makes the check run once.
// An empty script expects nothing, and its errors are not judged.
void Player::scriptFinished() {
  if (errorsChecked) return;
  errorsChecked = true;
  if (!script.empty()) checkErrors();
}

// Turns each undeclared error into a failed expect. An error written twice gives one failure that
// says 2 times. There is no line number, because no single command is to blame.
void Player::checkErrors() {
  for (const auto& [text, n] : undeclaredErrors()) {
    std::string detail = "error " + quote(text) + " written " + std::to_string(n) +
                         (n == 1 ? " time" : " times") +
                         " and not declared (expect error TEXT declares it)";
    record({{"kind", "expect"}, {"ok", false}, {"detail", detail}});
    failed = true;
    driver.failures_.push_back(driver.options_.scriptName + ": " + detail);
  }
}

Status Player::play(const Command& c) {
  line = c.line;
  if (recorder.isOpen() && c.command->asWritten && c.line >= 1 &&
      static_cast<std::size_t>(c.line) <= sourceLines.size())
    recorder.command(sourceLines[static_cast<std::size_t>(c.line) - 1]);
  return c.command->play(*this, c);
}

}  // namespace ud
