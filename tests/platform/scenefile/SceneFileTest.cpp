// Scene and template files: what a load builds, the one error each kind of
// broken file gets, and that a refused load leaves the running scene alone.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/log/Log.h"
#include "platform/scenefile/Platform.h"
#include "platform/scenefile/SceneFile.h"

namespace {

namespace fs = std::filesystem;

// Global because the component hooks that write it have no way to reach the fixture. It outlives
// every single test, so the fixture's constructor empties it, and tests that care only about later
// steps empty it again themselves.
std::vector<std::string> gEvents;  // lifecycle steps, in the order they ran

// Records its lifecycle and holds one field of each kind the loader sets.
class Recorder : public ud::Component {
  UD_COMPONENT(Recorder)
 public:
  std::string label;
  std::int32_t count = 0;
  float speed = 0.0f;
  ud::Vec3 offset{0.0f};
  ud::ObjectRef target;
  // Written in a file as the path of an object, but holds the Recorder found on that object. A
  // path to an object without a Recorder is a load error, even though the object itself exists.
  ud::Ref<Recorder> peer;
  std::vector<ud::ObjectRef> list;
  ud::TemplateName spawn;

  // The label is part of the recorded text, so these events also show that fields and overrides
  // are in place before the hook runs: the instance whose override sets "second" records "created
  // second", not "created ring".
  void onCreated() override { gEvents.push_back("created " + label); }
  void onEnable() override { gEvents.push_back("enable " + label); }
  void onStart() override { gEvents.push_back("start " + label); }

  static void describe(ud::ClassBuilder<Recorder>& c) {
    // These strings are the keys a scene file may use beside "type" and "enabled"; another key,
    // such as "speeed", is refused as an unknown field.
    c.field("label", &Recorder::label);
    c.field("count", &Recorder::count);
    c.field("speed", &Recorder::speed);
    c.field("offset", &Recorder::offset);
    c.field("target", &Recorder::target);
    c.field("peer", &Recorder::peer);
    c.field("list", &Recorder::list);
    c.field("spawn", &Recorder::spawn);
  }
};

// Refuses designer data it cannot work with.
class Checked : public ud::Component {
  UD_COMPONENT(Checked)
 public:
  // The default passes the check below, so a file that leaves hp out is accepted; only a value of
  // 0 or less is refused.
  std::int32_t hp = 1;
  static void describe(ud::ClassBuilder<Checked>& c) {
    c.field("hp", &Checked::hp);
    // Runs on the component with its file values already set. The message carries no location: the
    // loader puts the file, object and component in front, giving "assets/scenes/Bad.json: object
    // 'A/B', component 'Checked': hp must be positive".
    c.check([](const Checked& k) -> ud::Status {
      return k.hp > 0 ? ud::Status{} : ud::fail("hp must be positive");
    });
  }
};

// A value clamped by a limit declared before it: fields are set in the
// order the class declares them, whatever order the file has.
class Clamped : public ud::Component {
  UD_COMPONENT(Clamped)
 public:
  std::int32_t limit = 0;
  std::int32_t amount() const { return amount_; }
  // Clamps against the limit held at the moment of the call and is not run again when the limit
  // changes later. With the default limit of 0, setting amount to 5 first would store 0, and a
  // limit of 10 set afterwards would not bring the 5 back.
  void setAmount(std::int32_t v) { amount_ = std::min(v, limit); }
  static void describe(ud::ClassBuilder<Clamped>& c) {
    // Must stay ahead of amount: declaration order is the order of setting, and setAmount reads
    // the limit.
    c.field("limit", &Clamped::limit);
    // A property goes through its getter and setter, so a load runs the clamp instead of writing
    // amount_ directly.
    c.property("amount", &Clamped::amount, &Clamped::setAmount);
  }

