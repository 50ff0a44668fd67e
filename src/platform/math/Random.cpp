/*
 * Turns raw words of one shared engine into integers and floats; every draw moves that engine on,
 * so the order of calls decides the results.
 */
#include "platform/math/Random.h"

namespace ud {

void Random::seed(std::uint64_t seed) {
  std::seed_seq seq{static_cast<std::uint32_t>(seed & 0xffffffffu),
                    static_cast<std::uint32_t>(seed >> 32)};
  engine_.seed(seq);
}

int Random::range(int min, int maxExclusive) {
  if (min >= maxExclusive) return min;
  // The span fits in 32 bits unsigned for any pair of ints.
  const std::uint64_t span =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
  constexpr std::uint64_t kWords = std::uint64_t{1} << 32;
  // For span 6 the limit is 4294967292, so the last four words are drawn again.
  const std::uint64_t limit = kWords - kWords % span;
  std::uint64_t word;
  do {
    word = engine_();
  } while (word >= limit);
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(word % span));
}

float Random::value01() {
  // A float holds 24 bits exactly, so nothing rounds up to 1.
  return static_cast<float>(engine_() >> 8) * (1.0f / 16777216.0f);
}

}  // namespace ud
