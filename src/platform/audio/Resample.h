// Plays recorded 16-bit samples back at another rate (pitch): the part of a
// sound backend that has to run in the device's mixing callback, kept free of
// any library so it can be tested and measured on its own.
//
// A clip is interleaved frames of `channels` samples. The reader keeps its own
// fractional position in frames; each output frame is the straight line
// between the two recorded frames around that position. A looping clip reads
// its last frame into its first (so a clip whose ends meet plays on without a
// click); a clip played once reads silence past its last frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ud {

struct ResampleState {
  double position = 0.0;  // frames into the clip, 0 <= position < frames
  float pitch = 1.0f;     // the rate the last block ended at
  bool finished = false;  // a clip played once has run past its end
};

// Writes out.size() / channels frames read from `clip` at a rate going
// linearly from state.pitch to `pitch` over the block (so a changed pitch is
// a glide, never a step), then leaves state at the block's end. A pitch of
// exactly 1 held over the block copies the recorded samples unchanged. An
// empty clip, or 0 channels, writes silence.
void resample(std::span<const std::int16_t> clip, int channels, bool loop, float pitch,
              ResampleState& state, std::span<std::int16_t> out);

}  // namespace ud
