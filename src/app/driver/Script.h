// Driver scripts: one command a line, '#' starts a comment line. The whole
// script is parsed before anything plays, so a malformed line stops the run
// before its first frame (exit 2, with the line number).
//
// Arguments are separated by blanks; any argument may stand in double quotes
// (JSON string rules) to keep blanks in it. A TEXT, NAME or VALUE at the end
// of a command takes the rest of the line. A TARGET followed by numbers (or
// `true|false`) is everything before them, so "slide Canvas/My Slider 0.5"
// needs no quotes; a TARGET followed by TEXT is one argument, quoted when it
// holds blanks.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ud {

enum class CommandKind {
  Wait,
  Frames,
  Click,
  Press,
  Release,
  Slide,
  Drag,
  FingerDown,  // finger down|move|up ID X Y: a raw pointer event in canvas units
  FingerMove,
  FingerUp,
  Key,
  Screen,    // screen W H: the screen's size in pixels (the widgets lay out for it)
  SafeArea,  // safearea L T R B: the screen's unsafe strips in pixels (a notch)
  Touches,
  Tilt,
  Load,
  Quit,
  Set,
  SetField,
  Place,
  PlaceAt,
  Call,
  DumpStore,
  DumpField,
  DumpObject,
  DumpText,
  DumpEngine,
  DumpLayout,
  ExpectCount,
  ExpectField,
  ExpectStore,
  ExpectActive,
  ExpectText,
  ExpectNear,
  ExpectScene,
  Ads,       // ads MODE: the simulated ad network's fill mode (target)
  AdViewer,  // adviewer CHOICE: what the player does with a full-screen ad (target)
  TestAds,   // testads banner|medium...|none: the driver's own ads on screen (flag: banner,
             // numbers: {medium})
};

// What `expect [no|N] KIND TEXT` counts.
enum class CountedKind { Log, Error, Event, Sound };
enum class Comparison { Eq, Ne, Lt, Le, Gt, Ge };

struct Command {
  CommandKind kind;
  int line = 0;
  // TARGET, COMPREF(.OP), FIELDREF, store KEY, key or scene NAME.
  std::string target;
  // TEXT of an expect; the PATH of `place TARGET at PATH`; a VALUE as written;
  // for `press TARGET VALUE`, the TARGET before the VALUE (numbers[0]).
  std::string text;
  // wait/frames/touches/tilt/slide/place/near arguments, in order.
  std::vector<double> numbers;
  // set, setfield, call ARG, expect field/store VALUE.
  nlohmann::json value;
  bool hasValue = false;
  CountedKind counted = CountedKind::Log;
  int times = -1;  // expect count: -1 at least once, else exactly this many (0: never)
  Comparison comparison = Comparison::Eq;
  bool flag = false;  // expect active true|false; expect store ... absent
};

struct ScriptError : std::runtime_error {
  ScriptError(int at, const std::string& what) : std::runtime_error(what), line(at) {}
  int line;
};

// Throws ScriptError naming the first bad line.
std::vector<Command> parseScript(std::string_view text);

// The key names `key NAME` accepts ("0".."9", "a".."z", "space", ...),
// lowercase; nullptr-free check.
bool isKeyName(std::string_view name);

const char* comparisonText(Comparison c);

}  // namespace ud
