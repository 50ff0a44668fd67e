#include <gtest/gtest.h>

#include "WidgetFixture.h"

namespace widgets_test {
namespace {

using SliderTest = WidgetTest;
using Calls = std::vector<std::string>;

TEST_F(SliderTest, DragMapsThePointerToTheValueAlongItsDirection) {
  struct Case {
    SliderDirection direction;
    Vec2 pointer;
    float value;
  };
  // Track: 400 x 400 centred at (100, 0), range -1..1.
  const Case cases[] = {
      {SliderDirection::LeftToRight, {-100, 0}, -1.0f},
      {SliderDirection::LeftToRight, {200, 0}, 0.5f},
      {SliderDirection::LeftToRight, {900, 0}, 1.0f},  // dragged past the end: clamped
      {SliderDirection::RightToLeft, {200, 0}, -0.5f},
      {SliderDirection::BottomToTop, {100, 100}, 0.5f},
      {SliderDirection::TopToBottom, {100, 100}, -0.5f},
  };
  Slider& s = widget("UpDown", {100, 0}, {400, 400}).addComponent<Slider>();
  s.setMinValue(-1.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << static_cast<int>(c.direction));
    s.direction = c.direction;
    s.setValue(0.0f);
    play({{PointerPhase::Press, {100, 0}, 0}, {PointerPhase::Move, c.pointer, 0}});
    EXPECT_FLOAT_EQ(s.value(), c.value);
    release(c.pointer);
    // The geometry agrees both ways, and the helper lands on the value.
    Vec2 p = sliderPointFor(s, c.value);
    EXPECT_FLOAT_EQ(s.valueAt(p), c.value);
  }
}

TEST_F(SliderTest, ValueChangesReportTheNewValueAndReleaseReportsOnce) {
  Slider& s = widget("Throttle", {0, 0}, {1000, 50}).addComponent<Slider>();
  s.onValueChanged =
      bindings(R"([{"call": "Recorder.speed"}, {"call": "Recorder.level", "arg": 7}])");
  s.onRelease = bindings(R"([{"call": "Recorder.say", "arg": "let go"}])");

  press({0, 0});     // sets 0.5 from the press point
  move({0, 0});      // no change: nothing reported
  move({250, 100});  // 0.75; off the track's height still drags
  release({250, 0});
  EXPECT_EQ(takeCalls(),
            (Calls{"speed 0.500000", "level 7", "speed 0.750000", "level 7", "say let go"}));

  // From code: clamped, reported only when it changes, even when locked.
  s.interactable = false;
  s.setValue(5.0f);
  s.setValue(1.0f);
  s.setValueWithoutNotify(0.0f);
  EXPECT_EQ(takeCalls(), (Calls{"speed 1.000000", "level 7"}));
  EXPECT_FLOAT_EQ(s.value(), 0.0f);

  // Locked: a drag moves nothing and reports nothing, though it is absorbed.
  play({{PointerPhase::Press, {400, 0}, 0},
        {PointerPhase::Move, {450, 0}, 0},
        {PointerPhase::Release, {450, 0}, 0}});
  EXPECT_EQ(takeCalls(), Calls{});
  EXPECT_EQ(system_.lastReceiver(), &s.gameObject());
  EXPECT_FLOAT_EQ(s.value(), 0.0f);
}

TEST_F(SliderTest, WholeNumbersRoundAndHeldSliderReleasesWhenHiddenOrLocked) {
  Slider& s = widget("Levels", {0, 0}, {1000, 50}).addComponent<Slider>();
  s.setMaxValue(4.0f);
  s.wholeNumbers = true;
  s.onRelease = bindings(R"([{"call": "Recorder.speed"}])");

  press({-400, 0});  // 0.1 of the way: rounds to 0
  EXPECT_FLOAT_EQ(s.value(), 0.0f);
  move({-110, 0});  // 0.39 * 4 = 1.56: rounds to 2
  EXPECT_FLOAT_EQ(s.value(), 2.0f);
  s.gameObject().setActive(false);
  EXPECT_EQ(takeCalls(), Calls{"speed 2.000000"});
  s.gameObject().setActive(true);
  move({500, 0});  // the hold is over
  EXPECT_FLOAT_EQ(s.value(), 2.0f);
  release({500, 0});

  press({500, 0});
  s.interactable = false;
  move({-500, 0});  // the same frame's moves no longer drag...
  EXPECT_FLOAT_EQ(s.value(), 4.0f);
  EXPECT_EQ(takeCalls(), Calls{"speed 4.000000"});  // ...and the release came first
  EXPECT_FALSE(s.held());
}

TEST_F(SliderTest, LoadedFieldsDoNotDependOnTheirOrderAndDriveTheParts) {
  // Built the way a loader builds: fields set before the object is activated.
  engine_.beginBuild();
  GameObject& o = engine_.createObject("Bar", canvas_);
  o.addComponent<Rect>().size = {200, 20};
  Slider& s = o.addComponent<Slider>();
  GameObject& knob = engine_.createObject("Knob", &o);
  knob.addComponent<Rect>().size = {30, 30};
  knob.setLocalPosition({0, 5, 0});
  Image& fill = engine_.createObject("Fill", &o).addComponent<Image>();
  SceneContext ctx(engine_);
  const ClassInfo& info = s.classInfo();
  ASSERT_TRUE(info.field("value")->read(s, Json(8), ctx));  // before the range that holds it
  ASSERT_TRUE(info.field("maxValue")->read(s, Json(10), ctx));
  ASSERT_TRUE(info.field("handle")->read(s, Json("Canvas/Bar/Knob"), ctx));
  ASSERT_TRUE(info.field("fill")->read(s, Json("Canvas/Bar/Fill"), ctx));
  engine_.endBuild();
  engine_.activate(o);

  EXPECT_FLOAT_EQ(s.value(), 8.0f);
  EXPECT_FLOAT_EQ(fill.fillAmount(), 0.8f);
  EXPECT_FLOAT_EQ(knob.localPosition().x, 60.0f);  // 0.8 along a 200 track from its centre
  EXPECT_FLOAT_EQ(knob.localPosition().y, 5.0f);
  EXPECT_FLOAT_EQ(widgetCenter(knob)->x, sliderPointFor(s, 8.0f).x);

  // Once live, a written field behaves as the setter: clamped and reported.
  s.onValueChanged = bindings(R"([{"call": "Recorder.speed"}])");
  ASSERT_TRUE(info.field("value")->read(s, Json(20), ctx));
  EXPECT_FLOAT_EQ(s.value(), 10.0f);
  ASSERT_TRUE(info.field("maxValue")->read(s, Json(5), ctx));
  EXPECT_EQ(takeCalls(), (Calls{"speed 10.000000", "speed 5.000000"}));
}

}  // namespace
}  // namespace widgets_test
