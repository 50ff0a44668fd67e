// Where to fly next. The next target is the nearest live ring, checkpoint
// or mission trigger (pad, cage, fire) to the helicopter. While it is in the
// camera's view a marker sits on it; off screen (or behind the camera) an
// arrow at the screen's edge points toward it. Both carry the distance.
//
// The component's object sits on the canvas without a rect, so its children
// are placed in canvas units from the canvas's centre.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/math/Math.h"

namespace ud {
class Camera;
class Image;
class Text;
}  // namespace ud

class TargetMarker : public ud::Component {
  UD_COMPONENT(TargetMarker)

  ud::Ref<ud::Camera> camera;  // the camera the player looks through
  ud::ObjectRef marker;        // shown on the target in view
  ud::Ref<ud::Image> arrow;    // shown at the edge otherwise
  ud::Ref<ud::Text> distance;  // "123 m", under the marker or the arrow
  float edgeMargin = 110.0f;   // canvas units between the arrow and the top or bottom edge
  float sideMargin = 110.0f;   // ... and the left or right edge (clear of the flight controls)
  // Runtime, for the driver and tests: the target followed (empty: none)
  // and whether it is in view.
  ud::ObjectRef target;
  bool inView = false;

  void onLateFrame() override;

  static void describe(ud::ClassBuilder<TargetMarker>& c);

  // Where a world point lands on a canvas of `canvasSize` units filmed by a
  // camera at `camPos`, `camRot` with a vertical field of view of `fovDeg`:
  // the canvas point, and whether it lies inside the canvas in front.
  struct Projection {
    ud::Vec2 point{0.0f};
    bool inFront = false;
    bool onCanvas = false;
  };
  static Projection project(ud::Vec3 world, ud::Vec3 camPos, ud::Quat camRot, float fovDeg,
                            ud::Vec2 canvasSize);
  // The point on the rect inset by `margin` (left and right, top and bottom)
  // from the canvas's edges toward `direction` from its centre.
  static ud::Vec2 edgePoint(ud::Vec2 direction, ud::Vec2 canvasSize, ud::Vec2 margin);

 private:
  void hide();
};
