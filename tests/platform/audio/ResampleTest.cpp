#include "platform/audio/Resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace ud {
namespace {

using Samples = std::vector<std::int16_t>;

// Reads `blocks` blocks of `frames` frames each and joins them.
Samples play(const Samples& clip, int channels, bool loop, float pitch, ResampleState& state,
             int blocks, int frames) {
  Samples all;
  Samples block(static_cast<std::size_t>(frames * channels));
  for (int b = 0; b < blocks; ++b) {
    resample(clip, channels, loop, pitch, state, block);
    all.insert(all.end(), block.begin(), block.end());
  }
  return all;
}

Samples ramp(int frames, int step) {
  Samples s;
  for (int i = 0; i < frames; ++i) s.push_back(static_cast<std::int16_t>(i * step));
  return s;
}

TEST(Resample, AtPitchOneALoopIsCopiedAcrossItsEnd) {
  const Samples clip = {1, -1, 2, -2, 3, -3};  // three stereo frames
  ResampleState state;
  const Samples out = play(clip, 2, true, 1.0f, state, 2, 4);  // blocks straddle the end
  EXPECT_EQ(out, (Samples{1, -1, 2, -2, 3, -3, 1, -1, 2, -2, 3, -3, 1, -1, 2, -2}));
  EXPECT_EQ(state.position, 2.0);
  EXPECT_FALSE(state.finished);
}

TEST(Resample, PitchReadsFasterOrSlowerBetweenRecordedFrames) {
  struct Case {
    float pitch;
    Samples expected;
  };
  const Case cases[] = {
      {2.0f, {0, 200, 400, 600, 800, 0}},   // every other frame, then round the loop
      {0.5f, {0, 50, 100, 150, 200, 250}},  // half-way points on the line
      {1.5f, {0, 150, 300, 450, 600, 750}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    ResampleState state;
    state.pitch = c.pitch;
    const Samples out = play(ramp(10, 100), 1, true, c.pitch, state, 1, 6);
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.expected[i], 1) << i;
  }
}

// A loop whose ends meet (a whole number of cycles) read at an odd pitch over
// many blocks: no output step is larger than the tone's own steepest step at
// that rate, so neither the block joins nor the loop joins click.
TEST(Resample, ALoopThatMeetsItselfPlaysOnWithoutAClick) {
  const int frames = 441;  // ten whole cycles
  Samples clip;
  for (int i = 0; i < frames; ++i)
    clip.push_back(static_cast<std::int16_t>(
        std::lround(20000.0 * std::sin(6.283185307179586 * 10.0 * i / frames))));
  for (float pitch : {0.37f, 1.0f, 1.37f, 2.9f}) {
    SCOPED_TRACE(pitch);
    ResampleState state;
    state.pitch = pitch;
    const Samples out = play(clip, 1, true, pitch, state, 50, 97);
    const double steepest = 20000.0 * 6.283185307179586 * 10.0 / frames * pitch;
    int worst = 0;
    for (std::size_t i = 1; i < out.size(); ++i)
      worst = std::max(worst, std::abs(out[i] - out[i - 1]));
    EXPECT_LE(worst, steepest * 1.02 + 2);
    EXPECT_GT(worst, steepest * 0.9);  // and it did play the tone
  }
}

TEST(Resample, AChangedPitchGlidesOverTheBlock) {
  ResampleState state;  // starts at pitch 1
  Samples out(8);
  resample(ramp(100, 10), 1, true, 3.0f, state, out);
  // Rates 1, 1.25, ... 2.75 over the block: the position is their sum.
  EXPECT_DOUBLE_EQ(state.position, 8.0 + 0.25 * (0 + 1 + 2 + 3 + 4 + 5 + 6 + 7));
  EXPECT_EQ(state.pitch, 3.0f);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 10);
  EXPECT_EQ(out[2], 22);  // 2.25 frames in
}

TEST(Resample, AClipPlayedOnceFadesIntoSilenceAndFinishes) {
  for (float pitch : {1.0f, 0.5f}) {
    SCOPED_TRACE(pitch);
    ResampleState state;
    state.pitch = pitch;
    const Samples out = play({300, 300, 300, 300}, 1, false, pitch, state, 2, 10);
    const std::size_t heard = static_cast<std::size_t>(4 / pitch);
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (i + 1 < heard) {
        EXPECT_EQ(out[i], 300) << i;  // the last frame may lead into silence
      } else if (i >= heard) {
        EXPECT_EQ(out[i], 0) << i;
      }
    }
    EXPECT_TRUE(state.finished);
  }
}

TEST(Resample, NothingToReadWritesSilence) {
  ResampleState state;
  Samples out(6, 7);
  resample({}, 2, true, 1.5f, state, out);
  EXPECT_EQ(out, Samples(6, 0));
  Samples again(4, 7);
  resample(Samples{1, 2}, 0, true, 1.0f, state, again);
  EXPECT_EQ(again, Samples(4, 0));
  // A position from elsewhere that does not fit the clip starts it again.
  ResampleState lost;
  lost.position = 99.0;
  Samples one(2);
  resample(Samples{5, 6, 7}, 1, true, 1.0f, lost, one);
  EXPECT_EQ(one, (Samples{5, 6}));
}

}  // namespace
}  // namespace ud
