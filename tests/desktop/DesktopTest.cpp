// The window's pieces that need no display: screenshots as PNG, the shapes
// built in code, the built-in sprites, the painted materials and the key
// names.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PngRead.h"
#include "app/desktop/Batch2D.h"
#include "app/desktop/Device.h"
#include "app/desktop/Input.h"
#include "app/desktop/Meshes.h"
#include "app/desktop/MixerAudio.h"
#include "app/desktop/Png.h"
#include "app/desktop/Sprites.h"
#include "app/desktop/Textures.h"
#include "platform/core/Engine.h"
#include "platform/widgets/WidgetSystem.h"

namespace ud::desktop {
namespace {

std::vector<std::uint8_t> picture(int w, int h, int kind) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w * h * 3));
  std::uint32_t noise = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        noise = noise * 1664525u + 1013904223u;
        const std::uint8_t v = kind == 0   ? 90                                      // flat
                               : kind == 1 ? static_cast<std::uint8_t>(y * 255 / h)  // sky gradient
                                           : static_cast<std::uint8_t>(noise >> 24);  // noise
        rgb[static_cast<std::size_t>((y * w + x) * 3 + c)] = v;
      }
  return rgb;
}

TEST(Batch2D, AFullScreenOpaqueBackgroundIsTakenForAClear) {
  const Vec2 white(0.25f, 0.5f);
  const auto quad = [&](float x0, float y0, float x1, float y1) {
    std::vector<Vertex2D> v(6);
    const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
    for (std::size_t i = 0; i < 6; ++i) {
      v[i].x = corners[i][0];
      v[i].y = corners[i][1];
      v[i].u = white.x;
      v[i].v = white.y;
      v[i].r = 26;
    }
    return v;
  };
  struct Case {
    const char* what;
    std::vector<Vertex2D> vertices;
    bool background;
  };
  std::vector<Case> cases = {{"covers the screen", quad(0, 0, 100, 50), true},
                             {"overhangs it", quad(-5, -5, 120, 60), true},
                             {"short of the right edge", quad(0, 0, 99, 50), false},
                             {"nothing", {}, false}};
  cases.push_back({"translucent", quad(0, 0, 100, 50), false});
  cases.back().vertices[4].a = 254;
  cases.push_back({"a sprite", quad(0, 0, 100, 50), false});
  cases.back().vertices[1].u = 0.3f;
  cases.push_back({"rounded", quad(0, 0, 100, 50), false});
  cases.back().vertices[5].shape = 1.0f;
  cases.push_back({"two colours", quad(0, 0, 100, 50), false});
  cases.back().vertices[3].g = 9;
  cases.push_back({"corners in another order", quad(0, 0, 100, 50), false});
  std::swap(cases.back().vertices[1], cases.back().vertices[5]);
  for (const Case& c : cases)
    EXPECT_EQ(startsWithBackground(c.vertices, 100, 50, white), c.background) << c.what;
}

TEST(Png, ReadsBackWhatItWrote) {
  for (int kind : {0, 1, 2})
    for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 3}, std::pair{64, 40}, std::pair{300, 17}}) {
      const auto rgb = picture(w, h, kind);
      const auto back = shots::decodePng(encodePng(w, h, rgb));
      EXPECT_EQ(back.width, w);
      EXPECT_EQ(back.height, h);
      EXPECT_EQ(back.rgb, rgb) << "kind " << kind << " at " << w << "x" << h;
    }
}

TEST(Png, FlatAndGradientPicturesCompress) {
  const int w = 640, h = 360;
  EXPECT_LT(encodePng(w, h, picture(w, h, 0)).size(), 20000u);
  EXPECT_LT(encodePng(w, h, picture(w, h, 1)).size(), 20000u);
}

TEST(Png, DeflateOfLongRunsAndEmptyData) {
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{100000}}) {
    std::vector<std::uint8_t> data(n, 7);
    EXPECT_EQ(shots::inflate(zlibCompress(data)), data) << n;
  }
}

