// The chase camera: once told to follow, eases its position onto a target
// marker and turns to look along the marker's heading, level with the
// horizon. Runs in the physics step, like the helicopter it follows.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

class FollowTargetCamera : public ud::Component {
  UD_COMPONENT(FollowTargetCamera)

  static inline ud::Single<FollowTargetCamera> Instance{"FollowTargetCamera.Instance"};
  ud::ObjectRef Target;
  float PositionFolowForce = 5.0f;  // per second
  float RotationFolowForce = 5.0f;  // per second
  bool StartFollow = false;

  void onCreated() override;
  void onPhysics() override;

  static void describe(ud::ClassBuilder<FollowTargetCamera>& c);
};
