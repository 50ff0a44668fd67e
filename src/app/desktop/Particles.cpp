/*
 * Simulates the particles of the live particle systems on the CPU and rebuilds a flat list of
 * instances from them on each update. update() looks up or creates a State per system by its
 * handle key, lets step() age, move, emit and shade that system's particles, then drops the states
 * it did not stamp this frame. Randomness comes from a small generator whose state lives in each
 * State, so one system's draws do not disturb another's. Motion is fixed by the preset at emission
 * and integration, while colour, size and shape are worked out anew from age for each output.
 */
#include "app/desktop/Particles.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/media/Visuals.h"

namespace ud::desktop {

namespace {

constexpr std::size_t kMaxPerSystem = 1500;

// Xorshift: a zero state would stay zero for good, so seeds must be nonzero. Only the top 24 bits
// are kept, which a float holds exactly, so the result cannot round up to 1.
float rnd(std::uint32_t& s) {  // [0, 1)
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return static_cast<float>(s >> 8) / 16777216.0f;
}
float signedRnd(std::uint32_t& s) {
  return rnd(s) * 2.0f - 1.0f;
}
// Draws points in the cube until one falls in the unit ball, about a 52% chance per try. Eight
// misses in a row, roughly 0.3%, settle for the centre, which onSphere() turns into straight up.
Vec3 inSphere(std::uint32_t& s) {
  for (int i = 0; i < 8; ++i) {
    Vec3 v(signedRnd(s), signedRnd(s), signedRnd(s));
    if (glm::dot(v, v) <= 1.0f) return v;
  }
  return Vec3(0.0f);
}
Vec3 onSphere(std::uint32_t& s) {
  Vec3 v = inSphere(s);
  float l = glm::length(v);
  return l > 1e-4f ? v / l : Vec3(0, 1, 0);
}
// Hue 0 to 1 at full saturation: h = 0 gives k = (3, 1, 1), which clamps to red (1, 0, 0).
Vec3 hue(float h) {
  Vec3 k = glm::abs(glm::fract(Vec3(h) + Vec3(0.0f, 2.0f / 3.0f, 1.0f / 3.0f)) * 6.0f - 3.0f);
  return glm::clamp(k - 1.0f, 0.0f, 1.0f);
}

// The generation is part of the key, so a new system in a reused slot does not inherit the old
// one's particles.
std::uint64_t keyOf(const ParticleSystem& p) {
  auto k = p.ref().key();
  return (static_cast<std::uint64_t>(k.generation) << 32) | k.index;
}

}  // namespace

void ParticleField::clear() {
  states_.clear();
  out_.clear();
}

void ParticleField::update(const std::vector<ParticleSystem*>& live, double now, float density) {
  ++frame_;
  out_.clear();
  for (ParticleSystem* p : live) {
    auto [it, fresh] = states_.try_emplace(keyOf(*p));
    State& s = it->second;
    if (fresh) {
      // The first step therefore sees dt = 0 and emits nothing; emission begins with the next
      // update.
      s.lastTime = now;
      s.startedAt = p->startedAt();
      s.random = static_cast<std::uint32_t>(it->first * 2654435761u) | 1u;
    }
    s.frame = frame_;
    step(*p, s, now, density);
  }
  // Systems switched off, disabled or destroyed clear at once.
  std::erase_if(states_, [&](const auto& kv) { return kv.second.frame != frame_; });
}

void ParticleField::step(ParticleSystem& ps, State& s, double now, float density) {
  // After a stall at most a quarter second is simulated, and a clock that went back counts as no
  // time.
  const float dt = static_cast<float>(std::clamp(now - s.lastTime, 0.0, 0.25));
  s.lastTime = now;
  if (ps.startedAt() != s.startedAt) {  // played again: emission starts over
    s.startedAt = ps.startedAt();
    s.owed = 0.0;
  }

  const GameObject& o = ps.gameObject();
  const Vec3 origin = o.position();
  const Quat rot = o.rotation();
  const float speed = ps.startSpeed;

  // Age and move what is out.
  for (Particle& q : s.particles) {
    q.age += dt;
    switch (ps.preset) {
      case ParticlePreset::Explosion:
        // Exponential drag does not depend on the frame rate: two half steps slow a particle as
        // much as one whole step.
        q.velocity *= std::exp(-2.5f * dt);
        break;
      case ParticlePreset::Water:
        q.velocity.y -= 9.81f * dt;
        break;
      case ParticlePreset::Confetti:
        q.velocity *= std::exp(-1.8f * dt);
        q.velocity.y -= 2.0f * dt;
        break;
      case ParticlePreset::Air:
        q.velocity *= std::exp(-0.5f * dt);
        break;
      default:
        break;
    }
    q.position += q.velocity * dt;
  }
  std::erase_if(s.particles, [](const Particle& q) { return q.age >= q.life; });

  // Emit what this frame owes.
  if (ps.isPlaying() && dt > 0.0f) {
    // Fractions carry over between frames: rate 30, density 0.5 and dt 0.1 owe 1.5, so one
    // particle leaves and 0.5 waits.
    s.owed += static_cast<double>(std::max(ps.rate, 0.0f) * density * dt);
    while (s.owed >= 1.0 && s.particles.size() < kMaxPerSystem) {
      s.owed -= 1.0;
      Particle q{};
      // The floor on lifetime keeps life above zero, as the age fraction below divides by it.
      q.life = std::max(ps.lifetime, 0.05f) * (0.75f + 0.5f * rnd(s.random));
      q.size = ps.startSize;
      q.tint = ps.color;
      q.position = origin + inSphere(s.random) * ps.shapeRadius;
      switch (ps.preset) {
        case ParticlePreset::Explosion: {
          Vec3 d = onSphere(s.random);
          // Folds the direction upwards: y ends between 0.2 and 1, so nothing flies down and the
          // vector is never zero when normalized.
          d.y = std::abs(d.y) * 0.8f + 0.2f;
          q.velocity = glm::normalize(d) * speed * (0.4f + 0.8f * rnd(s.random));
          break;
        }
        case ParticlePreset::Water:
          q.velocity =
              Vec3(signedRnd(s.random) * 0.25f, -1.0f, signedRnd(s.random) * 0.25f) * speed;
          q.size *= 0.5f + 0.5f * rnd(s.random);
          break;
        case ParticlePreset::Confetti: {
          Vec3 d = onSphere(s.random);
          d.y = std::abs(d.y) + 0.5f;
          q.velocity = glm::normalize(d) * speed * (0.5f + 0.5f * rnd(s.random));
          q.tint *= Vec4(hue(rnd(s.random)), 1.0f);
          break;
        }
        case ParticlePreset::Speed: {
          Vec3 d = inSphere(s.random);
          // Replaces the ball-shaped start with a flat disc across the emitter's facing.
          q.position = origin + rotate(rot, Vec3(d.x, d.y, 0.0f) * ps.shapeRadius);
          q.velocity = rotate(rot, Vec3(0, 0, -1)) * speed * (0.8f + 0.4f * rnd(s.random));
          break;
        }
        case ParticlePreset::Air:
          q.velocity = inSphere(s.random) * speed * 0.3f;
          break;
        case ParticlePreset::Custom:
          q.velocity = onSphere(s.random) * speed;
          break;
      }
      s.particles.push_back(q);
    }
  }
  if (s.owed > 1.0) s.owed = 1.0;  // capped systems do not save up a burst

  for (const Particle& q : s.particles) {
    const float t = q.age / q.life;  // 0 at birth, 1 at death
    ParticleInstance p{};
    p.position = q.position;
    p.velocity = q.velocity;
    p.size = q.size;
    p.shape = static_cast<float>(ParticleShape::Soft);
    Vec4 c = q.tint;
    switch (ps.preset) {
      case ParticlePreset::Explosion: {
        Vec3 fire =
            glm::mix(Vec3(1.0f, 0.95f, 0.6f), Vec3(1.0f, 0.45f, 0.1f), std::min(t * 3.0f, 1.0f));
        Vec3 smoke(0.25f, 0.23f, 0.22f);
        // Smoke takes over between 20% and 60% of the life, while the size grows from 0.6 to 2.2
        // times.
        c *= Vec4(glm::mix(fire, smoke, glm::smoothstep(0.2f, 0.6f, t)), 1.0f - t * t);
        p.size *= 0.6f + 1.6f * std::sqrt(t);
        break;
      }
      case ParticlePreset::Water:
        c *= Vec4(0.65f, 0.82f, 1.0f, 0.85f * (1.0f - t));
        p.shape = static_cast<float>(ParticleShape::Streak);
        break;
      case ParticlePreset::Confetti:
        // Full strength until three quarters of the life, then a linear fade: t = 0.9 leaves 0.4.
        c.w *= std::min(1.0f, (1.0f - t) * 4.0f);
        p.shape = static_cast<float>(ParticleShape::Square);
        p.size *= 0.5f;
        break;
      case ParticlePreset::Speed:
        // Fades in and out, strongest at half life.
        c.w *= 0.6f * std::sin(kPi * t);
        p.shape = static_cast<float>(ParticleShape::Streak);
        p.size *= 0.25f;
        break;
      case ParticlePreset::Air:
        c.w *= 0.3f * std::sin(kPi * t);
        p.size *= 1.0f + t;
        break;
      case ParticlePreset::Custom:
        c.w *= 1.0f - t;
        break;
    }
    p.color = c;
    out_.push_back(p);
  }
}

}  // namespace ud::desktop
