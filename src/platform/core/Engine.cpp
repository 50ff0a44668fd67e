#include "platform/core/Engine.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "platform/core/Colliders.h"
#include "platform/log/Log.h"
#include "platform/store/Store.h"
#include "platform/threads/Threads.h"

namespace ud {

namespace {
Engine* gCurrent = nullptr;
// Engine ids, in every handle; 0 is no engine's. Engines are made on the
// main thread, one at a time, but a test may make thousands in a process.
std::uint32_t gLastEngineId = 0;
constexpr double kMaxFrame = 1.0 / 3.0;
constexpr float kGravity = 9.81f;
}  // namespace

Engine::Engine(Options options)
    : options_(std::move(options)), handles_(gLastEngineId == 0xffffffffu ? 1 : gLastEngineId + 1) {
  if (gCurrent) throw std::logic_error("only one engine may run at a time");
  gLastEngineId = handles_.objects.engine();
  gCurrent = this;
  detail::runningHandles = &handles_;
  random_.seed(options_.seed);
  if (!options_.store) ownedStore_ = Store::inMemory();
  registerCoreClasses();
}

Engine::~Engine() {
  std::vector<GameObject*> all = roots_;
  for (GameObject* o : all) destroyNow(*o);
  // Every object is a root or below one, so none is left; should one be,
  // it goes now, while the services its components reach still exist.
  for (std::size_t i = 0; i < objects_.size(); ++i)
    if (objects_[i]) destroyNow(*objects_[i]);
  detail::runningHandles = nullptr;
  gCurrent = nullptr;
}

Engine& Engine::current() {
  if (!gCurrent) throw std::logic_error("no engine is running");
  return *gCurrent;
}

bool Engine::exists() {
  return gCurrent != nullptr;
}

Store& Engine::store() {
  return options_.store ? *options_.store : *ownedStore_;
}

void Engine::setTimeScale(double scale) {
  time_.scale = scale >= 0.0 ? scale : 0.0;
}

void Engine::setQualityLevel(int level) {
  app_.qualityLevel = std::clamp(level, 0, AppState::kQualityLevels - 1);
}

double Engine::madeTime() const {
  return time_.gameTime;
}

void Engine::addSystem(EngineSystem* system) {
  systems_.push_back(system);
}
void Engine::removeSystem(EngineSystem* system) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

// --- the frame loop ------------------------------------------------------

void Engine::frame(double unscaledDelta) {
  inFrame_ = true;
  // 1. Clock.
  time_.unscaledDelta = unscaledDelta;
  time_.unscaledTime += unscaledDelta;
  time_.delta = std::min(unscaledDelta, kMaxFrame) * time_.scale;
  time_.gameTime += time_.delta;
  ++time_.frame;
  publishLogClock(time_.frame, time_.gameTime, time_.unscaledTime);

  // 2. Work handed to the frame loop (worker pools without threads), then
  // actions posted from other threads.
  Workers::runFrameLoopWork();
  if (options_.mainQueue) {
    try {
      options_.mainQueue->drain();
    } catch (...) {
      reportFailure(nullptr, "main-thread action", std::current_exception());
    }
  }

  // 3. Start steps.
  runStarts();

  // 4. Input.
  input_.keysDown = std::move(input_.pendingKeys);
  input_.pendingKeys.clear();
  input_.touchCount = input_.pendingTouchCount;
  input_.acceleration = input_.pendingAcceleration;
  for (EngineSystem* s : systems_) {
    runStarts();
    s->input(*this);
  }
  input_.pendingPointer.clear();

  // 5. Physics steps on the fixed-step clock, never ahead of game time.
  while (fixedClock_ + time_.fixedStep <= time_.gameTime + kTimeTolerance) {
    fixedClock_ += time_.fixedStep;
    physicsStep();
  }

  // 6. Frame steps, then animation.
  runStarts();
  runPhase(frameList_, kStepFrame, &Component::onFrame, "frame step");
  for (EngineSystem* s : systems_) s->afterFrameStep(*this);

  // 7. Scheduled work.
  runStarts();
  scheduler_.runDue(time_.gameTime, time_.frame, [this](Component* c, const OpInfo& op) {
    guarded(c, op.name, [&] { op.call(*c, nullptr); });
  });
  scheduler_.resumeDue(time_.gameTime, time_.frame, [this](Sequence::Handle h) { runSequence(h); });
  tweens_.advance(time_.gameTime, time_.frame, [this](const Tweens::Completion& done) {
    guarded(nullptr, "tween completion", [&] { done(); });
  });

  // 8. Late frame steps.
  runStarts();
  runPhase(lateList_, kStepLate, &Component::onLateFrame, "late frame step");

  // 9. End of frame.
  destroyMarked();
  for (EngineSystem* s : systems_) s->endOfFrame(*this);
  inFrame_ = false;
  if (loadRequested_) {
    loadRequested_ = false;
    std::string name = std::move(pendingLoad_);
    static_cast<void>(loadSceneNow(name));  // a refused load is logged
  }
}

void Engine::physicsStep() {
  double frameDelta = time_.delta;
  double frameTime = time_.gameTime;
  time_.inPhysicsStep = true;
  time_.delta = time_.fixedStep;
  // The step's own time; the tolerance that let this step run may put the
  // fixed clock a hair past the frame's game time, which a step never reads.
  time_.gameTime = std::min(fixedClock_, frameTime);

  runStarts();
  runPhase(physicsList_, kStepPhysics, &Component::onPhysics, "physics step");
  float dt = static_cast<float>(time_.fixedStep);
  for (Rigidbody* b : bodies_) {
    if (!b->useGravity || !b->isActiveAndEnabled()) continue;
    b->velocity.y -= kGravity * dt;
    GameObject& o = b->gameObject();
    o.setPosition(o.position() + b->velocity * dt);
  }
  syncColliders();
  // Components switched on by this step's reactions start before contacts.
  runStarts();
  deliverContacts(physics_.step());

  time_.inPhysicsStep = false;
  time_.delta = frameDelta;
  time_.gameTime = frameTime;
}

void Engine::runStarts() {
  while (!startQueue_.empty()) {
    std::vector<Component*> batch;
    batch.swap(startQueue_);
    std::sort(batch.begin(), batch.end(),
              [](const Component* a, const Component* b) { return a->sortKey_ < b->sortKey_; });
    for (Component* c : batch) {
      c->startQueued_ = false;
      if (!c->live_ || c->started_ || c->object_->destroying_) continue;
      c->started_ = true;
      guarded(c, "start", [c] { c->onStart(); });
    }
  }
}

// Removes entries, keeping the order of the rest (and of the sorted prefix).
void Engine::dropFromLive(bool (*drop)(const Component&)) {
  std::size_t keep = 0, sortedKept = 0;
  for (std::size_t i = 0; i < live_.size(); ++i) {
    Component* c = live_[i].component;
    if (drop(*c)) {
      c->inLiveVec_ = false;
      continue;
    }
    if (i < liveSorted_) ++sortedKept;
    live_[keep++] = live_[i];
  }
  live_.resize(keep);
  liveSorted_ = sortedKept;
}

void Engine::rebuildLists() {
  // Linear in the live components, plus a sort of those switched on since
  // the last rebuild: showing a panel does not re-sort the scene.
  dropFromLive([](const Component& c) { return !c.live_; });
  auto byKey = [](const LiveEntry& a, const LiveEntry& b) { return a.key < b.key; };
  auto mid = live_.begin() + static_cast<std::ptrdiff_t>(liveSorted_);
  std::sort(mid, live_.end(), byKey);
  std::inplace_merge(live_.begin(), mid, live_.end(), byKey);
  liveSorted_ = live_.size();
  physicsList_.clear();
  frameList_.clear();
  lateList_.clear();
  quitList_.clear();
  for (const LiveEntry& e : live_) {
    if (e.steps & kStepPhysics) physicsList_.push_back(e.component);
    if (e.steps & kStepFrame) frameList_.push_back(e.component);
    if (e.steps & kStepLate) lateList_.push_back(e.component);
    if (e.steps & kStepQuit) quitList_.push_back(e.component);
  }
  ++listsGeneration_;
  listsDirty_ = false;
}

void Engine::runPhase(std::vector<Component*>& list, std::uint8_t, void (Component::*step)(),
                      const char* name) {
  if (listsDirty_) rebuildLists();
  // Components switched on during this phase join at the next one (after
  // their start step). We walk a copy: a step may cause the lists to be
  // rebuilt (a service asking for live components), and destruction waits
  // for the end of the frame, so every pointer stays valid.
  phaseScratch_.assign(list.begin(), list.end());
  for (Component* c : phaseScratch_) {
    if (!c->live_ || !c->started_ || c->object_->destroying_) continue;
    guarded(c, name, [c, step] { (c->*step)(); });
  }
}

void Engine::componentLiveChanged(Component& c) {
  bool want = c.enabled_ && c.object_->activeInHierarchy_ && c.object_->inScene_ && !c.deleting_;
  if (want == c.live_) return;
  c.live_ = want;
  listsDirty_ = true;
  if (c.info_->tracked) setTracked(c, want);
  if (want) {
    if (!c.inLiveVec_) {
      live_.push_back({c.sortKey_, &c, c.info_, c.info_->steps});
      c.inLiveVec_ = true;
    }
    if (!c.started_) queueStart(c);
    if (c.info_->hooks & kHookEnable) guarded(&c, "enable", [&c] { c.onEnable(); });
  } else if (c.info_->hooks & kHookDisable) {
    guarded(&c, "disable", [&c] { c.onDisable(); });
  }
}

void Engine::queueStart(Component& c) {
  if (c.startQueued_) return;
  c.startQueued_ = true;
  startQueue_.push_back(&c);
}

// --- failures ------------------------------------------------------------

void Engine::reportFailure(Component* c, std::string_view step, std::exception_ptr error) {
  std::string who = c ? c->className() + " on " + c->gameObject().path() : std::string("engine");
  std::string what;
  try {
    std::rethrow_exception(error);
  } catch (const MissingReference& m) {
    if (!m.name.empty()) {
      what = m.name + " is empty";
    } else if (const FieldInfo* f = c ? c->classInfo().fieldAt(*c, m.address) : nullptr) {
      what = f->name + " is empty";
    } else {
      what = "a reference is empty";
    }
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "unknown failure";
  }
  logError(who + ": " + what + " (" + std::string(step) + " ended)");
}

// --- objects -------------------------------------------------------------

void Engine::addRoot(GameObject* o) {
  roots_.push_back(o);
}

void Engine::removeRoot(GameObject* o) {
  roots_.erase(std::remove(roots_.begin(), roots_.end(), o), roots_.end());
}

GameObject& Engine::createObject(std::string name, GameObject* parent) {
  // Owned by the engine, by slot, until destroyNow (the constructor is the
  // engine's alone, hence no make_unique).
  std::unique_ptr<GameObject> owned(new GameObject(*this, std::move(name)));
  GameObject* o = owned.get();
  const std::size_t slot = o->slot_.index;
  if (objects_.size() <= slot) objects_.resize(slot + 1);
  objects_[slot] = std::move(owned);
  o->sceneOrder_ = nextSceneOrder();
  o->inScene_ = building_ == 0 && (!parent || parent->inScene_);
  o->parent_ = parent;
  if (parent) {
    parent->children_.push_back(o);
  } else {
    addRoot(o);
  }
  ++objectCount_;
  if (o->inScene_ && (!parent || parent->activeInHierarchy_)) o->setActiveInHierarchy(true);
  return *o;
}

void Engine::activate(GameObject& root) {
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->inScene_ = true;
    o->worldDirty_ = true;
    stack.insert(stack.end(), o->children_.begin(), o->children_.end());
  }
  bool want =
      root.activeSelf_ && !root.destroying_ && (!root.parent_ || root.parent_->activeInHierarchy_);
  if (want) root.setActiveInHierarchy(true);
}

