// Animation players and animators: designer-made motion that MediaSystem
// advances by the scaled frame time right after the frame step.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace ud {

// One pose of a clip. Channels left out are not touched by the clip.
struct AnimationKey {
  float time = 0.0f;  // seconds from the clip's start
  std::optional<Vec3> localPosition;
  std::optional<Vec3> localEuler;  // degrees, interpolated per axis (0 -> 360 is a full turn)
  std::optional<Vec3> localScale;
  static void describe(RecordBuilder<AnimationKey>& r);
};

// A named clip. Without keys it is only a timer (a button's blink drawn by
// the front end, or a clip whose look is not modelled here).
struct AnimationClip {
  std::string name;
  float length = 1.0f;             // seconds
  bool loop = false;               // a looping clip wraps instead of stopping at its ends
  std::vector<AnimationKey> keys;  // by time, within 0..length
  static void describe(RecordBuilder<AnimationClip>& r);
};

// Holds named clips and plays at most one at a time. Each clip keeps its own
// time and speed (default 1). Running off an end (forwards past the length,
// backwards past 0) holds that end's pose and time, and stops. Stopping
// never rewinds.
class Animation : public Component {
  UD_COMPONENT(Animation)
  std::vector<AnimationClip> clips;

  // Stops the others and runs `name` from its current time at its speed. A
  // clip resting at the end it would run towards starts over from the other
  // end (so playing a finished clip again replays it). An unknown name writes
  // an error line.
  void play(std::string name);
  void stop();  // every clip
  void stop(const std::string& name);
  bool isPlaying(const std::string& name) const;
  bool isPlaying() const;  // any clip

  float length(const std::string& name) const;  // 0 for an unknown clip
  float time(const std::string& name) const;
  void setTime(const std::string& name, float seconds);
  float speed(const std::string& name) const;
  void setSpeed(const std::string& name, float speed);

  // Advances the playing clip and applies its pose (MediaSystem calls it).
  void advance(float dt);
  // Applies the pose of clip `name` at `seconds` to the object.
  void sample(const std::string& name, float seconds);

  static void describe(ClassBuilder<Animation>& c);

 private:
  struct ClipState {
    float time = 0.0f;
    float speed = 1.0f;
  };
  int indexOf(const std::string& name) const;
  ClipState& state(int i);
  const ClipState* state(int i) const;
  void apply(const AnimationClip& clip, float t);

  std::vector<ClipState> states_;  // parallel to clips, grown on use
  int playing_ = -1;
};

struct AnimatorState {
  std::string name;
  std::string clip;       // a clip of the Animation on the same object, played on entry
  Vec3 motion{0.0f};      // units per second along the object's own axes
  float duration = 0.0f;  // seconds; 0: the state lasts until a trigger
  std::string next;       // state entered when the duration is over (empty: stay)
  static void describe(RecordBuilder<AnimatorState>& r);
};

struct AnimatorTransition {
  std::string from = "*";  // a state name, or "*" for any state
  std::string trigger;
  std::string to;
  static void describe(RecordBuilder<AnimatorTransition>& r);
};

// A small state graph. A state may move its object at a steady local
// velocity from where it stood when the state began (for its duration, when
// it has one). Triggers set between updates are taken at the next update, in
// the order they were set; one that no transition from the current state
// takes is dropped. A trigger no transition names at all writes an error
// line. The state survives the object being switched off and on.
class Animator : public Component {
  UD_COMPONENT(Animator)
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::string initial;  // empty: the first state

  void setTrigger(std::string trigger);
  // Empty until the first state is entered (on enable).
  const std::string& currentState() const { return current_; }
  float stateTime() const { return stateTime_; }

  void update(float dt);  // MediaSystem calls it

  void onEnable() override;
  static void describe(ClassBuilder<Animator>& c);

 private:
  const AnimatorState* find(const std::string& name) const;
  void enter(const AnimatorState& s);

  std::string current_;
  float stateTime_ = 0.0f;
  std::vector<std::string> pending_;
};

}  // namespace ud
