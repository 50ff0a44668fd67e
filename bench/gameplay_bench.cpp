// The gameplay scene's costs: one frame in flight on the largest level
// (every component of a level, the physics steps, the tween phase), loading
// the scene on each of the twenty levels, and the
// tutorial level played by script through the headless driver.
// Targets: a frame at most 100 us, a load at most 10 ms, the tutorial at
// least 1,000 times real time (medians).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/driver/Driver.h"
#include "core/HeliManager.h"
#include "flight/FuelController.h"
#include "flight/TolvikHelicopter.h"
#include "flight/UIController.h"
#include "platform/core/Engine.h"
#include "platform/scenefile/Expander.h"
#include "platform/scenefile/Platform.h"
#include "platform/store/Store.h"
#include "platform/widgets/Slider.h"

namespace {

// The fastest repetition: on a machine shared with other work, the run that
// the others disturbed least.
double fastest(const std::vector<double>& v) {
  return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

// Loads a scene at once; a refused load ends the benchmark with its error.
bool loaded(benchmark::State& state, ud::Engine& engine, const std::string& name) {
  ud::Result<ud::Engine::SceneLoad> r = engine.loadSceneNow(name);
  if (!r) state.SkipWithError(r.error().message().c_str());
  return static_cast<bool>(r);
}

constexpr double kFrame = 1.0 / 60.0;

struct Game {
  std::unique_ptr<ud::Engine> engine = std::make_unique<ud::Engine>(ud::Engine::Options{});
  std::unique_ptr<ud::Platform> platform =
      std::make_unique<ud::Platform>(*engine, ud::defaultAssetsDir());

  void run(double seconds) {
    for (double t = 0.0; t < seconds - 1e-9; t += kFrame) engine->frame(kFrame);
  }
};

std::size_t descendants(const ud::GameObject& o) {
  std::size_t n = o.childCount();
  for (const ud::GameObject* c : o.children()) n += descendants(*c);
  return n;
}

constexpr int kLevels = 20;

// The level with the most objects under its root (its rings, pads, blocks,
// hills and cameras): the heaviest frame of the campaign.
int largestLevel(ud::Engine& engine) {
  int best = 1;
  std::size_t most = 0;
  for (int n = 1; n <= kLevels; ++n) {
    const ud::GameObject* root = engine.find("LevelManager/Level" + std::to_string(n));
    if (!root) continue;
    if (std::size_t count = descendants(*root); count > most) most = count, best = n;
  }
  return best;
}

// The largest level in flight: the engine started, the throttle full and the
// right turn held, the helicopter lifted above the rooftops so it circles
// near its start for as long as the benchmark runs without meeting a block;
// the tank is made bottomless so the fuel never runs out.
void BM_GamePlayFrameInFlight(benchmark::State& state) {
  Game game;
  game.engine->store().setInt("tutorial", 1);
  if (!loaded(state, *game.engine, "GamePlay")) return;
  const int level = largestLevel(*game.engine);
  game.engine->store().setInt("level", level);
  if (!loaded(state, *game.engine, "GamePlay")) return;
  game.run(10.0);  // the opening briefing
  HeliManager::Instance->StartEngine();
  game.run(7.5);  // the start climb
  TolvikHelicopter& heli = *TolvikHelicopter::Instance;
  heli.gameObject().setPosition(heli.gameObject().position() + ud::Vec3(0.0f, 150.0f, 0.0f));
  FuelController::Instance->TotalFuel = 1e9f;
  UIController::Instance->Throttle->setValue(1.0f);
  TolvikHelicopter::Instance->Rotate_Right(true);
  game.run(6.0);
  if (!heli.isStart || heli.isDestroyed || heli.ThrottleSpeed < 0.99f) {
    state.SkipWithError("the helicopter is not in flight");
    return;
  }
  for (auto _ : state) game.engine->frame(kFrame);
  if (heli.isDestroyed) state.SkipWithError("the helicopter crashed during the benchmark");
  state.counters["level"] = level;
  state.counters["level_objects"] = static_cast<double>(
      descendants(*game.engine->find("LevelManager/Level" + std::to_string(level))));
  state.counters["objects"] = static_cast<double>(game.engine->objectCount());
}
BENCHMARK(BM_GamePlayFrameInFlight)->Unit(benchmark::kMicrosecond);

// Loading "GamePlay" again over a running one, as next level and replay do,
// for each of the twenty levels: the old scene goes, the new one is built and
// activated on the stored level. The scene and template files are parsed
// once per process and reused. A frame runs between loads, untimed, as in
// the game, so the old scene's leftovers go before the next load.
void BM_LoadGamePlay(benchmark::State& state) {
  Game game;
  game.engine->store().setInt("tutorial", 1);
  game.engine->store().setInt("level", static_cast<std::int32_t>(state.range(0)));
  if (!loaded(state, *game.engine, "GamePlay")) return;
  for (auto _ : state) {
    state.PauseTiming();
    game.engine->frame(kFrame);
    state.ResumeTiming();
    loaded(state, *game.engine, "GamePlay");
  }
}
BENCHMARK(BM_LoadGamePlay)
    ->DenseRange(1, kLevels)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

// The game as every front end assembles it (its memory policy and its
// warm-up included), the store in memory and no log file.
struct StartedGame {
  ud::Game game;
  explicit StartedGame(benchmark::State& state) {
    ud::GameSetup setup;
    setup.assetsDir = ud::defaultAssetsDir();
    if (ud::Status s = game.start(setup); !s) state.SkipWithError(s.error().message().c_str());
  }
  ud::Engine& engine() { return game.engine(); }
};

// Page faults of this process so far: memory first touched, code first run.
double pageFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_minflt + u.ru_majflt);
}