 private:
  std::int32_t amount_ = 0;
};

// Gives each test a private assets folder on disk with a real Engine and Platform reading from it.
// A test writes files, calls load() and then looks at the live objects, the lifecycle events in
// gEvents and the logged errors in errors_. Expected messages start at "assets/", so none depends
// on the random folder name.
class SceneFileTest : public ::testing::Test {
 protected:
  SceneFileTest() {
    // mkdtemp replaces the six X's in place, so the pattern has to be a writable string that ends
    // in them.
    std::string pattern = (fs::temp_directory_path() / "ud-scenefile-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    assets_ = root_ / "assets";
    fs::create_directories(assets_ / "scenes");
    fs::create_directories(assets_ / "templates");
    // The results are dropped: these calls matter for what they do to the class information, and
    // they come before any file can name the types.
    ud::classInfoOf<Recorder>();
    ud::classInfoOf<Checked>();
    ud::classInfoOf<Clamped>();
    gEvents.clear();
    ud::Engine::Options options;
    options.assetsDir = assets_.string();
    engine_ = std::make_unique<ud::Engine>(options);
    // Takes the engine by reference, so it is built after the engine and has to be released before
    // it.
    platform_ = std::make_unique<ud::Platform>(*engine_, assets_.string());
    // Keeps only Error lines, which lets tests count exactly what a refused load reports. The
    // callback holds this fixture's pointer, so the sink must not outlive the fixture.
    sink_ = ud::addLogSink([this](const ud::LogLine& l) {
      if (l.level == ud::LogLevel::Error) errors_.push_back(l.text);
    });
  }
  // The order matters: first the sink, which points into this fixture, then the platform, which
  // was given the engine, then the engine, and the files last. The error_code overload reports a
  // failed removal through its argument instead of throwing out of a destructor.
  ~SceneFileTest() override {
    ud::removeLogSink(sink_);
    platform_.reset();
    engine_.reset();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Replaces the whole file. The temporary stream is flushed and closed at the end of the
  // statement, so a load on the next line reads the complete text. It does not create folders; the
  // target folder has to exist already.
  void write(const std::string& relative, const std::string& text) {
    std::ofstream(assets_ / relative) << text;
  }
  ud::Engine& engine() { return *engine_; }
  // "" when the scene loaded, else its error.
  std::string load(const std::string& name) {
    // Returning the message instead of a bool makes a failed ASSERT_EQ(load(...), "") print why
    // the scene was refused.
    ud::Result<ud::Engine::SceneLoad> r = engine_->loadSceneNow(name);
    return r ? std::string() : r.error().message();
  }
  template <class T>
  T* at(std::string_view path) {
    // An unknown path gives null here instead of a call on a null object.
    ud::GameObject* o = engine_->find(path);
    return o ? o->getComponent<T>() : nullptr;
  }

  // A ring: a root that points at its own visual, and a glow that starts off.
  void writeRing() {
    write("templates/ring.json", R"({"name": "Ring",
      "components": [{"type": "Recorder", "label": "ring", "target": "./Visual"}],
      "children": [
        {"name": "Visual", "components": [{"type": "Recorder", "label": "visual", "count": 1}]},
        {"name": "Glow", "active": false}]})");
  }

  // Manager points at Level/Ring2, which comes later in the file, so references can only be
  // resolved once the objects exist. In Ring2's overrides the key "" means the instance's own root
  // and the other keys are paths below it; inside each, "active" stands beside the component
  // types.
  void writeMain() {
    writeRing();
    write("scenes/Main.json", R"({"scene": "Main", "objects": [
      {"name": "Canvas", "children": [
        {"name": "pnPause", "active": false, "components": [{"type": "Recorder", "label": "pause"}]}]},
      {"name": "Manager", "tag": "GameController", "position": [1, 2, 3], "rotation": [0, 90, 0],
       "scale": 2,
       "components": [{"type": "Recorder", "label": "manager", "target": "Canvas/pnPause",
                       "peer": "Level/Ring2", "list": ["Canvas", "Level/Ring1/Visual"],
                       "spawn": "ring", "offset": [0.5, 0, -1], "speed": 2.5}]},
      {"name": "Level", "children": [
        {"template": "ring", "name": "Ring1", "position": [0, 0, 5]},
        {"template": "ring", "name": "Ring2",
         "overrides": {"": {"Recorder": {"label": "second"}},
                       "Visual": {"Recorder": {"count": 7}, "active": false},
                       "Glow": {"active": true}},
         "children": [{"name": "Extra", "components": [{"type": "Recorder", "label": "extra",
                                                        "target": "./Glow"}]}]}]}]})");
  }

  fs::path root_;
  fs::path assets_;
  std::unique_ptr<ud::Engine> engine_;
  std::unique_ptr<ud::Platform> platform_;
  ud::LogSinkId sink_ = ud::kNoLogSink;
  // Error lines since the fixture was built or since a test last cleared them, oldest first.
  std::vector<std::string> errors_;
};

// Ring1 is left as the template has it and Ring2 is overridden, so each later check on Ring2 has
// an untouched instance to compare with.
TEST_F(SceneFileTest, BuildsObjectsFieldsReferencesAndTemplateInstances) {
  writeMain();
  ASSERT_EQ(load("Main"), "");
  EXPECT_EQ(engine().activeScene(), "Main");

  // The scene's roots in file order. The empty root the scene was staged
  // under is gone at the end of the frame.
  engine().frame(1.0 / 60.0);
  ASSERT_EQ(engine().roots().size(), 3u);
  EXPECT_EQ(engine().roots()[0]->name(), "Canvas");
  EXPECT_EQ(engine().roots()[2]->name(), "Level");

  ud::GameObject* manager = engine().find("Manager");
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->tag(), "GameController");
  EXPECT_EQ(manager->localPosition(), ud::Vec3(1, 2, 3));
  // The angle is read back out of a rotation, so it is compared within a tolerance, while the
  // position holds small whole numbers and is compared exactly.
  EXPECT_NEAR(manager->localEulerAngles().y, 90.0f, 1e-3f);
  // A single number in the file scales all three axes.
  EXPECT_EQ(manager->localScale(), ud::Vec3(2.0f));

  auto* m = manager->getComponent<Recorder>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->speed, 2.5f);
  // Each of these numbers has an exact binary form, so plain equality is enough.
  EXPECT_EQ(m->offset, ud::Vec3(0.5f, 0.0f, -1.0f));
  EXPECT_EQ(m->spawn.name, "ring");
  // References reach inactive objects and objects inside template instances.
  EXPECT_EQ(m->target.get(), engine().find("Canvas/pnPause"));
  EXPECT_FALSE(engine().find("Canvas/pnPause")->activeSelf());
  EXPECT_EQ(m->peer.get(), at<Recorder>("Level/Ring2"));
  // Stops the test here if the size is wrong, since the next line indexes the second entry.
  ASSERT_EQ(m->list.size(), 2u);
  EXPECT_EQ(m->list[1].get(), engine().find("Level/Ring1/Visual"));

  // "./" paths start at their own instance.
  EXPECT_EQ(at<Recorder>("Level/Ring1")->target.get(), engine().find("Level/Ring1/Visual"));
  // Ring2's override names only the label, so the target still comes from the template, and it
  // resolves to Ring2's Visual rather than Ring1's.
  EXPECT_EQ(at<Recorder>("Level/Ring2")->target.get(), engine().find("Level/Ring2/Visual"));
  // Extra is added by the scene, not by the template, yet its "./" also starts at the enclosing
  // instance's root: "./Glow" is Level/Ring2/Glow, not a child of Extra.
  EXPECT_EQ(at<Recorder>("Level/Ring2/Extra")->target.get(), engine().find("Level/Ring2/Glow"));

  // Overrides change one instance only.
  EXPECT_EQ(at<Recorder>("Level/Ring1")->label, "ring");
  EXPECT_EQ(at<Recorder>("Level/Ring2")->label, "second");
  EXPECT_EQ(at<Recorder>("Level/Ring1/Visual")->count, 1);
  EXPECT_EQ(at<Recorder>("Level/Ring2/Visual")->count, 7);
  EXPECT_TRUE(engine().find("Level/Ring1/Visual")->activeSelf());
  EXPECT_FALSE(engine().find("Level/Ring2/Visual")->activeSelf());
  EXPECT_FALSE(engine().find("Level/Ring1/Glow")->activeSelf());
  EXPECT_TRUE(engine().find("Level/Ring2/Glow")->activeSelf());
  EXPECT_EQ(engine().find("Level/Ring1")->localPosition(), ud::Vec3(0, 0, 5));

  // Scene order is file order, depth first; added children follow the
  // template's own.
  std::vector<std::string> order;
  // The walk includes inactive objects: Canvas/pnPause and Level/Ring1/Glow are both in the
  // expected list.
  engine().forEachObject([&](ud::GameObject& o) { order.push_back(o.path()); });
  EXPECT_EQ(order, (std::vector<std::string>{
                       "Canvas", "Canvas/pnPause", "Manager", "Level", "Level/Ring1",
                       "Level/Ring1/Visual", "Level/Ring1/Glow", "Level/Ring2",
                       "Level/Ring2/Visual", "Level/Ring2/Glow", "Level/Ring2/Extra"}));
  // The paths in this scene are unique, so looking each one up again finds the same object. Only a
  // rising order is required, not consecutive numbers.
  for (std::size_t i = 1; i < order.size(); ++i)
    EXPECT_LT(engine().find(order[i - 1])->sceneOrder(), engine().find(order[i])->sceneOrder());

  // Created steps in file order, before any start step; inactive objects wait.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"created manager", "enable manager", "created ring",
                                               "enable ring", "created visual", "enable visual",
                                               "created second", "enable second", "created extra",
                                               "enable extra", "start manager", "start ring",
                                               "start visual", "start second", "start extra"}));
  EXPECT_TRUE(errors_.empty());
}

