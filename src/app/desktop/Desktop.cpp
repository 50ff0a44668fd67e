#include "app/desktop/Desktop.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/desktop/AdOverlay.h"
#include "app/desktop/Device.h"
#include "app/desktop/DriverPreload.h"
#include "app/desktop/FontFile.h"
#include "app/desktop/FrameLoop.h"
#include "app/desktop/Gl.h"
#include "app/desktop/Input.h"
#include "app/desktop/MixerAudio.h"
#ifndef __EMSCRIPTEN__
#include "app/desktop/Png.h"
#endif
#include "app/desktop/SceneRenderer.h"
#include "app/desktop/StartTimes.h"
#include "app/desktop/Target.h"
#include "app/desktop/UiRenderer.h"
#include "app/desktop/Window.h"
#include "app/driver/Args.h"
#include "app/driver/Driver.h"
#include "app/driver/FrameHooks.h"
#include "app/driver/OutputPaths.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/threads/Threads.h"
#include "platform/widgets/WidgetSystem.h"

namespace ud::desktop {

namespace {

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

struct WindowOptions {
  std::string screenshot;
  double at = 0.0;
  int benchFrames = 0;
  int width = 1280, height = 720;
  int quality = -1;
  bool scripted = false;   // --script given
  bool recording = false;  // --record given: the game clock steps 1/HZ a frame
  bool headless = false;
  bool realTime = false;  // a script in the browser plays one frame per animation frame
};

std::string windowHelp() {
  return R"(
Window (without --headless):
  --screenshot FILE   write a PNG of the window at --at SECONDS of run time
  --at SECONDS        (default 0: the first frame); the run then ends once the
                      script is over
  --bench-frames N    after the script (or a short warm-up) draw N frames
                      unpaced and print frame-time percentiles, the CPU time
                      per frame, draw calls and the renderer's CPU submit
                      time (of the script's own frames one in 30 is drawn)
  --quality N         start at quality level N: 0 low, 1 medium, 2 high
  --size WxH          window size in pixels (default 1280x720)
  --real-time         in the browser, a script plays one frame per animation
                      frame as a player's run does (benchmarks), instead of
                      as many of a command's frames as fit in 40 ms
  Keys: F11 fullscreen, F12 screenshot into DATA_DIR/screenshots/. The mouse
  is a finger; arrows or the left stick tilt; Tab / Return (gamepad d-pad / A)
  move to and press buttons where the scene binds no keys of its own.
)";
}

// --- an MSAA colour and depth target, resolved into the window ---------------
struct MsaaTarget {
  gl::Framebuffer fbo;
  gl::Renderbuffer color, depth;
  int width = 0, height = 0, samples = 0;

  void ensure(int w, int h, int s) {
    if (fbo && w == width && h == height && s == samples) return;
    fbo = gl::makeFramebuffer();
    color = gl::makeRenderbuffer();
    depth = gl::makeRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, color.id());
    // A blit needs the formats to match: the browser's canvas has no alpha.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, kInBrowser ? GL_RGB8 : GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth.id());
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo.id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color.id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth.id());
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) fbo.reset();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    width = w;
    height = h;
    samples = s;
  }
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const auto i =
      static_cast<std::size_t>(std::clamp(p, 0.0, 1.0) * static_cast<double>(v.size() - 1) + 0.5);
  return v[i];
}

// --- what starts before the window -----------------------------------------
// Work that needs neither the window nor the GL context, begun as the
// process starts so that it runs while SDL reaches the display and the GL
// driver loads: the font file (fontconfig's search, the read). The browser
// reads it when it is first asked for. (The world's materials wait for the
// first frame: painting beside the start slowed it more than it gained.)
struct HeadStart {
  // A Result held through a pointer: GCC 12 warns wrongly on one moved
  // through a future.
  std::future<std::shared_ptr<Result<std::vector<std::uint8_t>>>> font;

  explicit HeadStart(const std::string& assetsDir)
      : font(std::async(kHaveThreads ? std::launch::async : std::launch::deferred, [assetsDir] {
          return std::make_shared<Result<std::vector<std::uint8_t>>>(readFontFile(assetsDir));
        })) {}