GameObject* Engine::instantiate(const TemplateName& name, GameObject* parent) {
  if (!templateLoader_) {
    logError("cannot build template '" + name.name + "': no template loader");
    return nullptr;
  }
  beginBuild();
  Result<GameObject*> built = templateLoader_(*this, name.name, parent);
  endBuild();
  if (!built) {
    logError("cannot build template '" + name.name + "': " + built.error().message());
    return nullptr;
  }
  GameObject* root = *built;
  activate(*root);
  return root;
}

GameObject* Engine::instantiate(const TemplateName& name, Vec3 position, Quat rotation) {
  if (!templateLoader_) {
    logError("cannot build template '" + name.name + "': no template loader");
    return nullptr;
  }
  beginBuild();
  Result<GameObject*> built = templateLoader_(*this, name.name, nullptr);
  endBuild();
  if (!built) {
    logError("cannot build template '" + name.name + "': " + built.error().message());
    return nullptr;
  }
  GameObject* root = *built;
  root->setPositionAndRotation(position, rotation);
  activate(*root);
  return root;
}

void Engine::destroy(GameObject& object, double delay) {
  if (delay > 0.0) {
    ObjectRef ref = object.ref();
    scheduler_.scheduleAction(
        [this, ref] {
          if (GameObject* o = ref.get()) destroy(*o, 0.0);
        },
        madeTime() + delay, time_.frame);
    return;
  }
  if (object.destroying_) return;
  std::function<void(GameObject&)> mark = [&](GameObject& o) {
    o.destroying_ = true;
    for (GameObject* c : o.children_) mark(*c);
  };
  mark(object);
  toDestroy_.push_back(&object);
}

