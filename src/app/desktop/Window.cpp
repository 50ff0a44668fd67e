#include "app/desktop/Window.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "app/desktop/Device.h"
#include "app/desktop/Gl.h"
#include "app/desktop/StartTimes.h"
#include "app/desktop/Target.h"

namespace ud::desktop {

namespace {

void contextAttributes(bool es) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

const char* glString(GLenum e) {
  const auto* s = reinterpret_cast<const char*>(glGetString(e));
  return s ? s : "?";
}

}  // namespace

Window::Window(const Options& options) {
  // Phones hold the game sideways.
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  const char* want = std::getenv("UPDRAFT_GL");
  // The browser has one canvas and only WebGL2 (OpenGL ES 3.0) on it.
  const bool esFirst = kInBrowser || (want && std::strcmp(want, "es") == 0);
  // On X11 the context comes through GLX, or through EGL when the player
  // asks SDL for it (SDL_VIDEO_X11_FORCE_EGL). Through llvmpipe's EGL the
  // first frame comes ~15 ms sooner (SDL's GLX path starts the driver
  // twice), but every later frame at 1920 x 1080 takes ~12 ms longer to
  // show, a third of the frame rate.
  std::string failed;
  for (bool es : {esFirst, !esFirst}) {
    contextAttributes(es);
    // In the browser the canvas is sized by the page (app/web/Device), at a
    // capped pixel ratio, rather than by SDL.
    const Uint32 sizing = kInBrowser ? 0 : SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.width, options.height, SDL_WINDOW_OPENGL | sizing);
    if (!window_) {
      failed = std::string("no window: ") + SDL_GetError();
      break;  // the same display refuses a window whatever the context
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_) break;
    failed = std::string("no OpenGL context: ") + SDL_GetError();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (!context_) throw std::runtime_error(failed);
  SDL_GL_MakeCurrent(window_, context_);
  const std::string gpu = device::gpuName();
  description_ =
      std::string(glString(GL_VERSION)) + ", " + (gpu.empty() ? glString(GL_RENDERER) : gpu);
  for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader"})
    if (description_.find(soft) != std::string::npos) software_ = true;
  // Adaptive vsync first, then plain; some drivers (GLX under Xvfb) offer
  // neither. A software rasterizer's EGL takes the interval but never
  // waits, so the game paces itself there. The browser draws once per
  // animation frame anyway (and its SDL would complain that no main loop
  // exists yet).
  vsync_ = kInBrowser ||
           (!software_ && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0));
  markStart("window + GL context");
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
}

void Window::drawableSize(int& width, int& height) const {
  SDL_GL_GetDrawableSize(window_, &width, &height);
}

void Window::toggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace ud::desktop
