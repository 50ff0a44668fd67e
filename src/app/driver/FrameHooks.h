// How a front end that shows a driver run (the desktop window) plugs into
// the driver's frame loop. The driver owns the run (engine, store, trace,
// script) and calls these at fixed points; every member is optional, and a
// run without hooks is the headless one.
//
//   started      the first scene is loaded, before the first frame: the
//                window sets the widgets' screen size and its url opener
//   frameLength  the unscaled length of the next frame, given the fixed one
//                (the window answers the real time passed when no script
//                plays, the fixed length when one does, so a watched
//                script runs exactly as it does headless)
//   afterFrame   after each engine frame: the window polls its events
//                (queuing pointer and key input for the next frame), draws
//                and paces; false means the window was closed, which ends
//                the run as a quit from the system does (quit steps run,
//                the store is saved, exit 0)
//   scriptEnded  the script has run out (called once, before any frames the
//                window plays on)
//   playOn       when the script has run out, keep running frames until
//                afterFrame says false or the game quits (a player plays on)
//   audio        the sound backend the engine uses instead of the silent
//                recording one
//   saved        after each successful save of the store (the browser
//                copies its files to lasting storage then)
#pragma once

#include <functional>

namespace ud {

class Engine;
class WidgetSystem;
class AudioBackend;

struct FrameHooks {
  std::function<void(Engine&, WidgetSystem&)> started;
  std::function<double(double fixedLength)> frameLength;
  std::function<bool(Engine&)> afterFrame;
  std::function<void()> scriptEnded;
  bool playOn = false;
  AudioBackend* audio = nullptr;
  std::function<void()> saved;
};

}  // namespace ud
