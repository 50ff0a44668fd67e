#include "platform/media/Media.h"

namespace ud {

void MediaSystem::afterFrameStep(Engine& engine) {
  // Neither step calls game code, so what is live does not change meanwhile.
  std::vector<Animator*> animators = engine.liveOf<Animator>();
  std::vector<Animation*> players = engine.liveOf<Animation>();
  auto dt = static_cast<float>(engine.time().delta);
  for (Animator* a : animators) engine.guarded(a, "animator", [&] { a->update(dt); });
  for (Animation* p : players) engine.guarded(p, "animation", [&] { p->advance(dt); });
}

void registerMediaClasses() {
  classInfoOf<Animation>();
  classInfoOf<Animator>();
  classInfoOf<ParticleSystem>();
  classInfoOf<Camera>();
  classInfoOf<MeshRenderer>();
  classInfoOf<PropGroup>();
  classInfoOf<Light>();
  classInfoOf<Environment>();
}

}  // namespace ud
