// Scene loads through the loader hook, persistent objects, run settings.
#include <map>

#include "CoreTestUtil.h"

namespace coretest {
namespace {

using ud::Engine;
using ud::GameObject;

// A scene of named root objects, each with a probe; a name starting with '-'
// loads inactive; "Parent/Kid" makes a child of an earlier root.
struct FakePlan : Engine::ScenePlan {
  // Built in this order, so a parent has to be listed before its children.
  std::vector<std::string> objects;
  ud::Status build(Engine& engine) override {
    std::vector<GameObject*> roots;
    // Keeps every object inert until the whole tree stands; otherwise a probe would be created
    // before its later siblings and children exist.
    engine.beginBuild();
    for (std::string name : objects) {
      bool inactive = name[0] == '-';
      if (inactive) name = name.substr(1);
      GameObject* parent = nullptr;
      if (auto slash = name.find('/'); slash != std::string::npos) {
        // Only roots built so far are searched, so nesting goes one level deep. "Heli/Rotor" finds
        // Heli and leaves "Rotor" as the name; if no root matches, the object becomes a root
        // itself.
        for (GameObject* r : roots)
          if (r->name() == name.substr(0, slash)) parent = r;
        name = name.substr(slash + 1);
      }
      GameObject& o = engine.createObject(name, parent);
      o.addComponent<Probe>();
      // Has to come before the activation below, so that the probe of an object such as "-Pause"
      // is not created by the load.
      if (inactive) o.setActive(false);
      if (!parent) roots.push_back(&o);
    }
    engine.endBuild();
    // Activating the roots is enough, since it reaches their children. A root switched off above
    // stays off.
    for (GameObject* r : roots) engine.activate(*r);
    return {};
  }
};

// Gives the engine two loaders backed by memory instead of files: one turns an entry of `scenes`
// into a plan, the other builds the single template "Coin". Tests then load scenes by name through
// load() or the engine and read the outcome from the journal, the object tree and the error lines.
class SceneTest : public CoreTest {
 protected:
  SceneTest() {
    scenes["Menu"] = {"Title", "Play"};
    // Covers a root, a child of it and an inactive root in one scene.
    scenes["GamePlay"] = {"Heli", "Heli/Rotor", "-Pause"};
    engine().setLoaders(
        [this](Engine&, const std::string& name) -> ud::Result<std::unique_ptr<Engine::ScenePlan>> {
          // Looked up at load time. A missing name is returned as a failure, before any plan
          // exists.
          auto it = scenes.find(name);
          if (it == scenes.end()) return ud::fail("no scene file named '" + name + "'");
          auto plan = std::make_unique<FakePlan>();
          plan->objects = it->second;
          return std::unique_ptr<Engine::ScenePlan>(std::move(plan));
        },
        [this](Engine& e, const std::string& name, GameObject* parent) -> ud::Result<GameObject*> {
          if (name != "Coin") return ud::fail("no template named '" + name + "'");
          GameObject& o = e.createObject("Coin", parent);
          o.addComponent<Probe>();
          // The child lets tests see that a template is activated as a whole tree, parent first.
          e.createObject("Sparkle", &o).addComponent<Probe>();
          ++templatesBuilt;
          return &o;
        });
  }
  // "" when the scene loaded at once, else what happened.
  std::string load(const std::string& name) {
    // Three outcomes are folded into one string: an error message, "deferred" when called during a
    // frame, and "" for a scene that is already built when the call returns.
    ud::Result<Engine::SceneLoad> r = engine().loadSceneNow(name);
    if (!r) return r.error().message();
    return *r == Engine::SceneLoad::Loaded ? "" : "deferred";
  }
  std::map<std::string, std::vector<std::string>> scenes;
  int templatesBuilt = 0;
};

TEST_F(SceneTest, LoadNowBuildsTheSceneCreatingEverythingBeforeAnyStart) {
  EXPECT_EQ(load("GamePlay"), "");
  EXPECT_EQ(engine().activeScene(), "GamePlay");
  EXPECT_EQ(journal().all(), "Heli.created Heli.enable Rotor.created Rotor.enable");
  ASSERT_NE(engine().find("Heli/Rotor"), nullptr);
  // The search also finds inactive objects, which is what lets the test check that Pause was built
  // but left off.
  GameObject* pause = engine().find("Pause");
  ASSERT_NE(pause, nullptr);
  EXPECT_FALSE(pause->activeSelf());
  frame();
  EXPECT_EQ(journal().only({"start"}), "Heli.start Rotor.start");
}

TEST_F(SceneTest, LoadTakesEffectAtTheEndOfTheFrame) {
  load("Menu");
  frame();
  Probe& title = *engine().find("Title")->getComponent<Probe>();
  // Requested in the frame phase, so the late steps of both old objects still have to run before
  // the scene is replaced.
  title.hooks["frame"] = [&] { engine().loadScene("GamePlay"); };
  journal().clear();
  frame();
  // The rest of the frame runs first, then the old scene goes and the new one is built.
  EXPECT_EQ(journal().only({"frame", "late", "disable", "destroyed", "created", "enable"}),
            "Title.frame Play.frame Title.late Play.late Title.disable Title.destroyed "
            "Play.disable Play.destroyed Heli.created Heli.enable Rotor.created Rotor.enable");
  EXPECT_EQ(engine().activeScene(), "GamePlay");
  // The old scene can no longer be reached by name, although its objects took part in the frame
  // that has just ended.
  EXPECT_EQ(engine().find("Title"), nullptr);
  // Built, not yet run: a front end draws nothing of it until its first frame.
  EXPECT_TRUE(engine().sceneAwaitsFirstFrame());
  frame();
  EXPECT_FALSE(engine().sceneAwaitsFirstFrame());
}

TEST_F(SceneTest, LoadNowDuringAFrameSaysItWaitsForTheEndOfTheFrame) {
  ASSERT_EQ(load("Menu"), "");
  frame();
  std::string during;
  // The hook checks that the old scene is still the active one right after the call, so "deferred"
  // means nothing has been swapped yet.
  engine().find("Title")->getComponent<Probe>()->hooks["frame"] = [&] {
    during = load("GamePlay");
    EXPECT_EQ(engine().activeScene(), "Menu");
  };
  frame();
  EXPECT_EQ(during, "deferred");
  EXPECT_EQ(engine().activeScene(), "GamePlay");
  EXPECT_EQ(engine().find("Title"), nullptr);
}

// A request only replaces the one before it. The scenes asked for in between are never built,
// which is why Heli is created once and not twice.
TEST_F(SceneTest, LastRequestOfAFrameWins) {
  load("Menu");
  engine().loadScene("GamePlay");
  engine().loadScene("Menu");
  engine().loadScene("GamePlay");
  frame();
  EXPECT_EQ(engine().activeScene(), "GamePlay");
  EXPECT_EQ(journal().count("Heli.created"), 1);
  frame();
  EXPECT_EQ(journal().count("Heli.created"), 1);  // the request was used up
}

TEST_F(SceneTest, UnknownSceneKeepsTheCurrentOneWithAnErrorLine) {
  load("Menu");
  engine().loadScene("Nowhere");
  frame();
  EXPECT_EQ(engine().activeScene(), "Menu");
  // The lookup fails before the old scene is torn down, so its objects are still there.
  EXPECT_NE(engine().find("Title"), nullptr);
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors()[0].find("Nowhere"), std::string::npos) << errors()[0];
  EXPECT_NE(load("Nowhere"), "");
}

TEST_F(SceneTest, PersistentRootsAndTheirChildrenSurviveLoads) {
  load("Menu");
  Probe& music = probe("Music");
  Probe& track = probe("Track", &music.gameObject());
  engine().dontDestroyOnLoad(music.gameObject());
  // Half a second is 30 frames at 60 a second. The two loads run outside a frame and use up no
  // game time, so the call falls due in the last of the 30 frames below, provided the loads did
  // not drop it.
  music.invoke("Ping", 0.5);
  // References that turn false once the object is gone, so they can be tested after the loads,
  // when a plain pointer might dangle.
  ud::ObjectRef keep = music.gameObject().ref(), kid = track.gameObject().ref();
  load("GamePlay");
  load("Menu");
  EXPECT_TRUE(keep);
  EXPECT_TRUE(kid);
  EXPECT_EQ(engine().find("Music/Track"), &track.gameObject());
  // Surviving also means not being switched off and on again during the load.
  EXPECT_EQ(journal().count("Music.disable"), 0);
  frames(30);
  EXPECT_EQ(music.ops, (std::vector<std::string>{"Ping"}));
}

TEST_F(SceneTest, OnlyARootCanSurviveLoads) {
  Probe& parent = probe("Parent");
  Probe& kid = probe("Kid", &parent.gameObject());
  // The call is refused with an error line that gives the full path, and the object stays an
  // ordinary one.
  engine().dontDestroyOnLoad(kid.gameObject());
  EXPECT_FALSE(kid.gameObject().persistent());
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors()[0].find("Parent/Kid"), std::string::npos) << errors()[0];
}

