#include "app/desktop/SceneRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <thread>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "app/desktop/Sprites.h"
#include "app/desktop/Textures.h"
#include "flight/FollowTargetCamera.h"
#include "flight/HeliRotorController.h"
#include "platform/core/Colliders.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/media/PropGroup.h"
#include "platform/media/Visuals.h"
#include "platform/threads/Threads.h"

namespace ud::desktop {

namespace {

// The mesh shaders come in variants: the features a batch and the quality
// level use are switched on by #defines (F_... below, from the kFeature
// bits), so a software rasterizer, which runs every branch of a shader,
// pays only for what a pixel shows.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iMaterial;  // layer + 1 (0 none), tile, flags
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec2 vUv;
out vec3 vMatUv;  // material uv, layer
out float vHeight;  // above the shape's foot
out float vUpright;  // 1 on walls, 0 on tops
out vec3 vShadow;
flat out int vItemFlags;
void main() {
  vec4 p = vec4(aPos, 1.0);
  vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
  // The inverse transpose of rotation * scale is rotation / scale.
  vec3 c0 = vec3(iRow0.x, iRow1.x, iRow2.x);
  vec3 c1 = vec3(iRow0.y, iRow1.y, iRow2.y);
  vec3 c2 = vec3(iRow0.z, iRow1.z, iRow2.z);
  vec3 squares = max(vec3(dot(c0, c0), dot(c1, c1), dot(c2, c2)), vec3(1e-8));
  vec3 n = aNormal / squares;
  vNormal = vec3(dot(iRow0.xyz, n), dot(iRow1.xyz, n), dot(iRow2.xyz, n));
  vWorld = world;
  vColor = iColor;
  vUv = aUv;
  vItemFlags = int(iMaterial.z + 0.5);
  vMatUv = vec3(0.0);
  vHeight = 0.0;
  vUpright = 0.0;
#ifdef F_MATERIAL
  // Materials lie on the shape in its own scaled units: each face takes the
  // two axes it spans, so windows keep their size on any block.
  vec3 scale = sqrt(squares);
  vec3 sp = aPos * scale;
  vHeight = sp.y + 0.5 * scale.y;
  vec3 an = abs(aNormal);
  vUpright = an.y > 0.5 ? 0.0 : 1.0;
  vec2 uv;
  if ((vItemFlags & 1) == 0)
    uv = aUv * vec2(3.0 * max(scale.x, scale.z), scale.y);
  else if (an.y > 0.5)
    uv = sp.xz;
  else if (an.x > 0.5)
    uv = vec2(sp.z * sign(aNormal.x), -vHeight);
  else
    uv = vec2(-sp.x * sign(aNormal.z), -vHeight);
  vMatUv = vec3(uv / max(iMaterial.y, 0.01), iMaterial.x - 1.0);
#endif
#ifdef F_SHADOWMAP
  vShadow = (uShadowMatrix * vec4(world, 1.0)).xyz;
#else
  vShadow = vec3(0.0);
#endif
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
in vec3 vMatUv;
in float vHeight;
in float vUpright;
in vec3 vShadow;
flat in int vItemFlags;
uniform vec3 uEye;
uniform vec3 uSunDir;  // the way the light travels
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec4 uFog;  // fog start, 1 / fog length, haze start, 1 / haze length
uniform vec4 uSubject;  // what the follow camera films: the helicopter's position, cut-away radius
uniform vec4 uNearShadow;  // the fine square in the wide one's coordinates: centre, scale, bias
uniform float uNight;  // 0 by day, 1 at night: share of windows lit
uniform float uTime;
uniform sampler2D uTexture;
uniform sampler2DArray uMaterials;
uniform sampler2DShadow uShadowMap;
uniform sampler2DShadow uFineShadow;
out vec4 fragColor;
void main() {
#ifdef F_CUT
  if ((vItemFlags & 2) == 0) {
    // Whatever stands between the camera and the helicopter is cut away,
    // in a dithered tube, so the view never shows the inside of a wall.
    vec3 seg = uSubject.xyz - uEye;
    float len = length(seg);
    vec3 dir = seg / max(len, 1e-3);
    vec3 rel = vWorld - uEye;
    float t = dot(rel, dir);
    if (t < len - 2.0) {
      float r = length(rel - dir * t);
      float k = smoothstep(uSubject.w - 1.2, uSubject.w, r);
      vec2 cell = mod(floor(gl_FragCoord.xy), 2.0);
      float dither = 0.25 + 0.5 * abs(cell.x - cell.y);
      if (k < dither) discard;
    }
  }
#endif
  vec4 base = vColor;
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float glow = 0.0;
#ifdef F_SPRITE
  // Painted on: the picture where it is opaque, the colour through its clear parts.
  vec4 picture = texture(uTexture, vUv);
  base.rgb = mix(base.rgb, picture.rgb, picture.a);
#endif
#if defined(F_WATER)
  // Two sets of small waves drifting across each other tilt the normal.
  vec2 w0 = texture(uMaterials, vec3(vMatUv.xy + uTime * vec2(0.021, 0.013), vMatUv.z)).xy;
  vec2 w1 = texture(uMaterials, vec3(vMatUv.xy * 1.7 - uTime * vec2(0.017, -0.011), vMatUv.z)).xy;
  vec2 slope = (w0 + w1 - 1.0) * 1.6;
  n = normalize(vec3(slope.x, 1.0, slope.y));
#elif defined(F_MATERIAL)
  vec4 t = texture(uMaterials, vMatUv);
  // The picture is the surface's shading; the renderer's colour tints it.
  base.rgb *= t.rgb * 1.6;
#ifdef F_WIDE
  // Wide ground: the same picture seen at a larger scale breaks up its repeats.
  float wide = texture(uMaterials, vec3(vMatUv.xy * 0.137 + 0.31, vMatUv.z)).g;
  base.rgb *= 0.5 + 1.0 * wide;
#else
  if ((vItemFlags & 4) != 0) {
    float window = 1.0 - step(0.95, t.a);
    glow = window * step(t.a, uNight * 0.55) * uNight;
    // Darker at the foot of the walls, where the ground meets them.
    base.rgb *= mix(1.0, 0.55 + 0.45 * smoothstep(0.0, 5.0, vHeight), vUpright);
  }
#endif
#endif
  vec3 color = base.rgb;
#ifndef F_UNLIT
  float diffuse = max(dot(n, -uSunDir), 0.0);
  float light = 1.0;
#ifdef F_SHADOWMAP
  // A wide square of the sun's view, and a fine one around what the camera
  // follows, so its own shadow has a clean edge; the fine one where it
  // reaches (it shares the wide one's view and depth).
  vec3 s = vShadow;
  float edge = min(min(s.x, 1.0 - s.x), min(s.y, 1.0 - s.y));
  vec2 ns = (s.xy - uNearShadow.xy) * uNearShadow.z + 0.5;
  if (s.z < 0.998) {
    if (min(min(ns.x, 1.0 - ns.x), min(ns.y, 1.0 - ns.y)) > 0.002)
      light = texture(uFineShadow, vec3(ns, s.z - uNearShadow.w));
    else if (edge > 0.002)
      light = mix(1.0, texture(uShadowMap, vec3(s.xy, s.z - 0.0015)), smoothstep(0.0, 0.08, edge));
  }
#endif
#ifdef F_BLOB
  if (n.y > 0.5) {
    // A soft dark patch on whatever lies under the helicopter.
    float below = uSubject.y - vWorld.y;
    float d = distance(vWorld.xz, uSubject.xz);
    float r = 3.5 + below * 0.08;
    float k = (1.0 - smoothstep(r * 0.35, r, d)) * clamp(1.0 - below / 60.0, 0.0, 1.0);
    light *= 1.0 - 0.75 * k * step(0.3, below);
  }
#endif
  float sky = 0.8 + 0.2 * n.y;
  float occlusion = 1.0 - 0.15 * (1.0 - light);
  color = base.rgb * (uAmbient * sky * occlusion + uSunColor * diffuse * light);
#if defined(F_HIGHLIGHTS) || defined(F_WATER)
  vec3 v = normalize(uEye - vWorld);
  vec3 h = normalize(v - uSunDir);
#ifdef F_WATER
  color += uSunColor * (1.4 * pow(max(dot(n, h), 0.0), 160.0) * step(0.0, diffuse) * light);
  // Water mirrors the sky more the flatter it is seen.
  float fresnel = pow(1.0 - max(dot(n, v), 0.0), 4.0);
  color = mix(color, uFogColor, 0.25 + 0.6 * fresnel);
#else
  color += uSunColor * (0.18 * pow(max(dot(n, h), 0.0), 40.0) * step(0.0, diffuse) * light);
#endif
#endif
#endif
  color += glow * vec3(1.0, 0.82, 0.5);
  float d = distance(vWorld, uEye);
  float f = clamp((d - uFog.x) * uFog.y, 0.0, 1.0);
#ifdef F_HEIGHTFOG
  // Thicker low down: valleys fill with haze, peaks stand out of it.
  f = 1.0 - exp(-3.0 * f * f);
  f *= mix(1.0, 0.55, clamp(vWorld.y / 120.0, 0.0, 1.0));
  f /= 0.95;
#endif
  float fog = max(clamp(f, 0.0, 1.0), clamp((d - uFog.z) * uFog.w, 0.0, 1.0));
  fragColor = vec4(mix(color, uFogColor, fog), base.a);
}
)";

// Shadow casters, depth only, from the sun.
const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;
uniform mat4 uViewProj;
void main() {
  vec4 p = vec4(aPos, 1.0);
  gl_Position = uViewProj * vec4(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p), 1.0);
}
)";
const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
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
uniform vec3 uFogColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uFlags;  // 1 sun glow, 2 clouds
uniform float uTime;
uniform float uCloudLayer;
uniform sampler2DArray uMaterials;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vDir);
  vec3 color;
  if (dir.y >= 0.0)
    color = mix(uHorizon, uTop, sqrt(dir.y));
  else
    color = mix(uHorizon, uGround, clamp(-dir.y * 6.0, 0.0, 1.0));
  float s = max(dot(dir, -uSunDir), 0.0);
  float disc = smoothstep(0.9986, 0.9992, s);
  if ((uFlags & 2) != 0 && dir.y > 0.01) {
    // A deck of clouds far overhead, drifting, thinning toward the horizon.
    vec2 uv = dir.xz / (dir.y + 0.08) * 0.35 + uTime * vec2(0.0016, 0.0007);
    vec4 c = texture(uMaterials, vec3(uv, uCloudLayer));
    float cover = c.a * smoothstep(0.01, 0.25, dir.y);
    vec3 lit = mix(uHorizon, vec3(1.0), 0.6) * (0.55 + 0.45 * c.r) +
               uSunColor * 0.25 * pow(s, 8.0);
    color = mix(color, lit, cover * 0.9);
    disc *= 1.0 - cover;
  }
  color += uSunColor * disc * 0.9;
  if ((uFlags & 1) != 0) color += uSunColor * pow(s, 64.0) * 0.25;
  // Low down the sky meets the fog the world fades into.
  color = mix(color, uFogColor, (1.0 - smoothstep(0.0, 0.12, abs(dir.y))) * 0.85);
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
constexpr std::uint32_t kMaterialBit = 1u << 9;  // drawn from the material array
constexpr std::uint32_t kWaterBit = 1u << 10;    // a material batch of water
constexpr std::uint32_t kWideBit = 1u << 11;     // a material batch of wide ground
constexpr std::uint32_t kFarBit = 1u << 8;       // the coarse level of detail
constexpr std::uint32_t kMovingBit = 1u << 13;   // a shadow caster drawn every frame (drawKey only)
constexpr std::uint32_t kCutBit = 1u << 12;      // this camera cuts into it (drawKey only)
constexpr int kTextureShift = 16;

