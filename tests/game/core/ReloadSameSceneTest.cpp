// "GamePlay" built from its kept expansion (loaded again, files unchanged)
// and from files read afresh gives the very scene its first load gave.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/ClassInfo.h"
#include "platform/core/Engine.h"
#include "platform/scenefile/Platform.h"
#include "platform/store/Store.h"

namespace {

// Every object depth first: path, tag, flags, local transform, then each
// component's class, enabled flag and every field as its codec writes it.
void dump(const ud::GameObject& o, ud::Json& out) {
  const ud::Vec3 p = o.localPosition();
  const ud::Quat q = o.localRotation();
  const ud::Vec3 s = o.localScale();
  ud::Json components = ud::Json::array();
  for (const auto& c : o.components()) {
    ud::Json fields = ud::Json::object();
    for (const ud::FieldInfo& f : c->classInfo().fields) fields[f.name] = f.write(*c);
    components.push_back({{"type", c->className()}, {"enabled", c->enabled()}, {"fields", fields}});
  }
  out.push_back({{"path", o.path()},
                 {"tag", o.tag()},
                 {"active", o.activeSelf()},
                 {"transform", {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z}},
                 {"components", components}});
  for (const ud::GameObject* c : o.children()) dump(*c, out);
}

ud::Json sceneDump(const ud::Engine& engine) {
  ud::Json out = ud::Json::array();
  for (const ud::GameObject* r : engine.roots())
    if (r->name() != "(loading)") dump(*r, out);
  return out;
}

TEST(ReloadSameScene, KeptExpansionAndFreshFilesBuildTheSameGamePlay) {
  const std::string assets = std::string(UD_SOURCE_DIR) + "/assets";
  ud::Engine::Options options;
  options.assetsDir = assets;
  ud::Engine engine(options);
  ud::Platform platform(engine, assets);
  engine.store().setInt("tutorial", 1);
  engine.store().setInt("level", 7);

  ASSERT_TRUE(engine.loadSceneNow("GamePlay"));
  const ud::Json first = sceneDump(engine);
  ASSERT_GT(first.size(), 2000u);
  ASSERT_TRUE(engine.loadSceneNow("GamePlay"));  // from the kept expansion
  EXPECT_TRUE(sceneDump(engine) == first);
  platform.sceneFiles().clearCache();
  ASSERT_TRUE(engine.loadSceneNow("GamePlay"));  // every file read again
  EXPECT_TRUE(sceneDump(engine) == first);
}

}  // namespace