TEST_F(SceneTest, RunSettingsSurviveLoads) {
  load("Menu");
  // The values are picked to be recognisable after the load, so that a reset to defaults would
  // show.
  engine().setTimeScale(0.25);
  engine().setQualityLevel(0);
  engine().app().listenerVolume = 0.3f;
  engine().app().listenerPaused = true;
  engine().app().targetFrameRate = 30;
  engine().loadScene("GamePlay");
  frame();
  EXPECT_EQ(engine().activeScene(), "GamePlay");
  EXPECT_EQ(engine().time().scale, 0.25);
  EXPECT_EQ(engine().app().qualityLevel, 0);
  EXPECT_EQ(engine().app().listenerVolume, 0.3f);
  EXPECT_TRUE(engine().app().listenerPaused);
  EXPECT_EQ(engine().app().targetFrameRate, 30);
}

// Title is already marked for destruction when the load replaces its scene. It must go exactly
// once, either through the mark or through the unload, but not through both.
TEST_F(SceneTest, UnloadTellsTheSystemsAndDropsMarkedObjectsOfTheOldScene) {
  struct Counter : ud::EngineSystem {
    int unloads = 0;
    void sceneUnloaded(Engine&) override { ++unloads; }
  } counter;
  engine().addSystem(&counter);
  load("Menu");
  engine().destroy(*engine().find("Title"));
  // Loading Menu may itself have counted as an unload, so only the difference is compared.
  int before = counter.unloads;
  load("GamePlay");
  frame();
  EXPECT_EQ(counter.unloads, before + 1);
  EXPECT_EQ(journal().count("Title.destroyed"), 1);
  // The system is a local variable that the engine knows by pointer, so it has to be taken out
  // before the test returns.
  engine().removeSystem(&counter);
}

