// Every shipped screen, at every landscape shape from 4:3 to 21:9 (and 20:9
// with a notch on either side), with the
// top banner shown (and the medium rectangle where the game shows it): each
// control a finger can reach lies inside the screen, clear of the other
// controls and of the ads. Played in-process through the driver; the rects
// come from its `dump layout`.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

#include "app/driver/Driver.h"

namespace ud {
namespace {

using Json = nlohmann::json;

struct Shape {
  int w, h;
  int left = 0, top = 0, right = 0, bottom = 0;  // the safe area's insets (a notch)
};
const Shape kShapes[] = {{1024, 768},  {1280, 800},  {1280, 720},
                         {2400, 1080}, {2560, 1080}, {2400, 1080, 100, 0, 100, 0}};

struct Screen {
  const char* name;      // the test's name
  const char* scene;     // where the run starts
  const char* reach;     // script lines that open the screen
  bool medium;           // the game shows the medium rectangle with it
  bool controls = true;  // it has controls at all
  // In portrait: the turn-your-device hint shows, and the controls still
  // fit the screen (GamePlay's canvas keeps landscape's 1080-unit height,
  // so only the hint is asked of it). Development scenes have neither.
  enum class Portrait { Fits, HintOnly, None } portrait = Portrait::Fits;
};

// Level 2 as a returning player starts it (no tutorial), its engine running.
#define UD_FLYING                                          \
  "set level 2\nset tutorial 1\nload GamePlay\nframes 2\n" \
  "click @MissionUI.btnCloseBriefing\nframes 2\nclick @HeliManager.StartEngine\nwait 8\n"

const Screen kScreens[] = {
    {"MainMenu", "MainMenu", "frames 5\n", false},
    {"MainMenuSettings", "MainMenu", "click Canvas/btnSettings\nwait 1\n", false},
    {"MainMenuExit", "MainMenu", "click Canvas/btnExit\nwait 1\n", false},
    {"ModeSelection", "ModeSelection", "frames 5\n", false},
    {"LevelSelection", "LevelSelection", "frames 5\n", false},
    {"LevelSelectionRescue", "LevelSelection", "set mode 1\nload LevelSelection\nframes 5\n",
     false},
    {"HeliSelection", "HeliSelection", "frames 5\n", false},
    {"HeliSelectionLocked", "HeliSelection", "click Canvas/NextBtn\nwait 1\n", false},
    {"GamePlayBriefing", "GamePlay", "frames 5\n", false, true, Screen::Portrait::HintOnly},
    {"GamePlayTutorial", "GamePlay",
     "click @MissionUI.btnCloseBriefing\nframes 2\nclick @Tutorial.EngineStart\nwait 8\n", false,
     true, Screen::Portrait::HintOnly},
    {"GamePlayFlight", "GamePlay", UD_FLYING, false, true, Screen::Portrait::HintOnly},
    {"GamePlayPause", "GamePlay", UD_FLYING "click @GameManager.btn_pause\nwait 1\n", true, true,
     Screen::Portrait::HintOnly},
    {"GamePlayGameOver", "GamePlay", UD_FLYING "call GameManager.GameOver\nwait 4\n", true, true,
     Screen::Portrait::HintOnly},
    {"GamePlayLevelComplete", "GamePlay", UD_FLYING "call GameManager.LevelComplete\nwait 4\n",
     true, true, Screen::Portrait::HintOnly},
    {"GamePlayFuelPanel", "GamePlay", UD_FLYING "call FuelController.ShowFuelPanel\nwait 1\n",
     false, true, Screen::Portrait::HintOnly},
    {"FreeFlight", "FreeFlight", "frames 5\n", false},
    {"AdDemo", "AdDemo", "frames 5\n", false, true, Screen::Portrait::None},
    {"Diagnostics", "Diagnostics", "frames 5\n", false, false, Screen::Portrait::None},
    {"Sandbox", "Sandbox", "frames 5\n", false, true, Screen::Portrait::None},
};

void PrintTo(const Screen& s, std::ostream* out) {
  *out << s.name;
}

struct Box {
  double x0, y0, x1, y1;
  static Box of(const Json& r) { return {r[0], r[1], r[2], r[3]}; }
  bool hasArea() const { return x1 > x0 && y1 > y0; }
  // Overlapping by more than a hair (touching edges is fine).
  bool overlaps(const Box& o) const {
    constexpr double eps = 0.5;
    return x0 < o.x1 - eps && o.x0 < x1 - eps && y0 < o.y1 - eps && o.y0 < y1 - eps;
  }
  std::string text() const {
    return "[" + std::to_string(int(x0)) + "," + std::to_string(int(y0)) + "," +
           std::to_string(int(x1)) + "," + std::to_string(int(y1)) + "]";
  }
};

bool partOf(const std::string& a, const std::string& b) {
  return a.rfind(b + "/", 0) == 0 || b.rfind(a + "/", 0) == 0;
}

// What breaks the rule on one screen shape, one line each.
std::vector<std::string> problems(const Json& layout, Shape shape) {
  struct Control {
    std::string path;
    Box box;
  };
  std::vector<Control> controls;
  for (const Json& w : layout["widgets"]) {
    const Box b = Box::of(w["rect"]);
    if (w["interactable"] && w["reachable"] && b.hasArea()) controls.push_back({w["path"], b});
  }
  std::vector<std::string> out;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const Control& c = controls[i];
    const Box& b = c.box;
    if (b.x0 < shape.left - 0.5 || b.y0 < shape.top - 0.5 || b.x1 > shape.w - shape.right + 0.5 ||
        b.y1 > shape.h - shape.bottom + 0.5)
      out.push_back(c.path + " " + b.text() + " is not inside the screen's safe area");
    for (std::size_t j = i + 1; j < controls.size(); ++j)
      if (!partOf(c.path, controls[j].path) && b.overlaps(controls[j].box))
        out.push_back(c.path + " " + b.text() + " overlaps " + controls[j].path + " " +
                      controls[j].box.text());
    for (const Json& ad : layout["ads"])
      if (ad["kind"] != "fullscreen" && b.overlaps(Box::of(ad["rect"])))
        out.push_back(c.path + " " + b.text() + " is under the " + ad["kind"].get<std::string>() +
                      " ad " + Box::of(ad["rect"]).text());
  }
  return out;
}

class LayoutRule : public ::testing::TestWithParam<Screen> {};

TEST_P(LayoutRule, ControlsFitEveryScreenShapeClearOfEachOtherAndOfTheAds) {
  const Screen& s = GetParam();
  for (const Shape shape : kShapes) {
    SCOPED_TRACE(std::to_string(shape.w) + " x " + std::to_string(shape.h) + " safe area " +
                 std::to_string(shape.left) + " " + std::to_string(shape.right));
    DriverOptions o;
    o.scene = s.scene;
    o.keepRecords = true;
    o.scriptName = s.name;
    Driver d(o);
    const std::string script =
        "screen " + std::to_string(shape.w) + " " + std::to_string(shape.h) + "\nsafearea " +
        std::to_string(shape.left) + " " + std::to_string(shape.top) + " " +
        std::to_string(shape.right) + " " + std::to_string(shape.bottom) + "\n" + s.reach +
        (s.medium ? "testads banner medium\n" : "testads banner\n") + "wait 1\ndump layout\n";
    ASSERT_EQ(d.run(script), kExitOk) << d.error();
    const Json* layout = nullptr;
    for (const Json& r : d.records())
      if (r.value("kind", "") == "dump" && r.value("what", "") == "layout") layout = &r;
    ASSERT_NE(layout, nullptr);
    bool banner = false, medium = false;
    for (const Json& ad : (*layout)["ads"]) {
      banner |= ad["kind"] == "banner";
      medium |= ad["kind"] == "medium";
    }
    EXPECT_TRUE(banner) << "the test banner never showed";
    EXPECT_EQ(medium, s.medium);
    int controls = 0;
    for (const Json& w : (*layout)["widgets"]) controls += w["interactable"] && w["reachable"];
    if (s.controls) {
      EXPECT_GT(controls, 0) << "no control to check: the screen did not open";
    }
    for (const std::string& p : problems(*layout, shape)) ADD_FAILURE() << s.name << ": " << p;
  }
}

TEST_P(LayoutRule, PortraitAsksToTurnTheDeviceAndStillFits) {
  const Screen& s = GetParam();
  if (s.portrait == Screen::Portrait::None) GTEST_SKIP() << "a development scene";
  const Shape shape{1080, 2400};
  DriverOptions o;
  o.scene = s.scene;
  o.keepRecords = true;
  o.scriptName = s.name;
  Driver d(o);
  const std::string script = std::string("screen 1080 2400\n") + s.reach +
                             "frames 2\nexpect active Canvas/TurnDeviceHint/Panel true\n"
                             "dump layout\nscreen 2400 1080\nframes 2\n"
                             "expect active Canvas/TurnDeviceHint/Panel false\n";
  ASSERT_EQ(d.run(script), kExitOk) << d.error() << (d.failures().empty() ? "" : d.failures()[0]);
  if (s.portrait != Screen::Portrait::Fits) return;
  for (const Json& r : d.records())
    if (r.value("kind", "") == "dump" && r.value("what", "") == "layout")
      for (const std::string& p : problems(r, shape)) ADD_FAILURE() << s.name << ": " << p;
}

INSTANTIATE_TEST_SUITE_P(Shipped, LayoutRule, ::testing::ValuesIn(kScreens),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace ud