TEST(Png, TheReaderRefusesDamagedPictureData) {
  const auto png = encodePng(64, 40, picture(64, 40, 2));
  // The picture data (IDAT) starts after the signature (8 bytes) and the
  // IHDR chunk (25); a chunk's body follows its length and type.
  const std::size_t body = 8 + 25 + 8;
  ASSERT_GT(png.size(), body + 200);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  {
    auto cut = png;  // the file stops inside the picture data
    cut.resize(body + 200);
    cases.push_back({"cut short", cut});
  }
  {
    auto bad = png;
    bad[body] ^= 0xff;  // the zlib header no longer checks
    cases.push_back({"bad header", bad});
  }
  {
    auto bad = png;
    std::fill(bad.begin() + body + 2, bad.begin() + body + 40, std::uint8_t{0xff});
    cases.push_back({"garbage blocks", bad});
  }
  for (const Case& c : cases) EXPECT_THROW(shots::decodePng(c.bytes), std::runtime_error) << c.what;
  // A stream that stops early, in a chunk of the right length.
  auto z = zlibCompress(picture(64, 40, 2));
  z.resize(z.size() / 2);
  EXPECT_THROW(shots::inflate(z), std::runtime_error);
}

TEST(Png, RefusesAPictureOfTheWrongSize) {
  EXPECT_EQ(whatFailed(writePng("/tmp/never.png", 4, 4, std::vector<std::uint8_t>(5))),
            "no picture to write");
  EXPECT_EQ(whatFailed(writePng("/nonexistent-dir/x.png", 1, 1, std::vector<std::uint8_t>(3))),
            "cannot create the file");
}

class Shapes : public ::testing::TestWithParam<MeshKind> {};

TEST_P(Shapes, FitTheUnitCubeAndWindAroundTheirNormals) {
  for (int lod = 0; lod < kLods; ++lod) {
    const MeshData m = buildMesh(GetParam(), lod);
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (const auto& v : m.vertices) {
      EXPECT_LE(std::abs(v.position.x), 0.5f + 1e-5f);
      EXPECT_LE(std::abs(v.position.y), 0.5f + 1e-5f);
      EXPECT_LE(std::abs(v.position.z), 0.5f + 1e-5f);
      EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    }
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
      ASSERT_LT(m.indices[i + 2], m.vertices.size());
      const auto& a = m.vertices[m.indices[i]];
      const auto& b = m.vertices[m.indices[i + 1]];
      const auto& c = m.vertices[m.indices[i + 2]];
      const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
      if (glm::length(face) < 1e-7f) continue;  // the sphere's poles
      EXPECT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0.0f) << "triangle " << i / 3;
    }
  }
}

TEST_P(Shapes, TheTopIsTheHighestPointHoweverPlaced) {
  const Mat4 placements[] = {
      glm::translate(Mat4(1.0f), Vec3(3, 10, -2)) * glm::scale(Mat4(1.0f), Vec3(12, 0.3f, 12)),
      glm::translate(Mat4(1.0f), Vec3(0, 0.3f, 0)) *
          glm::rotate(Mat4(1.0f), kPi / 2, Vec3(1, 0, 0)) *
          glm::scale(Mat4(1.0f), Vec3(14.4f, 14.4f, 2)),
      glm::rotate(Mat4(1.0f), 0.7f, Vec3(1, 0.3f, -0.2f)) * glm::scale(Mat4(1.0f), Vec3(4, 9, 2)),
  };
  for (const Mat4& m : placements) {
    float highest = -1e9f;
    for (const auto& v : buildMesh(GetParam(), 0).vertices)
      highest = std::max(highest, (m * Vec4(v.position, 1.0f)).y);
    const float top = shapeTop(GetParam(), m);
    // Never below the shape; turned only about a main axis, as tight as
    // its facets allow.
    EXPECT_GE(top, highest - 1e-4f);
    if (m != placements[2]) {
      EXPECT_NEAR(top, highest, 0.02f);
    }
  }
}

TEST_P(Shapes, TheFarLevelIsNoFinerThanTheNear) {
  EXPECT_LE(buildMesh(GetParam(), 1).indices.size(), buildMesh(GetParam(), 0).indices.size());
}

