// The window's device services in the browser (app/desktop/Device.h).
#include "app/desktop/Device.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <string>

#include "app/web/Page.h"

namespace ud::desktop::device {

namespace {

constexpr double kGravity = 9.80665;
// A phone's screen may have three or more device pixels per CSS pixel;
// drawing every one of them costs more than it shows.
constexpr double kMaxPixels = 1920.0 * 1080.0;

struct Sensors {
  bool motion = false;       // devicemotion gave a reading with gravity in it
  bool orientation = false;  // deviceorientation gave angles
  Vec3 gravity{0.0f};        // acceleration including gravity, device axes, in g
  Vec3 fromAngles{0.0f};     // the same worked out from beta and gamma
};
Sensors gSensors;
bool gSizeChanged = true;  // the first frame sizes the canvas

// The screen's rotation from the device's natural orientation, in degrees.
EM_JS(int, screenAngle, (), {
  var o = screen.orientation;
  if (o && typeof o.angle == "number") return o.angle;
  if (typeof window.orientation == "number") return window.orientation;
  return 0;
});

// Copies the data directory to IndexedDB; a copy asked for while one runs
// follows it, so the last save always lands.
EM_JS(void, syncData, (), {
  if (!Module.updraftSync) return;
  Module.updraftSync();
});

// The renderer's real name ("... SwiftShader ..."), where the browser tells.
EM_JS(int, unmaskedRenderer, (char* out, int size), {
  var gl = typeof GLctx != "undefined" ? GLctx : null;
  var ext = gl && gl.getExtension("WEBGL_debug_renderer_info");
  var name = ext ? gl.getParameter(ext.UNMASKED_RENDERER_WEBGL) : "";
  if (!name) return 0;
  stringToUTF8(String(name), out, size);
  return 1;
});

EM_JS(void, installPageListeners, (), {
  if (!Module.updraftSync) {
    var busy = false, again = false;
    Module.updraftSync = function() {
      if (busy) {
        again = true;
        return;
      }
      busy = true;
      FS.syncfs(
          false, function(err) {
            busy = false;
            if (err) console.warn("updraft: the store could not be kept: " + err);
            if (again) {
              again = false;
              Module.updraftSync();
            }
          });
    };
  }
  // Hidden or left: save the store and keep it, a phone may end the page any time.
  var keep = function() {
    if (Module._ud_web_page_hidden) Module._ud_web_page_hidden();
  };
  document.addEventListener(
      "visibilitychange", function() {
        if (document.visibilityState == "hidden") keep();
      });
  window.addEventListener("pagehide", keep);
  // Browsers start sound only after a gesture: resume SDL's audio context on
  // the first touch, click or key.
  var unlock = function() {
    var sdl = Module.SDL2;
    var ctx = sdl && sdl.audioContext;
    if (ctx && ctx.state == "suspended") ctx.resume();
    if (!ctx || ctx.state != "suspended") {
      [ "touchend", "mousedown", "keydown" ].forEach(
          function(t) { document.removeEventListener(t, unlock, true); });
    }
  };
  [ "touchend", "mousedown", "keydown" ].forEach(
      function(t) { document.addEventListener(t, unlock, true); });
});

Vec3 toEngine(Vec3 deviceReaction) {
  return ud::web::engineTilt(deviceReaction, screenAngle());
}

// A browser without the sensor still sends an event, its values null (read
// here as 0); Emscripten 3.1.6 leaves supportedFields unset, so an all-zero
// reading, which gravity never gives, counts as none.
EM_BOOL onMotion(int, const EmscriptenDeviceMotionEvent* e, void*) {
  const double x = e->accelerationIncludingGravityX, y = e->accelerationIncludingGravityY,
               z = e->accelerationIncludingGravityZ;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return EM_FALSE;
  if (x == 0.0 && y == 0.0 && z == 0.0) return EM_FALSE;
  gSensors.gravity = Vec3(static_cast<float>(x / kGravity), static_cast<float>(y / kGravity),
                          static_cast<float>(z / kGravity));
  gSensors.motion = true;
  return EM_FALSE;
}

// Where only the device's angles come, gravity is worked out from them.
// Null angles read as 0 too: all three at exactly 0 count as no reading.
EM_BOOL onOrientation(int, const EmscriptenDeviceOrientationEvent* e, void*) {
  if (!std::isfinite(e->beta) || !std::isfinite(e->gamma)) return EM_FALSE;
  if (e->alpha == 0.0 && e->beta == 0.0 && e->gamma == 0.0) return EM_FALSE;
  gSensors.fromAngles = ud::web::gravityFromAngles(e->beta, e->gamma);
  gSensors.orientation = true;
  return EM_FALSE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
  gSizeChanged = true;
  return EM_FALSE;
}

EM_BOOL onOrientationChange(int, const EmscriptenOrientationChangeEvent*, void*) {
  gSizeChanged = true;  // rotating the phone sends SDL no event
  return EM_FALSE;
}

}  // namespace

void start(SDL_Window*) {
  emscripten_set_devicemotion_callback(nullptr, EM_FALSE, onMotion);
  emscripten_set_deviceorientation_callback(nullptr, EM_FALSE, onOrientation);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
  emscripten_set_orientationchange_callback(nullptr, EM_FALSE, onOrientationChange);
  installPageListeners();
  gSizeChanged = true;
}

bool followScreen(SDL_Window* window) {
  if (!gSizeChanged) return false;
  gSizeChanged = false;
  double cssW = 0, cssH = 0;
  if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS)
    return false;
  const ud::web::CanvasPixels px =
      ud::web::canvasPixels(cssW, cssH, emscripten_get_device_pixel_ratio(), kMaxPixels);
  const int w = px.width, h = px.height;
  if (w <= 0 || h <= 0) return false;  // hidden, or not laid out yet
  int oldW = 0, oldH = 0;
  SDL_GetWindowSize(window, &oldW, &oldH);
  if (w == oldW && h == oldH) return false;
  // Without high-DPI sizing SDL makes the canvas exactly this big; the
  // page's style stretches it over the screen.
  SDL_SetWindowSize(window, w, h);
  return true;
}

std::optional<Vec3> tilt() {
  if (gSensors.motion) return toEngine(gSensors.gravity);
  if (gSensors.orientation) return toEngine(gSensors.fromAngles);
  return std::nullopt;
}

void stored() {
  syncData();
}

double secondsSinceStart() {
  return emscripten_get_now() / 1000.0;  // performance.now(): since navigation began
}

std::string gpuName() {
  char name[256] = {0};
  return unmaskedRenderer(name, sizeof name) ? std::string(name) : std::string();
}

}  // namespace ud::desktop::device

#endif
