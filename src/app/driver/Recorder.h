// Records a run's input as a driver script that replays it exactly: played
// headless with the options of its `# args:` line (same seed, frame rate and
// first scene), on a data directory in the state the run started from, the
// game gets the same input in the same frames.
//
// The driver's session feeds it once per frame, whoever made the input (a
// script, the window's mouse, touch, keyboard and gamepad):
//
//   beforeFrame  the input the frame is about to get (queued pointer events,
//                keys, touch count, tilt), with the widgets as they stand
//   delivered    each pointer event as the widgets hand it out, with the
//                object that took it
//   afterFrame   the frame ran: its input is written as script lines, after
//                `frames N` for the frames since the last input
//
// Pointer input becomes player commands where those replay exactly: `click`,
// `press`, `release`, `slide`, `drag`, on the object path of the widget that
// took the press; `press TARGET VALUE` for a slider pressed away from its
// handle. What cannot be said that way (a press on nothing, a finger sliding
// off a button, a frame whose widgets moved under its own input) becomes raw
// `finger down|move|up ID X Y` lines in canvas units, which replay exactly on
// a canvas of the same size (the window's size goes in as `screen W H`
// whenever the canvas it gives differs from the headless 1920 x 1080).
// Moves that change nothing (a finger that holds no widget, a finger moving
// about inside its button) are left out. Numbers are written with the
// digits that read back as the same 32-bit float. Keys, the touch count and
// the tilt go in as `key`, `touches` and `tilt` (the last two when they
// change).
//
// Script commands that act on the game directly (set, setfield, call, place,
// load, ads, adviewer) and the ones that look at it (dump, expect) pass
// through as written, in their place between frames.
//
// Lines are written as they come, so a run that dies keeps everything up to
// its last input; the frames after the last input, and `quit` when the run
// ended by a quit (a script's, the game's or the window closing), are
// written by finish().
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/check/Result.h"
#include "platform/core/Engine.h"
#include "platform/core/Handle.h"

namespace ud {

class WidgetSystem;

class Recorder {
 public:
  Recorder() = default;
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Starts the script at `path` (truncated) with its header; `args` are the
  // options to replay with ("--scene GamePlay --seed 0 --frame-rate 60").
  // Fails when the file cannot be written.
  Status open(const std::string& path, const std::string& args);
  bool isOpen() const { return file_ != nullptr; }

  // A script line played as written (trimmed).
  void command(std::string_view line);

  // The screen's size, when the canvas it gives is not the last one written
  // (the replay starts on 1920 x 1080); beforeFrame calls it too.
  void screen(const WidgetSystem& widgets);
  void beforeFrame(Engine& engine, const WidgetSystem& widgets);
  void delivered(const PointerEvent& event, GameObject* receiver);
  void afterFrame(Engine& engine, const WidgetSystem& widgets);

  // Ends the script; fails when it could not be written whole. The
  // error lines the run wrote that its script did not declare are declared
  // last (`expect error TEXT`), so the recording replays as the run went.
  Status finish(bool quit, const std::vector<std::string>& undeclaredErrors = {});

  // A float as the script writes it: the shortest digits that read back
  // (as a double, then a float, as the driver reads them) as `value`; 0 for
  // what is not a finite number.
  static std::string number(float value);
  // An object path as a TARGET: in double quotes when it holds blanks.
  static std::string target(const std::string& path);

 private:
  // A finger of the recorded run, by its pointer id there.
  struct Finger {
    int id = 0;            // the replay's finger id
    ObjectRef control;     // the object that took the press (null: nothing)
    ObjectRef insideRect;  // whose rect says a button's finger is over it
    std::string path;
    bool slider = false;
    bool button = false;
    bool captured = false;     // the press started a hold
    bool heldByPath = false;   // the replay's finger was pressed by path
    bool pressedNow = false;   // pressed in the frame being written
    bool replayInside = true;  // the replay's button hold is over the button
    Vec2 replayPoint{0.0f};    // where the replay's finger is
  };
  struct State {
    std::map<int, Finger> fingers;
    std::map<int, ObjectRef> replayHeld;  // the replay driver's fingers
    int touches = 0;
    Vec3 tilt{0.0f};
    Vec2 canvas{1920.0f, 1080.0f};  // the replay's canvas (headless: 1920 x 1080)
  };

  void write(const std::string& line);
  void flush();
  void writeFrames();
  int freeFinger(const State& s) const;
  bool byPath(const State& s, const Finger& f, Engine& engine) const;
  void planPointer(Engine& engine, const WidgetSystem& widgets);
  void planRaw();

  std::FILE* file_ = nullptr;
  std::string path_;
  bool writeFailed_ = false;
  std::int64_t idleFrames_ = 0;  // frames run since the last line

  State state_;    // as of the last frame written
  State planned_;  // after the frame being written, if it goes as planned
  std::vector<PointerEvent> events_;
  std::vector<ObjectRef> predicted_;  // the receiver each event should reach
  std::vector<std::pair<PointerEvent, ObjectRef>> delivered_;
  std::vector<std::string> pointerLines_, otherLines_;
  bool inFrame_ = false;
};

}  // namespace ud
