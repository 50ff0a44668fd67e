/*
 * Each physics step closes a share of the gap between this object's pose and the one Target asks
 * for, so the camera moves quickly when far off and settles gently; until StartFollow is set the
 * step does nothing.
 */
#include "flight/FollowTargetCamera.h"

#include <glm/geometric.hpp>

#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"

namespace {

// Below this horizontal length the target looks (all but) straight up or
// down and has no heading of its own to follow.
constexpr float kNoHeading = 1e-5f;

}  // namespace

void FollowTargetCamera::describe(ud::ClassBuilder<FollowTargetCamera>& c) {
  c.single(Instance);
  c.field("Target", &FollowTargetCamera::Target);
  c.field("PositionFolowForce", &FollowTargetCamera::PositionFolowForce);
  c.field("RotationFolowForce", &FollowTargetCamera::RotationFolowForce);
  c.field("StartFollow", &FollowTargetCamera::StartFollow);
}

void FollowTargetCamera::onCreated() {
  Instance.set(this);
}

void FollowTargetCamera::onPhysics() {
  if (!StartFollow) return;
  const ud::GameObject& target = *Target;
  const float dt = ud::deltaTime();

  // Dropping y and rescaling keeps the view level: a forward of (0, -0.6, 0.8) is left with length
  // 0.8 and becomes (0, 0, 1).
  ud::Vec3 heading = target.forward();
  heading.y = 0.0f;
  const float length = glm::length(heading);
  heading = length > kNoHeading ? heading / length : ud::Vec3(0.0f, 0.0f, 1.0f);

  ud::GameObject& self = gameObject();
  // A force of 5 with dt 0.02 covers 0.1 of the remaining gap in one step.
  const ud::Vec3 position = ud::lerp(self.position(), target.position(), PositionFolowForce * dt);
  const ud::Quat rotation = ud::slerp(self.rotation(), ud::lookRotation(heading, ud::Vec3(0, 1, 0)),
                                      RotationFolowForce * dt);
  self.setPositionAndRotation(position, rotation);
}

UD_REGISTER_COMPONENT(FollowTargetCamera)
