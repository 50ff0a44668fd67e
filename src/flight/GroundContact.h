// The ground under an aircraft that falls. The platform's physics reports
// trigger contacts only and has no solid collisions, so a body whose gravity
// is on (after a stall, or on the runway once the aircraft has braked to a
// stop) would drop through the runway for ever. Placed on the aircraft's
// object, next to its Rigidbody, this keeps the object's world height at or
// above `groundHeight` and stops the body's fall there, as the runway's
// surface would. It runs after everything else of the frame, so the frame is
// drawn with the aircraft on the ground; moves of the next frame start from
// there.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"

class GroundContact : public ud::Component {
  UD_COMPONENT(GroundContact)

  float groundHeight = 2.0f;  // the object's height when it rests on the ground

  void onLateFrame() override;

  static void describe(ud::ClassBuilder<GroundContact>& c);
};
