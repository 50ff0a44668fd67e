// Level openings, cutscenes and final tasks: their timelines, built on the
// level's single instances as a designer wires them.
#include "core/GameManager.h"
#include "core/HeliManager.h"
#include "flight/TolvikHelicopter.h"
#include "flight/UIController.h"
#include "missions/CutsceneMechanism.h"
#include "missions/Lev12CutsceneMechanism.h"
#include "missions/Level17LastTask.h"
#include "missions/Level18LastTask.h"
#include "missions/LevelStartMechanism.h"
#include "missions/RuntimeInstruction.h"
#include "platform/media/Animation.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"
#include "ui/Fader.h"

#include "ComponentTestUtil.h"

namespace comptest {
namespace {

// Plays each opening, cutscene and final task on a bare set of the level's single instances and
// checks when its steps take effect. A test creates the sequence hidden, fills in its fields,
// switches it on and runs one frame for its start step; now() after that frame is the zero point
// of its timeline. Exact delays are checked from both sides, one frame before the moment and on
// it. The sequences share the helicopter, its camera, the start button, the fader and the message
// box, so tests first set those they want to see change.
class CutsceneTest : public ComponentTest {
 protected:
  CutsceneTest() {
    heli = &built("Heli", [&](ud::GameObject& o) {
      model = &o.addComponent<TolvikHelicopter>();
      // These parts are set before the model is created. Cage and water start hidden, so a
      // sequence that shows them can be noticed.
      model->cage = &hiddenChild("Cage", o);
      model->CageDoor = &object("CageDoor", &o);
      model->waterParticles = &hiddenChild("Water", o);
    });
    // The spawner and the referee only lend their single instances here;
    // their own start steps belong to a whole level.
    HeliManager& spawner = add<HeliManager>("HeliManager");
    spawner.CurrentHeli = heli;
    spawner.setEnabled(false);
    heliCam = &object("HeliCam");
    GameManager& referee = add<GameManager>("GameManager");
    referee.HeliCam = heliCam;
    referee.setEnabled(false);
    ui = &add<UIController>("UIController");
    ui->HeliControlsUI = &object("HeliControls");
    startButton = &object("StartEngineBtn");
    ui->StartEngineBtn = startButton;
    Fader& fader = add<Fader>("Fader");
    ud::GameObject& fade = hiddenObject("FadeImg", &fader.gameObject());
    fader.FadeImg = &fade.addComponent<ud::Image>();
    RuntimeInstruction& box = add<RuntimeInstruction>("MessageBox");
    message = &object("Message", &box.gameObject()).addComponent<ud::Text>();
    box.messagetext = message;
    destination = &hiddenObject("Destination");
    // Runs the start steps of the shared parts now, so they are ready before a sequence uses them.
    frame();
  }
  // Called while the helicopter is being built, so unlike hiddenObject() it opens no build of its
  // own.
  ud::GameObject& hiddenChild(const std::string& name, ud::GameObject& parent) {
    ud::GameObject& o = object(name, &parent);
    o.setActive(false);
    return o;
  }
  // A cutscene object, hidden until the level shows it.
  template <class T>
  T& cutscene(const std::string& name) {
    // Being hidden holds back the start step, which leaves the test time to set the fields the
    // sequence reads.
    return hiddenObject(name).addComponent<T>();
  }
  ud::GameObject& victim(const std::string& name) {
    ud::GameObject& o = object(name);
    auto& animator = o.addComponent<ud::Animator>();
    ud::AnimatorState idle, run;
    idle.name = "Idle";
    run.name = "Run";
    animator.states = {idle, run};
    // The transition starts from "*", so the Run trigger works from whatever state the victim is
    // in.
    animator.transitions = {{"*", "Run", "Run"}};
    return o;
  }

