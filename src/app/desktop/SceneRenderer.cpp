#include "app/desktop/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "app/desktop/Sprites.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/media/Visuals.h"

namespace ud::desktop {

namespace {

const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec2 vUv;
void main() {
  vec4 p = vec4(aPos, 1.0);
  vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
  // The inverse transpose of rotation * scale is rotation / scale.
  vec3 c0 = vec3(iRow0.x, iRow1.x, iRow2.x);
  vec3 c1 = vec3(iRow0.y, iRow1.y, iRow2.y);
  vec3 c2 = vec3(iRow0.z, iRow1.z, iRow2.z);
  vec3 n = aNormal / max(vec3(dot(c0, c0), dot(c1, c1), dot(c2, c2)), vec3(1e-8));
  vNormal = vec3(dot(iRow0.xyz, n), dot(iRow1.xyz, n), dot(iRow2.xyz, n));
  vWorld = world;
  vColor = iColor;
  vUv = aUv;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Fog is worked out per pixel at every level: per vertex, one big ground
// polygon would be all fog or none.
const char* kMeshFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec2 vUv;
uniform vec3 uEye;
uniform vec3 uSunDir;  // the way the light travels
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec4 uFog;  // fog start, 1 / fog length, haze start, 1 / haze length
uniform int uFlags;  // 1 unlit, 2 textured, 8 highlights, 16 fog thicker low down
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  vec4 base = vColor;
  if ((uFlags & 2) != 0) {
    // Painted on: the picture where it is opaque, the colour through its clear parts.
    vec4 t = texture(uTexture, vUv);
    base.rgb = mix(base.rgb, t.rgb, t.a);
  }
  vec3 color = base.rgb;
  if ((uFlags & 1) == 0) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, -uSunDir), 0.0);
    float sky = 0.8 + 0.2 * n.y;
    color = base.rgb * (uAmbient * sky + uSunColor * diffuse);
    if ((uFlags & 8) != 0) {
      vec3 v = normalize(uEye - vWorld);
      vec3 h = normalize(v - uSunDir);
      color += uSunColor * (0.18 * pow(max(dot(n, h), 0.0), 40.0) * step(0.0, diffuse));
    }
  }
  float d = distance(vWorld, uEye);
  float f = clamp((d - uFog.x) * uFog.y, 0.0, 1.0);
  if ((uFlags & 16) != 0) {
    // Thicker low down: valleys fill with haze, peaks stand out of it.
    f = 1.0 - exp(-3.0 * f * f);
    f *= mix(1.0, 0.55, clamp(vWorld.y / 120.0, 0.0, 1.0));
    f /= 0.95;
  }
  float fog = max(clamp(f, 0.0, 1.0), clamp((d - uFog.z) * uFog.w, 0.0, 1.0));
  fragColor = vec4(mix(color, uFogColor, fog), base.a);
}
)";

const char* kSkyVertex = R"(
layout(location = 0) in vec2 aCorner;
uniform mat4 uInvViewProj;
uniform vec3 uEye;
out vec3 vDir;
void main() {
  // The view ray through this corner; rays interpolate linearly over the screen.
  vec4 far = uInvViewProj * vec4(aCorner, 1.0, 1.0);
  vDir = far.xyz / far.w - uEye;
  gl_Position = vec4(aCorner, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uFlags;  // 1 sun disc
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vDir);
  vec3 color;
  if (dir.y >= 0.0)
    color = mix(uHorizon, uTop, sqrt(dir.y));
  else
    color = mix(uHorizon, uGround, clamp(-dir.y * 6.0, 0.0, 1.0));
  if ((uFlags & 1) != 0) {
    float s = max(dot(dir, -uSunDir), 0.0);
    color += uSunColor * (smoothstep(0.9985, 0.9992, s) * 0.8 + pow(s, 64.0) * 0.25);
  }
  fragColor = vec4(color, 1.0);
}
)";

