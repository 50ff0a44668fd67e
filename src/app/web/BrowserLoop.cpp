// The window's frame loop in the browser: one step per animation frame.
#include "app/desktop/FrameLoop.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <memory>

namespace ud::desktop {

namespace {

bool gRunning = false;
// The loop the browser steps, from runFrameLoop until it finishes.
std::unique_ptr<FrameLoop> gLoop;

void stepOnce(void* /*arg*/) {
  if (gLoop->step()) return;
  emscripten_cancel_main_loop();
  gRunning = false;
  const int code = gLoop->finish();
  gLoop.reset();
  // The page may want to know (automation waits for it).
  EM_ASM(
      {
        if (Module.updraftEnded) Module.updraftEnded($0);
      },
      code);
}

}  // namespace

int runFrameLoop(FrameLoop loop) {
  // Kept here for the browser's loop from now on; stepOnce lets it go at the end.
  gLoop = std::make_unique<FrameLoop>(std::move(loop));
  gRunning = true;
  // fps 0: requestAnimationFrame; no simulated infinite loop, so main()
  // returns and the page stays responsive.
  emscripten_set_main_loop_arg(stepOnce, nullptr, 0, 0);
  return 0;
}

bool frameLoopRunning() {
  return gRunning;
}

}  // namespace ud::desktop

#endif
