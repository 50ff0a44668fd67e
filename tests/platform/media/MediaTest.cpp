/*
 * Runs animation clips, animator state machines, particle systems and cameras inside a real engine
 * and checks them after whole frames. The fixture adds the media system to the engine, builds
 * objects with their fields set before they are switched on, and collects error lines from the
 * log. Tests then call a component, step frames of 1/60 second and read back pose, time or state,
 * so 30 frames stand for half a second. Other tests feed the field reader and the class checks
 * with good and broken designer data.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/log/Log.h"
#include "platform/media/Media.h"

namespace ud {
namespace {

constexpr double kFrame = 1.0 / 60.0;

struct MediaTest : ::testing::Test {
  // Declared before the engine, so it is destroyed after it: the engine holds a pointer to this
  // system for its whole life.
  MediaSystem system;
  Engine engine{Engine::Options{}};
  std::vector<std::string> errors;
  LogSinkId sink;

  MediaTest() {
    // The fixture is constructed anew for each test, so registration has to bear being repeated
    // within one process.
    registerMediaClasses();
    engine.addSystem(&system);
    sink = addLogSink([this](const LogLine& l) {
      // Only errors are kept, so a test can expect exactly one line without counting other
      // messages.
      if (l.level == LogLevel::Error) errors.push_back(l.text);
    });
  }
  // The sink captures this fixture, so it must go before the errors list it writes to is
  // destroyed.
  ~MediaTest() override { removeLogSink(sink); }

  // An object whose component fields are set before it is switched on, as a
  // scene file would.
  template <class T>
  T& make(const std::string& name, const std::function<void(T&)>& setup, bool active = true) {
    // Setup runs between beginBuild and endBuild, and activate comes last, so code that reacts to
    // being switched on already sees the final fields. With active false the object stays off
    // until the test calls setActive(true).
    engine.beginBuild();
    GameObject& o = engine.createObject(name);
    o.setActive(active);
    T& t = o.template addComponent<T>();
    setup(t);
    engine.endBuild();
    engine.activate(o);
    return t;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }
};

AnimationKey key(float t, Vec3 position) {
  AnimationKey k;
  k.time = t;
  k.localPosition = position;
  return k;
}

// "slide" moves x from 0 to 10 over one second; "lift" is a bare timer.
Animation& slider(MediaTest& f) {
  return f.make<Animation>("Button", [](Animation& a) {
    // A clip is given as name, length, loop flag and keys. Neither clip loops, so each one stops
    // by itself at its end.
    a.clips = {{"slide", 1.0f, false, {key(0, Vec3(0)), key(1, Vec3(10, 0, 0))}},
               {"lift", 2.0f, false, {}}};
  });
}

TEST_F(MediaTest, ClipPlaysForwardsAndHoldsItsEndPose) {
  Animation& a = slider(*this);
  EXPECT_FLOAT_EQ(a.length("slide"), 1.0f);
  EXPECT_FLOAT_EQ(a.speed("slide"), 1.0f);
  EXPECT_FLOAT_EQ(a.time("slide"), 0.0f);
  a.play("slide");
  frames(30);
  EXPECT_NEAR(a.time("slide"), 0.5f, 1e-4);
  EXPECT_NEAR(a.gameObject().localPosition().x, 5.0f, 1e-3);
  // 70 frames are about 1.17 seconds, past the clip's one second, so the time must stop at exactly
  // 1 and not run on.
  frames(40);
  EXPECT_FALSE(a.isPlaying("slide"));
  EXPECT_FLOAT_EQ(a.time("slide"), 1.0f);
  EXPECT_FLOAT_EQ(a.gameObject().localPosition().x, 10.0f);
  a.gameObject().setLocalPosition(Vec3(3, 0, 0));
  frames(2);  // a stopped clip no longer writes the pose
  EXPECT_FLOAT_EQ(a.gameObject().localPosition().x, 3.0f);
  a.play("slide");  // resting at its end: plays again from the start
  // Six frames are 0.1 seconds, so x is 1 if the clip restarted at 0.
  frames(6);
  EXPECT_NEAR(a.gameObject().localPosition().x, 1.0f, 1e-3);
}

TEST_F(MediaTest, ClipPlaysBackwardsFromItsEnd) {
  Animation& a = slider(*this);
  a.setSpeed("slide", -1.0f);
  // A backwards run counts down from the current time, so the clip is first put at its end. After
  // 15 frames the time is 1 - 0.25 = 0.75, which puts x at 7.5.
  a.setTime("slide", a.length("slide"));
  a.play("slide");
  frames(15);
  EXPECT_NEAR(a.gameObject().localPosition().x, 7.5f, 1e-3);
  EXPECT_NEAR(a.time("slide"), 0.75f, 1e-4);
  EXPECT_FLOAT_EQ(a.speed("slide"), -1.0f);
  // 75 frames in all would reach -0.25, so the time must be held at 0.
  frames(60);
  EXPECT_FALSE(a.isPlaying());
  EXPECT_FLOAT_EQ(a.time("slide"), 0.0f);
  EXPECT_FLOAT_EQ(a.gameObject().localPosition().x, 0.0f);
}

TEST_F(MediaTest, PlayingOneClipStopsTheOthers) {
  Animation& a = slider(*this);
  a.play("slide");
  frames(12);
  a.play("lift");
  EXPECT_FALSE(a.isPlaying("slide"));
  EXPECT_TRUE(a.isPlaying("lift"));
  float x = a.gameObject().localPosition().x;
  float slideTime = a.time("slide");
  frames(12);
  EXPECT_FLOAT_EQ(a.gameObject().localPosition().x, x);  // "lift" has no keys
  EXPECT_FLOAT_EQ(a.time("slide"), slideTime);           // stopping does not rewind
  EXPECT_NEAR(a.time("lift"), 0.2f, 1e-4);
}

TEST_F(MediaTest, AnimationStandsStillAtTimeScaleZeroAndWhenSwitchedOff) {
  Animation& a = slider(*this);
  a.play("slide");
  // A time scale of 0 gives frames without game time: the clip keeps playing but does not advance.
  engine.setTimeScale(0.0);
  frames(10);
  EXPECT_FLOAT_EQ(a.time("slide"), 0.0f);
  engine.setTimeScale(1.0);
  a.setEnabled(false);
  frames(10);
  EXPECT_FLOAT_EQ(a.time("slide"), 0.0f);
  // Switching back on resumes the clip without another play(), and the frames spent switched off
  // are not caught up: six frames give 0.1.
  a.setEnabled(true);
  frames(6);
  EXPECT_NEAR(a.time("slide"), 0.1f, 1e-4);
}

TEST_F(MediaTest, UnknownClipWritesAnErrorLine) {
  Animation& a = slider(*this);
  a.play("fly");
  EXPECT_FALSE(a.isPlaying());
  ASSERT_EQ(errors.size(), 1u);
  // The line has to name the component, its object and the clip, so that a designer can find the
  // source.
  EXPECT_NE(errors[0].find("Animation on Button"), std::string::npos);
  EXPECT_NE(errors[0].find("'fly'"), std::string::npos);
}

// Idle, Run (2 units/s along the object's own +Z) and a Dash that runs for
// half a second and then falls back to Idle.
Animator& victim(MediaTest& f) {
  Animator& a = f.make<Animator>("Victim", [](Animator& an) {
    // A state is given as name, clip, velocity in the object's own axes, duration and next state.
    // A duration of 0 means that it lasts until a trigger moves it on.
    an.states = {{"Idle", "", Vec3(0), 0.0f, ""},
                 {"Run", "", Vec3(0, 0, 2), 0.0f, ""},
                 {"Dash", "", Vec3(0, 0, 2), 0.5f, "Idle"}};
    // A transition is given as source state, trigger and target state, and "*" matches whatever
    // state is current.
    an.transitions = {{"*", "Run", "Run"}, {"*", "Idle", "Idle"}, {"Idle", "Dash", "Dash"}};
    an.initial = "Idle";
  });
  // Starting away from the origin shows that movement is added to the position and does not
  // replace it.
  a.gameObject().setLocalPosition(Vec3(5, 0, 0));
  a.gameObject().setLocalEulerAngles(Vec3(0, 90, 0));  // own +Z is world +X
  return a;
}

TEST_F(MediaTest, AnimatorTriggerMovesAtTheNextUpdate) {
  Animator& a = victim(*this);
  EXPECT_EQ(a.currentState(), "Idle");
  frames(10);
  EXPECT_NEAR(a.gameObject().localPosition().x, 5.0f, 1e-5);
  // Triggers are queued and not acted on at once, so the state is still Idle until the next frame.
  a.setTrigger("Run");
  EXPECT_EQ(a.currentState(), "Idle");
  frames(1);
  EXPECT_EQ(a.currentState(), "Run");
  // The frame that entered Run moves the object too: 60 frames at 2 units per second take x from 5
  // to 7. z stays 0 because the velocity follows the object's heading.
  frames(59);  // one second in Run
  Vec3 p = a.gameObject().localPosition();
  EXPECT_NEAR(p.x, 7.0f, 1e-3);
  EXPECT_NEAR(p.z, 0.0f, 1e-3);
  a.setTrigger("Idle");
  frames(30);
  EXPECT_EQ(a.currentState(), "Idle");
  EXPECT_NEAR(a.gameObject().localPosition().x, 7.0f, 1e-3);
}

TEST_F(MediaTest, AnimatorStateWithDurationMovesOnlyThatLongThenGoesNext) {
  Animator& a = victim(*this);
  // Taken in order in one update: Idle -> Run -> Idle -> Dash.
  a.setTrigger("Run");
  a.setTrigger("Idle");
  a.setTrigger("Dash");
  frames(1);
  EXPECT_EQ(a.currentState(), "Dash");
  // Sixty frames have run, but Dash moves for only half of them, so x ends at 5 + 0.5 * 2 = 6 and
  // not at 7.
  frames(59);
  EXPECT_EQ(a.currentState(), "Idle");
  EXPECT_NEAR(a.gameObject().localPosition().x, 6.0f, 1e-3);  // 0.5 s at 2 units/s
  a.setTrigger("Run");
  a.setTrigger("Dash");  // no transition from Run: dropped
  frames(1);
  EXPECT_EQ(a.currentState(), "Run");
}

TEST_F(MediaTest, AnimatorStatePlaysItsClip) {
  GameObject& o = engine.createObject("Crowd");
  auto& player = o.addComponent<Animation>();
  // The clip has no keys, so only its time and playing state can be observed.
  player.clips = {{"run", 1.0f, true, {}}};
  auto& an = o.addComponent<Animator>();
  an.states = {{"Idle", "", Vec3(0), 0.0f, ""}, {"Run", "run", Vec3(0), 0.0f, ""}};
  an.transitions = {{"*", "Run", "Run"}};
  an.setTrigger("Run");
  frames(1);
  EXPECT_EQ(an.currentState(), "Run");
  EXPECT_TRUE(player.isPlaying("run"));
  // Two seconds pass on a one-second clip, so its time must wrap to stay below 1.
  frames(120);  // a looping clip wraps
  EXPECT_TRUE(player.isPlaying("run"));
  EXPECT_LT(player.time("run"), 1.0f);
}

TEST_F(MediaTest, UnknownTriggerWritesAnErrorLine) {
  Animator& a = victim(*this);
  a.setTrigger("Jump");
  // The error appears when the queue is worked through in the update, and the state is left as it
  // was.
  frames(1);
  EXPECT_EQ(a.currentState(), "Idle");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("'Jump'"), std::string::npos);
}

TEST_F(MediaTest, BrokenDesignerDataIsRefusedWithWhatIsWrong) {
  struct Case {
    std::function<void(Animator&)> breakIt;
    std::string says;
  };
  const std::vector<Case> cases = {
      {[](Animator& a) {
         a.transitions.push_back({"*", "Fly", "Air"});
       },
       "'Air' does not exist"},
      {[](Animator& a) {
         a.transitions.push_back({"Swim", "Fly", "Idle"});
       },
       "'Swim'"},
      {[](Animator& a) {
         a.states.push_back({"Run", "", Vec3(0), 0.0f, ""});
       },
       "named twice"},
      {[](Animator& a) { a.states[0].next = "Nowhere"; }, "'Nowhere'"},
      {[](Animator& a) { a.initial = "Sleep"; }, "'Sleep'"},
  };
  for (const Case& c : cases) {
    Animator& a = victim(*this);
    // Each case starts from a fresh animator that passes the check, so the failure that follows
    // can come only from the one change.
    EXPECT_EQ(whatFailed(classInfoOf<Animator>().checks[0](a)), "");
    c.breakIt(a);
    EXPECT_NE(whatFailed(classInfoOf<Animator>().checks[0](a)).find(c.says), std::string::npos)
        << c.says;
  }
  Animation& anim = slider(*this);
  EXPECT_EQ(whatFailed(classInfoOf<Animation>().checks[0](anim)), "");
  anim.clips[0].keys[1].time = 2.0f;  // past the clip's length
  EXPECT_NE(whatFailed(classInfoOf<Animation>().checks[0](anim)).find("key 1"), std::string::npos);
}

// Reading a field needs a context that resolves object references. The clip data below refers to
// no objects, so a null answer is enough.
struct NoObjects : FieldContext {
  Result<GameObject*> resolveObject(std::string_view) override { return nullptr; }
};

TEST_F(MediaTest, ClipsReadFromDesignerData) {
  Animation& a = make<Animation>("Gear", [](Animation&) {});
  NoObjects ctx;
  const FieldInfo* clips = classInfoOf<Animation>().field("clips");
  ASSERT_NE(clips, nullptr);
  // The second key gives null for localPosition, which must be accepted like a channel that is
  // left out.
  ASSERT_TRUE(clips->read(a, Json::parse(R"([{"name": "blink", "length": 0.5, "keys": [
      {"time": 0, "localScale": [1, 1, 1]},
      {"time": 0.5, "localScale": [2, 2, 2], "localPosition": null}]}])"),
                          ctx));
  ASSERT_EQ(a.clips.size(), 1u);
  ASSERT_EQ(a.clips[0].keys.size(), 2u);
  // A missing channel stays empty rather than becoming (0, 0, 0), which would be a real position
  // to move to.
  EXPECT_FALSE(a.clips[0].keys[0].localPosition.has_value());
  EXPECT_EQ(a.clips[0].keys[1].localScale, Vec3(2));
  // Samples the pose directly, without playing or stepping a frame. 0.25 is halfway between the
  // keys at 0 and 0.5, so the scale is halfway from 1 to 2.
  a.sample("blink", 0.25f);
  EXPECT_NEAR(a.gameObject().localScale().x, 1.5f, 1e-5);
  Status bad = clips->read(
      a, Json::parse(R"([{"name": "x", "keys": [{"time": 0, "localEuler": 5}]}])"), ctx);
  ASSERT_FALSE(bad) << "a number is not a vector";
  // The message must name the faulty key field, not merely say that the clip list is bad.
  EXPECT_NE(bad.error().message().find("localEuler"), std::string::npos) << bad.error().message();
}

TEST_F(MediaTest, ParticlesPlayOnEnableAndFadeAfterStop) {
  // Built switched off, so that the later setActive(true) is the moment play-on-enable takes
  // effect.
  ParticleSystem& p = make<ParticleSystem>(
      "Splash", [](ParticleSystem& s) { s.lifetime = 0.5f; }, /*active=*/false);
  EXPECT_FALSE(p.isPlaying());
  p.gameObject().setActive(true);
  EXPECT_TRUE(p.isPlaying());
  frames(30);
  p.stop();
  double stoppedAt = engine.time().gameTime;
  EXPECT_FALSE(p.isPlaying());
  EXPECT_TRUE(p.isAlive());
  EXPECT_DOUBLE_EQ(p.stoppedAt(), stoppedAt);
  // 31 frames are about 0.517 seconds, just over the 0.5 second lifetime, so the last particle
  // emitted before stop() has expired.
  frames(31);
  EXPECT_FALSE(p.isAlive());
  p.play();  // restarts
  EXPECT_TRUE(p.isPlaying());
  EXPECT_DOUBLE_EQ(p.startedAt(), engine.time().gameTime);
  // A restart clears the old stop time, which would otherwise still count as an end to the new
  // run.
  EXPECT_EQ(p.stoppedAt(), ParticleSystem::kNever);
  p.gameObject().setActive(false);  // switched off: cleared at once
  EXPECT_FALSE(p.isAlive());
}

