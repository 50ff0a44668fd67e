// The engine: owns the scene's objects and runs the frame loop.
//
// One frame, in this order: clock; main-thread queue; start steps; input;
// physics steps (each: physics step of every component, gravity, trigger
// contacts); frame steps, then animation; scheduled work (delayed calls,
// sequences, tweens); late frame steps; end of frame (destruction, a
// requested scene load). Within a phase components run by class execution
// order, then scene order. docs/engine.md describes the details.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/check/Result.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Tweens.h"
#include "platform/math/Math.h"
#include "platform/math/Random.h"
#include "platform/physics/PhysicsWorld.h"

namespace ud {

class Store;
class MainThreadQueue;
class AudioBackend;
class Collider;
class Rigidbody;

struct Time {
  double unscaledDelta = 1.0 / 60.0;  // real (or fixed) length of the last frame
  double delta = 1.0 / 60.0;          // scaled; reads 0.02 during a physics step
  double gameTime = 0.0;              // reads the step's own time during a physics step
  double unscaledTime = 0.0;
  double scale = 1.0;
  double fixedStep = 0.02;
  std::int64_t frame = 0;
  bool inPhysicsStep = false;
};

// Keys by name: "0".."9", "a".."z", "space", "escape", "return", "tab",
// "backspace", "left", "right", "up", "down", "f1".."f12".
struct KeyCode {
  std::string name;
  bool operator==(const KeyCode&) const = default;
  bool operator<(const KeyCode& o) const { return name < o.name; }
};

enum class PointerPhase { Press, Move, Release };
struct PointerEvent {
  PointerPhase phase;
  Vec2 position;  // canvas units: 1920 x 1080, origin at the centre, +y up
  int id = 0;     // finger
};

struct InputState {
  int touchCount = 0;
  Vec3 acceleration{0.0f};
  std::set<KeyCode> keysDown;  // went down this frame
  // Pending, applied at the next input phase.
  std::vector<PointerEvent> pendingPointer;
  std::set<KeyCode> pendingKeys;
  int pendingTouchCount = 0;
  Vec3 pendingAcceleration{0.0f};
  bool keyDown(std::string_view name) const {
    return keysDown.count(KeyCode{std::string(name)}) > 0;
  }
};

struct AppState {
  std::string platform = "Android";
  int targetFrameRate = -1;
  int qualityLevel = 2;
  static constexpr int kQualityLevels = 3;
  float listenerVolume = 1.0f;
  bool listenerPaused = false;
  bool quitRequested = false;
  std::vector<std::string> openedUrls;
  // The screen in pixels, as the front end reports it to the widgets
  // (headless: 1920 x 1080 unless the script sets another).
  float screenWidth = 1920.0f, screenHeight = 1080.0f;
  // Set by a front end with a keyboard (the desktop window): the game then
  // names keys in its hints, and shows its key legend once on the first
  // start (keyLegendPending, cleared by whoever shows it).
  bool hasKeyboard = false;
  bool keyLegendPending = false;
};

// A service outside the core that joins the frame loop at fixed points (the
// widgets, animation, audio).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void input(Engine&) {}           // input phase, after the engine applied key/touch/tilt
  virtual void afterFrameStep(Engine&) {}  // animation players and animators
  virtual void endOfFrame(Engine&) {}      // after destruction
  virtual void sceneUnloaded(Engine&) {}
};

