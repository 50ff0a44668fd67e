/*
 * Small components that each drive one engine service, such as physics steps, triggers, tweens,
 * delayed calls, timed sequences, input or widgets, and record what happened in fields and log
 * lines. Control comes in through the engine's hooks (onStart, onFrame and the like) or through
 * the methods that describe() registers by name as ops. describe() also lists the fields by name,
 * so a new member has to be added there as well. registerSandboxClasses() ties the set together.
 */
#include "app/driver/SandboxComponents.h"

#include "platform/analytics/Analytics.h"
#include "platform/core/Colliders.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/log/Log.h"
#include "platform/math/Text.h"

namespace ud {

void SandboxMover::onPhysics() {
  GameObject& o = gameObject();
  // Scaling by the step time keeps the speed independent of the step length: at speed 2, a step of
  // 0.02 s moves the object 0.04 units.
  o.setPosition(o.position() + Vec3(speed * deltaTime(), 0.0f, 0.0f));
  ++steps;
}

void SandboxMover::describe(ClassBuilder<SandboxMover>& c) {
  c.field("speed", &SandboxMover::speed);
  c.field("steps", &SandboxMover::steps);
}

void SandboxTriggerLog::onTriggerEnter(Collider& other) {
  ++entered;
  log("entered " + other.gameObject().name());
}

void SandboxTriggerLog::describe(ClassBuilder<SandboxTriggerLog>& c) {
  c.field("entered", &SandboxTriggerLog::entered);
}

void SandboxTween::onStart() {
  // The lambda runs when the tween completes, not here, so done stays false for the whole move.
  engine().tweens().move(gameObject(), to, duration, [this] {
    done = true;
    log("tween done");
  });
}

void SandboxTween::describe(ClassBuilder<SandboxTween>& c) {
  c.field("to", &SandboxTween::to);
  c.field("duration", &SandboxTween::duration);
  c.field("done", &SandboxTween::done);
}

void SandboxDelayedCall::onStart() {
  // Fire is named by a string the compiler cannot check against the method; describe() registers
  // the op under the same string, so rename both together.
  invoke("Fire", delay);
}

void SandboxDelayedCall::Fire() {
  ++fired;
  log("delayed call");
}

void SandboxDelayedCall::describe(ClassBuilder<SandboxDelayedCall>& c) {
  c.field("delay", &SandboxDelayedCall::delay);
  c.field("fired", &SandboxDelayedCall::fired);
  c.op("Fire", &SandboxDelayedCall::Fire);
}

void SandboxSequence::onStart() {
  startSequence(steps());
}

Sequence SandboxSequence::steps() {
  // Set before the wait, so step reads 1 for as long as the wait lasts and 2 after it.
  step = 1;
  log("step 1");
  co_await wait(seconds);
  step = 2;
  log("step 2");
}

void SandboxSequence::describe(ClassBuilder<SandboxSequence>& c) {
  c.field("seconds", &SandboxSequence::seconds);
  c.field("step", &SandboxSequence::step);
}

void SandboxInputProbe::onFrame() {
  const InputState& in = engine().input();
  touches = in.touchCount;
  tilt = in.acceleration;
  // Several keys may go down in one frame: for a then b, both are logged and lastKey ends as b. A
  // frame without keys leaves lastKey as it was.
  for (const KeyCode& k : in.keysDown) {
    lastKey = k.name;
    log("key " + k.name);
  }
}

void SandboxInputProbe::describe(ClassBuilder<SandboxInputProbe>& c) {
  c.field("touches", &SandboxInputProbe::touches);
  c.field("tilt", &SandboxInputProbe::tilt);
  c.field("lastKey", &SandboxInputProbe::lastKey);
}

void SandboxUi::onCreated() {
  Instance.set(this);
}

void SandboxUi::Clicked() {
  ++clicks;
  log("clicked");
  // The sound is optional, but the label is used without a check and must be set.
  if (clickSound) clickSound->play();
  analyticsBackend().logEvent("sandbox_click");
  label->setText("clicked " + toText(clicks));
}

void SandboxUi::SliderChanged(float value) {
  // Keeps the unrounded value, while the log line shows one decimal.
  lastValue = value;
  log("slider " + format0_0(value));
}

void SandboxUi::Hold(bool down) {
  log(std::string("hold ") + (down ? "true" : "false"));
}

void SandboxUi::Behind() {
  log("behind pressed");
}

void SandboxUi::OpenSite() {
  engine().openUrl(site);
}

void SandboxUi::QuitGame() {
  log("quit asked");
  engine().quit();
}

void SandboxUi::onApplicationQuit() {
  log("application quit");
}

void SandboxUi::describe(ClassBuilder<SandboxUi>& c) {
  c.single(Instance);
  c.field("clicks", &SandboxUi::clicks);
  c.field("lastValue", &SandboxUi::lastValue);
  c.field("button", &SandboxUi::button);
  c.field("slider", &SandboxUi::slider);
  c.field("label", &SandboxUi::label);
  c.field("clickSound", &SandboxUi::clickSound);
  c.field("site", &SandboxUi::site);
  c.op("Clicked", &SandboxUi::Clicked);
  c.op("SliderChanged", &SandboxUi::SliderChanged);
  c.op("Hold", &SandboxUi::Hold);
  c.op("Behind", &SandboxUi::Behind);
  c.op("OpenSite", &SandboxUi::OpenSite);
  c.op("QuitGame", &SandboxUi::QuitGame);
}

void registerSandboxClasses() {
  // Called only for the registration; the results are dropped. A new sandbox class needs its own
  // line here.
  classInfoOf<SandboxMover>();
  classInfoOf<SandboxTriggerLog>();
  classInfoOf<SandboxTween>();
  classInfoOf<SandboxDelayedCall>();
  classInfoOf<SandboxSequence>();
  classInfoOf<SandboxInputProbe>();
  classInfoOf<SandboxUi>();
}

}  // namespace ud
