// Collection missions and the helicopter's trigger zone: items flown
// through, icons counted on arrival, the last item revealed, the finish, and
// the tutorial hand-over; landing pads and the tutorial's stopper.
#include "core/GameManager.h"
#include "core/HeliManager.h"
#include "core/Preferences.h"
#include "core/SoundManager.h"
#include "flight/FollowTargetCamera.h"
#include "flight/TolvikHelicopter.h"
#include "flight/UIController.h"
#include "missions/CollideTrigger.h"
#include "missions/HeliTrigger.h"
#include "missions/IdleVictim.h"
#include "missions/PickManager.h"
#include "missions/Pickable.h"
#include "missions/PickableAnim.h"
#include "missions/PickableCounter.h"
#include "missions/Stopper.h"
#include "missions/Tutorial.h"
#include "platform/audio/Audio.h"
#include "platform/media/Animation.h"
#include "platform/media/Visuals.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "ui/Fader.h"

#include "ComponentTestUtil.h"

namespace comptest {
namespace {

// Builds a small level around a helicopter with a trigger zone and drives it by placing the
// helicopter on things and running frames. A pickup sends an icon to the counter; its arrival, not
// the contact, raises the count, reveals the last item when one remains, and on the full count
// starts the finish or hands over to the tutorial. The level's single instances must exist before
// level() or pad() runs its first frame, since the mission code reaches them there. Tests time
// each step from now() just after the contact frame.
class MissionZoneTest : public ComponentTest {
 protected:
  static constexpr double dt = 0.02;
  MissionZoneTest() {
    // With one physics step in each frame, a contact falls in the very frame after a move, so
    // now() then gives its time and later delays can be checked to a single frame.
    frameLength = dt;
    // Pick icons come from a template: an object with a PickableAnim.
    engine().setLoaders(nullptr,
                        [](ud::Engine& e, const std::string& name,
                           ud::GameObject* parent) -> ud::Result<ud::GameObject*> {
                          // Wreck is what the destroyed helicopter leaves behind, PickIcon the
                          // flying icon. A request for another name fails, so a wrong template
                          // name does not pass unnoticed.
                          if (name == "Wreck") return &e.createObject("Wreck(Clone)", parent);
                          if (name != "PickIcon") return ud::fail("no template");
                          ud::GameObject& icon = e.createObject("PickIcon(Clone)", parent);
                          icon.addComponent<PickableAnim>();
                          return &icon;
                        });
    // Made through built(), so the wreck's template name is in place before the components are
    // created.
    heli = &built("Heli", [&](ud::GameObject& o) {
      o.addComponent<ud::Rigidbody>();
      o.addComponent<ud::BoxCollider>().isTrigger = true;
      o.addComponent<CollideTrigger>();
      o.addComponent<ud::AudioSource>();
      model = &o.addComponent<TolvikHelicopter>();
      model->DestructionHeli = ud::TemplateName{"Wreck"};
    });
    HeliManager& spawner = add<HeliManager>("HeliManager");
    spawner.CurrentHeli = heli;
    spawner.RevivePosition = &object("Revive");
    // Switched off before the first frame, so its start step does not run, while its Instance can
    // still be used for the current helicopter and the revive point.
    spawner.setEnabled(false);
    referee = &add<GameManager>("GameManager");
    referee->pnGamePlay = &object("pnGamePlay");
    referee->setEnabled(false);
    SoundManager& sounds = add<SoundManager>("SoundManager");
    sounds.Speaker = &sounds.gameObject().addComponent<ud::AudioSource>();
    ui = &add<UIController>("UIController");
    ui->HeliControlsUI = &object("HeliControls");
    ui->Throttle = &object("Throttle").addComponent<ud::Slider>();
    // Starts at full throttle, so that the drop to 0 at the finish or on a landing pad can be
    // seen.
    ui->Throttle->setValue(1.0f);
    camera = &add<FollowTargetCamera>("Camera");
    camera->Target = heli;
    Fader& fader = add<Fader>("Fader");
    fader.FadeImg = &hiddenObject("FadeImg", &fader.gameObject()).addComponent<ud::Image>();

    picks = &add<PickManager>("PickManager");
    picks->PickToWinText = &object("PickToWin").addComponent<ud::Text>();
    picks->PickedText = &object("Picked").addComponent<ud::Text>();
    canvas = &object("Canvas");
    counterPlace = &object("Counter", canvas);
    counterPlace->setPosition({800.0f, 500.0f, 0.0f});
    finish = &hiddenObject("Finish");
    // 1 means the tutorial is done, so the ordinary finish applies; the hand-over test sets 0
    // before it builds its level.
    setTutorialFlag(1);
  }
  void setTutorialFlag(int v) {
    Preferences::Instance()._Tutorial = v;
    // Saved as well as set, so the stored value agrees with the one in memory.
    Preferences::Instance().Save();
  }

