// The updraft command line.
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/driver/Args.h"
#include "app/driver/Commands.h"
#include "app/driver/Driver.h"
#include "app/driver/OutputPaths.h"
#include "app/driver/SandboxComponents.h"
#include "platform/ads/Sdk.h"
#include "platform/analytics/SimulatedAnalytics.h"
#include "platform/log/Log.h"
#include "platform/math/Compat.h"
#include "platform/scenefile/SceneFile.h"

namespace ud {

namespace {

// Stays in place when no --script is given; the ten seconds match the demo that the help text
// promises.
constexpr const char* kDemoScript = "wait 10\n";

// An empty stream gives an empty script, not a failure: inserting an empty buffer sets failbit on
// s, which is not tested.
bool readAll(std::istream& in, std::string& out) {
  std::stringstream s;
  s << in.rdbuf();
  out = s.str();
  return !in.bad();
}

}  // namespace

// The command list comes from commandHelp(), but the options are plain text to be kept in step by
// hand with the comparisons in driverMain(). A closing parenthesis directly followed by a double
// quote would end the raw string early.
std::string helpText() {
  return R"(updraft: a helicopter mission game

  updraft [--headless] [OPTIONS]    play (headless: no window, fixed frames, a script)
  updraft --check-scenes [--assets DIR]   check every scene and template file
  updraft --help                    this text

Options:
  --headless          no window: frames of 1/HZ s, input from the script
  --scene NAME        start in scene NAME (default: "first" of assets/scenes/order.json)
  --data-dir DIR      the store (prefs.sqlite3) and updraft.log live here
                      (default: $XDG_DATA_HOME/updraft, else ~/.local/share/updraft)
  --seed N            seed of the game's random numbers (default 0)
  --frame-rate HZ     frames per second of game clock (default 60)
  --script FILE|-     play this script (- reads stdin); without one, a 10 s demo
  --trace FILE|-      write the trace (JSON Lines) here (- for stdout)
  --record FILE       write the run's input (the window's or a script's) to FILE
                      as a script that replays it: updraft --headless --script
                      FILE with the options of its "# args:" line, on a data
                      directory in the state the run started from
  --platform NAME     the device platform the game sees (default Android)
  --assets DIR        the assets folder (default: $UPDRAFT_ASSETS, else
                      ../share/updraft beside the program, else the source
                      tree's when run from its build tree, else the install
                      prefix's share/updraft)
  --ads MODE          the simulated ad network: fill (default; loads succeed after
                      0.2-0.5 s), nofill (every load fails), slow (3-5 s) or
                      flaky (half the loads fail)
  --analytics S       the simulated analytics SDK's dependency check: ok (default)
                      or missing (it fails, so the game sends no events);
                      events go to analytics.jsonl in the data directory

Exit: 0 the script ran and every expect held (or the game quit); 1 an expect
failed, or the game wrote an error line the script does not declare with
`expect error TEXT` (the trace says which); 2 a usage or script error (the
message names the line); 3 the final save failed, so the run's progress is
lost (the log and the trace say why).

Script: one command a line; lines starting with # are comments. TEXT and NAME
run to the end of the line, or stand in double quotes (JSON string rules) to
keep blanks at their ends. wait and frames run frames; every other command
acts between frames, its input reaching the game in the next frame.

)" + commandHelp() +
         R"(
TARGET   an object path from a scene root ("Canvas/pnPause/btnResume"),
         #TAG (the first active object with that tag), or @CLASS.MEMBER (the
         button bound to operation MEMBER of CLASS, or the widget or object
         held in field MEMBER of the live CLASS component)
COMPREF  CLASS (its single instance, else the first on an active object of the
         scene) or PATH:CLASS (the one on that object, active or not)
FIELDREF COMPREF.FIELD

Pointer commands act as a finger at the widget's centre: the topmost widget
there that takes pointers receives it, and the input record says which.

Recording (--record FILE): the input each frame got, written before the
`frames N` that runs it, as click, press, release, slide, drag (on the object
path of the widget that took the press), key, touches, tilt and screen lines;
finger lines where no player command replays a finger exactly. Commands that
act on the game or look at it (set, setfield, call, place, load, ads,
adviewer, dump, expect) pass through as written. Lines are written as they
come; the last frames, and quit when a quit ended the run, at the end. The
window steps the game clock by exactly 1/HZ a frame while it records.

Trace records (JSON Lines), each with t (unscaled seconds), game (game time)
and frame: log, error, scene, event, store, save, sound, open, input, dump,
expect, ad (every ad request, load, show, event and reward, with the
request's extras), analytics (the dependency check, the collection switch),
end.
)";
}

