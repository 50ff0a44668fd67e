/*
 * Fills a buffer of interleaved 16-bit samples from a clip at a changing playback rate. resample()
 * validates the state, then picks a plain copy when the rate is 1 throughout and the position is
 * whole, or else linear interpolation. ResampleState carries position, pitch and the finished flag
 * from one call to the next, so consecutive buffers join up. Once finished is set, further calls
 * give silence until the caller clears it.
 */
#include "platform/audio/Resample.h"

#include <algorithm>
#include <cmath>

namespace ud {

namespace {

// The recorded samples as they are, from a whole-frame position.
void copyFrames(std::span<const std::int16_t> clip, std::size_t ch, std::size_t frames, bool loop,
                ResampleState& state, std::span<std::int16_t> out) {
  std::size_t at = static_cast<std::size_t>(state.position);
  std::size_t written = 0;
  const std::size_t want = out.size() / ch;
  while (written < want) {
    // at stays below frames, so each pass copies something. Looping a 100-frame clip from frame 90
    // with 30 wanted copies 10, then 20.
    const std::size_t n = std::min(want - written, frames - at);
    std::copy_n(clip.begin() + static_cast<std::ptrdiff_t>(at * ch), n * ch,
                out.begin() + static_cast<std::ptrdiff_t>(written * ch));
    written += n;
    at += n;
    if (at == frames) {
      if (!loop) {
        state.finished = true;
        break;
      }
      at = 0;
    }
  }
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(written * ch), out.end(), std::int16_t{0});
  state.position = state.finished ? 0.0 : static_cast<double>(at);
}

// Straight lines between recorded frames, the rate gliding from `from` to
// `to`. CH is the channel count when it is known at compile time, else 0.
template <int CH>
void interpolate(std::span<const std::int16_t> clip, std::size_t chRuntime, std::size_t frames,
                 bool loop, double from, double to, ResampleState& state,
                 std::span<std::int16_t> out) {
  const std::size_t ch = CH > 0 ? static_cast<std::size_t>(CH) : chRuntime;
  const std::size_t want = out.size() / ch;
  // Rate change per output frame: from 1 to 2 over 4 frames the steps are 1, 1.25, 1.5 and 1.75,
  // and the next buffer begins at 2.
  const double glide = want > 0 ? (to - from) / static_cast<double>(want) : 0.0;
  const double end = static_cast<double>(frames);
  const std::int16_t* data = clip.data();
  std::int16_t* o = out.data();
  double pos = state.position;
  std::size_t k = 0;
  for (; k < want; ++k) {
    const std::size_t i = static_cast<std::size_t>(pos);
    // 15 fractional bits keep (b - a) * f inside 32 bits.
    const int f = static_cast<int>((pos - static_cast<double>(i)) * 32768.0);
    // The last frame pairs with the first for a loop; for a single play, index 0 merely keeps the
    // pointer inside the clip.
    const std::size_t j = i + 1 < frames ? i + 1 : 0;
    const bool pastEnd = i + 1 >= frames && !loop;  // the last frame leads into silence
    const std::int16_t* a = data + i * ch;
    const std::int16_t* b = data + j * ch;
    for (std::size_t c = 0; c < ch; ++c) {
      const int va = a[c];
      const int vb = pastEnd ? 0 : b[c];
      // With va 100, vb 200 and a position a quarter past the frame, f is 8192 and the result 125.
      o[k * ch + c] = static_cast<std::int16_t>(va + (((vb - va) * f) >> 15));
    }
    pos += from + glide * static_cast<double>(k);
    if (pos >= end) {
      if (!loop) {
        state.finished = true;
        // Counts the frame just written, since break skips the loop's own increment and the fill
        // would erase it.
        ++k;
        break;
      }
      // One step can pass a short clip more than once: in 2 frames, position 1 plus 3 gives 4,
      // which wraps to 0.
      pos = std::fmod(pos, end);
    }
  }
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(k * ch), out.end(), std::int16_t{0});
  state.position = state.finished ? 0.0 : pos;
}

}  // namespace

void resample(std::span<const std::int16_t> clip, int channels, bool loop, float pitch,
              ResampleState& state, std::span<std::int16_t> out) {
  // A channel count of 0 or less leads to zero frames and silence, not a division by zero.
  const std::size_t ch = channels > 0 ? static_cast<std::size_t>(channels) : 0;
  const std::size_t frames = ch > 0 ? clip.size() / ch : 0;
  if (frames == 0 || state.finished) {
    std::fill(out.begin(), out.end(), std::int16_t{0});
    state.finished = true;
    state.pitch = pitch;
    return;
  }
  // The negated test also sends a NaN position back to the start.
  if (!(state.position >= 0.0 && state.position < static_cast<double>(frames)))
    state.position = 0.0;
  const double from = state.pitch;
  const double to = pitch;
  state.pitch = pitch;
  // Both ends of the glide must be 1, and a position such as 10.5 left by an earlier pitch still
  // needs interpolation.
  if (from == 1.0 && to == 1.0 && state.position == std::floor(state.position)) {
    copyFrames(clip, ch, frames, loop, state, out);
  } else if (ch == 1) {
    interpolate<1>(clip, ch, frames, loop, from, to, state, out);
  } else if (ch == 2) {
    interpolate<2>(clip, ch, frames, loop, from, to, state, out);
  } else {
    interpolate<0>(clip, ch, frames, loop, from, to, state, out);
  }
}

}  // namespace ud
