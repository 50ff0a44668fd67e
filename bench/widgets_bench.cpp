// The widget layout walk that the window runs several times a frame (the
// widget system's pointer routing, the UI renderer, the key focus): over
// "GamePlay" in flight on the busiest level, where the 3D world holds
// thousands of objects beside the HUD's few hundred widgets. The walk's
// cost should follow the widgets, not the world.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>

#include "app/driver/Driver.h"
#include "platform/core/Engine.h"
#include "platform/scenefile/Platform.h"
#include "platform/store/Store.h"
#include "platform/widgets/Rect.h"
#include "platform/widgets/WidgetSystem.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

void BM_LayoutWalkGamePlay(benchmark::State& state) {
  ud::Engine engine(ud::Engine::Options{});
  ud::Platform platform(engine, ud::defaultAssetsDir());
  engine.store().setInt("tutorial", 1);
  engine.store().setInt("level", 20);
  if (auto r = engine.loadSceneNow("GamePlay"); !r) {
    state.SkipWithError(r.error().message().c_str());
    return;
  }
  for (int i = 0; i < 120; ++i) engine.frame(kFrame);
  const ud::CanvasArea canvas = platform.widgets().canvasArea();
  std::size_t visited = 0;
  for (auto _ : state) {
    visited = 0;
    ud::forEachLaidOut(engine, canvas, [&](ud::GameObject&, const ud::CanvasRect& r) {
      benchmark::DoNotOptimize(r);
      ++visited;
    });
  }
  state.counters["laid_out"] = static_cast<double>(visited);
  state.counters["objects"] = static_cast<double>(engine.objectCount());
}
BENCHMARK(BM_LayoutWalkGamePlay)->Unit(benchmark::kMicrosecond);

}  // namespace