  std::vector<std::uint8_t> takeFont() {
    const auto read = font.get();
    if (!*read) throw std::runtime_error(read->error().message());
    return std::move(**read);
  }
};

// The user's folder for what the game can make again (the linked GL
// programs): $XDG_CACHE_HOME/updraft, else ~/.cache/updraft; "" with neither.
std::string cacheDir() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/')
    return std::string(xdg) + "/updraft";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.cache/updraft";
  return "";
}

// --- the front end ----------------------------------------------------------
class FrontEnd {
 public:
  // The game's side first: the driver builds the engine and the first scene
  // with these hooks before open() makes the window.
  FrontEnd(const WindowOptions& w, const DriverOptions& d)
      : opt_(w), dataDir_(d.dataDir), assetsDir_(d.assetsDir), audio_(d.assetsDir + "/sounds") {}

  // The window, its GL context and the renderers, once the first scene is
  // built: the scene's work overlaps the GL driver's load, which the context
  // waits for. Throws std::runtime_error when there is no window or context.
  void open(HeadStart& head) {
    if (const std::string cache = cacheDir(); !cache.empty())
      gl::keepProgramsIn(cache + "/programs");
    screen_.emplace(opt_, assetsDir_, head);
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    // A software rasterizer (llvmpipe under Xvfb) pays for every sample on
    // the CPU: resolving 4x MSAA there costs more than the whole rest of a
    // frame. Tile GPUs (phones) and desktop GPUs get it nearly free.
    if (screen_->window.software()) maxSamples_ = 0;
    device::start(screen_->window.sdl());
    if (widgets_) {
      int w = 0, h = 0;
      screen_->window.drawableSize(w, h);
      widgets_->setScreenSize(Vec2(static_cast<float>(w), static_cast<float>(h)));
    }
    runStart_ = lastFrame_ = Clock::now();
    markStart("renderers");
  }

  FrameHooks hooks() {
    FrameHooks h;
    h.audio = &audio_;
    h.started = [this](Engine& e, WidgetSystem& w) { started(e, w); };
    h.frameLength = [this](double fixed) { return frameLength(fixed); };
    h.afterFrame = [this](Engine& e) { return afterFrame(e); };
    h.scriptEnded = [this] { scriptEnded(); };
    h.saved = [] { device::stored(); };
    h.playOn = !opt_.scripted || opt_.benchFrames > 0 || !opt_.screenshot.empty();
    return h;
  }

  // Printed after the run.
  void report(std::ostream& out) const {
    if (!engine_ || !screen_) return;  // the run never started (the driver said why)
    if (opt_.benchFrames > 0) printBench(out);
    if (!opt_.screenshot.empty() && !shotTaken_)
      out << "updraft: no screenshot: the run ended before " << opt_.at << " s\n";
  }
  bool failed() const {
    return engine_ && !opt_.screenshot.empty() && (!shotTaken_ || shotFailed_);
  }

  bool scripted() const { return opt_.scripted; }
  bool realTime() const { return opt_.realTime; }
  // While batching, frames run without being drawn; present() then draws
  // the last one.
  void setBatching(bool on) { batching_ = on; }
  void present() {
    if (!engine_) return;
    render(*engine_);
    screen_->window.swap();
  }

 private:
  // Before the window exists: open() gives the widgets the screen's size.
  void started(Engine& engine, WidgetSystem& widgets) {
    engine_ = &engine;
    widgets_ = &widgets;
    if (opt_.quality >= 0) engine.setQualityLevel(opt_.quality);
      // A keyboard: hints name their keys, and a player's first start shows
      // the key legend (F1 brings it back). The mark that it was shown lives
      // beside the store, not in it, so a headless replay of a window run
      // writes the same keys.
#ifndef __EMSCRIPTEN__
    engine.app().hasKeyboard = true;
    if (!opt_.scripted && opt_.screenshot.empty() && opt_.benchFrames == 0 && !dataDir_.empty()) {
      const std::filesystem::path mark = std::filesystem::path(dataDir_) / "key-legend-shown";
      std::error_code ec;
      if (!std::filesystem::exists(mark, ec)) {
        engine.app().keyLegendPending = true;
        std::ofstream(mark) << "the key legend was shown once\n";
      }
    }
#endif
    // Only a player's run opens a browser; automation traces the address.
    if (!opt_.scripted && opt_.screenshot.empty() && opt_.benchFrames == 0)
      engine.setUrlOpener([](const std::string& url) {
        if (SDL_OpenURL(url.c_str()) != 0) logError("cannot open " + url + ": " + SDL_GetError());
      });
  }

