// Handles and the engine that owns their tables: a process that makes several
// engines, one after another (the tests, the fuzz targets), never lets a
// handle kept from an ended engine reach an object of the next one.
#include "CoreTestUtil.h"

namespace coretest {
namespace {

using ud::ObjectRef;
using ud::Ref;

// Registers itself as its class's single instance, a static that outlives
// every engine of the process.
class Keeper : public ud::Component {
  UD_COMPONENT(Keeper)
  static inline ud::Single<Keeper> Instance{"Keeper.Instance"};
  void onCreated() override { Instance.set(this); }
  static void describe(ud::ClassBuilder<Keeper>& c) { c.single(Instance); }
};

class HandleTest : public CoreTest {
 protected:
  void nextEngine() {
    engine_.reset();
    engine_ = std::make_unique<ud::Engine>(ud::Engine::Options{});
  }
};

TEST_F(HandleTest, AHandleFromAnEndedEngineReadsEmptyInTheNext) {
  Probe& first = probe("First");
  first.gameObject().addComponent<Keeper>();
  const ObjectRef oldObject = first.gameObject().ref();
  const Ref<Probe> oldProbe(first);
  ASSERT_TRUE(Keeper::Instance);

  nextEngine();
  Probe& second = probe("Second");
  second.gameObject().addComponent<Keeper>();
  const ObjectRef newObject = second.gameObject().ref();
  // The new engine's tables start afresh: the same slot and generation ...
  ASSERT_EQ(newObject.key().index, oldObject.key().index);
  ASSERT_EQ(newObject.key().generation, oldObject.key().generation);
  // ... but not the same engine, so the old handles stay empty.
  EXPECT_FALSE(oldObject);
  EXPECT_FALSE(oldProbe);
  EXPECT_EQ(oldProbe.get(), nullptr);
  EXPECT_FALSE(oldObject == newObject);
  EXPECT_EQ(newObject.get(), &second.gameObject());

  nextEngine();  // the single instance of an ended engine is empty until one registers
  EXPECT_FALSE(Keeper::Instance);
  probe("Third").gameObject().addComponent<Keeper>();
  EXPECT_TRUE(Keeper::Instance);
  EXPECT_TRUE(errors().empty()) << errorText();
}

TEST_F(HandleTest, GoingThroughAHandleFromAnEndedEngineIsAnEmptyReference) {
  const ObjectRef stale = probe("Gone").gameObject().ref();
  nextEngine();
  Probe& user = probe("User");  // in the slot the stale handle names
  ASSERT_EQ(user.gameObject().ref().key().index, stale.key().index);
  user.target = stale;
  user.invoke("UseTarget", 0.0);
  frame();
  frame();
  ASSERT_EQ(errors().size(), 1u) << errorText();
  EXPECT_NE(errors()[0].find("Probe on User: target is empty"), std::string::npos) << errorText();
  EXPECT_EQ(user.gameObject().name(), "User");  // not renamed through the stale handle
}

}  // namespace
}  // namespace coretest
