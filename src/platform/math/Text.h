// Numbers and values as the game shows and logs them.
//
// Default conversions:
//   integers  decimal, "-" for negatives: "42", "-7".
//   floats    the shortest text that reads back to the same 32-bit float
//             (64-bit for doubles). Whole numbers have no point ("0", "7"),
//             others read like "7.5". Magnitudes from 1e-5 up to 1e15 are
//             written out in full; smaller or larger ones get an exponent,
//             "1.5E+20", "1E-06". Minus zero reads "0"; "NaN", "Infinity",
//             "-Infinity".
//   booleans  "True" and "False".
//
// Formats with a fixed number of decimals ("F1", "000", "0.0", "0."):
// midpoints round away from zero (0.25 -> "0.3", 2.5 -> "3", -2.5 -> "-3").
// The rounding is done on the number's shortest decimal text, the digits
// that read back to it, not on its binary expansion: 0.15 is written
// "0.15" and rounds to "0.2", as whoever typed 0.15 expects, though the
// double nearest 0.15 lies a hair below it. A value that is exactly a 32-bit
// float (every float the game passes in) is read with the float's shortest
// digits, so 0.35f gives "0.4" as well. A result that rounds to zero has no
// minus sign ("0.0", not "-0.0").
#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

namespace ud {

std::string toText(int value);
std::string toText(float value);
std::string toText(double value);
std::string toText(bool value);
std::string toTextIntegral(long long value);
std::string toTextIntegral(unsigned long long value);

// The other integer types (sizes, 64-bit counts) read like int.
template <std::integral T>
requires(!std::same_as<T, int> && !std::same_as<T, bool> && !std::same_as<T, char> &&
         !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t> &&
         !std::same_as<T, wchar_t>) std::string toText(T value) {
  if constexpr (std::is_signed_v<T>)
    return toTextIntegral(static_cast<long long>(value));
  else
    return toTextIntegral(static_cast<unsigned long long>(value));
}

// Fixed point with `decimals` digits after the point (0 to 20; no point when
// 0), zero-padded on the left to at least `minIntDigits` digits before it.
std::string formatFixed(double value, int decimals, int minIntDigits = 1);

std::string formatF1(double value);    // "F1":  12.34 -> "12.3"
std::string format000(double value);   // "000": 7 -> "007", 186.67 -> "187", -7 -> "-007"
std::string format0_0(double value);   // "0.0": 12.34 -> "12.3"
std::string format0dot(double value);  // "0.":  12.5 -> "13"

// An object's text form: "ChaseCam (Camera)".
std::string objectText(std::string_view name, std::string_view type);

}  // namespace ud
