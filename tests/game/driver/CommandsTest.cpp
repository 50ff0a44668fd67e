// The command table: every command has its reader, its player, its help
// lines, and its place in docs/engine.md's list.
#include "app/driver/Commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/driver/Driver.h"

namespace ud {
namespace {

// A usage without its count ("expect [no|N] log TEXT" -> "expect log TEXT").
std::string withoutCount(std::string usage) {
  if (auto at = usage.find(" [no|N]"); at != std::string::npos) usage.erase(at, 7);
  return usage;
}

TEST(Commands, EachHasAReaderAPlayerAndHelpThatStartsWithItsName) {
  std::set<std::string_view> names;
  for (const CommandInfo& c : scriptCommands()) {
    EXPECT_TRUE(names.insert(c.name).second) << "two entries named " << c.name;
    EXPECT_NE(c.read, nullptr) << c.name;
    EXPECT_NE(c.play, nullptr) << c.name;
    ASSERT_FALSE(c.help.empty()) << c.name << " has no help line";
    for (const HelpLine& h : c.help) {
      const std::string usage = withoutCount(std::string(h.usage));
      EXPECT_EQ(usage.rfind(c.name, 0), 0u) << h.usage << " is not a usage of " << c.name;
      EXPECT_FALSE(h.text.empty()) << h.usage;
      EXPECT_EQ(c.counted, usage != h.usage) << h.usage;
    }
  }
}

TEST(Commands, TheHelpTextListsEveryUsage) {
  const std::string help = helpText();
  for (const CommandInfo& c : scriptCommands())
    for (const HelpLine& h : c.help)
      EXPECT_NE(help.find("\n  " + std::string(h.usage) + " "), std::string::npos)
          << h.usage << " is not in updraft --help";
}

// The backticked spans of docs/engine.md's "Script commands" section, with
// line breaks inside a span read as one blank.
std::set<std::string> documentedSpans() {
  std::ifstream in(std::string(UD_SOURCE_DIR) + "/docs/engine.md");
  std::stringstream all;
  all << in.rdbuf();
  const std::string doc = all.str();
  const std::size_t start = doc.find("### Script commands\n");
  EXPECT_NE(start, std::string::npos) << "docs/engine.md has no Script commands section";
  if (start == std::string::npos) return {};
  const std::size_t end = doc.find("\n#", start + 1);
  const std::string section = doc.substr(start, end - start);
  std::set<std::string> spans;
  for (std::size_t open = section.find('`'); open != std::string::npos;) {
    const std::size_t close = section.find('`', open + 1);
    if (close == std::string::npos) break;
    std::string span;
    for (char ch : section.substr(open + 1, close - open - 1)) {
      const bool blank = ch == ' ' || ch == '\n';
      if (blank && (span.empty() || span.back() == ' ')) continue;
      span += blank ? ' ' : ch;
    }
    spans.insert(span);
    open = section.find('`', close + 1);
  }
  return spans;
}

TEST(Commands, TheDocsListEveryUsageAndNoOther) {
  const std::set<std::string> spans = documentedSpans();
  std::set<std::string> usages, words;
  for (const CommandInfo& c : scriptCommands()) {
    words.insert(std::string(c.name.substr(0, c.name.find(' '))));
    for (const HelpLine& h : c.help) usages.insert(std::string(h.usage));
  }
  for (const std::string& u : usages)
    EXPECT_TRUE(spans.count(u)) << "docs/engine.md's command list misses `" << u << "`";
  // A span that starts with a command's word must be one of its usages.
  for (const std::string& s : spans) {
    if (words.count(s.substr(0, s.find(' '))) && !usages.count(s)) {
      ADD_FAILURE() << "docs/engine.md lists `" << s << "`, which no command has";
    }
  }
}

}  // namespace
}  // namespace ud