// Mesh shader features (the F_... defines), in the order of kFeatureNames.
constexpr int kFeatureUnlit = 1, kFeatureSprite = 2, kFeatureMaterial = 4, kFeatureHighlights = 8,
              kFeatureHeightFog = 16, kFeatureShadowMap = 32, kFeatureBlob = 64, kFeatureCut = 128,
              kFeatureWater = 256, kFeatureWide = 512;
constexpr const char* kFeatureNames[] = {"F_UNLIT",     "F_SPRITE",    "F_MATERIAL", "F_HIGHLIGHTS",
                                         "F_HEIGHTFOG", "F_SHADOWMAP", "F_BLOB",     "F_CUT",
                                         "F_WATER",     "F_WIDE"};

// Per instance flags the shaders read (Instance::material[2]).
constexpr int kItemPlanar = 1;  // the material lies flat on the faces (boxes, planes)
constexpr int kItemKeep = 2;    // part of the focus: never cut away
constexpr int kItemFacade = 4;

constexpr int kMaterialSize = 256;
constexpr int kShadowSize = 1024;
// The fine square's side in texels, in a map of its own (a software
// rasterizer copies depth slowly, and clears only part of a map slowly).
constexpr int kFineSize = 512;
// The shadow map covers at least this far around the focus (half the side
// of its square); the square steps after the focus once it is kShadowStep
// from the square's centre.
constexpr float kShadowReach = 110.0f;
constexpr float kShadowStep = 25.0f;
// The fine square around what the camera follows (half its side, at least:
// it grows in steps to hold all of the focus, a load on its rope too). At
// 10 the helicopter with its rotor or the plane with its wings fit, at 4 cm
// a texel.
constexpr float kNearShadowReach = 10.0f;
constexpr float kNearShadowGrowth = 4.0f;
// Its depth bias (1 is the map's 800 m of depth): far less than the wide
// square's, whose texels are ten times larger.
constexpr float kNearShadowBias = 0.0001f;
constexpr float kCutAwayRadius = 3.2f;

