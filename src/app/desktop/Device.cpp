#include "app/desktop/Device.h"

#ifndef __EMSCRIPTEN__  // the browser's forms are in app/web/Device.cpp

namespace ud::desktop::device {

void start(SDL_Window*) {}

bool followScreen(SDL_Window*) {
  return false;  // SDL reports the window's size changes itself
}

std::optional<Vec3> tilt() {
  return std::nullopt;  // SDL's own sensor, where there is one
}

void stored() {}  // the file system keeps what is written

}  // namespace ud::desktop::device

#endif
