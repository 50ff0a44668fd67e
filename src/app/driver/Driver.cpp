#include "app/driver/Driver.h"

#include <sys/stat.h>

#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "app/Game.h"
#include "app/driver/AssetPaths.h"
#include "app/driver/Recorder.h"
#include "app/driver/SandboxComponents.h"
#include "app/driver/Script.h"
#include "app/driver/Targets.h"
#include "app/driver/Trace.h"
#include "platform/ads/Sdk.h"
#include "platform/analytics/Analytics.h"
#include "platform/analytics/SimulatedAnalytics.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/log/Log.h"
#include "platform/math/Compat.h"
#include "platform/math/Text.h"
#include "platform/scenefile/Platform.h"
#include "platform/store/Store.h"
#include "platform/threads/Threads.h"
#include "platform/widgets/Widgets.h"

namespace ud {

namespace {

constexpr double kNumberTolerance = 1e-4;

std::string quote(std::string_view s) {
  std::string q;
  q.reserve(s.size() + 2);
  q += '\'';
  q.append(s);
  q += '\'';
  return q;
}

std::string valueText(const Json& v) {
  return tidyNumbers(v).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Field values compare as JSON, numbers within the tolerance.
bool sameValue(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number())
    return std::abs(a.get<double>() - b.get<double>()) <= kNumberTolerance;
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!sameValue(a[i], b[i])) return false;
    return true;
  }
  if (a.is_object() && b.is_object()) {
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

class ScriptFieldContext : public FieldContext {
 public:
  explicit ScriptFieldContext(Engine& engine) : engine_(engine) {}
  GameObject* resolveObject(std::string_view path) override { return engine_.find(path); }
  bool templateExists(std::string_view name) override {
    std::error_code ec;
    return std::filesystem::is_regular_file(
        std::filesystem::path(engine_.assetsDir()) / "templates" / (std::string(name) + ".json"),
        ec);
  }

 private:
  Engine& engine_;
};

// A script command that cannot be carried out (a component that is not
// there, a field value of the wrong type): ends the run with exit 2.
struct CommandError {
  std::string message;
};

}  // namespace

// Everything one run owns, torn down in reverse order.
struct Driver::Session {
  Driver& driver;
  TraceWriter trace;
  std::thread::id mainThread = std::this_thread::get_id();
  // The clock as of the last frame, for records written off the main thread.
  std::atomic<double> clockT{0.0}, clockGame{0.0};
  std::atomic<std::int64_t> clockFrame{0};
  bool workerStamps = false;  // main thread doing a worker's job: stamp as one

  LogSinkId traceSink = kNoLogSink;
  // The assembled game, and its parts (alive as long as the game).
  Game game;
  Store* store = nullptr;
  Engine* engine = nullptr;
  ads::Sdk* adsSdk = nullptr;
  SimulatedAnalytics* analytics = nullptr;
  // testads: the driver's own banner and medium rectangle, for layout checks.
  std::shared_ptr<ads::BannerView> testBanner, testMedium;
  WidgetSystem* widgets = nullptr;

  FrameHooks* hooks = nullptr;
  double frameLength = 1.0 / 60.0;
  bool started = true;  // false: start() failed, only the end record follows
  bool failed = false;
  bool ended = false;  // a quit ended the run
  int line = 0;        // the command being played

  // Where the script stands: the next command, and what the one being
  // played still has to run.
  std::vector<Command> script;
  std::size_t next = 0;
  std::int64_t framesLeft = 0;
  bool waiting = false;
  double waitStart = 0.0, waitSeconds = 0.0;
  bool scriptOver = false;
  bool errorsChecked = false;

  // --record: the run's input as a script; the script's lines by number,
  // for the commands that pass through as written.
  Recorder recorder;
  std::vector<std::string_view> sourceLines;

  // Fingers: held presses by pointer id, and input records waiting for the
  // frame in which their press reaches the widgets.
  struct Finger {
    ObjectRef object;
    Vec2 point{0.0f};
  };
  std::map<int, Finger> held;
  struct PendingInput {
    int pointer;
    PointerPhase reportOn;
    Json record;
    ObjectRef target;
    bool raw = false;  // a finger command: it goes wherever the point is
  };
  std::vector<PendingInput> pendingInputs;