// Template instances share their designer values: each instance gets its
// own copy of a plain value, and its own resolution of a path.
TEST_F(SceneFileTest, InstancesOfATemplateEachHaveTheirValuesAndTheirOwnPaths) {
  // The amount is above the limit on purpose: a value copied past the setter would be 5, while the
  // setter gives min(5, 3) = 3.
  write("templates/t.json", R"({"name": "T", "components": [
      {"type": "Recorder", "label": "x", "offset": [1, 2, 3], "list": ["./Child"],
       "target": "./Child"},
      {"type": "Clamped", "limit": 3, "amount": 5}],
    "children": [{"name": "Child"}]})");
  write("scenes/S.json", R"({"scene": "S", "objects": [{"template": "t", "name": "A"},
    {"template": "t", "name": "B"}, {"template": "t", "name": "C"}]})");
  ASSERT_EQ(load("S"), "");
  for (const char* name : {"A", "B", "C"}) {
    SCOPED_TRACE(name);
    const Recorder& r = *at<Recorder>(name);
    EXPECT_EQ(r.label, "x");
    EXPECT_EQ(r.offset, ud::Vec3(1.0f, 2.0f, 3.0f));
    const ud::GameObject* child = engine().find(std::string(name) + "/Child");
    // Compared by pointer with the child under this same instance; a path resolved once and shared
    // would make B and C point at A's child.
    EXPECT_EQ(r.target.get(), child);
    ASSERT_EQ(r.list.size(), 1u);
    EXPECT_EQ(r.list[0].get(), child);
    EXPECT_EQ(at<Clamped>(name)->amount(), 3);
  }
  // Changes one instance after the load to show that the string is not shared with its siblings.
  at<Recorder>("A")->label = "changed";
  EXPECT_EQ(at<Recorder>("B")->label, "x");
}

TEST_F(SceneFileTest, FieldsAreSetInTheClassesOrder) {
  // The file gives amount before limit. Set in file order the result would be min(5, 0) = 0; set
  // in declared order it is min(5, 10) = 5.
  write("scenes/S.json", R"({"scene": "S", "objects": [
    {"name": "A", "components": [{"type": "Clamped", "amount": 5, "limit": 10}]}]})");
  ASSERT_EQ(load("S"), "");
  EXPECT_EQ(at<Clamped>("A")->amount(), 5);
}

TEST_F(SceneFileTest, DisabledComponentsAndTemplateRootsThatAreInstances) {
  writeRing();
  // A template made of another template, with its own override.
  write("templates/bigring.json", R"({"template": "ring", "name": "BigRing", "scale": 3,
    "overrides": {"Visual": {"Recorder": {"count": 9, "enabled": false}}}})");
  // The instance has no name of its own, so it takes "BigRing" from the outermost template, not
  // "Ring" from the one inside.
  write("scenes/S.json", R"({"scene": "S", "objects": [{"template": "bigring"}]})");
  ASSERT_EQ(load("S"), "");
  auto* visual = at<Recorder>("BigRing/Visual");
  ASSERT_NE(visual, nullptr);
  EXPECT_EQ(visual->count, 9);
  // "enabled" can be set on any component in a file, here through an override, although Recorder
  // declares no such field.
  EXPECT_FALSE(visual->enabled());
  // The path "./Visual" is written in ring.json, and still finds its object when that template's
  // root has become the root of another template.
  EXPECT_EQ(at<Recorder>("BigRing")->target.get(), engine().find("BigRing/Visual"));
  EXPECT_EQ(engine().find("BigRing")->localScale(), ud::Vec3(3.0f));
}

