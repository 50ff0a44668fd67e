// What the desktop renderer draws: particle effects, cameras, meshes, the
// sun and the scene's sky and fog. These are plain data components; the
// headless build keeps their state (playing, on or off) so the game and the
// tests can read it, and the front end reads them to draw.
//
// Every component's enabled flag counts: a disabled renderer draws nothing,
// a disabled camera films nothing, a disabled particle system emits nothing.
#pragma once

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace ud {

class Engine;

// The look a particle system starts from; the numbers below tune it.
enum class ParticlePreset { Custom, Explosion, Water, Confetti, Speed, Air };
template <>
struct EnumNames<ParticlePreset> {
  static constexpr std::pair<const char*, int> names[] = {
      {"custom", 0}, {"explosion", 1}, {"water", 2}, {"confetti", 3}, {"speed", 4}, {"air", 5}};
};

// Emits from play() for `duration` seconds of game time (for ever when
// looping) and stops emitting at stop(); particles already out live on for
// `lifetime` and fade. Switching it off clears it at once.
class ParticleSystem : public Component {
  UD_COMPONENT(ParticleSystem)
  bool playOnEnable = true;  // plays whenever it becomes enabled on an active object
  ParticlePreset preset = ParticlePreset::Custom;
  float rate = 20.0f;       // particles per second
  float lifetime = 1.0f;    // seconds
  float startSpeed = 5.0f;  // units per second
  float startSize = 1.0f;   // units
  Vec4 color{1.0f};         // rgba 0..1
  float duration = 5.0f;    // seconds of emission per play when not looping
  bool loop = true;
  float shapeRadius = 1.0f;  // particles start within this sphere

  void play();  // restarts: emission begins again now
  void stop();  // stops emitting; live particles fade out
  // Emitting now (played, not stopped, within its duration or looping).
  bool isPlaying() const;
  // Emitting, or particles from the last emission may still be alive.
  bool isAlive() const;

  // Game times, for the renderer. kNever when it has not happened.
  static constexpr double kNever = -std::numeric_limits<double>::infinity();
  double startedAt() const { return startedAt_; }
  // When emission ended (stop(), or the end of a non-looping duration).
  double stoppedAt() const;

  void onEnable() override;
  void onDisable() override;
  static void describe(ClassBuilder<ParticleSystem>& c);

 private:
  double now() const;
  bool emitting_ = false;
  double startedAt_ = kNever;
  double stoppedAt_ = kNever;  // set by stop()
};

enum class CameraClear { Sky, Color, Depth };
template <>
struct EnumNames<CameraClear> {
  static constexpr std::pair<const char*, int> names[] = {{"sky", 0}, {"color", 1}, {"depth", 2}};
};

// Films the scene from its object's pose (looking along +Z).
class Camera : public Component {
  UD_COMPONENT(Camera)
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  float depth = 0.0f;  // cameras draw from low depth to high
  CameraClear clear = CameraClear::Sky;
  Vec4 clearColor{0.2f, 0.4f, 0.7f, 1.0f};  // with clear = color
  static void describe(ClassBuilder<Camera>& c);
};

// The cameras that film now, in drawing order: by depth, ties in scene order.
std::vector<Camera*> activeCameras(Engine& engine);

// A shape drawn at its object's pose and scale.
class MeshRenderer : public Component {
  UD_COMPONENT(MeshRenderer)
  // box, cylinder, cone, sphere, torus, plane, quad, or a composed mesh's name
  std::string mesh = "box";
  Vec4 color{1.0f};
  SpriteName texture;     // empty: plain colour
  bool emissive = false;  // drawn unlit
  bool castShadow = true;
  static void describe(ClassBuilder<MeshRenderer>& c);
};

// A directional light shining along its object's +Z.
class Light : public Component {
  UD_COMPONENT(Light)
  Vec4 color{1.0f, 0.96f, 0.9f, 1.0f};
  float intensity = 1.0f;
  Vec4 ambient{0.35f, 0.38f, 0.45f, 1.0f};  // used when the scene has no Environment
  static void describe(ClassBuilder<Light>& c);
};

// A scene's sky, fog and ambient light; the renderer uses the first active one.
class Environment : public Component {
  UD_COMPONENT(Environment)
  Vec4 skyTop{0.25f, 0.45f, 0.8f, 1.0f};
  Vec4 skyHorizon{0.7f, 0.82f, 0.95f, 1.0f};
  bool fog = false;
  Vec4 fogColor{0.7f, 0.8f, 0.9f, 1.0f};
  float fogStart = 100.0f;
  float fogEnd = 600.0f;
  Vec4 ambient{0.35f, 0.38f, 0.45f, 1.0f};
  static void describe(ClassBuilder<Environment>& c);
};

}  // namespace ud
