/*
 * Converts floating-point numbers to and from text, through the standard library where it has
 * these functions and through the portable forms otherwise. The portable writers find the shortest
 * scientific text that reads back, derive the fixed form from its digits, and copy the chosen one
 * into the caller's range. The portable reader screens out what from_chars would refuse and leaves
 * the rest to strtod.
 */
#include "platform/math/Compat.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ud {

#if UD_FLOAT_CHARCONV

std::to_chars_result toChars(char* first, char* last, double value) {
  return std::to_chars(first, last, value);
}
std::to_chars_result toChars(char* first, char* last, float value) {
  return std::to_chars(first, last, value);
}
std::to_chars_result toCharsScientific(char* first, char* last, double value) {
  return std::to_chars(first, last, value, std::chars_format::scientific);
}
std::to_chars_result toCharsScientific(char* first, char* last, float value) {
  return std::to_chars(first, last, value, std::chars_format::scientific);
}
std::from_chars_result fromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}

#else

std::to_chars_result toChars(char* first, char* last, double value) {
  return portable::toChars(first, last, value);
}
std::to_chars_result toChars(char* first, char* last, float value) {
  return portable::toChars(first, last, value);
}
std::to_chars_result toCharsScientific(char* first, char* last, double value) {
  return portable::toCharsScientific(first, last, value);
}
std::to_chars_result toCharsScientific(char* first, char* last, float value) {
  return portable::toCharsScientific(first, last, value);
}
std::from_chars_result fromChars(const char* first, const char* last, double& value) {
  return portable::fromChars(first, last, value);
}

#endif

namespace portable {
namespace {

// Writes all of the text or nothing, and adds no terminating zero.
std::to_chars_result put(char* first, char* last, const std::string& text) {
  if (static_cast<std::size_t>(last - first) < text.size())
    return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

bool readsBack(const char* text, double value) {
  return std::strtod(text, nullptr) == value;
}
// Must parse as float: "1e-01" gives back 0.1f through strtof, but through strtod it would differ
// from 0.1f widened to double.
bool readsBack(const char* text, float value) {
  return std::strtof(text, nullptr) == value;
}

// The fewest significant digits that read back: printf's "%.*e" from one
// digit up (17 always do for a double, 9 for a float).
template <class F>
std::string shortestScientific(F value) {
  // NaN never equals itself, so it could not pass the read-back test; infinities have no exponent
  // for later steps to find.
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[64];
  // Precision counts digits after the point, so 0 to 16 means 1 to 17 significant digits.
  for (int precision = 0; precision < 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision, static_cast<double>(value));
    if (readsBack(buf, value)) break;
  }
  return buf;
}

// "-1.2345e+05" in fixed notation: "-123450". A whole number is written with
// all its exact digits, as the library does ("156122512", not "156122510").
template <class F>
std::string fixedFrom(const std::string& sci, F value) {
  // Needs finite input, since the text is split at its 'e'.
  std::string out;
  std::size_t i = 0;
  if (sci[0] == '-') {
    out += '-';
    i = 1;
  }
  const std::size_t e = sci.find('e');
  std::string digits;
  for (; i < e; ++i)
    if (sci[i] != '.') digits += sci[i];
  const int exponent = std::atoi(sci.c_str() + e + 1);
  const int n = static_cast<int>(digits.size());
  // 1.5e-03 has digits "15" and exponent -3: "0.", two zeros, then "15" give "0.0015".
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  } else if (exponent >= n - 1) {
    // The largest double has 309 digits before the point, so 400 bytes are enough. printf writes
    // the sign itself, hence out is not used.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(value));
    return buf;
  } else {
    // 1.2345e+02 keeps exponent + 1 = 3 digits before the point: "123.45".
    out.append(digits, 0, static_cast<std::size_t>(exponent) + 1);
    out += '.';
    out.append(digits, static_cast<std::size_t>(exponent) + 1);
  }
  return out;
}

template <class F>
std::to_chars_result shortest(char* first, char* last, F value) {
  const std::string sci = shortestScientific(value);
  if (!std::isfinite(value)) return put(first, last, sci);
  const std::string fixed = fixedFrom(sci, value);
  // 10000 ties with "1e+04" at five characters and stays fixed; 100000 is longer than "1e+05" and
  // becomes scientific.
  return put(first, last, fixed.size() <= sci.size() ? fixed : sci);
}

}  // namespace

std::to_chars_result toChars(char* first, char* last, double value) {
  return shortest(first, last, value);
}
std::to_chars_result toChars(char* first, char* last, float value) {
  return shortest(first, last, value);
}
std::to_chars_result toCharsScientific(char* first, char* last, double value) {
  return put(first, last, shortestScientific(value));
}
std::to_chars_result toCharsScientific(char* first, char* last, float value) {
  return put(first, last, shortestScientific(value));
}

// On any error value keeps what it held.
std::from_chars_result fromChars(const char* first, const char* last, double& value) {
  // strtod also takes blanks, '+' and hexadecimal, which from_chars does
  // not: "0x1p3" reads as the 0 before the x.
  std::string text(first, last);
  text = text.substr(0, text.find_first_of("xX"));
  if (text.empty() || text[0] == '+' || std::isspace(static_cast<unsigned char>(text[0])))
    return {first, std::errc::invalid_argument};
  // strtod does not clear errno on success, so an old ERANGE would look like a new one.
  errno = 0;
  char* end = nullptr;
  const double d = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  // Only the tail was cut from the copy, so its offsets also fit the caller's range.
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
  value = d;
  return {stop, std::errc()};
}

}  // namespace portable

}  // namespace ud