void Engine::destroyMarked() {
  while (!toDestroy_.empty()) {
    std::vector<ObjectRef> batch;
    for (GameObject* o : toDestroy_) batch.push_back(o->ref());
    toDestroy_.clear();
    for (const ObjectRef& r : batch)
      if (GameObject* o = r.get()) destroyNow(*o);
  }
}

void Engine::destroyNow(GameObject& object) {
  // Leave the hierarchy first so the disable steps see a consistent tree.
  // Depth first, each object before its children, children in order.
  std::vector<GameObject*> subtree;
  std::vector<GameObject*> stack{&object};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    subtree.push_back(o);
    stack.insert(stack.end(), o->children_.rbegin(), o->children_.rend());
  }
  for (GameObject* o : subtree) {
    o->destroying_ = true;
    for (auto& c : o->components_) {
      c->deleting_ = true;
      if (c->live_) {
        c->live_ = false;
        listsDirty_ = true;
        if (c->info_->tracked) setTracked(*c, false);
        if (c->info_->hooks & kHookDisable) guarded(c.get(), "disable", [&] { c->onDisable(); });
      }
      if (!c->sequences_.empty()) endSequences(*c);
    }
  }
  for (GameObject* o : subtree)
    for (auto& c : o->components_) {
      if (c->created_ && (c->info_->hooks & kHookDestroyed))
        guarded(c.get(), "destroyed", [&] { c->onDestroyed(); });
      if (!c->pendingCalls_.empty()) scheduler_.cancelAll(*c);
    }
  // Drop every pointer the engine holds to these components.
  auto dying = [](const Component* c) { return c->deleting_; };
  dropFromLive([](const Component& c) { return c.deleting_; });
  startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), dying),
                    startQueue_.end());
  bodies_.erase(std::remove_if(bodies_.begin(), bodies_.end(), dying), bodies_.end());
  physicsList_.clear();
  frameList_.clear();
  lateList_.clear();
  quitList_.clear();
  listsDirty_ = true;

  if (object.parent_) {
    auto& sib = object.parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &object), sib.end());
  } else {
    removeRoot(&object);
  }
  toDestroy_.erase(
      std::remove_if(toDestroy_.begin(), toDestroy_.end(),
                     [&](GameObject* o) { return o == &object || o->isDescendantOf(&object); }),
      toDestroy_.end());
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    GameObject* o = *it;
    o->children_.clear();
    o->components_.clear();
    --objectCount_;
    objects_[o->slot_.index].reset();
  }
}

