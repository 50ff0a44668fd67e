/*
 * Passes a component's requests to the engine that runs its object: switching on and off, delayed
 * calls, sequences. Unknown operations and sequences on inactive objects are refused here and
 * logged. Delayed calls and sequences need a component already attached to an object.
 */
#include "platform/core/Component.h"

#include <algorithm>

#include "platform/core/ClassInfo.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"

namespace ud {

Component::~Component() {
  if (object_) object_->engine_.handles().components.erase(slot_);
}

const std::string& Component::className() const {
  return info_->name;
}

Ref<Component> Component::ref() const {
  return Ref<Component>::fromKey(slot_);
}

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // The flag is kept even here; componentLiveChanged reads it once the object becomes active.
  if (!object_ || !object_->inScene_ || !object_->activeInHierarchy()) return;
  bool want = on && !deleting_;
  if (want != live_) object_->engine_.componentLiveChanged(*this);
}

bool Component::isActiveAndEnabled() const {
  // An object marked for destruction keeps live_ until the frame ends, hence the second test.
  return live_ && !object_->markedForDestroy();
}

void Component::invoke(std::string_view operation, double delay) {
  // An interval of 0 means a single call.
  invokeRepeating(operation, delay, 0.0);
}

void Component::invokeRepeating(std::string_view operation, double delay, double interval) {
  const OpInfo* op = info_->op(operation);
  if (!op) {
    reportError("has no operation '" + std::string(operation) + "' to call later");
    return;
  }
  Engine& e = object_->engine_;
  // Due in game time: at 10 s, a delay of 2 gives 12.
  e.scheduler().schedule(*this, *op, e.madeTime() + delay, interval, e.time().frame);
}

void Component::cancelInvoke(std::string_view operation) {
  object_->engine_.scheduler().cancel(*this, operation);
}

void Component::cancelInvoke() {
  object_->engine_.scheduler().cancelAll(*this);
}

bool Component::isInvoking(std::string_view operation) const {
  return object_->engine_.scheduler().pending(*this, operation);
}

void Component::startSequence(Sequence sequence) {
  Sequence::Handle h = sequence.release();
  if (!h) return;
  // Switching an object off ends its sequences, so one cannot begin there.
  if (!object_->activeInHierarchy() || deleting_) {
    // release() handed over ownership, so a refused sequence must be destroyed here.
    h.destroy();
    reportError("cannot start a sequence: its object is inactive");
    return;
  }
  object_->engine_.registerSequence(*this, h);
}

void Component::stopAllSequences() {
  // A sequence stopping itself is only flagged, and ends at its next wait.
  object_->engine_.endSequences(*this);
}

void Component::reportError(std::string_view what) const {
  logError(className() + " on " + (object_ ? object_->path() : std::string("?")) + ": " +
           std::string(what));
}

}  // namespace ud
