/*
 * Plays AudioSource components in a real engine over a NullAudioBackend that records what it is
 * asked to do, then checks three things: the recorded calls, the voices still playing and the
 * sound lines in the engine's trace. The fixture wires backend, system and engine together, and
 * tests build a source through it, act on the source and step the engine in sixtieths of a second.
 * Starting and stopping show at once, while later changes of volume, pitch or pause are looked for
 * after a frame. The plain TEST cases use the backend alone or an engine without one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"

namespace ud {
namespace {

using Kind = NullAudioBackend::CallKind;

struct AudioTest : ::testing::Test {
  // Gives "pick" a length of half a second; the other clips fall back to the default length.
  // Declared before the engine, as the system is, because members are destroyed in reverse order
  // and the engine holds pointers to both.
  NullAudioBackend backend{{{"pick", 0.5}}};
  AudioSystem system;
  Engine engine{withBackend(&backend)};
  std::vector<Json> trace;

  static Engine::Options withBackend(AudioBackend* b) {
    Engine::Options o;
    o.audio = b;
    return o;
  }

  AudioTest() {
    registerAudioClasses();
    engine.addSystem(&system);
    engine.setTrace([this](const Json& j) { trace.push_back(j); });
  }

  // A source whose fields are set before it is first switched on, as a
  // scene file would.
  AudioSource& source(const std::function<void(AudioSource&)>& setup, bool active = true) {
    engine.beginBuild();
    GameObject& o = engine.createObject("Speaker");
    o.setActive(active);
    auto& s = o.addComponent<AudioSource>();
    // Cleared before setup runs, so activation plays nothing unless the test's own setup sets it
    // again.
    s.playOnEnable = false;
    setup(s);
    engine.endBuild();
    engine.activate(o);
    return s;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
  }

  std::vector<NullAudioBackend::Call> calls(Kind kind) const {
    // Returns copies, so a test can keep the result while later calls change the backend's list.
    std::vector<NullAudioBackend::Call> out;
    for (const auto& c : backend.calls())
      if (c.kind == kind) out.push_back(c);
    return out;
  }
  std::vector<std::string> tracedClips() const {
    std::vector<std::string> out;
    for (const Json& j : trace)
      if (j.value("kind", "") == "sound") out.push_back(j.value("clip", ""));
    return out;
  }
};

TEST_F(AudioTest, PlayStartsTheClipAndTracesIt) {
  AudioSource& s = source([](AudioSource& a) {
    a.clip = {"rotor"};
    a.loop = true;
    a.volume = 0.5f;
  });
  s.play();
  auto plays = calls(Kind::Play);
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].clip, "rotor");
  EXPECT_TRUE(plays[0].loop);
  EXPECT_FLOAT_EQ(plays[0].volume, 0.5f);
  EXPECT_EQ(tracedClips(), std::vector<std::string>{"rotor"});
  EXPECT_EQ(trace.back(), (Json{{"kind", "sound"}, {"clip", "rotor"}}));
  // Ten seconds, ten times the default clip length.
  frames(600);
  EXPECT_TRUE(s.isPlaying());  // a loop never ends by itself
}

TEST_F(AudioTest, PlayCutsWhatTheMainVoicePlayed) {
  AudioSource& s = source([](AudioSource& a) { a.clip = {"click"}; });
  s.play();
  s.play();
  auto plays = calls(Kind::Play);
  ASSERT_EQ(plays.size(), 2u);
  auto stops = calls(Kind::Stop);
  // Only the second play finds a voice to cut, so there is one stop and it names the first voice.
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].voice, plays[0].voice);
  EXPECT_EQ(backend.playingCount(), 1u);
  EXPECT_EQ(tracedClips().size(), 2u);
}

TEST_F(AudioTest, OneShotPlaysOverTheClipAndEndsOnItsOwn) {
  AudioSource& s = source([](AudioSource& a) {
    a.clip = {"engine"};
    a.loop = true;
  });
  s.play();
  s.playOneShot({"pick"});   // lasts 0.5 s
  s.playOneShot({"blast"});  // default length, 1 s
  EXPECT_EQ(backend.playingCount(), 3u);
  EXPECT_EQ(tracedClips(), (std::vector<std::string>{"engine", "pick", "blast"}));
  // Index 1 is "pick": the source's loop flag is not passed on to a one-shot.
  EXPECT_FALSE(calls(Kind::Play)[1].loop);
  // 45 frames are 0.75 s: "pick" is over at 0.5 s, while "blast" and the looping "engine" remain.
  // Thirty more make 1.25 s, which ends "blast" too.
  frames(45);
  EXPECT_EQ(backend.playingCount(), 2u);
  frames(30);
  EXPECT_EQ(backend.playingCount(), 1u);
  EXPECT_TRUE(s.isPlaying());
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(backend.playingCount(), 0u);
}

TEST_F(AudioTest, ClipPlayedOnceEnds) {
  AudioSource& s = source([](AudioSource& a) { a.clip = {"pick"}; });
  s.play();
  // A third of a second, short of the clip's 0.5 s; the next twenty frames reach two thirds and
  // pass it.
  frames(20);
  EXPECT_TRUE(s.isPlaying());
  frames(20);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, MuteSilencesWithoutStopping) {
  AudioSource& s = source([](AudioSource& a) {
    a.clip = {"engine"};
    a.loop = true;
  });
  s.play();
  VoiceId v = calls(Kind::Play)[0].voice;
  s.mute = true;
  frames(1);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_FLOAT_EQ(backend.voice(v)->volume, 0.0f);
  s.mute = false;
  frames(1);
  EXPECT_FLOAT_EQ(backend.voice(v)->volume, 1.0f);
  frames(5);
  // One call for 1 to 0 and one for 0 back to 1. The starting volume travels with the play call
  // and is not counted here.
  EXPECT_EQ(calls(Kind::Volume).size(), 2u);  // only changes are sent
  EXPECT_TRUE(calls(Kind::Stop).empty());
}

TEST_F(AudioTest, ListenerVolumeAndPauseReachTheBackend) {
  AudioSource& s = source([](AudioSource& a) {
    a.clip = {"blast"};
    a.volume = 0.8f;
  });
  engine.app().listenerVolume = 0.5f;
  s.play();
  VoiceId v = calls(Kind::Play)[0].voice;
  // The source's 0.8 times the listener's 0.5, already applied in the play call, before any frame
  // has run.
  EXPECT_FLOAT_EQ(backend.voice(v)->volume, 0.4f);
  engine.app().listenerVolume = 0.0f;
  frames(1);
  EXPECT_FLOAT_EQ(backend.voice(v)->volume, 0.0f);

  engine.app().listenerPaused = true;
  frames(1);
  ASSERT_TRUE(backend.paused());
  double held = backend.voice(v)->elapsed;
  frames(180);  // far past the clip's second
  EXPECT_TRUE(s.isPlaying());
  // Compared exactly, since a paused voice must not advance at all.
  EXPECT_EQ(backend.voice(v)->elapsed, held);
  engine.app().listenerPaused = false;
  frames(1);
  EXPECT_FALSE(backend.paused());
  // One call for pausing and one for resuming, however many frames passed in between.
  EXPECT_EQ(calls(Kind::Pause).size(), 2u);
  frames(60);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, PlayOnEnableStartsWheneverTheSourceIsSwitchedOn) {
  AudioSource& s = source(
      [](AudioSource& a) {
        a.clip = {"engine"};
        a.loop = true;
        a.playOnEnable = true;
      },
      /*active=*/false);
  // The clip and flag are set, but an inactive object must not start its source.
  EXPECT_TRUE(calls(Kind::Play).empty());
  GameObject& o = s.gameObject();
  o.setActive(true);
  EXPECT_TRUE(s.isPlaying());
  o.setActive(false);  // switched off: silent
  EXPECT_EQ(backend.playingCount(), 0u);
  EXPECT_FALSE(s.isPlaying());
  o.setActive(true);
  s.setEnabled(false);  // a disabled source is silent too
  EXPECT_EQ(backend.playingCount(), 0u);
  // Playing while disabled is dropped, not queued: neither the clip nor the one-shot may show up
  // later in the counts below.
  s.play();
  s.playOneShot({"pick"});
  EXPECT_EQ(backend.playingCount(), 0u);
  s.setEnabled(true);
  EXPECT_TRUE(s.isPlaying());
  // Two from setActive(true) and one from setEnabled(true); the trace agrees, so the dropped plays
  // were not traced either.
  EXPECT_EQ(calls(Kind::Play).size(), 3u);
  EXPECT_EQ(tracedClips().size(), 3u);
}