  explicit Session(Driver& d) : driver(d) {}

  ~Session() {
    stopSdks();
    // Stop listening before the engine goes: nothing after the end record.
    if (engine) engine->setTrace(nullptr);
    if (store) store->setObserver(nullptr);
    if (traceSink != kNoLogSink) removeLogSink(traceSink);
  }

  // The SDKs' threads end here (a check in flight completes first); they
  // write nothing after this.
  void stopSdks() {
    testBanner.reset();
    testMedium.reset();
    game.stopSdks();
    analytics = nullptr;
    adsSdk = nullptr;
  }

  // The thread is asked first: `workerStamps` belongs to the main thread,
  // and a worker writing a record meanwhile must not read it.
  TraceStamp stamp() const {
    if (std::this_thread::get_id() == mainThread && engine && !workerStamps) {
      const Time& t = engine->time();
      return {t.unscaledTime, t.gameTime, t.frame};
    }
    return {clockT.load(), clockGame.load(), clockFrame.load()};
  }
  void record(const Json& r) { trace.write(r, stamp()); }

  [[noreturn]] void fail(std::string message) { throw CommandError{std::move(message)}; }

  // --- start-up -----------------------------------------------------------

  std::string start(const DriverOptions& o, const std::string& assetsDir,
                    const std::string& scene) {
    trace.keepRecords(o.keepRecords);
    if (std::string e = trace.open(o.tracePath); !e.empty()) return e;
    frameLength = 1.0 / o.frameRate;
    hooks = o.hooks;
    publishLogClock(0, 0.0, 0.0);  // lines before the first frame belong to frame 0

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
    setup.trace = [this](const Json& r) { record(r); };
    setup.storeObserver = [this](std::string_view key, std::optional<std::int32_t> value) {
      if (value)
        record({{"kind", "store"}, {"key", key}, {"value", *value}});
      else if (key.empty())
        record({{"kind", "save"}});
      else
        record({{"kind", "store"}, {"deleteAll", true}});
      if (!value && key.empty() && hooks && hooks->saved) hooks->saved();
    };
    if (std::string e = game.start(setup); !e.empty()) return e;
    store = &game.store();
    engine = &game.engine();
    adsSdk = &game.adsSdk();
    analytics = game.analytics();
    registerSandboxClasses();
    widgets = &game.widgets();
    // Things pinned to the top edge keep below a top banner while it shows.
    widgets->topBannerHeight = [this](Vec2 screen) {
      float h = 0.0f;
      if (adsSdk)
        for (const ads::BannerState& b : adsSdk->banners())
          if (b.loaded && b.position == ads::AdPosition::Top)
            h = std::max(h, ads::bannerScreenRect(b, screen).y1);
      return h;
    };
    widgets->onPointer = [this](const PointerEvent& e, GameObject* receiver) {
      pointerDelivered(e, receiver);
    };
    if (!o.recordPath.empty())
      if (std::string e = recorder.open(o.recordPath, replayArgs(o, scene)); !e.empty()) return e;
    std::string error = engine->loadSceneNow(scene);
    if (!error.empty()) return "cannot start in scene " + quote(scene) + ": " + error;
    publishClock();
    if (hooks && hooks->started) hooks->started(*engine, *widgets);
    recorder.screen(*widgets);
    return "";
  }

  // The options a recording replays with.
  static std::string replayArgs(const DriverOptions& o, const std::string& scene) {
    auto arg = [](const std::string& s) {
      return s.find_first_of(" \t\"'\\") == std::string::npos ? s : Json(s).dump();
    };
    char hz[64];
    auto end = toChars(hz, hz + sizeof hz, o.frameRate).ptr;
    std::string a = "--scene " + arg(scene) + " --seed " + std::to_string(o.seed) +
                    " --frame-rate " + std::string(hz, end);
    if (o.platform != "Android") a += " --platform " + arg(o.platform);
    if (o.ads != "fill") a += " --ads " + o.ads;
    if (o.analytics != "ok") a += " --analytics " + o.analytics;
    return a;
  }

