#include "app/desktop/FrameLoop.h"

#ifndef __EMSCRIPTEN__  // the browser's form is in app/web/BrowserLoop.cpp

namespace ud::desktop {

int runFrameLoop(FrameLoop loop) {
  while (loop.step()) {
  }
  return loop.finish();
}

bool frameLoopRunning() {
  return false;
}

}  // namespace ud::desktop

#endif
