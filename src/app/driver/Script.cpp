/*
 * Turns the text of a driver script into a list of commands, or into an error for the first bad
 * line. parseScript() cuts the text into lines and gives each one a Cursor; entryOf() reads the
 * leading words and finds the matching table entry, whose read function then takes the remaining
 * arguments. Errors collect in the Cursor and are checked once per line, after the reading.
 */
#include "app/driver/Script.h"

#include <cstdint>

#include "app/driver/Commands.h"
#include "app/driver/ScriptReader.h"

namespace ud {

namespace {

// The second words of the family `word` ("store, field, ... or layout"),
// those that take a count only when `counting`; "" when `word` starts no
// family.
std::string formsOf(std::string_view word, bool counting) {
  std::vector<std::string_view> forms;
  for (const CommandInfo& c : scriptCommands()) {
    std::string_view n = c.name;
    // The blank after the word keeps "set" from matching a name like "setfield", and the size test
    // keeps that index in range.
    if (n.size() > word.size() && n.substr(0, word.size()) == word && n[word.size()] == ' ' &&
        (!counting || c.counted))
      forms.push_back(n.substr(word.size() + 1));
  }
  std::string out;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    // Joins as a sentence would: two forms give "a or b", three give "a, b or c".
    if (i > 0) out += i + 1 == forms.size() ? " or " : ", ";
    out += forms[i];
  }
  return out;
}

// The entry a line starts with: a command's word, or a family's word and
// its form's (with `no` or a count between them for the forms that count).
const CommandInfo* entryOf(Cursor& c, Command& cmd) {
  Token head = c.word("command");
  if (c.failed()) return nullptr;
  const std::string forms = formsOf(head.text, false);
  // No forms means the word is no family, so it must be a whole command by itself.
  if (forms.empty()) {
    const CommandInfo* info = findCommand(head.text);
    if (!info) c.fail("unknown command '" + head.text + "' (updraft --help lists them)");
    return info;
  }
  Token form = c.word("what to " + head.text + " (" + forms + ")");
  const std::string counting = formsOf(head.text, true);
  std::int64_t n = 0;
  // A quoted "3" is taken as a form, never as a count.
  if (!counting.empty() && !form.quoted && (form.text == "no" || parseInteger(form.text, n))) {
    // "no" becomes 0 and "3" becomes 3; without a count, times stays -1. The upper limit keeps the
    // cast within an int.
    cmd.times = form.text == "no" ? 0 : static_cast<int>(integer(c, form, "count", 0, 1000000000));
    form = c.word(counting);
  }
  if (c.failed()) return nullptr;
  const CommandInfo* info = findCommand(head.text + " " + form.text);
  // Tested before the general error below, so that a misplaced count is what gets reported.
  if (cmd.times != -1 && (!info || !info->counted)) {
    c.fail("a count goes with " + counting + ", not '" + form.text + "'");
    return nullptr;
  }
  if (!info) c.fail("cannot " + head.text + " '" + form.text + "' (" + forms + ")");
  return info;
}

}  // namespace

bool isKeyName(std::string_view name) {
  if (name.size() == 1) {
    char ch = name[0];
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z');
  }
  for (const char* k :
       {"space", "escape", "return", "tab", "backspace", "left", "right", "up", "down"})
    if (name == k) return true;
  if (name.size() >= 2 && name[0] == 'f') {
    std::int64_t n;
    // parseInteger() takes a leading plus, so "f+1" has to be refused here; f1 to f12 pass, f13
    // does not.
    return parseInteger(name.substr(1), n) && name[1] != '+' && n >= 1 && n <= 12;
  }
  return false;
}

const char* comparisonText(Comparison c) {
  switch (c) {
    case Comparison::Eq:
      return "==";
    case Comparison::Ne:
      return "!=";
    case Comparison::Lt:
      return "<";
    case Comparison::Le:
      return "<=";
    case Comparison::Gt:
      return ">";
    case Comparison::Ge:
      return ">=";
  }
  return "==";
}

Result<std::vector<Command>> parseScript(std::string_view text, std::string_view name) {
  std::vector<Command> out;
  int number = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    // Counted before blank and comment lines are skipped, so error messages give the line's place
    // in the text.
    ++number;
    std::size_t nl = text.find('\n', pos);
    std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = trim(text.substr(pos, end - pos));
    if (!line.empty() && line.front() != '#') {
      Cursor c(line);
      Command cmd;
      cmd.line = number;
      // A null entry means the cursor has failed, so the check below catches it.
      if (const CommandInfo* info = entryOf(c, cmd)) {
        cmd.kind = info->kind;
        cmd.command = info;
        info->read(c, cmd);
      }
      if (c.failed()) return fail(c.error(), std::string(name) + ":" + std::to_string(number));
      out.push_back(std::move(cmd));
    }
    // Must leave before the step below: npos + 1 wraps to 0 and would start the text over.
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return out;
}

}  // namespace ud