  void scriptEnded() {
    scriptDone_ = true;
  }

  // A recorded run steps the game clock by the fixed length too, so that
  // its recording replays headless frame for frame; pace() keeps it at
  // real speed.
  bool fixedClock() const {
    return opt_.scripted || opt_.recording;
  }

  double frameLength(double fixed) {
    const auto now = Clock::now();
    if (fixedClock()) return fixed;
    double dt = secondsBetween(lastFrame_, now);
    lastFrame_ = now;
    if (firstLength_) {
      firstLength_ = false;
      return fixed;
    }
    return std::max(dt, 1e-4);
  }

  void drawAndShow(Engine& engine) {
    if (firstDrawnMs_ < 0.0) markStart("first engine frame");
    render(engine);
    if (firstDrawnMs_ < 0.0) markStart("first render");
    const double t = engine.time().unscaledTime;
    if (!opt_.screenshot.empty() && !shotTaken_ && t + 1e-9 >= opt_.at) {
      shotTaken_ = true;
      if (Status shot = screenshot(opt_.screenshot); !shot) {
        std::cerr << "updraft: " << shot.error().message() << "\n";
        shotFailed_ = true;
      }
    }
    if (f12_) {
      f12_ = false;
      screenshotIntoDataDir();
    }

    screen_->window.swap();
    if (firstDrawnMs_ < 0.0) {
      firstDrawnMs_ = device::secondsSinceStart() * 1000.0;
      markStart("first swap");
      input_.startDevices();
      audio_.start();
      // The 3D shaders and the world's materials, for the first camera.
      preparing_ = true;
    }
  }

  bool afterFrame(Engine& engine) {
    const auto frameStart = Clock::now();
    if (frames_ > 0) frameTimes_.push_back(secondsBetween(previousAfter_, frameStart) * 1000.0);
    previousAfter_ = frameStart;
    ++frames_;

    // A scene built at the end of this frame has run none of its steps yet:
    // the screen keeps the last picture (the old scene's loading panel) until
    // its first frame has set it up.
    const bool fresh = engine.sceneAwaitsFirstFrame() && frames_ > 1;
    // A bench's script only brings the game to where the timing starts: of
    // its frames after the first only one in 30 is drawn, which keeps the
    // renderer's shaders and culling warm at a fraction of the time.
    const bool warmUp =
        opt_.benchFrames > 0 && opt_.scripted && !scriptDone_ && frames_ > 1 && frames_ % 30 != 0;
    if (!fresh && !batching_ && !warmUp) drawAndShow(engine);

    if (!pollEvents(engine)) return false;
    input_.update(engine, *widgets_, secondsBetween(lastInput_, Clock::now()));
    lastInput_ = Clock::now();

    // Bench: measure after the script (or a warm-up when there is none).
    if (opt_.benchFrames > 0) {
      if (!benchStarted_ && (opt_.scripted ? scriptDone_ : frames_ >= 30)) {
        benchStarted_ = true;
        benchFirst_ = frameTimes_.size();
        benchSubmit_.clear();
        benchDraws_.clear();
        benchCpu_ = std::clock();
      }
      if (benchStarted_ && !benchDone_ &&
          frameTimes_.size() - benchFirst_ >= static_cast<std::size_t>(opt_.benchFrames)) {
        benchDone_ = true;
        benchCpu_ = std::clock() - benchCpu_;
      }
    }
    const bool automation = opt_.scripted || !opt_.screenshot.empty() || opt_.benchFrames > 0;
    const bool jobsDone =
        (opt_.screenshot.empty() || shotTaken_) && (opt_.benchFrames == 0 || benchDone_);
    if (automation && jobsDone && (scriptDone_ || !opt_.scripted)) return false;

    // Nobody watches a screenshot or bench run: those go as fast as they
    // draw. The browser paces its own animation frames.
    if (opt_.benchFrames == 0 && opt_.screenshot.empty() && !kInBrowser) pace(engine);
    return true;
  }

