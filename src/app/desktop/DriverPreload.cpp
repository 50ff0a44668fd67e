#include "app/desktop/DriverPreload.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace ud::desktop {

namespace {

#ifndef __EMSCRIPTEN__
// The names and flags SDL, the GL loader (libglvnd) and Mesa's own loader
// open them with, so their later opens only count a reference: libGL for
// the GL calls and the library that makes the context (Mesa's GLX, or its
// EGL when the player asks SDL for EGL). Every Mesa DRI driver is the same
// file under another name, so the software one stands for them all; a
// GPU's vendor driver (NVIDIA) is simply not sped up.
void preload(bool egl) {
  dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
  if (egl) {
    dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
  } else {
    dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
  }
  const char* own = std::getenv("LIBGL_DRIVERS_PATH");
  const std::string dirs = own && *own ? own : UD_DRI_DIR;
  for (std::size_t at = 0; at <= dirs.size();) {
    std::size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    const std::string path = dirs.substr(at, end - at) + "/swrast_dri.so";
    if (dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL)) return;
    at = end + 1;
  }
}
#endif

}  // namespace

DriverPreload::DriverPreload() {
#ifndef __EMSCRIPTEN__
  // SDL's own reading of the hint (its environment variable, "0" and
  // "false" for no), taken here: SDL's hints are not for other threads.
  const bool egl = SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE) == SDL_TRUE;
  loader_ = std::thread(preload, egl);
#endif
}

DriverPreload::~DriverPreload() {
  if (loader_.joinable()) loader_.join();
}

}  // namespace ud::desktop