void Engine::dontDestroyOnLoad(GameObject& object) {
  if (object.parent_) {
    logError("only a root object can survive scene loads: " + object.path());
    return;
  }
  object.persistent_ = true;
}

void Engine::forEachObject(const std::function<void(GameObject&)>& fn) const {
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    fn(o);
    for (std::size_t i = 0; i < o.children_.size(); ++i) walk(*o.children_[i]);
  };
  for (std::size_t i = 0; i < roots_.size(); ++i) walk(*roots_[i]);
}

GameObject* Engine::find(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  for (GameObject* r : roots_) {
    if (r->name_ != rootName || r->destroying_) continue;
    if (slash == std::string_view::npos) return r;
    if (GameObject* o = r->findPath(path.substr(slash + 1))) return o;
  }
  return nullptr;
}

const std::vector<Component*>& Engine::liveOf(const ClassInfo& info) {
  if (listsDirty_) rebuildLists();
  ClassList& entry = byClass_[&info];
  if (entry.builtAt != listsGeneration_) {
    entry.list.clear();
    for (const LiveEntry& e : live_)
      if (e.info == &info) entry.list.push_back(e.component);
    entry.builtAt = listsGeneration_;
  }
  return entry.list;
}

void Engine::setTracked(Component& c, bool live) {
  std::vector<Component*>& list = tracked_[c.info_];
  if (live)
    list.push_back(&c);
  else
    list.erase(std::remove(list.begin(), list.end(), &c), list.end());
}