// One load that must be refused. The keys of files are paths under the assets folder, and each
// case includes scenes/Bad.json, because that is the scene the loop loads.
struct BrokenCase {
  const char* what;
  std::map<std::string, std::string> files;
  std::string error;  // the whole message, or its start when it ends in "..."
};

TEST_F(SceneFileTest, EachBrokenFileGetsOneClearError) {
  // Simpler than the ring from writeRing: its Visual has no Recorder, which the case about
  // overriding a component the object lacks depends on.
  const std::string ring = R"({"name": "Ring", "children": [{"name": "Visual"}]})";
  // A message narrows from file to object to component to field, and names the file that holds the
  // faulty text: a template's own bad value is reported against the template. Unnamed objects go
  // by their index from zero, so the second one is '#1'. In the first bad JSON case, column 18 is
  // the second comma: four spaces and {"name": "A", fill columns 1 to 17.
  const std::vector<BrokenCase> cases = {
      {"unknown type",
       {{"scenes/Bad.json", R"({"scene": "Bad", "objects": [{"name": "A", "children": [
          {"name": "B", "components": [{"type": "Nope"}]}]}]})"}},
       "assets/scenes/Bad.json: object 'A/B': unknown component type 'Nope'"},
      {"unknown field",
       {{"scenes/Bad.json", R"({"scene": "Bad", "objects": [
          {"name": "A", "components": [{"type": "Recorder", "speeed": 1}]}]})"}},
       "assets/scenes/Bad.json: object 'A', component 'Recorder': unknown field 'speeed'"},
      {"wrong type",
       {{"scenes/Bad.json", R"({"scene": "Bad", "objects": [
          {"name": "A", "components": [{"type": "Recorder", "count": "three"}]}]})"}},
       "assets/scenes/Bad.json: object 'A', component 'Recorder', field 'count': expected an "
       "integer, got a string"},
      {"missing path",
       {{"scenes/Bad.json", R"({"scene": "Bad", "objects": [{"name": "Canvas"},
          {"name": "A", "components": [{"type": "Recorder", "target": "Canvas/pnPause"}]}]})"}},
       "assets/scenes/Bad.json: object 'A', component 'Recorder', field 'target': no object at "
       "path 'Canvas/pnPause'"},
      {"missing path in a list",
       {{"scenes/Bad.json", R"({"scene": "Bad", "objects": [
          {"name": "A", "components": [{"type": "Recorder", "list": ["A", "B"]}]}]})"}},
       "assets/scenes/Bad.json: object 'A', component 'Recorder', field 'list': entry 1: no "
       "object at path 'B'"},
      {"reference to an object without the component",
       {{"scenes/Bad.json", R"({"scene": "Bad", "objects": [{"name": "Plain"},
          {"name": "A", "components": [{"type": "Recorder", "peer": "Plain"}]}]})"}},
       "assets/scenes/Bad.json: object 'A', component 'Recorder', field 'peer': object 'Plain' "
       "has no component of the expected type"},
      {"'./' outside a template",
       {{"scenes/Bad.json", R"({"scene": "Bad", "objects": [
          {"name": "A", "components": [{"type": "Recorder", "target": "./B"}]}]})"}},
       "assets/scenes/Bad.json: object 'A', component 'Recorder', field 'target': './B': './' "
       "paths belong in templates"},
      {"unknown template",
       {{"scenes/Bad.json", R"({"scene": "Bad", "objects": [{"name": "A", "children": [
          {"template": "nope", "name": "R"}]}]})"}},
       "assets/scenes/Bad.json: object 'A/R': unknown template 'nope'"},
      {"unknown template in a field",
       {{"scenes/Bad.json", R"({"scene": "Bad", "objects": [
          {"name": "A", "components": [{"type": "Recorder", "spawn": "nope"}]}]})"}},
       "assets/scenes/Bad.json: object 'A', component 'Recorder', field 'spawn': no template "
       "named 'nope'"},
      {"clip without a sound file",
       {{"sounds/ping.wav", "RIFF"}, {"scenes/Bad.json", R"({"scene": "Bad", "objects": [
          {"name": "A", "components": [{"type": "AudioSource", "clip": "ping"}]},
          {"name": "B", "components": [{"type": "AudioSource", "clip": "nope"}]}]})"}},
       "assets/scenes/Bad.json: object 'B', component 'AudioSource', field 'clip': no sound file "
       "assets/sounds/nope.wav"},
      {"clip without a sound file, set over a template",
       {{"sounds/ping.wav", "RIFF"},
        {"templates/speaker.json", R"({"name": "Speaker",
          "components": [{"type": "AudioSource", "clip": "ping"}]})"},
        {"scenes/Bad.json", R"({"scene": "Bad", "objects": [{"template": "speaker",
          "overrides": {"": {"AudioSource": {"clip": "pong"}}}}]})"}},
       "assets/scenes/Bad.json: object 'Speaker', component 'AudioSource', field 'clip': no sound "
       "file assets/sounds/pong.wav"},
      {"template cycle",
       {{"templates/a.json", R"({"name": "A", "children": [{"template": "b"}]})"},
        {"templates/b.json", R"({"name": "B", "children": [{"template": "a"}]})"},
        {"scenes/Bad.json", R"({"scene": "Bad", "objects": [{"template": "a"}]})"}},
       "assets/templates/b.json: object 'B/a': template cycle: a -> b -> a"},
      {"bad JSON",
       {{"scenes/Bad.json", "{\"scene\": \"Bad\",\n  \"objects\": [\n    {\"name\": \"A\",, }]}"}},
       "assets/scenes/Bad.json: line 3, column 18: syntax error while parsing object key..."},
      {"bad JSON in a template",
       {{"templates/t.json", "{\"name\": \"T\"\n\"children\": []}"},
        {"scenes/Bad.json", R"({"scene": "Bad", "objects": [{"template": "t"}]})"}},
       "assets/templates/t.json: line 2, column 10: syntax error while parsing object..."},
      {"unknown key in an object",
       {{"scenes/Bad.json", R"({"scene": "Bad", "objects": [{"name": "A", "colour": 1}]})"}},
       "assets/scenes/Bad.json: object 'A': unknown key 'colour'"},
      {"transform of the wrong shape",
       {{"scenes/Bad.json", R"({"scene": "Bad", "objects": [{"name": "A", "position": [1, 2]}]})"}},
       "assets/scenes/Bad.json: object 'A': 'position': expected a list of 3 numbers, got a list"},
      {"object without a name",
       {{"scenes/Bad.json", R"({"scene": "Bad", "objects": [{"name": "A"}, {"tag": "x"}]})"}},
       "assets/scenes/Bad.json: object '#1': missing \"name\""},
      {"override of a path the template lacks",
       {{"templates/ring.json", ring}, {"scenes/Bad.json", R"({"scene": "Bad", "objects": [
          {"template": "ring", "overrides": {"Visual/Nope": {"active": false}}}]})"}},
       "assets/scenes/Bad.json: object 'Ring': overrides 'Visual/Nope': template 'ring' has no "
       "object at that path"},
      {"override of a component the object lacks",
       {{"templates/ring.json", ring}, {"scenes/Bad.json", R"({"scene": "Bad", "objects": [
          {"template": "ring", "overrides": {"Visual": {"Recorder": {"count": 1}}}}]})"}},
       "assets/scenes/Bad.json: object 'Ring/Visual': overrides 'Visual': no component "
       "'Recorder' to override"},
      {"error in a template's own values names the template file",
       {{"templates/t.json",
         R"({"name": "T", "components": [{"type": "Recorder", "count": 1.5}]})"},
        {"scenes/Bad.json", R"({"scene": "Bad", "objects": [{"name": "L", "children": [
          {"template": "t", "name": "T1"}]}]})"}},
       "assets/templates/t.json: object 'L/T1', component 'Recorder', field 'count': expected an "
       "integer, got a number"},
      {"scene name that is not the file's",
       {{"scenes/Bad.json", R"({"scene": "Good", "objects": []})"}},
       "assets/scenes/Bad.json: \"scene\" must be the file's name, \"Bad\""},
      {"sprite name that climbs out of the assets",
       {{"scenes/Bad.json", R"({"scene": "Bad", "objects": [
          {"name": "A", "components": [{"type": "Image", "sprite": "../../../../outside/x"}]}]})"}},
       "assets/scenes/Bad.json: object 'A', component 'Image', field 'sprite': bad sprite name "
       "'../../../../outside/x': a name cannot hold '/' or '\\' (it names a file in its assets "
       "folder)"},
      {"clip name with a control character",
       {{"scenes/Bad.json", R"({"scene": "Bad", "objects": [
          {"name": "A", "components": [{"type": "AudioSource", "clip": "ping\u0007"}]}]})"}},
       "assets/scenes/Bad.json: object 'A', component 'AudioSource', field 'clip': bad clip name "
       "'ping\a': a name cannot hold control characters"},
      {"template name with a backslash",
       {{"scenes/Bad.json", R"({"scene": "Bad", "objects": [
          {"name": "A", "components": [{"type": "Recorder", "spawn": "..\\t"}]}]})"}},
       "assets/scenes/Bad.json: object 'A', component 'Recorder', field 'spawn': bad template "
       "name '..\\t': a name cannot hold '/' or '\\' (it names a file in its assets folder)"},
      {"failing data check",
       {{"scenes/Bad.json", R"({"scene": "Bad", "objects": [{"name": "A", "children": [
          {"name": "B", "components": [{"type": "Checked", "hp": 0}]}]}]})"}},
       "assets/scenes/Bad.json: object 'A/B', component 'Checked': hp must be positive"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases reuse the name Bad, so the folder is wiped each time; a template or sound left
    // over from an earlier case could otherwise satisfy a reference that is meant to be missing.
    fs::remove_all(assets_);
    fs::create_directories(assets_ / "scenes");
    fs::create_directories(assets_ / "templates");
    // The fixture makes no sounds folder, and the clip cases write into it.
    fs::create_directories(assets_ / "sounds");
    for (const auto& [path, text] : c.files) write(path, text);
    std::string error = load("Bad");
    // The three dots are cut from the expected text and the actual error is cut to the same
    // length. The rest of a syntax error is the JSON library's wording and is left open.
    if (c.error.ends_with("...")) {
      EXPECT_EQ(error.substr(0, c.error.size() - 3), c.error.substr(0, c.error.size() - 3));
    } else {
      EXPECT_EQ(error, c.error);
    }
    // A failure deep inside a template must still be logged once, not again at each level on the
    // way out.
    EXPECT_EQ(errors_.size(), 1u);  // the engine's one line
    // Keeps the count above at one per case.
    errors_.clear();
  }
  EXPECT_EQ(load("Missing"), "no scene file assets/scenes/Missing.json");
  // Refused as a name, before it is treated as a path, so the message mentions no file.
  EXPECT_EQ(load(".."), "bad scene name '..': a name cannot be '.' or hold '..'");
}

