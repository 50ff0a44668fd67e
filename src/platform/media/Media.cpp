#include "platform/media/Media.h"

namespace ud {

void MediaSystem::collect(GameObject& o, const ClassInfo& animator, const ClassInfo& player) {
  if (!o.activeInHierarchy() || o.markedForDestroy()) return;
  for (const auto& c : o.components()) {
    const ClassInfo* info = &c->classInfo();
    if (info != &animator && info != &player) continue;
    if (!c->isActiveAndEnabled()) continue;
    if (info == &animator) {
      animators_.push_back(static_cast<Animator*>(c.get()));
    } else {
      players_.push_back(static_cast<Animation*>(c.get()));
    }
  }
  for (GameObject* child : o.children()) collect(*child, animator, player);
}

void MediaSystem::afterFrameStep(Engine& engine) {
  animators_.clear();
  players_.clear();
  const ClassInfo& animator = classInfoOf<Animator>();
  const ClassInfo& player = classInfoOf<Animation>();
  for (GameObject* root : engine.roots()) collect(*root, animator, player);
  // Neither step calls game code, so nothing is destroyed while we walk.
  auto dt = static_cast<float>(engine.time().delta);
  for (Animator* a : animators_) engine.guarded(a, "animator", [&] { a->update(dt); });
  for (Animation* p : players_) engine.guarded(p, "animation", [&] { p->advance(dt); });
  animators_.clear();
  players_.clear();
}

void registerMediaClasses() {
  classInfoOf<Animation>();
  classInfoOf<Animator>();
  classInfoOf<ParticleSystem>();
  classInfoOf<Camera>();
  classInfoOf<MeshRenderer>();
  classInfoOf<Light>();
  classInfoOf<Environment>();
}

}  // namespace ud
