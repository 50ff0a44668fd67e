// The portable floating-point text forms (the browser build's) must write and
// read exactly what the standard library's charconv does here.
#include "platform/math/Compat.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Gives the library's own text as the reference. The plain form calls the overload without a
// format, which picks the shorter of fixed and exponent notation, while the scientific form forces
// an exponent.
template <class F>
std::string std_(F v, bool scientific) {
  // The longest shortest-form double takes 24 characters, such as -2.2250738585072014e-308, so 128
  // bytes leave ample room.
  char buf[128];
  auto r = scientific ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific)
                      : std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

template <class F>
std::string portable(F v, bool scientific) {
  char buf[128];
  auto r = scientific ? ud::portable::toCharsScientific(buf, buf + sizeof buf, v)
                      : ud::portable::toChars(buf, buf + sizeof buf, v);
  // A failed write is reported here, before the text is compared, so a wrong error code is not
  // mistaken for wrong digits.
  EXPECT_EQ(r.ec, std::errc());
  return std::string(buf, r.ptr);
}

const std::vector<double> kValues = {0.0,    -0.0,   1.0,         -1.0,        0.1,  0.2,   1.0 / 3,
                                     2.5,    100.0,  1e15,        1e16,        1e20, 1e21,  1e-4,
                                     1e-5,   1.5e-7, 123456,      1234567.125, 60.0, 59.94, 1e300,
                                     5e-324, 0.001,  9.999999e22, -7.25e-3};

TEST(Compat, ShortestTextMatchesTheLibrary) {
  for (double v : kValues) {
    for (bool sci : {false, true}) {
      EXPECT_EQ(portable(v, sci), std_(v, sci)) << v << (sci ? " scientific" : "");
      // The float goes through its own overload: 0.1f must give "0.1", not the digits of the
      // widened double, 0.10000000149011612.
      const auto f = static_cast<float>(v);
      EXPECT_EQ(portable(f, sci), std_(f, sci)) << f << (sci ? " scientific" : "") << " (float)";
    }
  }
  // And a spread of bit patterns, so every digit count comes up.
  std::mt19937_64 bits(12);
  for (int i = 0; i < 3000; ++i) {
    const std::uint64_t b = bits();
    double d;
    std::memcpy(&d, &b, sizeof d);
    float f;
    const auto b32 = static_cast<std::uint32_t>(b);
    std::memcpy(&f, &b32, sizeof f);
    for (bool sci : {false, true}) {
      // Patterns with an all-ones exponent are infinities or NaNs, and the next test covers those.
      if (std::isfinite(d)) {
        EXPECT_EQ(portable(d, sci), std_(d, sci));
      }
      if (std::isfinite(f)) {
        EXPECT_EQ(portable(f, sci), std_(f, sci));
      }
    }
  }
}

TEST(Compat, ShortestTextOfSpecialValuesAndAShortBuffer) {
  EXPECT_EQ(portable(std::numeric_limits<double>::infinity(), false), "inf");
  EXPECT_EQ(portable(-std::numeric_limits<float>::infinity(), true), "-inf");
  EXPECT_EQ(portable(std::numeric_limits<double>::quiet_NaN(), false), "nan");
  char small[3];
  EXPECT_EQ(ud::portable::toChars(small, small + sizeof small, 1234.5).ec,
            std::errc::value_too_large);
}

TEST(Compat, ReadingMatchesTheLibrary) {
  const std::vector<std::string> texts = {
      "0",    "-0",    "1.5",   "60",   "1e3",    "1E-2",  "  1",     "+1",  "",
      "-",    ".5",    "5.",    "1e",   "1e+",    "0x1p3", "inf",     "nan", "abc",
      "12ab", "1e400", "-2.5x", "3.25", "1e-400", "7 8",   "infinity"};
  for (const std::string& t : texts) {
    // Both start from a value that no text below spells, so a reader that reports success without
    // storing a result is caught.
    double want = -99, got = -99;
    const auto a = std::from_chars(t.data(), t.data() + t.size(), want);
    const auto b = ud::portable::fromChars(t.data(), t.data() + t.size(), got);
    EXPECT_EQ(b.ec, a.ec) << "'" << t << "'";
    // After a failure only the error codes have to agree; the end position and value are compared
    // for readable texts.
    if (a.ec == std::errc()) {
      // The offset shows how much was consumed: "12ab" stops after 2 characters and "7 8" after 1.
      EXPECT_EQ(b.ptr - t.data(), a.ptr - t.data()) << "'" << t << "'";
      if (!std::isnan(want)) {
        EXPECT_EQ(got, want) << "'" << t << "'";
      }
    }
  }
}

}  // namespace