// Nesting and template multiplication are bounded, and the bound is checked
// before the objects (or the stack frames) are spent.
TEST_F(SceneFileTest, DeepNestingAndTemplateBombsAreRefusedNamingTheLimit) {
  // Builds a chain of single children: levels - 1 objects that each open a child list, one
  // innermost object, then the closing brackets. nested(3) gives the paths n, n/n and n/n/n.
  auto nested = [](int levels) {
    std::string objects;
    for (int i = 1; i < levels; ++i) objects += R"({"name": "n", "children": [)";
    objects += R"({"name": "n"})";
    for (int i = 1; i < levels; ++i) objects += "]}";
    return R"({"scene": "Deep", "objects": [)" + objects + "]}";
  };
  // The path of the deepest object in nested(levels); pathOf(3) is "n/n/n".
  auto pathOf = [](int levels) {
    std::string p = "n";
    for (int i = 1; i < levels; ++i) p += "/n";
    return p;
  };
  const std::string tooDeep = "objects nest deeper than the limit of 256 levels";
  write("scenes/Deep.json", nested(256));
  EXPECT_EQ(load("Deep"), "");
  // One level past the limit. The error names the 257th object, the first that does not fit.
  write("scenes/Deep.json", nested(257));
  EXPECT_EQ(load("Deep"), "assets/scenes/Deep.json: object '" + pathOf(257) + "': " + tooDeep);
  // Each level adds an object and an array, so this text has about 30,000 nested brackets. It has
  // to end in the same limit error rather than run out of stack, in the JSON reader as well as in
  // the loader.
  write("scenes/Deep.json", nested(15000));
  EXPECT_NE(load("Deep").find(tooDeep), std::string::npos);

  // A chain of templates, each the next one's only child: as deep, in
  // small files.
  for (int i = 0; i < 300; ++i)
    write("templates/c" + std::to_string(i) + ".json",
          R"({"name": "c", "children": [{"template": "c)" + std::to_string(i + 1) + R"("}]})");
  // Ends the chain: c0 to c300 make 301 levels, well past 256, although no single file nests more
  // than one child.
  write("templates/c300.json", R"({"name": "end"})");
  write("scenes/Chain.json", R"({"scene": "Chain", "objects": [{"template": "c0"}]})");
  EXPECT_NE(load("Chain").find(tooDeep), std::string::npos);

  // Eight levels, each instancing the next ten times: a hundred million
  // objects from a few hundred bytes.
  for (int i = 0; i < 8; ++i) {
    // Ten instances of the next template, named x0 to x9, so that an error can tell which one went
    // over.
    std::string children;
    for (int k = 0; k < 10; ++k)
      children += std::string(k ? ", " : "") + R"({"template": "b)" + std::to_string(i + 1) +
                  R"(", "name": "x)" + std::to_string(k) + "\"}";
    write("templates/b" + std::to_string(i) + ".json",
          R"({"name": "b", "children": [)" + children + "]}");
  }
  write("templates/b8.json", R"({"name": "leaf"})");
  // Counting up from the leaf, b8 is 1 object, b7 is 11, b6 is 111, and b3 is 111,111. In b2 the
  // root and the first b3 make 111,112, and the second would bring it to 222,223, past 200,000.
  // The full scene would be 111,111,111 objects.
  write("scenes/Bomb.json", R"({"scene": "Bomb", "objects": [{"template": "b0"}]})");
  // b2 is the first to pass the limit, at its second instance of b3.
  EXPECT_EQ(load("Bomb"),
            "assets/templates/b2.json: object 'b/x1': the file expands to more than the limit of "
            "200000 objects");

  // The limits are data: at the limit passes, one past it is refused.
  platform_->sceneFiles().setLimits({256, 11});
  // Reuses the b7 and b8 files written above, now under a limit of 11 objects.
  write("scenes/Few.json", R"({"scene": "Few", "objects": [{"template": "b7"}]})");
  EXPECT_EQ(load("Few"), "");  // b7: a root and ten leaves
  write("scenes/Few.json", R"({"scene": "Few", "objects": [{"template": "b7"}, {"name": "one"}]})");
  // The twelfth object is the scene's own, so the error names the scene file and not the template.
  EXPECT_EQ(load("Few"),
            "assets/scenes/Few.json: object 'one': the file expands to more than the limit of 11 "
            "objects");
}

