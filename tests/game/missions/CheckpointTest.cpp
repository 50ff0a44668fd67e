// Checkpoint chains: the callback list, the controller's steps and the arrow.
#include "missions/CallbackList.h"
#include "missions/Checkpoint.h"
#include "missions/CheckpointController.h"
#include "missions/LookAtTargetController.h"

#include "ComponentTestUtil.h"

namespace comptest {
namespace {

// Checks the callback list on its own, then a whole chain of three checkpoints. Once passed, a
// checkpoint is hidden and loses its subscription, and the next one is shown and becomes the
// arrow's target. The chain tests wire the scene while the controller's object is switched off,
// call start() to run its start step, then move the body with flyTo(). In the first test an
// invocation runs over the list as it stood when it began, so changes made by a callback count
// from the next one: "ab", then "bc".
TEST(CallbackListTest, CallsInOrderOfSubscriptionOverTheListAsItWas) {
  CallbackList list;
  std::string calls;
  int a = 0, b = 0, c = 0;
  list.add({&a, "f"}, [&] {
    calls += "a";
    list.remove({&a, "f"});                      // leaves while the list is invoked
    list.add({&c, "f"}, [&] { calls += "c"; });  // joins for the next invocation
  });
  list.add({&b, "f"}, [&] { calls += "b"; });
  list.invoke();
  EXPECT_EQ(calls, "ab");
  calls.clear();
  list.invoke();
  EXPECT_EQ(calls, "bc");
}

// A key may be subscribed more than once. The first removal drops "2" and leaves "1g", the second
// drops "1", and the third finds nothing and returns false, while the same owner's "g" stays.
TEST(CallbackListTest, RemovingTakesTheLatestSubscriptionOfAKey) {
  CallbackList list;
  std::string calls;
  int owner = 0;
  list.add({&owner, "f"}, [&] { calls += "1"; });
  list.add({&owner, "g"}, [&] { calls += "g"; });
  list.add({&owner, "f"}, [&] { calls += "2"; });
  EXPECT_TRUE(list.remove({&owner, "f"}));
  list.invoke();
  EXPECT_EQ(calls, "1g");
  EXPECT_TRUE(list.remove({&owner, "f"}));
  EXPECT_FALSE(list.remove({&owner, "f"}));
  EXPECT_TRUE(list.contains({&owner, "g"}));
  EXPECT_EQ(list.size(), 1u);
}

// Three checkpoints along +x and a helicopter-like body with a trigger zone
// that the test moves through them.
class CheckpointChainTest : public ComponentTest {
 protected:
  CheckpointChainTest() {
    // Stays inactive until start(), so the controller's start step sees a list that is already
    // filled, or one that a test has cleared.
    controllerObject = &hiddenObject("Chain");
    controller = &controllerObject->addComponent<CheckpointController>();
    arrowObject = &object("Arrow");
    arrow = &arrowObject->addComponent<LookAtTargetController>();
    controller->Arrow = arrow;
    for (int i = 0; i < 3; ++i) {
      built("Checkpoint" + std::to_string(i), [&](ud::GameObject& o) {
        // Centres at x = 100, 200 and 300 with boxes 10 wide leave gaps of 90, so a body placed on
        // one checkpoint is clear of its neighbours.
        o.setPosition({100.0f * static_cast<float>(i + 1), 0.0f, 0.0f});
        o.addComponent<ud::BoxCollider>().size = ud::Vec3(10.0f);
        checkpoints.push_back(&o.addComponent<Checkpoint>());
        controller->CheckpointsList.push_back(checkpoints.back());
      });
    }
    heli = &built("Heli", [](ud::GameObject& o) {
      o.addComponent<ud::Rigidbody>();
      o.addComponent<ud::BoxCollider>().isTrigger = true;
    });
  }
  void start() {
    controllerObject->setActive(true);
    frame();
  }
  void flyTo(int i) {
    // The body is placed, not flown, so it touches nothing on the way. Two frames last 2/60 =
    // 0.033 s, longer than one 0.02 s physics step, so at least one step sees it in its new place.
    heli->setPosition(checkpoints[static_cast<std::size_t>(i)]->gameObject().position());
    frames(2);  // at 60 frames a second, not every frame has a physics step
  }
  std::vector<bool> shown() const {
    std::vector<bool> out;
    for (const Checkpoint* c : checkpoints) out.push_back(c->gameObject().activeSelf());
    return out;
  }