const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec4 iVelShape;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
uniform vec3 uEye;
uniform vec4 uFog;
out vec2 vUv;
out vec4 vColor;
out float vShape;
out float vFog;
void main() {
  vec3 r = uRight;
  vec3 u = uUp;
  vec2 c = aCorner;
  if (iVelShape.w > 1.5) {
    // Streaks lie along their motion as the camera sees it.
    vec3 v = iVelShape.xyz;
    vec3 d = v - dot(v, uForward) * uForward;
    float l = length(d);
    if (l > 1e-3) {
      u = d / l;
      r = normalize(cross(uForward, u));
      c.y *= 1.0 + min(l * 0.15, 6.0);
    }
  }
  vec3 world = iPosSize.xyz + (r * c.x + u * c.y) * (0.5 * iPosSize.w);
  vUv = aCorner;
  vColor = iColor;
  vShape = iVelShape.w;
  float d = distance(world, uEye);
  vFog = max(clamp((d - uFog.x) * uFog.y, 0.0, 1.0), clamp((d - uFog.z) * uFog.w, 0.0, 1.0));
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vShape;
in float vFog;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
  float a;
  if (vShape > 1.5)
    a = (1.0 - abs(vUv.x)) * (1.0 - vUv.y * vUv.y);
  else if (vShape > 0.5)
    a = 1.0;
  else
    a = smoothstep(1.0, 0.15, length(vUv));
  vec4 c = vColor;
  c.w *= a;
  if (c.w < 0.004) discard;
  fragColor = vec4(mix(c.rgb, uFogColor, vFog), c.w);
}
)";

constexpr std::uint32_t kTransparentBit = 1u << 31;
constexpr std::uint32_t kEmissiveBit = 1u << 30;
constexpr std::uint32_t kNoCullBit = 1u << 29;
constexpr std::uint32_t kFarBit = 1u << 8;  // the coarse level of detail
constexpr int kTextureShift = 16;

std::uint32_t meshOf(std::uint32_t key) {
  return key & 0xffu;
}
std::uint16_t textureOf(std::uint32_t key) {
  return static_cast<std::uint16_t>((key >> kTextureShift) & 0x1fffu);
}

struct Planes {
  Vec4 p[6];
  explicit Planes(const Mat4& m) {
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    p[0] = r3 + r0;
    p[1] = r3 - r0;
    p[2] = r3 + r1;
    p[3] = r3 - r1;
    p[4] = r3 + r2;
    p[5] = r3 - r2;
    for (Vec4& v : p) v /= glm::length(Vec3(v));
  }
  bool sees(Vec3 c, float r) const {
    for (const Vec4& v : p)
      if (glm::dot(Vec3(v), c) + v.w < -r) return false;
    return true;
  }
};

Vec3 rgb(const Vec4& c) {
  return Vec3(c);
}

}  // namespace

QualitySettings qualitySettings(int level) {
  switch (std::clamp(level, 0, 2)) {
    case 0:
      return {0, 300.0f, false, false, false, 0.5f};
    case 1:
      return {2, 600.0f, false, true, false, 0.8f};
    default:
      return {4, 1e9f, true, true, true, 1.0f};
  }
}

struct SceneRenderer::Look {
  Vec3 sunDir{0.3f, -0.85f, 0.45f};
  Vec3 sunColor{0.9f};
  Vec3 ambient{0.35f, 0.38f, 0.45f};
  Vec3 skyTop{0.25f, 0.45f, 0.8f};
  Vec3 skyHorizon{0.7f, 0.82f, 0.95f};
  bool fog = false;
  Vec3 fogColor{0.7f, 0.82f, 0.95f};
  float fogStart = 0.0f, fogEnd = 0.0f;
};