  // Keeps a scripted or recorded run at real speed, and a played one at the
  // target rate (60 when the driver gives no vsync to wait on).
  void pace(Engine& engine) {
    const auto now = Clock::now();
    if (fixedClock()) {
      const double due = engine.time().unscaledTime - secondsBetween(runStart_, now);
      if (due > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(std::min(due, 0.1)));
      if (due < -0.25)
        runStart_ = now - std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double>(engine.time().unscaledTime));
      return;
    }
    int rate = engine.app().targetFrameRate;
    if (rate <= 0 && !screen_->window.vsync()) rate = 60;
    if (rate <= 0) return;
    const double wait = 1.0 / rate - secondsBetween(lastFrame_, now);
    if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  }

  bool pollEvents(Engine& engine) {
    int w = 0, h = 0;
    screen_->window.drawableSize(w, h);
    const Vec2 screen(static_cast<float>(w), static_cast<float>(h));
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) return false;
      if (e.type == SDL_WINDOWEVENT) {
        // A window in the background has lost focus; a page, only once hidden
        // (a visible page without focus still plays).
        const Uint8 away = kInBrowser ? SDL_WINDOWEVENT_HIDDEN : SDL_WINDOWEVENT_FOCUS_LOST;
        if (e.window.event == away && !opt_.scripted) background_ = true;
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) widgets_->setScreenSize(screen);
        continue;
      }
      if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        if (e.key.keysym.sym == SDLK_F11) {
          screen_->window.toggleFullscreen();
          continue;
        }
        if (e.key.keysym.sym == SDLK_F12) {
          f12_ = true;
          continue;
        }
      }
      if (screen_->ads.handle(e, screen)) continue;  // a full-screen ad, or a tap on a banner
      input_.handle(e, engine, *widgets_, screen);
    }
    if (background_) return waitInBackground(engine);
    return true;
  }

  // The window lost focus: no frames run and every voice holds until it
  // comes back; the clock then goes on from where it stopped. The browser
  // itself stops calling a hidden page's frames, and nothing may wait there:
  // the voices hold until an event says the page is shown again.
  bool waitInBackground(Engine& engine) {
    audio_.setBackground(true);
    if constexpr (kInBrowser) return backInBrowser();
    SDL_Event e;
    while (background_) {
      if (!SDL_WaitEventTimeout(&e, 200)) continue;
      if (e.type == SDL_QUIT) return false;
      if (e.type != SDL_WINDOWEVENT) continue;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) background_ = false;
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        render(engine);
        screen_->window.swap();
      }
    }
    audio_.setBackground(false);
    lastFrame_ = lastInput_ = Clock::now();
    return true;
  }

  bool backInBrowser() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) return false;
      if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SHOWN ||
                                        e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED))
        background_ = false;
    }
    if (!background_) {
      audio_.setBackground(false);
      lastFrame_ = lastInput_ = Clock::now();
    }
    return true;
  }

  void render(Engine& engine) {
    const auto t0 = Clock::now();
    device::followScreen(screen_->window.sdl());
    int w = 0, h = 0;
    screen_->window.drawableSize(w, h);
    if (w <= 0 || h <= 0) return;
    const Vec2 screen(static_cast<float>(w), static_cast<float>(h));
    if (widgets_->screenSize() != screen) widgets_->setScreenSize(screen);
    if (engine.activeScene() != sceneName_) {
      sceneName_ = engine.activeScene();
      screen_->scene.sceneChanged();
    }
    const int quality = engine.app().qualityLevel;
    const int samples = std::min(qualitySettings(quality).samples, maxSamples_);
    FrameStats stats;
    if (samples > 0) {
      msaa_.ensure(w, h, samples);
      if (!msaa_.fbo) maxSamples_ = 0;  // the driver refused: draw straight
    }
    const bool useMsaa = samples > 0 && msaa_.fbo;
    glBindFramebuffer(GL_FRAMEBUFFER, useMsaa ? msaa_.fbo.id() : 0);
    if (preparing_) screen_->scene.prepare();
    screen_->scene.draw(engine, w, h, quality, stats);
    if (useMsaa) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_.fbo.id());
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    stats.drawCalls += screen_->ui.draw(engine, *widgets_, input_.focus());
    stats.drawCalls += screen_->ads.draw(w, h);
    const double submitMs = secondsBetween(t0, Clock::now()) * 1000.0;
    benchSubmit_.push_back(submitMs);
    benchDraws_.push_back(stats.drawCalls);
    benchMeshes_ = stats.meshesDrawn;
  }

  Status screenshot(const std::string& path) {
#ifdef __EMSCRIPTEN__
    return fail("the browser build takes no screenshots", "screenshot " + path);
#else
    int w = 0, h = 0;
    screen_->window.drawableSize(w, h);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w * h * 3));
    for (int y = 0; y < h; ++y)  // GL rows start at the bottom
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c)
          rgb[static_cast<std::size_t>(((h - 1 - y) * w + x) * 3 + c)] =
              rgba[static_cast<std::size_t>((y * w + x) * 4 + c)];
    return writePng(path, w, h, rgb);
