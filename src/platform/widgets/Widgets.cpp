/*
 * Registers the widget classes by asking for each one's class info, and answers position queries
 * on the default canvas, so the helpers do not follow the live screen's size, insets or banner.
 */
#include "platform/widgets/Widgets.h"

#include "platform/core/GameObject.h"

namespace ud {

void registerWidgetClasses() {
  classInfoOf<Canvas>();
  classInfoOf<Rect>();
  classInfoOf<Image>();
  classInfoOf<Text>();
  classInfoOf<Button>();
  classInfoOf<Slider>();
  classInfoOf<KeyControl>();
}

std::optional<Vec2> widgetCenter(const GameObject& object) {
  if (!object.activeInHierarchy() || object.markedForDestroy()) return std::nullopt;
  auto r = canvasRectOf(object);
  if (!r) return std::nullopt;
  return r->center;
}

GameObject* hitTest(const Engine& engine, Vec2 canvasPoint) {
  return pickWidget(engine, canvasPoint).receiver();
}

Vec2 sliderPointFor(const Slider& slider, float value) {
  return slider.pointFor(value);
}

}  // namespace ud
