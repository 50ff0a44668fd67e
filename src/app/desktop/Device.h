// What the window needs of the device beyond SDL. On the desktop SDL covers
// it all and these do nothing; in the browser (app/web/Device.cpp) they reach
// the page: its size and pixel ratio, the motion sensor, the sound's unlock
// by the first touch, and lasting storage for the data directory.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

#include "platform/math/Math.h"

namespace ud::desktop::device {

// Once the window exists: the sensor, size and page-visibility listeners.
void start(SDL_Window* window);

// Before each frame's drawing: the canvas follows the page (its CSS size
// times the device pixel ratio, capped so a phone never draws more than
// 1920 x 1080 pixels). True when its size changed.
bool followScreen(SDL_Window* window);

// The device's latest tilt, as the engine reads an accelerometer (in g, at
// rest face up (0, 0, -1), x to the screen's right, y to its top); nullopt
// while the device has given none.
std::optional<Vec3> tilt();

// The store was saved: make it last (the browser copies the data directory
// to IndexedDB).
void stored();

// Seconds since the process started (the browser: since the page began to
// load), for the time to the first drawn frame; negative when unknown. A
// launcher may give its own clock reading from just before the start in
// UPDRAFT_LAUNCH_NS (nanoseconds of CLOCK_REALTIME), which is exact where
// the kernel's record is in 10 ms ticks.
double secondsSinceStart();

// The graphics device's own name where the GL renderer string hides it (the
// browser's "WebKit WebGL"); "" to keep GL's.
std::string gpuName();

}  // namespace ud::desktop::device
