/*
 * Builds the world the game tests run in: an engine with its log and analytics captured and, for
 * level tests, a whole level wired up in code. Construction leaves a build open, so objects and
 * fields can still be added; go() closes it and activates the roots, after which tests move time
 * on in frames of 0.02 s. Log lines are split into errors and the rest, and an error line fails
 * the test at teardown unless expectErrors is set. A test can also start again on an empty engine
 * while the captured lines are kept.
 */
#include "GameFixture.h"

namespace gametest {

// beginBuild comes last and is not matched here, so derived constructors and the test body can add
// to the same build. The log sink holds this, so it must be removed before the fixture goes.
GameTest::GameTest() {
  makeEngine();
  ud::registerWidgetClasses();
  ud::registerAudioClasses();
  scopedAnalytics_ = std::make_unique<ud::ScopedAnalyticsBackend>(analytics_);
  sink_ = ud::addLogSink([this](const ud::LogLine& line) {
    (line.level == ud::LogLevel::Error ? errors_ : lines_).push_back(line.text);
  });
  engine_->beginBuild();
}

// A test that never called go() still has its build open, and that is closed first. The engine
// goes while the analytics scope and the log sink are in place, so whatever its objects send or
// log on the way out is still captured. Such late error lines come after TearDown and no longer
// fail the test.
GameTest::~GameTest() {
  if (building_) engine_->endBuild();
  engine_.reset();
  scopedAnalytics_.reset();
  ud::removeLogSink(sink_);
}

void GameTest::TearDown() {
  if (expectErrors) return;
  for (const std::string& e : errors_) ADD_FAILURE() << "error line: " << e;
}

ud::GameObject& GameTest::object(const std::string& name, ud::GameObject* parent) {
  return engine_->createObject(name, parent);
}

ud::GameObject& GameTest::inactive(const std::string& name, ud::GameObject* parent) {
  ud::GameObject& o = object(name, parent);
  o.setActive(false);
  return o;
}

// May run once per engine. A second call fails the test but returns only from here, so the test
// body carries on.
void GameTest::go() {
  ASSERT_TRUE(building_) << "go() twice";
  building_ = false;
  engine_->endBuild();
  // The loop walks a local list, so roots created during activation neither disturb it nor get
  // activated by it.
  const std::vector<ud::GameObject*> roots = engine_->roots();
  for (ud::GameObject* r : roots) engine_->activate(*r);
}

// Any template name succeeds, so a spawned object can be recognised by its name: the helicopter's
// "Wreck" becomes an empty object called Wreck.
void GameTest::makeEngine() {
  engine_ = std::make_unique<ud::Engine>(ud::Engine::Options{});
  // Templates build as one empty object named after the template.
  engine_->setLoaders({},
                      [](ud::Engine& e, const std::string& name, ud::GameObject* parent)
                          -> ud::Result<ud::GameObject*> { return &e.createObject(name, parent); });
}

// Every pointer into the old engine dangles after this, including all the scene fields of
// LevelTest, whose level is not rebuilt. The build is open again, so the test adds its own objects
// and calls go() once more.
void GameTest::newEngine() {
  if (building_) engine_->endBuild();
  engine_.reset();
  makeEngine();
  engine_->beginBuild();
  building_ = true;
}

void GameTest::step(int n) {
  for (int i = 0; i < n; ++i) engine_->frame(0.02);
}

// Rounds to the nearest frame, so 3.0 s gives 150 frames even if the division lands just below
// 150.
void GameTest::seconds(double s) {
  step(static_cast<int>(s / 0.02 + 0.5));
}

// Counts whole-line matches among the non-error lines; errorsWith looks for a part of the text,
// and among errors only.
int GameTest::logged(const std::string& line) const {
  int n = 0;
  for (const std::string& l : lines_) n += l == line;
  return n;
}

int GameTest::errorsWith(const std::string& part) const {
  int n = 0;
  for (const std::string& l : errors_) n += l.find(part) != std::string::npos;
  return n;
}

// Everything hangs under the single root "Level", and nothing is activated until go(). Tests can
// therefore still change any field or the store after this constructor.
LevelTest::LevelTest() {
  root = &object("Level");
  ud::GameObject& canvas = object("Canvas", root);

  // Referee.
  ud::GameObject& gm = object("GameManager", root);
  pnLevelComplete = &inactive("pnLevelComplete", &canvas);
  pnGamePlay = &object("pnGamePlay", &canvas);
  pnGameOver = &inactive("pnGameOver", &canvas);
  pnPause = &inactive("pnPause", &canvas);
  nextButton = &object("nextButton", pnLevelComplete);
  pnPleaseWait = &object("pnPleaseWait", &canvas);
  rewardText = &object("reward", pnLevelComplete).addComponent<ud::Text>();
  ud::GameObject& loadingObject = inactive("Loading", &canvas);
  loading = &loadingObject.addComponent<SplashLoading>();
  loading->txtLoading = &object("Message", &loadingObject).addComponent<ud::Text>();
  loading->loadingTime = 10.0f;  // stays up while a test looks at it

  // Levels: three content roots, all off.
  ud::GameObject& lm = object("LevelManager", root);
  levels = &lm.addComponent<LevelManager>();
  for (int i = 1; i <= 3; ++i) {
    levelRoots.push_back(&inactive("Level" + std::to_string(i), root));
    levels->Levels.push_back(levelRoots.back());
  }

  // Camera and spawner.
  camera = &object("HeliCam", root);
  follow = &camera->addComponent<FollowTargetCamera>();
  ud::GameObject& hm = object("HeliManager", root);
  spawner = &hm.addComponent<HeliManager>();
  revive = &object("Revive", root);
  heliObject = &inactive("Heli", root);
  heliBody = &object("Body", heliObject);
  mainCamTarget = &object("MainCamTarget", heliObject);
  startCamTarget = &object("StartCamTarget", heliObject);
  cage = &inactive("Cage", heliObject);
  cageDoor = &object("Door", cage);
  waterTank = &inactive("Tank", heliObject);
  waterParticles = &inactive("Water", heliObject);
  heli = &heliObject->addComponent<TolvikHelicopter>();
  heliObject->addComponent<ud::AudioSource>().setEnabled(false);
  heli->Forward_Speed = 20.0f;
  heli->RightLeft_RotateSpeed = 45.0f;
  heli->HeliBody = heliBody;
  heli->MaxVerticalTilt = -20.0f;
  heli->MaxHorizontalTilt = 20.0f;
  heli->TiltSpeed = 5.0f;
  heli->VerticalTiltSpeed = 5.0f;
  heli->cage = cage;
  heli->CageDoor = cageDoor;
  heli->waterTank = waterTank;
  heli->waterParticles = waterParticles;
  heli->MainCamTarget = mainCamTarget;
  heli->StartCamTarget = startCamTarget;
  heli->FuelConsumeFactor = 1.0f;
  heli->DestructionHeli = {"Wreck"};
  spawner->AllHeli = {heliObject};
  spawner->RevivePosition = revive;
  spawner->HeliCam = camera;
  // The three lists run in parallel, and each entry differs so that a test can tell which index
  // was used. Index 1, for example, is Spawn2 at x = 20, a rotation of 90 and CamSpawn2 at (20, 5,
  // -10).
  for (int i = 1; i <= 3; ++i) {
    ud::GameObject& spawn = object("Spawn" + std::to_string(i), root);
    spawn.setPosition(ud::Vec3(10.0f * static_cast<float>(i), 0.0f, 0.0f));
    spawner->SpawnPoint.push_back(&spawn);
    spawner->XtargetRot.push_back(90.0f * static_cast<float>(i - 1));
    ud::GameObject& camSpawn = object("CamSpawn" + std::to_string(i), root);
    camSpawn.setPosition(ud::Vec3(10.0f * static_cast<float>(i), 5.0f, -10.0f));
    spawner->CamSpawnPoints.push_back(&camSpawn);
  }

  // Flight panel.
  controls = &object("HeliControlsUI", &canvas);
  controls->setLocalPosition(ud::Vec3(0.0f, 1126.0f, 0.0f));
  throttle = &object("Throttle", controls).addComponent<ud::Slider>();
  upDown = &object("UpDown", controls).addComponent<ud::Slider>();
  // The range has to reach below zero for the handle to ask for down as well as up.
  upDown->setMinValue(-1.0f);
  startEngineBtn = &object("StartEngine", &canvas);
  ud::GameObject& uiObject = object("UIController", root);
  ui = &uiObject.addComponent<UIController>();
  ui->HeliControlsUI = controls;
  ui->Throttle = throttle;
  ui->UpDownSlider = upDown;
  ui->StartEngineBtn = startEngineBtn;
  // Gets the same two sliders as the UIController above, so a value set on either slider is seen
  // by both components.
  input = &uiObject.addComponent<HeliInputController>();
  input->Throttle = throttle;
  input->Up_downHandle = upDown;

  // Fuel.
  fuelBar = &object("FuelBar", &canvas).addComponent<ud::Image>();
  fuelPanel = &inactive("FuelPanel", &canvas);
  fuelBG = &object("FuelBG", fuelPanel);
  fuelBG->setLocalScale(ud::Vec3(0.0f));
  cancelBtn = &inactive("Cancel", fuelBG);
  prompt = &object("Prompt", fuelBG).addComponent<ud::Text>();
  fuel = &object("FuelController", root).addComponent<FuelController>();
  fuel->FuelBar = fuelBar;
  fuel->FuelPanel = fuelPanel;
  fuel->FuelBG = fuelBG;
  fuel->CancelRefuelBtn = cancelBtn;
  fuel->PromptText = prompt;

  // Coins and sound.
  coinsText = &object("Coins", &canvas).addComponent<ud::Text>();
  coins = &object("CoinManager", root).addComponent<CoinManager>();
  coins->CoinsText = coinsText;
  ud::GameObject& soundObject = object("SoundManager", root);
  sounds = &soundObject.addComponent<SoundManager>();
  sounds->Speaker = &soundObject.addComponent<ud::AudioSource>();
  // The clips carry just a name, which is what tests compare on the Speaker to see which effect
  // was played.
  sounds->_pickClip = {"pick"};
  sounds->_blastClip = {"blast"};
  sounds->_btnClickClip = {"click"};

  fadeImg = &inactive("Fade", &canvas).addComponent<ud::Image>();
  fadeImg->setAlpha(0.0f);
  fader = &object("Fader", &canvas).addComponent<Fader>();
  fader->FadeImg = fadeImg;

  // Added last, when the panels, camera and loading screen it points at all exist.
  game = &gm.addComponent<GameManager>();
  game->pnLevelComplete = pnLevelComplete;
  game->pnGamePlay = pnGamePlay;
  game->pnGameOver = pnGameOver;
  game->pnPause = pnPause;
  game->nextButton = nextButton;
  game->pnPleaseWait = pnPleaseWait;
  game->completeRewardText = rewardText;
  game->CompleteReward = {250};
  game->HeliCam = camera;
  game->loadingPanel = loading;
}

// Call after go(), which activates the spawner. It takes 302 frames, or 6.04 s of game time: 150
// for the engine to turn on, 150 to climb and 2 more. One further frame is spent if the helicopter
// is still switched off.
void LevelTest::startAndClimb() {
  if (!heliObject->activeSelf()) step();  // the spawner switches it on
  engine().guarded(spawner, "StartEngine", [this] { spawner->StartEngine(); });
  seconds(3.0);  // TurnOn
  // 15 units at 5 units/s, then the step that finds the start height.
  seconds(3.0);
  step(2);
}

}  // namespace gametest
