/*
 * Pins the exact text that numbers, booleans and object names turn into. toText writes the
 * shortest digits that read back to the same value, and the fixed formats round to a set number of
 * decimals with midpoints going away from zero. Rounding works on those shortest written digits
 * rather than on the binary value, which is why floats and doubles are tested apart. Negative zero
 * and negatives that round to zero lose their sign throughout.
 */
#include "platform/math/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/math/Random.h"

namespace {

TEST(Text, Integers) {
  struct Case {
    int value;
    const char* want;
  };
  // INT32_MIN has no positive counterpart in int, so it cannot be written by negating it and
  // adding a minus.
  const Case cases[] = {
      {0, "0"},
      {7, "7"},
      {-7, "-7"},
      {1000, "1000"},
      {INT32_MIN, "-2147483648"},
      {INT32_MAX, "2147483647"},
  };
  for (const auto& c : cases) EXPECT_EQ(ud::toText(c.value), c.want);
  EXPECT_EQ(ud::toText(std::size_t{42}), "42");
  EXPECT_EQ(ud::toText(std::int64_t{-9000000000}), "-9000000000");
  // The largest unsigned value would come out as -1 if it passed through a signed type.
  EXPECT_EQ(ud::toText(std::uint64_t{18446744073709551615ull}), "18446744073709551615");
}

TEST(Text, Booleans) {
  EXPECT_EQ(ud::toText(true), "True");
  EXPECT_EQ(ud::toText(false), "False");
}

TEST(Text, FloatsShortestAndWithoutExponentInTheUsualRange) {
  struct Case {
    float value;
    const char* want;
  };
  // Magnitudes from 1e-5 to 1e15 inclusive are written in full. Outside them an exponent appears
  // with its sign and at least two digits, so 1e-6 gives "1E-06" while 1e15 still gives all its
  // zeros.
  const Case cases[] = {
      {0.0f, "0"},
      {-0.0f, "0"},
      {7.0f, "7"},
      {-7.0f, "-7"},
      {7.5f, "7.5"},
      {0.1f, "0.1"},
      {1.0f / 3.0f, "0.33333334"},
      {186.67f, "186.67"},
      {100.0f, "100"},
      {1234567.0f, "1234567"},
      {16777216.0f, "16777216"},
      {1e10f, "10000000000"},
      {1e15f, "1000000000000000"},
      {1.5e14f, "150000000000000"},
      {0.001f, "0.001"},
      {1e-5f, "0.00001"},
      {-2.5e-5f, "-0.000025"},
      {1e-6f, "1E-06"},
      {1.5e20f, "1.5E+20"},
      {2e15f, "2E+15"},
      {std::numeric_limits<float>::max(), "3.4028235E+38"},
      {std::numeric_limits<float>::denorm_min(), "1E-45"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {std::numeric_limits<float>::infinity(), "Infinity"},
      {-std::numeric_limits<float>::infinity(), "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(ud::toText(c.value), c.want) << "value " << c.value;
}

TEST(Text, FloatTextReadsBackToTheSameFloat) {
  ud::Random rng(11);
  for (int i = 0; i < 20000; ++i) {
    // Random bit patterns cover every exponent, not just "nice" numbers.
    std::uint32_t bits = static_cast<std::uint32_t>(rng.range(0, 1 << 16)) << 16 |
                         static_cast<std::uint32_t>(rng.range(0, 1 << 16));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    // NaN does not equal itself, so it would fail the comparison below; zeros and infinities have
    // fixed texts in the table above.
    if (!std::isfinite(f) || f == 0.0f) continue;
    const std::string text = ud::toText(f);
    const float back = std::strtof(text.c_str(), nullptr);
    ASSERT_EQ(back, f) << text;
    // The same limits as in the table: in this span no exponent may appear, however many digits
    // are needed.
    if (std::fabs(f) >= 1e-5f && std::fabs(f) <= 1e15f) {
      ASSERT_EQ(text.find('E'), std::string::npos) << text;
    }
  }
}

TEST(Text, Doubles) {
  EXPECT_EQ(ud::toText(0.1), "0.1");
  // The sum is not the double nearest to 0.3, so it takes 17 significant digits to tell them
  // apart.
  EXPECT_EQ(ud::toText(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(ud::toText(12.0), "12");
  EXPECT_EQ(ud::toText(1e300), "1E+300");
}

TEST(Text, FixedFormats) {
  struct Case {
    double value;
    // f1 is the text wanted from both formatF1 and format0_0, f000 pads the whole part to three
    // digits, and f0dot has neither padding nor decimals.
    const char *f1, *f000, *f0dot;
  };
  // The double 0.15 is stored slightly below 0.15, yet its shortest text is "0.15", a midpoint, so
  // one decimal gives 0.2. 0.14999999999999997 is a different double whose own digits lie below
  // the midpoint, so it gives 0.1.
  const Case cases[] = {
      // value       F1 / "0.0"   "000"     "0."
      {0.0, "0.0", "000", "0"},
      {-0.0, "0.0", "000", "0"},
      {7.0, "7.0", "007", "7"},
      {186.67, "186.7", "187", "187"},
      {1000.0, "1000.0", "1000", "1000"},
      {12.34, "12.3", "012", "12"},
      // Midpoints away from zero.
      {0.25, "0.3", "000", "0"},
      {-0.25, "-0.3", "000", "0"},
      {2.5, "2.5", "003", "3"},
      {-2.5, "-2.5", "-003", "-3"},
      {0.5, "0.5", "001", "1"},
      {-0.5, "-0.5", "-001", "-1"},
      {0.05, "0.1", "000", "0"},
      {9.95, "10.0", "010", "10"},
      {99.95, "100.0", "100", "100"},
      {999.5, "999.5", "1000", "1000"},
      // Rounded on the written digits, not the binary expansion below them.
      {0.15, "0.2", "000", "0"},
      {1.45, "1.5", "001", "1"},
      {2.675, "2.7", "003", "3"},
      // Just below a midpoint stays below.
      {0.14999999999999997, "0.1", "000", "0"},
      {2.4999999999999996, "2.5", "002", "2"},
      // Negatives that round to zero carry no sign.
      {-0.04, "0.0", "000", "0"},
      {-0.4, "-0.4", "000", "0"},
      {-7.0, "-7.0", "-007", "-7"},
      {-186.67, "-186.7", "-187", "-187"},
      // Tiny and huge.
      {1e-300, "0.0", "000", "0"},
      {1e20, "100000000000000000000.0", "100000000000000000000", "100000000000000000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "value " << c.value);
    EXPECT_EQ(ud::formatF1(c.value), c.f1);
    EXPECT_EQ(ud::format0_0(c.value), c.f1);
    EXPECT_EQ(ud::format000(c.value), c.f000);
    EXPECT_EQ(ud::format0dot(c.value), c.f0dot);
  }
}

TEST(Text, FloatsPassedInRoundOnTheirOwnDigits) {
  // 0.35f is a hair below 0.35, but the designer wrote 0.35.
  struct Case {
    float value;
    const char* f1;
  };
  // Widened to double, 0.35f reads 0.3499999940395355 and would round to 0.3. Its shortest float
  // digits are "0.35", which round to 0.4, so the float must not be widened before its digits are
  // taken.
  const Case cases[] = {
      {0.35f, "0.4"},   {0.15f, "0.2"},     {1.25f, "1.3"},
      {-0.35f, "-0.4"}, {123.45f, "123.5"}, {0.25f, "0.3"},
  };
  for (const auto& c : cases) EXPECT_EQ(ud::formatF1(c.value), c.f1) << c.value;
  // The speed readout: speed * 280 / 1.5 in floats.
  EXPECT_EQ(ud::format000(1.0f * 280.0f / 1.5f), "187");
}

TEST(Text, FormatFixedGeneral) {
  EXPECT_EQ(ud::formatFixed(3.14159, 2), "3.14");
  EXPECT_EQ(ud::formatFixed(0.125, 2), "0.13");
  EXPECT_EQ(ud::formatFixed(-0.125, 2), "-0.13");
  // The third argument is the least number of digits before the point, so 5 becomes "05".
  EXPECT_EQ(ud::formatFixed(5, 3, 2), "05.000");
  EXPECT_EQ(ud::formatFixed(5, -1), "5");  // out-of-range decimals are clamped
  // NaN and infinity have no digits to round, so they keep the names toText uses.
  EXPECT_EQ(ud::formatFixed(std::numeric_limits<double>::quiet_NaN(), 1), "NaN");
  EXPECT_EQ(ud::formatFixed(-std::numeric_limits<double>::infinity(), 1), "-Infinity");
}

TEST(Text, ObjectText) {
  EXPECT_EQ(ud::objectText("ChaseCam", "Camera"), "ChaseCam (Camera)");
  // An empty name keeps the space before the bracket.
  EXPECT_EQ(ud::objectText("", "Transform"), " (Transform)");
}

}  // namespace
