// Records runs of shipped scenes and replays the recordings in-process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/driver/Driver.h"
#include "app/driver/Recorder.h"
#include "app/driver/Script.h"

namespace ud {
namespace {

using Json = nlohmann::json;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TempDir {
 public:
  TempDir() {
    path_ = std::filesystem::temp_directory_path() /
            ("updraft-record-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string file(const char* name) const { return (path_ / name).string(); }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

// What the game did, as the trace says it: everything but the driver's own
// input records (whose wording follows the commands), and expects without
// their script line numbers.
std::vector<std::string> gameVisible(const std::vector<Json>& records) {
  std::vector<std::string> out;
  for (Json r : records) {
    if (r.value("kind", "") == "input") continue;
    if (r.value("kind", "") == "expect") r.erase("line");
    out.push_back(r.dump());
  }
  return out;
}

struct Played {
  int code = -1;
  std::string error;
  std::vector<Json> records;
  std::string recording;
};

Played play(const std::string& script, const std::string& scene, const std::string& recordPath) {
  DriverOptions o;
  o.scene = scene;
  o.keepRecords = true;
  o.recordPath = recordPath;
  Driver d(o);
  Played r;
  r.code = d.run(script);
  r.error = d.error();
  r.records = d.records();
  std::error_code ec;
  if (std::filesystem::is_regular_file(recordPath, ec)) r.recording = readFile(recordPath);
  return r;
}

TEST(Record, AFlownLevelReplaysFromItsRecordingToTheSameTrace) {
  TempDir dir;
  const std::string script = readFile(std::string(UD_RECORD_TEST_DIR) + "/flight.script");
  ASSERT_FALSE(script.empty());
  const Played first = play(script, "GamePlay", dir.file("first.script"));
  ASSERT_EQ(first.code, kExitOk) << first.error;
  const std::string& rec = first.recording;
  EXPECT_EQ(rec.rfind("# args: --scene GamePlay --seed 0 --frame-rate 60\n", 0), 0u) << rec;

  // What each kind of input became.
  const std::string ui = "Canvas/pnGamePlay/HeliControlsUI/";
  const std::string lines[] = {
      "click Canvas/pnGamePlay/pnMission/btnClose",  // click by binding
      "slide " + ui + "Throttle 1",                  // slide
      "press " + ui + "btnLeft",                     // hold button, and a raw finger on it
      "finger move 0 -300 -400",                     // ... sliding off it
      "release " + ui + "btnLeft",                   //
      "drag " + ui + "UpDownSlider 0.6",             // a held drag
      "press " + ui + "btnRight",                    // a second finger meanwhile
      "press " + ui + "UpDownSlider 0.75",           // the track away from the handle
      "finger down 0 0 200",                         // a tap on nothing
      "finger down 0 400 -380",                      // a press the frame's own click moved
      "key a",
      "touches 2",
      "tilt 0.1 -0.25 -1",
      "touches 0",
      "set level 2",  // commands on the game pass through
      "dump object HeliManager/Helicopters/Sparrow",
  };
  for (const std::string& l : lines) EXPECT_NE(rec.find("\n" + l + "\n"), std::string::npos) << l;
  // A move about inside the button changes nothing and is left out.
  EXPECT_EQ(rec.find("-540"), std::string::npos);

  const Played replay = play(rec, "GamePlay", dir.file("second.script"));
  ASSERT_EQ(replay.code, kExitOk) << replay.error;
  EXPECT_EQ(gameVisible(replay.records), gameVisible(first.records));
  auto sparrow = [](const std::vector<Json>& records) {
    for (const Json& r : records)
      if (r.value("target", "") == "HeliManager/Helicopters/Sparrow") return r["value"]["position"];
    return Json();
  };
  ASSERT_FALSE(sparrow(first.records).is_null());
  EXPECT_EQ(sparrow(replay.records), sparrow(first.records));
  // A recording's replay records as itself.
  EXPECT_EQ(replay.recording, rec);
}

// The options of a script's "# args:" line, as the scenario runner takes them.
DriverOptions optionsOf(const std::string& script) {
  DriverOptions o;
  std::istringstream lines(script);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("# args:", 0) != 0) continue;
    std::istringstream words(line.substr(7));
    std::string name, value;
    while (words >> name >> value) {
      if (name == "--scene")
        o.scene = value;
      else if (name == "--seed")
        o.seed = std::stoull(value);
      else if (name == "--frame-rate")
        o.frameRate = std::stod(value);
      else if (name == "--ads")
        o.ads = value;
      else if (name == "--analytics")
        o.analytics = value;
      else if (name == "--platform")
        o.platform = value;
      else
        ADD_FAILURE() << "unknown option " << name << " in: " << line;
    }
    break;
  }
  return o;
}

// Every scenario script, as a path relative to tests/scenarios, sorted.
std::vector<std::string> scenarioScripts() {
  const std::filesystem::path root = std::filesystem::path(UD_SOURCE_DIR) / "tests/scenarios";
  std::vector<std::string> scripts;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.path().extension() == ".script")
      scripts.push_back(std::filesystem::relative(e.path(), root).string());
  std::sort(scripts.begin(), scripts.end());
  return scripts;
}

// "gameplay/crash.script" -> "gameplay_crash": a test name may hold only
// letters, digits and underscores.
std::string testNameOf(const std::string& script) {
  std::string name = script.substr(0, script.rfind('.'));
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Each scenario is a test of its own, so the replays of a slow tree run in
// parallel.
class RecordScenario : public ::testing::TestWithParam<std::string> {};

TEST(Record, ThereAreScenariosToReplay) {
  EXPECT_FALSE(scenarioScripts().empty());
}

// A scenario script, recorded as it plays and replayed from the recording
// on a fresh data directory, does the same again.
TEST_P(RecordScenario, ReplaysFromItsRecording) {
  const std::string path = std::string(UD_SOURCE_DIR) + "/tests/scenarios/" + GetParam();
  TempDir dir;
  DriverOptions o = optionsOf(readFile(path));
  o.keepRecords = true;
  o.dataDir = dir.file("played");
  o.recordPath = dir.file("recorded.script");
  Driver played(o);
  const int code = played.run(readFile(path));
  const std::string rec = readFile(o.recordPath);

  DriverOptions r = optionsOf(rec);
  r.keepRecords = true;
  r.dataDir = dir.file("replayed");
  r.scriptName = "recording";
  Driver replayed(r);
  EXPECT_EQ(replayed.run(rec), code) << replayed.error();
  EXPECT_EQ(gameVisible(replayed.records()), gameVisible(played.records()));
}

INSTANTIATE_TEST_SUITE_P(Every, RecordScenario, ::testing::ValuesIn(scenarioScripts()),
                         [](const auto& instance) { return testNameOf(instance.param); });

TEST(Record, AQuitEndsTheRecordingWithTheFramesBeforeIt) {
  TempDir dir;
  const Played r = play("click Canvas/btnClick\nwait 0.5\nquit\n", "Sandbox", dir.file("r.script"));
  ASSERT_EQ(r.code, kExitOk) << r.error;
  const std::string body = r.recording.substr(r.recording.find("click"));
  EXPECT_EQ(body, "click Canvas/btnClick\nframes 30\nquit\n");
}

TEST(Record, ErrorLinesTheRunWroteAreDeclaredAtTheEnd) {
  TempDir dir;
  const Played r = play("load NoSuchScene\nframes 2\n", "Sandbox", dir.file("r.script"));
  EXPECT_EQ(r.code, kExitExpectFailed);  // the script itself declares none
  const std::string body = r.recording.substr(r.recording.find("load"));
  EXPECT_EQ(body,
            "load NoSuchScene\nframes 2\nexpect error \"cannot load scene 'NoSuchScene': no scene "
            "file assets/scenes/NoSuchScene.json\"\n");
  // The recording replays green and records again as itself.
  const Played again = play(r.recording, "Sandbox", dir.file("again.script"));
  EXPECT_EQ(again.code, kExitOk) << again.error;
  EXPECT_EQ(again.recording, r.recording);
}

TEST(Record, BadRecordFilesAndFingerLinesSayWhatAndWhere) {
  struct Case {
    const char* script;
    const char* recordPath;
    const char* error;  // a part of the message
  };
  const Case cases[] = {
      {"frames 1\n", "/nonexistent-dir/run.script",
       "cannot write the recording '/nonexistent-dir/run.script': No such file or directory"},
      {"frames 1\n", "/dev/full", "cannot write the recording '/dev/full': No space left"},
      {"frames 1\nfinger up 3 0 0\n", "", "script:2: finger 3 is not down (finger down first)"},
      {"finger move 0 1 2\n", "", "script:1: finger 0 is not down"},
      {"finger left 1 0 0\n", "", "script:1: finger wants down, move or up, not 'left'"},
      {"finger down -1 0 0\n", "", "script:1: ID -1 is out of range"},
      {"finger down 1 0\n", "", "script:1: missing Y"},
      {"finger down 1 0 0 0\n", "", "script:1: unexpected '0' at the end"},
      {"screen 0 1080\n", "", "script:1: W 0 is out of range"},
  };
  for (const Case& c : cases) {
    const Played r = play(c.script, "Sandbox", c.recordPath);
    EXPECT_EQ(r.code, kExitUsage) << c.script;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.script << " -> " << r.error;
  }
}

TEST(Record, PressTargetValueIsASliderPressedOnItsTrack) {
  struct Case {
    const char* line;
    const char* target;  // the whole line
    const char* before;  // TARGET before a VALUE ("" : none)
    std::vector<double> numbers;
  };
  const Case cases[] = {
      {"press Canvas/sldValue 0.25", "Canvas/sldValue 0.25", "Canvas/sldValue", {0.25}},
      {"press \"Canvas/my slider\" -1", "Canvas/my slider", "Canvas/my slider", {-1.0}},
      {"press Canvas/btn Level 2", "Canvas/btn Level 2", "Canvas/btn Level", {2.0}},
      {"press Canvas/btnHold", "Canvas/btnHold", "", {}},
      {"press \"Canvas/a b\"", "Canvas/a b", "", {}},
  };
  for (const Case& c : cases) {
    const auto parsed = parseScript(c.line);
    ASSERT_TRUE(parsed) << c.line;
    const std::vector<Command>& cmds = *parsed;
    ASSERT_EQ(cmds.size(), 1u) << c.line;
    EXPECT_EQ(cmds[0].kind, CommandKind::Press) << c.line;
    EXPECT_EQ(cmds[0].target, c.target) << c.line;
    EXPECT_EQ(cmds[0].text, c.before) << c.line;
    EXPECT_EQ(cmds[0].numbers, c.numbers) << c.line;
  }
  // It presses there and holds.
  const Played r = play(
      "press Canvas/sldValue 0.25\nframes 1\n"
      "expect field SandboxUi.lastValue == 0.25\n"
      "drag Canvas/sldValue 0.75\nframes 1\n"
      "expect field Canvas/sldValue:Slider.value == 0.75\n",
      "Sandbox", "");
  EXPECT_EQ(r.code, kExitOk) << r.error;
}

TEST(Record, NumbersReadBackAsTheSameFloat) {
  auto readBack = [](const std::string& s) { return static_cast<float>(std::stod(s)); };
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {{0.1f, "0.1"},
                        {-0.25f, "-0.25"},
                        {1.0f, "1"},
                        {-0.0f, "0"},
                        {1e-40f, "1e-40"},
                        {3.4028235e38f, "3.4028235e+38"},
                        {std::numeric_limits<float>::quiet_NaN(), "0"}};
  for (const Case& c : cases) EXPECT_EQ(Recorder::number(c.value), c.text);
  // Across the range of floats, every one comes back bit for bit.
  for (std::uint64_t bits = 0; bits < 0x7f800000u; bits += 99991) {
    for (float sign : {1.0f, -1.0f}) {
      const float f = sign * std::bit_cast<float>(static_cast<std::uint32_t>(bits));
      if (f == 0.0f) continue;
      ASSERT_EQ(readBack(Recorder::number(f)), f) << Recorder::number(f);
    }
  }
}

}  // namespace
}  // namespace ud