SceneRenderer::SceneRenderer(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {
  meshProgram_ = gl::makeProgram("mesh", kMeshVertex, kMeshFragment);
  skyProgram_ = gl::makeProgram("sky", kSkyVertex, kSkyFragment);
  particleProgram_ = gl::makeProgram("particles", kParticleVertex, kParticleFragment);
  const gl::Program& m = meshProgram_;
  uViewProj_ = gl::uniform(m, "uViewProj");
  uEye_ = gl::uniform(m, "uEye");
  uSunDir_ = gl::uniform(m, "uSunDir");
  uSunColor_ = gl::uniform(m, "uSunColor");
  uAmbient_ = gl::uniform(m, "uAmbient");
  uFogColor_ = gl::uniform(m, "uFogColor");
  uFog_ = gl::uniform(m, "uFog");
  uFlags_ = gl::uniform(m, "uFlags");
  uTexture_ = gl::uniform(m, "uTexture");
  const gl::Program& s = skyProgram_;
  sInvViewProj_ = gl::uniform(s, "uInvViewProj");
  sEye_ = gl::uniform(s, "uEye");
  sTop_ = gl::uniform(s, "uTop");
  sHorizon_ = gl::uniform(s, "uHorizon");
  sGround_ = gl::uniform(s, "uGround");
  sSunDir_ = gl::uniform(s, "uSunDir");
  sSunColor_ = gl::uniform(s, "uSunColor");
  sFlags_ = gl::uniform(s, "uFlags");
  const gl::Program& p = particleProgram_;
  pViewProj_ = gl::uniform(p, "uViewProj");
  pRight_ = gl::uniform(p, "uRight");
  pUp_ = gl::uniform(p, "uUp");
  pForward_ = gl::uniform(p, "uForward");
  pEye_ = gl::uniform(p, "uEye");
  pFogColor_ = gl::uniform(p, "uFogColor");
  pFog_ = gl::uniform(p, "uFog");

  // Meshes: shape vertices per vertex, instance data per instance (its
  // pointers are set per batch, at the batch's place in the buffer).
  meshVao_ = gl::makeVertexArray();
  instanceBuffer_ = gl::makeBuffer();
  glBindVertexArray(meshVao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, meshes_.vertexBuffer());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshes_.indexBuffer());
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  gl::attribute(0, 3, GL_FLOAT, stride, offsetof(MeshVertex, position));
  gl::attribute(1, 3, GL_FLOAT, stride, offsetof(MeshVertex, normal));
  gl::attribute(2, 2, GL_FLOAT, stride, offsetof(MeshVertex, uv));
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.id());
  for (GLuint a = 3; a <= 6; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);

  // A unit quad shared by the sky (as a screen-filling pair) and particles.
  quadBuffer_ = gl::makeBuffer();
  const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_.id());
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  skyVao_ = gl::makeVertexArray();
  glBindVertexArray(skyVao_.id());
  gl::attribute(0, 2, GL_FLOAT, 0, 0);
  glBindVertexArray(0);

  particleVao_ = gl::makeVertexArray();
  particleBuffer_ = gl::makeBuffer();
  glBindVertexArray(particleVao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_.id());
  gl::attribute(0, 2, GL_FLOAT, 0, 0);
  glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_.id());
  const auto pstride = static_cast<GLsizei>(sizeof(ParticleInstance));
  gl::attribute(1, 4, GL_FLOAT, pstride, offsetof(ParticleInstance, position));
  gl::attribute(2, 4, GL_FLOAT, pstride, offsetof(ParticleInstance, color));
  gl::attribute(3, 4, GL_FLOAT, pstride, offsetof(ParticleInstance, velocity));
  for (GLuint a = 1; a <= 3; ++a) glVertexAttribDivisor(a, 1);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  textures_.emplace_back();  // index 0: no texture
}

SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::sceneChanged() {
  particles_.clear();
}

