// Trigger contacts in a city-sized level: static trigger boxes of varied
// sizes on a grid over a large ground, and a helicopter-sized body flying a
// path through them. Each iteration is one physics step: move the body, step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace {

using ud::BodyId;
using ud::ColliderId;
using ud::PhysicsWorld;
using ud::Quat;
using ud::Vec3;
using ud::WorldShape;

constexpr float kSpacing = 24.0f;

WorldShape box(Vec3 center, Vec3 half, Quat rotation) {
  WorldShape s;
  s.kind = ud::ShapeKind::Box;
  s.center = center;
  s.halfExtents = half;
  s.rotation = rotation;
  return s;
}

Quat yaw(float radians) {
  return glm::angleAxis(radians, Vec3(0, 1, 0));
}

// `count` colliders: a ground of 10,000 units and count - 1 buildings on a
// square grid, some turned, some small (kiosks, zones) and some tall.
// Returns the side of the city in units.
float buildCity(PhysicsWorld& world, int count) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> footprint(2.0f, 9.0f);
  std::uniform_real_distribution<float> height(1.0f, 30.0f);
  std::uniform_real_distribution<float> jitter(-2.0f, 2.0f);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);

  world.add(box({0, -0.5f, 0}, {5000, 0.5f, 5000}, ud::identityQuat()), true, ud::kNoBody);
  const int buildings = count - 1;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(buildings))));
  const float origin = -0.5f * kSpacing * static_cast<float>(side - 1);
  for (int i = 0; i < buildings; ++i) {
    const float x = origin + kSpacing * static_cast<float>(i % side) + jitter(rng);
    const float z = origin + kSpacing * static_cast<float>(i / side) + jitter(rng);
    const float h = height(rng);
    const Quat turn = unit(rng) < 0.3f ? yaw(unit(rng) * 3.0f) : ud::identityQuat();
    world.add(box({x, h, z}, {footprint(rng), h, footprint(rng)}, turn), true, ud::kNoBody);
  }
  return kSpacing * static_cast<float>(side);
}

// A looping flight over the whole city, under a unit per step, low enough to
// pass through buildings and now and then touch the ground, nose along the
// path and banking into the turns.
std::vector<WorldShape> flightPath(float citySide, float phase) {
  const int steps = 20000;
  std::vector<WorldShape> path;
  path.reserve(steps);
  const float r = 0.45f * citySide;
  Vec3 prev(0.0f);
  for (int i = 0; i <= steps; ++i) {
    const float t = phase + 2.0f * ud::kPi * static_cast<float>(i) / static_cast<float>(steps);
    const Vec3 p(r * std::sin(3.0f * t), 6.0f + 5.5f * std::sin(17.0f * t), r * std::sin(2.0f * t));
    if (i > 0) {
      const Vec3 d = p - prev;
      const Quat heading = yaw(std::atan2(d.x, d.z));
      const Quat bank = glm::angleAxis(0.3f * std::sin(5.0f * t), Vec3(0, 0, 1));
      path.push_back(box(p, {1.0f, 0.75f, 2.5f}, heading * bank));
    }
    prev = p;
  }
  return path;
}

void runFlight(benchmark::State& state, int count, int bodies) {
  PhysicsWorld world;
  const float side = buildCity(world, count);
  std::vector<std::vector<WorldShape>> paths;
  std::vector<ColliderId> ids;
  for (int b = 0; b < bodies; ++b) {
    paths.push_back(flightPath(side, 0.37f * static_cast<float>(b)));
    ids.push_back(world.add(paths.back()[0], false, static_cast<BodyId>(b)));
  }
  world.step();

  std::size_t i = 0;
  std::int64_t contacts = 0;
  for (auto _ : state) {
    i = (i + 1) % paths[0].size();
    for (int b = 0; b < bodies; ++b) world.move(ids[b], paths[b][i]);
    contacts += static_cast<std::int64_t>(world.step().size());
  }
  state.counters["colliders"] = static_cast<double>(world.size());
  state.counters["enters/step"] =
      benchmark::Counter(static_cast<double>(contacts), benchmark::Counter::kAvgIterations);
}

void BM_TriggerContactsOneMovingBody(benchmark::State& state) {
  runFlight(state, static_cast<int>(state.range(0)), 1);
}
BENCHMARK(BM_TriggerContactsOneMovingBody)->Arg(1000)->Arg(10000);

// Twenty helicopters at once, to see how the cost grows with movers.
void BM_TriggerContactsTwentyMovingBodies(benchmark::State& state) {
  runFlight(state, static_cast<int>(state.range(0)), 20);
}
BENCHMARK(BM_TriggerContactsTwentyMovingBodies)->Arg(10000);

// Nothing moves: a parked body on the ground among many static colliders.
// A step must cost next to nothing however large the level.
void BM_TriggerContactsNothingMoves(benchmark::State& state) {
  PhysicsWorld world;
  buildCity(world, static_cast<int>(state.range(0)));
  world.add(box({0, 0.75f, 0}, {1.0f, 0.75f, 2.5f}, ud::identityQuat()), false, 0);
  world.step();
  for (auto _ : state) benchmark::DoNotOptimize(world.step().size());
  state.counters["colliders"] = static_cast<double>(world.size());
}
BENCHMARK(BM_TriggerContactsNothingMoves)->Arg(10000);

// Loading a level: adding every collider and the first step, which finds
// the starting contacts and rebuilds the static tree once.
void BM_LevelLoad(benchmark::State& state) {
  for (auto _ : state) {
    PhysicsWorld world;
    buildCity(world, static_cast<int>(state.range(0)));
    world.add(box({0, 0.75f, 0}, {1.0f, 0.75f, 2.5f}, ud::identityQuat()), false, 0);
    benchmark::DoNotOptimize(world.step().size());
  }
}
BENCHMARK(BM_LevelLoad)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
