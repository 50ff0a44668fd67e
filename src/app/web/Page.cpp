/*
 * Holds the browser build's pure calculations: sensor readings to tilt, page size to canvas size,
 * and text to options. For tilt by angles, the result of gravityFromAngles is what engineTilt
 * takes; scriptArgs finds its line and hands the rest to splitArgs. No state is kept between
 * calls.
 */
#include "app/web/Page.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

namespace ud::web {

namespace {

constexpr double kRadians = 3.14159265358979323846 / 180.0;

}  // namespace

Vec3 gravityFromAngles(double betaDegrees, double gammaDegrees) {
  // The device's up vector (the reaction) in its own axes, for the
  // rotation Rx(beta) Ry(gamma) from device to world.
  const double b = betaDegrees * kRadians, g = gammaDegrees * kRadians;
  // With beta 0 and gamma 90 this gives (-1, 0, 0).
  return Vec3(static_cast<float>(-std::cos(b) * std::sin(g)), static_cast<float>(std::sin(b)),
              static_cast<float>(std::cos(b) * std::cos(g)));
}

Vec3 engineTilt(Vec3 deviceReaction, double screenAngleDegrees) {
  const double a = screenAngleDegrees * kRadians;
  const double c = std::cos(a), s = std::sin(a);
  // A turn about z, which leaves z alone. At 90 degrees the reaction (1, 0, 0) turns to (0, 1, 0),
  // and the final negation makes it (0, -1, 0).
  const double x = deviceReaction.x * c - deviceReaction.y * s;
  const double y = deviceReaction.x * s + deviceReaction.y * c;
  // Rounding keeps a quarter turn exact: cos(90 degrees) is not quite 0.
  auto tidy = [](double v) { return static_cast<float>(std::abs(v) < 1e-12 ? 0.0 : v); };
  return -Vec3(tidy(x), tidy(y), deviceReaction.z);
}

CanvasPixels canvasPixels(double cssWidth, double cssHeight, double pixelRatio, double maxPixels) {
  // Written as negated comparisons so that NaN is refused too.
  if (!(cssWidth >= 1.0) || !(cssHeight >= 1.0)) return {};
  double ratio = std::isfinite(pixelRatio) ? std::max(1.0, pixelRatio) : 1.0;
  // For 400 x 800 at ratio 3 and 2073600 pixels, the cap is sqrt(6.48), about 2.546, giving 1018 x
  // 2036. The ratio never drops below 1, even when the CSS size alone exceeds maxPixels.
  ratio = std::min(ratio, std::max(1.0, std::sqrt(maxPixels / (cssWidth * cssHeight))));
  return {std::max(1, static_cast<int>(std::lround(cssWidth * ratio))),
          std::max(1, static_cast<int>(std::lround(cssHeight * ratio)))};
}

std::vector<std::string> splitArgs(std::string_view text) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, any = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      // Marks an option as begun even if nothing follows, so a pair of quotes with nothing between
      // them yields an empty option.
      any = true;
    } else if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

std::vector<std::string> scriptArgs(std::string_view script) {
  std::istringstream in{std::string(script)};
  std::string line;
  for (int i = 0; i < 5 && std::getline(in, line); ++i)
    if (line.rfind("# args:", 0) == 0) return splitArgs(std::string_view(line).substr(7));
  return {};
}

}  // namespace ud::web