#endif
  }

  void screenshotIntoDataDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = fs::path(dataDir_) / "screenshots";
    fs::create_directories(dir, ec);
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::string path = (dir / (std::string("updraft-") + stamp + ".png")).string();
    if (Status shot = screenshot(path); !shot)
      logError(shot.error().message());
    else
      log("screenshot " + path);
  }

  void printBench(std::ostream& out) const {
    std::vector<double> frames(frameTimes_.begin() + static_cast<std::ptrdiff_t>(
                                                         std::min(benchFirst_, frameTimes_.size())),
                               frameTimes_.end());
    const std::size_t n =
        std::min<std::size_t>(frames.size(), static_cast<std::size_t>(opt_.benchFrames));
    frames.resize(n);
    std::vector<double> submit(
        benchSubmit_.end() - static_cast<std::ptrdiff_t>(std::min(n, benchSubmit_.size())),
        benchSubmit_.end());
    std::vector<double> draws;
    for (std::size_t i = benchDraws_.size() - std::min(n, benchDraws_.size());
         i < benchDraws_.size(); ++i)
      draws.push_back(benchDraws_[i]);
    int w = 0, h = 0;
    screen_->window.drawableSize(w, h);
    char line[256];
    out << "bench: " << n << " frames at " << w << "x" << h << ", quality "
        << (engine_ ? engine_->app().qualityLevel : -1) << ", " << screen_->window.description()
        << "\n";
    const double p50 = percentile(frames, 0.5);
    std::snprintf(
        line, sizeof line,
        "  frame time ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f  (%.0f fps at the median)\n", p50,
        percentile(frames, 0.9), percentile(frames, 0.99), percentile(frames, 1.0),
        p50 > 0 ? 1000.0 / p50 : 0.0);
    out << line;
    std::snprintf(line, sizeof line, "  renderer CPU submit ms: p50 %.3f  p99 %.3f  max %.3f\n",
                  percentile(submit, 0.5), percentile(submit, 0.99), percentile(submit, 1.0));
    out << line;
    // The whole process's CPU time, every thread (the rasterizer's too): on
    // a busy machine it varies less than the frame time does.
    if (benchDone_ && n > 0) {
      std::snprintf(
          line, sizeof line, "  CPU time per frame, all threads: %.2f ms\n",
          1000.0 * static_cast<double>(benchCpu_) / CLOCKS_PER_SEC / static_cast<double>(n));
      out << line;
    }
    std::snprintf(line, sizeof line,
                  "  draw calls: p50 %.0f  max %.0f; meshes drawn (last frame) %d\n",
                  percentile(draws, 0.5), percentile(draws, 1.0), benchMeshes_);
    out << line;
    std::snprintf(line, sizeof line, "  first drawn frame: %.0f ms after process start\n",
                  firstDrawnMs_);
    out << line;
  }

  // What needs the window and its context.
  struct Screen {
    Window window;
    SceneRenderer scene;
    Atlas atlas;  // one texture and one 2D pass for the widgets and the ads
    Batch2D batch2d;
    UiRenderer ui;
    AdOverlay ads;  // the ads SDK's banners and full-screen ads, over everything

    Screen(const WindowOptions& w, const std::string& assetsDir, HeadStart& head)
        : window(Window::Options{w.width, w.height, "Updraft"}),
          scene(assetsDir),
          atlas(assetsDir, head.takeFont()),
          batch2d("widgets"),
          ui(atlas, batch2d),
          ads(atlas, batch2d) {}
  };

  WindowOptions opt_;
  std::string dataDir_, assetsDir_;
  MixerAudio audio_;
  std::optional<Screen> screen_;
  Input input_;
  MsaaTarget msaa_;
  GLint maxSamples_ = 0;
  Engine* engine_ = nullptr;
  WidgetSystem* widgets_ = nullptr;
  std::string sceneName_;

  Clock::time_point runStart_ = Clock::now(), lastFrame_ = Clock::now(), lastInput_ = Clock::now();
  Clock::time_point previousAfter_ = Clock::now();
  bool firstLength_ = true;
  bool batching_ = false;
  bool scriptDone_ = false;
  bool background_ = false;
  bool f12_ = false;
  bool preparing_ = false;  // the first frame is up: the 3D renderer gets ready
  bool shotTaken_ = false, shotFailed_ = false;
  std::int64_t frames_ = 0;
  double firstDrawnMs_ = -1.0;

  std::vector<double> frameTimes_, benchSubmit_;
  std::vector<int> benchDraws_;
  int benchMeshes_ = 0;
  std::size_t benchFirst_ = 0;
  bool benchStarted_ = false, benchDone_ = false;
  std::clock_t benchCpu_ = 0;  // at the bench's start, then what it took
};

