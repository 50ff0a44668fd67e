// The engine core's costs per frame: the frame loop over a level-sized scene,
// the scheduler with many calls or sequences pending, and many running tweens.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

std::string numbered(const char* prefix, int i) {
  std::string s(prefix);
  s += std::to_string(i);
  return s;
}

// A component with every per-frame step and nothing in them.
class Idle : public ud::Component {
  UD_COMPONENT(Idle)
  void onPhysics() override {}
  void onFrame() override {}
  void onLateFrame() override {}
};

// Scenery: a component with no steps.
class Scenery : public ud::Component {
  UD_COMPONENT(Scenery)
};

// A component whose operations delayed calls name.
class Caller : public ud::Component {
  UD_COMPONENT(Caller)
  int calls = 0;
  void Tick() { ++calls; }
  void Tock() { ++calls; }
  static void describe(ud::ClassBuilder<Caller>& c) {
    c.op("Tick", &Caller::Tick).op("Tock", &Caller::Tock);
  }
};

std::unique_ptr<ud::Engine> makeEngine() {
  return std::make_unique<ud::Engine>(ud::Engine::Options{});
}

// A level: 2,000 objects (100 roots of 20), 500 of them with a component
// that has physics, frame and late steps, the rest with scenery components.
struct Level {
  std::unique_ptr<ud::Engine> engine = makeEngine();
  std::vector<ud::GameObject*> roots;
  int active = 0;
  Level() {
    for (int r = 0; r < 100; ++r) {
      ud::GameObject& root = engine->createObject(numbered("Block", r));
      roots.push_back(&root);
      ud::GameObject* parent = &root;
      for (int i = 0; i < 20; ++i) {
        ud::GameObject& o = i == 0 ? root : engine->createObject(numbered("Part", i), parent);
        if (i % 5 == 4) parent = &o;  // some depth
        if ((r * 20 + i) % 4 == 0) {
          o.addComponent<Idle>();
          ++active;
        } else {
          o.addComponent<Scenery>();
        }
      }
    }
    for (int i = 0; i < 10; ++i) engine->frame(kFrame);  // starts run, lists built
  }
};

// (a) A frame of the level. Target: median at most 20 us.
void BM_FrameOfALevel(benchmark::State& state) {
  Level level;
  for (auto _ : state) level.engine->frame(kFrame);
  state.counters["objects"] = static_cast<double>(level.engine->objectCount());
  state.counters["active"] = level.active;
}
BENCHMARK(BM_FrameOfALevel)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A frame of the level in which one object with a stepping component is
// switched off or on (a panel shown or hidden): the step lists are rebuilt.
void BM_FrameOfALevelWithASwitch(benchmark::State& state) {
  Level level;
  bool on = true;
  for (auto _ : state) {
    on = !on;
    level.roots[50]->setActive(on);
    level.engine->frame(kFrame);
  }
}
BENCHMARK(BM_FrameOfALevelWithASwitch)->Unit(benchmark::kMicrosecond);

// 100,000 calls pending on 1,000 components (100 each), due far ahead.
struct PendingCalls {
  std::unique_ptr<ud::Engine> engine = makeEngine();
  std::vector<Caller*> callers;
  PendingCalls() {
    for (int i = 0; i < 1000; ++i)
      callers.push_back(&engine->createObject(numbered("C", i)).addComponent<Caller>());
    for (int k = 0; k < 100; ++k)
      for (std::size_t i = 0; i < callers.size(); ++i)
        callers[i]->invoke("Tick", 1000.0 + static_cast<double>(k * 1000 + i) * 0.001);
  }
};

// (b1) Schedules one call and cancels it again by name, among 100,000 pending.
void BM_ScheduleAndCancelAmong100k(benchmark::State& state) {
  PendingCalls p;
  std::size_t i = 0;
  for (auto _ : state) {
    Caller* c = p.callers[i++ % p.callers.size()];
    c->invoke("Tock", 500.0);
    c->cancelInvoke("Tock");
  }
  state.counters["pending"] = static_cast<double>(p.engine->scheduler().size());
}
BENCHMARK(BM_ScheduleAndCancelAmong100k);

// (b2) Schedules one call among 100,000 pending (100,000 more in all).
void BM_ScheduleOneAmong100k(benchmark::State& state) {
  PendingCalls p;
  std::size_t i = 0;
  for (auto _ : state) {
    p.callers[i % p.callers.size()]->invoke("Tock", 2000.0 + static_cast<double>(i) * 1e-4);
    ++i;
  }
}
BENCHMARK(BM_ScheduleOneAmong100k)->Iterations(100000);

