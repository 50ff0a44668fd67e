/*
 * Exposes the text widget's fields by name to the class registry and adds a check that fails a
 * font size of zero or below.
 */
#include "platform/widgets/Text.h"

#include "platform/core/FieldCodecs.h"

namespace ud {

void Text::describe(ClassBuilder<Text>& c) {
  c.field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("alignment", &Text::alignment)
      .field("color", &Text::color)
      .field("raycastTarget", &Text::raycastTarget);
  c.check([](const Text& t) -> Status {
    return t.fontSize > 0 ? Status{} : fail("fontSize must be above 0");
  });
}

}  // namespace ud