// One run in the window: the front end, its hooks and the driver that owns
// the game, kept together for as long as the frames run.
struct WindowRun {
  static constexpr int kBatchSliceMs = 40;

  FrontEnd front;
  FrameHooks hooks;
  Driver driver;

  WindowRun(const WindowOptions& w, const DriverOptions& d)
      : front(w, d), hooks(front.hooks()), driver(withHooks(d, hooks)) {}

  static DriverOptions withHooks(DriverOptions o, FrameHooks& hooks) {
    o.hooks = &hooks;
    return o;
  }

  // One step of the frame loop. A script in the browser plays as many of
  // its current command's frames as fit in a slice of the animation frame,
  // drawing only the last, so a long wait does not take as long as it says
  // (the frames and the trace are those of a headless run all the same).
  bool step() {
    if (!kInBrowser || !front.scripted() || front.realTime()) return driver.step();
    const auto until = Clock::now() + std::chrono::milliseconds(kBatchSliceMs);
    front.setBatching(true);
    bool more = driver.step();
    while (more && driver.midCommand() && Clock::now() < until) more = driver.step();
    front.setBatching(false);
    if (more) front.present();
    return more;
  }

  int finish(std::ostream& out, std::ostream& err) {
    int code = driver.finish();
    device::stored();  // the run's last save happened as the game closed
    if (!driver.error().empty()) err << "updraft: " << driver.error() << "\n";
    for (const std::string& f : driver.failures()) err << "updraft: expect failed: " << f << "\n";
    front.report(out);
    if (code == kExitOk && front.failed()) code = 1;
    return code;
  }
};

// Takes the window's own options out of argv; the rest goes to the driver.
Result<std::vector<const char*>> takeWindowOptions(int argc, char** argv, WindowOptions& w) {
  std::vector<const char*> rest{argv[0]};
  ArgReader args(argc, argv);
  while (args.next()) {
    const std::string& arg = args.name();
    if (arg == "--screenshot") {
      w.screenshot = args.value();
      if (w.screenshot.empty()) args.fail("--screenshot needs a file");
    } else if (arg == "--at") {
      w.at = args.number(0, 1e6);
    } else if (arg == "--bench-frames") {
      w.benchFrames = static_cast<int>(args.number(1, 1e7));
    } else if (arg == "--quality") {
      w.quality = static_cast<int>(args.number(0, 2));
    } else if (arg == "--real-time") {
      w.realTime = true;
    } else if (arg == "--size") {
      const std::string v = args.value();
      int width = 0, height = 0;
      char x = 0;
      std::istringstream s(v);
      if (!(s >> width >> x >> height) || x != 'x' || width < 160 || height < 120 || width > 8192 ||
          height > 8192)
        args.fail("--size wants WIDTHxHEIGHT (at least 160x120), not '" + v + "'");
      w.width = width;
      w.height = height;
    } else {
      if (arg == "--script") w.scripted = true;
      if (arg == "--record") w.recording = true;
      if (arg == "--headless") w.headless = true;
      rest.push_back(args.raw());
    }
  }
  if (Status read = args.status(); !read) return read.error();
  return rest;
}

}  // namespace

