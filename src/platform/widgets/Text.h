// A text widget: a string drawn in its rect at a size, alignment and colour.
// Unlike images, texts let pointers through by default (raycastTarget off).
#pragma once

#include <string>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace ud {

enum class TextAlignment { Left, Center, Right };

template <>
struct EnumNames<TextAlignment> {
  static constexpr std::pair<const char*, int> names[] = {{"Left", 0}, {"Center", 1}, {"Right", 2}};
};

class Text : public Component {
  UD_COMPONENT(Text)
  std::string text;
  int fontSize = 32;  // canvas units
  TextAlignment alignment = TextAlignment::Center;
  Vec4 color{0.2f, 0.2f, 0.2f, 1.0f};
  bool raycastTarget = false;

  void setText(std::string value) { text = std::move(value); }

  static void describe(ClassBuilder<Text>& c);
};

}  // namespace ud
