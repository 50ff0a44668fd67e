// The field codecs' refusals: every kind of designer value says what is wrong
// with a bad value, and a value inside a list or a record says where.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/FieldCodecs.h"

namespace {

enum class Gait { Walk, Run };

}  // namespace

template <>
struct ud::EnumNames<Gait> {
  // The numbers are the enumerators' values: walk is 0 as Gait::Walk, run is 1 as Gait::Run. They
  // must be kept in step with the enum, since the codec sees only this table.
  static constexpr std::pair<const char*, int> names[] = {{"walk", 0}, {"run", 1}};
};

namespace {

struct Handling {
  float grip = 0.0f;
  // A plain record with its own field list, used both alone and as the element type of a list, so
  // that error places can nest.
  static void describe(ud::RecordBuilder<Handling>& r) { r.field("grip", &Handling::grip); }
};

// One field of each kind of value a codec reads.
class Kinds : public ud::Component {
  UD_COMPONENT(Kinds)
 public:
  bool flag = false;
  std::int32_t count = 0;
  float speed = 0.0f;
  std::string label;
  ud::Vec3 offset{0.0f};
  ud::ObjectRef target;
  std::vector<std::int32_t> counts;
  // Optional, so null is a proper value here, while a plain number such as grip refuses it.
  std::optional<float> limit;
  Gait gait = Gait::Walk;
  Handling handling;
  std::vector<Handling> laps;
  ud::SpriteName sprite;
  ud::ClipName clip;
  ud::TemplateName spawn;

  // The names given here are the ones the case table looks fields up by.
  static void describe(ud::ClassBuilder<Kinds>& c) {
    c.field("flag", &Kinds::flag);
    c.field("count", &Kinds::count);
    c.field("speed", &Kinds::speed);
    c.field("label", &Kinds::label);
    c.field("offset", &Kinds::offset);
    c.field("target", &Kinds::target);
    c.field("counts", &Kinds::counts);
    c.field("limit", &Kinds::limit);
    c.field("gait", &Kinds::gait);
    c.field("handling", &Kinds::handling);
    c.field("laps", &Kinds::laps);
    c.field("sprite", &Kinds::sprite);
    c.field("clip", &Kinds::clip);
    c.field("spawn", &Kinds::spawn);
  }
};

// No objects, no templates, no sound files.
struct Empty : ud::FieldContext {
  // Gives a null object and not an error, so the message about the missing path has to come from
  // the codec.
  ud::Result<ud::GameObject*> resolveObject(std::string_view) override { return nullptr; }
  bool templateExists(std::string_view) override { return false; }
  // Names the file that was looked for. The codec's message for a clip repeats this path.
  std::string missingClip(std::string_view name) override {
    return "assets/sounds/" + std::string(name) + ".wav";
  }
};

// Every case parses its JSON and feeds it to the codec of the named field. Places count from 0, so
// in [1, "x"] the bad value is "entry 1", and places stack up from the outside in: "entry 1: grip:
// ...".
TEST(FieldCodecs, EachKindOfValueSaysWhatIsWrongAndWhere) {
  struct Case {
    const char* field;
    const char* json;
    const char* error;  // "" : read
  };
  // 7.0 is read as an integer because it has no fraction, while 2.5 is refused. 3000000000 is
  // whole but above the 32-bit limit of 2147483647. A bad number inside offset is reported for the
  // vector as a whole, without an entry place.
  const Case cases[] = {
      {"flag", "1", "expected a boolean, got an integer"},
      {"count", "7.0", ""},
      {"count", "3000000000", "integer out of range"},
      {"count", "2.5", "expected an integer, got a number"},
      {"speed", R"("fast")", "expected a number, got a string"},
      {"label", "5", "expected a string, got an integer"},
      {"offset", "[1, 2]", "expected a list of 3 numbers"},
      {"offset", R"([1, "a", 3])", "expected a list of 3 numbers"},
      {"target", "null", ""},
      {"target", "7", "expected an object path, got an integer"},
      {"target", R"("Nowhere")", "no object at path 'Nowhere'"},
      {"counts", "{}", "expected a list, got an object"},
      {"counts", R"([1, "x"])", "entry 1: expected an integer, got a string"},
      {"limit", "null", ""},
      {"limit", R"("x")", "expected a number, got a string"},
      {"gait", R"("run")", ""},
      {"gait", R"("sideways")", "unknown value 'sideways'"},
      {"gait", "true", "expected a name or number, got a boolean"},
      {"handling", "[]", "expected an object, got a list"},
      {"handling", R"({"grip": 1, "drag": 2})", "unknown field 'drag'"},
      {"handling", R"({"grip": "x"})", "grip: expected a number, got a string"},
      {"laps", R"([{"grip": 1}, {"grip": null}])", "entry 1: grip: expected a number, got null"},
      {"sprite", R"("a/b")",
       "bad sprite name 'a/b': a name cannot hold '/' or '\\' (it names a file in its assets "
       "folder)"},
      {"clip", R"("ping")", "no sound file assets/sounds/ping.wav"},
      {"spawn", R"("nope")", "no template named 'nope'"},
  };
  Kinds kinds;
  Empty ctx;
  for (const Case& c : cases) {
    // The message is the same for several cases, so the trace adds the field and its JSON to a
    // failure.
    SCOPED_TRACE(std::string(c.field) + " " + c.json);
    const ud::FieldInfo* field = ud::classInfoOf<Kinds>().field(c.field);
    // Stops the test on a misspelt field name, since the pointer is used right below.
    ASSERT_NE(field, nullptr);
    ud::Status read = field->read(kinds, ud::Json::parse(c.json), ctx);
    // A successful read turns into an empty text, which is how the table marks values that must be
    // accepted.
    EXPECT_EQ(read ? std::string() : read.error().message(), c.error);
  }
}

}  // namespace
