// Draws the 3D scene: every active camera in depth order, the meshes of
// enabled MeshRenderers on active objects, the first active Environment's
// sky gradient, fog and ambient light, the first active Light as the sun,
// and particle systems as camera-facing quads.
//
// A mesh texture is painted on its colour: the picture where it is opaque,
// the renderer's colour where it is clear (so a white icon on a red box
// shows white on red).
//
// A texture that names one of the world's materials (Textures.h) is
// drawn from one texture array instead, so materials never split a batch.
//
// Meshes are drawn instanced, one draw per (shape, texture, lit or
// emissive, opaque or see-through) batch, after culling against the camera
// and the draw distance of the quality level:
//   quality 0  no MSAA, draw distance <= 300, plain linear fog, no
//              highlights, half the particles, a blob shadow under the
//              helicopter
//   quality 1  2x MSAA, draw distance <= 600, sun highlights, 80% particles,
//              the blob shadow
//   quality 2  4x MSAA, the camera's full far clip, fog that lies thicker
//              low down, sun highlights, the sun's glow in the sky, and a
//              shadow map from the sun around the helicopter (what stands
//              still redrawn only when it or the map's square changes)
// Every level has the clouds, the sun's disc, moving highlights on water,
// windows lit at night and walls darker at their foot.
//
// What the follow camera films (the helicopter whose body carries its
// target) is the focus: the renderer cuts away, dithered, whatever stands
// between the camera and it, and a spinning rotor gets a see-through disc
// of motion blur.
// (MSAA only on a GPU: a software rasterizer pays more for it than for the
// rest of the frame, so there the levels differ in the rest.)
// Beyond the draw distance things fade into the horizon's haze instead of
// popping out.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/desktop/Gl.h"
#include "app/desktop/Meshes.h"
#include "app/desktop/Particles.h"
#include "platform/math/Math.h"

namespace ud {
class Engine;
class GameObject;
class Camera;
class MeshRenderer;
class ParticleSystem;
class Light;
class Environment;
}  // namespace ud

namespace ud::desktop {

struct FrameStats {
  int drawCalls = 0;
  int meshesDrawn = 0;
  int particles = 0;
};

// The look a quality level gives.
struct QualitySettings {
  int samples = 0;
  float drawDistance = 300.0f;
  bool heightFog = false;
  bool highlights = false;
  bool sunDisc = false;
  float particleDensity = 0.5f;
  bool shadowMap = false;  // else a blob under the helicopter
};
QualitySettings qualitySettings(int level);

class SceneRenderer {
 public:
  // Its shaders are compiled, and the world's materials painted and
  // uploaded, when a camera first films or through prepare().
  explicit SceneRenderer(std::string assetsDir);
  ~SceneRenderer();

  // Compiles the shaders, starts painting the materials on worker threads
  // and uploads them once painted (a window calls it each frame after its
  // first, so the first camera's frame finds them ready).
  void prepare();

  // Draws into the framebuffer bound now, `width` x `height` pixels.
  void draw(Engine& engine, int width, int height, int quality, FrameStats& stats);
  // Forgets per-scene state (particles) after a scene load.
  void sceneChanged();

 private:
  struct Instance {
    float row0[4], row1[4], row2[4];
    float color[4];
    float material[4];  // layer + 1 (0 none), tile, flags (kItem... in the .cpp)
  };
  struct Item {
    std::uint32_t key;      // batch: shape, texture, flags
    std::uint32_t drawKey;  // the key with this camera's level of detail
    Instance data;
    Vec3 center;
    float radius;
    float depth;  // along the camera's view, for ordering within a batch
    bool castShadow;
    const void* source;  // what it draws, the same from frame to frame
  };
  struct Look;  // sun, sky, fog of the frame
  // How a shape looks: a MeshRenderer's fields, or a prop part's.
  struct MeshLook {
    const std::string& mesh;
    Vec4 color;
    const std::string& texture;
    bool emissive;
    bool castShadow;
  };
  void gather(Engine& engine);
  // One shape at world matrix m (s: its longest axis) into this frame's items.
  void addMesh(const MeshLook& look, const Mat4& m, float s, bool inFocus, const void* source,
               const GameObject& object);
  void drawCamera(const Camera& camera, const Look& look, int width, int height,
                  const QualitySettings& q, FrameStats& stats);
  bool nearLastCameras(Vec3 center, float scale) const;
  void compilePrograms();
  // Starts the painting if nobody has; `wait`: for it to finish (else
  // upload only if it has).
  void uploadMaterials(bool wait);
  void ensureShadowMap();
  void drawShadowMap(const Look& look, FrameStats& stats);
  void addRotorDisc(const GameObject& rotor, float degreesPerSecond, int axis, bool keep);
  void drawSky(const Look& look, const Mat4& invViewProj, Vec3 eye, const QualitySettings& q,
               FrameStats& stats);
  void drawParticles(const Mat4& viewProj, Vec3 right, Vec3 up, Vec3 forward, const Look& look,
                     Vec3 eye, FrameStats& stats);
  std::uint16_t textureIndex(const std::string& sprite);

