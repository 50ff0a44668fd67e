#include "app/driver/Script.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/ads/Sdk.h"
#include "platform/math/Compat.h"

namespace ud {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool parseNumber(std::string_view s, double& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto [end, ec] = fromChars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

bool parseInteger(std::string_view s, std::int64_t& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// One token of a line: its text (unquoted) and where it started.
struct Token {
  std::string text;
  std::size_t start = 0;
  bool quoted = false;
};

// Reads a line's arguments left to right.
class Cursor {
 public:
  Cursor(std::string_view line, int number) : s_(line), line_(number) {}

  [[noreturn]] void fail(const std::string& what) const { throw ScriptError(line_, what); }

  bool atEnd() {
    skipBlanks();
    return pos_ >= s_.size();
  }

  // The next argument; `what` names it in the error when there is none.
  Token word(const char* what) {
    skipBlanks();
    if (pos_ >= s_.size()) fail(std::string("missing ") + what);
    Token t;
    t.start = pos_;
    if (s_[pos_] == '"') {
      t.text = quoted();
      t.quoted = true;
      return t;
    }
    std::size_t end = pos_;
    while (end < s_.size() && !isBlank(s_[end])) ++end;
    t.text = std::string(s_.substr(pos_, end - pos_));
    pos_ = end;
    return t;
  }

  // Every remaining argument.
  std::vector<Token> words() {
    std::vector<Token> out;
    while (!atEnd()) out.push_back(word("argument"));
    return out;
  }

  // The rest of the line as one TEXT or NAME: a single quoted string, or
  // everything up to the end of the line.
  std::string rest(const char* what) {
    skipBlanks();
    if (pos_ >= s_.size()) fail(std::string("missing ") + what);
    if (s_[pos_] == '"') {
      std::string text = quoted();
      if (!atEnd()) fail(std::string("unexpected text after the quoted ") + what);
      return text;
    }
    std::string text(trim(s_.substr(pos_)));
    pos_ = s_.size();
    return text;
  }

  // The raw rest of the line (for VALUEs that read as JSON).
  std::string_view restRaw() {
    skipBlanks();
    std::string_view r = trim(s_.substr(pos_));
    pos_ = s_.size();
    return r;
  }

  void expectEnd() {
    if (!atEnd()) fail("unexpected '" + std::string(trim(s_.substr(pos_))) + "' at the end");
  }

  std::string_view source() const { return s_; }

 private:
  void skipBlanks() {
    while (pos_ < s_.size() && isBlank(s_[pos_])) ++pos_;
  }

  std::string quoted() {
    std::size_t end = pos_ + 1;
    while (end < s_.size() && s_[end] != '"') end += s_[end] == '\\' ? 2 : 1;
    if (end >= s_.size()) fail("unterminated quoted string");
    std::string_view lit = s_.substr(pos_, end + 1 - pos_);
    pos_ = end + 1;
    if (pos_ < s_.size() && !isBlank(s_[pos_])) fail("a quoted string must be followed by a blank");
    auto j = nlohmann::json::parse(lit, nullptr, false);
    if (j.is_discarded() || !j.is_string()) fail("bad quoted string " + std::string(lit));
    return j.get<std::string>();
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  int line_;
};

double number(const Cursor& c, const Token& t, const char* what) {
  double v;
  if (t.quoted || !parseNumber(t.text, v))
    c.fail(std::string(what) + " '" + t.text + "' is not a number");
  return v;
}

std::int64_t integer(const Cursor& c, const Token& t, const char* what, std::int64_t min,
                     std::int64_t max) {
  std::int64_t v;
  if (t.quoted || !parseInteger(t.text, v))
    c.fail(std::string(what) + " '" + t.text + "' is not a whole number");
  if (v < min || v > max)
    c.fail(std::string(what) + " " + t.text + " is out of range (" + std::to_string(min) + " to " +
           std::to_string(max) + ")");
  return v;
}

// A VALUE: JSON if it reads as JSON, else the text itself.
nlohmann::json value(std::string_view raw) {
  auto j = nlohmann::json::parse(raw, nullptr, false);
  if (j.is_discarded()) return std::string(raw);
  return j;
}

// Splits "TARGET a b c" into the target and its last `k` arguments. A quoted
// target is one token; otherwise the target is everything before them.
std::string targetBefore(Cursor& c, const std::vector<Token>& words, std::size_t k,
                         std::vector<Token>& tail, const char* usage) {
  if (words.size() < k + 1) c.fail(std::string("usage: ") + usage);
  std::string target;
  if (words.front().quoted) {
    if (words.size() != k + 1) c.fail(std::string("usage: ") + usage);
    target = words.front().text;
  } else {
    std::size_t first = words.size() - k;
    for (std::size_t i = 0; i < first; ++i)
      if (words[i].quoted) c.fail(std::string("usage: ") + usage);
    std::string_view s = c.source();
    std::size_t end = first < words.size() ? words[first].start : s.size();
    target = std::string(trim(s.substr(words.front().start, end - words.front().start)));
  }
  tail.assign(words.end() - static_cast<std::ptrdiff_t>(k), words.end());
  return target;
}

void parseDump(Cursor& c, Command& cmd) {
  std::string what = c.word("what to dump (store, field, object, text, engine or layout)").text;
  if (what == "store") {
    cmd.kind = CommandKind::DumpStore;
    c.expectEnd();
  } else if (what == "engine") {
    cmd.kind = CommandKind::DumpEngine;
    c.expectEnd();
  } else if (what == "layout") {
    cmd.kind = CommandKind::DumpLayout;
    c.expectEnd();
  } else if (what == "field") {
    cmd.kind = CommandKind::DumpField;
    cmd.target = c.rest("FIELDREF");
  } else if (what == "object") {
    cmd.kind = CommandKind::DumpObject;
    cmd.target = c.rest("TARGET");
  } else if (what == "text") {
    cmd.kind = CommandKind::DumpText;
    cmd.target = c.rest("TARGET");
  } else {
    c.fail("cannot dump '" + what + "' (store, field, object, text, engine or layout)");
  }
}

bool countedKind(std::string_view w, CountedKind& out) {
  if (w == "log")
    out = CountedKind::Log;
  else if (w == "error")
    out = CountedKind::Error;
  else if (w == "event")
    out = CountedKind::Event;
  else if (w == "sound")
    out = CountedKind::Sound;
  else
    return false;
  return true;
}

void parseExpect(Cursor& c, Command& cmd) {
  Token first = c.word("what to expect");
  std::string w = first.text;
  // expect [no|N] log|error|event|sound TEXT
  int times = -1;
  if (!first.quoted && w == "no") {
    times = 0;
    w = c.word("log, error, event or sound").text;
  } else if (std::int64_t n; !first.quoted && parseInteger(w, n)) {
    times = static_cast<int>(integer(c, first, "count", 0, 1000000000));
    w = c.word("log, error, event or sound").text;
  }
  if (countedKind(w, cmd.counted)) {
    cmd.kind = CommandKind::ExpectCount;
    cmd.times = times;
    cmd.text = c.rest(cmd.counted == CountedKind::Event   ? "NAME"
                      : cmd.counted == CountedKind::Sound ? "CLIP"
                                                          : "TEXT");
    return;
  }
  if (times != -1) c.fail("a count goes with log, error, event or sound, not '" + w + "'");
  if (w == "field") {
    cmd.kind = CommandKind::ExpectField;
    cmd.target = c.word("FIELDREF").text;
    std::string op = c.word("comparison (== != < <= > >=)").text;
    if (op == "==")
      cmd.comparison = Comparison::Eq;
    else if (op == "!=")
      cmd.comparison = Comparison::Ne;
    else if (op == "<")
      cmd.comparison = Comparison::Lt;
    else if (op == "<=")
      cmd.comparison = Comparison::Le;
    else if (op == ">")
      cmd.comparison = Comparison::Gt;
    else if (op == ">=")
      cmd.comparison = Comparison::Ge;
    else
      c.fail("unknown comparison '" + op + "' (== != < <= > >=)");
    std::string_view raw = c.restRaw();
    if (raw.empty()) c.fail("missing VALUE");
    cmd.value = value(raw);
    cmd.text = std::string(raw);
    cmd.hasValue = true;
  } else if (w == "store") {
    cmd.kind = CommandKind::ExpectStore;
    cmd.target = c.word("KEY").text;
    Token v = c.word("VALUE (a whole number or absent)");
    if (!v.quoted && v.text == "absent") {
      cmd.flag = true;
    } else {
      cmd.value = integer(c, v, "VALUE", INT32_MIN, INT32_MAX);
      cmd.hasValue = true;
    }
    c.expectEnd();
  } else if (w == "active") {
    cmd.kind = CommandKind::ExpectActive;
    std::vector<Token> tail;
    cmd.target = targetBefore(c, c.words(), 1, tail, "expect active TARGET true|false");
    if (tail[0].text == "true")
      cmd.flag = true;
    else if (tail[0].text == "false")
      cmd.flag = false;
    else
      c.fail("expect active wants true or false, not '" + tail[0].text + "'");
  } else if (w == "text") {
    cmd.kind = CommandKind::ExpectText;
    cmd.target = c.word("TARGET").text;
    cmd.text = c.rest("TEXT");
  } else if (w == "near") {
    cmd.kind = CommandKind::ExpectNear;
    std::vector<Token> tail;
    cmd.target = targetBefore(c, c.words(), 4, tail, "expect near TARGET X Y Z TOL");
    for (const Token& t : tail) cmd.numbers.push_back(number(c, t, "coordinate"));
    if (cmd.numbers[3] < 0) c.fail("TOL must not be negative");
  } else if (w == "scene") {
    cmd.kind = CommandKind::ExpectScene;
    cmd.target = c.rest("NAME");
  } else {
    c.fail("cannot expect '" + w +
           "' (log, error, event, sound, field, store, active, text, near or scene)");
  }
}

void parsePlace(Cursor& c, Command& cmd) {
  std::vector<Token> words = c.words();
  const char* usage = "place TARGET X Y Z [RX RY RZ] or place TARGET at PATH";
  // place TARGET at PATH
  std::size_t at = 0;
  for (std::size_t i = 1; i < words.size(); ++i)
    if (!words[i].quoted && words[i].text == "at") {
      at = i;
      break;
    }
  if (at != 0) {
    cmd.kind = CommandKind::PlaceAt;
    if (words.front().quoted) {
      if (at != 1) c.fail(std::string("usage: ") + usage);
      cmd.target = words.front().text;
    } else {
      cmd.target = std::string(
          trim(c.source().substr(words.front().start, words[at].start - words.front().start)));
    }
    if (at + 1 >= words.size()) c.fail("missing PATH after 'at'");
    if (words[at + 1].quoted) {
      if (at + 2 != words.size()) c.fail(std::string("usage: ") + usage);
      cmd.text = words[at + 1].text;
    } else {
      cmd.text = std::string(trim(c.source().substr(words[at + 1].start)));
    }
    return;
  }
  cmd.kind = CommandKind::Place;
  auto numeric = [&](std::size_t from) {
    for (std::size_t i = from; i < words.size(); ++i) {
      double v;
      if (words[i].quoted || !parseNumber(words[i].text, v)) return false;
    }
    return true;
  };
  std::size_t k = words.size() >= 7 && numeric(words.size() - 6) ? 6 : 3;
  std::vector<Token> tail;
  cmd.target = targetBefore(c, words, k, tail, usage);
  for (const Token& t : tail) cmd.numbers.push_back(number(c, t, "coordinate"));
}

Command parseLine(std::string_view line, int number) {
  Cursor c(line, number);
  Command cmd;
  cmd.line = number;
  Token head = c.word("command");
  const std::string& w = head.text;
  if (w == "wait") {
    cmd.kind = CommandKind::Wait;
    double s = ud::number(c, c.word("SECONDS"), "SECONDS");
    if (s < 0) c.fail("SECONDS must not be negative");
    cmd.numbers = {s};
    c.expectEnd();
  } else if (w == "frames") {
    cmd.kind = CommandKind::Frames;
    cmd.numbers = {static_cast<double>(integer(c, c.word("N"), "N", 0, 100000000))};
    c.expectEnd();
  } else if (w == "click" || w == "release") {
    cmd.kind = w == "click" ? CommandKind::Click : CommandKind::Release;
    cmd.target = c.rest("TARGET");
  } else if (w == "press") {
    cmd.kind = CommandKind::Press;
    // "press TARGET VALUE" presses a slider's track at VALUE. The whole line
    // stays the target too: which one is meant is known only when it plays
    // (an object may be named "Level 2").
    Cursor whole = c;
    try {
      std::vector<Token> words = c.words();
      double v;
      if (words.size() >= 2 && !words.back().quoted && parseNumber(words.back().text, v)) {
        std::vector<Token> tail;
        cmd.text = targetBefore(c, words, 1, tail, "press TARGET [VALUE]");
        cmd.numbers = {v};
      }
    } catch (const ScriptError&) {
      // Not TARGET VALUE: the whole line is the target.
    }
    // A quoted target before a VALUE ("press \"My Slider\" 0.5") is no
    // whole-line target.
    if (cmd.numbers.empty())
      cmd.target = whole.rest("TARGET");
    else
      try {
        cmd.target = whole.rest("TARGET");
      } catch (const ScriptError&) {
        cmd.target = cmd.text;
      }
  } else if (w == "finger") {
    Token phase = c.word("down, move or up");
    if (phase.text == "down")
      cmd.kind = CommandKind::FingerDown;
    else if (phase.text == "move")
      cmd.kind = CommandKind::FingerMove;
    else if (phase.text == "up")
      cmd.kind = CommandKind::FingerUp;
    else
      c.fail("finger wants down, move or up, not '" + phase.text + "'");
    cmd.numbers = {static_cast<double>(integer(c, c.word("ID"), "ID", 0, 1000000))};
    for (const char* axis : {"X", "Y"}) cmd.numbers.push_back(ud::number(c, c.word(axis), axis));
    c.expectEnd();
  } else if (w == "slide" || w == "drag") {
    cmd.kind = w == "slide" ? CommandKind::Slide : CommandKind::Drag;
    std::vector<Token> tail;
    cmd.target = targetBefore(c, c.words(), 1, tail,
                              w == "slide" ? "slide TARGET VALUE" : "drag TARGET VALUE");
    cmd.numbers = {ud::number(c, tail[0], "VALUE")};
  } else if (w == "key") {
    cmd.kind = CommandKind::Key;
    std::string name = c.rest("NAME");
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (!isKeyName(name))
      c.fail("unknown key '" + name + "' (0-9, a-z, space, escape, return, tab, backspace, " +
             "left, right, up, down, f1-f12)");
    cmd.target = name;
  } else if (w == "screen") {
    cmd.kind = CommandKind::Screen;
    for (const char* what : {"W", "H"})
      cmd.numbers.push_back(static_cast<double>(integer(c, c.word(what), what, 1, 100000)));
    c.expectEnd();
  } else if (w == "safearea") {
    cmd.kind = CommandKind::SafeArea;
    for (const char* what : {"L", "T", "R", "B"})
      cmd.numbers.push_back(static_cast<double>(integer(c, c.word(what), what, 0, 100000)));
    c.expectEnd();
  } else if (w == "touches") {
    cmd.kind = CommandKind::Touches;
    cmd.numbers = {static_cast<double>(integer(c, c.word("N"), "N", 0, 10))};
    c.expectEnd();
  } else if (w == "tilt") {
    cmd.kind = CommandKind::Tilt;
    for (const char* axis : {"X", "Y", "Z"})
      cmd.numbers.push_back(ud::number(c, c.word(axis), axis));
    c.expectEnd();
  } else if (w == "load") {
    cmd.kind = CommandKind::Load;
    cmd.target = c.rest("SCENE");
  } else if (w == "quit") {
    cmd.kind = CommandKind::Quit;
    c.expectEnd();
  } else if (w == "set") {
    cmd.kind = CommandKind::Set;
    cmd.target = c.word("KEY").text;
    cmd.value = integer(c, c.word("VALUE"), "VALUE", INT32_MIN, INT32_MAX);
    cmd.hasValue = true;
    c.expectEnd();
  } else if (w == "setfield") {
    cmd.kind = CommandKind::SetField;
    cmd.target = c.word("FIELDREF").text;
    std::string_view raw = c.restRaw();
    if (raw.empty()) c.fail("missing VALUE");
    cmd.value = value(raw);
    cmd.text = std::string(raw);
    cmd.hasValue = true;
  } else if (w == "place") {
    parsePlace(c, cmd);
  } else if (w == "call") {
    cmd.kind = CommandKind::Call;
    cmd.target = c.word("COMPREF.OP").text;
    std::string_view raw = c.restRaw();
    if (!raw.empty()) {
      cmd.value = value(raw);
      cmd.text = std::string(raw);
      cmd.hasValue = true;
    }
  } else if (w == "ads") {
    cmd.kind = CommandKind::Ads;
    cmd.target = c.word("MODE (fill, nofill, slow or flaky)").text;
    if (!ads::parseNetworkMode(cmd.target))
      c.fail("unknown ads mode '" + cmd.target + "' (" + ads::kNetworkModes + ")");
    c.expectEnd();
  } else if (w == "adviewer") {
    cmd.kind = CommandKind::AdViewer;
    cmd.target = c.word("CHOICE (watch, close or fail)").text;
    if (!ads::parseViewerChoice(cmd.target))
      c.fail("unknown ad viewer choice '" + cmd.target + "' (" + ads::kViewerChoices + ")");
    c.expectEnd();
  } else if (w == "testads") {
    cmd.kind = CommandKind::TestAds;
    bool banner = false, medium = false, none = false;
    const auto words = c.words();
    if (words.empty()) c.fail("testads needs banner, medium or none");
    for (const auto& word : words) {
      if (word.text == "banner")
        banner = true;
      else if (word.text == "medium")
        medium = true;
      else if (word.text == "none")
        none = true;
      else
        c.fail("unknown test ad '" + word.text + "' (banner, medium or none)");
    }
    if (none && (banner || medium)) c.fail("testads none shows nothing: give it alone");
    cmd.flag = banner;
    cmd.numbers = {medium ? 1.0 : 0.0};
  } else if (w == "dump") {
    parseDump(c, cmd);
  } else if (w == "expect") {
    parseExpect(c, cmd);
  } else {
    c.fail("unknown command '" + w + "' (updraft --help lists them)");
  }
  return cmd;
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

std::vector<Command> parseScript(std::string_view text) {
  std::vector<Command> out;
  int number = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    ++number;
    std::size_t nl = text.find('\n', pos);
    std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = trim(text.substr(pos, end - pos));
    if (!line.empty() && line.front() != '#') out.push_back(parseLine(line, number));
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return out;
}

}  // namespace ud