INSTANTIATE_TEST_SUITE_P(All, Shapes,
                         ::testing::Values(MeshKind::Box, MeshKind::Cylinder, MeshKind::Cone,
                                           MeshKind::Sphere, MeshKind::Torus, MeshKind::Plane,
                                           MeshKind::Quad, MeshKind::Wedge));

TEST(Shapes, Names) {
  MeshKind k;
  ASSERT_TRUE(meshKindFor("ring", k));
  EXPECT_EQ(k, MeshKind::Torus);
  ASSERT_TRUE(meshKindFor("cube", k));
  EXPECT_EQ(k, MeshKind::Box);
  EXPECT_FALSE(meshKindFor("Box", k));  // names are lower case
  EXPECT_FALSE(meshKindFor("", k));
}

// What the follow camera cuts into: the line from the camera to the
// helicopter, widened by the cut's radius, against a placed shape.
TEST(Shapes, NearASegment) {
  const Mat4 tower = glm::translate(Mat4(1.0f), Vec3(0, 30, 0)) *
                     glm::rotate(Mat4(1.0f), 0.6f, Vec3(0, 1, 0)) *
                     glm::scale(Mat4(1.0f), Vec3(20, 60, 10));
  const Mat4 ground = glm::scale(Mat4(1.0f), Vec3(8000, 1, 8000));
  struct Case {
    const char* what;
    const Mat4* shape;
    Vec3 a, b;
    bool near;
  };
  const Case cases[] = {
      {"through the tower", &tower, {-40, 20, 0}, {40, 20, 0}, true},
      {"ends inside it", &tower, {-40, 20, 0}, {0, 20, 0}, true},
      {"passes over its roof, within the radius", &tower, {-40, 61.5f, 0}, {40, 61.5f, 0}, true},
      {"passes over its roof, clear of it", &tower, {-40, 64, 0}, {40, 64, 0}, false},
      {"stops short of it", &tower, {-60, 20, 0}, {-20, 20, 0}, false},
      {"beside it, along its long side", &tower, {-40, 20, 16}, {40, 20, 16}, false},
      {"a flight high over the ground", &ground, {0, 40, -30}, {0, 30, 0}, false},
      {"a camera low over the ground", &ground, {0, 3, -12}, {0, 6, 0}, true},
      {"a point inside", &tower, {0, 30, 0}, {0, 30, 0}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shapeNearSegment(*c.shape, c.a, c.b, 3.2f), c.near) << c.what;
}

// The cut-away spares what lies wholly below both the camera and the
// helicopter: it cannot stand between them.
TEST(Shapes, TheCutAwayReachesWhatCouldHideTheHelicopter) {
  const Mat4 tower =
      glm::translate(Mat4(1.0f), Vec3(0, 30, 0)) * glm::scale(Mat4(1.0f), Vec3(20, 60, 10));
  const Mat4 deck =
      glm::translate(Mat4(1.0f), Vec3(0, 0.15f, 0)) * glm::scale(Mat4(1.0f), Vec3(12, 0.3f, 12));
  const Mat4 ring = glm::translate(Mat4(1.0f), Vec3(0, 0.3f, 0)) *
                    glm::rotate(Mat4(1.0f), kPi / 2, Vec3(1, 0, 0)) *
                    glm::scale(Mat4(1.0f), Vec3(14.4f, 14.4f, 2));
  const Mat4 ground = glm::scale(Mat4(1.0f), Vec3(8000, 1, 8000));
  const Mat4 bridge =
      glm::translate(Mat4(1.0f), Vec3(0, 12, -6)) * glm::scale(Mat4(1.0f), Vec3(30, 1, 8));
  const Vec3 onPad{0, 0.65f, 0}, lowCamera{0, 1.5f, -12};
  struct Case {
    const char* what;
    MeshKind kind;
    const Mat4* shape;
    Vec3 eye, subject;
    bool cut;
  };
  const Case cases[] = {
      {"pad deck", MeshKind::Cylinder, &deck, lowCamera, onPad, false},
      {"pad ring", MeshKind::Torus, &ring, lowCamera, onPad, false},
      {"ground", MeshKind::Plane, &ground, lowCamera, onPad, false},
      {"ground, camera below", MeshKind::Plane, &ground, {0, 0.2f, -12}, {0, 20, 0}, false},
      {"tower, through it", MeshKind::Box, &tower, {-40, 20, 0}, {40, 20, 0}, true},
      {"tower, into its roof", MeshKind::Box, &tower, {-40, 70, 0}, {40, 50, 0}, true},
      {"tower, just over it", MeshKind::Box, &tower, {-40, 61.5f, 0}, {40, 61.5f, 0}, false},
      {"tower, beside it", MeshKind::Box, &tower, {-40, 20, 16}, {40, 20, 16}, false},
      {"bridge over the helicopter", MeshKind::Box, &bridge, {0, 16, -12}, {0, 8, 0}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cutAwayReaches(c.kind, *c.shape, c.eye, c.subject, 3.2f), c.cut) << c.what;
}

TEST(Sprites, EveryIconHasInkAndAir) {
  for (std::string_view name : builtinIcons()) {
    const Result<Pixels> loaded = loadSprite("/nonexistent", std::string(name));
    ASSERT_TRUE(loaded) << name;
    const Pixels& p = *loaded;
    int opaque = 0, clear = 0;
    for (std::size_t i = 3; i < p.rgba.size(); i += 4) {
      opaque += p.rgba[i] > 200;
      clear += p.rgba[i] < 20;
    }
    EXPECT_GT(opaque, p.width * p.height / 20) << name;
    EXPECT_GT(clear, p.width * p.height / 10) << name;
  }
}

TEST(Materials, NamesAndLayers) {
  EXPECT_EQ(materialFor("brick"), Material::Brick);
  EXPECT_EQ(materialFor("streets"), Material::Streets);
  EXPECT_EQ(materialFor(""), Material::None);
  EXPECT_EQ(materialFor("Brick"), Material::None);   // names are lower case
  EXPECT_EQ(materialFor("clouds"), Material::None);  // the sky's own, not for meshes
  EXPECT_EQ(materialFor("coin"), Material::None);    // a sprite, not a material
  for (int m = 1; m < static_cast<int>(Material::Count); ++m)
    EXPECT_GT(materialLook(static_cast<Material>(m)).tile, 0.0f) << m;
}

// Every picture repeats without a seam: its first and last columns (and
// rows) differ no more than neighbouring columns inside it do.
TEST(Materials, TileSeamlesslyAndFacadesMarkTheirWindows) {
  constexpr int kSize = 64;
  const std::vector<std::uint8_t> px = paintMaterials(kSize);
  ASSERT_EQ(px.size(), static_cast<std::size_t>(kSize * kSize * 4 * kMaterialLayers));
  auto at = [&](int layer, int x, int y, int c) {
    return static_cast<int>(
        px[((static_cast<std::size_t>(layer) * kSize + y) * kSize + x) * 4 + c]);
  };
  for (int layer = 0; layer < kMaterialLayers; ++layer) {
    int seam = 0, inner = 0;
    for (int i = 0; i < kSize; ++i)
      for (int c = 0; c < 3; ++c) {
        seam += std::abs(at(layer, 0, i, c) - at(layer, kSize - 1, i, c)) +
                std::abs(at(layer, i, 0, c) - at(layer, i, kSize - 1, c));
        inner += std::abs(at(layer, kSize / 2, i, c) - at(layer, kSize / 2 - 1, i, c)) +
                 std::abs(at(layer, i, kSize / 2, c) - at(layer, i, kSize / 2 - 1, c));
      }
    EXPECT_LE(seam, inner * 3 + kSize * 6) << "layer " << layer;
  }
  for (Material m : {Material::Glass, Material::Brick, Material::Concrete}) {
    const int layer = static_cast<int>(m) - 1;
    int windows = 0, wall = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) (at(layer, x, y, 3) < 240 ? windows : wall)++;
    EXPECT_GT(windows, kSize * kSize / 10) << materialLook(m).name;
    EXPECT_GT(wall, kSize * kSize / 10) << materialLook(m).name;
  }
}

// Shared out among threads, in bands that split layers mid-way, the
// painting is byte for byte the one painted on one thread.
TEST(Materials, PaintTheSameOnSeveralThreads) {
  const std::vector<std::uint8_t> one = paintMaterials(32);
  for (int threads : {3, 7, 1000}) EXPECT_EQ(paintMaterials(32, threads), one) << threads;
}

// A level of detail: each pixel the rounded mean of the four it covers,
// every channel and every layer on its own.
TEST(Materials, HalvedPicturesAverageFourPixels) {
  // Two layers of 2 x 2: the first four distinct pixels, the second flat.
  const std::vector<std::uint8_t> two = {
      0,  10, 200, 255, 4,  10, 100, 255, 8,  10, 0,  0,  13, 10, 0,  1,  //
      50, 50, 50,  50,  50, 50, 50,  50,  50, 50, 50, 50, 50, 50, 50, 50};
  const std::vector<std::uint8_t> want = {6, 10, 75, 128, 50, 50, 50, 50};
  EXPECT_EQ(halvePictures(two, 2, 2), want);
  const std::vector<std::uint8_t> painted = paintMaterials(16);
  EXPECT_EQ(halvePictures(painted, 16, kMaterialLayers).size(), painted.size() / 4);
}

TEST(Sprites, ShapesAndUnknownNames) {
  EXPECT_EQ(spriteShape("rounded"), SpriteShape::Rounded);
  EXPECT_EQ(spriteShape("knob"), SpriteShape::Circle);
  EXPECT_EQ(spriteShape("track"), SpriteShape::Pill);
  EXPECT_EQ(spriteShape("coin"), SpriteShape::None);
  const Result<Pixels> missing = loadSprite("/nonexistent", "no_such_sprite");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().where, "/nonexistent/images/no_such_sprite.bmp");
}

