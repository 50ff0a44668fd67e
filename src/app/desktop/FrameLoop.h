// How the window's frames are driven. Natively a plain loop calls step()
// until the run is over; in the browser each animation frame calls it once
// (nothing may block or sleep there: the page would freeze), so the browser
// paces the frames and the window must not (Target.h).
#pragma once

#include <functional>

namespace ud::desktop {

struct FrameLoop {
  std::function<bool()> step;   // one frame; false once the run is over
  std::function<int()> finish;  // ends the run (after the last step); its exit code
};

// Natively: steps to the end, then returns finish()'s code. In the browser
// (app/web/BrowserLoop.cpp): hands the steps to the browser's animation
// frames and returns 0 at once; finish() runs after the last step.
int runFrameLoop(FrameLoop loop);

// Whether a loop handed to the browser still runs (natively always false:
// runFrameLoop returns only at the end).
bool frameLoopRunning();

}  // namespace ud::desktop
