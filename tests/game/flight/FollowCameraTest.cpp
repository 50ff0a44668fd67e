// The chase camera: easing onto the target's position and level heading.
#include <glm/geometric.hpp>

#include "../core/GameFixture.h"
#include "platform/math/Math.h"

namespace gametest {
namespace {

// A target and a camera, both at the origin unless a test moves them. The camera does not follow
// until StartFollow is set.
class FollowCameraTest : public GameTest {
 protected:
  FollowCameraTest() {
    target = &object("Target");
    cam = &object("Camera").addComponent<FollowTargetCamera>();
    cam->Target = target;
  }
  ud::GameObject& camObject() { return cam->gameObject(); }
  // Angle in degrees between the camera's rotation and `q`.
  float angleTo(ud::Quat q) {
    // The angle between two rotations is twice the arc cosine of their dot product. The absolute
    // value is needed because q and -q are the same rotation, and the cap at 1 because rounding
    // just above it would make acos return NaN.
    const float d = std::min(1.0f, std::abs(glm::dot(camObject().rotation(), q)));
    return 2.0f * std::acos(d) * ud::kRad2Deg;
  }

  ud::GameObject* target = nullptr;
  FollowTargetCamera* cam = nullptr;
};

TEST_F(FollowCameraTest, StaysPutUntilToldToFollow) {
  target->setPosition(ud::Vec3(10.0f, 0.0f, 0.0f));
  go();
  step(10);
  EXPECT_EQ(camObject().position(), ud::Vec3(0.0f));
  EXPECT_EQ(FollowTargetCamera::Instance.get(), cam);
}

TEST_F(FollowCameraTest, EachStepClosesATenthOfTheDistanceAndOfTheAngle) {
  target->setPositionAndRotation(ud::Vec3(10.0f, 0.0f, 0.0f),
                                 ud::fromEuler(ud::Vec3(0.0f, 90.0f, 0.0f)));
  go();
  cam->StartFollow = true;
  step();
  EXPECT_NEAR(camObject().position().x, 1.0f, 1e-5f);
  EXPECT_NEAR(angleTo(ud::fromEuler(ud::Vec3(0.0f, 90.0f, 0.0f))), 81.0f, 1e-2f);
  step();
  EXPECT_NEAR(camObject().position().x, 1.9f, 1e-5f);
  EXPECT_NEAR(angleTo(ud::fromEuler(ud::Vec3(0.0f, 90.0f, 0.0f))), 72.9f, 1e-2f);
}

TEST_F(FollowCameraTest, AStepOfAFifthOfASecondSnapsOntoTheTarget) {
  target->setPositionAndRotation(ud::Vec3(10.0f, 4.0f, -3.0f),
                                 ud::fromEuler(ud::Vec3(0.0f, 120.0f, 0.0f)));
  go();
  cam->StartFollow = true;
  engine().frame(0.2);  // outside a physics step the step time reads the frame's 0.2 s
  ASSERT_NEAR(ud::time().delta, 0.2, 1e-9);
  // At 0.2 s the share closed in one step reaches the whole distance, so this single call must
  // land exactly on the target.
  cam->onPhysics();
  EXPECT_EQ(camObject().position(), ud::Vec3(10.0f, 4.0f, -3.0f));
  EXPECT_NEAR(angleTo(ud::fromEuler(ud::Vec3(0.0f, 120.0f, 0.0f))), 0.0f, 1e-2f);
}

TEST_F(FollowCameraTest, KeepsTheViewLevelWhateverTheTargetsPitchAndBank) {
  target->setRotation(ud::fromEuler(ud::Vec3(30.0f, 45.0f, 20.0f)));
  go();
  cam->StartFollow = true;
  // After 300 steps 0.9 to the power of 300 of the angle is left, practically nothing, so only the
  // heading of 45 degrees should remain.
  step(300);
  EXPECT_NEAR(angleTo(ud::fromEuler(ud::Vec3(0.0f, 45.0f, 0.0f))), 0.0f, 1e-2f);
}

// Looking straight down, the target's forward direction has no level part and gives no heading.
// The camera then turns to world forward, although both started with a yaw of 90.
TEST_F(FollowCameraTest, ATargetLookingStraightDownTurnsItToWorldForward) {
  camObject().setRotation(ud::fromEuler(ud::Vec3(0.0f, 90.0f, 0.0f)));
  target->setRotation(ud::fromEuler(ud::Vec3(90.0f, 90.0f, 0.0f)));
  go();
  cam->StartFollow = true;
  step(300);
  EXPECT_NEAR(angleTo(ud::identityQuat()), 0.0f, 1e-2f);
}

TEST_F(FollowCameraTest, ANewTargetIsGlidedToNotCutTo) {
  ud::GameObject& other = object("Other");
  other.setPosition(ud::Vec3(0.0f, 0.0f, 100.0f));
  go();
  cam->StartFollow = true;
  step(5);
  cam->Target = &other;
  step();
  // The first target sat at the origin, so the camera starts the switch from z 0 and covers a
  // tenth of 100 in one step.
  EXPECT_NEAR(camObject().position().z, 10.0f, 1e-4f);
}

}  // namespace
}  // namespace gametest
