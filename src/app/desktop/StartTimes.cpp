#include "app/desktop/StartTimes.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/desktop/Device.h"

namespace ud::desktop {

namespace {

using Clock = std::chrono::steady_clock;

bool wanted() {
  static const bool on = std::getenv("UPDRAFT_START_TIMES") != nullptr;
  return on;
}

}  // namespace

void markStart(const char* phase) {
  if (!wanted()) return;
  // The kernel gives the start in clock ticks (10 ms here): read it once and
  // go on by the steady clock, so the steps between marks stay exact.
  static const double startMs = device::secondsSinceStart() * 1000.0;
  static const Clock::time_point first = Clock::now();
  static double lastMs = 0.0;
  const double ms =
      startMs + std::chrono::duration<double, std::milli>(Clock::now() - first).count();
  std::fprintf(stderr, "start: %-22s %7.1f ms  (+%.1f)\n", phase, ms, ms - lastMs);
  lastMs = ms;
}

}  // namespace ud::desktop