  ud::GameObject* heli = nullptr;
  TolvikHelicopter* model = nullptr;
  ud::GameObject* heliCam = nullptr;
  UIController* ui = nullptr;
  ud::GameObject* startButton = nullptr;
  ud::Text* message = nullptr;
  ud::GameObject* destination = nullptr;
};

TEST_F(CutsceneTest, LevelStartHidesTheButtonAndCameraShowsTheCutsceneAndEquipsTheCageOnly) {
  auto& opening = cutscene<LevelStartMechanism>("Opening");
  ud::GameObject& scene = hiddenObject("Cutscene");
  opening.Cutscene = &scene;
  opening.isAttachCage = true;
  // Both are asked for on purpose: when both flags are set the cage wins and the water tank is not
  // attached.
  opening.isAttachWaterTank = true;
  opening.gameObject().setActive(true);
  frame();
  EXPECT_FALSE(startButton->activeSelf());
  EXPECT_FALSE(heliCam->activeSelf());
  EXPECT_TRUE(scene.activeSelf());
  double t0 = now();
  // The cage is attached 1 s after the start step, while the button, the camera and the cutscene
  // change at once.
  runUntil(t0 + 1.0 - kFrame);
  EXPECT_FALSE(model->isAttachCage);
  frame();
  EXPECT_TRUE(model->isAttachCage);
  EXPECT_FALSE(model->isAttachWaterTank);
  EXPECT_EQ(errorText(), "");
}

TEST_F(CutsceneTest, ABriefingHandsControlBackSixSecondsPlusItsDelayAfterItStarts) {
  auto& brief = cutscene<CutsceneMechanism>("Briefing");
  brief.message = "Go";
  brief.resetDelay = 2.0f;
  brief.DestPoint = destination;
  // Hidden by hand, as an opening would have left them, so that the briefing has something to hand
  // back.
  heliCam->setActive(false);
  startButton->setActive(false);
  brief.gameObject().setActive(true);
  frame();  // its start step: the sequence begins now
  double t0 = now();
  runUntil(t0 + 1.0);
  EXPECT_EQ(message->text, "G");  // the briefing is typed from 1 s
  // 6 s plus the resetDelay of 2 s gives 8 s. One frame earlier the screen is still covered and
  // control has not returned.
  runUntil(t0 + 8.0 - kFrame);
  EXPECT_FALSE(startButton->activeSelf());
  EXPECT_FALSE(destination->activeSelf());
  EXPECT_TRUE(Fader::Instance->FadeImg->gameObject().activeSelf());  // faded from 6 s
  frame();
  EXPECT_TRUE(startButton->activeSelf());
  EXPECT_TRUE(destination->activeSelf());
  EXPECT_TRUE(heliCam->activeSelf());
  // The briefing switches itself off in the step that returns control, so nothing else has to
  // clear it away.
  EXPECT_FALSE(brief.gameObject().activeSelf());
  EXPECT_EQ(errorText(), "");
}

TEST_F(CutsceneTest, VictimsSetOffTwoTenthsApartAfterTheDoorOpens) {
  auto& boarding = cutscene<Lev12CutsceneMechanism>("Boarding");
  boarding.message = "Fly them home";
  boarding.resetDelay = 1.0f;
  boarding.DestPoint = destination;
  std::vector<ud::GameObject*> victims = {&victim("V0"), &victim("V1"), &victim("V2")};
  for (ud::GameObject* v : victims) boarding.Victims.push_back(v);
  boarding.gameObject().setActive(true);
  frame();
  ASSERT_TRUE(model->cage->activeSelf());  // at once, at the start
  double t0 = now();
  // An animator takes a trigger at its next update, one frame after it is set.
  std::vector<double> setOff(victims.size(), -1.0);
  // Runs past the end of the sequence at 8.6 s, so the checks after the loop see its final state
  // as well.
  while (now() < t0 + 9.0) {
    frame();
    for (std::size_t i = 0; i < victims.size(); ++i)
      if (setOff[i] < 0 && victims[i]->getComponent<ud::Animator>()->currentState() == "Run")
        setOff[i] = now() - kFrame - t0;
  }
  // The first victim leaves at 3 s and each later one 0.2 s after the one before. The tolerance is
  // far below a frame, so a step that slips by one frame fails; a victim that never runs keeps -1
  // and fails too.
  EXPECT_NEAR(setOff[0], 3.0, 1e-6);
  EXPECT_NEAR(setOff[1], 3.2, 1e-6);
  EXPECT_NEAR(setOff[2], 3.4, 1e-6);
  // 7 s + 0.2 s per victim + resetDelay: control back at 8.6 s.
  EXPECT_TRUE(startButton->activeSelf());
  EXPECT_FALSE(boarding.gameObject().activeSelf());
  EXPECT_EQ(errorText(), "");
}

TEST_F(CutsceneTest, BoardingEndsWithTheBriefingAfterSevenSecondsPlusVictimsAndDelay) {
  auto& boarding = cutscene<Lev12CutsceneMechanism>("Boarding");
  boarding.message = "Go";
  boarding.resetDelay = 1.0f;
  boarding.DestPoint = destination;
  boarding.Victims = {&victim("V0"), &victim("V1")};
  startButton->setActive(false);
  boarding.gameObject().setActive(true);
  frame();
  double t0 = now();
  // 7 s, plus 2 victims at 0.2 s each, plus the resetDelay of 1 s, gives 8.4 s.
  runUntil(t0 + 8.4 - kFrame);
  EXPECT_FALSE(startButton->activeSelf());
  EXPECT_EQ(message->text, "");
  frame();
  EXPECT_TRUE(startButton->activeSelf());
  EXPECT_TRUE(destination->activeSelf());
  // Here the briefing starts typing in the same frame that returns control, so only its first
  // letter is there.
  EXPECT_EQ(message->text, "G");
}

TEST_F(CutsceneTest, TheFireTaskCompletesTheLevelAfterSixSeconds) {
  auto& task = cutscene<Level17LastTask>("FireTask");
  task.CutsceneCam = &hiddenObject("CutsceneCam");
  task.buildingFire = &object("Fire");
  task.gameObject().setActive(true);
  frame();
  double t0 = now();
  EXPECT_FALSE(heliCam->activeSelf());
  EXPECT_TRUE(task.CutsceneCam->activeSelf());
  EXPECT_TRUE(model->waterParticles->activeSelf());
  runUntil(t0 + 5.0);
  // The fire is out by 5 s, which leaves a moment to see it before the level completes at 6 s.
  EXPECT_FALSE(task.buildingFire->activeSelf());
  runUntil(t0 + 6.0 - kFrame);
  EXPECT_FALSE(GameManager::Instance->isCompleted);
  frame();
  EXPECT_TRUE(GameManager::Instance->isCompleted);
}

TEST_F(CutsceneTest, TheBombTaskCompletesTheLevelAfterFourAndAHalfSeconds) {
  auto& task = cutscene<Level18LastTask>("BombTask");
  task.Bomb = &hiddenObject("Bomb");
  task.BlastParticles = &hiddenObject("Blast");
  task.gameObject().setActive(true);
  frame();
  double t0 = now();
  // The bomb is in view by 1 s; by 3 s the blast has replaced it, and completion follows at 4.5 s.
  runUntil(t0 + 1.0);
  EXPECT_TRUE(task.Bomb->activeSelf());
  EXPECT_FALSE(heliCam->activeSelf());
  runUntil(t0 + 3.0);
  EXPECT_FALSE(task.Bomb->activeSelf());
  EXPECT_TRUE(task.BlastParticles->activeSelf());
  runUntil(t0 + 4.5 - kFrame);
  EXPECT_FALSE(GameManager::Instance->isCompleted);
  frame();
  EXPECT_TRUE(GameManager::Instance->isCompleted);
}

TEST_F(CutsceneTest, AMissingReferenceStopsTheSequenceAtThatStep) {
  auto& task = cutscene<Level18LastTask>("BombTask");
  task.BlastParticles = &hiddenObject("Blast");  // Bomb left empty
  task.gameObject().setActive(true);
  frame();
  // Longer than the full 4.5 s, so a sequence that had carried on past the missing bomb would have
  // completed the level.
  runUntil(now() + 5.0);
  EXPECT_FALSE(heliCam->activeSelf());  // the step before it took effect
  EXPECT_FALSE(task.BlastParticles->activeSelf());
  EXPECT_FALSE(GameManager::Instance->isCompleted);
  // One error, naming the empty field, shows that the sequence ended at that step and did not try
  // it again in later frames.
  ASSERT_EQ(errors.size(), 1u) << errorText();
  EXPECT_NE(errors[0].find("Bomb is empty"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace comptest
