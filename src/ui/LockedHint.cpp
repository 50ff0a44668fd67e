/*
 * Shows a message for a set time: Show fills and activates the text, then schedules Hide by name,
 * and Hide also works when called early.
 */
#include "ui/LockedHint.h"

#include "platform/core/FieldCodecs.h"
#include "platform/core/GameObject.h"
#include "platform/widgets/Text.h"

void LockedHint::describe(ud::ClassBuilder<LockedHint>& c) {
  c.field("text", &LockedHint::text).field("seconds", &LockedHint::seconds);
  c.op("Show", &LockedHint::Show).op("Hide", &LockedHint::Hide);
  c.check([](const LockedHint& h) -> ud::Status {
    return h.seconds > 0.0f ? ud::Status{} : ud::fail("seconds must be above 0");
  });
}

void LockedHint::Show(std::string message) {
  ud::Text& t = *text;
  t.text = std::move(message);
  t.gameObject().setActive(true);
  // A second tap starts the time again.
  cancelInvoke("Hide");
  invoke("Hide", seconds);
}

void LockedHint::Hide() {
  // When called early, this drops the delayed call still waiting.
  cancelInvoke("Hide");
  text->gameObject().setActive(false);
}

UD_REGISTER_COMPONENT(LockedHint)
