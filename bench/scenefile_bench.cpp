// Loading a large scene file: 5,000 objects, plain objects and template
// instances with overrides, a few components each, references by path.
// Target: median at most 20 ms for loadSceneNow.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/Colliders.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/scenefile/JsonTree.h"
#include "platform/scenefile/SceneFile.h"

namespace {

// Loads a scene at once; a refused load ends the benchmark with its error.
bool loaded(benchmark::State& state, ud::Engine& engine, const std::string& name) {
  ud::Result<ud::Engine::SceneLoad> r = engine.loadSceneNow(name);
  if (!r) state.SkipWithError(r.error().message().c_str());
  return static_cast<bool>(r);
}

namespace fs = std::filesystem;

class BenchMover : public ud::Component {
  UD_COMPONENT(BenchMover)
 public:
  float speed = 1.0f;
  std::int32_t count = 0;
  ud::Vec3 offset{0.0f};
  bool loop = false;
  void onStart() override {}
  static void describe(ud::ClassBuilder<BenchMover>& c) {
    c.field("speed", &BenchMover::speed);
    c.field("count", &BenchMover::count);
    c.field("offset", &BenchMover::offset);
    c.field("loop", &BenchMover::loop);
  }
};

class BenchLink : public ud::Component {
  UD_COMPONENT(BenchLink)
 public:
  std::string label;
  ud::ObjectRef target;
  ud::Ref<BenchMover> mover;
  static void describe(ud::ClassBuilder<BenchLink>& c) {
    c.field("label", &BenchLink::label);
    c.field("target", &BenchLink::target);
    c.field("mover", &BenchLink::mover);
  }
};

// A fresh directory under the system temp dir, removed with its files.
class BenchDir {
 public:
  BenchDir() {
    std::string pattern = (fs::temp_directory_path() / "ud-scenefile-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = fs::path(pattern) / "assets";
    fs::create_directories(path_ / "scenes");
    fs::create_directories(path_ / "templates");
  }
  ~BenchDir() {
    std::error_code ignored;
    fs::remove_all(path_.parent_path(), ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A pickup of five objects: a body with a glow, an icon and a trigger zone.
ud::Json pickupTemplate() {
  using ud::Json;
  Json mover = {{"type", "BenchMover"}, {"speed", 2.5}, {"offset", {0, 1, 0}}};
  return {
      {"name", "Pickup"},
      {"components",
       {mover,
        {{"type", "BenchLink"},
         {"label", "pickup"},
         {"target", "./Body/Glow"},
         {"mover", "./Body"}}}},
      {"children",
       {{{"name", "Body"},
         {"components", {mover}},
         {"children",
          {{{"name", "Glow"},
            {"scale", 0.5},
            {"components", {{{"type", "BenchLink"}, {"target", "./Icon"}}}}}}}},
        {{"name", "Icon"}, {"position", {0, 2, 0}}, {"components", {mover}}},
        {{"name", "Trigger"},
         {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {2, 2, 2}}}}}}}}};
}

std::string numbered(const char* prefix, int n) {
  std::string s(prefix);
  s += std::to_string(n);
  return s;
}

// 41 + 40 x 50 plain objects with two components each, and 592 pickups:
// 5,002 objects in all.
ud::Json bigScene() {
  using ud::Json;
  Json groups = Json::array();
  for (int g = 0; g < 40; ++g) {
    Json objects = Json::array();
    for (int i = 0; i < 50; ++i) {
      std::string prev = numbered("Level/G", g) + numbered("/P", i == 0 ? 0 : i - 1);
      objects.push_back(
          {{"name", numbered("P", i)},
           {"position", {i, 0, g}},
           {"components",
            {{{"type", "BenchMover"}, {"speed", i * 0.5}, {"count", i}, {"loop", i % 2 == 0}},
             {{"type", "BenchLink"}, {"label", "plain"}, {"target", prev}, {"mover", prev}}}}});
    }
    groups.push_back({{"name", numbered("G", g)}, {"children", objects}});
  }
  Json pickups = Json::array();
  for (int i = 0; i < 592; ++i) {
    Json p = {
        {"template", "pickup"}, {"name", numbered("Pickup", i)}, {"position", {i % 30, 1, i / 30}}};
    if (i % 3 == 0)
      p["overrides"] = {{"", {{"BenchMover", {{"speed", i}}}}}, {"Icon", {{"active", false}}}};
    pickups.push_back(p);
  }
  return {
      {"scene", "Big"},
      {"objects",
       {{{"name", "Level"}, {"children", groups}}, {{"name", "Spawns"}, {"children", pickups}}}}};
}

struct BigSceneFixture {
  BenchDir dir;
  std::unique_ptr<ud::Engine> engine;
  std::unique_ptr<ud::SceneFiles> files;