std::uint32_t meshOf(std::uint32_t key) {
  return key & 0xffu;
}
std::uint16_t textureOf(std::uint32_t key) {
  return static_cast<std::uint16_t>((key >> kTextureShift) & 0x1fffu);
}

bool planar(MeshKind k) {
  return k == MeshKind::Box || k == MeshKind::Plane || k == MeshKind::Quad || k == MeshKind::Wedge;
}

// What the follow camera films when it rides at `target`: the object whose
// body carries the target (the helicopter, with its cage and tank), else the
// target itself.
const GameObject& filmedWhole(const GameObject& target) {
  for (const GameObject* o = &target; o; o = o->parent())
    if (o->getComponent<Rigidbody>()) return *o;
  return target;
}

float luminance(Vec3 c) {
  return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z;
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

// An instance's placement (its three rows) back as a matrix.
Mat4 placement(const float* row0, const float* row1, const float* row2) {
  Mat4 m(1.0f);
  for (int i = 0; i < 4; ++i) {
    m[i][0] = row0[i];
    m[i][1] = row1[i];
    m[i][2] = row2[i];
  }
  return m;
}

Vec3 rgb(const Vec4& c) {
  return Vec3(c);
}

// One draw of `count` instances of a shape from the instance buffer,
// starting at instance `first`: the per-instance attributes (locations 3 to
// 7, a vec4 each) point there.
void drawInstances(const MeshLibrary::Range& range, std::size_t first, std::size_t count,
                   std::size_t stride) {
  const std::size_t base = first * stride;
  for (GLuint a = 0; a < 5; ++a)
    glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<void*>(base + a * 16));
  glDrawElementsInstanced(GL_TRIANGLES, range.count, GL_UNSIGNED_INT,
                          reinterpret_cast<void*>(range.firstIndexBytes),
                          static_cast<GLsizei>(count));
}

}  // namespace

QualitySettings qualitySettings(int level) {
  switch (std::clamp(level, 0, 2)) {
    case 0:
      return {0, 300.0f, false, false, false, 0.5f, false};
    case 1:
      return {2, 600.0f, false, true, false, 0.8f, false};
    default:
      return {4, 1e9f, true, true, true, 1.0f, true};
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
  float night = 0.0f;  // how dark the sky is: the share of windows lit
};

namespace {

using MaterialPictures = std::vector<std::vector<std::uint8_t>>;

// Painting takes about 120 ms of CPU, shared out among a few threads. Its
// mipmaps are made here too: llvmpipe takes over 100 ms for
// glGenerateMipmap on the array. Started after the window's first frame (or
// at a first frame that films): painting beside the window's start slowed
// the start through the memory it takes.
std::future<MaterialPictures> paintMaterialsAside() {
  return std::async(kHaveThreads ? std::launch::async : std::launch::deferred, [] {
    MaterialPictures levels;
    levels.push_back(paintMaterials(
        kMaterialSize, static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u))));
    for (int size = kMaterialSize; size > 1; size /= 2)
      levels.push_back(halvePictures(levels.back(), size, kMaterialLayers));
    return levels;
  });
}

}  // namespace

