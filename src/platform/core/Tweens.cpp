/*
 * Moves object vectors, rotations and component floats toward target values over engine time. The
 * public starters read the current value, fill a Tween and hand it to add(), which stamps time and
 * frame. advance() then walks the list in order, sets the values, runs the completions of finished
 * tweens and packs the rest to the front. Targets are looked up again on each pass, so one that
 * has gone just drops its tween.
 */
#include "platform/core/Tweens.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace ud {

// During advance() a new tween goes to added_, because growing tweens_ could reallocate it under
// the reference and the completion in use.
void Tweens::add(Tween t) {
  const Engine& e = Engine::current();
  t.start = e.madeTime();
  t.madeFrame = e.time().frame;
  (advancing_ ? added_ : tweens_).push_back(std::move(t));
}

// A tween of one of an object's vectors, from its value now.
static void fillObjectTween(auto& t, TweenKind kind, GameObject& o, Vec3 from, Vec3 to,
                            double duration, Tweens::Completion done) {
  t.kind = kind;
  t.object = o.ref();
  t.from = from;
  t.to = to;
  t.duration = duration;
  t.done = std::move(done);
}

void Tweens::move(GameObject& o, Vec3 to, double duration, Completion done) {
  Tween t{};
  fillObjectTween(t, TweenKind::Position, o, o.position(), to, duration, std::move(done));
  add(std::move(t));
}

void Tweens::moveLocal(GameObject& o, Vec3 to, double duration, Completion done) {
  Tween t{};
  fillObjectTween(t, TweenKind::LocalPosition, o, o.localPosition(), to, duration, std::move(done));
  add(std::move(t));
}

void Tweens::rotateLocal(GameObject& o, Vec3 toEuler, double duration, Completion done) {
  Tween t{};
  // The vector start is only a filler: advance() blends rotations from qFrom to qTo.
  fillObjectTween(t, TweenKind::LocalRotation, o, Vec3(0.0f), toEuler, duration, std::move(done));
  t.qFrom = o.localRotation();
  t.qTo = fromEuler(toEuler);
  add(std::move(t));
}

void Tweens::scale(GameObject& o, Vec3 to, double duration, Completion done) {
  Tween t{};
  fillObjectTween(t, TweenKind::Scale, o, o.localScale(), to, duration, std::move(done));
  add(std::move(t));
}

void Tweens::animateFloat(Component& c, FloatGetter get, FloatSetter set, float to, double duration,
                          Completion done) {
  Tween t{};
  t.kind = TweenKind::Float;
  t.component = c.ref();
  t.set = set;
  // The float travels in the x part of both vectors, and get is called only here.
  t.from = Vec3(get(c), 0, 0);
  t.to = Vec3(to, 0, 0);
  t.duration = duration;
  t.done = std::move(done);
  add(std::move(t));
}

void Tweens::advance(double now, std::int64_t frame,
                     const std::function<void(const Completion&)>& runCompletion) {
  advancing_ = true;
  std::size_t n = tweens_.size();
  // Survivors move down to index keep, which never passes i, so their order holds.
  std::size_t keep = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Tween& t = tweens_[i];
    if (t.madeFrame >= frame) {
      // The check avoids moving a tween onto itself, which could lose its completion.
      if (keep != i) tweens_[keep] = std::move(t);
      ++keep;
      continue;
    }
    double elapsed = now - t.start;
    // A duration of zero or less finishes at once and so never reaches the division below.
    bool finished = t.duration <= 0.0 || elapsed >= t.duration - kTimeTolerance;
    // Halfway through, ease(0.5) is 0.75, so a move from 0 to 10 stands at 7.5.
    float k =
        finished ? 1.0f : ease(static_cast<float>(std::clamp(elapsed / t.duration, 0.0, 1.0)));
    bool targetAlive = true;
    if (t.kind == TweenKind::Float) {
      Component* c = t.component.get();
      if (c)
        t.set(*c, finished ? t.to.x : t.from.x + (t.to.x - t.from.x) * k);
      else
        targetAlive = false;
    } else if (GameObject* o = t.object.get()) {
      switch (t.kind) {
        case TweenKind::Position:
          o->setPosition(finished ? t.to : t.from + (t.to - t.from) * k);
          break;
        case TweenKind::LocalPosition:
          o->setLocalPosition(finished ? t.to : t.from + (t.to - t.from) * k);
          break;
        case TweenKind::LocalRotation:
          o->setLocalRotation(finished ? t.qTo : slerp(t.qFrom, t.qTo, k));
          break;
        case TweenKind::Scale:
          o->setLocalScale(finished ? t.to : t.from + (t.to - t.from) * k);
          break;
        case TweenKind::Float:
          break;
      }
    } else {
      targetAlive = false;
    }
    if (!targetAlive) continue;  // ends silently
    if (finished) {
      // The final value is already set when the completion runs.
      if (t.done) runCompletion(t.done);
      continue;
    }
    if (keep != i) tweens_[keep] = std::move(t);
    ++keep;
  }
  // Tweens made by completions join after the ones still running.
  tweens_.resize(keep);
  for (auto& t : added_) tweens_.push_back(std::move(t));
  added_.clear();
  advancing_ = false;
}

}  // namespace ud
