// The headless driver: plays the game with no window, frame by frame, from a
// script, and writes a trace of what happened. Tests play scripts in-process
// through Driver::run; the updraft binary calls driverMain.
//
//   ud::DriverOptions o;
//   o.scene = "Sandbox";
//   o.keepRecords = true;
//   ud::Driver driver(o);
//   int code = driver.run("click Canvas/btnClick\nframes 1\nexpect log clicked\n");
//   // code: 0 every expect held, 1 an expect failed, 2 a usage or script error,
//   // 3 the final save failed
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/driver/FrameHooks.h"
#include "platform/check/Result.h"
#include "platform/store/Store.h"

namespace ud {

struct Player;

inline constexpr int kExitOk = 0;
inline constexpr int kExitExpectFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitSaveFailed = 3;  // the store's final save failed: progress lost

struct DriverOptions {
  std::string scene;      // "" : the first scene, named by assets/scenes/order.json
  std::string dataDir;    // "" : the store lives in memory and no log file is written
  std::string assetsDir;  // "" : defaultAssetsDir()
  std::uint64_t seed = 0;
  double frameRate = 60.0;  // frames of 1/frameRate s
  std::string platform = "Android";
  std::string tracePath;              // "" : none, "-" : stdout, else a file
  bool keepRecords = false;           // keep every trace record for records()
  std::string scriptName = "script";  // names the script in messages
  std::string scriptPath;             // the script's file ("": none, or stdin)
  FrameHooks* hooks = nullptr;        // a front end that shows the run (not owned)
  // The simulated ads SDK's network (fill, nofill, slow or flaky) and the
  // simulated analytics SDK's dependency check (ok or missing). Without a
  // front end the ads SDK runs deterministically on the frame loop; with
  // one it raises its events on its own thread, as on a device.
  std::string ads = "fill";
  std::string analytics = "ok";
  // "" : no recording; else the run's input is written to this file as a
  // script that replays it (app/driver/Recorder.h).
  std::string recordPath;
  // How long a save waits for another process's lock on the store.
  int storeBusyTimeoutMs = Store::kBusyTimeoutMs;
};

class Driver {
 public:
  explicit Driver(DriverOptions options);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // Starts the game in its first scene and plays `script`; returns the exit
  // code. Each run starts a fresh engine (one engine runs at a time).
  int run(std::string_view script);

  // The same run a frame at a time, for a loop the driver does not own (the
  // browser calls back once per animation frame): begin() starts the game
  // (false: it could not, or the script is malformed); each step() runs at
  // most one engine frame, playing the commands before it, and returns false
  // once the run is over; finish() writes the end record and returns the
  // exit code. run() is begin, step until false, finish.
  bool begin(std::string_view script);
  bool step();
  int finish();
  // Whether the command being played still has frames to run (a `frames`
  // or `wait` under way): a front end may run those in one go.
  bool midCommand() const;

  // What the last run left behind.
  const std::vector<nlohmann::json>& records() const { return records_; }  // with keepRecords
  const std::string& error() const { return error_; }  // usage or script error, "" if none
  const std::vector<std::string>& failures() const { return failures_; }  // failed expects

  const DriverOptions& options() const { return options_; }

 private:
  friend struct Player;
  DriverOptions options_;
  std::unique_ptr<Player> player_;
  int code_ = kExitOk;
  std::vector<nlohmann::json> records_;
  std::string error_;
  std::vector<std::string> failures_;
};

// The assets folder: $UPDRAFT_ASSETS, else where an install or the build tree
// keeps them (app/driver/AssetPaths.h).
std::string defaultAssetsDir();
// $XDG_DATA_HOME/updraft, else ~/.local/share/updraft.
std::string defaultDataDir();
// The first scene named by assetsDir/scenes/order.json ({"first": "Splash"}),
// or why the file does not name one.
Result<std::string> firstScene(const std::string& assetsDir);

// Plays the game in a window with the same options and script; returns the
// exit code. Empty when no desktop front end is built in.
using WindowFrontEnd = std::function<int(const DriverOptions& options, const std::string& script)>;

// The command line of the updraft binary; returns the process exit code.
// Without --headless the game plays in `window`, or, when there is none,
// says so and plays headless.
int driverMain(int argc, const char* const* argv, const WindowFrontEnd& window, std::ostream& out,
               std::ostream& err);

// `updraft --help`.
std::string helpText();

}  // namespace ud