  // A level's content with `n` items along +z, hidden until shown.
  PickableCounter& level(int n, bool withRenderObj = false) {
    // The content stays inactive while it is filled, so the counter's start step finds the finish
    // and the full item list in place.
    ud::GameObject& content = hiddenObject("Level");
    PickableCounter& counter = content.addComponent<PickableCounter>();
    counter.FinishTarget = finish;
    for (int i = 0; i < n; ++i) {
      ud::GameObject& item = built(
          "Ring" + std::to_string(i),
          [&](ud::GameObject& o) {
            o.setTag("Pickable");
            // Items stand at z = 50, 100, 150 and so on, away from the helicopter's start at the
            // origin, so nothing is picked up before a test moves it.
            o.setPosition({0.0f, 0.0f, 50.0f * static_cast<float>(i + 1)});
            o.addComponent<ud::BoxCollider>().isTrigger = true;
            o.addComponent<ud::MeshRenderer>();
            Pickable& p = o.addComponent<Pickable>();
            p.PrefabObj = ud::TemplateName{"PickIcon"};
            p.Canva = canvas;
            p.AnimPos = counterPlace;
            // Without this the item has no visual of its own, and a pickup switches off its
            // MeshRenderer instead.
            if (withRenderObj) p.RenderObj = &object("Visual", &o);
          },
          &content);
      items.push_back(&item);
      counter.Pickables.push_back(&item);
    }
    content.setActive(true);
    // Runs the counter's start step, which sets the goal text and hides the last item.
    frame();
    return counter;
  }
  // Moves the helicopter onto item i; the contact comes in the next frame.
  void flyThrough(std::size_t i) {
    heli->setPosition(itemPosition(i));
    frame();
  }
  ud::Vec3 itemPosition(std::size_t i) const {
    // Worked out with the same formula as in level() instead of read from the item, because a
    // picked item is destroyed and its pointer must not be used afterwards. Keep the two in step.
    return {0.0f, 0.0f, 50.0f * static_cast<float>(i + 1)};
  }
  std::string counterText() const {
    // Goal first, then the number picked: "5/0" at the start of a level with five items.
    return picks->PickToWinText->text + "/" + picks->PickedText->text;
  }

