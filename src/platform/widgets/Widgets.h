// The widget service: canvas layout, images, texts, buttons, sliders and the
// pointer routing between them. The front ends draw from these components
// and queue pointer events; the widget system routes them.
#pragma once

#include <optional>

#include "platform/math/Math.h"
#include "platform/widgets/Binding.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/KeyControl.h"
#include "platform/widgets/Rect.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/WidgetSystem.h"

namespace ud {

// Puts the widget classes in the class registry (call once at start-up).
void registerWidgetClasses();

// Helpers for the headless driver and tests; positions in canvas units with
// the reference canvas (1920 x 1080, the headless screen).
//
// The centre of the object's rect; nullopt when it has no Rect (or Canvas)
// or is hidden.
std::optional<Vec2> widgetCenter(const GameObject& object);
// The object a press at `canvasPoint` would reach (see WidgetSystem).
GameObject* hitTest(const Engine& engine, Vec2 canvasPoint);
// The point on the slider's track that shows `value`.
Vec2 sliderPointFor(const Slider& slider, float value);

}  // namespace ud