const std::vector<Component*>& Engine::tracked(const ClassInfo& info) const {
  static const std::vector<Component*> none;
  auto it = tracked_.find(&info);
  return it == tracked_.end() ? none : it->second;
}

Component* Engine::liveComponent(std::string_view className) const {
  if (const ClassInfo* info = Registry::instance().find(className); info && info->single)
    if (Component* c = info->single()) return c;
  Component* found = nullptr;
  forEachObject([&](GameObject& o) {
    if (found || !o.activeInHierarchy_ || o.destroying_) return;
    if (Component* c = o.getComponent(className)) found = c;
  });
  return found;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
  GameObject* found = nullptr;
  forEachObject([&](GameObject& o) {
    if (!found && o.activeInHierarchy_ && !o.destroying_ && o.tag_ == tag) found = &o;
  });
  return found;
}

// --- scenes --------------------------------------------------------------

void Engine::loadScene(std::string name) {
  pendingLoad_ = std::move(name);
  loadRequested_ = true;
}

void Engine::setLoaders(SceneLoader scenes, TemplateLoader templates) {
  sceneLoader_ = std::move(scenes);
  templateLoader_ = std::move(templates);
}

void Engine::unloadScene() {
  std::vector<GameObject*> old = roots_;
  for (GameObject* o : old)
    if (!o->persistent_) destroyNow(*o);
  // Objects marked under a persistent root stay marked: the end of the
  // frame destroys them.
  for (EngineSystem* s : systems_) s->sceneUnloaded(*this);
}

Result<Engine::SceneLoad> Engine::loadSceneNow(const std::string& name) {
  if (inFrame_) {
    // Inside a frame the running steps still hold the old scene's objects:
    // the load waits for the end of the frame, like loadScene.
    loadScene(name);
    return SceneLoad::Deferred;
  }
  if (!sceneLoader_) {
    logError("cannot load scene '" + name + "': no scene loader");
    return fail("no scene loader");
  }
  Result<std::unique_ptr<ScenePlan>> plan = sceneLoader_(*this, name);
  if (!plan) {
    logError("cannot load scene '" + name + "': " + plan.error().message());
    return plan.error();
  }
  unloadScene();
  activeScene_ = name;
  sceneBuiltAt_ = time_.frame;
  Status built = (*plan)->build(*this);
  if (!built) logError("scene '" + name + "' built with errors: " + built.error().message());
  trace({{"kind", "scene"}, {"name", name}});
  if (!built) return built.error();
  return SceneLoad::Loaded;
}

// --- physics glue --------------------------------------------------------

void Engine::objectMoved(GameObject& o) {
  moved_.push_back(o.ref());
}

static BodyId bodyIdOf(const Collider& c) {
  GameObject* b = c.bodyObject();
  if (!b) return kNoBody;
  auto* body = b->getComponent<Rigidbody>();
  return body && body->enabled() ? b->ref().key().index : kNoBody;
}