TEST_F(SceneFileTest, RefusedLoadKeepsTheRunningScene) {
  writeMain();
  ASSERT_EQ(load("Main"), "");
  // Lets the empty staging root go before the objects are counted; counted earlier, the total
  // would drop by itself and the later comparison would fail.
  engine().frame(1.0 / 60.0);
  const std::size_t objects = engine().objectCount();
  gEvents.clear();

  // The error is in the last field of the file: everything before it was
  // already built, off to the side.
  write("scenes/Bad.json", R"({"scene": "Bad", "objects": [
    {"name": "Manager", "components": [{"type": "Recorder", "label": "new"}]},
    {"name": "Late", "components": [{"type": "Checked", "hp": -1}]}]})");
  EXPECT_NE(load("Bad"), "");
  // The same refusal through the call that returns no error here, so frames have to run before the
  // scene is compared with its state before.
  engine().loadScene("Bad");
  engine().frame(1.0 / 60.0);
  engine().frame(1.0 / 60.0);  // the second refused try is cleared at the end of this one

  EXPECT_EQ(engine().activeScene(), "Main");
  // An equal count shows that the objects built for the refused scene are gone as well.
  EXPECT_EQ(engine().objectCount(), objects);
  EXPECT_EQ(engine().roots().size(), 3u);
  // The refused file also has an object called Manager, labelled "new", so this tells the running
  // one from its would-be replacement.
  EXPECT_EQ(at<Recorder>("Manager")->label, "manager");
  EXPECT_EQ(engine().find("Late"), nullptr);
  // Covers both sides: the refused scene's Recorder never reached onCreated, and the running
  // objects were not enabled or started again.
  EXPECT_TRUE(gEvents.empty());
  EXPECT_TRUE(at<Recorder>("Manager")->isActiveAndEnabled());
}