// Reads every option before acting on any but --help, then settles the folders, checks the output
// paths and loads the script, and last hands both options and script to the window or to a
// headless Driver. The result is the process's exit code; usage errors go to err before either
// front end starts.
int driverMain(int argc, const char* const* argv, const WindowFrontEnd& window, std::ostream& out,
               std::ostream& err) {
  DriverOptions o;
  bool headless = false, checkScenes = false;
  std::string scriptPath;
  ArgReader args(argc, argv);
  // Branches need no break after a failure, because next() returns false from then on and the
  // first message is reported below the loop.
  while (args.next()) {
    const std::string& arg = args.name();
    if (arg == "--help" || arg == "-h") {
      // Help is printed as soon as it is met, so options after it go unread, while a mistake
      // before it has already ended the loop. "--help=x" fails here and falls through to the usage
      // error.
      if (args.noValue()) {
        out << helpText();
        return kExitOk;
      }
    } else if (arg == "--headless") {
      args.noValue();
      headless = true;
    } else if (arg == "--check-scenes") {
      args.noValue();
      checkScenes = true;
    } else if (arg == "--scene") {
      o.scene = args.value();
      // Catches an explicit empty value, as in "--scene=". When value() itself failed it also
      // returns an empty string, but fail() keeps the earlier message. The other text options
      // below rely on the same rule.
      if (o.scene.empty()) args.fail("--scene needs a name");
    } else if (arg == "--data-dir") {
      o.dataDir = args.value();
      if (o.dataDir.empty()) args.fail("--data-dir needs a directory");
    } else if (arg == "--seed") {
      std::string v = args.value();
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), o.seed);
      // Comparing end with the end of the text refuses trailing characters: "12x" parses as 12 but
      // stops one short.
      if (ec != std::errc() || end != v.data() + v.size())
        args.fail("--seed wants a whole number from 0 up, not '" + v + "'");
    } else if (arg == "--frame-rate") {
      std::string v = args.value();
      double hz = 0;
      auto [end, ec] = fromChars(v.data(), v.data() + v.size(), hz);
      // Allows fractions such as 59.94, above 0 and up to 100000. ArgReader::number() would not do
      // here, since its range includes the lower bound and 0 would pass. The isfinite test matters
      // for NaN, which neither comparison after it would catch.
      if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(hz) || hz <= 0 ||
          hz > 100000)
        args.fail("--frame-rate wants frames per second above 0, not '" + v + "'");
      o.frameRate = hz;
    } else if (arg == "--script") {
      scriptPath = args.value();
      if (scriptPath.empty()) args.fail("--script needs a file (or -)");
    } else if (arg == "--record") {
      o.recordPath = args.value();
      if (o.recordPath.empty()) args.fail("--record needs a file");
    } else if (arg == "--trace") {
      o.tracePath = args.value();
      if (o.tracePath.empty()) args.fail("--trace needs a file (or -)");
    } else if (arg == "--platform") {
      o.platform = args.value();
      if (o.platform.empty()) args.fail("--platform needs a name");
    } else if (arg == "--ads") {
      o.ads = args.value();
      // Parsed here just to refuse a bad mode early; the options carry the text itself.
      if (!ads::parseNetworkMode(o.ads))
        args.fail("--ads wants " + std::string(ads::kNetworkModes) + ", not '" + o.ads + "'");
    } else if (arg == "--analytics") {
      o.analytics = args.value();
      if (o.analytics != "ok" && o.analytics != "missing")
        args.fail("--analytics wants " + std::string(kAnalyticsSettings) + ", not '" + o.analytics +
                  "'");
    } else if (arg == "--assets") {
      o.assetsDir = args.value();
      if (o.assetsDir.empty()) args.fail("--assets needs a directory");
    } else {
      // Bare words end up here as well, so a script must be named through --script.
      args.fail("unknown option '" + arg + "'");
    }
  }
  if (Status read = args.status(); !read) {
    err << "updraft: " << read.error().message() << " (updraft --help lists the options)\n";
    return kExitUsage;
  }
  if (o.assetsDir.empty()) o.assetsDir = defaultAssetsDir();

  // Returns before the data directory, the output paths and the script are looked at, so
  // --data-dir, --trace, --record and --script are parsed but otherwise have no effect with it.
  // Any result other than 0 becomes exit code 1.
  if (checkScenes) {
    registerSandboxClasses();
    return checkAllScenes(o.assetsDir) == 0 ? kExitOk : 1;
  }

  if (o.dataDir.empty()) o.dataDir = defaultDataDir();
  // Checked before anything is read or written; --record and --trace may
  // not name one file either.
  std::vector<GuardedFile> guarded = guardedFiles(o.dataDir, scriptPath);
  Status writable = checkOutputPath("--trace", o.tracePath, guarded);
  // The trace joins the list once it has passed its own check, so the --record check below can
  // refuse the same file. "-" stands for stdout, not a file, and stays out.
  if (writable && !o.tracePath.empty() && o.tracePath != "-")
    guarded.push_back({o.tracePath, "the trace"});
  if (writable) writable = checkOutputPath("--record", o.recordPath, guarded);
  if (!writable) {
    err << "updraft: " << writable.error().message() << "\n";
    return kExitUsage;
  }

  std::string script = kDemoScript;
  if (!scriptPath.empty()) {
    bool ok;
    if (scriptPath == "-") {
      // Leaves o.scriptPath unset, since stdin has no file to name; a script from a file sets
      // both.
      o.scriptName = "stdin";
      ok = readAll(std::cin, script);
    } else {
      o.scriptName = o.scriptPath = scriptPath;
      // Binary mode hands the script over byte for byte, without line-end translation. A file that
      // does not open makes ok false before readAll() is tried.
      std::ifstream in(scriptPath, std::ios::binary);
      ok = in && readAll(in, script);
    }
    if (!ok) {
      err << "updraft: cannot read the script '" << scriptPath << "'\n";
      return kExitUsage;
    }
  }

  if (!headless) {
    // The front end's exit code is returned as it is, so the reporting below belongs to headless
    // runs. Without a front end the run goes on headless after the notice.
    if (window) return window(o, script);
    err << "updraft: this build has no window (no desktop front end); playing headless\n";
  }
  // Switched on before the Driver is built, so that the echo also covers anything logged during
  // its construction.
  setLogEcho(true);
  Driver driver(o);
  int code = driver.run(script);
  // The error and each failed expect are printed after the run; they do not change the code that
  // run() returned.
  if (!driver.error().empty()) err << "updraft: " << driver.error() << "\n";
  for (const std::string& f : driver.failures()) err << "updraft: expect failed: " << f << "\n";
  return code;
}

}  // namespace ud