  void publishClock() {
    const Time& t = engine->time();
    clockT = t.unscaledTime;
    clockGame = t.gameTime;
    clockFrame = t.frame;
  }

  // --- frames -------------------------------------------------------------

  // One frame; a quit (the game's, or a front end's window closing) ends
  // the run after it.
  void oneFrame() {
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
    publishClock();
    if (engine->app().quitRequested || (hooks && hooks->afterFrame && !hooks->afterFrame(*engine)))
      quit();
  }

  // --- the script, a frame at a time ---------------------------------------

  // Advances the run by at most one engine frame: plays the commands that
  // take no frames up to the next one that does, then runs that frame.
  // False once the run is over (a quit, or the script's end when the front
  // end does not play on).
  bool step() {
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
        play(script[next++]);
        trace.flush();
        continue;
      }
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

  void quit() {
    engine->runApplicationQuit();
    ended = true;
  }

  // --- pointers -----------------------------------------------------------

  int freeFinger() const {
    int id = 0;
    while (held.count(id)) ++id;
    return id;
  }

  // Where a finger lands for this object: its rect's centre (laid out even
  // when hidden, so the tap meets whatever is there instead).
  Vec2 centerOf(const GameObject& o) const {
    const CanvasArea size = widgets->canvasArea();
    if (auto r = canvasRectOf(o, size)) return r->center;
    return layoutFrameOf(o, size).center;
  }

  Json inputRecord(const Command& c, const char* what) const {
    return {{"kind", "input"},
            {"what", what},
            {"target", c.target},
            {"ok", false},
            {"received", nullptr}};
  }

  // The record is written when the event reaches the widgets.
  void expectDelivery(int pointer, PointerPhase phase, Json record, GameObject& target) {
    if (!target.activeInHierarchy()) record["detail"] = "the target is hidden";
    pendingInputs.push_back({pointer, phase, std::move(record), target.ref()});
  }

