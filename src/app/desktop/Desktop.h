// The desktop front end: the game in a window, with the headless driver's
// options, script and trace.
//
// On top of the driver's command line the window takes:
//   --screenshot FILE --at SECONDS   write a PNG of the window once SECONDS of
//                                    run time have passed (then end the run
//                                    when the script is over)
//   --bench-frames N                 after the script (or a short warm-up),
//                                    draw N frames unpaced and print frame-time
//                                    percentiles, draw calls and the
//                                    renderer's CPU submit time
//   --quality N                      start at quality level N (0..2)
//   --size WxH                       the window's size (default 1280x720)
// Keys: F11 fullscreen, F12 a screenshot into the data directory's
// screenshots/ folder.
//
// A scripted run plays frames of the fixed length, paced to real time, so
// it runs (and traces) exactly as it does headless; a run without a script
// plays by the real clock, and the clock stops while the window is in the
// background, as a phone's does. With --record (the driver's option: the
// run's input becomes a script) every frame is of the fixed length 1/HZ,
// paced to real time, script or not, so the recording replays headless
// frame for frame.
#pragma once

namespace ud::desktop {

// main() of the updraft binary with the window built in.
int desktopMain(int argc, char** argv);

}  // namespace ud::desktop
