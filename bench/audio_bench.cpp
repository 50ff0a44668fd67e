// What the desktop's mixing callback spends reading a voice at a pitch: one
// block of the device (1024 stereo frames at 44.1 kHz, 23 ms of sound) from a
// looping 2 s clip, at pitch 1 (a copy), at a held pitch other than 1, and
// with the pitch gliding over the block as it does while the throttle moves.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/audio/Resample.h"

namespace {

constexpr int kChannels = 2;
constexpr int kBlockFrames = 1024;

std::vector<std::int16_t> engineLikeClip() {
  std::vector<std::int16_t> clip(44100 * 2 * kChannels);
  for (std::size_t i = 0; i < clip.size(); ++i)
    clip[i] = static_cast<std::int16_t>(std::lround(
        12000.0 * std::sin(6.283185307179586 * 110.0 * static_cast<double>(i / 2) / 44100.0)));
  return clip;
}

void readBlocks(benchmark::State& state, float from, float to) {
  const std::vector<std::int16_t> clip = engineLikeClip();
  std::vector<std::int16_t> out(kBlockFrames * kChannels);
  ud::ResampleState read;
  read.pitch = from;
  bool up = true;
  for (auto _ : state) {
    ud::resample(clip, kChannels, true, up ? to : from, read, out);
    up = !up;
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBlockFrames);  // frames
}

void BM_ResampleBlockPitchOne(benchmark::State& state) {
  readBlocks(state, 1.0f, 1.0f);
}
void BM_ResampleBlockHeldPitch(benchmark::State& state) {
  readBlocks(state, 1.17f, 1.17f);
}
void BM_ResampleBlockGliding(benchmark::State& state) {
  readBlocks(state, 0.8f, 1.25f);
}

BENCHMARK(BM_ResampleBlockPitchOne);
BENCHMARK(BM_ResampleBlockHeldPitch);
BENCHMARK(BM_ResampleBlockGliding);

}  // namespace
