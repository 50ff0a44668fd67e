#include "platform/math/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/math/Compat.h"

namespace ud {
namespace {

// A finite number as its shortest round-trip decimal digits:
// value = (negative ? -1 : 1) * d0.d1d2... * 10^exponent, with d0 != 0
// unless the value is zero (then digits is "0").
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

template <class F>
Decimal shortestDecimal(F value) {
  // Scientific form of the shortest round trip: "-1.2345e+05".
  char buf[64];
  const auto res = toCharsScientific(buf, buf + sizeof buf, value);
  const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  Decimal d;
  std::size_t i = 0;
  if (text[i] == '-') {
    d.negative = true;
    ++i;
  }
  const std::size_t e = text.find('e');
  for (; i < e; ++i)
    if (text[i] != '.') d.digits += text[i];
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  d.exponent);
  if (d.digits == "0") d.negative = false;  // minus zero reads as zero
  return d;
}

// Special values, or an empty string for a finite number.
template <class F>
std::string nonFiniteText(F value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  return {};
}

// The default conversion of a float or double.
std::string defaultText(const Decimal& d) {
  if (d.digits == "0") return "0";
  const int n = static_cast<int>(d.digits.size());
  const int e = d.exponent;
  std::string out;
  if (d.negative) out += '-';
  const bool fixed = (e >= -5 && e < 15) || (e == 15 && d.digits == "1");
  if (!fixed) {
    out += d.digits[0];
    if (n > 1) out.append(1, '.').append(d.digits, 1);
    const int mag = std::abs(e);
    out.append(e < 0 ? "E-" : "E+");
    if (mag < 10) out += '0';
    out.append(std::to_string(mag));
    return out;
  }
  const auto whole = static_cast<std::size_t>(std::max(e + 1, 0));
  if (e < 0) {
    out.append("0.").append(static_cast<std::size_t>(-e - 1), '0').append(d.digits);
  } else if (static_cast<std::size_t>(n) <= whole) {
    out.append(d.digits).append(whole - static_cast<std::size_t>(n), '0');
  } else {
    out.append(d.digits, 0, whole).append(1, '.').append(d.digits, whole);
  }
  return out;
}

// Adds one to a string of decimal digits.
void incrementDigits(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

// The magnitude rounded to whole units of 10^-decimals, midpoints away from
// zero, as a digit string (no leading zeros; "0" for zero).
std::string roundedUnits(const Decimal& d, int decimals) {
  if (d.digits == "0") return "0";
  const int n = static_cast<int>(d.digits.size());
  // How many leading digits weigh at least one unit.
  const int keep = d.exponent + decimals + 1;
  if (keep < 0) return "0";  // below a tenth of a unit
  if (keep == 0) return d.digits[0] >= '5' ? "1" : "0";
  if (keep >= n) return d.digits + std::string(static_cast<std::size_t>(keep - n), '0');
  std::string units = d.digits.substr(0, static_cast<std::size_t>(keep));
  if (d.digits[static_cast<std::size_t>(keep)] >= '5') incrementDigits(units);
  return units;
}

// A float the game passed in arrives here as a double that is exactly that
// float; reading it with the float's digits rounds what the designer wrote.
Decimal decimalOf(double value) {
  if (std::fabs(value) <= std::numeric_limits<float>::max()) {
    const float f = static_cast<float>(value);
    if (static_cast<double>(f) == value) return shortestDecimal(f);
  }
  return shortestDecimal(value);
}

}  // namespace

std::string toText(int value) {
  return toTextIntegral(static_cast<long long>(value));
}

std::string toTextIntegral(long long value) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

std::string toTextIntegral(unsigned long long value) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

std::string toText(float value) {
  if (auto special = nonFiniteText(value); !special.empty()) return special;
  return defaultText(shortestDecimal(value));
}

std::string toText(double value) {
  if (auto special = nonFiniteText(value); !special.empty()) return special;
  return defaultText(shortestDecimal(value));
}

std::string toText(bool value) {
  return value ? "True" : "False";
}

std::string formatFixed(double value, int decimals, int minIntDigits) {
  if (auto special = nonFiniteText(value); !special.empty()) return special;
  decimals = std::clamp(decimals, 0, 20);
  minIntDigits = std::clamp(minIntDigits, 1, 64);
  const Decimal d = decimalOf(value);
  std::string units = roundedUnits(d, decimals);
  const bool zero = units.find_first_not_of('0') == std::string::npos;
  const std::size_t width = static_cast<std::size_t>(decimals + minIntDigits);
  if (units.size() < width) units.insert(0, width - units.size(), '0');
  std::string out;
  if (d.negative && !zero) out += '-';
  if (decimals == 0) return out.append(units);
  const std::size_t point = units.size() - static_cast<std::size_t>(decimals);
  return out.append(units, 0, point).append(1, '.').append(units, point);
}

std::string formatF1(double value) {
  return formatFixed(value, 1);
}
std::string format000(double value) {
  return formatFixed(value, 0, 3);
}
std::string format0_0(double value) {
  return formatFixed(value, 1);
}
std::string format0dot(double value) {
  return formatFixed(value, 0);
}

std::string objectText(std::string_view name, std::string_view type) {
  std::string out;
  out.reserve(name.size() + type.size() + 3);
  out.append(name).append(" (").append(type).append(")");
  return out;
}

}  // namespace ud
