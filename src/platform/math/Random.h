// A seedable source of random numbers whose output is the same on every
// platform and standard library, so that a headless run repeats exactly.
//
// The engine is std::mt19937, whose output sequence the C++ standard fixes.
// Seeding feeds the seed's low and high 32-bit halves, in that order, to
// std::seed_seq (its algorithm is fixed too). Nothing here goes through the
// standard distributions, whose algorithms each library picks for itself:
//   range(min, max): span = max - min (as an unsigned 32-bit count);
//     draw 32-bit words until one is below limit = 2^32 - (2^32 mod span),
//     then return min + word mod span. Every value of the span is equally
//     likely (no modulo bias); each draw is accepted with chance > 1/2.
//   value01(): the top 24 bits of one word, times 2^-24: a float in [0, 1).
#pragma once

#include <cstdint>
#include <random>

namespace ud {

class Random {
 public:
  static constexpr std::uint64_t kDefaultSeed = 5489u;

  explicit Random(std::uint64_t seed = kDefaultSeed) { this->seed(seed); }

  void seed(std::uint64_t seed);

  // Uniform over [min, maxExclusive); min >= maxExclusive returns min.
  int range(int min, int maxExclusive);
  // Uniform over [0, 1).
  float value01();

 private:
  std::mt19937 engine_;
};

}  // namespace ud