// A long headless run plays sounds for hours: the backend keeps the latest
// calls and a count, never every call.
TEST(NullAudioBackendHistory, KeepsTheLatestCallsAndCountsThemAll) {
  NullAudioBackend backend;
  constexpr int kSounds = 100'000;
  for (int i = 0; i < kSounds; ++i) backend.stop(backend.play("blast", false, 1.0f, 1.0f));
  // Each turn makes one play and one stop, so 200,000 calls are counted although far fewer are
  // kept.
  EXPECT_EQ(backend.callCount(), 2u * kSounds);
  ASSERT_EQ(backend.calls().size(), NullAudioBackend::kKeptCalls);
  EXPECT_EQ(backend.calls().back().kind, Kind::Stop);
  // Voice ids count up from 1 with each play, so the last stop names voice 100,000.
  EXPECT_EQ(backend.calls().back().voice, static_cast<VoiceId>(kSounds));
  EXPECT_EQ(backend.calls().front().kind, Kind::Play);
  EXPECT_EQ(backend.playingCount(), 0u);
  backend.clearCalls();
  EXPECT_EQ(backend.callCount(), 0u);
  EXPECT_TRUE(backend.calls().empty());
}

TEST_F(AudioTest, EmptyClipPlaysNothing) {
  // With no clip named, all three ways to start a sound are tried: activation, play and
  // playOneShot.
  AudioSource& s = source([](AudioSource& a) { a.playOnEnable = true; });
  s.play();
  s.playOneShot({});
  EXPECT_TRUE(backend.calls().empty());
  EXPECT_TRUE(tracedClips().empty());
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, SetClipStopsTheMainVoiceOnlyForADifferentClip) {
  AudioSource& s = source([](AudioSource& a) {
    a.clip = {"engine"};
    a.loop = true;
  });
  s.play();
  s.playOneShot({"pick"});
  // Naming the clip already set leaves its voice running, so a caller may repeat setClip without
  // restarting the sound.
  s.setClip({"engine"});
  EXPECT_EQ(backend.playingCount(), 2u);
  s.setClip({"fly"});
  EXPECT_EQ(backend.playingCount(), 1u);  // the one-shot goes on
  EXPECT_EQ(s.clip.name, "fly");
  // setClip only stops the old voice; the new clip needs its own play.
  s.play();
  EXPECT_EQ(calls(Kind::Play).back().clip, "fly");
}

