/*
 * Checks how bindings, which name a component operation as Class.op, are read from JSON, written
 * back and run by a button, and how image tweens progress. The codec tests parse JSON against a
 * SceneContext and look at the error or at the JSON written back. The others build widgets on the
 * fixture's engine, tap or step frames, then compare the recorded calls, error lines or image
 * values.
 */
#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "platform/core/FieldCodecs.h"

namespace widgets_test {
namespace {

using BindingTest = WidgetTest;
using Calls = std::vector<std::string>;

TEST_F(BindingTest, CodecRefusesBindingsThatCannotWork) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Each error is a fragment that the message must contain, not the whole message.
  const Case cases[] = {
      {R"({"call": "Nobody.hit"})", "no component class 'Nobody'"},
      {R"({"call": "Recorder.nothing"})", "Recorder has no operation 'nothing'"},
      {R"({"call": "Recorder"})", "is not of the form Class.op"},
      {R"({"call": "Recorder.level", "arg": "3"})", "arg is a string, but level takes an integer"},
      {R"({"call": "Recorder.level", "arg": 2.5})", "takes an integer"},
      {R"({"call": "Recorder.hit", "arg": 1})", "hit takes no argument"},
      {R"({"call": "Recorder.hold", "arg": 1})", "takes a boolean"},
      {R"({"call": "Recorder.hit", "target": "Nowhere"})", "no object at path 'Nowhere'"},
      {R"({"call": "Recorder.hit", "when": 1})", "unknown binding key 'when'"},
      {R"({"arg": 1})", "needs \"call\""},
      {R"("Recorder.hit")", "expected a binding"},
  };
  SceneContext ctx(engine_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Binding b;
    Status read = Codec<Binding>::read(b, Json::parse(c.json), ctx);
    // A successful read has no error to inspect, so the case is marked failed and the loop moves
    // on.
    if (read) {
      ADD_FAILURE() << "accepted";
      continue;
    }
    EXPECT_NE(read.error().message().find(c.error), std::string::npos) << read.error().message();
  }
}

TEST_F(BindingTest, CodecWritesWhatItReads) {
  SceneContext ctx(engine_);
  const Json in = Json::parse(R"({"call": "Recorder.level", "arg": 4, "target": "Recorder"})");
  Binding b;
  ASSERT_TRUE(Codec<Binding>::read(b, in, ctx));
  EXPECT_EQ(b.target.get(), &recorder_->gameObject());
  EXPECT_EQ(Codec<Binding>::write(b), in);
  // Reads into the same Binding again: the earlier arg and target must be cleared, or they would
  // appear in the JSON written back.
  ASSERT_TRUE(Codec<Binding>::read(b, Json::parse(R"({"call": "Recorder.hit"})"), ctx));
  EXPECT_EQ(Codec<Binding>::write(b), Json::parse(R"({"call": "Recorder.hit"})"));
}

TEST_F(BindingTest, UnresolvedOrFailingBindingsWriteOneLineAndTheRestStillRun) {
  GameObject& gone = engine_.createObject("Gone");
  gone.addComponent<Recorder>();
  GameObject& plain = engine_.createObject("Plain");
  Button& b = button("Btn", {0, 0}, {100, 100}, R"([
      {"call": "Recorder.say", "arg": "target", "target": "Gone"},
      {"call": "Recorder.say", "arg": "no recorder", "target": "Plain"},
      {"call": "Recorder.fail"},
      {"call": "Recorder.say", "arg": "still here"}])");
  // Built from code, a binding can name what does not exist.
  Binding unknown;
  unknown.className = "Recorder";
  unknown.opName = "missing";
  b.onClick.push_back(unknown);
  // The button already holds its binding to this object, so the tap meets a target that existed
  // when the binding was read.
  engine_.destroy(gone);
  engine_.frame(1.0 / 60.0);
  (void)plain;

  tap({0, 0});
  EXPECT_EQ(takeCalls(), Calls{"say still here"});
  // Five bindings run and one succeeds, leaving four errors in binding order.
  ASSERT_EQ(errors_.size(), 4u);
  EXPECT_EQ(errors_[0],
            "Button on Canvas/Btn: onClick binding 'Recorder.say': target 'Gone' is empty");
  EXPECT_EQ(errors_[1],
            "Button on Canvas/Btn: onClick binding 'Recorder.say': target 'Plain' has no Recorder");
  EXPECT_NE(errors_[2].find("Recorder on Recorder: boom"), std::string::npos) << errors_[2];
  EXPECT_NE(errors_[2].find("onClick of Canvas/Btn"), std::string::npos) << errors_[2];
  EXPECT_EQ(errors_[3],
            "Button on Canvas/Btn: onClick binding 'Recorder.missing': Recorder has no operation "
            "'missing'");

  // With no live component of the class, the binding names the class.
  errors_.clear();
  // Bindings without a target look for a live component of the class, and an inactive object's
  // does not count. "still here" now fails too, making five errors.
  recorder_->gameObject().setActive(false);
  tap({0, 0});
  ASSERT_EQ(errors_.size(), 5u);
  EXPECT_EQ(errors_[2], "Button on Canvas/Btn: onClick binding 'Recorder.fail': no live Recorder");
}

TEST_F(BindingTest, ImageTweensMoveAlphaAndFillThenComplete) {
  Image& image = widget("Fade", {0, 0}, {10, 10}).addComponent<Image>();
  image.setAlpha(0.0f);
  image.setFillAmount(1.0f);
  int done = 0;
  tweenAlpha(image, 1.0f, 0.5, [&] { ++done; });
  tweenFill(image, 0.0f, 0.5, [&] { ++done; });
  // 15 frames of 1/60 s are 0.25 s, half of the 0.5 s tweens, so neither may have completed.
  for (int i = 0; i < 15; ++i) engine_.frame(1.0 / 60.0);
  EXPECT_GT(image.alpha(), 0.0f);
  EXPECT_LT(image.alpha(), 1.0f);
  EXPECT_EQ(done, 0);
  // 30 more frames bring the total to 0.75 s, past the end. Each callback must have run once, and
  // the values rest exactly on their targets.
  for (int i = 0; i < 30; ++i) engine_.frame(1.0 / 60.0);
  EXPECT_FLOAT_EQ(image.alpha(), 1.0f);
  EXPECT_FLOAT_EQ(image.fillAmount(), 0.0f);
  EXPECT_EQ(done, 2);
  // Out-of-range fill is clamped: 3 becomes 1.
  image.setFillAmount(3.0f);
  EXPECT_FLOAT_EQ(image.fillAmount(), 1.0f);
}

}  // namespace
}  // namespace widgets_test
