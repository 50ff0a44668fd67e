/*
 * Tracks the pointers holding a button and turns their down, move and up calls into press, release
 * and click bindings. Each pointer has at most one entry in holds_, and its released flag keeps
 * onRelease to one report per hold. Bindings run inside these calls and may change the button, so
 * holds_ is brought up to date before they are called.
 */
#include "platform/widgets/Button.h"

#include <algorithm>

#include "platform/core/FieldCodecs.h"
#include "platform/core/GameObject.h"

namespace ud {

namespace {
const Json kPressed = true;
const Json kReleased = false;
}  // namespace

bool Button::pressed() const {
  // With several pointers down, one that is still inside is enough.
  return std::any_of(holds_.begin(), holds_.end(), [](const Hold& h) { return h.inside; });
}

ButtonState Button::state() const {
  if (!interactable) return ButtonState::Disabled;
  return pressed() ? ButtonState::Pressed : ButtonState::Normal;
}

Vec4 Button::tint() const {
  switch (state()) {
    case ButtonState::Pressed:
      return pressedColor;
    case ButtonState::Disabled:
      return disabledColor;
    case ButtonState::Normal:
      break;
  }
  return Vec4(1.0f);
}

bool Button::holding(int pointer) const {
  return std::any_of(holds_.begin(), holds_.end(),
                     [pointer](const Hold& h) { return h.pointer == pointer; });
}

void Button::pointerDown(int pointer) {
  if (!interactable || !isActiveAndEnabled() || holding(pointer)) return;
  holds_.push_back({pointer, true, false});
  callBindings(onPress, *this, "onPress", &kPressed);
}

void Button::pointerMove(int pointer, bool inside) {
  auto it = std::find_if(holds_.begin(), holds_.end(),
                         [pointer](const Hold& h) { return h.pointer == pointer; });
  if (it == holds_.end()) return;
  // Sliding back on makes the button look pressed again and allows a click, but onPress is not
  // repeated and no second release follows.
  it->inside = inside;
  if (!inside && !it->released) {
    it->released = true;
    callBindings(onRelease, *this, "onRelease", &kReleased);
  }
}

void Button::pointerUp(int pointer, bool inside) {
  auto it = std::find_if(holds_.begin(), holds_.end(),
                         [pointer](const Hold& h) { return h.pointer == pointer; });
  if (it == holds_.end()) return;
  // Copied first, because erasing the entry invalidates the iterator.
  bool wasReleased = it->released;
  holds_.erase(it);
  if (!wasReleased) callBindings(onRelease, *this, "onRelease", &kReleased);
  // The release bindings may have hidden or locked the button.
  if (inside && interactable && isActiveAndEnabled())
    callBindings(onClick, *this, "onClick", nullptr);
}

void Button::releaseAll() {
  std::vector<Hold> ended;
  // Emptied before any binding runs: one that disables the button comes back here through
  // onDisable and must find no hold to report twice.
  ended.swap(holds_);
  for (const Hold& h : ended)
    if (!h.released) callBindings(onRelease, *this, "onRelease", &kReleased);
}

void Button::onDisable() {
  // Hidden or disabled while held: the hold ends now. A button being
  // destroyed (or a scene unloading) reports nothing.
  if (gameObject().markedForDestroy()) {
    holds_.clear();
    return;
  }
  releaseAll();
}

void Button::lockedPress() {
  // No hold is recorded, so no release or click follows a locked press.
  if (interactable || !isActiveAndEnabled()) return;
  callBindings(onLockedPress, *this, "onLockedPress", nullptr);
}

void Button::describe(ClassBuilder<Button>& c) {
  c.field("interactable", &Button::interactable)
      .field("onClick", &Button::onClick)
      .field("onPress", &Button::onPress)
      .field("onRelease", &Button::onRelease)
      .field("onLockedPress", &Button::onLockedPress)
      .field("pressedColor", &Button::pressedColor)
      .field("disabledColor", &Button::disabledColor);
}

}  // namespace ud