void Engine::colliderChanged(Collider& c) {
  bool on = c.live_ && !c.deleting_;
  if (c.id_ == kNoCollider) {
    if (!on) return;
    c.id_ = physics_.add(c.worldShape(), c.isTrigger, bodyIdOf(c));
    if (colliders_.size() <= c.id_) colliders_.resize(c.id_ + 1, nullptr);
    colliders_[c.id_] = &c;
    return;
  }
  physics_.setBody(c.id_, bodyIdOf(c));
  physics_.setTrigger(c.id_, c.isTrigger);
  if (on) physics_.move(c.id_, c.worldShape());
  physics_.setEnabled(c.id_, on);
}

void Engine::colliderRemoved(Collider& c) {
  if (c.id_ == kNoCollider) return;
  physics_.remove(c.id_);
  colliders_[c.id_] = nullptr;
  c.id_ = kNoCollider;
}

void Engine::bodyChanged(Rigidbody& b) {
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &b), bodies_.end());
  if (b.live_ && !b.deleting_) bodies_.push_back(&b);
  std::vector<Collider*> cols;
  b.gameObject().getComponentsInChildren(cols);
  for (Collider* c : cols)
    if (c->live_) colliderChanged(*c);
}

void Engine::syncColliders() {
  for (const ObjectRef& r : moved_) {
    GameObject* o = r.get();
    if (!o) continue;
    o->movedQueued_ = false;
    for (auto& comp : o->components_)
      if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->id_ != kNoCollider && c->live_)
        physics_.move(c->id_, c->worldShape());
  }
  moved_.clear();
}

void Engine::deliverTo(GameObject& object, Collider& other) {
  // By class execution order, like every phase. Whether a component takes
  // the contact is decided just before its turn: an earlier reaction may have
  // switched it on (it starts first) or off.
  std::vector<Component*> receivers;
  for (const auto& c : object.components_)
    if (c->info_->steps & kStepTrigger) receivers.push_back(c.get());
  std::stable_sort(receivers.begin(), receivers.end(), [](const Component* a, const Component* b) {
    return a->sortKey_ < b->sortKey_;
  });
  for (Component* c : receivers) {
    runStarts();
    if (!c->isActiveAndEnabled()) continue;
    guarded(c, "trigger contact", [c, &other] { c->onTriggerEnter(other); });
  }
}

void Engine::deliverContacts(const std::vector<ColliderPair>& pairs) {
  if (pairs.empty()) return;
  // The objects carrying each side's body are the ones when the contact was
  // found (a reaction may re-parent a collider under another body).
  struct Contact {
    Ref<Collider> a, b;
    ObjectRef bodyA, bodyB;  // empty when the body is on the collider's own object
    std::uint64_t ka, kb;
  };
  auto carrier = [](Collider& c) {
    GameObject* body = c.bodyObject();
    return body && body != &c.gameObject() ? ObjectRef(body) : ObjectRef();
  };
  std::vector<Contact> contacts;
  contacts.reserve(pairs.size());
  for (const ColliderPair& p : pairs) {
    Collider* a = p.a < colliders_.size() ? colliders_[p.a] : nullptr;
    Collider* b = p.b < colliders_.size() ? colliders_[p.b] : nullptr;
    if (!a || !b) continue;
    if (b->gameObject().sceneOrder() < a->gameObject().sceneOrder()) std::swap(a, b);
    contacts.push_back({Ref<Collider>(a), Ref<Collider>(b), carrier(*a), carrier(*b),
                        a->gameObject().sceneOrder(), b->gameObject().sceneOrder()});
  }
  std::stable_sort(contacts.begin(), contacts.end(), [](const Contact& x, const Contact& y) {
    return x.ka != y.ka ? x.ka < y.ka : x.kb < y.kb;
  });
  // Every delivery of a contact (to each collider's object, then to the
  // object carrying its body) checks again that both colliders still take
  // contacts: an earlier delivery may have switched one off.
  auto usable = [](const Contact& k) {
    Collider* a = k.a.get();
    Collider* b = k.b.get();
    return a && b && a->isActiveAndEnabled() && b->isActiveAndEnabled();
  };
  for (const Contact& k : contacts) {
    for (int side = 0; side < 2; ++side) {
      if (!usable(k)) break;
      Collider& self = side == 0 ? *k.a.get() : *k.b.get();
      Collider& other = side == 0 ? *k.b.get() : *k.a.get();
      deliverTo(self.gameObject(), other);
      if (!usable(k)) break;
      if (GameObject* body = (side == 0 ? k.bodyA : k.bodyB).get()) deliverTo(*body, other);
    }
  }
}

