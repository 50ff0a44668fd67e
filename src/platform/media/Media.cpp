#include "platform/media/Media.h"

namespace ud {

void MediaSystem::afterFrameStep(Engine& engine) {
  animators_.clear();
  players_.clear();
  for (GameObject* root : engine.roots())
    forEachLive<Component>(*root, [&](Component& c) {
      if (auto* a = dynamic_cast<Animator*>(&c)) animators_.push_back(a);
      if (auto* p = dynamic_cast<Animation*>(&c)) players_.push_back(p);
    });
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
