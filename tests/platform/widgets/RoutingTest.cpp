#include <gtest/gtest.h>

#include "WidgetFixture.h"

namespace widgets_test {
namespace {

using Routing = WidgetTest;
using Calls = std::vector<std::string>;

TEST_F(Routing, TopmostWidgetTakesThePressInDrawOrder) {
  Button& back = button("Back", {0, 0}, {400, 400}, R"([{"call": "Recorder.say", "arg": "back"}])");
  Button& front =
      button("Front", {100, 0}, {400, 400}, R"([{"call": "Recorder.say", "arg": "front"}])");
  // A child draws over its parent, even when the parent comes later.
  GameObject& later = widget("Later", {-600, 0}, {300, 300});
  Button& inner =
      button("Inner", {0, 0}, {100, 100}, R"([{"call": "Recorder.say", "arg": "inner"}])", &later);
  later.addComponent<Button>().onClick = bindings(R"([{"call": "Recorder.say", "arg": "outer"}])");

  EXPECT_EQ(hitTest(engine_, {150, 0}), &front.gameObject());
  EXPECT_EQ(hitTest(engine_, {-150, 0}), &back.gameObject());
  EXPECT_EQ(hitTest(engine_, {-600, 0}), &inner.gameObject());
  EXPECT_EQ(hitTest(engine_, {-700, 0}), &later);
  EXPECT_EQ(hitTest(engine_, {900, 500}), nullptr);

  tap({150, 0});
  tap({-150, 0});
  tap({-600, 0});
  tap({-700, 0});
  EXPECT_EQ(takeCalls(), (Calls{"say front", "say back", "say inner", "say outer"}));
}

TEST_F(Routing, ImagesAbsorbOrPassToTheirButtonAndTextsLetThrough) {
  button("Behind", {0, 0}, {400, 400}, R"([{"call": "Recorder.say", "arg": "behind"}])");
  // A label over the button lets the press through; a panel image blocks it.
  GameObject& label = widget("Label", {0, 0}, {400, 400});
  label.addComponent<Text>().text = "Play";
  EXPECT_EQ(hitTest(engine_, {0, 0})->name(), "Behind");
  label.getComponent<Text>()->raycastTarget = true;
  EXPECT_EQ(hitTest(engine_, {0, 0}), &label);  // absorbed: no control above it
  label.getComponent<Text>()->raycastTarget = false;

  GameObject& panel = widget("Panel", {0, 0}, {1000, 1000});
  panel.addComponent<Image>();
  // The panel's own button, drawn on it through a child image.
  Button& ok =
      button("Ok", {300, 300}, {100, 100}, R"([{"call": "Recorder.say", "arg": "ok"}])", &panel);
  GameObject& icon = widget("Icon", {0, 0}, {100, 100}, &ok.gameObject());
  icon.addComponent<Image>();

  tap({0, 0});      // on the panel: absorbed
  tap({300, 300});  // on the icon: passes to its button
  EXPECT_EQ(takeCalls(), (Calls{"say ok"}));
  EXPECT_EQ(system_.lastReceiver(), &ok.gameObject());

  tap({0, 0});
  EXPECT_EQ(system_.lastReceiver(), &panel);
  // A panel image that does not take pointers blocks nothing.
  panel.getComponent<Image>()->raycastTarget = false;
  tap({0, 0});
  EXPECT_EQ(takeCalls(), (Calls{"say behind"}));
}

TEST_F(Routing, HiddenDisabledAndLockedWidgets) {
  button("Behind", {0, 0}, {400, 400}, R"([{"call": "Recorder.say", "arg": "behind"}])");
  Button& front =
      button("Front", {0, 0}, {400, 400}, R"([{"call": "Recorder.say", "arg": "front"}])");
  GameObject& f = front.gameObject();
  f.addComponent<Image>();

  // Hidden: takes nothing, the one behind gets it.
  f.setActive(false);
  tap({0, 0});
  f.setActive(true);
  // Button disabled: its image still takes the press, and with no control
  // left to pass it to, absorbs it.
  front.setEnabled(false);
  tap({0, 0});
  EXPECT_EQ(system_.lastReceiver(), &f);
  // Image and button disabled: the press goes behind.
  f.getComponent<Image>()->setEnabled(false);
  tap({0, 0});
  f.getComponent<Image>()->setEnabled(true);
  front.setEnabled(true);
  // Not interactable: takes the press and does nothing but its locked-press
  // bindings, once a press.
  front.interactable = false;
  front.onLockedPress = bindings(R"([{"call": "Recorder.say", "arg": "locked"}])");
  tap({0, 0});
  EXPECT_EQ(system_.lastReceiver(), &f);
  EXPECT_EQ(front.state(), ButtonState::Disabled);
  EXPECT_EQ(takeCalls(), (Calls{"say behind", "say behind", "say locked"}));
  front.onLockedPress.clear();
  // Marked for destruction: already takes nothing.
  front.interactable = true;
  engine_.destroy(f);
  EXPECT_EQ(hitTest(engine_, {0, 0})->name(), "Behind");

  EXPECT_TRUE(takeCalls().empty());
}

TEST_F(Routing, ClickNeedsPressAndReleaseOnTheSameButton) {
  Button& a = button("A", {-200, 0}, {100, 100}, R"([{"call": "Recorder.say", "arg": "a"}])");
  button("B", {200, 0}, {100, 100}, R"([{"call": "Recorder.say", "arg": "b"}])");

  press({-200, 0});
  EXPECT_TRUE(a.pressed());
  EXPECT_EQ(a.state(), ButtonState::Pressed);
  move({200, 0});  // slid off onto B
  EXPECT_FALSE(a.pressed());
  release({200, 0});
  EXPECT_EQ(takeCalls(), Calls{});

  // Sliding off and back before letting go still clicks.
  play({{PointerPhase::Press, {-200, 0}, 0},
        {PointerPhase::Move, {0, 0}, 0},
        {PointerPhase::Move, {-210, 10}, 0},
        {PointerPhase::Release, {-210, 10}, 0}});
  EXPECT_EQ(takeCalls(), (Calls{"say a"}));
  EXPECT_EQ(a.state(), ButtonState::Normal);
}

TEST_F(Routing, ClickCallsItsBindingsInOrderWithTheirArguments) {
  GameObject& target = engine_.createObject("Other");
  Recorder& other = target.addComponent<Recorder>();
  button("Go", {0, 0}, {100, 100}, R"([
      {"call": "Recorder.hit"},
      {"call": "Recorder.level", "arg": 3},
      {"call": "Recorder.say", "arg": "there", "target": "Other"},
      {"call": "Recorder.speed", "arg": 0.5},
      {"call": "Recorder.hold", "arg": true}])");
  tap({0, 0});
  EXPECT_EQ(takeCalls(), (Calls{"hit", "level 3", "speed 0.500000", "hold true"}));
  EXPECT_EQ(other.calls, Calls{"say there"});
  EXPECT_TRUE(errors_.empty());
}

TEST_F(Routing, HoldButtonReportsPressTrueAndReleaseFalse) {
  Button& left = button("Left", {0, 0}, {100, 100});
  left.onPress = bindings(R"([{"call": "Recorder.hold"}])");  // the event's own value
  left.onRelease = bindings(R"([{"call": "Recorder.hold", "arg": false}])");

  press({0, 0});
  EXPECT_EQ(takeCalls(), Calls{"hold true"});
  release({0, 0});
  EXPECT_EQ(takeCalls(), Calls{"hold false"});

  // Leaving the button releases it once; letting go later adds nothing.
  press({0, 0});
  move({10, 10});
  move({300, 0});
  move({310, 0});
  release({310, 0});
  EXPECT_EQ(takeCalls(), (Calls{"hold true", "hold false"}));
}

TEST_F(Routing, HeldButtonHiddenDisabledOrLockedReleasesAtOnce) {
  Button& left = button("Left", {0, 0}, {100, 100});
  left.onPress = bindings(R"([{"call": "Recorder.hold", "arg": true}])");
  left.onRelease = bindings(R"([{"call": "Recorder.hold", "arg": false}])");
  GameObject& o = left.gameObject();

  press({0, 0});
  o.setActive(false);  // inside the call that hides it
  EXPECT_EQ(takeCalls(), (Calls{"hold true", "hold false"}));
  o.setActive(true);
  release({0, 0});  // the hold is over: nothing more, and no click
  EXPECT_EQ(takeCalls(), Calls{});

  press({0, 0});
  left.setEnabled(false);
  left.setEnabled(true);
  EXPECT_EQ(takeCalls(), (Calls{"hold true", "hold false"}));
  release({0, 0});

  press({0, 0});
  left.interactable = false;  // found at the next input phase
  engine_.frame(1.0 / 60.0);
  EXPECT_EQ(takeCalls(), (Calls{"hold true", "hold false"}));
  left.interactable = true;
  release({0, 0});

  // A button destroyed while held reports nothing.
  press({0, 0});
  engine_.destroy(o);
  engine_.frame(1.0 / 60.0);
  release({0, 0});
  EXPECT_EQ(takeCalls(), Calls{"hold true"});
  EXPECT_TRUE(errors_.empty());
}

TEST_F(Routing, FingersAreFollowedApart) {
  Button& left = button("Left", {-600, 0}, {100, 100});
  left.onPress = bindings(R"([{"call": "Recorder.hold", "arg": true}])");
  left.onRelease = bindings(R"([{"call": "Recorder.hold", "arg": false}])");
  Slider& throttle = widget("Throttle", {400, 0}, {200, 40}).addComponent<Slider>();

  std::vector<std::pair<PointerPhase, GameObject*>> trace;
  system_.onPointer = [&](const PointerEvent& e, GameObject* r) { trace.push_back({e.phase, r}); };
  play({{PointerPhase::Press, {-600, 0}, 0}, {PointerPhase::Press, {300, 0}, 1}});
  play({{PointerPhase::Move, {450, 0}, 1}, {PointerPhase::Move, {-610, 0}, 0}});
  EXPECT_TRUE(left.pressed());
  EXPECT_FLOAT_EQ(throttle.value(), 0.75f);
  play({{PointerPhase::Release, {450, 0}, 1}});
  EXPECT_TRUE(left.pressed());
  release({-610, 0}, 0);
  EXPECT_EQ(takeCalls(), (Calls{"hold true", "hold false"}));
  ASSERT_EQ(trace.size(), 6u);
  EXPECT_EQ(trace[1].second, &throttle.gameObject());
  EXPECT_EQ(trace[3].second, &left.gameObject());
  EXPECT_EQ(trace[5].second, &left.gameObject());
  move({0, 0}, 3);  // a pointer holding nothing
  EXPECT_EQ(trace.back().second, nullptr);
}

// A panel switched on by one tap starts before a second tap in the same
// frame reaches it, as if the taps came in frames of their own.
std::vector<std::string> gStartLog;

class Opener : public Component {
  UD_COMPONENT(Opener)
  ObjectRef panel;
  void open() { panel->setActive(true); }
  static void describe(ClassBuilder<Opener>& c) {
    c.field("panel", &Opener::panel).op("open", &Opener::open);
  }
};

class PanelLogic : public Component {
  UD_COMPONENT(PanelLogic)
  void onStart() override { gStartLog.push_back("start"); }
  void act() { gStartLog.push_back(gStartLog.empty() ? "act before start" : "act after start"); }
  static void describe(ClassBuilder<PanelLogic>& c) { c.op("act", &PanelLogic::act); }
};

TEST_F(Routing, AComponentSwitchedOnByATapStartsBeforeTheNextTapOfTheFrame) {
  gStartLog.clear();
  classInfoOf<Opener>();
  classInfoOf<PanelLogic>();
  GameObject& panel = engine_.createObject("Panel", canvas_);
  panel.addComponent<PanelLogic>();
  panel.setActive(false);
  Opener& opener = engine_.createObject("Opener").addComponent<Opener>();
  opener.panel = ObjectRef(&panel);
  button("Open", {-300, 0}, {100, 100}, R"([{"call": "Opener.open"}])");
  button("Act", {300, 0}, {100, 100}, R"([{"call": "PanelLogic.act"}])");
  engine_.frame(1.0 / 60.0);
  play({{PointerPhase::Press, {-300, 0}, 0},
        {PointerPhase::Release, {-300, 0}, 0},
        {PointerPhase::Press, {300, 0}, 1},
        {PointerPhase::Release, {300, 0}, 1}});
  EXPECT_EQ(gStartLog, (Calls{"start", "act after start"}));
  EXPECT_TRUE(errors_.empty());
}

}  // namespace
}  // namespace widgets_test