  BigSceneFixture() {
    ud::registerCoreClasses();
    ud::classInfoOf<BenchMover>();
    ud::classInfoOf<BenchLink>();
    std::ofstream(dir.path() / "templates" / "pickup.json") << pickupTemplate().dump();
    std::ofstream(dir.path() / "scenes" / "Big.json") << bigScene().dump(1);
    std::ofstream(dir.path() / "scenes" / "Empty.json") << R"({"scene": "Empty", "objects": []})";
    ud::Engine::Options options;
    options.assetsDir = dir.path().string();
    engine = std::make_unique<ud::Engine>(options);
    files = std::make_unique<ud::SceneFiles>(dir.path().string());
    files->install(*engine);
  }
  ~BigSceneFixture() { engine->setLoaders(nullptr, nullptr); }

  // Loads an empty scene and clears the staging root, outside the timing;
  // `forget` also drops the parsed files.
  void unload(benchmark::State& state, bool forget) {
    state.PauseTiming();
    static_cast<void>(engine->loadSceneNow("Empty"));
    engine->frame(1.0 / 60.0);
    if (forget) files->clearCache();
    state.ResumeTiming();
  }
};

// From files not yet read: reading, parsing, expanding, building, activating.
void BM_LoadScene5000Cold(benchmark::State& state) {
  BigSceneFixture f;
  for (auto _ : state) {
    f.unload(state, true);
    if (!loaded(state, *f.engine, "Big")) return;
  }
  state.counters["objects"] = static_cast<double>(f.engine->objectCount());
}
BENCHMARK(BM_LoadScene5000Cold)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The same scene again (retrying a level): its files are already parsed.
void BM_LoadScene5000Warm(benchmark::State& state) {
  BigSceneFixture f;
  if (!loaded(state, *f.engine, "Big")) return;
  for (auto _ : state) {
    f.unload(state, false);
    if (!loaded(state, *f.engine, "Big")) return;
  }
}
BENCHMARK(BM_LoadScene5000Warm)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Reloading over the running copy: the old scene's 5,000 objects are
// destroyed inside the call too.
void BM_ReloadScene5000(benchmark::State& state) {
  BigSceneFixture f;
  if (!loaded(state, *f.engine, "Big")) return;
  for (auto _ : state) {
    if (!loaded(state, *f.engine, "Big")) return;
    state.PauseTiming();
    f.engine->frame(1.0 / 60.0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReloadScene5000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Reading the shipped GamePlay.json (1 MB): into the loader's JSON tree, and
// into a nlohmann document for comparison (what the loader did before).
std::string gamePlayText() {
  std::ifstream in(fs::path(UD_SOURCE_DIR) / "assets" / "scenes" / "GamePlay.json",
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_ParseGamePlayTree(benchmark::State& state) {
  const std::string text = gamePlayText();
  for (auto _ : state) {
    ud::Result<ud::JsonTree> tree = ud::parseJsonTree(text);
    if (!tree || !tree->quick()) state.SkipWithError("GamePlay.json did not read quickly");
    benchmark::DoNotOptimize(tree);
  }
}
BENCHMARK(BM_ParseGamePlayTree)->Unit(benchmark::kMillisecond);

void BM_ParseGamePlayNlohmann(benchmark::State& state) {
  const std::string text = gamePlayText();
  for (auto _ : state) benchmark::DoNotOptimize(ud::Json::parse(text));
}
BENCHMARK(BM_ParseGamePlayNlohmann)->Unit(benchmark::kMillisecond);

}  // namespace
