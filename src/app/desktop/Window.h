// The game's window: SDL2 with an OpenGL 3.3 core context (OpenGL ES 3.0
// when core is not offered, or when UPDRAFT_GL=es asks for it), landscape,
// resizable, vsync where the driver allows it. On X11 the context comes
// through GLX, or through EGL when SDL_VIDEO_X11_FORCE_EGL asks for it.
#pragma once

#include <SDL.h>

#include <string>

namespace ud::desktop {

class Window {
 public:
  struct Options {
    int width = 1280;
    int height = 720;
    std::string title = "Updraft";
  };
  // Throws std::runtime_error when no window or context can be made.
  explicit Window(const Options& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* sdl() const { return window_; }
  Uint32 id() const { return SDL_GetWindowID(window_); }
  // The drawable size in pixels (differs from the window size on high-DPI screens).
  void drawableSize(int& width, int& height) const;
  void toggleFullscreen();
  void swap() { SDL_GL_SwapWindow(window_); }
  bool vsync() const { return vsync_; }
  // Drawn by the CPU (llvmpipe under Xvfb, SwiftShader): every pixel and
  // sample costs.
  bool software() const { return software_; }
  // "OpenGL 4.5 (Core Profile) Mesa ..., llvmpipe ..." for the log.
  const std::string& description() const { return description_; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool vsync_ = false;
  bool software_ = false;
  std::string description_;
};

}  // namespace ud::desktop
