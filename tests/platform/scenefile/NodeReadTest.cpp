// The loader reads plain designer values straight from a file's tree: the
// same value as the field's codec gives, and where the codec would refuse the
// value (or reads it only by a conversion of its own), no read at all and the
// member as it was, so that the codec then says why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/FieldCodecs.h"
#include "platform/scenefile/JsonTree.h"

namespace {

class Plain : public ud::Component {
  UD_COMPONENT(Plain)
 public:
  bool flag = false;
  std::int32_t count = 0;
  float speed = 0.0f;
  double weight = 0.0;
  std::string label;
  ud::Vec3 offset{0.0f};
  std::vector<std::int32_t> counts;
  std::vector<std::vector<float>> rows;
  ud::ObjectRef target;
  ud::SpriteName sprite;

  static void describe(ud::ClassBuilder<Plain>& c) {
    c.field("flag", &Plain::flag);
    c.field("count", &Plain::count);
    c.field("speed", &Plain::speed);
    c.field("weight", &Plain::weight);
    c.field("label", &Plain::label);
    c.field("offset", &Plain::offset);
    c.field("counts", &Plain::counts);
    c.field("rows", &Plain::rows);
    c.field("target", &Plain::target);
    c.field("sprite", &Plain::sprite);
  }
};

struct NoScene : ud::FieldContext {
  ud::Result<ud::GameObject*> resolveObject(std::string_view) override { return nullptr; }
  bool templateExists(std::string_view) override { return false; }
  std::string missingClip(std::string_view) override { return ""; }
};

TEST(NodeRead, PlainValuesReadAsTheirCodecsReadThem) {
  struct Value {
    const char* field;
    const char* json;
    bool direct;  // read from the tree itself
  };
  const Value cases[] = {
      {"flag", "true", true},
      {"flag", "1", false},
      {"count", "-12", true},
      {"count", "2147483647", true},
      {"count", "7.0", false},
      {"count", "3000000000", false},
      {"count", "-3000000000", false},
      {"speed", "0.1", true},
      {"speed", "-3", true},
      {"speed", "1e-7", true},
      {"speed", "null", false},
      {"weight", "0.30000000000000004", true},
      {"label", R"("a \"b\"")", true},
      {"label", "5", false},
      {"offset", "[1, 2.5, -3]", true},
      {"offset", "[1, 2]", false},
      {"offset", R"([1, "a", 3])", false},
      {"counts", "[]", true},
      {"counts", "[4, 5]", true},
      {"counts", R"([1, "x"])", false},
      {"rows", "[[0.5, 1], [], [2, 3, 4.25]]", true},
      {"rows", "[[0.5], [1, null]]", false},
  };
  NoScene ctx;
  for (const Value& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.json);
    const ud::FieldInfo* field = ud::classInfoOf<Plain>().field(c.field);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->readNode);
    ud::Result<ud::JsonTree> tree = ud::parseJsonTree(c.json);
    ASSERT_TRUE(tree) << tree.error().message();
    Plain direct;
    Plain viaCodec;
    EXPECT_EQ(field->readNode(direct, tree->root()), c.direct);
    if (c.direct) {
      ud::Status read = field->read(viaCodec, ud::Json::parse(c.json), ctx);
      EXPECT_TRUE(read) << read.error().message();
    }
    EXPECT_EQ(field->write(direct), field->write(viaCodec));
  }
  // Values that need the scene (object paths, files, names to check) are
  // left to their codecs.
  for (const char* name : {"target", "sprite"})
    EXPECT_FALSE(ud::classInfoOf<Plain>().field(name)->readNode) << name;
}

}  // namespace