  ud::GameObject* controllerObject = nullptr;
  CheckpointController* controller = nullptr;
  ud::GameObject* arrowObject = nullptr;
  LookAtTargetController* arrow = nullptr;
  std::vector<Checkpoint*> checkpoints;
  ud::GameObject* heli = nullptr;
};

TEST_F(CheckpointChainTest, OnlyTheFirstIsShownAtStartAndTheArrowPointsAtIt) {
  start();
  EXPECT_EQ(shown(), std::vector<bool>({true, false, false}));
  EXPECT_EQ(controller->CheckpointId, 0);
  EXPECT_EQ(controller->CurrentCheckpoint.get(), checkpoints[0]);
  EXPECT_EQ(arrow->Target.get(), &checkpoints[0]->gameObject());
  // Only the current checkpoint carries the controller's subscription; it is gone again once that
  // checkpoint is passed.
  EXPECT_EQ(checkpoints[0]->CheckpointActivated.size(), 1u);
}

TEST_F(CheckpointChainTest, PassingEachShowsTheNextAndTheLastHidesItAndTheArrow) {
  start();
  flyTo(0);
  EXPECT_EQ(logCount("Activate"), 1);
  EXPECT_EQ(shown(), std::vector<bool>({false, true, false}));
  EXPECT_EQ(arrow->Target.get(), &checkpoints[1]->gameObject());
  EXPECT_TRUE(checkpoints[0]->CheckpointActivated.empty());
  flyTo(1);
  EXPECT_EQ(shown(), std::vector<bool>({false, false, true}));
  EXPECT_EQ(controller->CheckpointId, 2);
  flyTo(2);
  EXPECT_EQ(shown(), std::vector<bool>({false, false, false}));
  EXPECT_FALSE(arrowObject->activeSelf());
  // The id has moved one past the last index, so it must not be used to index the list after the
  // chain ends.
  EXPECT_EQ(controller->CheckpointId, 3);
  EXPECT_EQ(controller->CurrentCheckpoint.get(), checkpoints[2]);  // still names the last
  EXPECT_TRUE(checkpoints[2]->CheckpointActivated.empty());
  EXPECT_EQ(logCount("Activate"), 3);
  EXPECT_EQ(errorText(), "");
}

TEST_F(CheckpointChainTest, AHiddenCheckpointIsNotPassed) {
  start();
  flyTo(1);  // not yet current: hidden, so no contact
  EXPECT_EQ(logCount("Activate"), 0);
  EXPECT_EQ(controller->CheckpointId, 0);
}

TEST_F(CheckpointChainTest, AnEmptyListDoesNothing) {
  // Empties only the controller's list. The fixture keeps its own pointers, so shown() still
  // reports all three, and they stay visible because the controller hides only what it lists.
  controller->CheckpointsList.clear();
  start();
  EXPECT_EQ(shown(), std::vector<bool>({true, true, true}));
  EXPECT_FALSE(controller->CurrentCheckpoint);
  EXPECT_EQ(errorText(), "");
}

TEST_F(CheckpointChainTest, TheArrowTurnsAtOnceOrGradually) {
  start();
  // The arrow stands at the origin, so the checkpoint's position is also the direction to it.
  ud::Quat look = ud::lookRotation(checkpoints[0]->gameObject().position());
  arrow->smooth = false;
  frame();
  // A quaternion and its negative are the same rotation, hence the absolute value. A dot product
  // above 0.9999 means less than about 1.6 degrees apart.
  EXPECT_GT(std::abs(glm::dot(arrowObject->rotation(), look)), 0.9999f);

  // Undoes the snap above, so the gradual turn starts well away from its goal.
  arrowObject->setRotation(ud::identityQuat());
  arrow->smooth = true;
  frame();
  float afterOne = std::abs(glm::dot(arrowObject->rotation(), look));
  EXPECT_LT(afterOne, 0.9999f);  // 1/60 s x 6 of the way
  // Each frame leaves about 0.9 of the remaining turn, and 0.9 to the power 120 is about 0.000003,
  // so the arrow has practically arrived.
  frames(120);
  EXPECT_GT(std::abs(glm::dot(arrowObject->rotation(), look)), 0.9999f);
}

}  // namespace
}  // namespace comptest
