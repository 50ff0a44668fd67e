// The window's frame loop in the browser: one step per animation frame.
#include "app/desktop/FrameLoop.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <memory>

namespace ud::desktop {

namespace {

bool gRunning = false;

void stepOnce(void* arg) {
  auto* loop = static_cast<FrameLoop*>(arg);
  if (loop->step()) return;
  emscripten_cancel_main_loop();
  gRunning = false;
  const int code = loop->finish();
  delete loop;
  // The page may want to know (automation waits for it).
  EM_ASM(
      {
        if (Module.updraftEnded) Module.updraftEnded($0);
      },
      code);
}

}  // namespace

int runFrameLoop(FrameLoop loop) {
  // Owned by the browser's loop from here; stepOnce frees it at the end.
  auto* owned = new FrameLoop(std::move(loop));
  gRunning = true;
  // fps 0: requestAnimationFrame; no simulated infinite loop, so main()
  // returns and the page stays responsive.
  emscripten_set_main_loop_arg(stepOnce, owned, 0, 0);
  return 0;
}

bool frameLoopRunning() {
  return gRunning;
}

}  // namespace ud::desktop

#endif