// Surviving a load protects the tree from the unload, not from an explicit destroy. The mark on
// the child has to outlast the load and be carried out afterwards.
TEST_F(SceneTest, MarkedChildOfAPersistentRootIsStillDestroyed) {
  Probe& music = probe("Music");
  Probe& track = probe("Track", &music.gameObject());
  engine().dontDestroyOnLoad(music.gameObject());
  ud::ObjectRef kid = track.gameObject().ref();
  engine().destroy(track.gameObject());
  load("Menu");  // a load in the middle of a frame
  frame();
  EXPECT_FALSE(kid);
}

TEST_F(SceneTest, TemplateInstanceIsCreatedInsideTheCall) {
  GameObject& parent = engine().createObject("Level");
  // With an active parent the whole tree, Sparkle included, is created before the call returns.
  GameObject* coin = engine().instantiate(ud::TemplateName{"Coin"}, &parent);
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->parent(), &parent);
  EXPECT_EQ(journal().all(), "Coin.created Coin.enable Sparkle.created Sparkle.enable");
  // This form takes a place and a rotation and makes a root. A quarter turn about y points forward
  // along +x; the comparison is approximate because the rotation goes through floating point.
  GameObject* placed = engine().instantiate(ud::TemplateName{"Coin"}, ud::Vec3(1, 2, 3),
                                            ud::fromEuler(ud::Vec3(0, 90, 0)));
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->parent(), nullptr);
  EXPECT_TRUE(near(placed->position(), ud::Vec3(1, 2, 3)));
  EXPECT_TRUE(near(placed->forward(), ud::Vec3(1, 0, 0)));
}

TEST_F(SceneTest, UnknownTemplateGivesNothingAndAnErrorLine) {
  EXPECT_EQ(engine().instantiate(ud::TemplateName{"Nope"}, nullptr), nullptr);
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors()[0].find("Nope"), std::string::npos) << errors()[0];
}

// The instance is returned at once, but its created steps wait until the parent is switched on, as
// for any other object in an inactive tree.
TEST_F(SceneTest, TemplateUnderAnInactiveParentWaitsToBeCreated) {
  GameObject& off = inactiveObject("Off");
  GameObject* coin = engine().instantiate(ud::TemplateName{"Coin"}, &off);
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(journal().all(), "");
  off.setActive(true);
  EXPECT_EQ(journal().all(), "Coin.created Coin.enable Sparkle.created Sparkle.enable");
}

}  // namespace
}  // namespace coretest
