/*
 * Registers the fields of a key-driven control and refuses combinations that could not drive a
 * widget.
 */
#include "platform/widgets/KeyControl.h"

#include "platform/core/FieldCodecs.h"

namespace ud {

void KeyControl::describe(ClassBuilder<KeyControl>& c) {
  c.field("keys", &KeyControl::keys)
      .field("gamepad", &KeyControl::gamepad)
      .field("action", &KeyControl::action)
      .field("rate", &KeyControl::rate)
      .field("releaseTo", &KeyControl::releaseTo);
  c.check([](const KeyControl& k) -> Status {
    // A number in the file reads as any member, so the range is checked here.
    const int a = static_cast<int>(k.action);
    // Decrease serves as the upper bound because it is the last member; one added after it would
    // be refused until this changes.
    if (a < 0 || a > static_cast<int>(KeyAction::Decrease))
      return fail("action " + std::to_string(a) + " is not one of click, hold, increase, decrease");
    // Either list may be empty, but not both.
    if (k.keys.empty() && k.gamepad.empty())
      return fail("neither keys nor gamepad names a key or button to drive it");
    for (const std::string& n : k.keys)
      if (n.empty()) return fail("keys holds an empty key name");
    for (const std::string& n : k.gamepad)
      if (n.empty()) return fail("gamepad holds an empty name");
    const bool slides = k.action == KeyAction::Increase || k.action == KeyAction::Decrease;
    // Only the sliding actions need a rate, so click and hold accept any value. The negated test
    // also refuses NaN.
    if (slides && !(k.rate > 0.0f))
      return fail("rate " + std::to_string(k.rate) + " must be above 0 to move the slider");
    return {};
  });
}

}  // namespace ud
