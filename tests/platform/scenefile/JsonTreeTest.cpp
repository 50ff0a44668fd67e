// The scene files' JSON reader: the same values nlohmann reads, whichever of
// its two readers took the text, and nlohmann's errors for broken text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/scenefile/JsonTree.h"

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* text;
  bool quick;  // the quick reader reads it all
};

class JsonTreeSameValues : public testing::TestWithParam<Case> {};

TEST_P(JsonTreeSameValues, AsNlohmannReadsThem) {
  const Case& c = GetParam();
  ud::Result<ud::JsonTree> tree = ud::parseJsonTree(c.text);
  ASSERT_TRUE(tree) << tree.error().message();
  EXPECT_EQ(tree->quick(), c.quick);
  const ud::Json expected = ud::Json::parse(c.text);
  const ud::Json got = ud::toJson(tree->root());
  EXPECT_EQ(got, expected);
  // Integer, unsigned and floating stay apart, as the codecs see them.
  EXPECT_EQ(got.dump(), expected.dump());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonTreeSameValues,
    testing::Values(Case{"{}", true}, Case{"[]", true}, Case{" \t\r\n[ ]\n", true}, Case{"0", true},
                    Case{"\"\"", true},
                    Case{R"({"b": 1, "a": [true, false, null], "c": {"z": "x", "y": []}})", true},
                    // A repeated key keeps its last value; keys come sorted.
                    Case{R"({"k": 1, "a": 0, "k": 2, "k": [3]})", true},
                    Case{"[0, -0, 7, -7, 123456789012345678, -123456789012345678]", true},
                    Case{"[1.5, -0.0, 1e3, 2E-2, 6.02e+23, 0.1, 4.9e-324]", true},
                    // Short decimals are read digit by digit, longer ones as strtod does.
                    Case{"[12.375, -0.5, 0.000000000000001, 123456789012.345, -99999999999999.9,"
                         " 999999999999999.9, 0.1234567890123456, 9007199254740993.0, 0.3e1]",
                         true},
                    Case{R"(["tab\there", "q\"uote", "back\\slash\/", "\b\f\n\r"])", true},
                    Case{"[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]", true},
                    // What nlohmann reads for it.
                    Case{"[1e-400]", false},
                    Case{"[18446744073709551615, -9223372036854775808, 99999999999999999999]",
                         false},
                    Case{R"(["\u00e9t\u00e9", "\ud83d\ude00"])", false},
                    Case{"[\"caf\xc3\xa9\"]", false}, Case{"\xef\xbb\xbf{\"bom\": 1}", false}));

TEST(JsonTree, BrokenTextGetsNlohmannsErrorWithLineAndColumn) {
  struct Broken {
    const char* text;
    const char* message;
  };
  for (const Broken& b : {
           Broken{"{\"a\": 1,\n  }",
                  "line 2, column 3: syntax error while parsing object key - "
                  "unexpected '}'; expected string literal"},
           Broken{"[1, 2",
                  "line 1, column 6: syntax error while parsing array - unexpected "
                  "end of input; expected ']'"},
           Broken{"[01]",
                  "line 1, column 3: syntax error while parsing array - unexpected "
                  "number literal; expected ']'"},
           Broken{"{} x",
                  "line 1, column 4: syntax error while parsing value - invalid "
                  "literal; last read: '{} x'; expected end of input"},
           Broken{"",
                  "line 1, column 1: syntax error while parsing value - unexpected end of "
                  "input; expected '[', '{', or a literal"},
           Broken{"[1e400]", "number overflow parsing '1e400'"},
       }) {
    ud::Result<ud::JsonTree> tree = ud::parseJsonTree(b.text);
    ASSERT_FALSE(tree) << b.text;
    EXPECT_NE(tree.error().message().find(b.message), std::string::npos)
        << b.text << "\n  gives: " << tree.error().message();
  }
}

TEST(JsonTree, FindsMembersByKey) {
  ud::Result<ud::JsonTree> tree = ud::parseJsonTree(R"({"type": "Rect", "a": 1, "zz": [2]})");
  ASSERT_TRUE(tree);
  const ud::JsonNode& root = tree->root();
  ASSERT_NE(root.find("type"), nullptr);
  EXPECT_EQ(root.find("type")->str(), "Rect");
  EXPECT_EQ(root.find("zz")->size(), 1u);
  EXPECT_EQ(root.find("b"), nullptr);
  EXPECT_EQ(root.find(""), nullptr);
}

// Every shipped scene and template reads quickly, to the very values
// nlohmann gives: the loader builds exactly the same objects from them.
TEST(JsonTree, ShippedFilesReadQuicklyToTheSameValues) {
  int files = 0;
  for (const char* folder : {"scenes", "templates"})
    for (const auto& entry : fs::directory_iterator(fs::path(UD_SOURCE_DIR) / "assets" / folder)) {
      if (entry.path().extension() != ".json") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      ud::Result<ud::JsonTree> tree = ud::parseJsonTree(text.str());
      ASSERT_TRUE(tree) << entry.path();
      EXPECT_TRUE(tree->quick()) << entry.path();
      EXPECT_EQ(ud::toJson(tree->root()).dump(), ud::Json::parse(text.str()).dump())
          << entry.path();
      ++files;
    }
  EXPECT_GT(files, 20);
}

}  // namespace