std::uint16_t SceneRenderer::textureIndex(const std::string& sprite) {
  if (sprite.empty()) return 0;
  auto it = textureByName_.find(sprite);
  if (it != textureByName_.end()) return it->second;
  std::uint16_t index = 0;
  Pixels px;
  std::string error;
  if (textures_.size() < 0x1fff && loadSprite(assetsDir_, sprite, px, error)) {
    gl::Texture t = gl::makeTexture();
    glBindTexture(GL_TEXTURE_2D, t.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, px.width, px.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 px.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    index = static_cast<std::uint16_t>(textures_.size());
    textures_.push_back(std::move(t));
  } else {
    logError("renderer: no texture \"" + sprite + "\"" + (error.empty() ? "" : ": " + error));
  }
  textureByName_[sprite] = index;
  return index;
}

void SceneRenderer::gather(Engine& engine) {
  items_.clear();
  liveParticles_.clear();
  cameras_.clear();
  light_ = nullptr;
  environment_ = nullptr;
  const ClassInfo* meshInfo = &classInfoOf<MeshRenderer>();
  const ClassInfo* cameraInfo = &classInfoOf<Camera>();
  const ClassInfo* particleInfo = &classInfoOf<ParticleSystem>();
  const ClassInfo* lightInfo = &classInfoOf<Light>();
  const ClassInfo* environmentInfo = &classInfoOf<Environment>();

  // One walk over the shown tree finds everything this frame draws.
  auto visit = [&](auto& self, GameObject& o) -> void {
    if (!o.activeInHierarchy() || o.markedForDestroy()) return;
    for (const auto& up : o.components()) {
      Component* c = up.get();
      if (!c->enabled()) continue;
      const ClassInfo* info = &c->classInfo();
      if (info == meshInfo) {
        auto* r = static_cast<MeshRenderer*>(c);
        if (r->color.w <= 0.0f) continue;
        MeshKind kind;
        if (!meshKindFor(r->mesh, kind)) {
          if (!reportedMeshes_[r->mesh])
            logError("renderer: unknown mesh \"" + r->mesh + "\" on " + o.path() +
                     " (drawn as a box)");
          reportedMeshes_[r->mesh] = true;
          kind = MeshKind::Box;
        }
        Mat4 m = o.localToWorld();
        Item it{};
        std::uint32_t key = static_cast<std::uint32_t>(kind);
        key |= static_cast<std::uint32_t>(textureIndex(r->texture.name)) << kTextureShift;
        if (r->emissive) key |= kEmissiveBit;
        if (r->color.w < 0.999f) key |= kTransparentBit;
        if (doubleSided(kind) || glm::determinant(glm::mat3(m)) < 0.0f) key |= kNoCullBit;
        it.key = key;
        for (int i = 0; i < 4; ++i) {
          it.data.row0[i] = m[i][0];
          it.data.row1[i] = m[i][1];
          it.data.row2[i] = m[i][2];
        }
        it.data.color[0] = r->color.x;
        it.data.color[1] = r->color.y;
        it.data.color[2] = r->color.z;
        it.data.color[3] = r->color.w;
        it.center = Vec3(m[3]);
        float s =
            std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
        it.radius = meshes_.range(kind).radius * s;
        items_.push_back(it);
      } else if (info == particleInfo) {
        liveParticles_.push_back(static_cast<ParticleSystem*>(c));
      } else if (info == cameraInfo) {
        cameras_.push_back(static_cast<Camera*>(c));
      } else if (info == lightInfo) {
        if (!light_) light_ = static_cast<Light*>(c);
      } else if (info == environmentInfo) {
        if (!environment_) environment_ = static_cast<Environment*>(c);
      }
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) self(self, *o.child(i));
  };
  for (GameObject* root : engine.roots()) visit(visit, *root);
  std::stable_sort(cameras_.begin(), cameras_.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

void SceneRenderer::draw(Engine& engine, int width, int height, int quality, FrameStats& stats) {
  const QualitySettings q = qualitySettings(quality);
  gather(engine);
  particles_.update(liveParticles_, engine.time().gameTime, q.particleDensity);

  Look look;
  if (light_) {
    look.sunDir = glm::normalize(light_->gameObject().forward());
    look.sunColor = rgb(light_->color) * light_->intensity;
    look.ambient = rgb(light_->ambient);
  }
  if (environment_) {
    look.ambient = rgb(environment_->ambient);
    look.skyTop = rgb(environment_->skyTop);
    look.skyHorizon = rgb(environment_->skyHorizon);
    look.fog = environment_->fog;
    look.fogColor = look.fog ? rgb(environment_->fogColor) : look.skyHorizon;
    look.fogStart = environment_->fogStart;
    look.fogEnd = environment_->fogEnd;
  } else {
    look.fogColor = look.skyHorizon;
  }

  glViewport(0, 0, width, height);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  if (cameras_.empty()) {
    // Nothing films: the screen shows the sky colour.
    glClearColor(look.skyHorizon.x, look.skyHorizon.y, look.skyHorizon.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  bool first = true;
  for (const Camera* cam : cameras_) {
    if (first || cam->clear != CameraClear::Depth) {
      Vec3 c = cam->clear == CameraClear::Color ? rgb(cam->clearColor) : look.skyHorizon;
      glClearColor(c.x, c.y, c.z, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
      glClear(GL_DEPTH_BUFFER_BIT);
    }
    first = false;
    drawCamera(*cam, look, width, height, q, stats);
  }
}

void SceneRenderer::drawCamera(const Camera& cam, const Look& look, int width, int height,
                               const QualitySettings& q, FrameStats& stats) {
  const GameObject& o = cam.gameObject();
  const Vec3 eye = o.position();
  const Quat rot = o.rotation();
  const float nearClip = std::max(cam.nearClip, 0.01f);
  const float farClip = std::max(std::min(cam.farClip, q.drawDistance), nearClip * 2.0f);
  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
  const Mat4 view = glm::inverse(glm::translate(Mat4(1.0f), eye) * glm::mat4_cast(rot));
  const Mat4 proj = glm::perspectiveLH_NO(std::clamp(cam.fieldOfView, 1.0f, 179.0f) * kDeg2Rad,
                                          aspect, nearClip, farClip);
  const Mat4 viewProj = proj * view;
  const Planes planes(viewProj);

  // Fog: the scene's own, and always a haze over the last quarter of the
  // draw distance so culled things fade out rather than pop.
  Vec4 fog(1e9f, 0.0f, farClip * 0.75f, 1.0f / (farClip * 0.25f));
  if (look.fog) {
    float end = std::max(look.fogEnd, look.fogStart + 0.01f);
    fog.x = look.fogStart;
    fog.y = 1.0f / (end - look.fogStart);
  }

  // Cull and sort into batches.
  // Within a batch, solid things go near to far, so the depth test turns
  // away what lies behind before it is shaded (a software rasterizer pays
  // for every fragment); see-through ones go far to near, to blend right.
  // Things a few pixels across get the coarse shapes; those under a pixel
  // are left out.
  visible_.clear();
  const Vec3 ahead = rotate(rot, Vec3(0, 0, 1));
  const float pixelsPerUnit = 0.5f * static_cast<float>(height) /
                              std::tan(0.5f * std::clamp(cam.fieldOfView, 1.0f, 179.0f) * kDeg2Rad);
  for (Item& it : items_)
    if (planes.sees(it.center, it.radius)) {
      const float d = glm::dot(it.center - eye, ahead);
      const float pixels = it.radius * pixelsPerUnit / std::max(d, nearClip);
      if (pixels < 0.6f) continue;
      it.drawKey = pixels < 16.0f ? (it.key | kFarBit) : it.key;
      it.depth = (it.key & kTransparentBit) ? -d : d;
      visible_.push_back(&it);
    }
  std::sort(visible_.begin(), visible_.end(), [](const Item* a, const Item* b) {
    return a->drawKey != b->drawKey ? a->drawKey < b->drawKey : a->depth < b->depth;
  });
  upload_.clear();
  upload_.reserve(visible_.size());
  for (const Item* it : visible_) upload_.push_back(it->data);
  stats.meshesDrawn += static_cast<int>(visible_.size());

  int flags = 0;
  if (q.highlights) flags |= 8;
  if (q.heightFog) flags |= 16;

  glUseProgram(meshProgram_.id());
  glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(uEye_, 1, glm::value_ptr(eye));
  glUniform3fv(uSunDir_, 1, glm::value_ptr(look.sunDir));
  glUniform3fv(uSunColor_, 1, glm::value_ptr(look.sunColor));
  glUniform3fv(uAmbient_, 1, glm::value_ptr(look.ambient));
  glUniform3fv(uFogColor_, 1, glm::value_ptr(look.fogColor));
  glUniform4fv(uFog_, 1, glm::value_ptr(fog));
  glUniform1i(uTexture_, 0);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);

  glBindVertexArray(meshVao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.id());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload_.size() * sizeof(Instance)),
               upload_.data(), GL_STREAM_DRAW);

  auto drawBatches = [&](bool transparent) {
    std::size_t i = 0;
    while (i < visible_.size()) {
      const std::uint32_t key = visible_[i]->drawKey;
      std::size_t j = i + 1;
      while (j < visible_.size() && visible_[j]->drawKey == key) ++j;
      if (((key & kTransparentBit) != 0) == transparent) {
        const auto& range =
            meshes_.range(static_cast<MeshKind>(meshOf(key)), (key & kFarBit) ? 1 : 0);
        const std::uint16_t tex = textureOf(key);
        int f = flags;
        if (key & kEmissiveBit) f |= 1;
        if (tex) {
          f |= 2;
          glActiveTexture(GL_TEXTURE0);
          glBindTexture(GL_TEXTURE_2D, textures_[tex].id());
        }
        glUniform1i(uFlags_, f);
        if (key & kNoCullBit)
          glDisable(GL_CULL_FACE);
        else
          glEnable(GL_CULL_FACE);
        const std::size_t base = i * sizeof(Instance);
        for (GLuint a = 0; a < 4; ++a)
          glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                reinterpret_cast<void*>(base + a * 16));
        glDrawElementsInstanced(GL_TRIANGLES, range.count, GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(range.firstIndexBytes),
                                static_cast<GLsizei>(j - i));
        ++stats.drawCalls;
      }
      i = j;
    }
  };

  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  drawBatches(false);

  if (cam.clear == CameraClear::Sky) drawSky(look, glm::inverse(viewProj), eye, q, stats);

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  drawParticles(viewProj, rotate(rot, Vec3(1, 0, 0)), rotate(rot, Vec3(0, 1, 0)),
                rotate(rot, Vec3(0, 0, 1)), look, eye, stats);
  glUseProgram(meshProgram_.id());
  glBindVertexArray(meshVao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.id());
  glUniform4fv(uFog_, 1, glm::value_ptr(fog));
  drawBatches(true);

  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void SceneRenderer::drawSky(const Look& look, const Mat4& invViewProj, Vec3 eye,
                            const QualitySettings& q, FrameStats& stats) {
  glUseProgram(skyProgram_.id());
  glUniformMatrix4fv(sInvViewProj_, 1, GL_FALSE, glm::value_ptr(invViewProj));
  glUniform3fv(sEye_, 1, glm::value_ptr(eye));
  glUniform3fv(sTop_, 1, glm::value_ptr(look.skyTop));
  glUniform3fv(sHorizon_, 1, glm::value_ptr(look.skyHorizon));
  Vec3 ground = glm::mix(look.skyHorizon, look.fogColor, 0.5f) * 0.9f;
  glUniform3fv(sGround_, 1, glm::value_ptr(ground));
  glUniform3fv(sSunDir_, 1, glm::value_ptr(look.sunDir));
  glUniform3fv(sSunColor_, 1, glm::value_ptr(look.sunColor));
  glUniform1i(sFlags_, q.sunDisc ? 1 : 0);
  // Behind everything: only where no mesh wrote depth.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glBindVertexArray(skyVao_.id());
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  ++stats.drawCalls;
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
}

void SceneRenderer::drawParticles(const Mat4& viewProj, Vec3 right, Vec3 up, Vec3 forward,
                                  const Look& look, Vec3 eye, FrameStats& stats) {
  const auto& list = particles_.instances();
  if (list.empty()) return;
  stats.particles += static_cast<int>(list.size());
  glUseProgram(particleProgram_.id());
  glUniformMatrix4fv(pViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(pRight_, 1, glm::value_ptr(right));
  glUniform3fv(pUp_, 1, glm::value_ptr(up));
  glUniform3fv(pForward_, 1, glm::value_ptr(forward));
  glUniform3fv(pEye_, 1, glm::value_ptr(eye));
  glUniform3fv(pFogColor_, 1, glm::value_ptr(look.fogColor));
  Vec4 fog(1e9f, 0.0f, 1e9f, 0.0f);
  if (look.fog)
    fog = Vec4(look.fogStart, 1.0f / std::max(look.fogEnd - look.fogStart, 0.01f), 1e9f, 0.0f);
  glUniform4fv(pFog_, 1, glm::value_ptr(fog));
  glBindVertexArray(particleVao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_.id());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.size() * sizeof(ParticleInstance)),
               list.data(), GL_STREAM_DRAW);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(list.size()));
  ++stats.drawCalls;
}

}  // namespace ud::desktop