SceneRenderer::SceneRenderer(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {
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
  for (GLuint a = 3; a <= 7; ++a) {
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

  cloudSampler_ = gl::makeSampler();
  const GLuint cs = cloudSampler_.id();
  glSamplerParameteri(cs, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glSamplerParameteri(cs, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(cs, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(cs, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

void SceneRenderer::prepare() {
  compilePrograms();
  // Without threads nothing paints aside: the frame after the first (still
  // the splash) paints them.
  uploadMaterials(!kHaveThreads);
}

void SceneRenderer::compilePrograms() {
  if (depthProgram_) return;
  depthProgram_ = gl::makeProgram("shadow", kDepthVertex, kDepthFragment);
  skyProgram_ = gl::makeProgram("sky", kSkyVertex, kSkyFragment);
  particleProgram_ = gl::makeProgram("particles", kParticleVertex, kParticleFragment);
  dViewProj_ = gl::uniform(depthProgram_, "uViewProj");
  const gl::Program& s = skyProgram_;
  sInvViewProj_ = gl::uniform(s, "uInvViewProj");
  sEye_ = gl::uniform(s, "uEye");
  sTop_ = gl::uniform(s, "uTop");
  sHorizon_ = gl::uniform(s, "uHorizon");
  sGround_ = gl::uniform(s, "uGround");
  sSunDir_ = gl::uniform(s, "uSunDir");
  sSunColor_ = gl::uniform(s, "uSunColor");
  sFlags_ = gl::uniform(s, "uFlags");
  sFogColor_ = gl::uniform(s, "uFogColor");
  sTime_ = gl::uniform(s, "uTime");
  sCloudLayer_ = gl::uniform(s, "uCloudLayer");
  sMaterials_ = gl::uniform(s, "uMaterials");
  const gl::Program& p = particleProgram_;
  pViewProj_ = gl::uniform(p, "uViewProj");
  pRight_ = gl::uniform(p, "uRight");
  pUp_ = gl::uniform(p, "uUp");
  pForward_ = gl::uniform(p, "uForward");
  pEye_ = gl::uniform(p, "uEye");
  pFogColor_ = gl::uniform(p, "uFogColor");
  pFog_ = gl::uniform(p, "uFog");

  // The variants the first frames need, so they are ready when it draws.
  for (int f : {kFeatureMaterial, kFeatureMaterial | kFeatureWide, 0}) meshProgram(f);
}

SceneRenderer::MeshProgram& SceneRenderer::meshProgram(int features) {
  auto& slot = meshPrograms_[features];
  if (slot) return *slot;
  std::string defines;
  for (int i = 0; i < static_cast<int>(std::size(kFeatureNames)); ++i)
    if (features & (1 << i)) defines += std::string("#define ") + kFeatureNames[i] + "\n";
  slot = std::make_unique<MeshProgram>();
  MeshProgram& p = *slot;
  p.program = gl::makeProgram("mesh", defines + kMeshVertex, defines + kMeshFragment);
  const gl::Program& m = p.program;
  p.viewProj = gl::uniform(m, "uViewProj");
  p.eye = gl::uniform(m, "uEye");
  p.sunDir = gl::uniform(m, "uSunDir");
  p.sunColor = gl::uniform(m, "uSunColor");
  p.ambient = gl::uniform(m, "uAmbient");
  p.fogColor = gl::uniform(m, "uFogColor");
  p.fog = gl::uniform(m, "uFog");
  p.shadowMatrix = gl::uniform(m, "uShadowMatrix");
  p.subject = gl::uniform(m, "uSubject");
  p.nearShadow = gl::uniform(m, "uNearShadow");
  p.night = gl::uniform(m, "uNight");
  p.time = gl::uniform(m, "uTime");
  glUseProgram(m.id());
  glUniform1i(gl::uniform(m, "uTexture"), 0);
  glUniform1i(gl::uniform(m, "uMaterials"), 1);
  glUniform1i(gl::uniform(m, "uShadowMap"), 2);
  glUniform1i(gl::uniform(m, "uFineShadow"), 3);
  return p;
}

void SceneRenderer::useMeshProgram(int features) {
  MeshProgram& p = meshProgram(features);
  glUseProgram(p.program.id());
  if (p.stamp == frameUniforms_.stamp) return;
  p.stamp = frameUniforms_.stamp;
  const FrameUniforms& u = frameUniforms_;
  glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(u.viewProj));
  glUniform3fv(p.eye, 1, glm::value_ptr(u.eye));
  glUniform3fv(p.sunDir, 1, glm::value_ptr(u.sunDir));
  glUniform3fv(p.sunColor, 1, glm::value_ptr(u.sunColor));
  glUniform3fv(p.ambient, 1, glm::value_ptr(u.ambient));
  glUniform3fv(p.fogColor, 1, glm::value_ptr(u.fogColor));
  glUniform4fv(p.fog, 1, glm::value_ptr(u.fog));
  glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix_));
  glUniform4fv(p.subject, 1, glm::value_ptr(u.subject));
  glUniform4fv(p.nearShadow, 1, glm::value_ptr(nearShadow_));
  glUniform1f(p.night, u.night);
  glUniform1f(p.time, time_);
}

void SceneRenderer::uploadMaterials(bool wait) {
  if (materials_) return;
  if (!painting_.valid()) painting_ = paintMaterialsAside();
  if (!wait && painting_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  const MaterialPictures levels = painting_.get();
  materials_ = gl::makeTexture();
  glBindTexture(GL_TEXTURE_2D_ARRAY, materials_.id());
  int size = kMaterialSize;
  for (std::size_t level = 0; level < levels.size(); ++level, size = std::max(size / 2, 1))
    glTexImage3D(GL_TEXTURE_2D_ARRAY, static_cast<GLint>(level), GL_RGBA8, size, size,
                 kMaterialLayers, 0, GL_RGBA, GL_UNSIGNED_BYTE, levels[level].data());
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
}

namespace {

// A square depth texture `size` texels wide, sampled with comparison, and
// the framebuffer that draws into it; empty when the GPU refuses one.
void makeShadowTarget(gl::Texture& depth, gl::Framebuffer& target, int size) {
  depth = gl::makeTexture();
  glBindTexture(GL_TEXTURE_2D, depth.id());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  target = gl::makeFramebuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, target.id());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth.id(), 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    target.reset();
    depth.reset();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// FNV-1a over bytes, continuing from `h`.
std::uint64_t hashBytes(std::uint64_t h, const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

}  // namespace

void SceneRenderer::ensureShadowMap() {
  if (shadowFrame_ || shadowFailed_) return;
  makeShadowTarget(stillDepth_, shadowStill_, kShadowSize);
  makeShadowTarget(fineDepth_, shadowFine_, kFineSize);
  makeShadowTarget(shadowDepth_, shadowFrame_, kShadowSize);
  if (!shadowStill_ || !shadowFine_ || !shadowFrame_) {
    logError("renderer: no shadow map on this GPU (drawn without)");
    shadowStill_.reset();
    shadowFine_.reset();
    shadowFrame_.reset();
    shadowFailed_ = true;
  }
}

SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::sceneChanged() {
  particles_.clear();
  lastEyes_.clear();
  shadowCentered_ = false;
  stillHash_ = 0;
  casterHashes_.clear();
  movers_.clear();
}

std::uint16_t SceneRenderer::textureIndex(const std::string& sprite) {
  if (sprite.empty()) return 0;
  auto it = textureByName_.find(sprite);
  if (it != textureByName_.end()) return it->second;
  std::uint16_t index = 0;
  const Result<Pixels> loaded =
      textures_.size() < 0x1fff ? loadSprite(assetsDir_, sprite) : fail("too many textures");
  if (loaded) {
    const Pixels& px = *loaded;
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
    logError("renderer: no texture \"" + sprite + "\": " + loaded.error().message());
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
  focus_ = nullptr;
  shadowSubject_ = nullptr;
  const ClassInfo* meshInfo = &classInfoOf<MeshRenderer>();
  const ClassInfo* propInfo = &classInfoOf<PropGroup>();
  const ClassInfo* cameraInfo = &classInfoOf<Camera>();
  const ClassInfo* particleInfo = &classInfoOf<ParticleSystem>();
  const ClassInfo* lightInfo = &classInfoOf<Light>();
  const ClassInfo* environmentInfo = &classInfoOf<Environment>();
  const ClassInfo* rotorInfo = &classInfoOf<HeliRotorController>();
  const ClassInfo* bodyInfo = &classInfoOf<Rigidbody>();
  std::vector<const GameObject*> bodies;
  if (FollowTargetCamera* follow = FollowTargetCamera::Instance.get())
    if (follow->enabled() && follow->gameObject().activeInHierarchy())
      if (GameObject* target = follow->Target.get()) {
        // The target is where the camera rides, behind and above the
        // helicopter; the cut-away and the shadows go by the helicopter
        // itself, and the cut-away spares all of it.
        focus_ = &filmedWhole(*target);
        subjectPosition_ = focus_->position();
      }

  // One walk over the shown tree finds everything this frame draws.
  auto visit = [&](auto& self, GameObject& o, bool inFocus) -> void {
    if (!o.activeInHierarchy() || o.markedForDestroy()) return;
    inFocus = inFocus || &o == focus_;
    for (const auto& up : o.components()) {
      Component* c = up.get();
      if (!c->enabled()) continue;
      const ClassInfo* info = &c->classInfo();
      if (info == meshInfo) {
        auto* r = static_cast<MeshRenderer*>(c);
        if (r->color.w <= 0.0f) continue;
        // Far from every camera of the last frame: not even looked at (the
        // map holds every level's buildings; most lie out of reach).
        Mat4 m = o.localToWorld();
        const float s =
            std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
        if (!inFocus && !nearLastCameras(Vec3(m[3]), s)) continue;
        addMesh({r->mesh, r->color, r->texture.name, r->emissive, r->castShadow}, m, s, inFocus, r,
                o);
      } else if (info == propInfo) {
        for (const PropGroup::Shape& shape : static_cast<PropGroup*>(c)->shapes()) {
          const PropPart& part = *shape.part;
          if (part.color.w <= 0.0f) continue;
          if (!inFocus && !nearLastCameras(Vec3(shape.world[3]), shape.size)) continue;
          addMesh({part.mesh, part.color, part.texture.name, part.emissive, part.castShadow},
                  shape.world, shape.size, inFocus, &shape, o);
        }
      } else if (info == particleInfo) {
        liveParticles_.push_back(static_cast<ParticleSystem*>(c));
      } else if (info == cameraInfo) {
        cameras_.push_back(static_cast<Camera*>(c));
      } else if (info == lightInfo) {
        if (!light_) light_ = static_cast<Light*>(c);
      } else if (info == environmentInfo) {
        if (!environment_) environment_ = static_cast<Environment*>(c);
      } else if (info == rotorInfo) {
        const auto* rotor = static_cast<HeliRotorController*>(c);
        addRotorDisc(o, rotor->RotarSpeed(), static_cast<int>(rotor->RotateAxis), inFocus);
      } else if (info == bodyInfo) {
        bodies.push_back(&o);
      }
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) self(self, *o.child(i), inFocus);
  };
  for (GameObject* root : engine.roots()) visit(visit, *root, false);
  std::stable_sort(cameras_.begin(), cameras_.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

  // The fine shadow square goes around the focus; without one (a helicopter
  // waiting on its pad, a plane that carries its own camera) around the
  // body nearest the first camera, if one is near.
  shadowSubject_ = focus_;
  if (!shadowSubject_ && !cameras_.empty()) {
    const Vec3 eye = cameras_.front()->gameObject().position();
    float nearest = 60.0f;
    for (const GameObject* b : bodies)
      if (const float d = glm::distance(b->position(), eye); d < nearest) {
        nearest = d;
        shadowSubject_ = b;
      }
  }
}

void SceneRenderer::addMesh(const MeshLook& r, const Mat4& m, float s, bool inFocus,
                            const void* source, const GameObject& o) {
  MeshKind kind;
  if (!meshKindFor(r.mesh, kind)) {
    if (!reportedMeshes_[r.mesh])
      logError("renderer: unknown mesh \"" + r.mesh + "\" on " + o.path() + " (drawn as a box)");
    reportedMeshes_[r.mesh] = true;
    kind = MeshKind::Box;
  }
  Item it{};
  std::uint32_t key = static_cast<std::uint32_t>(kind);
  const Material material = materialFor(r.texture);
  int itemFlags = (planar(kind) ? kItemPlanar : 0) | (inFocus ? kItemKeep : 0);
  if (material != Material::None) {
    key |= kMaterialBit;
    const MaterialLook& look = materialLook(material);
    if (look.facade) itemFlags |= kItemFacade;
    // Ground and hills are also varied at a larger scale.
    if (material == Material::Water) key |= kWaterBit;
    if (material == Material::Grass || material == Material::Hillside) key |= kWideBit;
    it.data.material[0] = static_cast<float>(material);
    it.data.material[1] = look.tile;
  } else {
    key |= static_cast<std::uint32_t>(textureIndex(r.texture)) << kTextureShift;
  }
  it.data.material[2] = static_cast<float>(itemFlags);
  if (r.emissive) key |= kEmissiveBit;
  if (r.color.w < 0.999f) key |= kTransparentBit;
  if (doubleSided(kind) || glm::determinant(glm::mat3(m)) < 0.0f) key |= kNoCullBit;
  it.key = key;
  for (int i = 0; i < 4; ++i) {
    it.data.row0[i] = m[i][0];
    it.data.row1[i] = m[i][1];
    it.data.row2[i] = m[i][2];
  }
  it.data.color[0] = r.color.x;
  it.data.color[1] = r.color.y;
  it.data.color[2] = r.color.z;
  it.data.color[3] = r.color.w;
  it.center = Vec3(m[3]);
  it.radius = meshes_.range(kind).radius * s;
  it.source = source;
  it.castShadow = r.castShadow && r.color.w >= 0.5f && !r.emissive;
  items_.push_back(it);
}

bool SceneRenderer::nearLastCameras(Vec3 center, float scale) const {
  if (lastEyes_.empty()) return true;
  // Every shape fits its unit cube: within 0.87 of its centre, times its scale;
  // a camera that moves this frame moves far less than the margin.
  for (const Vec4& e : lastEyes_) {
    const float reach = e.w + 0.87f * scale + 60.0f;
    const Vec3 d = center - Vec3(e);
    if (glm::dot(d, d) < reach * reach) return true;
  }
  return false;
}

// A rotor turning faster than the eye follows shows as a faint disc where
// its blades sweep, darker the faster it spins.
void SceneRenderer::addRotorDisc(const GameObject& rotor, float degreesPerSecond, int axis,
                                 bool keep) {
  const float strength = std::clamp((degreesPerSecond - 200.0f) / 1200.0f, 0.0f, 1.0f);
  if (strength <= 0.0f) return;
  // The sweep: the farthest reach of the rotor's parts across its axis.
  float reach = 0.0f;
  for (std::size_t i = 0; i < rotor.childCount(); ++i) {
    const GameObject& part = *rotor.child(i);
    Vec3 s = part.localScale(), p = part.localPosition();
    s[axis] = 0.0f;
    p[axis] = 0.0f;
    reach = std::max(reach, glm::length(p) + 0.5f * std::max({s.x, s.y, s.z}));
  }
  if (reach <= 0.0f) return;
  // A flat cylinder across the axis (its own axis is Y).
  Mat4 m = rotor.localToWorld();
  if (axis == 0) m = m * glm::mat4_cast(glm::angleAxis(kPi / 2, Vec3(0, 0, 1)));
  if (axis == 2) m = m * glm::mat4_cast(glm::angleAxis(kPi / 2, Vec3(1, 0, 0)));
  m = m * glm::scale(Mat4(1.0f), Vec3(2.0f * reach, 0.02f, 2.0f * reach));
  Item it{};
  it.key = static_cast<std::uint32_t>(MeshKind::Cylinder) | kTransparentBit | kNoCullBit;
  for (int i = 0; i < 4; ++i) {
    it.data.row0[i] = m[i][0];
    it.data.row1[i] = m[i][1];
    it.data.row2[i] = m[i][2];
  }
  const float grey = 0.12f;
  it.data.color[0] = it.data.color[1] = it.data.color[2] = grey;
  it.data.color[3] = 0.1f + 0.22f * strength;
  it.data.material[2] = static_cast<float>(keep ? kItemKeep : 0);
  it.center = Vec3(m[3]);
  it.radius = reach * 1.5f;
  it.source = &rotor;
  it.castShadow = false;
  items_.push_back(it);
}

void SceneRenderer::draw(Engine& engine, int width, int height, int quality, FrameStats& stats) {
  const QualitySettings q = qualitySettings(quality);
  // The shaders' clock is a float: still a quarter-millisecond step after an hour of play.
  time_ = static_cast<float>(engine.time().gameTime);
  gather(engine);
  // A camera that jumped (a level's start, a cutscene) may see what the
  // last frame's reach left out: look again from where the cameras are now.
  bool jumped = cameras_.size() != lastEyes_.size();
  for (std::size_t i = 0; !jumped && i < cameras_.size(); ++i)
    jumped = glm::distance(cameras_[i]->gameObject().position(), Vec3(lastEyes_[i])) > 50.0f;
  if (jumped && !lastEyes_.empty()) {
    lastEyes_.clear();
    gather(engine);
  }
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
  // Windows light up as the sky darkens: none by day, some at dusk, many at night.
  const float top = luminance(look.skyTop);
  look.night = std::clamp((0.33f - top) / 0.28f, 0.0f, 1.0f);
  look.night = look.night * look.night * (3.0f - 2.0f * look.night);

  // Nothing needs the shaders or the materials until a camera films.
  if (!cameras_.empty()) {
    compilePrograms();
    uploadMaterials(true);
  }
  shadowReady_ = false;
  if (q.shadowMap && !cameras_.empty() && !shadowFailed_) drawShadowMap(look, stats);

  glViewport(0, 0, width, height);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  if (cameras_.empty()) {
    // Nothing films: the screen shows the sky colour.
    glClearColor(look.skyHorizon.x, look.skyHorizon.y, look.skyHorizon.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  lastEyes_.clear();
  for (const Camera* cam : cameras_)
    lastEyes_.push_back(
        Vec4(cam->gameObject().position(), std::max(std::min(cam->farClip, q.drawDistance), 1.0f)));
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

// The sun's view of a square around the focus (or ahead of the first
// camera), depth only, from the coarse shapes. The square follows the focus
// in steps, its texels on a fixed grid, so shadow edges do not crawl; what
// stands still is drawn only when the square steps or something in it
// changes (into its own map), and a frame with moving casters starts from a
// copy of that and adds them. Beside it, every frame, a fine square around
// what the camera follows, from the fine shapes: all of the focus, and
// everything else that stands in its column of sunlight, so its own shadow
// and those around it agree.
void SceneRenderer::drawShadowMap(const Look& look, FrameStats& stats) {
  ensureShadowMap();
  if (!shadowFrame_) return;
  Vec3 center = subjectPosition_;
  if (!focus_) {
    const GameObject& o = cameras_.front()->gameObject();
    center = o.position() + rotate(o.rotation(), Vec3(0, 0, 1)) * (kShadowReach * 0.6f);
  }
  if (!shadowCentered_ || glm::distance(center, shadowCenter_) > kShadowStep) {
    shadowCenter_ = center;
    shadowCentered_ = true;
  }
  const float reach = kShadowReach + kShadowStep;
  const Vec3 dir = glm::normalize(look.sunDir);
  const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const float back = 500.0f;
  const Mat4 view = glm::lookAtLH(shadowCenter_ - dir * back, shadowCenter_, up);
  // Moved so that the world's origin falls on a texel corner: a square that
  // moves then keeps its texels on the same grid.
  auto square = [&](float left, float bottom, float half, int size) {
    Mat4 proj = glm::orthoLH_NO(left, left + 2.0f * half, bottom, bottom + 2.0f * half, 1.0f,
                                back + 300.0f);
    const Vec4 o = proj * view * Vec4(0, 0, 0, 1);
    const float texels = 0.5f * static_cast<float>(size);
    const Vec2 texel(o.x * texels, o.y * texels);
    const Vec2 snap = (glm::round(texel) - texel) / texels;
    proj[3][0] += snap.x;
    proj[3][1] += snap.y;
    return proj * view;
  };
  const Mat4 viewProj = square(-reach, -reach, reach, kShadowSize);
  const Planes planes(viewProj);

  const GameObject* subject = shadowSubject_;
  Mat4 nearViewProj(1.0f);
  Vec2 fineCentre(0.0f);
  float fineHalf = 0.0f;
  if (subject) {
    const Vec3 at = Vec3(view * Vec4(subject->position(), 1.0f));
    float half = kNearShadowReach;
    for (const Item& it : items_)
      if (it.castShadow && (static_cast<int>(it.data.material[2]) & kItemKeep) != 0) {
        const Vec2 d = glm::abs(Vec2(view * Vec4(it.center, 1.0f)) - Vec2(at));
        half = std::max(half, std::max(d.x, d.y) + it.radius);
      }
    half = kNearShadowReach +
           std::ceil((half - kNearShadowReach) / kNearShadowGrowth) * kNearShadowGrowth;
    nearViewProj = square(at.x - half, at.y - half, half, kFineSize);
    fineCentre = Vec2(at);
    fineHalf = half * 0.99f;  // clear of the fine map's last texels
  }
  // Whatever moves wholly inside the fine square shades only what the fine
  // map covers: it need not move in the wide one (a free flight's plane).
  auto withinFine = [&](const Item& it) {
    const Vec2 d = glm::abs(Vec2(view * Vec4(it.center, 1.0f)) - fineCentre);
    return std::max(d.x, d.y) + it.radius <= fineHalf;
  };
  const Planes nearPlanes(nearViewProj);

  // The focus casts into the fine square only, which holds all of it.
  // Moving: whatever was seen to move before (kept among the moving until
  // the scene changes). Still: the rest; the hash of the square and of their
  // placements tells when to draw them again.
  casters_.clear();
  nearCasters_.clear();
  std::uint64_t hash = hashBytes(0xcbf29ce484222325ull, &viewProj, sizeof viewProj);
  for (Item& it : items_) {
    if (!it.castShadow) continue;
    if (subject && nearPlanes.sees(it.center, it.radius)) nearCasters_.push_back(&it);
    const bool inFocus = (static_cast<int>(it.data.material[2]) & kItemKeep) != 0;
    if ((inFocus && subject) || !planes.sees(it.center, it.radius)) continue;
    it.drawKey = meshOf(it.key) | kFarBit;
    const std::uint64_t h = hashBytes(hashBytes(0xcbf29ce484222325ull, &it.data, sizeof(Instance)),
                                      &it.key, sizeof it.key);
    auto [last, fresh] = casterHashes_.try_emplace(it.source, h);
    if (!fresh && last->second != h) {
      movers_.insert(it.source);
      last->second = h;
    }
    const bool moving = inFocus || movers_.count(it.source) != 0;
    if (moving && subject && withinFine(it)) continue;
    if (moving)
      it.drawKey |= kMovingBit;
    else
      hash += h;  // in any order
    casters_.push_back(&it);
  }
  std::sort(casters_.begin(), casters_.end(),
            [](const Item* a, const Item* b) { return a->drawKey < b->drawKey; });
  std::sort(nearCasters_.begin(), nearCasters_.end(),
            [](const Item* a, const Item* b) { return meshOf(a->key) < meshOf(b->key); });
  std::size_t still = 0;
  while (still < casters_.size() && (casters_[still]->drawKey & kMovingBit) == 0) ++still;
  upload_.clear();
  for (const Item* it : casters_) upload_.push_back(it->data);
  for (const Item* it : nearCasters_) upload_.push_back(it->data);

  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glViewport(0, 0, kShadowSize, kShadowSize);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(depthProgram_.id());
  glUniformMatrix4fv(dViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
  glBindVertexArray(meshVao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.id());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload_.size() * sizeof(Instance)),
               upload_.data(), GL_STREAM_DRAW);
  // Runs of one shape, from upload_'s entry `first` on.
  auto drawRuns = [&](const std::vector<Item*>& list, std::size_t from, std::size_t to,
                      std::size_t first, int lod) {
    std::size_t i = from;
    while (i < to) {
      const std::uint32_t mesh = meshOf(list[i]->key);
      std::size_t j = i + 1;
      while (j < to && meshOf(list[j]->key) == mesh) ++j;
      drawInstances(meshes_.range(static_cast<MeshKind>(mesh), lod), first + i, j - i,
                    sizeof(Instance));
      ++stats.drawCalls;
      i = j;
    }
  };
  if (hash != stillHash_) {
    stillHash_ = hash;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowStill_.id());
    glClear(GL_DEPTH_BUFFER_BIT);
    drawRuns(casters_, 0, still, 0, 1);
  }
  if (still < casters_.size()) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, shadowStill_.id());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFrame_.id());
    glBlitFramebuffer(0, 0, kShadowSize, kShadowSize, 0, 0, kShadowSize, kShadowSize,
                      GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFrame_.id());
    drawRuns(casters_, still, casters_.size(), 0, 1);
    ++stats.drawCalls;  // the copy
    shadowSampled_ = shadowDepth_.id();
  } else {
    shadowSampled_ = stillDepth_.id();
  }
  // The fine square, every frame there is a subject.
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFine_.id());
  glViewport(0, 0, kFineSize, kFineSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  if (subject) {
    glUniformMatrix4fv(dViewProj_, 1, GL_FALSE, glm::value_ptr(nearViewProj));
    drawRuns(nearCasters_, 0, nearCasters_.size(), casters_.size(), 0);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  // From world to the map's texture coordinates and depth; the fine square
  // shares the view and the depth, so its coordinates follow from these.
  const Mat4 toTexture =
      glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
  shadowMatrix_ = toTexture * viewProj;
  nearShadow_ = Vec4(-1e4f, -1e4f, 1.0f, kNearShadowBias);  // nowhere
  if (subject) {
    const Mat4 back2world = glm::inverse(nearViewProj);
    const Vec4 middle = shadowMatrix_ * back2world * Vec4(0, 0, 0, 1);
    const Vec4 corner = shadowMatrix_ * back2world * Vec4(1, 1, 0, 1);
    nearShadow_ = Vec4(middle.x, middle.y, 0.5f / (corner.x - middle.x), kNearShadowBias);
  }
  shadowReady_ = true;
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
  // The follow camera's own view cuts away what stands between it and the
  // helicopter; only the shapes near that line pay for the test per pixel.
  const bool following = focus_ && FollowTargetCamera::Instance.get() &&
                         &FollowTargetCamera::Instance.get()->gameObject() == &o;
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
      if (following && (static_cast<int>(it.data.material[2]) & kItemKeep) == 0 &&
          cutAwayReaches(static_cast<MeshKind>(meshOf(it.key)),
                         placement(it.data.row0, it.data.row1, it.data.row2), eye, subjectPosition_,
                         kCutAwayRadius))
        it.drawKey |= kCutBit;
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

  int features = 0;
  if (q.highlights) features |= kFeatureHighlights;
  if (q.heightFog) features |= kFeatureHeightFog;
  if (shadowReady_) features |= kFeatureShadowMap;
  if (focus_ && !shadowReady_) features |= kFeatureBlob;

  FrameUniforms& u = frameUniforms_;
  ++u.stamp;
  u.viewProj = viewProj;
  u.eye = eye;
  u.sunDir = look.sunDir;
  u.sunColor = look.sunColor;
  u.ambient = look.ambient;
  u.fogColor = look.fogColor;
  u.fog = fog;
  u.subject = Vec4(subjectPosition_, kCutAwayRadius);
  u.night = look.night;
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D_ARRAY, materials_.id());
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, shadowReady_ ? shadowSampled_ : 0);
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, shadowReady_ ? fineDepth_.id() : 0);
  glActiveTexture(GL_TEXTURE0);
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
        int f = features;
        if (key & kEmissiveBit) f = (f & kFeatureHeightFog) | kFeatureUnlit;  // no light, no shadow
        if (key & kCutBit) f |= kFeatureCut;
        if (key & kMaterialBit) f |= kFeatureMaterial;
        if (key & kWaterBit) f |= kFeatureWater;
        if (key & kWideBit) f |= kFeatureWide;
        if (tex) {
          f |= kFeatureSprite;
          glActiveTexture(GL_TEXTURE0);
          glBindTexture(GL_TEXTURE_2D, textures_[tex].id());
        }
        useMeshProgram(f);
        if (key & kNoCullBit)
          glDisable(GL_CULL_FACE);
        else
          glEnable(GL_CULL_FACE);
        drawInstances(range, i, j - i, sizeof(Instance));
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
  glBindVertexArray(meshVao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.id());
  drawBatches(true);

  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  glActiveTexture(GL_TEXTURE0);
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
  glUniform3fv(sFogColor_, 1, glm::value_ptr(look.fogColor));
  glUniform1i(sFlags_, (q.sunDisc ? 1 : 0) | (materials_ ? 2 : 0));
  glUniform1f(sTime_, time_);
  glUniform1f(sCloudLayer_, static_cast<float>(static_cast<int>(Material::Clouds) - 1));
  glUniform1i(sMaterials_, 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D_ARRAY, materials_.id());
  glBindSampler(1, cloudSampler_.id());
  glActiveTexture(GL_TEXTURE0);
  // Behind everything: only where no mesh wrote depth. The strip winds the
  // other way from the meshes, so culling stays off for it.
  glDisable(GL_CULL_FACE);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glBindVertexArray(skyVao_.id());
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindSampler(1, 0);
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
