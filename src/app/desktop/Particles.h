// The look of particle systems: the engine keeps only whether a system
// plays; this simulates its particles for drawing, in world space (what a
// moving emitter let go stays where it was let go), by game time, so a
// paused game (time scale 0) freezes them.
//
// Presets shape the motion and colour (the system's colour tints them):
//   explosion  a burst outwards that slows, grows and turns from fire to smoke
//   water      drops falling under gravity, drawn stretched
//   confetti   bright paper squares tossed up, fluttering down
//   speed      streaks streaming back from the emitter's nose (-Z)
//   air        faint puffs drifting and growing
//   custom     the system's own colour, moving out at its start speed
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/math/Math.h"

namespace ud {
class ParticleSystem;
}

namespace ud::desktop {

enum class ParticleShape : std::uint8_t { Soft = 0, Square = 1, Streak = 2 };

// One particle as the renderer draws it.
struct ParticleInstance {
  Vec3 position;
  float size;
  Vec4 color;
  Vec3 velocity;  // streaks stretch along it
  float shape;    // a ParticleShape
};

class ParticleField {
 public:
  // Advances every system in `live` (enabled, on active objects) to game
  // time `now`; systems no longer live are cleared at once. `density`
  // scales emission (lower quality levels emit fewer).
  void update(const std::vector<ParticleSystem*>& live, double now, float density);
  const std::vector<ParticleInstance>& instances() const { return out_; }
  void clear();

 private:
  struct Particle {
    Vec3 position, velocity;
    Vec4 tint;
    float age, life, size;
  };
  struct State {
    std::vector<Particle> particles;
    double lastTime = 0.0;
    double startedAt = 0.0;
    double owed = 0.0;  // particles due but not yet emitted
    std::uint32_t random = 1;
    std::uint64_t frame = 0;
  };
  void step(ParticleSystem& system, State& s, double now, float density);

  std::unordered_map<std::uint64_t, State> states_;  // by the component's handle key
  std::vector<ParticleInstance> out_;
  std::uint64_t frame_ = 0;
};

}  // namespace ud::desktop
