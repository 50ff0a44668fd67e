/*
 * Picks the nearest live target each late frame and places the marker, arrow and distance text for
 * it. Distance is measured from the helicopter, but the place on the canvas comes from the camera
 * through project, whose result decides between marker and arrow. When the point is off the
 * canvas, edgePoint turns the same result into a place along the border. If the helicopter, an
 * active camera or a target is lacking, hide clears both the widgets and the published state.
 */
#include "missions/TargetMarker.h"

#include <cmath>
#include <limits>
#include <string>

#include "flight/TolvikHelicopter.h"
#include "missions/Checkpoint.h"
#include "missions/HeliTrigger.h"
#include "missions/Pickable.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/core/GameObject.h"
#include "platform/math/Text.h"
#include "platform/media/Visuals.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"

void TargetMarker::describe(ud::ClassBuilder<TargetMarker>& c) {
  c.field("camera", &TargetMarker::camera)
      .field("marker", &TargetMarker::marker)
      .field("arrow", &TargetMarker::arrow)
      .field("distance", &TargetMarker::distance)
      .field("edgeMargin", &TargetMarker::edgeMargin)
      .field("sideMargin", &TargetMarker::sideMargin)
      .field("target", &TargetMarker::target)
      .field("inView", &TargetMarker::inView);
}

// Turns the point into camera space, where +z is ahead, then divides by depth and the half-view
// tangent. With a 90 degree view, a 1000 x 500 canvas and local (1, 1, 2), t is 1 and aspect is 2,
// so the point is (125, 125).
TargetMarker::Projection TargetMarker::project(ud::Vec3 world, ud::Vec3 camPos, ud::Quat camRot,
                                               float fovDeg, ud::Vec2 canvasSize) {
  const ud::Vec3 local = glm::inverse(camRot) * (world - camPos);
  const float t = std::tan(glm::radians(fovDeg) * 0.5f);
  const float aspect = canvasSize.x / canvasSize.y;
  Projection p;
  p.inFront = local.z > 1e-3f;
  // The floor keeps the division below finite for a point level with the camera or behind it.
  const float z = p.inFront ? local.z : 1e-3f;
  p.point = {local.x / (z * t * aspect) * canvasSize.x * 0.5f,
             local.y / (z * t) * canvasSize.y * 0.5f};
  if (!p.inFront) p.point = {local.x, local.y};  // only its direction means anything
  p.onCanvas = p.inFront && std::abs(p.point.x) <= canvasSize.x * 0.5f &&
               std::abs(p.point.y) <= canvasSize.y * 0.5f;
  return p;
}

// Stretches or shrinks the direction until it meets the first side of the inset rect. For a 1000 x
// 600 canvas with margins of 100, half is (400, 200); direction (800, 100) gives k = 0.5 and the
// point (400, 50).
ud::Vec2 TargetMarker::edgePoint(ud::Vec2 direction, ud::Vec2 canvasSize, ud::Vec2 margin) {
  const ud::Vec2 half = glm::max(canvasSize * 0.5f - margin, ud::Vec2(1.0f));
  if (glm::length(direction) < 1e-6f) return {0.0f, -half.y};  // straight behind: below
  // A zero component gets the largest float, so that axis never limits k; both being zero was
  // handled above.
  const float k = std::min(
      direction.x != 0.0f ? half.x / std::abs(direction.x) : std::numeric_limits<float>::max(),
      direction.y != 0.0f ? half.y / std::abs(direction.y) : std::numeric_limits<float>::max());
  return direction * k;
}

void TargetMarker::hide() {
  marker->setActive(false);
  arrow->gameObject().setActive(false);
  distance->gameObject().setActive(false);
  target = ud::ObjectRef();
  inView = false;
}

void TargetMarker::onLateFrame() {
  const TolvikHelicopter* heli = TolvikHelicopter::Instance.get();
  const ud::Camera* cam = camera.get();
  if (!heli || !cam || !cam->isActiveAndEnabled()) return hide();
  const ud::Vec3 from = heli->gameObject().position();

  // The nearest live target of any kind.
  ud::GameObject* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  ud::Engine& e = ud::engine();
  // All kinds compete on one distance, and the strict comparison keeps the first one found on a
  // tie.
  for (const ud::ClassInfo* kind : {&ud::classInfoOf<Pickable>(), &ud::classInfoOf<Checkpoint>(),
                                    &ud::classInfoOf<HeliTrigger>()})
    for (ud::Component* c : e.liveOf(*kind)) {
      const float d = glm::length(c->gameObject().position() - from);
      if (d < bestDistance) {
        bestDistance = d;
        best = &c->gameObject();
      }
    }
  if (!best) return hide();
  target = ud::ObjectRef(best);

  const ud::AppState& app = e.app();
  const ud::Canvas* canvas = gameObject().getComponentInParent<ud::Canvas>();
  const ud::Vec2 size = ud::canvasSizeFor({app.screenWidth, app.screenHeight},
                                          canvas ? canvas->fit() : ud::CanvasFit{});
  const ud::GameObject& camObject = cam->gameObject();
  const Projection p =
      project(best->position(), camObject.position(), camObject.rotation(), cam->fieldOfView, size);
  inView = p.onCanvas;
  ud::Text& label = *distance;
  label.text = ud::toText(static_cast<std::int32_t>(std::lround(bestDistance))) + " m";
  label.gameObject().setActive(true);
  ud::Image& pointer = *arrow;
  if (inView) {
    // Over the target, but kept inside the margins the side arrow keeps, so
    // a target near the screen's side is not marked under a slider.
    const ud::Vec2 room = glm::max(size * 0.5f - ud::Vec2(sideMargin, edgeMargin), ud::Vec2(1.0f));
    // On a 1280 x 720 canvas with margins of 110, room is (530, 250), so a target at (600, -300)
    // is marked at (530, -250).
    const ud::Vec2 at = glm::clamp(p.point, -room, room);
    marker->setActive(true);
    marker->setLocalPosition(ud::Vec3(at, 0.0f));
    pointer.gameObject().setActive(false);
    label.gameObject().setLocalPosition(ud::Vec3(at + ud::Vec2(0.0f, -70.0f), 0.0f));
    return;
  }
  marker->setActive(false);
  const ud::Vec2 at = edgePoint(p.point, size, {sideMargin, edgeMargin});
  pointer.gameObject().setActive(true);
  pointer.gameObject().setLocalPosition(ud::Vec3(at, 0.0f));
  // Four arrows; the one nearest the direction.
  const ud::Vec2 d = p.point;
  // The larger component decides: (30, -80) gives arrow_down.
  pointer.sprite.name = std::abs(d.x) >= std::abs(d.y) ? (d.x > 0 ? "arrow_right" : "arrow_left")
                                                       : (d.y > 0 ? "arrow_up" : "arrow_down");
  // The distance sits on the screen's side of the arrow, beside it for a
  // side arrow (the text is wider than it is tall).
  const ud::Vec2 toward = glm::normalize(at);
  // The gap is 90 units straight above or below and grows to 135 straight to the side.
  const ud::Vec2 inward = -toward * (90.0f + 45.0f * std::abs(toward.x));
  label.gameObject().setLocalPosition(ud::Vec3(at + inward, 0.0f));
}

UD_REGISTER_COMPONENT(TargetMarker)