TEST_F(SceneFileTest, ReloadingReadsTheChangedFile) {
  write("scenes/S.json", R"({"scene": "S", "objects": [{"name": "A"}]})");
  ASSERT_EQ(load("S"), "");
  // The new text differs in length as well as content, so the change shows in the file's size even
  // if both writes get the same timestamp.
  write("scenes/S.json", R"({"scene": "S", "objects": [{"name": "Bee"}, {"name": "C"}]})");
  ASSERT_EQ(load("S"), "");
  EXPECT_EQ(engine().find("A"), nullptr);
  EXPECT_NE(engine().find("Bee"), nullptr);
}

// A scene loaded again is built from what it expanded to the first time,
// as long as none of its files changed: a changed or removed template counts.
TEST_F(SceneFileTest, ReloadingSeesAChangedOrRemovedTemplate) {
  write("templates/t.json", R"({"name": "T", "components": [{"type": "Recorder", "count": 1}]})");
  write("scenes/S.json", R"({"scene": "S", "objects": [{"template": "t"}]})");
  ASSERT_EQ(load("S"), "");
  // Loads again with nothing changed, so the check below also covers a scene built from the
  // earlier expansion.
  ASSERT_EQ(load("S"), "");
  EXPECT_EQ(at<Recorder>("T")->count, 1);
  write("templates/t.json",
        R"({"name": "T", "components": [{"type": "Recorder", "count": 22}], "children": []})");
  ASSERT_EQ(load("S"), "");
  EXPECT_EQ(at<Recorder>("T")->count, 22);
  fs::remove(assets_ / "templates" / "t.json");
  // The instance has no name of its own and its template can no longer supply "T", so the error
  // falls back to the template's name, 't'.
  EXPECT_EQ(load("S"), "assets/scenes/S.json: object 't': unknown template 't'");
  EXPECT_EQ(at<Recorder>("T")->count, 22);  // the running scene goes on
}

// A scene read ahead of its load builds what its files hold at the load:
// the load waits for a preparation under way, sees a file changed since,
// and reports a broken file as a load without preparation does.
TEST_F(SceneFileTest, AScenePreparedAheadLoadsWhatItsFilesHoldAtTheLoad) {
  // B overrides the count and A does not: a change to the template must reach A, while B keeps 5.
  const std::string scene = R"({"scene": "S", "objects": [{"template": "t", "name": "A"},
    {"template": "t", "name": "B", "overrides": {"": {"Recorder": {"count": 5}}}}]})";
  const std::string t1 = R"({"name": "T", "components": [{"type": "Recorder", "count": 1}]})";
  const std::string t22 = R"({"name": "T", "components": [{"type": "Recorder", "count": 22}]})";
  const std::string broken = R"({"name": "T", "components": [{"type": "Recorder", "count": "x"}]})";
  struct Prepared {
    const char* what;
    bool waitFirst;             // the preparation finished before the load
    const std::string* change;  // templates/t.json once prepared, or nullptr
    std::int32_t countA;
    bool fails;
  };
  for (const Prepared& c : {Prepared{"under way at the load", false, nullptr, 1, false},
                            Prepared{"done", true, nullptr, 1, false},
                            Prepared{"a template changed since", true, &t22, 22, false},
                            Prepared{"a template broken since", true, &broken, 0, true}}) {
    SCOPED_TRACE(c.what);
    // Earlier rounds may have left a changed or broken template behind.
    write("templates/t.json", t1);
    write("scenes/S.json", scene);
    // Drops what the last round read, so that prepare has work to do again.
    platform_->sceneFiles().clearCache();
    platform_->sceneFiles().prepare("S");
    // Without this wait the preparation may or may not still be running when load is called, and
    // the result has to be the same. Both cases that change the template do wait, so the change
    // lands after the preparation has read the old text.
    if (c.waitFirst) platform_->sceneFiles().finishPreparing();
    if (c.change) write("templates/t.json", *c.change);
    const std::string error = load("S");
    if (c.fails) {
      // Loading again from an empty cache gives the reference error. The check for a non-empty
      // message is needed too, since two successful loads would also compare equal.
      platform_->sceneFiles().clearCache();
      EXPECT_EQ(error, load("S"));
      EXPECT_NE(error, "");
      continue;
    }
    ASSERT_EQ(error, "");
    EXPECT_EQ(at<Recorder>("A")->count, c.countA);
    EXPECT_EQ(at<Recorder>("B")->count, 5);
  }
  // A scene whose file is broken when prepared gets its error at its load.
  write("scenes/Bad.json",
        R"({"scene": "Bad", "objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
  platform_->sceneFiles().prepare("Bad");
  const std::string error = load("Bad");
  // Forces the second load to read the file without help from the preparation.
  platform_->sceneFiles().clearCache();
  EXPECT_EQ(error, load("Bad"));
  EXPECT_NE(error, "");
}

