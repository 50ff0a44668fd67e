// A button. A click (press, then release over the button) calls `onClick`'s
// bindings in order. A hold button binds `onPress` and `onRelease` instead:
// press reports at once; release reports when the pointer lets go, when it
// slides off the button, or when the button is hidden, disabled or made not
// interactable while held (a destroyed button reports nothing). Without an
// "arg" of their own, press bindings get true and release bindings false.
//
// A button that is not interactable still takes the pointer (so nothing
// behind it is pressed) and does nothing but call `onLockedPress`, so a
// locked level can say how to open it.
#pragma once

#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/widgets/Binding.h"

namespace ud {

// What the button looks like now, for drawing.
enum class ButtonState { Normal, Pressed, Disabled };

class Button : public Component {
  UD_COMPONENT(Button)
  bool interactable = true;
  std::vector<Binding> onClick;
  std::vector<Binding> onPress;
  std::vector<Binding> onRelease;
  std::vector<Binding> onLockedPress;  // a press while not interactable
  // Tints multiplied into the button's own image in those states.
  Vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // A pointer that pressed the button is down and over it.
  bool pressed() const;
  ButtonState state() const;
  Vec4 tint() const;

  // Pointer routing, called by the widget system (`inside`: the pointer is
  // over the button's rect).
  void pointerDown(int pointer);
  void pointerMove(int pointer, bool inside);
  void pointerUp(int pointer, bool inside);
  bool holding(int pointer) const;
  // A press while the button is not interactable.
  void lockedPress();
  // Ends every hold at once, reporting the releases not yet reported.
  void releaseAll();

  void onDisable() override;
  static void describe(ClassBuilder<Button>& c);

 private:
  struct Hold {
    int pointer;
    bool inside;
    bool released;  // onRelease already reported (the pointer slid off)
  };
  std::vector<Hold> holds_;
};

}  // namespace ud
