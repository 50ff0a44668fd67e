#include "app/desktop/Device.h"

#ifndef __EMSCRIPTEN__  // the browser's forms are in app/web/Device.cpp

#include <time.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace ud::desktop::device {

void start(SDL_Window*) {}

bool followScreen(SDL_Window*) {
  return false;  // SDL reports the window's size changes itself
}

std::optional<Vec3> tilt() {
  return std::nullopt;  // SDL's own sensor, where there is one
}

void stored() {}  // the file system keeps what is written

namespace {

// The launcher's own clock reading just before it ran the game
// (UPDRAFT_LAUNCH_NS, nanoseconds of the real-time clock), when it gave one.
std::optional<double> secondsSinceLaunch() {
  const char* given = std::getenv("UPDRAFT_LAUNCH_NS");
  if (!given || !*given) return std::nullopt;
  long long ns = 0;
  const char* end = given + std::strlen(given);
  const auto [at, ec] = std::from_chars(given, end, ns);
  if (ec != std::errc() || at != end || ns <= 0) return std::nullopt;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const double since = static_cast<double>(now.tv_sec) - static_cast<double>(ns / 1000000000) +
                       static_cast<double>(now.tv_nsec - ns % 1000000000) * 1e-9;
  // A reading from another boot or a clock set since: not this launch.
  if (since < 0.0 || since > 60.0) return std::nullopt;
  return since;
}

}  // namespace

// Seconds since this process started. A launcher that read the clock just
// before running the game says when (exact, and the exec counts too);
// otherwise the kernel's own record of the start, which is in clock ticks
// (10 ms), so the figure can be up to one tick long.
double secondsSinceStart() {
  if (const std::optional<double> launch = secondsSinceLaunch()) return *launch;
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return -1.0;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  unsigned long long startTicks = 0;
  for (int i = 3; i <= 22 && fields >> f; ++i)
    if (i == 22) startTicks = std::stoull(f);
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double up = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
  return up - static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string gpuName() {
  return "";
}

}  // namespace ud::desktop::device

#endif