TEST_F(AudioTest, DestroyingTheObjectStopsItsVoices) {
  AudioSource& s = source([](AudioSource& a) {
    a.clip = {"engine"};
    a.loop = true;
  });
  s.play();
  engine.destroy(s.gameObject());
  frames(1);
  EXPECT_EQ(backend.playingCount(), 0u);
}

TEST_F(AudioTest, PitchReachesEveryVoiceAndOnlyChangesAreSent) {
  AudioSource& s = source([](AudioSource& a) {
    a.clip = {"engine"};
    a.loop = true;
    a.pitch = 1.5f;
  });
  s.play();
  s.playOneShot({"pick"});
  auto plays = calls(Kind::Play);
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_FLOAT_EQ(plays[0].pitch, 1.5f);
  EXPECT_FLOAT_EQ(plays[1].pitch, 1.5f);
  frames(3);
  // The pitch went out with the play calls, so unchanged frames send nothing.
  EXPECT_TRUE(calls(Kind::Pitch).empty());
  s.pitch = 2.0f;
  frames(3);
  auto pitches = calls(Kind::Pitch);
  ASSERT_EQ(pitches.size(), 2u);  // once per voice
  EXPECT_FLOAT_EQ(backend.voice(plays[0].voice)->pitch, 2.0f);
  EXPECT_FLOAT_EQ(backend.voice(plays[1].voice)->pitch, 2.0f);
  // The half-second pick, played twice as fast, is over in a quarter second
  // (some of it was played at 1.5).
  frames(8);
  // Clip time used by "pick": 3 frames at 1.5 give 0.075 s and 11 at 2 give about 0.37 s, 0.44 s
  // in all and still under 0.5. Three more frames add 0.1 s and end it, leaving the loop.
  EXPECT_EQ(backend.playingCount(), 2u);
  frames(3);
  EXPECT_EQ(backend.playingCount(), 1u);
}