  void pointerDelivered(const PointerEvent& e, GameObject* receiver) {
    recorder.delivered(e, receiver);
    for (auto it = pendingInputs.begin(); it != pendingInputs.end(); ++it) {
      if (it->pointer != e.id || it->reportOn != e.phase) continue;
      Json r = std::move(it->record);
      if (it->raw) {
        r["received"] = receiver ? Json(receiver->path()) : Json(nullptr);
        pendingInputs.erase(it);
        record(r);
        return;
      }
      GameObject* target = it->target.get();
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

  GameObject* pointerTarget(const Command& c, const char* what) {
    std::string why;
    GameObject* o = findTarget(*engine, c.target, why);
    if (!o) {
      Json r = inputRecord(c, what);
      r["detail"] = why;
      record(r);
    }
    return o;
  }

  void queuePointer(PointerPhase phase, Vec2 point, int id) {
    engine->input().pendingPointer.push_back(PointerEvent{phase, point, id});
  }

  void click(const Command& c) {
    GameObject* o = pointerTarget(c, "click");
    if (!o) return;
    int id = freeFinger();
    Vec2 p = centerOf(*o);
    queuePointer(PointerPhase::Press, p, id);
    queuePointer(PointerPhase::Release, p, id);
    expectDelivery(id, PointerPhase::Press, inputRecord(c, "click"), *o);
  }

  Vec2 pressPoint(GameObject& o) const {
    if (auto* s = o.getComponent<Slider>()) return s->pointFor(s->value(), widgets->canvasArea());
    return centerOf(o);
  }

  void press(const Command& c) {
    // "press TARGET VALUE": a slider's track at VALUE, when TARGET names one.
    GameObject* o = nullptr;
    Slider* at = nullptr;
    if (!c.numbers.empty()) {
      std::string why;
      o = findTarget(*engine, c.text, why);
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

  // A raw finger: down, move or up at a canvas point. A second down on a
  // finger that is down presses again there, as a real one would.
  void finger(const Command& c) {
    const int id = static_cast<int>(c.numbers[0]);
    const Vec2 p(static_cast<float>(c.numbers[1]), static_cast<float>(c.numbers[2]));
    const char* what = c.kind == CommandKind::FingerDown   ? "finger down"
                       : c.kind == CommandKind::FingerMove ? "finger move"
                                                           : "finger up";
    auto it = held.find(id);
    if (c.kind != CommandKind::FingerDown && it == held.end())
      fail("finger " + std::to_string(id) + " is not down (finger down first)");
    switch (c.kind) {
      case CommandKind::FingerDown:
        held[id] = {ObjectRef(), p};
        queuePointer(PointerPhase::Press, p, id);
        break;
      case CommandKind::FingerMove:
        it->second.point = p;
        queuePointer(PointerPhase::Move, p, id);
        return;
      default:
        held.erase(it);
        queuePointer(PointerPhase::Release, p, id);
        break;
    }
    Json r = {{"kind", "input"}, {"what", what},
              {"finger", id},    {"at", Json::array({p.x, p.y})},
              {"ok", true},      {"received", nullptr}};
    pendingInputs.push_back(
        {id, c.kind == CommandKind::FingerDown ? PointerPhase::Press : PointerPhase::Release,
         std::move(r), ObjectRef(), true});
  }

  void release(const Command& c) {
    GameObject* o = pointerTarget(c, "release");
    if (!o) return;
    for (auto it = held.begin(); it != held.end(); ++it) {
      if (it->second.object.get() != o) continue;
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

  void slide(const Command& c) {
    GameObject* o = pointerTarget(c, "slide");
    if (!o) return;
    auto* s = o->getComponent<Slider>();
    if (!s) fail(c.target + " is not a slider");
    // A player's drag: down on the handle, across to the value, let go.
    int id = freeFinger();
    const CanvasArea size = widgets->canvasArea();
    queuePointer(PointerPhase::Press, s->pointFor(s->value(), size), id);
    queuePointer(PointerPhase::Move, s->pointFor(static_cast<float>(c.numbers[0]), size), id);
    queuePointer(PointerPhase::Release, s->pointFor(static_cast<float>(c.numbers[0]), size), id);
    expectDelivery(id, PointerPhase::Press, inputRecord(c, "slide"), *o);
  }

  // A held drag: the finger on the slider (pressing its handle first when
  // none holds it) moves to VALUE and stays down until `release`.
  void drag(const Command& c) {
    GameObject* o = pointerTarget(c, "drag");
    if (!o) return;
    auto* s = o->getComponent<Slider>();
    if (!s) fail(c.target + " is not a slider");
    const CanvasArea size = widgets->canvasArea();
    Vec2 to = s->pointFor(static_cast<float>(c.numbers[0]), size);
    for (auto& [id, finger] : held) {
      if (finger.object.get() != o) continue;
      finger.point = to;
      queuePointer(PointerPhase::Move, to, id);
      return;
    }
    int id = freeFinger();
    held[id] = {o->ref(), to};
    queuePointer(PointerPhase::Press, s->pointFor(s->value(), size), id);
    queuePointer(PointerPhase::Move, to, id);
    expectDelivery(id, PointerPhase::Press, inputRecord(c, "drag"), *o);
  }

  // Inputs whose frame never came (the script ended first).
  void dropUndelivered() {
    for (PendingInput& p : pendingInputs) {
      p.record["detail"] = "the script ended before the next frame";
      record(p.record);
    }
    pendingInputs.clear();
  }

  // --- commands -----------------------------------------------------------

  void setField(const Command& c) {
    std::string why;
    FieldTarget f = findField(*engine, c.target, why);
    if (!f.field) fail(why);
    ScriptFieldContext ctx(*engine);
    try {
      f.field->read(*f.component, c.value, ctx);
    } catch (const FieldError& e) {
      // A value that read as a number or boolean may be meant as text.
      if (c.value.is_string()) fail(c.target + ": " + e.message);
      try {
        f.field->read(*f.component, Json(c.text), ctx);
      } catch (const FieldError&) {
        fail(c.target + ": " + e.message);
      }
    }
  }

  void call(const Command& c) {
    std::string why;
    OpTarget t = findOp(*engine, c.target, why);
    if (!t.op) fail(why);
    Json arg = c.value;
    if (c.hasValue) {
      switch (t.op->arg) {
        case ArgKind::None:
          fail(c.target + " takes no argument");
        case ArgKind::Bool:
          if (!arg.is_boolean()) fail(c.target + " takes true or false");
          break;
        case ArgKind::Int:
          if (!arg.is_number_integer()) fail(c.target + " takes a whole number");
          break;
        case ArgKind::Float:
          if (!arg.is_number()) fail(c.target + " takes a number");
          break;
        case ArgKind::String:
          if (!arg.is_string()) arg = c.text;
          break;
      }
    }
    Component* comp = t.component;
    const OpInfo* op = t.op;
    engine->guarded(comp, op->name, [&] { op->call(*comp, c.hasValue ? &arg : nullptr); });
  }

  void place(const Command& c) {
    std::string why;
    GameObject* o = findTarget(*engine, c.target, why);
    if (!o) fail(why);
    if (c.kind == CommandKind::PlaceAt) {
      GameObject* at = findTarget(*engine, c.text, why);
      if (!at) fail(why);
      o->setPositionAndRotation(at->position(), at->rotation());
      return;
    }
    const auto& n = c.numbers;
    o->setPosition(Vec3(n[0], n[1], n[2]));
    if (n.size() == 6) o->setEulerAngles(Vec3(n[3], n[4], n[5]));
  }

  void dump(const Command& c) {
    std::string why;
    switch (c.kind) {
      case CommandKind::DumpStore: {
        Json v = Json::object();
        for (const auto& [k, value] : store->snapshot()) v[k] = value;
        record({{"kind", "dump"}, {"what", "store"}, {"value", v}});
        break;
      }
      case CommandKind::DumpField: {
        FieldTarget f = findField(*engine, c.target, why);
        if (!f.field) fail(why);
        record({{"kind", "dump"},
                {"what", "field"},
                {"name", c.target},
                {"value", f.field->write(*f.component)}});
        break;
      }
      case CommandKind::DumpObject: {
        GameObject* o = findTarget(*engine, c.target, why);
        if (!o) fail(why);
        Json v = objectState(*o);
        // Where a widget sits on the canvas (the units and axes of `finger`),
        // so a player's tool or a browser test can tap it from outside.
        if (auto r = canvasRectOf(*o, widgets->canvasSize()))
          v["rect"] = {{"center", {r->center.x, r->center.y}}, {"size", {r->size.x, r->size.y}}};
        record({{"kind", "dump"}, {"what", "object"}, {"target", c.target}, {"value", v}});
        break;
      }
      case CommandKind::DumpText: {
        GameObject* o = findTarget(*engine, c.target, why);
        if (!o) fail(why);
        Text* t = textOf(*o);
        if (!t) fail(c.target + " has no text");
        record({{"kind", "dump"}, {"what", "text"}, {"target", c.target}, {"value", t->text}});
        break;
      }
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
  }

  // Shows (loading first) or hides the driver's own test ads. They load
  // like any ad, so they appear once the network has filled them.
  void testAds(bool banner, bool medium) {
    auto set = [&](std::shared_ptr<ads::BannerView>& ad, bool on, const char* unit,
                   ads::AdSize size, ads::AdPosition at) {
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

  // Every shown widget's rect in screen pixels (x right, y down), and the
  // ads on screen, so a test can check that the controls fit the screen.
  void dumpLayout() {
    const CanvasArea canvas = widgets->canvasArea();
    const Vec2 screen = widgets->screenSize();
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
      list.push_back({{"path", o.path()},
                      {"rect", box(widgets->canvasToScreen({r.min().x, r.max().y}),
                                   widgets->canvasToScreen({r.max().x, r.min().y}))},
                      {"interactable", interactable},
                      {"reachable", reachable}});
    });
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

  // --- expects ------------------------------------------------------------

  std::pair<bool, std::string> check(const Command& c) {
    std::string why;
    switch (c.kind) {
      case CommandKind::ExpectCount: {
        static const char* kinds[] = {"log", "error", "event", "sound"};
        std::size_t n = trace.count(c.counted, c.text);
        bool ok = c.times < 0 ? n > 0 : n == static_cast<std::size_t>(c.times);
        return {ok, std::string(kinds[static_cast<int>(c.counted)]) + " " + quote(c.text) +
                        " seen " + std::to_string(n) + (n == 1 ? " time" : " times")};
      }
      case CommandKind::ExpectField: {
        FieldTarget f = findField(*engine, c.target, why);
        if (!f.field) return {false, why};
        Json actual = f.field->write(*f.component);
        std::string detail = c.target + " is " + valueText(actual);
        auto r = compareValues(actual, c.comparison, c.value);
        if (!r)
          return {false, detail + ", which cannot be compared with " +
                             comparisonText(c.comparison) + " " + valueText(c.value)};
        return {*r, detail};
      }
      case CommandKind::ExpectStore: {
        if (!store->hasKey(c.target)) return {c.flag, "store " + quote(c.target) + " is absent"};
        std::int32_t v = store->getInt(c.target);
        return {!c.flag && v == c.value.get<std::int32_t>(),
                "store " + quote(c.target) + " is " + std::to_string(v)};
      }
      case CommandKind::ExpectActive: {
        GameObject* o = findTarget(*engine, c.target, why);
        if (!o) return {false, why};
        bool on = o->activeInHierarchy();
        return {on == c.flag, c.target + (on ? " is active" : " is not active")};
      }
      case CommandKind::ExpectText: {
        GameObject* o = findTarget(*engine, c.target, why);
        if (!o) return {false, why};
        Text* t = textOf(*o);
        if (!t) return {false, c.target + " has no text"};
        return {t->text == c.text, c.target + " reads " + quote(t->text)};
      }
      case CommandKind::ExpectNear: {
        GameObject* o = findTarget(*engine, c.target, why);
        if (!o) return {false, why};
        Vec3 p = o->position();
        Vec3 want(c.numbers[0], c.numbers[1], c.numbers[2]);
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

  void expect(const Command& c) {
    auto [ok, detail] = check(c);
    record({{"kind", "expect"}, {"line", c.line}, {"ok", ok}, {"detail", detail}});
    if (!ok) {
      failed = true;
      driver.failures_.push_back(driver.options_.scriptName + ":" + std::to_string(c.line) + ": " +
                                 detail);
    }
  }

  // Every error line the game wrote must be one the script declared with
  // `expect [N] error TEXT`: an engine-caught fault (an empty reference, a
  // refused load) fails the run even where no expect looks for it.
  std::vector<std::pair<std::string, std::size_t>> undeclaredErrors(
      const std::vector<Command>& commands) const {
    std::set<std::string, std::less<>> declared;
    for (const Command& c : commands)
      if (c.kind == CommandKind::ExpectCount && c.counted == CountedKind::Error && c.times != 0)
        declared.insert(c.text);
    std::vector<std::pair<std::string, std::size_t>> out;
    for (auto& [text, n] : trace.counts(CountedKind::Error))
      if (!declared.count(text)) out.emplace_back(std::move(text), n);
    return out;
  }

  // The script's commands are done, or a quit ended them: every error line
  // so far must be declared (once, before a window plays on).
  void scriptFinished() {
    if (errorsChecked) return;
    errorsChecked = true;
    if (!script.empty()) checkErrors(script);
  }

  void checkErrors(const std::vector<Command>& commands) {
    for (const auto& [text, n] : undeclaredErrors(commands)) {
      std::string detail = "error " + quote(text) + " written " + std::to_string(n) +
                           (n == 1 ? " time" : " times") +
                           " and not declared (expect error TEXT declares it)";
      record({{"kind", "expect"}, {"ok", false}, {"detail", detail}});
      failed = true;
      driver.failures_.push_back(driver.options_.scriptName + ": " + detail);
    }
  }

  // --- the script ---------------------------------------------------------

  // Commands that act on the game, or look at it, go into a recording as
  // written; input goes in as the frames get it.
  static bool passesThrough(CommandKind k) {
    switch (k) {
      case CommandKind::Wait:
      case CommandKind::Frames:
      case CommandKind::Click:
      case CommandKind::Press:
      case CommandKind::Release:
      case CommandKind::Slide:
      case CommandKind::Drag:
      case CommandKind::FingerDown:
      case CommandKind::FingerMove:
      case CommandKind::FingerUp:
      case CommandKind::Key:
      case CommandKind::Screen:
      case CommandKind::Touches:
      case CommandKind::Tilt:
      case CommandKind::Quit:
        return false;
      default:
        return true;
    }
  }

  void play(const Command& c) {
    line = c.line;
    if (recorder.isOpen() && passesThrough(c.kind) && c.line >= 1 &&
        static_cast<std::size_t>(c.line) <= sourceLines.size())
      recorder.command(sourceLines[static_cast<std::size_t>(c.line) - 1]);
    switch (c.kind) {
      case CommandKind::Wait:
        waiting = true;
        waitStart = engine->time().unscaledTime;
        waitSeconds = c.numbers[0];
        break;
      case CommandKind::Frames:
        framesLeft = static_cast<std::int64_t>(c.numbers[0]);
        break;
      case CommandKind::Click:
        click(c);
        break;
      case CommandKind::Press:
        press(c);
        break;
      case CommandKind::Release:
        release(c);
        break;
      case CommandKind::Slide:
        slide(c);
        break;
      case CommandKind::Drag:
        drag(c);
        break;
      case CommandKind::FingerDown:
      case CommandKind::FingerMove:
      case CommandKind::FingerUp:
        finger(c);
        break;
      case CommandKind::Key:
        engine->input().pendingKeys.insert(KeyCode{c.target});
        break;
      case CommandKind::Screen:
        widgets->setScreenSize(Vec2(c.numbers[0], c.numbers[1]));
        break;
      case CommandKind::SafeArea:
        widgets->setSafeInsets(Vec4(c.numbers[0], c.numbers[1], c.numbers[2], c.numbers[3]));
        break;
      case CommandKind::Touches:
        engine->input().pendingTouchCount = static_cast<int>(c.numbers[0]);
        break;
      case CommandKind::Tilt:
        engine->input().pendingAcceleration = Vec3(c.numbers[0], c.numbers[1], c.numbers[2]);
        break;
      case CommandKind::Load:
        engine->loadScene(c.target);
        break;
      case CommandKind::Quit:
        quit();
        break;
      case CommandKind::Set:
        store->setInt(c.target, c.value.get<std::int32_t>());
        break;
      case CommandKind::SetField:
        setField(c);
        break;
      case CommandKind::Ads:
        adsSdk->setNetworkMode(*ads::parseNetworkMode(c.target));
        break;
      case CommandKind::TestAds:
        testAds(c.flag, c.numbers[0] != 0.0);
        break;
      case CommandKind::AdViewer:
        adsSdk->setViewerChoice(*ads::parseViewerChoice(c.target));
        break;
      case CommandKind::Place:
      case CommandKind::PlaceAt:
        place(c);
        break;
      case CommandKind::Call:
        call(c);
        break;
      case CommandKind::DumpStore:
      case CommandKind::DumpField:
      case CommandKind::DumpObject:
      case CommandKind::DumpText:
      case CommandKind::DumpEngine:
        dump(c);
        break;
      case CommandKind::DumpLayout:
        dumpLayout();
        break;
      default:
        expect(c);
        break;
    }
  }
};

Driver::Driver(DriverOptions options) : options_(std::move(options)) {}
Driver::~Driver() = default;

int Driver::run(std::string_view scriptText) {
  if (begin(scriptText))
    while (step()) {
    }
  return finish();
}

bool Driver::begin(std::string_view scriptText) {
  records_.clear();
  error_.clear();
  failures_.clear();
  session_.reset();
  code_ = kExitOk;
  const std::string& name = options_.scriptName;

  std::vector<Command> script;
  try {
    script = parseScript(scriptText);
  } catch (const ScriptError& e) {
    error_ = name + ":" + std::to_string(e.line) + ": " + e.what();
    code_ = kExitUsage;
    return false;
  }
  if (!(options_.frameRate > 0.0) || !std::isfinite(options_.frameRate)) {
    error_ = "the frame rate must be a positive number";
    code_ = kExitUsage;
    return false;
  }
  std::string assets = options_.assetsDir.empty() ? defaultAssetsDir() : options_.assetsDir;
  std::string scene = options_.scene;
  if (scene.empty()) {
    scene = firstScene(assets, error_);
    if (scene.empty()) {
      code_ = kExitUsage;
      return false;
    }
  }

  session_ = std::make_unique<Session>(*this);
  Session& s = *session_;
  s.script = std::move(script);
  for (std::size_t pos = 0; pos <= scriptText.size();) {
    std::size_t nl = scriptText.find('\n', pos);
    if (nl == std::string_view::npos) nl = scriptText.size();
    std::string_view l = scriptText.substr(pos, nl - pos);
    while (!l.empty() && std::isspace(static_cast<unsigned char>(l.front()))) l.remove_prefix(1);
    while (!l.empty() && std::isspace(static_cast<unsigned char>(l.back()))) l.remove_suffix(1);
    s.sourceLines.push_back(l);
    pos = nl + 1;
  }
  std::string e;
  try {
    e = s.start(options_, assets, scene);
  } catch (const std::exception& x) {  // another engine running, say
    e = std::string("cannot start: ") + x.what();
  }
  if (!e.empty()) {
    error_ = e;
    code_ = kExitUsage;
    s.started = false;
    return false;
  }
  // A game may ask to quit while its first scene builds.
  if (s.engine->app().quitRequested) s.quit();
  return true;
}

bool Driver::step() {
  if (!session_ || !session_->started || !error_.empty()) return false;
  Session& s = *session_;
  try {
    return s.step();
  } catch (const CommandError& x) {
    error_ = options_.scriptName + ":" + std::to_string(s.line) + ": " + x.message;
  } catch (const std::exception& x) {
    error_ = options_.scriptName + ":" + std::to_string(s.line) + ": " + x.what();
  }
  code_ = kExitUsage;
  return false;
}

bool Driver::midCommand() const {
  return session_ && (session_->framesLeft > 0 || session_->waiting);
}

int Driver::finish() {
  if (!session_) return code_;
  {
    Session& s = *session_;
    if (s.started) {
      if (error_.empty()) {
        s.scriptFinished();
        code_ = s.failed ? kExitExpectFailed : kExitOk;
      }
      s.dropUndelivered();
      std::vector<std::string> undeclared;
      for (auto& [text, n] : s.undeclaredErrors(s.script)) undeclared.push_back(std::move(text));
      if (std::string r = s.recorder.finish(s.ended, undeclared); !r.empty() && error_.empty()) {
        error_ = r;
        code_ = kExitUsage;
      }
    }
    s.stopSdks();
    // The final save, while the log file and the trace still listen: a
    // failure is written to both and is the run's outcome.
    if (s.store && !s.store->close() && code_ == kExitOk) {
      error_ = "the final save failed: this run's progress is lost (the log says why)";
      code_ = kExitSaveFailed;
    }
    s.record({{"kind", "end"}, {"exit", code_}});
    s.trace.flush();
    if (options_.keepRecords) records_ = s.trace.records();
  }
  session_.reset();
  return code_;
}

// --- start-up helpers ------------------------------------------------------

std::string defaultAssetsDir() {
  return chooseAssetsDir(assetSearch());
}

std::string defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/')
    return std::string(xdg) + "/updraft";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/share/updraft";
  return ".local/share/updraft";
}

std::string firstScene(const std::string& assetsDir, std::string& error) {
  std::string path = assetsDir + "/scenes/order.json";
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot read the scene order (it names the first scene)";
    return "";
  }
  std::stringstream text;
  text << in.rdbuf();
  Json j = Json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = path + ": not a JSON object";
    return "";
  }
  auto first = j.find("first");
  if (first == j.end() || !first->is_string() || first->get<std::string>().empty()) {
    error = path + ": \"first\" must name the first scene";
    return "";
  }
  return first->get<std::string>();
}

}  // namespace ud