// The first load of a run, before any frame: the files are read and parsed
// too. Counts the page faults the load takes (in a fresh process, most of
// what it costs beyond a first load in a running one).
void BM_LoadGamePlayFirst(benchmark::State& state) {
  double faults = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    auto game = std::make_unique<StartedGame>(state);
    const double before = pageFaults();
    state.ResumeTiming();
    loaded(state, game->engine(), "GamePlay");
    state.PauseTiming();
    faults += pageFaults() - before;
    game.reset();
    state.ResumeTiming();
  }
  state.counters["page_faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoadGamePlayFirst)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// Expanding "GamePlay" alone, its files parsed: every object, template
// instance and override into the loader's tree, before any engine object.
void BM_ExpandGamePlay(benchmark::State& state) {
  Game game;  // the game's classes registered
  ud::SceneFiles::Impl files(ud::defaultAssetsDir());
  for (auto _ : state) {
    ud::Result<ud::SceneTree> tree = ud::Expander(files).scene("GamePlay");
    if (!tree) state.SkipWithError(tree.error().message().c_str());
    benchmark::DoNotOptimize(tree);
  }
}
BENCHMARK(BM_ExpandGamePlay)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// The first load of a fresh process, once: run it alone
// (--benchmark_filter=BM_LoadGamePlayOnce), several times for its spread.
BENCHMARK(BM_LoadGamePlayFirst)
    ->Name("BM_LoadGamePlayOnce")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A player's first "GamePlay" in a fresh process: the game has shown the
// splash and the menus (their loads untimed) and warmed up on the way, as
// it does from its second frame; a player spends seconds there, so the
// files read ahead are in before the load. Run it alone
// (--benchmark_filter=BM_LoadGamePlayAfterMenus), several times for its
// spread.
void BM_LoadGamePlayAfterMenus(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    StartedGame game(state);
    for (const char* scene : {"Splash", "MainMenu", "LevelSelection"}) {
      if (!loaded(state, game.engine(), scene)) return;
      game.engine().frame(kFrame);
    }
    game.game.platform().sceneFiles().finishPreparing();
    const double before = pageFaults();
    state.ResumeTiming();
    loaded(state, game.engine(), "GamePlay");
    state.PauseTiming();
    state.counters["page_faults"] = pageFaults() - before;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadGamePlayAfterMenus)->Iterations(1)->Unit(benchmark::kMillisecond);

// The tutorial as its scenario flies it (tests/scenarios/gameplay/
// tutorial.script, tools/gen_gameplay.py --flight 1), through the driver in
// process: start-up, the scene load, then the engine start, the climb, the
// gate, five rings and the completion.
const char* kTutorialFlight = R"(frames 2
click @MissionUI.btnCloseBriefing
wait 0.5
click @Tutorial.EngineStart
wait 7.5
slide @UIController.Throttle 1
wait 24
expect field GameManager.isCompleted == true
expect store tutorial 1
)";

double scriptSeconds(const std::string& script) {
  std::istringstream in(script);
  std::string word;
  double seconds = 0.0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    double n = 0.0;
    if (!(words >> word >> n)) continue;
    if (word == "wait") seconds += n;
    if (word == "frames") seconds += n * kFrame;
  }
  return seconds;
}

void BM_TutorialByScript(benchmark::State& state) {
  ud::DriverOptions options;
  options.scene = "GamePlay";
  ud::Driver driver(options);
  const double played = scriptSeconds(kTutorialFlight);
  double wall = 0.0;
  for (auto _ : state) {
    auto begin = std::chrono::steady_clock::now();
    int code = driver.run(kTutorialFlight);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (code != ud::kExitOk) {
      std::string why = driver.error().empty() && !driver.failures().empty() ? driver.failures()[0]
                                                                             : driver.error();
      state.SkipWithError(("the tutorial did not complete: " + why).c_str());
      break;
    }
  }
  state.counters["game_s"] = played;
  state.counters["x_real_time"] =
      wall > 0.0 ? played * static_cast<double>(state.iterations()) / wall : 0.0;
}
BENCHMARK(BM_TutorialByScript)->Unit(benchmark::kMillisecond);

}  // namespace
