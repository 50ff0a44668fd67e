#include "app/desktop/Device.h"

#ifndef __EMSCRIPTEN__  // the browser's forms are in app/web/Device.cpp

#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace ud::desktop::device {

void start(SDL_Window*) {}

bool followScreen(SDL_Window*) {
  return false;  // SDL reports the window's size changes itself
}

std::optional<Vec3> tilt() {
  return std::nullopt;  // SDL's own sensor, where there is one
}

void stored() {}  // the file system keeps what is written

// Seconds since this process started, from the kernel's own record of it
// (so the dynamic loader and static set-up count too).
double secondsSinceStart() {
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