TEST_F(SceneFileTest, InstantiatesTemplatesUnderAParentAndAtAPose) {
  writeMain();
  ASSERT_EQ(load("Main"), "");
  // Paths other than "./" are looked up in the live scene.
  write("templates/icon.json", R"({"name": "Icon", "position": [1, 0, 0],
    "components": [{"type": "Recorder", "label": "icon", "target": "Canvas/pnPause",
                    "peer": "./Dot"}],
    "children": [{"name": "Dot", "components": [{"type": "Recorder", "label": "dot"}]}]})");
  // Drops the events of loading Main, leaving only those that instantiate causes.
  gEvents.clear();

  ud::GameObject* canvas = engine().find("Canvas");
  ud::GameObject* icon = engine().instantiate(ud::TemplateName{"icon"}, canvas);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->parent(), canvas);
  EXPECT_EQ(icon->path(), "Canvas/Icon");
  // With only a parent given, the template's own position is kept, relative to that parent.
  EXPECT_EQ(icon->localPosition(), ud::Vec3(1, 0, 0));
  auto* r = icon->getComponent<Recorder>();
  EXPECT_EQ(r->target.get(), engine().find("Canvas/pnPause"));
  EXPECT_EQ(r->peer.get(), icon->findChild("Dot")->getComponent<Recorder>());
  // Created and enable steps run inside the instantiate call itself. No start step is listed,
  // because no frame has run since.
  EXPECT_EQ(gEvents,
            (std::vector<std::string>{"created icon", "enable icon", "created dot", "enable dot"}));

  // This overload takes a pose instead of a parent: the new object becomes a root, placed at the
  // given position and rotation.
  ud::GameObject* ring =
      engine().instantiate(ud::TemplateName{"ring"}, ud::Vec3(4, 5, 6), ud::fromEuler({0, 90, 0}));
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->parent(), nullptr);
  EXPECT_EQ(ring->position(), ud::Vec3(4, 5, 6));
  EXPECT_NEAR(ring->eulerAngles().y, 90.0f, 1e-3f);
  EXPECT_EQ(ring->getComponent<Recorder>()->target.get(), ring->findChild("Visual"));

  // A template that cannot be built leaves nothing under the parent.
  write("templates/broken.json", R"({"name": "Broken",
    "components": [{"type": "Recorder", "target": "Nowhere"}]})");
  const std::size_t children = canvas->childCount();
  EXPECT_EQ(engine().instantiate(ud::TemplateName{"broken"}, canvas), nullptr);
  EXPECT_EQ(canvas->childCount(), children);
  // The loads and the two good instantiations above logged nothing, so the broken template's line
  // is the only one.
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0],
            "cannot build template 'broken': assets/templates/broken.json: object 'Broken', "
            "component 'Recorder', field 'target': no object at path 'Nowhere'");
  // A template with no file also gives null and one logged line; back() picks it out, as the
  // earlier error is still in the list.
  EXPECT_EQ(engine().instantiate(ud::TemplateName{"nope"}, canvas), nullptr);
  EXPECT_EQ(errors_.back(),
            "cannot build template 'nope': no template file assets/templates/nope.json");
}

// A template checked on its own passes over a field that names an object
// outside it, wherever in the value the path sits; its other fields and its
// own "./" paths are still checked.
TEST_F(SceneFileTest, ATemplateCheckedOnItsOwnLeavesOnlyOutsidePathsToItsScenes) {
  struct TemplateCase {
    // A bare run of keys without braces, pasted into the component object right after its "type".
    const char* recorder;  // the Recorder's fields
    const char* error;     // "" : fine
  };
  // No scene is loaded, so Canvas and Manager exist nowhere and the first three cases pass only
  // because such paths are left alone. In the mixed list, "./Visual" is found in the template
  // while the other entry is passed over. "./Nope" points inside the template, so it is an error.
  const TemplateCase cases[] = {
      {R"("target": "Canvas/pnPause")", ""},
      {R"("list": ["./Visual", "Canvas/pnPause"])", ""},
      {R"("peer": "Manager")", ""},
      {R"("target": "Canvas/pnPause", "count": "x")",
       "assets/templates/t.json: object 'T', component 'Recorder', field 'count': expected an "
       "integer, got a string"},
      {R"("list": ["./Nope"])",
       "assets/templates/t.json: object 'T', component 'Recorder', field 'list': entry 0: no "
       "object at path './Nope'"},
  };
  for (const TemplateCase& c : cases) {
    SCOPED_TRACE(c.recorder);
    write("templates/t.json", std::string(R"({"name": "T", "components": [{"type": "Recorder", )") +
                                  c.recorder + R"(}], "children": [{"name": "Visual"}]})");
    ud::Status checked = platform_->sceneFiles().checkTemplate(engine(), "t");
    EXPECT_EQ(checked ? std::string() : checked.error().message(), c.error);
  }
}

// Runs the checker over a folder with one broken scene and three files in order, and compares its
// complete printed report.
TEST_F(SceneFileTest, CheckAllScenesReportsEveryFile) {
  writeMain();
  write("scenes/Broken.json", R"({"scene": "Broken", "objects": [{"name": "A", "oops": 1}]})");
  write("scenes/order.json", R"({"first": "Main"})");  // the front ends' scene order
  // Checked on its own, a template's scene paths wait for the scenes that use it.
  write("templates/menu.json", R"({"name": "Menu",
    "components": [{"type": "Recorder", "target": "Canvas/pnPause", "count": 2}]})");
  // The report goes to standard output, so it is captured around this single call.
  testing::internal::CaptureStdout();
  int failures = ud::checkAllScenes(assets_.string());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(failures, 1);
  // Scenes come before templates, sorted by name within each folder, with "ok" in front of a file
  // that passes and only the error for one that fails. order.json gets no line at all: it is not a
  // scene and does not count as a failure.
  EXPECT_EQ(out,
            "assets/scenes/Broken.json: object 'A': unknown key 'oops'\n"
            "ok assets/scenes/Main.json\n"
            "ok assets/templates/menu.json\n"
            "ok assets/templates/ring.json\n");
  // Nothing of the checked files joined the scene.
  engine().frame(1.0 / 60.0);
  EXPECT_TRUE(engine().roots().empty());
}

}  // namespace
