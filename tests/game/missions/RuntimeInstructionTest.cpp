// The message box: letter-by-letter typing and the clear after it.
#include "missions/RuntimeInstruction.h"

#include "ComponentTestUtil.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"

namespace comptest {
namespace {

class RuntimeInstructionTest : public ComponentTest {
 protected:
  RuntimeInstructionTest() {
    ud::GameObject& box = object("MessageBox");
    background = &box.addComponent<ud::Image>();
    background->setEnabled(false);
    box_ = &box.addComponent<RuntimeInstruction>();
    text = &object("Message", &box).addComponent<ud::Text>();
    text->text = "designer text";
    box_->messagetext = text;
    frame();  // before the first frame the text is cleared
  }
  RuntimeInstruction* box_ = nullptr;
  ud::Image* background = nullptr;
  ud::Text* text = nullptr;
};

TEST_F(RuntimeInstructionTest, StartsEmptyAsTheSingleInstance) {
  EXPECT_EQ(RuntimeInstruction::Instance.get(), box_);
  EXPECT_EQ(text->text, "");
}

// A message of n letters is complete (n - 1) frames + (n - 1) pauses after the
// call and cleared n frames + n pauses + resetTime after it.
TEST_F(RuntimeInstructionTest, TwoLettersTypeAndClearOnTheirFrames) {
  RuntimeInstruction::Instance->PrintInstruction("Hi", 0.5f);
  EXPECT_TRUE(background->enabled());
  EXPECT_EQ(text->text, "H");  // the first letter at the moment of the call
  frames(12);                  // one frame + 0.2 s is the 13th frame at 60 per second
  EXPECT_EQ(text->text, "H");
  frame();
  EXPECT_EQ(text->text, "Hi");
  frames(42);  // two frames + 0.4 s + 0.5 s is the 56th frame
  EXPECT_EQ(text->text, "Hi");
  EXPECT_TRUE(background->enabled());
  frame();
  EXPECT_EQ(text->text, "");
  EXPECT_FALSE(background->enabled());
  EXPECT_EQ(errorText(), "");
}

TEST_F(RuntimeInstructionTest, AnEmptyMessageIsClearedAfterResetTime) {
  RuntimeInstruction::Instance->PrintInstruction("", 0.5f);
  EXPECT_TRUE(background->enabled());
  frames(29);
  EXPECT_TRUE(background->enabled());
  frame();
  EXPECT_FALSE(background->enabled());
}

TEST_F(RuntimeInstructionTest, ASecondMessageTypesAlongsideTheFirst) {
  box_->PrintInstruction("ab", 10.0f);
  box_->PrintInstruction("xy", 10.0f);
  EXPECT_EQ(text->text, "x");  // cleared, then its own first letter
  frames(13);
  EXPECT_EQ(text->text, "xby");
}

TEST_F(RuntimeInstructionTest, AClipWithoutAnAudioSourceTypesSilently) {
  box_->sound = ud::ClipName{"click"};
  box_->PrintInstruction("ab", 0.0f);
  frames(40);
  EXPECT_EQ(text->text, "");
  EXPECT_EQ(errorText(), "");
}

TEST(TypingSteps, OneStepPerUtf16UnitWithoutCuttingALetter) {
  struct Case {
    std::string in;
    std::vector<std::string> steps;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"Hi!", {"H", "i", "!"}},
      {"caf\xC3\xA9", {"c", "a", "f", "\xC3\xA9"}},  // é: one unit
      {"\xE2\x82\xAC"
       "1",
       {"\xE2\x82\xAC", "1"}},  // €: one unit
      {"\xF0\x9F\x9A\x81"
       "a",
       {"\xF0\x9F\x9A\x81", "", "a"}},  // 🚁: two units
      {"a\xFF"
       "b",
       {"a", "\xEF\xBF\xBD", "b"}},                                        // not UTF-8
      {"\xC3", {"\xEF\xBF\xBD"}},                                          // cut short
      {"\xED\xA0\x80", {"\xEF\xBF\xBD", "\xEF\xBF\xBD", "\xEF\xBF\xBD"}},  // a lone surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(typingSteps(c.in), c.steps) << c.in;
}

}  // namespace
}  // namespace comptest
