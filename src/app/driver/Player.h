// One run of the driver: the assembled game, the trace, the script being
// played and where it stands, the recorder, and the fingers the script
// holds down. The driver makes one per run and tears it down in reverse
// order; the script commands (app/driver/Commands.h) play through it.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/Game.h"
#include "app/driver/Driver.h"
#include "app/driver/Recorder.h"
#include "app/driver/Script.h"
#include "app/driver/Trace.h"
#include "platform/check/Result.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"

namespace ud {

class SimulatedAnalytics;
class WidgetSystem;
namespace ads {
class BannerView;
class Sdk;
}  // namespace ads

struct Player {
  Driver& driver;
  TraceWriter trace;
  std::thread::id mainThread = std::this_thread::get_id();
  // The clock as of the last frame, for records written off the main thread.
  std::atomic<double> clockT{0.0}, clockGame{0.0};
  std::atomic<std::int64_t> clockFrame{0};
  bool workerStamps = false;  // main thread doing a worker's job: stamp as one

  LogSinkId traceSink = kNoLogSink;
  // The assembled game, and its parts (alive as long as the game).
  Game game;
  Store* store = nullptr;
  Engine* engine = nullptr;
  ads::Sdk* adsSdk = nullptr;
  SimulatedAnalytics* analytics = nullptr;
  // testads: the driver's own banner and medium rectangle, for layout checks.
  std::shared_ptr<ads::BannerView> testBanner, testMedium;
  WidgetSystem* widgets = nullptr;

  FrameHooks* hooks = nullptr;
  double frameLength = 1.0 / 60.0;
  bool started = true;  // false: start() failed, only the end record follows
  bool failed = false;
  bool ended = false;  // a quit ended the run
  int line = 0;        // the command being played

  // Where the script stands: the next command, and what the one being
  // played still has to run.
  std::vector<Command> script;
  std::size_t next = 0;
  std::int64_t framesLeft = 0;
  bool waiting = false;
  double waitStart = 0.0, waitSeconds = 0.0;
  bool scriptOver = false;
  bool errorsChecked = false;

  // --record: the run's input as a script; the script's lines by number,
  // for the commands that pass through as written.
  Recorder recorder;
  std::vector<std::string_view> sourceLines;

  // Fingers: held presses by pointer id, and input records waiting for the
  // frame in which their press reaches the widgets.
  struct Finger {
    ObjectRef object;
    Vec2 point{0.0f};
  };
  std::map<int, Finger> held;
  struct PendingInput {
    int pointer;
    PointerPhase reportOn;
    Json record;
    ObjectRef target;
    bool raw = false;  // a finger command: it goes wherever the point is
  };
  std::vector<PendingInput> pendingInputs;

  explicit Player(Driver& d) : driver(d) {}
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  ~Player();

  // The SDKs' threads end here (a check in flight completes first); they
  // write nothing after this.
  void stopSdks();

  // The thread is asked first: `workerStamps` belongs to the main thread,
  // and a worker writing a record meanwhile must not read it.
  TraceStamp stamp() const;
  void record(const Json& r) { trace.write(r, stamp()); }

  // --- start-up -----------------------------------------------------------

  Status start(const DriverOptions& o, const std::string& assetsDir, const std::string& scene);

  // The options a recording replays with.
  static std::string replayArgs(const DriverOptions& o, const std::string& scene);

  void publishClock();

  // --- frames -------------------------------------------------------------

  // One frame; a quit (the game's, or a front end's window closing) ends
  // the run after it.
  void oneFrame();

  // --- the script, a frame at a time ---------------------------------------

  // Advances the run by at most one engine frame: plays the commands that
  // take no frames up to the next one that does, then runs that frame.
  // False once the run is over (a quit, or the script's end when the front
  // end does not play on); an error when a command could not be carried out.
  Result<bool> step();

  void quit();

  // --- pointers -----------------------------------------------------------

  int freeFinger() const;

  // Where a finger lands for this object: its rect's centre (laid out even
  // when hidden, so the tap meets whatever is there instead).
  Vec2 centerOf(const GameObject& o) const;

  Json inputRecord(const Command& c, const char* what) const;

  // The record is written when the event reaches the widgets.
  void expectDelivery(int pointer, PointerPhase phase, Json record, GameObject& target);

  void pointerDelivered(const PointerEvent& e, GameObject* receiver);

  GameObject* pointerTarget(const Command& c, const char* what);

  void queuePointer(PointerPhase phase, Vec2 point, int id);

  void click(const Command& c);

  Vec2 pressPoint(GameObject& o) const;

  void press(const Command& c);

  // A raw finger: down, move or up at a canvas point. A second down on a
  // finger that is down presses again there, as a real one would.
  Status finger(const Command& c);

  void release(const Command& c);

  Status slide(const Command& c);

  // A held drag: the finger on the slider (pressing its handle first when
  // none holds it) moves to VALUE and stays down until `release`.
  Status drag(const Command& c);

  // Inputs whose frame never came (the script ended first).
  void dropUndelivered();

  // --- commands -----------------------------------------------------------

  Status setField(const Command& c);

  Status call(const Command& c);

  Status place(const Command& c);

  Status dump(const Command& c);

  // Shows (loading first) or hides the driver's own test ads. They load
  // like any ad, so they appear once the network has filled them.
  void testAds(bool banner, bool medium);

  // Every shown widget's rect in screen pixels (x right, y down), and the
  // ads on screen, so a test can check that the controls fit the screen.
  void dumpLayout();

  // --- expects ------------------------------------------------------------

  std::pair<bool, std::string> check(const Command& c);

  void expect(const Command& c);

  // Every error line the game wrote must be one the script declared with
  // `expect [N] error TEXT`: an engine-caught fault (an empty reference, a
  // refused load) fails the run even where no expect looks for it.
  std::vector<std::pair<std::string, std::size_t>> undeclaredErrors() const;

  // The script's commands are done, or a quit ended them: every error line
  // so far must be declared (once, before a window plays on).
  void scriptFinished();

  void checkErrors();

  // --- the script ---------------------------------------------------------

  // Plays one command (app/driver/Commands.h says how).
  Status play(const Command& c);
};

}  // namespace ud