// Damaged headers that would have SDL allocate gigabytes are refused from
// the header, before any memory is spent: 5 x 134 million pixels, and an
// OS/2 header one byte short claiming 65519 x 65535.
TEST(Sprites, PictureLargerThanASpriteIsRefused) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("ud-sprites-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "images");
  struct Case {
    std::string bytes;
    const char* error;
  };
  auto le = [](std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i) & 0xff));
  };
  std::string tall = "BM";
  le(tall, 70, 4), le(tall, 0, 4), le(tall, 54, 4);  // file header
  le(tall, 40, 4), le(tall, 5, 4), le(tall, 0x08000003, 4), le(tall, 1, 2), le(tall, 24, 2);
  tall.resize(70, '\0');
  const char shortOs2[] = "BM\\\0\0(\0A\0\3\0\0l\0\14\0\0\0\357\377\377\377\1\2\1";
  const Case cases[] = {
      {tall, "5 x 134217731 pixels is larger than a sprite may be (4096 a side)"},
      {std::string(shortOs2, sizeof shortOs2 - 1), "too short to be a BMP picture"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir / "images/big.bmp", std::ios::binary) << c.bytes;
    const Result<Pixels> big = loadSprite(dir.string(), "big");
    ASSERT_FALSE(big);
    EXPECT_NE(big.error().what.find(c.error), std::string::npos) << big.error().message();
  }
  std::filesystem::remove_all(dir);
}