TEST_F(AudioTest, PitchOutsideTheRangeIsClampedWithOneErrorLine) {
  struct Case {
    float pitch;
    float played;
  };
  const Case cases[] = {
      {5.0f, kMaxPitch},
      {0.1f, kMinPitch},
      {-1.0f, kMinPitch},
      {std::numeric_limits<float>::quiet_NaN(), 1.0f},
  };
  std::vector<std::string> errors;
  LogSinkId sink = addLogSink([&](const LogLine& l) {
    if (l.level == LogLevel::Error) errors.push_back(l.text);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    errors.clear();
    // A new source each turn, so every bad value has to be reported afresh, even where two of them
    // clamp to the same limit.
    AudioSource& s = source([](AudioSource& a) {
      a.clip = {"engine"};
      a.loop = true;
    });
    s.play();
    // Set after play, so the value is met by the per-frame update. Three frames run to show that
    // the error is written once and not on each of them.
    s.pitch = c.pitch;
    frames(3);
    EXPECT_FLOAT_EQ(backend.voice(calls(Kind::Play).back().voice)->pitch, c.played);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'Speaker'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("pitch"), std::string::npos) << errors[0];
    s.stop();
    backend.clearCalls();
  }
  removeLogSink(sink);
}

TEST(AudioWithoutBackend, SourcesTraceAndKeepState) {
  Engine engine{Engine::Options{}};
  registerAudioClasses();
  std::vector<Json> trace;
  engine.setTrace([&](const Json& j) { trace.push_back(j); });
  AudioSystem system;
  engine.addSystem(&system);
  auto& s = engine.createObject("Speaker").addComponent<AudioSource>();
  s.clip = {"click"};
  s.play();
  engine.frame(1.0 / 60.0);
  EXPECT_TRUE(s.isPlaying());
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  // The play is traced even with no backend to hear it; the stop adds no line.
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_EQ(trace[0]["clip"], "click");
  // The system is declared after the engine and so is destroyed before it; it has to be taken out
  // while both exist.
  engine.removeSystem(&system);
}

TEST(AudioSourceData, VolumeOrPitchOutsideItsRangeIsRefused) {
  Engine engine{Engine::Options{}};
  auto& s = engine.createObject("Speaker").addComponent<AudioSource>();
  const ClassInfo& info = classInfoOf<AudioSource>();
  // A single check covers both fields, which is why the cases below can all use index 0.
  ASSERT_EQ(info.checks.size(), 1u);
  EXPECT_EQ(whatFailed(info.checks[0](s)), "");
  struct Case {
    float volume, pitch;
    std::string error;
  };
  // Both ends of each range are accepted. The refused cases put just one field outside, and the
  // message must name that field, its value and its range.
  const Case cases[] = {
      {1.0f, 0.25f, ""},
      {0.0f, 3.0f, ""},
      {1.5f, 1.0f, "volume 1.5 is outside 0..1"},
      {1.0f, 4.0f, "pitch 4 is outside 0.25..3"},
      {1.0f, 0.0f, "pitch 0 is outside 0.25..3"},
  };
  for (const Case& c : cases) {
    s.volume = c.volume;
    s.pitch = c.pitch;
    EXPECT_EQ(whatFailed(info.checks[0](s)), c.error);
  }
}

}  // namespace
}  // namespace ud