// --- sequences -----------------------------------------------------------

void WaitSeconds::await_suspend(Sequence::Handle h) const {
  Engine::current().waitSeconds(h, seconds);
}
void WaitFrame::await_suspend(Sequence::Handle h) const {
  Engine::current().waitFrame(h);
}

void Engine::registerSequence(Component& owner, Sequence::Handle h) {
  h.promise().owner = &owner;
  owner.sequences_.push_back(h);
  runSequence(h);
}

void Engine::runSequence(Sequence::Handle h) {
  auto& p = h.promise();
  // The owner may be destroyed while its sequence runs (a scene loaded at
  // once from inside it); the sequence was stopped then and only ends here.
  Ref<Component> owner(p.owner);
  p.running = true;
  h.resume();
  p.running = false;
  Component* alive = owner.get();
  bool failed = static_cast<bool>(p.error);
  if (failed) reportFailure(alive, "sequence", p.error);
  if (h.done() || p.stopped || failed || !alive) {
    forgetSequence(h);
    if (alive) {
      auto& list = alive->sequences_;
      list.erase(std::remove(list.begin(), list.end(), h), list.end());
    }
    h.destroy();
  }
}

void Engine::waitSeconds(Sequence::Handle h, double seconds) {
  if (h.promise().stopped) return;  // ends here; runSequence destroys it
  scheduler_.resumeAt(h, madeTime() + seconds, time_.frame);
}

void Engine::waitFrame(Sequence::Handle h) {
  if (h.promise().stopped) return;
  scheduler_.resumeNextFrame(h, time_.frame);
}

void Engine::forgetSequence(Sequence::Handle h) {
  scheduler_.cancelResume(h);
}

void Engine::endSequences(Component& c) {
  std::vector<Sequence::Handle> keep;
  for (Sequence::Handle h : c.sequences_) {
    if (h.promise().running) {
      h.promise().stopped = true;  // finishes its step, ends at its next wait
      keep.push_back(h);
      continue;
    }
    forgetSequence(h);
    h.destroy();
  }
  c.sequences_ = std::move(keep);
}

// --- application ---------------------------------------------------------

bool Engine::openUrl(std::string_view url) {
  auto lower = [](std::string_view s) {
    std::string r(s);
    for (char& ch : r) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return r;
  };
  auto colon = url.find(':');
  std::string scheme = colon == std::string_view::npos ? "" : lower(url.substr(0, colon));
  bool schemeOk = scheme == "http" || scheme == "https" || scheme == "market";
  bool clean = std::none_of(url.begin(), url.end(), [](char ch) {
    return static_cast<unsigned char>(ch) < 0x21 || ch == 0x7f;
  });
  // "scheme://host...": an address without a host ("http:x", "https:\\x")
  // is one a system opener may read in surprising ways.
  std::string_view rest = schemeOk ? url.substr(colon + 1) : std::string_view();
  bool hasHost = rest.starts_with("//") && rest.size() > 2 && rest.find_first_of("/?#\\", 2) != 2;
  if (!schemeOk || !clean || !hasHost || rest.find('\\') != std::string_view::npos) {
    logError("refused to open '" + std::string(url) +
             "': only http, https and market addresses open");
    return false;
  }
  std::string u(url);
  app_.openedUrls.push_back(u);
  trace({{"kind", "open"}, {"url", u}});
  if (urlOpener_) urlOpener_(u);
  return true;
}

void Engine::runApplicationQuit() {
  if (listsDirty_) rebuildLists();
  std::vector<Component*> list = quitList_;
  for (Component* c : list)
    if (c->isActiveAndEnabled()) guarded(c, "application quit", [c] { c->onApplicationQuit(); });
  store().save();
}

}  // namespace ud
