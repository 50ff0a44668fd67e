/*
 * Registers the fields and value checks of the look components, and works out particle playback
 * and camera order. A ParticleSystem has no per-frame update: play(), stop() and onDisable() set a
 * flag and two game times, and the queries compare those with the current game time when asked. A
 * non-looping effect therefore ends without any call. Each check returns its first failure, and
 * colours share one range test.
 */
#include "platform/media/Visuals.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/media/Media.h"

namespace ud {

namespace {

// The name only labels the message. The negated test also refuses NaN.
Status checkColor(const char* name, Vec4 c) {
  for (int i = 0; i < 4; ++i)
    if (!(c[i] >= 0.0f && c[i] <= 1.0f))
      return fail(std::string(name) + " components must be 0..1");
  return {};
}

}  // namespace

// --- ParticleSystem --------------------------------------------------------

void ParticleSystem::describe(ClassBuilder<ParticleSystem>& c) {
  c.field("playOnEnable", &ParticleSystem::playOnEnable);
  c.field("preset", &ParticleSystem::preset);
  c.field("rate", &ParticleSystem::rate);
  c.field("lifetime", &ParticleSystem::lifetime);
  c.field("startSpeed", &ParticleSystem::startSpeed);
  c.field("startSize", &ParticleSystem::startSize);
  c.field("color", &ParticleSystem::color);
  c.field("duration", &ParticleSystem::duration);
  c.field("loop", &ParticleSystem::loop);
  c.field("shapeRadius", &ParticleSystem::shapeRadius);
  c.op("play", &ParticleSystem::play);
  c.op("stop", &ParticleSystem::stop);
  c.check([](const ParticleSystem& p) -> Status {
    if (!(p.rate >= 0.0f)) return fail("rate must be 0 or more");
    if (!(p.lifetime > 0.0f)) return fail("lifetime must be more than 0");
    if (!(p.startSize >= 0.0f)) return fail("startSize must be 0 or more");
    if (!(p.duration > 0.0f)) return fail("duration must be more than 0");
    if (!(p.shapeRadius >= 0.0f)) return fail("shapeRadius must be 0 or more");
    return checkColor("color", p.color);
  });
}

// Playback is timed by the engine's game clock, so the object must belong to an engine before
// play() or the time queries are called.
double ParticleSystem::now() const {
  return gameObject().engine_ref().time().gameTime;
}

// Also restarts an effect that is still running. Clearing the old stop time keeps a fade from an
// earlier run out of this one.
void ParticleSystem::play() {
  emitting_ = true;
  startedAt_ = now();
  stoppedAt_ = kNever;
}

// Once a non-looping duration has run out this changes nothing: emitting_ stays true and
// stoppedAt() goes on reporting the natural end, not the later time of the call.
void ParticleSystem::stop() {
  if (!isPlaying()) return;  // a second stop keeps the first fade going
  emitting_ = false;
  stoppedAt_ = now();
}

// The end is exclusive, matching the >= in stoppedAt(): started at 10 with a duration of 5, it
// plays at 14.9 and no longer at 15.
bool ParticleSystem::isPlaying() const {
  return emitting_ && (loop || now() < startedAt_ + duration);
}

// With emitting_ off, the stored value is the time of stop(), or kNever if it was never played or
// was disabled. With it on, the end is derived from the start and duration, so later changes to
// duration or loop shift the answer.
double ParticleSystem::stoppedAt() const {
  if (!emitting_) return stoppedAt_;
  if (loop) return kNever;
  double end = startedAt_ + duration;
  return now() >= end ? end : kNever;
}

// Started at 10 with duration 5 and lifetime 1, it is alive until just before 16; stopped at 12
// instead, until just before 13.
bool ParticleSystem::isAlive() const {
  if (isPlaying()) return true;
  double end = stoppedAt();
  return end != kNever && now() < end + lifetime;
}

void ParticleSystem::onEnable() {
  if (playOnEnable) play();
}

// Unlike stop(), this leaves no end time to count a lifetime from, so isAlive() turns false at
// once.
void ParticleSystem::onDisable() {
  emitting_ = false;
  startedAt_ = kNever;
  stoppedAt_ = kNever;
}

// --- Camera ----------------------------------------------------------------

void Camera::describe(ClassBuilder<Camera>& c) {
  c.field("fieldOfView", &Camera::fieldOfView);
  c.field("nearClip", &Camera::nearClip);
  c.field("farClip", &Camera::farClip);
  c.field("depth", &Camera::depth);
  c.field("clear", &Camera::clear);
  c.field("clearColor", &Camera::clearColor);
  c.check([](const Camera& cam) -> Status {
    if (!(cam.fieldOfView > 0.0f && cam.fieldOfView < 180.0f))
      return fail("fieldOfView must be between 0 and 180 degrees");
    if (!(cam.nearClip > 0.0f)) return fail("nearClip must be more than 0");
    // Equal planes are refused, as they would leave no depth range to film.
    if (!(cam.farClip > cam.nearClip)) return fail("farClip must be beyond nearClip");
    return checkColor("clearColor", cam.clearColor);
  });
}

std::vector<Camera*> activeCameras(Engine& engine) {
  // liveComponents lists them in scene order, so a stable sort by depth
  // leaves ties in scene order.
  std::vector<Camera*> cams = liveComponents<Camera>(engine);
  std::stable_sort(cams.begin(), cams.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return cams;
}

// --- plain look data -----------------------------------------------------

void MeshRenderer::describe(ClassBuilder<MeshRenderer>& c) {
  c.field("mesh", &MeshRenderer::mesh);
  c.field("color", &MeshRenderer::color);
  c.field("texture", &MeshRenderer::texture);
  c.field("emissive", &MeshRenderer::emissive);
  c.field("castShadow", &MeshRenderer::castShadow);
  c.check([](const MeshRenderer& m) -> Status {
    // Only an empty name is caught here; a misspelt one passes this check.
    if (m.mesh.empty()) return fail("mesh is empty");
    return checkColor("color", m.color);
  });
}

void Light::describe(ClassBuilder<Light>& c) {
  c.field("color", &Light::color);
  c.field("intensity", &Light::intensity);
  c.field("ambient", &Light::ambient);
  c.check([](const Light& l) -> Status {
    if (!(l.intensity >= 0.0f)) return fail("intensity must be 0 or more");
    // The failure is passed on unchanged because checkColor has already named the field.
    if (Status checked = checkColor("color", l.color); !checked) return checked;
    return checkColor("ambient", l.ambient);
  });
}

void Environment::describe(ClassBuilder<Environment>& c) {
  c.field("skyTop", &Environment::skyTop);
  c.field("skyHorizon", &Environment::skyHorizon);
  c.field("fog", &Environment::fog);
  c.field("fogColor", &Environment::fogColor);
  c.field("fogStart", &Environment::fogStart);
  c.field("fogEnd", &Environment::fogEnd);
  c.field("ambient", &Environment::ambient);
  c.check([](const Environment& e) -> Status {
    // The distances matter only with fog on, so with it off any pair passes. With it on, a start
    // and end both at 100 are refused.
    if (e.fog && !(e.fogEnd > e.fogStart)) return fail("fogEnd must be beyond fogStart");
    for (auto [name, col] : {std::pair{"skyTop", e.skyTop}, std::pair{"skyHorizon", e.skyHorizon},
                             std::pair{"fogColor", e.fogColor}, std::pair{"ambient", e.ambient}})
      if (Status ok = checkColor(name, col); !ok) return ok;
    return {};
  });
}

}  // namespace ud
