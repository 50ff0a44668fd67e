// Plays the sandbox scene (assets/scenes/Sandbox.json) in-process.
#include "app/driver/Driver.h"

#include "platform/core/Engine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace ud {
namespace {

using Json = nlohmann::json;

// Holds copies of what a run left behind, so a test can look at them after the Driver in play() is
// gone. The code stays -1 until a run has returned its exit code.
struct Played {
  int code = -1;
  std::vector<Json> records;
  std::string error;
  std::vector<std::string> failures;

  // Keeps trace order, which is why tests may index the result by the order of their script lines.
  // A record with no "kind" reads as "" and is skipped instead of throwing.
  std::vector<Json> kind(std::string_view k) const {
    std::vector<Json> out;
    for (const Json& r : records)
      if (r.value("kind", "") == k) out.push_back(r);
    return out;
  }
  // The texts come in the order they were written, so a test can compare a whole run's log as one
  // list.
  std::vector<std::string> logs() const {
    std::vector<std::string> out;
    for (const Json& r : kind("log")) out.push_back(r["text"]);
    return out;
  }
  // The whole text must be equal; a part of a log line does not count.
  bool logged(std::string_view text) const {
    for (const std::string& l : logs())
      if (l == text) return true;
    return false;
  }
  // Finds an expect by its script line, counted from 1. A line with no expect record gives a null
  // Json, and looking up "ok" in that gives null again, so the caller's comparison fails instead
  // of crashing.
  Json expectOn(int line) const {
    for (const Json& r : kind("expect"))
      if (r["line"] == line) return r;
    return nullptr;
  }
};

// Plays a script from start to end and hands back the results. The options are taken by value, so
// a test can reuse its own for several runs without seeing the scene and keepRecords set here. An
// empty scene always becomes Sandbox, so a test of the default first scene has to build its own
// Driver.
Played play(std::string_view script, DriverOptions o = {}) {
  if (o.scene.empty()) o.scene = "Sandbox";
  o.keepRecords = true;
  Driver d(o);
  Played p;
  p.code = d.run(script);
  p.records = d.records();
  p.error = d.error();
  p.failures = d.failures();
  return p;
}

// Names a directory that is unique to this process and object, and removes it with its contents at
// the end. It does not create it: a test that writes files there itself must call
// create_directories first.
class TempDir {
 public:
  TempDir() {
    path_ = std::filesystem::temp_directory_path() /
            ("updraft-driver-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    // Process ids come round again, so a directory of the same name may remain from an earlier run
    // that never reached its destructor.
    std::filesystem::remove_all(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string str() const { return path_.string(); }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

// The expects run between frames, so after "frames 1" only step 1 may have been logged. Names are
// looked up in several ways: Mover and #Player must both be at 10 0 0, and
// Timers:SandboxDelayedCall.fired names the object before the class. Floater has a tolerance of 0,
// so its position must be exact.
TEST(Driver, SandboxPlaysThroughTriggersTweenDelayedCallAndSequence) {
  Played p = play(
      "frames 1\n"
      "expect log step 1\n"
      "expect no log step 2\n"
      "wait 5\n"
      "expect log entered Gate1\n"
      "expect log entered Gate2\n"
      "expect 1 log entered Gate3\n"
      "expect log tween done\n"
      "expect log delayed call\n"
      "expect log step 2\n"
      "expect near Mover 10 0 0 0.01\n"
      "expect near #Player 10 0 0 0.01\n"
      "expect near Floater 4 5 0 0\n"
      "expect field SandboxSequence.step == 2\n"
      "expect field Timers:SandboxDelayedCall.fired == 1\n");
  EXPECT_EQ(p.code, kExitOk) << p.error << (p.failures.empty() ? "" : p.failures[0]);
  // In the order the engine's clock puts them.
  std::vector<std::string> want = {"step 1",     "delayed call",  "step 2",       "entered Gate1",
                                   "tween done", "entered Gate2", "entered Gate3"};
  // Comparing the whole list checks the order and also that no other line was logged; the expects
  // in the script cannot tell either.
  EXPECT_EQ(p.logs(), want);
  // The delayed call of 0.5 s comes on the 30th frame after the start step's frame.
  for (const Json& r : p.kind("log")) {
    // This loop checks nothing if the line is absent; its presence is proved by the list
    // comparison above.
    if (r["text"] == "delayed call") {
      EXPECT_EQ(r["frame"], 31);
    }
  }
}

// The run has 60 frames, since a wait of 1 s is played at the default 60 frames a second. The dump
// plays no frame of its own, so the end record still carries frame 60.
TEST(Driver, EveryRecordIsStampedAndTheRunEndsWithTheEndRecord) {
  Played p = play("wait 1\ndump engine\n");
  ASSERT_FALSE(p.records.empty());
  EXPECT_EQ(p.records.front()["kind"], "scene");
  EXPECT_EQ(p.records.front()["name"], "Sandbox");
  for (const Json& r : p.records) {
    EXPECT_TRUE(r.contains("t") && r.contains("game") && r.contains("frame")) << r;
    EXPECT_TRUE(r["kind"].is_string()) << r;
  }
  const Json& end = p.records.back();
  EXPECT_EQ(end["kind"], "end");
  EXPECT_EQ(end["frame"], 60);
  // The time is compared with a tolerance because 1/60 has no exact binary form.
  EXPECT_NEAR(end["t"].get<double>(), 1.0, 1e-6);
  // at(0) throws when there is no dump record, where an unchecked index would be undefined
  // behaviour.
  Json engine = p.kind("dump").at(0)["value"];
  EXPECT_EQ(engine["scene"], "Sandbox");
  EXPECT_EQ(engine["platform"], "Android");
  EXPECT_EQ(engine["timeScale"], 1);
  EXPECT_EQ(engine["openedUrls"], Json::array());
}

// At 30 frames a second the wait of 1 s takes 30 frames, and the 2 frames after it make 32.
TEST(Driver, FrameRateAndPlatformOptions) {
  DriverOptions o;
  o.frameRate = 30;
  o.platform = "IPhonePlayer";
  Played p = play("wait 1\nframes 2\ndump engine\n", o);
  EXPECT_EQ(p.records.back()["frame"], 32);
  EXPECT_EQ(p.kind("dump").at(0)["value"]["platform"], "IPhonePlayer");
}

// A click is queued and handled in the next frame. The counts run from the start of the run: one
// click, then two queued in the same gap, make 3. The last two targets show both @ forms, one
// naming the method the button is bound to and one a field that refers to the button, and both
// must end at Canvas/btnClick.
TEST(Driver, ClickReachesTheButtonInTheNextFrame) {
  Played p = play(
      "click Canvas/btnClick\n"
      "expect no log clicked\n"  // acts between frames: nothing yet
      "frames 1\n"
      "expect log clicked\n"
      "expect event sandbox_click\n"
      "expect sound click\n"
      "expect text Canvas/txtStatus clicked 1\n"
      "expect field SandboxUi.clicks == 1\n"
      "click @SandboxUi.Clicked\n"
      "click @SandboxUi.button\n"
      "frames 1\n"
      "expect 3 log clicked\n"
      "expect 3 event sandbox_click\n"
      "expect text Canvas/btnClick Click\n");
  EXPECT_EQ(p.code, kExitOk) << (p.failures.empty() ? p.error : p.failures[0]);
  auto inputs = p.kind("input");
  // An ASSERT, because the lines below index the list and must not run past its end.
  ASSERT_EQ(inputs.size(), 3u);
  EXPECT_EQ(inputs[0]["what"], "click");
  EXPECT_EQ(inputs[0]["target"], "Canvas/btnClick");
  EXPECT_EQ(inputs[0]["ok"], true);
  EXPECT_EQ(inputs[0]["received"], "Canvas/btnClick");
  // The first click is given before any frame has been asked for, yet its record carries frame 1,
  // the frame that handles it.
  EXPECT_EQ(inputs[0]["frame"], 1);
  EXPECT_EQ(inputs[1]["target"], "@SandboxUi.Clicked");
  EXPECT_EQ(inputs[1]["received"], "Canvas/btnClick");
  EXPECT_EQ(inputs[2]["received"], "Canvas/btnClick");
}

// A pointer that misses still leaves an input record, with ok false and the path of whatever took
// it instead. The path "Canvas/nothing here" has a blank in it, so the target must be read to the
// end of the line.
TEST(Driver, PointersThatMissTheirTargetSayWhatTookThem) {
  Played p = play(
      "click Canvas/btnBehind\n"
      "click Canvas/btnHidden\n"
      "click Canvas/nothing here\n"
      "click @SandboxUi.Behind\n"
      "frames 1\n"
      "expect no log behind pressed\n");
  EXPECT_EQ(p.code, kExitOk) << p.error;  // an input that misses ends nothing
  auto inputs = p.kind("input");
  ASSERT_EQ(inputs.size(), 4u);
  std::map<std::string, Json> by;
  // Keyed by target so that the checks don't depend on the order of the records. A missing target
  // would give a null Json and fail its comparison.
  for (const Json& r : inputs) by[r["target"]] = r;
  EXPECT_EQ(by["Canvas/btnBehind"]["ok"], false);
  EXPECT_EQ(by["Canvas/btnBehind"]["received"], "Canvas/pnCover");  // the panel in front
  EXPECT_EQ(by["Canvas/btnHidden"]["ok"], false);
  EXPECT_EQ(by["Canvas/btnHidden"]["detail"], "the target is hidden");
  EXPECT_EQ(by["Canvas/nothing here"]["ok"], false);
  EXPECT_EQ(by["Canvas/nothing here"]["received"], nullptr);
  // The first button bound to SandboxUi.Behind that is shown: the covered one.
  EXPECT_EQ(by["@SandboxUi.Behind"]["received"], "Canvas/pnCover");
}

// The five inputs are press, release, slide, slide, release. The second slide asks for 2 and must
// leave the slider at 1, and the last release fails because the button was let go earlier. 0.5 has
// an exact binary form, so the field can be compared with ==.
TEST(Driver, HoldButtonAndSlider) {
  Played p = play(
      "press Canvas/btnHold\n"
      "frames 1\n"
      "expect log hold true\n"
      "expect no log hold false\n"
      "release Canvas/btnHold\n"
      "frames 1\n"
      "expect log hold false\n"
      "slide @SandboxUi.slider 0.5\n"
      "frames 1\n"
      "expect log slider 0.5\n"
      "expect field SandboxUi.lastValue == 0.5\n"
      "expect field Canvas/sldValue:Slider.value == 0.5\n"
      "slide Canvas/sldValue 2\n"  // past the end of the track: the maximum
      "frames 1\n"
      "expect field Canvas/sldValue:Slider.value == 1\n"
      "release Canvas/btnHold\n"
      "dump object Canvas/sldValue\n");
  EXPECT_EQ(p.code, kExitOk) << (p.failures.empty() ? p.error : p.failures[0]);
  auto inputs = p.kind("input");
  ASSERT_EQ(inputs.size(), 5u);
  EXPECT_EQ(inputs[0]["what"], "press");
  EXPECT_EQ(inputs[1]["what"], "release");
  EXPECT_EQ(inputs[1]["received"], "Canvas/btnHold");
  EXPECT_EQ(inputs[2]["what"], "slide");
  EXPECT_EQ(inputs[2]["ok"], true);
  EXPECT_EQ(inputs[4]["ok"], false);  // nothing holds it any more
  Json slider = p.kind("dump").at(0)["value"];
  EXPECT_EQ(slider["value"], 1);
  EXPECT_EQ(slider["interactable"], true);
  EXPECT_EQ(slider["enabled"], true);
  EXPECT_EQ(slider["sprite"], "track");
}

// A tool outside the game taps widgets where `dump object` says they are, on
// a screen of any shape; an object that is not a widget has no rect.
TEST(Driver, DumpedRectIsWhereAFingerLands) {
  // Each shape takes two runs: the first reads the button's centre from the dump, the second puts
  // a finger there. Both set the same screen and play one frame first, so the layout measured is
  // the layout tapped.
  for (const char* screen : {"screen 1920 1080\n", "screen 915 412\n", "screen 1024 768\n"}) {
    Played layout = play(std::string(screen) + "frames 1\ndump object Canvas/btnClick\n" +
                         "dump object Mover\n");
    ASSERT_EQ(layout.code, kExitOk) << screen << layout.error;
    auto dumps = layout.kind("dump");
    ASSERT_EQ(dumps.size(), 2u);
    // Mover is in the scene but is not a widget, so the key must be left out altogether.
    EXPECT_FALSE(dumps[1]["value"].contains("rect"));
    const Json rect = dumps[0]["value"]["rect"];
    ASSERT_TRUE(rect.is_object()) << screen;
    EXPECT_GT(rect["size"][0].get<double>(), 0.0);
    EXPECT_GT(rect["size"][1].get<double>(), 0.0);
    // to_string writes plain decimals with six places and no exponent, which the script can read
    // back as numbers.
    const std::string at = std::to_string(rect["center"][0].get<double>()) + " " +
                           std::to_string(rect["center"][1].get<double>());
    Played tap = play(std::string(screen) + "frames 1\nfinger down 1 " + at +
                      "\nframes 1\nfinger up 1 " + at + "\nframes 1\n");
    ASSERT_EQ(tap.code, kExitOk) << screen << tap.error;
    auto inputs = tap.kind("input");
    // One record for the finger going down and one for it coming up.
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0]["received"], "Canvas/btnClick") << screen;
  }
}

// Speed 0 keeps the mover where it is placed, so it enters Gate2 and never passes Gate1. Six
// numbers after "place" are a position and then Euler angles. Unlike a click, "call" acts at once:
// its log line is expected with no frame between. The log shows one decimal, and 0.25, an exact
// tie, must come out as 0.3.
TEST(Driver, FieldsObjectsAndCalls) {
  Played p = play(
      "setfield SandboxMover.speed 0\n"
      "place Mover at Gates/Gate2\n"
      "frames 2\n"
      "expect log entered Gate2\n"
      "expect no log entered Gate1\n"
      "place #Player 0 -10 0 0 90 0\n"
      "dump object Mover\n"
      "setfield SandboxUi.site \"https://example.org/x\"\n"
      "call SandboxUi.OpenSite\n"
      "call SandboxUi.SliderChanged 0.25\n"
      "expect log slider 0.3\n"
      "setfield Canvas/txtStatus:Text.text 42\n"  // a number given to a text reads as text
      "expect text Canvas/txtStatus 42\n"
      "dump text Canvas/txtStatus\n"
      "dump field SandboxMover.speed\n"
      "dump field Ui:SandboxUi.label\n"
      "expect field SandboxMover.speed < 0.5\n"
      "expect field SandboxMover.steps >= 1\n"
      "expect field SandboxUi.label == Canvas/txtStatus\n"
      "dump engine\n");
  EXPECT_EQ(p.code, kExitOk) << (p.failures.empty() ? p.error : p.failures[0]);
  auto dumps = p.kind("dump");
  // In script order: the object, the text, the speed, the label and the engine. Adding a dump to
  // the script shifts these indexes.
  ASSERT_EQ(dumps.size(), 5u);
  EXPECT_EQ(dumps[0]["what"], "object");
  // The mover was placed as #Player and is dumped as Mover, so the position below also proves that
  // both names reach one object.
  EXPECT_EQ(dumps[0]["target"], "Mover");
  EXPECT_EQ(dumps[0]["value"]["position"], Json::parse("[0,-10,0]"));
  EXPECT_NEAR(dumps[0]["value"]["euler"][1].get<double>(), 90.0, 1e-3);
  EXPECT_EQ(dumps[0]["value"]["scale"], Json::parse("[1,1,1]"));
  EXPECT_EQ(dumps[1]["value"], "42");
  EXPECT_EQ(dumps[2]["name"], "SandboxMover.speed");
  EXPECT_EQ(dumps[2]["value"], 0);
  // A field that refers to an object is dumped as that object's path.
  EXPECT_EQ(dumps[3]["value"], "Canvas/txtStatus");
  EXPECT_EQ(dumps[4]["value"]["openedUrls"], Json::parse("[\"https://example.org/x\"]"));
  auto opened = p.kind("open");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]["url"], "https://example.org/x");
}

// The first run writes the store and quits; the second starts with the same data directory and
// must find both values. TempDir makes no directory, so the run has to create it.
TEST(Driver, StoreWritesAndSavesAreTracedAndPersist) {
  TempDir dir;
  DriverOptions o;
  o.dataDir = dir.str();
  Played first = play(
      "set coins 250\n"
      "set level 2\n"
      "expect store coins 250\n"
      "expect store nothing absent\n"
      "dump store\n"
      "quit\n",
      o);
  EXPECT_EQ(first.code, kExitOk) << first.error;
  auto stores = first.kind("store");
  // Two "set" lines make two store records; reading a key, even an absent one, adds none.
  ASSERT_EQ(stores.size(), 2u);
  EXPECT_EQ(stores[0]["key"], "coins");
  EXPECT_EQ(stores[0]["value"], 250);
  EXPECT_EQ(first.kind("dump").at(0)["value"], Json::parse(R"({"coins":250,"level":2})"));
  // The writes don't save one by one: the whole run has a single save record.
  EXPECT_EQ(first.kind("save").size(), 1u);

  struct stat st {};
  ASSERT_EQ(::stat((dir.str() + "/prefs.sqlite3").c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions, which must let only the owner
  // read and write.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir.str() + "/updraft.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream logFile(dir.str() + "/updraft.log");
  std::stringstream logText;
  logText << logFile.rdbuf();
  EXPECT_NE(logText.str().find("application quit"), std::string::npos);

  Played second = play("expect store coins 250\nexpect store level 2\n", o);
  EXPECT_EQ(second.code, kExitOk) << (second.failures.empty() ? "" : second.failures[0]);
}

// Another process keeps the store locked past the wait: the final save
// fails, and the run says so in the trace, in the log file and in its exit.
TEST(Driver, FinalSaveThatFailsIsTracedLoggedAndTheExit) {
  TempDir dir;
  DriverOptions o;
  o.dataDir = dir.str();
  // Keeps the wait for the lock short, so the test doesn't sit through the default time.
  o.storeBusyTimeoutMs = 50;
  // This run must come first: sqlite3_open below does not create missing directories, and the
  // store needs to be there before it can be locked.
  ASSERT_EQ(play("set coins 1\nquit\n", o).code, kExitOk);  // the file exists

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir.str() + "/prefs.sqlite3").c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
  // write. A second connection in this process blocks the store just as another process would.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  Played p = play("set coins 250\n", o);
  // Closing rolls back the open transaction and frees the lock. It comes before the checks, so a
  // failing ASSERT cannot leave the connection open.
  sqlite3_close(other);

  EXPECT_EQ(p.code, kExitSaveFailed);
  EXPECT_NE(p.error.find("final save failed"), std::string::npos) << p.error;
  auto errors = p.kind("error");
  ASSERT_FALSE(errors.empty());
  // The text from the trace is searched for in the log file further down, so both must carry the
  // same line.
  const std::string line = errors.back()["text"];
  EXPECT_NE(line.find("writes are lost"), std::string::npos) << line;
  EXPECT_EQ(p.records.back()["exit"], kExitSaveFailed);
  std::ifstream logFile(dir.str() + "/updraft.log");
  const std::string logText((std::istreambuf_iterator<char>(logFile)), {});
  EXPECT_NE(logText.find(line), std::string::npos) << logText;
}

// The order at the end is fixed: the save record comes second to last and the end record last. A
// script's quit drops the commands after it, so the expect that would fail leaves no record and
// the exit code stays kExitOk.
TEST(Driver, QuitRunsTheQuitStepsSavesAndEndsTheRun) {
  Played p = play("frames 1\nquit\nexpect log never reached\n");
  EXPECT_EQ(p.code, kExitOk);
  EXPECT_TRUE(p.logged("application quit"));
  ASSERT_GE(p.records.size(), 3u);
  EXPECT_EQ(p.records[p.records.size() - 2]["kind"], "save");
  EXPECT_EQ(p.records.back()["kind"], "end");
  EXPECT_TRUE(p.kind("expect").empty());  // nothing runs after a quit

  // The game's own quit ends the run after the frame it asked in.
  Played own = play("click Canvas/btnQuit\nwait 10\nexpect log never reached\n");
  EXPECT_EQ(own.code, kExitOk);
  EXPECT_TRUE(own.logged("quit asked"));
  EXPECT_TRUE(own.logged("application quit"));
  // The click is handled in frame 1 and the quit cuts the wait short there, instead of playing its
  // 600 frames.
  EXPECT_EQ(own.records.back()["frame"], 1);
  EXPECT_TRUE(own.kind("expect").empty());
}

// The first of the two frames ends with the rebuild and the second plays the new scene, so "step
// 1" is logged a second time and Mover is back near its start. A load that fails keeps the current
// scene and writes an error; the script's last line declares that error, which keeps the exit code
// at kExitOk.
TEST(Driver, LoadRebuildsTheSceneAtTheEndOfTheNextFrame) {
  Played p = play(
      "wait 2\n"
      "load Sandbox\n"
      "expect scene Sandbox\n"
      "frames 2\n"
      "expect 2 log step 1\n"
      "expect near Mover 0.04 0 0 0.01\n"
      "load NoSuchScene\n"
      "frames 1\n"
      "expect scene Sandbox\n"
      "expect error cannot load scene 'NoSuchScene': no scene file "
      "assets/scenes/NoSuchScene.json\n");
  EXPECT_EQ(p.code, kExitOk) << (p.failures.empty() ? p.error : p.failures[0]);
  // One record for the start and one for the reload; the failed load adds none.
  EXPECT_EQ(p.kind("scene").size(), 2u);
  ASSERT_FALSE(p.kind("error").empty());
}

TEST(Driver, ErrorLinesTheScriptDoesNotDeclareFailTheRun) {
  const std::string load = "load NoSuchScene\nframes 1\n";
  const std::string text =
      "cannot load scene 'NoSuchScene': no scene file assets/scenes/NoSuchScene.json";
  // Each error line needs an "expect error" of its text somewhere in the script, or it adds a
  // failure of its own. So "expect no error" gives 2 failures, the expect itself and the
  // undeclared line, since it declares nothing. An expect placed before the load gives only 1: its
  // count is wrong, but the declaration holds.
  struct Case {
    std::string script;
    int code;
    std::size_t failures;  // failed expects, the undeclared error included
    bool undeclared;
  } cases[] = {
      {load, kExitExpectFailed, 1, true},
      {load + "expect error " + text + "\n", kExitOk, 0, false},
      {load + "expect 1 error " + text + "\n", kExitOk, 0, false},
      // Declared, but the count is looked at before the line is written.
      {"expect 1 error " + text + "\n" + load, kExitExpectFailed, 1, false},
      {load + "expect no error " + text + "\n", kExitExpectFailed, 2, true},
      {load + "expect error another text\n", kExitExpectFailed, 2, true},
      // A declaration counts wherever it stands, even after a quit.
      {load + "quit\nexpect error " + text + "\n", kExitOk, 0, false},
      {load + "quit\n", kExitExpectFailed, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Played p = play(c.script);
    EXPECT_EQ(p.code, c.code) << p.error;
    ASSERT_EQ(p.failures.size(), c.failures);
    if (c.undeclared) {
      // Undeclared errors are added after the failed expects, so the last failure is the one to
      // look at. The ASSERT above makes sure there is one.
      const std::string& f = p.failures.back();
      EXPECT_NE(f.find("'" + text + "' written 1 time and not declared"), std::string::npos) << f;
    }
  }
  // A run with no script checks nothing: the window plays freely.
  EXPECT_EQ(play("").code, kExitOk);
}

TEST(Driver, FailedExpectsExitOneAndSayWhich) {
  Played p = play(
      "frames 1\n"
      "expect log step 1\n"
      "expect field SandboxSequence.step == 2\n"
      "expect active Canvas/btnHidden true\n"
      "expect scene Elsewhere\n"
      "expect near Floater 100 0 0 1\n"
      "expect field NoSuchClass.x == 1\n"
      "expect text Canvas/btnHold hi\n"
      "expect store coins 1\n"
      "expect log step 1\n");
  EXPECT_EQ(p.code, kExitExpectFailed);
  EXPECT_EQ(p.expectOn(2)["ok"], true);
  EXPECT_EQ(p.expectOn(10)["ok"], true);  // the run goes on after a failure
  struct Want {
    int line;
    const char* detail;
  };
  const Want wants[] = {
      {3, "SandboxSequence.step is 1"},     {4, "Canvas/btnHidden is not active"},
      {5, "the active scene is 'Sandbox'"}, {7, "no class 'NoSuchClass'"},
      {8, "Canvas/btnHold has no text"},    {9, "store 'coins' is absent"},
  };
  for (const Want& w : wants) {
    Json r = p.expectOn(w.line);
    EXPECT_EQ(r["ok"], false) << w.line;
    EXPECT_EQ(r["detail"], w.detail) << w.line;
  }
  ASSERT_EQ(p.failures.size(), 7u);
  EXPECT_EQ(p.failures[0], "script:3: SandboxSequence.step is 1");
}

TEST(Driver, ScriptErrorsExitTwoNamingTheLine) {
  struct Case {
    const char* script;
    const char* error;
    bool ran;  // frames were played before the error
  };
  const Case cases[] = {
      {"frames 1\nfly away\n", "script:2: unknown command 'fly' (updraft --help lists them)",
       false},
      {"frames 1\nsetfield SandboxMover.nope 1\n", "script:2: SandboxMover has no field 'nope'",
       true},
      {"frames 1\n\nsetfield SandboxMover.speed fast\n",
       "script:3: SandboxMover.speed: expected a number, got a string", true},
      {"call SandboxUi.Hold 3\n", "script:1: SandboxUi.Hold takes true or false", true},
      {"call SandboxUi.Clicked 3\n", "script:1: SandboxUi.Clicked takes no argument", true},
      {"call SandboxUi.Fly\n", "script:1: SandboxUi has no operation 'Fly'", true},
      {"dump object Nowhere\n", "script:1: no object at 'Nowhere'", true},
      {"place Nowhere 1 2 3\n", "script:1: no object at 'Nowhere'", true},
      {"slide Canvas/btnClick 1\n", "script:1: Canvas/btnClick is not a slider", true},
      {"dump text Mover\n", "script:1: Mover has no text", true},
  };
  for (const Case& c : cases) {
    Played p = play(c.script);
    EXPECT_EQ(p.code, kExitUsage) << c.script;
    EXPECT_EQ(p.error, c.error) << c.script;
    // A malformed script plays nothing at all.
    EXPECT_EQ(!p.records.empty(), c.ran) << c.script;
    // An error in a started run still closes the trace with an end record that carries the exit
    // code.
    if (c.ran) {
      EXPECT_EQ(p.records.back()["exit"], kExitUsage);
    }
  }
}

TEST(Driver, StartUpErrors) {
  DriverOptions o;
  o.scene = "NoSuchScene";
  Played p = play("frames 1\n", o);
  EXPECT_EQ(p.code, kExitUsage);
  EXPECT_NE(p.error.find("cannot start in scene 'NoSuchScene'"), std::string::npos) << p.error;

  TempDir dir;
  std::filesystem::create_directories(dir.str() + "/scenes");
  DriverOptions bad;
  bad.assetsDir = dir.str();
  bad.keepRecords = true;
  // Built directly, because play() would fill in Sandbox and the scene order would never be read.
  Driver d(bad);  // no order.json: no first scene
  EXPECT_EQ(d.run("frames 1\n"), kExitUsage);
  EXPECT_NE(d.error().find("order.json"), std::string::npos) << d.error();
}

// With frames twice as long, the wait of 1 s takes 30 frames instead of 60. afterFrame ends the
// run by returning false, which the first run never reaches, as its script is over after 30
// frames.
TEST(Driver, FrontEndHooksShowTheRunAndMayEndIt) {
  int started = 0, frames = 0, ended = 0;
  FrameHooks hooks;
  hooks.started = [&](Engine& e, WidgetSystem&) {
    ++started;
    EXPECT_EQ(e.activeScene(), "Sandbox");
  };
  hooks.frameLength = [](double fixed) { return fixed * 2; };  // a slow machine
  hooks.afterFrame = [&](Engine&) { return ++frames < 100; };  // the window closes
  hooks.scriptEnded = [&] { ++ended; };
  DriverOptions o;
  o.hooks = &hooks;
  Played p = play("wait 1\nexpect log step 1\n", o);
  EXPECT_EQ(p.code, kExitOk);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(frames, 30);  // frames of 1/30 s
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(p.logged("application quit"));  // the script ended first: no quit

  // The options hold a pointer to hooks, so this change reaches the next run without setting
  // o.hooks again.
  hooks.playOn = true;
  // The lambda holds the counter by reference; without the reset the second run would end after 70
  // frames.
  frames = 0;
  Played on = play("wait 1\n", o);
  EXPECT_EQ(on.code, kExitOk);
  EXPECT_EQ(frames, 100);  // played on until the window closed, then quit
  EXPECT_TRUE(on.logged("application quit"));
  EXPECT_EQ(on.records.back()["frame"], 100);
}

// The browser's way: one step per animation frame. Each step runs at most one
// engine frame, and the records are those of a whole run.
TEST(Driver, SteppedRunIsTheWholeRunOneFrameAtATime) {
  const std::string script =
      "wait 0.5\nclick Canvas/btnClick\nframes 3\nexpect log clicked\ndump store\n"
      "expect scene Sandbox\n";
  DriverOptions o;
  o.scene = "Sandbox";
  o.keepRecords = true;
  int frames = 0;
  FrameHooks hooks;
  hooks.afterFrame = [&](Engine&) {
    ++frames;
    return true;
  };
  o.hooks = &hooks;
  Driver whole(o);
  ASSERT_EQ(whole.run(script), kExitOk) << whole.error();
  // Kept before the counter is set back to 0, since both runs count through the same hook.
  const int wholeFrames = frames;

  frames = 0;
  Driver stepped(o);
  ASSERT_TRUE(stepped.begin(script));
  int steps = 0, mid = 0;
  while (stepped.step()) {
    ++steps;
    // Checked after each step that returns true; what the last step does is covered by the frame
    // totals below.
    EXPECT_EQ(frames, steps);  // never more than one frame a step
    if (stepped.midCommand()) ++mid;
  }
  EXPECT_FALSE(stepped.midCommand());
  // The two commands play 33 frames. The bound is lower, so steps that finish a command need not
  // count as being inside it.
  EXPECT_GE(mid, 30);  // inside the wait and the frames
  EXPECT_EQ(stepped.finish(), kExitOk);
  EXPECT_EQ(frames, wholeFrames);
  // 0.5 s at 60 frames a second is 30 frames, and "frames 3" adds 3. The click and the expects
  // play none.
  EXPECT_EQ(frames, 30 + 3);
  EXPECT_EQ(stepped.records(), whole.records());

  // A script error mid-run ends the stepping, and finish still writes the end.
  Driver broken(o);
  ASSERT_TRUE(broken.begin("frames 2\ncall Nobody.Nothing\nframes 5\n"));
  while (broken.step()) {
  }
  EXPECT_EQ(broken.finish(), kExitUsage);
  EXPECT_NE(broken.error().find(":2:"), std::string::npos) << broken.error();
  EXPECT_EQ(broken.records().back()["kind"], "end");
  // A malformed script never begins.
  Driver malformed(o);
  EXPECT_FALSE(malformed.begin("frames many\n"));
  // After a failed begin, step() and finish() may still be called: one reports nothing to do and
  // the other gives the exit code.
  EXPECT_FALSE(malformed.step());
  EXPECT_EQ(malformed.finish(), kExitUsage);
}

TEST(Driver, OneEngineAtATime) {
  Engine::Options eo;
  // Lives to the end of the test, so the driver finds an engine already there and must report that
  // as an error of its own run.
  Engine running(eo);
  Played p = play("frames 1\n");
  EXPECT_EQ(p.code, kExitUsage);
  EXPECT_NE(p.error.find("only one engine"), std::string::npos) << p.error;
}

TEST(Driver, TheFirstSceneComesFromTheSceneOrder) {
  Result<std::string> shipped = firstScene(std::string(UD_SOURCE_DIR) + "/assets");
  ASSERT_TRUE(shipped) << shipped.error().message();
  DriverOptions o;
  o.keepRecords = true;
  // No scene is set and play() is not used, so the driver itself must pick the first scene, the
  // same one firstScene() returned.
  Driver d(o);
  EXPECT_EQ(d.run("expect scene " + *shipped + "\n"), kExitOk);

  TempDir dir;
  std::filesystem::create_directories(dir.str() + "/scenes");
  const std::pair<const char*, const char*> broken[] = {
      {"[1, 2]", "not a JSON object"},
      {"{\"first\": 3}", "\"first\" must name the first scene"},
      {"{\"second\": \"X\"}", "\"first\" must name the first scene"},
      {"{oops", "not a JSON object"},
  };
  for (const auto& [text, message] : broken) {
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before firstScene() reads it. Each pass replaces the file's content.
    std::ofstream(dir.str() + "/scenes/order.json") << text;
    Result<std::string> first = firstScene(dir.str());
    ASSERT_FALSE(first) << text;
    EXPECT_EQ(first.error().what, message) << text;
    EXPECT_EQ(first.error().where, dir.str() + "/scenes/order.json") << text;
  }
  // The other key, "then", must not get in the way of reading "first".
  std::ofstream(dir.str() + "/scenes/order.json") << R"({"first": "Splash", "then": ["MainMenu"]})";
  Result<std::string> first = firstScene(dir.str());
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(*first, "Splash");
}

// The compared records include their time stamps, so a stamp taken from the wall clock would break
// this as surely as an unseeded random number.
TEST(Driver, SameSeedSameTrace) {
  std::string script =
      "wait 3\nclick Canvas/btnClick\nslide Canvas/sldValue 0.7\nwait 1\ndump store\n";
  DriverOptions o;
  o.seed = 3;
  Played a = play(script, o);
  Played b = play(script, o);
  EXPECT_EQ(a.code, kExitOk);
  EXPECT_EQ(a.records, b.records);
}

TEST(Driver, TraceFileIsJsonLines) {
  TempDir dir;
  // TempDir only names the directory, and the trace file is opened inside it.
  std::filesystem::create_directories(dir.str());
  DriverOptions o;
  o.tracePath = dir.str() + "/trace.jsonl";
  Played p = play("frames 1\nexpect log step 1\n", o);
  EXPECT_EQ(p.code, kExitOk);
  std::ifstream in(o.tracePath);
  std::string line;
  std::vector<Json> lines;
  while (std::getline(in, line)) lines.push_back(Json::parse(line));
  // The file and the records kept in memory must agree in content, number and order.
  EXPECT_EQ(lines, p.records);
  ASSERT_FALSE(line.empty() && lines.empty());
  // Stamps come first, then the kind.
  std::ifstream again(o.tracePath);
  // The line is compared as raw text because Json sorts its keys, so a parsed record no longer
  // shows the order they were written in.
  std::getline(again, line);
  EXPECT_EQ(line.rfind("{\"t\":0,\"game\":0,\"frame\":0,\"kind\":\"scene\"", 0), 0u) << line;
}

}  // namespace
}  // namespace ud