int desktopMain(int argc, char** argv) {
  markStart("to main");
  WindowOptions wopt;
  Result<std::vector<const char*>> taken = takeWindowOptions(argc, argv, wopt);
  if (!taken) {
    std::cerr << "updraft: " << taken.error().message() << " (updraft --help lists the options)\n";
    return kExitUsage;
  }
  const std::vector<const char*>& rest = *taken;
  for (std::size_t i = 1; i < rest.size(); ++i)
    if (std::string_view(rest[i]) == "--help" || std::string_view(rest[i]) == "-h") {
      std::cout << helpText() << windowHelp();
      return kExitOk;
    }
  const bool windowOnly = !wopt.screenshot.empty() || wopt.benchFrames > 0 || wopt.quality >= 0;
  if (wopt.headless && windowOnly) {
    std::cerr << "updraft: --screenshot, --bench-frames and --quality need the window (drop "
                 "--headless)\n";
    return kExitUsage;
  }

  WindowFrontEnd window = [&](const DriverOptions& o, const std::string& script) -> int {
    if (Status writable =
            checkOutputPath("--screenshot", wopt.screenshot, guardedFiles(o.dataDir, o.scriptPath));
        !writable) {
      std::cerr << "updraft: " << writable.error().message() << "\n";
      return kExitUsage;
    }
    HeadStart head(o.assetsDir);
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // SDL's events first: they open D-Bus through the dynamic loader, which
    // the driver's load would hold up. Then the GL driver loads while SDL
    // reaches the display (docs/engine.md, "The window's start").
    const bool events = SDL_Init(SDL_INIT_EVENTS) == 0;
    markStart("SDL events");
    DriverPreload preload;
    if (!events || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::cerr << "updraft: no window (" << SDL_GetError()
                << "); run with --headless where there is no display\n";
      return kExitUsage;
    }
    markStart("SDL video");
    // Without a display SDL falls back to drawing unseen; a player who did
    // not ask for that (SDL_VIDEODRIVER=offscreen) wants to hear why.
    const std::string driverName = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driverName == "offscreen" || driverName == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
      std::cerr << "updraft: no display to open a window on; run with --headless (or set "
                   "SDL_VIDEODRIVER=offscreen to draw unseen)\n";
      SDL_Quit();
      return kExitUsage;
    }
    setLogEcho(true);
    // Shared by the loop's two calls; finish() takes the window down before
    // SDL goes.
    auto run = std::make_shared<std::unique_ptr<WindowRun>>();
    // The first scene before the window (docs/engine.md, "The window's
    // start"); a run that cannot start opens none.
    bool begun = false;
    try {
      *run = std::make_unique<WindowRun>(wopt, o);
      begun = (*run)->driver.begin(script);
      markStart("first scene");
      if (begun) (*run)->front.open(head);
    } catch (const std::exception& e) {
      std::cerr << "updraft: " << e.what() << "\n";
      run->reset();
      SDL_Quit();
      return kExitUsage;
    }
    FrameLoop loop;
    loop.step = [run, begun] { return begun && (*run)->step(); };
    loop.finish = [run] {
      int code = kExitUsage;
      try {
        code = (*run)->finish(std::cout, std::cerr);
      } catch (const std::exception& e) {
        std::cerr << "updraft: " << e.what() << "\n";
      }
      run->reset();
      SDL_Quit();
      return code;
    };
    return runFrameLoop(std::move(loop));
  };
  return driverMain(static_cast<int>(rest.size()), rest.data(), window, std::cout, std::cerr);
}

}  // namespace ud::desktop