TEST_F(MediaTest, ParticlesWithoutPlayOnEnableWaitAndABurstEndsOnItsOwn) {
  ParticleSystem& p = make<ParticleSystem>("Confetti", [](ParticleSystem& s) {
    s.playOnEnable = false;
    s.loop = false;
    s.duration = 0.5f;
    s.preset = ParticlePreset::Confetti;
  });
  EXPECT_FALSE(p.isPlaying());
  p.play();
  // 20 frames are 0.33 seconds, inside the 0.5 second duration, and 40 frames are 0.67 seconds,
  // beyond it.
  frames(20);
  EXPECT_TRUE(p.isPlaying());
  frames(20);
  EXPECT_FALSE(p.isPlaying());
  EXPECT_TRUE(p.isAlive());  // the last particles are still out
  // The recorded stop is start plus duration, not the time of the frame that noticed it, so the
  // fade does not depend on frame length.
  EXPECT_NEAR(p.stoppedAt(), p.startedAt() + 0.5, 1e-9);
}

TEST_F(MediaTest, ActiveCamerasDrawByDepthThenSceneOrder) {
  auto cam = [&](const std::string& name, float depth) -> Camera& {
    return make<Camera>(name, [depth](Camera& c) { c.depth = depth; });
  };
  // Created out of depth order, so a list in creation order would fail.
  cam("Far", 1.0f);
  cam("Main", 0.0f);
  Camera& off = cam("Off", -1.0f);
  GameObject& rig = engine.createObject("Rig");
  // Left at its default depth, Cockpit ties with Main and follows it because its rig comes later
  // in the scene.
  auto& cockpit = engine.createObject("Cockpit", &rig).addComponent<Camera>();
  Camera& hidden = cam("Hidden", -2.0f);
  // Off and Hidden have the lowest depths and would lead the list if a disabled component or an
  // inactive object still counted.
  off.setEnabled(false);
  hidden.gameObject().setActive(false);
  std::vector<std::string> names;
  for (Camera* c : activeCameras(engine)) names.push_back(c->gameObject().name());
  EXPECT_EQ(names, (std::vector<std::string>{"Main", "Cockpit", "Far"}));
  EXPECT_FLOAT_EQ(cockpit.fieldOfView, 60.0f);
}

}  // namespace
}  // namespace ud
