// What the game needs from the C++ library beyond what every library we build
// with has: the browser build's libc++ (Emscripten 3.1.6) has coroutines only
// as <experimental/coroutine> and no floating-point to_chars / from_chars.
// This header is the one place that knows; code includes it instead of
// <coroutine> and converts floating-point text through the functions below.
#pragma once

#include <charconv>

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
// Clang then warns at every coroutine that the experimental form is going
// away; it is the only one this library has.
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif

// The standard library's own floating-point conversions where it has them.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define UD_FLOAT_CHARCONV 1
#else
#define UD_FLOAT_CHARCONV 0
#endif

namespace ud {

// std::to_chars(first, last, value): the shortest text that reads back to
// `value`, in fixed or scientific notation, whichever is shorter (fixed on a
// tie), e.g. "0.1", "1e+20", "1e-04".
std::to_chars_result toChars(char* first, char* last, double value);
std::to_chars_result toChars(char* first, char* last, float value);
// std::to_chars(first, last, value, std::chars_format::scientific):
// "-1.2345e+05".
std::to_chars_result toCharsScientific(char* first, char* last, double value);
std::to_chars_result toCharsScientific(char* first, char* last, float value);
// std::from_chars(first, last, value): no leading blanks or '+', decimal or
// exponent form, "inf" and "nan".
std::from_chars_result fromChars(const char* first, const char* last, double& value);

// The forms built on snprintf / strtod that stand in where the library has
// no floating-point charconv; built everywhere so they are tested everywhere.
namespace portable {
std::to_chars_result toChars(char* first, char* last, double value);
std::to_chars_result toChars(char* first, char* last, float value);
std::to_chars_result toCharsScientific(char* first, char* last, double value);
std::to_chars_result toCharsScientific(char* first, char* last, float value);
std::from_chars_result fromChars(const char* first, const char* last, double& value);
}  // namespace portable

}  // namespace ud
