#include <gtest/gtest.h>

#include "WidgetFixture.h"

namespace widgets_test {
namespace {

using KeyControlTest = WidgetTest;

// Reads `json`'s fields into a new KeyControl as a scene file does, then runs
// the load-time checks; returns the first read error or failed check ("" when
// it loads).
std::string load(Engine& e, GameObject& o, const char* json, KeyControl** out = nullptr) {
  KeyControl& k = o.addComponent<KeyControl>();
  if (out) *out = &k;
  const ClassInfo& info = classInfoOf<KeyControl>();
  SceneContext ctx(e);
  const Json fields = Json::parse(json);
  for (auto it = fields.begin(); it != fields.end(); ++it)
    if (Status read = info.field(it.key())->read(k, *it, ctx); !read) return read.error().message();
  for (const DataCheck& check : info.checks)
    if (Status checked = check(k); !checked) return checked.error().what;
  return "";
}

TEST_F(KeyControlTest, LoadsEveryFieldAndWritesThemBackByName) {
  KeyControl* k = nullptr;
  GameObject& o = widget("Throttle", {0, 0}, {100, 500});
  ASSERT_EQ(load(engine_, o,
                 R"({"keys": ["w", "up"], "gamepad": ["righttrigger+", "dpup"],
                     "action": "increase", "rate": 0.5, "releaseTo": 0})",
                 &k),
            "");
  EXPECT_EQ(k->keys, (std::vector<std::string>{"w", "up"}));
  EXPECT_EQ(k->gamepad, (std::vector<std::string>{"righttrigger+", "dpup"}));
  EXPECT_EQ(k->action, KeyAction::Increase);
  EXPECT_FLOAT_EQ(k->rate, 0.5f);
  ASSERT_TRUE(k->releaseTo.has_value());
  EXPECT_FLOAT_EQ(*k->releaseTo, 0.0f);

  // The desktop reads it back by field name: the action as its name, an
  // unset releaseTo as null (so the slider stays where it was dragged).
  const ClassInfo& info = k->classInfo();
  EXPECT_EQ(k->className(), "KeyControl");
  EXPECT_EQ(info.field("action")->write(*k), Json("increase"));
  k->releaseTo.reset();
  EXPECT_TRUE(info.field("releaseTo")->write(*k).is_null());
  EXPECT_TRUE(Registry::instance().find("KeyControl"));
}

TEST_F(KeyControlTest, RefusesWhatCannotDriveTheWidget) {
  struct Case {
    const char* json;
    const char* error;  // part of the message
  };
  const Case cases[] = {
      {R"({"keys": ["p"], "action": "press"})", "unknown value 'press'"},
      {R"({"keys": ["p"], "action": 7})", "action 7"},
      {R"({"action": "click"})", "neither keys nor gamepad"},
      {R"({"keys": [""], "action": "hold"})", "empty key name"},
      {R"({"gamepad": ["lefty-"], "action": "decrease", "rate": 0})", "rate"},
  };
  GameObject& o = widget("Button", {0, 0}, {100, 100});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_NE(load(engine_, o, c.json).find(c.error), std::string::npos);
  }
  EXPECT_EQ(load(engine_, o, R"({"gamepad": ["start"], "action": "click"})"), "");
}

}  // namespace
}  // namespace widgets_test