TEST(Keys, EngineNames) {
  EXPECT_EQ(keyName(SDLK_a), "a");
  EXPECT_EQ(keyName(SDLK_9), "9");
  EXPECT_EQ(keyName(SDLK_F10), "f10");
  EXPECT_EQ(keyName(SDLK_AC_BACK), "escape");  // the phone's back button
  EXPECT_EQ(keyName(SDLK_KP_ENTER), "return");
  EXPECT_EQ(keyName(SDLK_F11), "");  // the window's own: fullscreen
  EXPECT_EQ(keyName(SDLK_LSHIFT), "");
}

// A phone's fingers: each SDL finger is its own pointer, so a held throttle
// stays held while another finger taps a turn button.
TEST(Input, EveryFingerIsItsOwnPointer) {
  Engine::Options eo;
  Engine engine(eo);
  WidgetSystem widgets;
  const Vec2 screen(1920.0f, 1080.0f);
  widgets.setScreenSize(screen);
  Input input;
  auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    input.handle(e, engine, widgets, screen);
  };
  finger(SDL_FINGERDOWN, 1001, 0.25f, 0.5f);  // the throttle, held
  finger(SDL_FINGERDOWN, 2002, 0.75f, 0.5f);  // a turn button
  input.update(engine, widgets, 1.0 / 60.0);
  EXPECT_EQ(engine.input().pendingTouchCount, 2);
  finger(SDL_FINGERMOTION, 1001, 0.25f, 0.25f);
  finger(SDL_FINGERUP, 2002, 0.75f, 0.5f);
  finger(SDL_FINGERDOWN, 3003, 0.5f, 0.5f);  // takes the free pointer id again
  input.update(engine, widgets, 1.0 / 60.0);
  EXPECT_EQ(engine.input().pendingTouchCount, 2);

  const std::vector<PointerEvent>& got = engine.input().pendingPointer;
  struct Want {
    PointerPhase phase;
    int id;
    Vec2 at;
  };
  const Want want[] = {{PointerPhase::Press, 0, {-480.0f, 0.0f}},
                       {PointerPhase::Press, 1, {480.0f, 0.0f}},
                       {PointerPhase::Move, 0, {-480.0f, 270.0f}},
                       {PointerPhase::Release, 1, {480.0f, 0.0f}},
                       {PointerPhase::Press, 1, {0.0f, 0.0f}}};
  ASSERT_EQ(got.size(), std::size(want));
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].phase, want[i].phase) << i;
    EXPECT_EQ(got[i].id, want[i].id) << i;
    EXPECT_NEAR(got[i].position.x, want[i].at.x, 1e-3) << i;
    EXPECT_NEAR(got[i].position.y, want[i].at.y, 1e-3) << i;
  }
}