  std::string assetsDir_;
  MeshLibrary meshes_;
  gl::Program depthProgram_, skyProgram_, particleProgram_;
  gl::VertexArray meshVao_, skyVao_, particleVao_;
  gl::Buffer instanceBuffer_, particleBuffer_, quadBuffer_;
  ParticleField particles_;

  // Mesh shader variants by feature bits, built when first used.
  struct MeshProgram {
    gl::Program program;
    GLint viewProj = -1, eye = -1, sunDir = -1, sunColor = -1, ambient = -1, fogColor = -1,
          fog = -1, shadowMatrix = -1, subject = -1, nearShadow = -1, night = -1, time = -1;
    int stamp = -1;  // the camera pass its uniforms were last set for
  };
  struct FrameUniforms {
    int stamp = 0;
    Mat4 viewProj{1.0f};
    Vec3 eye{0.0f}, sunDir{0.0f}, sunColor{0.0f}, ambient{0.0f}, fogColor{0.0f};
    Vec4 fog{0.0f};
    Vec4 subject{0.0f};  // the helicopter's position, the cut-away's radius
    float night = 0.0f;
  };
  MeshProgram& meshProgram(int features);
  void useMeshProgram(int features);
  std::unordered_map<int, std::unique_ptr<MeshProgram>> meshPrograms_;
  FrameUniforms frameUniforms_;

  GLint dViewProj_ = -1;
  GLint sInvViewProj_ = -1, sEye_ = -1, sTop_ = -1, sHorizon_ = -1, sGround_ = -1, sSunDir_ = -1,
        sSunColor_ = -1, sFlags_ = -1, sFogColor_ = -1, sTime_ = -1, sCloudLayer_ = -1,
        sMaterials_ = -1;
  GLint pViewProj_ = -1, pRight_ = -1, pUp_ = -1, pForward_ = -1, pEye_ = -1, pFogColor_ = -1,
        pFog_ = -1;

  std::vector<Item> items_;
  std::vector<Item*> visible_;
  std::vector<Item*> casters_;
  std::vector<Instance> upload_;
  std::vector<ParticleSystem*> liveParticles_;
  std::vector<Camera*> cameras_;
  std::vector<Vec4> lastEyes_;  // the last frame's cameras: position, reach
  Light* light_ = nullptr;
  Environment* environment_ = nullptr;
  const GameObject* focus_ = nullptr;  // what the follow camera films: the helicopter, whole
  // The fine shadow square's centre: the focus, else a body near the camera.
  const GameObject* shadowSubject_ = nullptr;
  Vec3 subjectPosition_{0.0f};  // the helicopter's
  float time_ = 0.0f;

  // The materials, every level of detail (largest first).
  std::future<std::vector<std::vector<std::uint8_t>>> painting_;
  gl::Texture materials_;
  // The sky reads its clouds from one level of detail (no blend between
  // two): on a software rasterizer that halves the cost of its pixels.
  gl::Sampler cloudSampler_;
  // The sun's shadow map (quality 2): depth, sampled with comparison. What
  // stands still is drawn into its own map; the frame's map copies it and
  // adds what moves. A fine map around what the camera follows is drawn
  // every frame.
  gl::Texture stillDepth_, fineDepth_, shadowDepth_;
  gl::Framebuffer shadowStill_, shadowFine_, shadowFrame_;
  GLuint shadowSampled_ = 0;  // the still map, or the frame's when something moves
  Vec3 shadowCenter_{0.0f};
  bool shadowCentered_ = false;
  std::uint64_t stillHash_ = 0;  // of the square and what stands in it, as last drawn
  // Each caster's last placement, and those seen to move (drawn every frame).
  std::unordered_map<const void*, std::uint64_t> casterHashes_;
  std::unordered_set<const void*> movers_;
  std::vector<Item*> nearCasters_;
  Mat4 shadowMatrix_{1.0f};
  Vec4 nearShadow_{0.0f};  // the fine square in the wide one's coordinates: centre, scale, bias
  bool shadowReady_ = false;
  bool shadowFailed_ = false;

  // Mesh textures: index 0 is "none".
  std::vector<gl::Texture> textures_;
  std::unordered_map<std::string, std::uint16_t> textureByName_;
  std::unordered_map<std::string, bool> reportedMeshes_;
};

}  // namespace ud::desktop