class Engine {
 public:
  struct Options {
    std::string assetsDir;  // holds scenes/ and templates/
    std::uint64_t seed = 0;
    Store* store = nullptr;                // not owned
    MainThreadQueue* mainQueue = nullptr;  // not owned
    AudioBackend* audio = nullptr;         // not owned
  };
  explicit Engine(Options options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& current();
  static bool exists();

  // Runs the start steps pending now. The frame loop calls it at every phase;
  // a system that delivers input calls it between deliveries, so a component
  // switched on by one tap starts before the next tap of the frame reaches it.
  void runPendingStarts() { runStarts(); }

  // --- frame loop ---
  void frame(double unscaledDelta);
  const Time& time() const { return time_; }
  void setTimeScale(double scale);
  void setQualityLevel(int level);

  // --- objects ---
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  // Builds an instance of a template file (assets/templates/NAME.json) under
  // `parent` (nullptr: a root), or at a world pose; nullptr (and an error
  // line) when the template cannot be built.
  GameObject* instantiate(const TemplateName& name, GameObject* parent);
  GameObject* instantiate(const TemplateName& name, Vec3 position, Quat rotation);

  // Objects made between beginBuild and endBuild (by a loader) stay inert
  // until activate(root): then, in file order, each component's created and
  // enable steps run (every created step of the tree before any start step).
  void beginBuild() { ++building_; }
  void endBuild() { --building_; }
  void activate(GameObject& root);
  bool building() const { return building_ > 0; }
  void destroy(GameObject& object, double delay = 0.0);
  void dontDestroyOnLoad(GameObject& object);
  const std::vector<GameObject*>& roots() const { return roots_; }
  GameObject* find(std::string_view path) const;  // from a root
  GameObject* findWithTag(std::string_view tag) const;
  template <class T>
  T* findComponent() const {
    T* found = nullptr;
    forEachObject([&](GameObject& o) {
      if (!found && o.activeInHierarchy())
        if (auto* t = o.getComponent<T>()) found = t;
    });
    return found;
  }
  void forEachObject(const std::function<void(GameObject&)>& fn) const;
  // Every live (active and enabled) component of exactly this class, in scene
  // order. The list is rebuilt when what is live changes, so copy it before
  // calling code that may switch things on or off.
  const std::vector<Component*>& liveOf(const ClassInfo& info);
  template <class T>
  std::vector<T*> liveOf() {
    std::vector<T*> out;
    for (Component* c : liveOf(classInfoOf<T>())) out.push_back(static_cast<T*>(c));
    return out;
  }
  // Every live component of a tracked class (ClassBuilder::tracked), in the
  // order they went live; kept up to date as they go live or stop, so a
  // const reader finds them without walking the scene.
  const std::vector<Component*>& tracked(const ClassInfo& info) const;
  // The live component of a class: its single instance, else the first
  // component of that class on an active object (nullptr when none).
  Component* liveComponent(std::string_view className) const;
  std::size_t objectCount() const { return objectCount_; }

  // --- scenes ---
  // Takes effect at the end of the frame; the last request of a frame wins.
  void loadScene(std::string name);
  const std::string& activeScene() const { return activeScene_; }
  // The active scene was built since the last frame and has not run one
  // yet: none of its start or frame steps has set it up, so a front end
  // keeps showing what it drew before (the old scene's loading panel).
  bool sceneAwaitsFirstFrame() const { return sceneBuiltAt_ == time_.frame && !inFrame_; }
  // The scene file loader (the scenefile service installs it). It reads and
  // checks a scene file into a plan, without touching the running scene; the
  // engine then unloads the old scene and builds the plan.
  struct ScenePlan {
    virtual ~ScenePlan() = default;
    virtual Status build(Engine& engine) = 0;
  };
  using SceneLoader =
      std::function<Result<std::unique_ptr<ScenePlan>>(Engine&, const std::string& name)>;
  // Builds one template instance under `parent`, or says why it cannot.
  using TemplateLoader =
      std::function<Result<GameObject*>(Engine&, const std::string& name, GameObject* parent)>;
  void setLoaders(SceneLoader scenes, TemplateLoader templates);
  // What loadSceneNow did with a load it could make.
  enum class SceneLoad {
    Loaded,    // the new scene runs
    Deferred,  // asked during a frame: it loads at the end of the frame, like loadScene
  };
  // Loads at once (used at start-up and by tests), or the error (logged too).
  Result<SceneLoad> loadSceneNow(const std::string& name);
  const std::string& assetsDir() const { return options_.assetsDir; }

  // The slot tables this engine's handles resolve through.
  HandleTables& handles() { return handles_; }

  // --- scheduled work ---
  Scheduler& scheduler() { return scheduler_; }
  Tweens& tweens() { return tweens_; }

  // --- services ---
  Store& store();
  Random& random() { return random_; }
  MainThreadQueue* mainQueue() { return options_.mainQueue; }
  AudioBackend* audio() { return options_.audio; }
  InputState& input() { return input_; }
  AppState& app() { return app_; }
  PhysicsWorld& physics() { return physics_; }
  void addSystem(EngineSystem* system);
  void removeSystem(EngineSystem* system);

  // Opens http, https and market addresses through the system opener (one
  // argument, never a shell); anything else is refused with an error line.
  bool openUrl(std::string_view url);
  void setUrlOpener(std::function<void(const std::string&)> opener) {
    urlOpener_ = std::move(opener);
  }
  void quit() { app_.quitRequested = true; }
  // Runs every active component's application-quit step (the front end calls
  // it once, when it ends the run).
  void runApplicationQuit();

  // --- trace: every record goes to this sink when set ---
  void setTrace(std::function<void(const nlohmann::json&)> sink) { trace_ = std::move(sink); }
  void trace(const nlohmann::json& record) {
    if (trace_) trace_(record);
  }
  bool tracing() const { return static_cast<bool>(trace_); }

  // Runs fn as a step of component c: an empty reference or any error ends
  // it with one error line instead of a crash.
  template <class F>
  void guarded(Component* c, std::string_view step, F&& fn);
  void reportFailure(Component* c, std::string_view step, std::exception_ptr error);

  // --- used by the core's own classes ---
  void componentLiveChanged(Component& c);
  void queueStart(Component& c);
  void colliderChanged(Collider& c);
  void colliderRemoved(Collider& c);
  void bodyChanged(Rigidbody& b);
  void objectMoved(GameObject& o);
  void registerSequence(Component& owner, Sequence::Handle h);
  void runSequence(Sequence::Handle h);
  void waitSeconds(Sequence::Handle h, double seconds);
  void waitFrame(Sequence::Handle h);
  void endSequences(Component& c);
  std::uint64_t nextSceneOrder() { return ++sceneOrderCounter_; }
  double madeTime() const;  // game time a delay counts from (the step's time in physics)

 private:
  friend class GameObject;
  void runStarts();
  void runPhase(std::vector<Component*>& list, std::uint8_t bit, void (Component::*step)(),
                const char* name);
  void rebuildLists();
  void physicsStep();
  void syncColliders();
  void deliverContacts(const std::vector<ColliderPair>& pairs);
  void deliverTo(GameObject& object, Collider& other);
  void forgetSequence(Sequence::Handle h);
  void setTracked(Component& c, bool live);
  void destroyMarked();
  void destroyNow(GameObject& object);
  void unloadScene();
  void addRoot(GameObject* o);
  void removeRoot(GameObject* o);

  Options options_;
  HandleTables handles_;  // before everything that holds objects, so it outlives them
  // Every object, by its slot index; roots_ and the objects' children are
  // views of these.
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::unique_ptr<Store> ownedStore_;
  Time time_;
  double fixedClock_ = 0.0;  // game time of the last physics step
  InputState input_;
  AppState app_;
  Random random_;
  Scheduler scheduler_;
  Tweens tweens_;
  PhysicsWorld physics_;

  std::vector<GameObject*> roots_;
  std::size_t objectCount_ = 0;
  int building_ = 0;
  std::uint64_t sceneOrderCounter_ = 0;
  std::vector<GameObject*> toDestroy_;

  // Step lists, sorted by sort key; rebuilt when membership changes.
  // Every live component with what the lists need, so that a rebuild reads
  // no component but for its live flag. live_[0, liveSorted_) is in key
  // order; components switched on since the last rebuild follow.
  struct LiveEntry {
    std::uint64_t key;
    Component* component;
    const ClassInfo* info;
    std::uint8_t steps;
  };
  std::vector<LiveEntry> live_;
  std::size_t liveSorted_ = 0;
  void dropFromLive(bool (*drop)(const Component&));
  bool listsDirty_ = false;
  std::vector<Component*> physicsList_, frameList_, lateList_, quitList_;
  std::vector<Component*> startQueue_;
  std::vector<Component*> phaseScratch_;
  bool inFrame_ = false;
  // Live components by class, each list made when first asked for after a
  // rebuild (only a few services ask).
  struct ClassList {
    std::uint64_t builtAt = 0;
    std::vector<Component*> list;
  };
  std::unordered_map<const ClassInfo*, ClassList> byClass_;
  std::uint64_t listsGeneration_ = 1;
  std::unordered_map<const ClassInfo*, std::vector<Component*>> tracked_;

  // Colliders
  std::vector<Collider*> colliders_;  // by ColliderId
  std::vector<ObjectRef> moved_;
  std::vector<Rigidbody*> bodies_;

  std::string activeScene_;
  std::string pendingLoad_;
  bool loadRequested_ = false;
  std::int64_t sceneBuiltAt_ = -1;  // the frame whose end built the active scene
  SceneLoader sceneLoader_;
  TemplateLoader templateLoader_;
  std::vector<EngineSystem*> systems_;
  std::function<void(const std::string&)> urlOpener_;
  std::function<void(const nlohmann::json&)> trace_;
};

// Short forms for game code.
inline Engine& engine() {
  return Engine::current();
}
inline const Time& time() {
  return Engine::current().time();
}
inline float deltaTime() {
  return static_cast<float>(Engine::current().time().delta);
}

template <class F>
void Engine::guarded(Component* c, std::string_view step, F&& fn) {
  try {
    fn();
  } catch (...) {
    reportFailure(c, step, std::current_exception());
  }
}

}  // namespace ud