// SDL_mixer is opened at run time: without a usable library the game plays
// silent and says why, naming the library.
TEST(MixerAudio, PlaysSilentWithoutItsLibrary) {
  struct Case {
    const char* library;
    const char* says;
  };
  const Case cases[] = {
      {"libupdraft-no-such-mixer.so", "cannot load libupdraft-no-such-mixer.so"},
      {"libz.so.1", "libz.so.1 has no Mix_AllocateChannels"},
  };
  for (const Case& c : cases) {
    MixerAudio audio(std::string(UD_SOURCE_DIR) + "/assets/sounds", c.library);
    audio.start();
    EXPECT_EQ(audio.play("click", false, 1.0f, 1.0f), kNoVoice) << c.library;
    audio.update(1.0 / 60.0);
    EXPECT_EQ(audio.play("click", true, 1.0f, 1.0f), kNoVoice) << c.library;
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_NE(audio.failure().find(c.says), std::string::npos) << audio.failure();
  }
}

}  // namespace
}  // namespace ud::desktop

// The launcher's clock reading is taken when it is a plausible one of this
// boot; anything else falls back to the kernel's start time, which is at
// most a clock tick (10 ms) before the process began.
TEST(Device, SecondsSinceStartTakesTheLaunchersClockOnlyWhenSound) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long long nowNs = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  const double kernel = ud::desktop::device::secondsSinceStart();
  ASSERT_GE(kernel, 0.0);
  struct Case {
    std::string given;
    double expect;  // < 0: the kernel's figure
  } cases[] = {
      {std::to_string(nowNs - 250000000LL), 0.25},
      {std::to_string(nowNs + 5000000000LL), -1.0},    // ahead of the clock
      {std::to_string(nowNs - 900000000000LL), -1.0},  // 15 minutes ago: another launch
      {"", -1.0},
      {"soon", -1.0},
      {"12x", -1.0},
      {"-4", -1.0},
      {"99999999999999999999999", -1.0},
  };
  for (const Case& c : cases) {
    setenv("UPDRAFT_LAUNCH_NS", c.given.c_str(), 1);
    const double got = ud::desktop::device::secondsSinceStart();
    if (c.expect >= 0.0)
      EXPECT_NEAR(got, c.expect, 0.2) << c.given;
    else
      EXPECT_NEAR(got, kernel, 0.5) << c.given;
  }
  unsetenv("UPDRAFT_LAUNCH_NS");
}
