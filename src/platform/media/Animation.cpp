/*
 * Plays keyed clips on an object and runs the state graph that picks them. A trigger waits in a
 * queue until the animator's update, which may enter a state; entering one starts its clip on the
 * Animation of the same object, and advance then moves the clip's time and writes the interpolated
 * pose. MediaSystem updates animators before players, so a clip started by a state already
 * advances in the same step. Clips, states and transitions refer to each other by name, and the
 * two check functions enforce the names and key order the lookups rely on.
 */
#include "platform/media/Animation.h"

#include <algorithm>
#include <set>

#include "platform/core/FieldCodecs.h"
#include "platform/core/GameObject.h"

namespace ud {

namespace {

// The value of one channel at time t: linear between the keys that set it,
// the first or last key's value outside them. Nothing when no key sets it.
template <class Channel>
std::optional<Vec3> channelAt(const std::vector<AnimationKey>& keys, float t, Channel channel) {
  // Scans the keys in time order and remembers the last one before t that sets this channel. Keys
  // that leave the channel out are skipped, so position may be keyed at 0 and 2 while scale is
  // keyed only at 1.
  const AnimationKey* before = nullptr;
  for (const AnimationKey& k : keys) {
    const std::optional<Vec3>& v = k.*channel;
    if (!v) continue;
    if (k.time >= t) {
      // With no earlier key there is nothing to blend from, so the first key's value holds.
      // Otherwise keys at 0 and 2 with values 0 and 10 give u = 0.25 and 2.5 at t = 0.5.
      if (!before || k.time <= before->time) return *v;
      float u = (t - before->time) / (k.time - before->time);
      return lerp(*(before->*channel), *v, u);
    }
    before = &k;
  }
  if (before) return *(before->*channel);
  return std::nullopt;
}

Status checkClips(const Animation& a) {
  std::set<std::string> names;
  for (std::size_t i = 0; i < a.clips.size(); ++i) {
    const AnimationClip& c = a.clips[i];
    std::string where = "clip " + std::to_string(i) + " '" + c.name + "': ";
    if (c.name.empty()) return fail("clip " + std::to_string(i) + " has no name");
    if (!names.insert(c.name).second) return fail(where + "name used twice");
    // Written as a negated comparison so that NaN fails too; the key times below use the same
    // form.
    if (!(c.length >= 0.0f)) return fail(where + "length must be 0 or more");
    float last = 0.0f;
    for (std::size_t k = 0; k < c.keys.size(); ++k) {
      float t = c.keys[k].time;
      // Equal times pass, which allows a jump: at the shared time the first key's value is read,
      // just after it the last one's.
      if (!(t >= last && t <= c.length))
        return fail(where + "key " + std::to_string(k) + " time " + std::to_string(t) +
                    " is out of order or outside 0..length");
      last = t;
    }
  }
  return {};
}

Status checkGraph(const Animator& a) {
  std::set<std::string> names;
  for (std::size_t i = 0; i < a.states.size(); ++i) {
    const AnimatorState& s = a.states[i];
    if (s.name.empty()) return fail("state " + std::to_string(i) + " has no name");
    if (s.name == "*") return fail("state " + std::to_string(i) + " may not be called '*'");
    if (!names.insert(s.name).second) return fail("state '" + s.name + "' is named twice");
    if (!(s.duration >= 0.0f)) return fail("state '" + s.name + "': duration must be 0 or more");
  }
  // Names are collected in a full pass first, so a state or transition may refer to a state listed
  // later.
  auto known = [&](const std::string& n) { return names.count(n) > 0; };
  for (const AnimatorState& s : a.states)
    if (!s.next.empty() && !known(s.next))
      return fail("state '" + s.name + "': next state '" + s.next + "' does not exist");
  for (std::size_t i = 0; i < a.transitions.size(); ++i) {
    const AnimatorTransition& t = a.transitions[i];
    std::string where = "transition " + std::to_string(i) + ": ";
    if (t.trigger.empty()) return fail(where + "has no trigger");
    if (t.from != "*" && !known(t.from))
      return fail(where + "state '" + t.from + "' does not exist");
    if (!known(t.to)) return fail(where + "state '" + t.to + "' does not exist");
  }
  if (!a.initial.empty() && !known(a.initial))
    return fail("initial state '" + a.initial + "' does not exist");
  return {};
}

}  // namespace

// --- records -------------------------------------------------------------

void AnimationKey::describe(RecordBuilder<AnimationKey>& r) {
  r.field("time", &AnimationKey::time);
  r.field("localPosition", &AnimationKey::localPosition);
  r.field("localEuler", &AnimationKey::localEuler);
  r.field("localScale", &AnimationKey::localScale);
}

void AnimationClip::describe(RecordBuilder<AnimationClip>& r) {
  r.field("name", &AnimationClip::name);
  r.field("length", &AnimationClip::length);
  r.field("loop", &AnimationClip::loop);
  r.field("keys", &AnimationClip::keys);
}

void AnimatorState::describe(RecordBuilder<AnimatorState>& r) {
  r.field("name", &AnimatorState::name);
  r.field("clip", &AnimatorState::clip);
  r.field("motion", &AnimatorState::motion);
  r.field("duration", &AnimatorState::duration);
  r.field("next", &AnimatorState::next);
}

void AnimatorTransition::describe(RecordBuilder<AnimatorTransition>& r) {
  r.field("from", &AnimatorTransition::from);
  r.field("trigger", &AnimatorTransition::trigger);
  r.field("to", &AnimatorTransition::to);
}

// --- Animation -------------------------------------------------------------

void Animation::describe(ClassBuilder<Animation>& c) {
  c.field("clips", &Animation::clips);
  c.op("play", &Animation::play);
  c.op("stop", &Animation::stop);
  c.check(checkClips);
}

int Animation::indexOf(const std::string& name) const {
  for (std::size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == name) return static_cast<int>(i);
  return -1;
}

Animation::ClipState& Animation::state(int i) {
  // Grows but never shrinks, so clips added later get a fresh entry at time 0 and speed 1. The
  // index must be a valid clip index, and growth invalidates references taken earlier.
  if (states_.size() < clips.size()) states_.resize(clips.size());
  return states_[static_cast<std::size_t>(i)];
}

const Animation::ClipState* Animation::state(int i) const {
  if (i < 0) return nullptr;
  // Stands in for a clip whose entry has not been created yet, so reading its time or speed gives
  // the defaults without growing the list.
  static const ClipState kFresh;
  auto u = static_cast<std::size_t>(i);
  return u < states_.size() ? &states_[u] : &kFresh;
}

void Animation::play(std::string name) {
  int i = indexOf(name);
  if (i < 0) {
    reportError("has no clip '" + name + "' to play");
    return;
  }
  ClipState& s = state(i);
  float len = clips[static_cast<std::size_t>(i)].length;
  // A clip of length 2 resting at 2 restarts from 0 when its speed is positive; with a negative
  // speed, one at 0 starts from 2. Anywhere in between it carries on from where it was.
  if (s.speed > 0.0f && s.time >= len) s.time = 0.0f;
  if (s.speed < 0.0f && s.time <= 0.0f) s.time = len;
  playing_ = i;
}

void Animation::stop() {
  playing_ = -1;
}

void Animation::stop(const std::string& name) {
  // An unknown name gives index -1, the same value as idle, hence the test on playing_ first.
  if (playing_ >= 0 && playing_ == indexOf(name)) playing_ = -1;
}

bool Animation::isPlaying(const std::string& name) const {
  return playing_ >= 0 && playing_ == indexOf(name);
}

bool Animation::isPlaying() const {
  return playing_ >= 0;
}

float Animation::length(const std::string& name) const {
  int i = indexOf(name);
  return i < 0 ? 0.0f : clips[static_cast<std::size_t>(i)].length;
}

float Animation::time(const std::string& name) const {
  const ClipState* s = state(indexOf(name));
  return s ? s->time : 0.0f;
}

void Animation::setTime(const std::string& name, float seconds) {
  int i = indexOf(name);
  if (i < 0) {
    reportError("has no clip '" + name + "' to set the time of");
    return;
  }
  // Kept as given, neither clamped nor applied to the object; if the clip is playing, the next
  // advance goes on from here.
  state(i).time = seconds;
}

float Animation::speed(const std::string& name) const {
  const ClipState* s = state(indexOf(name));
  return s ? s->speed : 1.0f;
}

void Animation::setSpeed(const std::string& name, float speed) {
  int i = indexOf(name);
  if (i < 0) {
    reportError("has no clip '" + name + "' to set the speed of");
    return;
  }
  state(i).speed = speed;
}

void Animation::advance(float dt) {
  if (playing_ < 0) return;
  if (static_cast<std::size_t>(playing_) >= clips.size()) {  // clips replaced by code
    playing_ = -1;
    return;
  }
  const AnimationClip& clip = clips[static_cast<std::size_t>(playing_)];
  ClipState& s = state(playing_);
  s.time += s.speed * dt;
  if (clip.loop && clip.length > 0.0f) {
    // With length 2, going from 1.9 by 0.2 wraps to 0.1, and going back from 0.1 by 0.3 wraps to
    // 1.8. A looping clip of length 0 skips this branch and stops at its end like any other.
    s.time = repeat(s.time, clip.length);
  } else if (s.speed > 0.0f && s.time >= clip.length) {
    s.time = clip.length;
    playing_ = -1;
  } else if (s.speed < 0.0f && s.time <= 0.0f) {
    s.time = 0.0f;
    playing_ = -1;
  }
  // Runs even when the clip has just stopped, so the object is left exactly in the end pose.
  apply(clip, s.time);
}

void Animation::sample(const std::string& name, float seconds) {
  int i = indexOf(name);
  // Leaves the clip's stored time and the playing clip alone; an unknown name does nothing.
  if (i >= 0) apply(clips[static_cast<std::size_t>(i)], seconds);
}

void Animation::apply(const AnimationClip& clip, float t) {
  if (clip.keys.empty()) return;
  GameObject& o = gameObject();
  if (auto p = channelAt(clip.keys, t, &AnimationKey::localPosition)) o.setLocalPosition(*p);
  if (auto e = channelAt(clip.keys, t, &AnimationKey::localEuler)) o.setLocalEulerAngles(*e);
  if (auto s = channelAt(clip.keys, t, &AnimationKey::localScale)) o.setLocalScale(*s);
}

// --- Animator --------------------------------------------------------------

void Animator::describe(ClassBuilder<Animator>& c) {
  c.field("states", &Animator::states);
  c.field("transitions", &Animator::transitions);
  c.field("initial", &Animator::initial);
  c.op("setTrigger", &Animator::setTrigger);
  c.check(checkGraph);
}

const AnimatorState* Animator::find(const std::string& name) const {
  for (const AnimatorState& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

void Animator::setTrigger(std::string trigger) {
  bool named = std::any_of(transitions.begin(), transitions.end(),
                           [&](const AnimatorTransition& t) { return t.trigger == trigger; });
  // Refused here, at the call, so the queue holds only triggers that some transition names.
  if (!named) {
    reportError("has no trigger '" + trigger + "'");
    return;
  }
  pending_.push_back(std::move(trigger));
}

void Animator::onEnable() {
  // A state already entered is kept when the object is switched back on, so its clip is not
  // started again.
  if (!current_.empty() || states.empty()) return;
  const AnimatorState* s = initial.empty() ? &states.front() : find(initial);
  if (s) enter(*s);
}

void Animator::enter(const AnimatorState& s) {
  // Set before the clip is looked for, so the state counts as entered even when the object has no
  // Animation. Entering the current state again restarts its time.
  current_ = s.name;
  stateTime_ = 0.0f;
  if (s.clip.empty()) return;
  if (auto* player = gameObject().getComponent<Animation>()) {
    player->play(s.clip);
  } else {
    reportError("state '" + s.name + "' plays clip '" + s.clip +
                "' but the object has no Animation");
  }
}

void Animator::update(float dt) {
  if (current_.empty()) onEnable();  // states given after the animator was switched on
  std::vector<std::string> triggers = std::move(pending_);
  // A moved-from vector has no guaranteed contents, so it is cleared before new triggers are
  // queued.
  pending_.clear();
  for (const std::string& trigger : triggers)
    for (const AnimatorTransition& t : transitions)
      if (t.trigger == trigger && (t.from == "*" || t.from == current_)) {
        // Changes current_, so the next trigger in the queue is matched against the new state; two
        // triggers can pass through two states in one update.
        if (const AnimatorState* to = find(t.to)) enter(*to);
        // The first match in list order wins, and one trigger cannot also fire a transition out of
        // the state it has just led to.
        break;
      }

  const AnimatorState* s = find(current_);
  if (!s) return;
  float moving = dt;
  bool over = false;
  if (s->duration > 0.0f) {
    // Cuts the last step to the time left: with duration 1, 0.9 already spent and dt 0.25, the
    // object moves for 0.1. The distance covered thus does not depend on the frame rate.
    moving = std::clamp(s->duration - stateTime_, 0.0f, dt);
    over = stateTime_ + dt >= s->duration;
  }
  stateTime_ += dt;
  if (s->motion != Vec3(0.0f) && moving > 0.0f) {
    GameObject& o = gameObject();
    // Turns the motion by the object's own rotation: (0, 0, 2) for half a second at heading 90
    // moves it by +1 along the parent's X.
    o.setLocalPosition(o.localPosition() + rotate(o.localRotation(), s->motion * moving));
  }
  // Comes after the move, so the old state finishes its distance. Time left over in this step is
  // dropped, and the next state starts from 0 and first moves at the next update.
  if (over && !s->next.empty())
    if (const AnimatorState* next = find(s->next)) enter(*next);
}

}  // namespace ud