  ud::GameObject* heli = nullptr;
  TolvikHelicopter* model = nullptr;
  GameManager* referee = nullptr;
  UIController* ui = nullptr;
  FollowTargetCamera* camera = nullptr;
  PickManager* picks = nullptr;
  ud::GameObject* canvas = nullptr;
  ud::GameObject* counterPlace = nullptr;
  ud::GameObject* finish = nullptr;
  std::vector<ud::GameObject*> items;
};

TEST_F(MissionZoneTest, FiveItemsAreCountedOnArrivalAndTheLastRevealedWhenOneRemains) {
  level(5);
  EXPECT_EQ(counterText(), "5/0");
  EXPECT_FALSE(items[4]->activeSelf());
  for (std::size_t i = 0; i < 4; ++i) {
    flyThrough(i);
    // The two children are the counter's place and the one icon in flight. The loop waits for each
    // arrival before the next pickup, so there are never two icons here.
    EXPECT_EQ(canvas->childCount(), 2u) << "the icon flies under the canvas";
    double contact = now();
    EXPECT_EQ(picks->PickedText->text, std::to_string(i));
    // The icon needs 0.5 s, which is 25 frames of 0.02 s. The count must be unchanged after 24 of
    // them and go up on the next.
    runUntil(contact + 0.5 - dt);
    EXPECT_EQ(picks->PickedText->text, std::to_string(i));
    frame();
    EXPECT_EQ(picks->PickedText->text, std::to_string(i + 1));
    // With five items the last one appears on the fourth arrival, not on the fourth contact, so it
    // cannot be picked up before then.
    EXPECT_EQ(items[4]->activeSelf(), i == 3);
  }
  EXPECT_EQ(canvas->childCount(), 1u);  // every icon removed itself
  flyThrough(4);
  runUntil(now() + 0.5);
  EXPECT_EQ(counterText(), "5/5");
  EXPECT_TRUE(finish->activeSelf());
  // The full count shows the finish, turns the camera from the helicopter to it and cuts the
  // throttle, all by the time the last icon lands.
  EXPECT_EQ(camera->Target.get(), finish);
  EXPECT_FLOAT_EQ(ui->Throttle->value(), 0.0f);
  // The 5 s to completion run from the last arrival, not from the last contact half a second
  // earlier.
  double allIn = now();
  runUntil(allIn + 5.0 - dt);
  EXPECT_FALSE(referee->isCompleted);
  frame();
  EXPECT_TRUE(referee->isCompleted);
}

TEST_F(MissionZoneTest, TwoItemsPickedCloseTogetherBothCount) {
  level(3);
  flyThrough(0);
  // The second contact comes 0.22 s after the first, while the first icon is still in flight. The
  // arrivals fall at 0.5 s and 0.72 s, and the check at 0.82 s sees both.
  runUntil(now() + 0.2);
  flyThrough(1);
  runUntil(now() + 0.6);
  EXPECT_EQ(picks->PickedText->text, "2");
  EXPECT_TRUE(items[2]->activeSelf());
}

TEST_F(MissionZoneTest, APickupSwitchesOffTheItemAndSavesTheRevivePoint) {
  level(3);
  heli->setRotation(ud::fromEuler({0.0f, 90.0f, 0.0f}));
  // A checked reference turns empty once its object is destroyed, where the raw pointer in items
  // would dangle.
  ud::ObjectRef item = items[0];  // the item is destroyed at the end of the frame
  flyThrough(0);
  EXPECT_FALSE(item);
  ud::GameObject& revive = *HeliManager::Instance->RevivePosition;
  // The revive point takes the place of the pickup and also the helicopter's heading, here 90
  // degrees.
  EXPECT_EQ(revive.position(), itemPosition(0));
  EXPECT_NEAR(revive.eulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(MissionZoneTest, AnItemWithoutItsOwnVisualSwitchesOffItsRenderer) {
  level(3);
  ud::MeshRenderer* renderer = items[0]->getComponent<ud::MeshRenderer>();
  // Called directly, with no frame after it: the item is destroyed only at the end of a frame, so
  // its components can still be examined here.
  items[0]->getComponent<Pickable>()->PickIt();
  EXPECT_FALSE(renderer->enabled());
  EXPECT_FALSE(items[0]->getComponent<ud::BoxCollider>()->enabled());
}

TEST_F(MissionZoneTest, AnItemWithAVisualHidesIt) {
  level(3, true);
  ud::GameObject* visual = items[0]->findChild("Visual");
  items[0]->getComponent<Pickable>()->PickIt();
  EXPECT_FALSE(visual->activeSelf());
  // With a visual of its own the item hides only that and leaves its renderer alone.
  EXPECT_TRUE(items[0]->getComponent<ud::MeshRenderer>()->enabled());
}

// The only item is also the last, so it is hidden at the start, and no icon arrives to trigger the
// reveal.
TEST_F(MissionZoneTest, ASingleItemIsHiddenForGood) {
  level(1);
  EXPECT_EQ(counterText(), "1/0");
  EXPECT_FALSE(items[0]->activeSelf());
  runUntil(now() + 2.0);
  EXPECT_FALSE(items[0]->activeSelf());
}

TEST_F(MissionZoneTest, NoPickupWhileTheLevelIsPausedOrOver) {
  level(3);
  // Each of the three states blocks a pickup by itself. The helicopter changes items between the
  // checks, so each one tests a contact that has just begun.
  referee->isPaused = true;
  flyThrough(0);
  referee->isPaused = false;
  referee->isOver = true;
  flyThrough(1);
  // Only the counter's place is there, so no icon was created.
  EXPECT_EQ(canvas->childCount(), 1u);
  EXPECT_FALSE(items[0]->markedForDestroy());
  EXPECT_FALSE(items[1]->markedForDestroy());
  referee->isOver = false;
  model->isDestroyed = true;
  flyThrough(0);
  EXPECT_FALSE(items[0]->markedForDestroy());
}

TEST_F(MissionZoneTest, GroundAndBuildingsDestroyTheHelicopterOnlyWhileTheLevelIsLive) {
  for (const char* tag : {"Ground", "Building"})
    built(tag, [&](ud::GameObject& o) {
      o.setTag(tag);
      // Both boxes lie 100 below the start, the ground at z = 0 and the building at z = 300, so
      // the helicopter touches one only when a test puts it there.
      o.setPosition({0.0f, -100.0f, tag[0] == 'G' ? 0.0f : 300.0f});
      o.addComponent<ud::BoxCollider>().size = ud::Vec3(20.0f);
    });
  referee->isPaused = true;
  heli->setPosition({0.0f, -100.0f, 300.0f});  // into the building while paused
  frame();
  EXPECT_FALSE(model->isDestroyed);
  referee->isPaused = false;
  referee->isCompleted = true;
  // Besides testing completion, this move takes the helicopter out of the building, so its return
  // below is a new contact.
  heli->setPosition({0.0f, -100.0f, 0.0f});  // onto the ground just after completion
  frame();
  EXPECT_FALSE(model->isDestroyed);
  EXPECT_FALSE(logged("Collided By Heli"));
  referee->isCompleted = false;
  heli->setPosition({0.0f, -100.0f, 300.0f});
  frame();
  EXPECT_TRUE(model->isDestroyed);
  EXPECT_FALSE(heli->activeSelf());
  // Counted exactly, because a crash must be handled once; the two blocked contacts before it
  // logged nothing.
  EXPECT_EQ(logCount("Collided By Heli"), 1);
  EXPECT_EQ(logCount(" Heli Helicopter Destroyed is True"), 1);
  EXPECT_EQ(errorText(), "");
}

TEST_F(MissionZoneTest, WhileTheTutorialRunsTheLastArrivalHandsOverToIt) {
  Tutorial& tut = hiddenObject("Tutorial").addComponent<Tutorial>();
  tut.LeftBtn = &hiddenObject("Left");
  tut.RightBtn = &hiddenObject("Right");
  tut.LeftBtn_Fake = &object("LeftFake");
  tut.RightBtn_Fake = &object("RightFake");
  picks->Tut = &tut;
  // 0 marks the tutorial as still running, which is what sends the last arrival to it instead of
  // to the finish.
  setTutorialFlag(0);
  level(2);
  flyThrough(0);
  runUntil(now() + 0.5);
  flyThrough(1);
  runUntil(now() + 0.5);
  EXPECT_EQ(picks->PickedText->text, "2");
  EXPECT_FALSE(finish->activeSelf());  // no camera move, no finish
  EXPECT_EQ(camera->Target.get(), heli);
  EXPECT_EQ(Preferences::Instance().Tutorial(), 1);
  // The tutorial is recorded as done in the store too, not just in memory, so the next run does
  // not repeat it.
  EXPECT_EQ(engine().store().getInt("tutorial"), 1);
  EXPECT_TRUE(tut.LeftBtn->activeSelf());
  // The real steering buttons take the place of the fake ones that stood in during the tutorial.
  EXPECT_FALSE(tut.RightBtn_Fake->activeSelf());
  model->setEnabled(false);  // flag only: no flight model in this level
  // Set by hand so that its return to false shows the tutorial's end stopping the helicopter, 2 s
  // after the last arrival instead of the usual 5 s to completion.
  model->isStart = true;
  double allIn = now();
  runUntil(allIn + 2.0);
  EXPECT_FALSE(model->isStart);
  EXPECT_TRUE(referee->isCompleted);
}

TEST_F(MissionZoneTest, AnEmptyItemListSetsNoGoal) {
  // A mark that would be overwritten if the counter set a goal of 0.
  picks->PickToWinText->text = "-";
  level(0);
  EXPECT_EQ(picks->PickToWinText->text, "-");
  EXPECT_EQ(errorText(), "");
}

// A landing pad ahead of the helicopter.
class LandingPadTest : public MissionZoneTest {
 protected:
  // Builds a pad at z = 100. Its fields are filled in after the object is built but before the
  // frame that runs its start step. The parking place lies 5 to the side and 5 further on, turned
  // half round, so that being set down there differs from the point of touch.
  HeliTrigger& pad(bool completeOnReach) {
    HeliTrigger* trigger = nullptr;
    built("Pad", [&](ud::GameObject& o) {
      o.setTag("HeliTrigger");
      o.setPosition({0.0f, 0.0f, 100.0f});
      o.addComponent<ud::BoxCollider>().isTrigger = true;
      trigger = &o.addComponent<HeliTrigger>();
    });
    trigger->Renderer = &object("Marker", &trigger->gameObject());
    trigger->Pos = &object("ParkHere");
    trigger->Pos->setPosition({5.0f, 0.0f, 105.0f});
    trigger->Pos->setRotation(ud::fromEuler({0.0f, 180.0f, 0.0f}));
    trigger->NextTaskGenerator = &hiddenObject("NextTask");
    trigger->CompleteOnReach = completeOnReach;
    frame();
    return *trigger;
  }
  // Puts the helicopter on the pad and returns the game time of the contact, from which the tests
  // measure the pad's delays.
  double land() {
    model->setEnabled(false);  // flag only: no flight model in this level
    model->isStart = true;
    heli->setPosition({0.0f, 0.0f, 100.0f});
    frame();
    return now();
  }
};

TEST_F(LandingPadTest, APadThatCompletesDoesSoTwoSecondsAfterTheContact) {
  HeliTrigger& p = pad(true);
  double contact = land();
  EXPECT_FALSE(p.Renderer->activeSelf());
  EXPECT_FALSE(model->isStart);
  EXPECT_FLOAT_EQ(ui->Throttle->value(), 0.0f);
  EXPECT_TRUE(Fader::Instance->FadeImg->gameObject().activeSelf());
  // The helicopter stays where it touched until the fade covers the screen at 1 s, so the player
  // does not see it jump.
  runUntil(contact + 1.0 - dt);
  EXPECT_EQ(heli->position(), ud::Vec3(0.0f, 0.0f, 100.0f));
  frame();
  EXPECT_EQ(heli->position(), p.Pos->position());  // set down at full cover
  runUntil(contact + 2.0 - dt);
  EXPECT_FALSE(referee->isCompleted);
  frame();
  EXPECT_TRUE(referee->isCompleted);
  // Completing and showing the next task exclude each other; CompleteOnReach picks one.
  EXPECT_FALSE(p.NextTaskGenerator->activeSelf());
}

TEST_F(LandingPadTest, APadThatGoesOnShowsTheNextTaskAndFiresOnce) {
  HeliTrigger& p = pad(false);
  double contact = land();
  runUntil(contact + 2.0);
  EXPECT_TRUE(p.NextTaskGenerator->activeSelf());
  EXPECT_FALSE(referee->isCompleted);
  // Hidden again by hand, so that a second firing would show up as the task reappearing.
  p.NextTaskGenerator->setActive(false);
  // The helicopter has to leave the pad first, or landing again would not be a new contact.
  heli->setPosition({0.0f, 0.0f, 0.0f});
  frame();
  land();
  // 3 s is longer than the 2 s the pad takes, so a second firing would have taken effect by now.
  runUntil(now() + 3.0);
  EXPECT_FALSE(p.NextTaskGenerator->activeSelf());
  EXPECT_EQ(errorText(), "");
}

TEST_F(MissionZoneTest, TheStopperShowsTheClimbHintOnce) {
  Tutorial& tut = hiddenObject("Tutorial").addComponent<Tutorial>();
  tut.UpDownPointer = &hiddenObject("UpDownPointer");
  tut.UpDownSlider = &object("UpDown").addComponent<ud::Slider>();
  // Locked beforehand, so the test can see the stopper unlock the climb slider.
  tut.UpDownSlider->interactable = false;
  Stopper* stopper = nullptr;
  built("Stopper", [&](ud::GameObject& o) {
    o.setTag("Stopper");
    o.setPosition({0.0f, 0.0f, 30.0f});
    o.addComponent<ud::BoxCollider>().isTrigger = true;
    stopper = &o.addComponent<Stopper>();
  });
  stopper->Tut = &tut;
  heli->setPosition({0.0f, 0.0f, 30.0f});
  frames(2);
  EXPECT_TRUE(tut.UpDownPointer->activeSelf());
  EXPECT_TRUE(tut.UpDownSlider->interactable);
  // The stopper switches off its own collider, which is what keeps the hint from being shown a
  // second time.
  EXPECT_FALSE(stopper->gameObject().getComponent<ud::BoxCollider>()->enabled());
  runUntil(now() + 2.0);
  EXPECT_FALSE(tut.UpDownPointer->activeSelf());
}

TEST_F(MissionZoneTest, AVictimSettlesInTheZoneAndRidesWithItsParent) {
  // The zone sits in a cage under the helicopter, so it moves with it, and whatever is attached to
  // the cage does too.
  ud::GameObject& cage = object("Cage", heli);
  built(
      "VictimZone",
      [](ud::GameObject& o) {
        o.addComponent<ud::BoxCollider>().isTrigger = true;
        o.addComponent<IdleVictim>();
      },
      &cage);
  ud::GameObject& victim = built("Victim", [](ud::GameObject& o) {
    o.setTag("Victim");
    o.setPosition({0.0f, 0.0f, 20.0f});
    o.addComponent<ud::BoxCollider>();
    ud::Animator& a = o.addComponent<ud::Animator>();
    ud::AnimatorState idle, run;
    run.name = "Run";
    idle.name = "Idle";
    a.states = {run, idle};
    // The transition starts from "*", so the Idle trigger works whatever state the victim is in.
    a.transitions = {{"*", "Idle", "Idle"}};
  });
  // Stands in the same place with the same kind of collider, so only the tag can explain why it is
  // left behind.
  ud::GameObject& bystander = built("Bystander", [](ud::GameObject& o) {
    o.setTag("Untagged");
    o.setPosition({0.0f, 0.0f, 20.0f});
    o.addComponent<ud::BoxCollider>();
  });
  heli->setPosition({0.0f, 0.0f, 20.0f});
  // One frame brings the contact, and the animator takes its trigger at a later update, so a
  // single frame would be too few.
  frames(3);
  // The victim is attached to the zone's parent, not to the zone itself.
  EXPECT_EQ(victim.parent(), &cage);
  EXPECT_EQ(victim.getComponent<ud::Animator>()->currentState(), "Idle");
  EXPECT_EQ(bystander.parent(), nullptr);
  heli->setPosition({10.0f, 0.0f, 20.0f});
  // No frame runs after the move: the victim's world position follows from its new parent at once.
  EXPECT_EQ(victim.position(), ud::Vec3(10.0f, 0.0f, 20.0f));
  EXPECT_EQ(errorText(), "");
}

}  // namespace
}  // namespace comptest