// (b3) Cancels one component's calls of one name (100 of them): one pass over
// the 1,000 components, so the pending calls fall from 100,000 to none. The
// cost of a cancel grows with that component's own calls only.
void BM_CancelOneNameAmong100k(benchmark::State& state) {
  PendingCalls p;
  std::size_t i = 0;
  for (auto _ : state) p.callers[i++ % p.callers.size()]->cancelInvoke("Tick");
}
BENCHMARK(BM_CancelOneNameAmong100k)->Iterations(1000);

// (b4) A frame in which 10 of 100,000 pending calls are due: repeating calls
// staggered so that ten come due every frame. Target: at most 10 us.
void BM_FrameWithTenDueAmong100k(benchmark::State& state) {
  auto engine = makeEngine();
  constexpr int kCalls = 100000, kPerFrame = 10;
  constexpr double kCycle = kFrame * (kCalls / kPerFrame);  // each call once a cycle
  std::vector<Caller*> callers;
  for (int i = 0; i < 1000; ++i)
    callers.push_back(&engine->createObject(numbered("C", i)).addComponent<Caller>());
  for (int i = 0; i < kCalls; ++i) {
    double delay = kFrame * (1 + i / kPerFrame);
    callers[static_cast<std::size_t>(i) % callers.size()]->invokeRepeating("Tick", delay, kCycle);
  }
  engine->frame(kFrame);
  long before = 0;
  for (Caller* c : callers) before += c->calls;
  std::int64_t frames = 0;
  for (auto _ : state) {
    engine->frame(kFrame);
    ++frames;
  }
  long after = 0;
  for (Caller* c : callers) after += c->calls;
  state.counters["due_per_frame"] =
      static_cast<double>(after - before) / static_cast<double>(frames);
  state.counters["pending"] = static_cast<double>(engine->scheduler().size());
}
BENCHMARK(BM_FrameWithTenDueAmong100k)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A component whose timed sequence waits a fixed span, again and again.
class Waiter : public ud::Component {
  UD_COMPONENT(Waiter)
  int resumes = 0;
  ud::Sequence loop(double first, double cycle) {
    co_await ud::wait(first);
    for (;;) {
      ++resumes;
      co_await ud::wait(cycle);
    }
  }
};

// (b5) A frame in which 10 of 10,000 waiting sequences resume, staggered so
// that ten come due every frame; each then waits a whole cycle again.
void BM_FrameWithTenResumingAmong10kSequences(benchmark::State& state) {
  auto engine = makeEngine();
  constexpr int kSequences = 10000, kPerFrame = 10;
  constexpr double kCycle = kFrame * (kSequences / kPerFrame);
  std::vector<Waiter*> waiters;
  for (int i = 0; i < kSequences; ++i) {
    Waiter& w = engine->createObject(numbered("W", i)).addComponent<Waiter>();
    w.startSequence(w.loop(kFrame * (1 + i / kPerFrame), kCycle));
    waiters.push_back(&w);
  }
  engine->frame(kFrame);
  long before = 0;
  for (Waiter* w : waiters) before += w->resumes;
  std::int64_t frames = 0;
  for (auto _ : state) {
    engine->frame(kFrame);
    ++frames;
  }
  long after = 0;
  for (Waiter* w : waiters) after += w->resumes;
  state.counters["due_per_frame"] =
      static_cast<double>(after - before) / static_cast<double>(frames);
}
BENCHMARK(BM_FrameWithTenResumingAmong10kSequences)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// (c) A frame with 10,000 running tweens (positions, local positions,
// rotations and scales of 10,000 objects). Target: at most 1 ms.
void BM_FrameWith10kTweens(benchmark::State& state) {
  auto engine = makeEngine();
  constexpr double kLong = 1e7;  // they never end while we measure
  for (int i = 0; i < 10000; ++i) {
    ud::GameObject& o = engine->createObject(numbered("T", i));
    float f = static_cast<float>(i);
    switch (i % 4) {
      case 0:
        engine->tweens().move(o, ud::Vec3(f, 1, 2), kLong);
        break;
      case 1:
        engine->tweens().moveLocal(o, ud::Vec3(1, f, 2), kLong);
        break;
      case 2:
        engine->tweens().rotateLocal(o, ud::Vec3(0, f, 0), kLong);
        break;
      default:
        engine->tweens().scale(o, ud::Vec3(2, 2, 2), kLong);
        break;
    }
  }
  engine->frame(kFrame);
  for (auto _ : state) engine->frame(kFrame);
  state.counters["tweens"] = static_cast<double>(engine->tweens().size());
}
BENCHMARK(BM_FrameWith10kTweens)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
