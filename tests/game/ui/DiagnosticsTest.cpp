// The diagnostic overlays: the frame-time readout and its toggle, and the
// time-scale keys.
#include "MenuTestUtil.h"
#include "platform/core/FieldCodecs.h"
#include "platform/widgets/Text.h"
#include "ui/KeyLegend.h"
#include "ui/KeyPressPaused.h"
#include "ui/ShowFPS.h"

namespace comptest {
namespace {

// These tests feed touch counts and key names into the engine's input and watch what the
// frame-time readout, the time-scale keys and the key legend do on the next frame. Input is set
// first and then frame() is run, because the components react during a frame. The codec test runs
// no frames: it reads and writes a key field through its class information.
class DiagnosticsTest : public ComponentTest {
 protected:
  // The label starts disabled, in step with a readout that is off, so its enabled state later
  // shows what the toggle did.
  ShowFPS& overlay(int tapCount) {
    ShowFPS& f = add<ShowFPS>("FPS");
    f.tapCount = tapCount;
    ud::Text& t = object("txtFPS").addComponent<ud::Text>();
    t.setEnabled(false);
    f.txtFPS = &t;
    return f;
  }
  // The count stays in force until it is set again: one touches(3) below covers two frames.
  void touches(int n) { engine().input().pendingTouchCount = n; }
  // Keys count for the next frame alone. In the time-scale test "7" is not seen again in the round
  // that presses "8", or the scale would stay 0.
  void keys(std::initializer_list<const char*> names) {
    for (const char* n : names) engine().input().pendingKeys.insert(ud::KeyCode{n});
  }
};

TEST_F(DiagnosticsTest, TheReadoutShowsMillisecondsWithOneDecimalAndAWholeRate) {
  struct Case {
    float frameTime;
    const char* text;
  };
  // The time is rounded to one decimal and the rate to a whole number: 1/60 s is 16.67 ms, shown
  // as 16.7, and 1/600 s is 1.67 ms, shown as 1.7. A zero frame time must still give text, with an
  // infinite rate.
  for (Case c : {Case{1.0f / 60.0f, "FPS: 16.7 ms (60 fps)"},
                 Case{1.0f / 600.0f, "FPS: 1.7 ms (600 fps)"}, Case{0.05f, "FPS: 50.0 ms (20 fps)"},
                 Case{0.0025f, "FPS: 2.5 ms (400 fps)"}, Case{0.0f, "FPS: 0.0 ms (Infinity fps)"}})
    EXPECT_EQ(ShowFPS::readout(c.frameTime), c.text);
}

TEST_F(DiagnosticsTest, TheSmoothingStartsFromZeroAndIgnoresTheTimeScale) {
  ShowFPS& f = overlay(4);
  f.showFPS = true;
  engine().setTimeScale(0.0);
  frame();
  // Each frame moves the smoothed time a tenth of the way to the real one. From zero the first
  // step gives 16.67 * 0.1 = 1.67 ms, hence 600 fps; after 200 more frames the remaining gap, a
  // factor of 0.9 per frame, is too small to show.
  EXPECT_NEAR(f.deltaTime, 0.1 * kFrame, 1e-7);
  EXPECT_EQ(f.txtFPS->text, "FPS: 1.7 ms (600 fps)");
  frames(200);
  EXPECT_EQ(f.txtFPS->text, "FPS: 16.7 ms (60 fps)");
}

TEST_F(DiagnosticsTest, TheMatchingTouchCountFlipsTheReadoutInEveryFrameItHolds) {
  ShowFPS& f = overlay(3);
  frame();
  EXPECT_FALSE(f.showFPS);
  touches(3);
  frame();
  EXPECT_TRUE(f.showFPS);
  EXPECT_TRUE(f.txtFPS->enabled());
  EXPECT_EQ(f.txtFPS->text, "");  // written from the next frame on
  // The three touches are still held, so this frame flips the readout back off. A held gesture
  // therefore ends on or off depending on how many frames it lasted.
  frame();
  EXPECT_FALSE(f.showFPS);
  EXPECT_FALSE(f.txtFPS->enabled());
  touches(2);
  frames(3);
  EXPECT_FALSE(f.showFPS);
  // Hidden, the smoothing does not advance.
  EXPECT_NEAR(f.deltaTime, 0.1 * kFrame, 1e-7);
}

TEST_F(DiagnosticsTest, ATapCountOfZeroFlipsInEveryFrameWithoutTouches) {
  ShowFPS& f = overlay(0);
  std::vector<bool> states;
  for (int i = 0; i < 4; ++i) {
    frame();
    states.push_back(f.showFPS);
  }
  // Zero touches match a tapCount of zero, so the readout alternates, starting with on.
  EXPECT_EQ(states, std::vector<bool>({true, false, true, false}));
}

TEST_F(DiagnosticsTest, TheFirstKeyInFieldOrderSetsTheTimeScale) {
  struct Case {
    std::initializer_list<const char*> keys;
    double scale;
  };
  add<KeyPressPaused>("Keys");
  // When several keys are down the earlier field wins: "0" with "7" gives 0, and "9" with "8"
  // gives 0.05. The last case presses no bound key and keeps the 0.05 of the round before. The
  // rounds after the first also show that keys still work at a scale of 0.
  for (const Case& c : {Case{{"7"}, 0.0}, Case{{"8"}, 0.05}, Case{{"9"}, 0.3}, Case{{"0"}, 1.0},
                        Case{{"0", "7"}, 0.0}, Case{{"9", "8"}, 0.05}, Case{{"1", "a"}, 0.05}}) {
    keys(c.keys);
    frame();
    EXPECT_DOUBLE_EQ(engine().time().scale, c.scale) << *c.keys.begin();
  }
}

TEST_F(DiagnosticsTest, DesignerKeysAreNamesOrKeyCodes) {
  struct Case {
    ud::Json value;
    const char* key;  // "" : refused
  };
  // Numbers are taken as character codes, so 55 becomes "7" and 32 becomes "space". Names are
  // case-sensitive, and f0 and f13 fall outside the accepted function keys.
  for (const Case& c :
       {Case{"7", "7"}, Case{55, "7"}, Case{48, "0"}, Case{"f12", "f12"}, Case{97, "a"},
        Case{32, "space"}, Case{"space", "space"}, Case{"f13", ""}, Case{"F1", ""}, Case{"f0", ""},
        Case{300, ""}, Case{true, ""}, Case{"", ""}}) {
    SCOPED_TRACE(c.value.dump());
    // A new component per round starts with the default "7", which a refused value must leave in
    // place.
    KeyPressPaused& k = add<KeyPressPaused>("Keys");
    const ud::FieldInfo* field = k.classInfo().field("motionSlow0");
    ASSERT_NE(field, nullptr);
    struct NoPaths : ud::FieldContext {
      ud::Result<ud::GameObject*> resolveObject(std::string_view) override { return nullptr; }
    } ctx;
    if (*c.key) {
      ASSERT_TRUE(field->read(k, c.value, ctx));
      EXPECT_EQ(k.motionSlow0.name, c.key);
      // Writing gives the name whichever form was read: 55 comes back as "7".
      EXPECT_EQ(field->write(k), c.key);
    } else {
      EXPECT_FALSE(field->read(k, c.value, ctx));
      EXPECT_EQ(k.motionSlow0.name, "7");
    }
  }
}

// The key legend and the key names of hints exist only with a keyboard: the
// first start shows the legend once, F1 toggles it.
TEST_F(DiagnosticsTest, TheKeyLegendAndKeyHintsNeedAKeyboard) {
  struct Case {
    bool keyboard, pending;
    bool shownAtStart;
  };
  for (Case c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
    SCOPED_TRACE(testing::Message() << "keyboard " << c.keyboard << " pending " << c.pending);
    engine().app().hasKeyboard = c.keyboard;
    engine().app().keyLegendPending = c.pending;
    // The panel is created active, so the rounds that expect it hidden prove that the legend hides
    // it at start.
    ud::GameObject& panel = object("Panel");
    KeyLegend& legend = add<KeyLegend>("Legend");
    legend.panel = ud::ObjectRef(&panel);
    ud::GameObject& hint = object("Hint");
    ud::GameObject& keysLabel = object("Keys", &hint);
    hint.addComponent<KeyboardOnly>();
    frame();
    EXPECT_EQ(panel.activeSelf(), c.shownAtStart);
    EXPECT_EQ(keysLabel.activeSelf(), c.keyboard);
    // With a keyboard the pending request must be used up by the first frame, whether or not the
    // legend was shown.
    EXPECT_FALSE(engine().app().keyLegendPending && c.keyboard);
    keys({"f1"});
    frame();
    EXPECT_EQ(panel.activeSelf(), c.keyboard ? !c.shownAtStart : false);
    // The round's objects are removed so that a legend left over from it can't answer F1 in the
    // next one.
    engine().destroy(legend.gameObject());
    engine().destroy(panel);
    engine().destroy(hint);
    frame();
  }
}

}  // namespace
}  // namespace comptest
