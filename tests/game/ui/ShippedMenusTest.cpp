// The shipped menu scenes agree with the shipped "GamePlay": one level button
// per level, in order, and one shop entry per helicopter whose bars come from
// how that helicopter flies.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;

// Reads the shipped scene and template files as plain JSON and compares them with each other, with
// no engine running. SetUp() loads three scenes, componentOf() finds a component by its type, and
// objectAt() follows the object paths that those components store. The pointers these helpers
// return lead into the fixture's documents, so they hold only as long as those stay unchanged.
// Expected counts and bar values are worked out from the gameplay scene, so a change there has to
// be matched in the menus.
const std::string kAssets = std::string(UD_SOURCE_DIR) + "/assets/";

Json readJson(const std::string& relative) {
  std::ifstream in(kAssets + relative);
  // The failure is recorded without ending the function. Parsing then yields a discarded value, as
  // it does for malformed text, and the caller has to test for that.
  if (!in) ADD_FAILURE() << "cannot read " << kAssets + relative;
  return Json::parse(in, nullptr, /*allow_exceptions=*/false);
}

// The object at a scene path ("Canvas/Levels/Level3"), or null.
const Json* objectAt(const Json& scene, const std::string& path) {
  // The scene must contain "objects", since operator[] on a const Json needs the key to exist.
  const Json* list = &scene["objects"];
  const Json* found = nullptr;
  std::size_t from = 0;
  for (;;) {
    // When no slash is left, find returns npos and min turns it into the path's length. For
    // "Canvas/Levels/Level3" the ends are 6, 13 and 20, and 20 marks the last name.
    const std::size_t slash = std::min(path.find('/', from), path.size());
    const std::string name = path.substr(from, slash - from);
    auto it = std::find_if(list->begin(), list->end(),
                           [&](const Json& o) { return o.value("name", "") == name; });
    if (it == list->end()) return nullptr;
    found = &*it;
    if (slash == path.size()) return found;
    if (!found->contains("children")) return nullptr;
    list = &(*found)["children"];
    from = slash + 1;
  }
}

// The first component of `type` anywhere in the scene.
const Json* componentOf(const Json& objects, const std::string& type) {
  // The search goes depth first, and an object's own components come before those of its children.
  for (const Json& o : objects) {
    if (o.contains("components"))
      for (const Json& c : o["components"])
        if (c.value("type", "") == type) return &c;
    if (o.contains("children"))
      if (const Json* c = componentOf(o["children"], type)) return c;
  }
  return nullptr;
}

class ShippedMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    gameplay = readJson("scenes/GamePlay.json");
    levelSelection = readJson("scenes/LevelSelection.json");
    shop = readJson("scenes/HeliSelection.json");
    // A fatal failure in SetUp keeps the test body from running, so the tests can index these
    // documents freely.
    ASSERT_FALSE(gameplay.is_discarded() || levelSelection.is_discarded() || shop.is_discarded())
        << "a scene file is not JSON";
  }
  Json gameplay, levelSelection, shop;
};

TEST_F(ShippedMenus, EveryLevelHasItsButtonInOrder) {
  const Json* levels = componentOf(gameplay["objects"], "LevelManager");
  const Json* screen = componentOf(levelSelection["objects"], "LevelSelection");
  ASSERT_TRUE(levels && screen);
  const std::size_t count = (*levels)["Levels"].size();
  // This has to be fatal because the loop below uses the same index on the screen's list.
  ASSERT_EQ((*screen)["levels"].size(), count) << "level buttons vs levels of GamePlay";
  // Spare lock pictures are allowed, but too few are not.
  EXPECT_GE((*screen)["multipleLockSprite"].size(), count);
  for (std::size_t i = 0; i < count; ++i) {
    const int number = static_cast<int>(i) + 1;
    const std::string path = (*screen)["levels"][i];
    EXPECT_EQ(path, "Canvas/Levels/Level" + std::to_string(number));
    const Json* button = objectAt(levelSelection, path);
    ASSERT_TRUE(button) << path;
    // Level numbers start at 1, so 0 makes a button without a Button component or without an
    // argument fail the comparison.
    int arg = 0;
    for (const Json& c : (*button)["components"])
      if (c["type"] == "Button") arg = c["onClick"][0].value("arg", 0);
    EXPECT_EQ(arg, number) << path;
    EXPECT_TRUE(objectAt(levelSelection, path + "/lock")) << path;
  }
}

// Bars: speed and handling against the fastest and quickest-turning
// helicopter, economy as the thriftiest one's fuel use over this one's.
TEST_F(ShippedMenus, TheShopListsEveryHelicopterWithBarsFromItsFlight) {
  const Json* helis = componentOf(gameplay["objects"], "HeliManager");
  const Json* store = componentOf(shop["objects"], "HeliSelection");
  ASSERT_TRUE(helis && store);
  struct Flight {
    double speed, turn, fuel;
  };
  std::vector<Flight> flights;
  for (const Json& path : (*helis)["AllHeli"]) {
    const Json* heli = objectAt(gameplay, path);
    ASSERT_TRUE(heli && heli->contains("template")) << path;
    const Json variant = readJson("templates/" + heli->value("template", "") + ".json");
    const Json& v = variant["overrides"][""]["TolvikHelicopter"];
    flights.push_back({v["Forward_Speed"], v["RightLeft_RotateSpeed"], v["FuelConsumeFactor"]});
  }
  const std::size_t count = flights.size();
  // The bars compare helicopters with one another, so at least two are wanted. It also guarantees
  // the flights[0] read below.
  ASSERT_GE(count, 2u);
  ASSERT_EQ((*store)["Heli"].size(), count);
  ASSERT_EQ((*store)["specs"].size(), count);
  ASSERT_EQ((*store)["Price"].size(), count);
  // The two maxima can grow from 0, but a minimum started at 0 would stay there, so it takes the
  // first helicopter's value.
  double fastest = 0, quickest = 0, thriftiest = flights[0].fuel;
  for (const Flight& f : flights) {
    fastest = std::max(fastest, f.speed);
    quickest = std::max(quickest, f.turn);
    thriftiest = std::min(thriftiest, f.fuel);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const Json& spec = (*store)["specs"][i];
    // A speed of 30 against a fastest of 40 must give a bar of 0.75, within a thousandth to allow
    // for rounded values. The fallback of -1 lies outside the range of any bar, so an absent one
    // fails.
    EXPECT_NEAR(spec.value("speed", -1.0), flights[i].speed / fastest, 1e-3) << "heli " << i;
    EXPECT_NEAR(spec.value("handling", -1.0), flights[i].turn / quickest, 1e-3) << "heli " << i;
    // This ratio is turned round because less fuel is better: a factor of 2 against a thriftiest
    // of 1 gives 0.5.
    EXPECT_NEAR(spec.value("economy", -1.0), thriftiest / flights[i].fuel, 1e-3) << "heli " << i;
    if (i > 0) {
      // Prices must rise strictly in list order, starting from the free first helicopter.
      EXPECT_GT((*store)["Price"][i], (*store)["Price"][i - 1]) << "heli " << i;
    }
  }
  EXPECT_EQ((*store)["Price"][0], 0);
}

}  // namespace
