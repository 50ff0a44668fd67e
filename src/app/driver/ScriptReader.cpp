/*
 * Reads one script line from left to right and converts its arguments. A Cursor hands out words,
 * quoted strings or the rest of the line, and the free functions turn these into numbers, JSON
 * values and targets, reporting failures back to the same Cursor. Its first error moves the
 * position to the end, so later reads yield nothing and callers need to check only once.
 */
#include "app/driver/ScriptReader.h"

#include <charconv>
#include <cmath>

#include "platform/math/Compat.h"

namespace ud {

bool isBlank(char c) {
  // A carriage return counts as blank, so lines ending in CR LF read like those ending in LF.
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool parseNumber(std::string_view s, double& out) {
  // The plus is dropped because from_chars does not accept one.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto [end, ec] = fromChars(s.data(), s.data() + s.size(), out);
  // Requiring the whole text to be used refuses "12x", and the last test refuses inf and nan.
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

bool parseInteger(std::string_view s, std::int64_t& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

void Cursor::fail(std::string what) {
  if (failed_) return;
  failed_ = true;
  error_ = std::move(what);
  // restRaw() has no failure check of its own; it returns empty text after an error because of
  // this.
  pos_ = s_.size();
}

bool Cursor::atEnd() {
  skipBlanks();
  return failed_ || pos_ >= s_.size();
}

Token Cursor::word(std::string_view what) {
  skipBlanks();
  Token t;
  if (failed_) return t;
  if (pos_ >= s_.size()) {
    fail("missing " + std::string(what));
    return t;
  }
  t.start = pos_;
  // A quote counts only at the start of an argument; a"b is read as a plain word.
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

std::vector<Token> Cursor::words() {
  // Ends after an error too, since atEnd() is then true, but the failed word's token is still in
  // the list.
  std::vector<Token> out;
  while (!atEnd()) out.push_back(word("argument"));
  return out;
}

std::string Cursor::rest(std::string_view what) {
  skipBlanks();
  if (failed_) return {};
  if (pos_ >= s_.size()) {
    fail("missing " + std::string(what));
    return {};
  }
  if (s_[pos_] == '"') {
    std::string text = quoted();
    if (!atEnd()) fail("unexpected text after the quoted " + std::string(what));
    return text;
  }
  std::string text(trim(s_.substr(pos_)));
  pos_ = s_.size();
  return text;
}

std::string_view Cursor::restRaw() {
  skipBlanks();
  // Quotes stay in place, so value() can tell the string "12" from the number 12.
  std::string_view r = trim(s_.substr(pos_));
  pos_ = s_.size();
  return r;
}

void Cursor::expectEnd() {
  if (!atEnd()) fail("unexpected '" + std::string(trim(s_.substr(pos_))) + "' at the end");
}

void Cursor::skipBlanks() {
  while (pos_ < s_.size() && isBlank(s_[pos_])) ++pos_;
}

std::string Cursor::quoted() {
  // A backslash skips the character after it, so \" does not close the string. That jump can land
  // one past the end, hence the >= below.
  std::size_t end = pos_ + 1;
  while (end < s_.size() && s_[end] != '"') end += s_[end] == '\\' ? 2 : 1;
  if (end >= s_.size()) {
    fail("unterminated quoted string");
    return {};
  }
  std::string_view lit = s_.substr(pos_, end + 1 - pos_);
  pos_ = end + 1;
  if (pos_ < s_.size() && !isBlank(s_[pos_])) {
    fail("a quoted string must be followed by a blank");
    return {};
  }
  // JSON parsing resolves the escapes; with false as the last argument, bad input gives a
  // discarded value instead of an exception.
  auto j = nlohmann::json::parse(lit, nullptr, false);
  if (j.is_discarded() || !j.is_string()) {
    fail("bad quoted string " + std::string(lit));
    return {};
  }
  return j.get<std::string>();
}

double number(Cursor& c, const Token& t, const char* what) {
  double v = 0.0;
  if (t.quoted || !parseNumber(t.text, v)) {
    c.fail(std::string(what) + " '" + t.text + "' is not a number");
    return 0.0;
  }
  return v;
}

std::int64_t integer(Cursor& c, const Token& t, const char* what, std::int64_t min,
                     std::int64_t max) {
  std::int64_t v = 0;
  if (t.quoted || !parseInteger(t.text, v)) {
    c.fail(std::string(what) + " '" + t.text + "' is not a whole number");
    return 0;
  }
  if (v < min || v > max) {
    c.fail(std::string(what) + " " + t.text + " is out of range (" + std::to_string(min) + " to " +
           std::to_string(max) + ")");
    return 0;
  }
  return v;
}

nlohmann::json value(std::string_view raw) {
  auto j = nlohmann::json::parse(raw, nullptr, false);
  // So 0.5 becomes a number and true a boolean, while a bare word, which is not JSON, becomes a
  // string.
  if (j.is_discarded()) return std::string(raw);
  return j;
}

std::string targetBefore(Cursor& c, const std::vector<Token>& words, std::size_t k,
                         std::vector<Token>& tail, const char* usage) {
  // Filled first, so a caller can index k tokens even after a failure.
  tail.assign(k, Token{});
  if (words.size() < k + 1) {
    c.fail(std::string("usage: ") + usage);
    return {};
  }
  std::string target;
  if (words.front().quoted) {
    if (words.size() != k + 1) {
      c.fail(std::string("usage: ") + usage);
      return {};
    }
    target = words.front().text;
  } else {
    std::size_t first = words.size() - k;
    // Quotes may not appear partway through an unquoted target.
    for (std::size_t i = 0; i < first; ++i)
      if (words[i].quoted) {
        c.fail(std::string("usage: ") + usage);
        return {};
      }
    std::string_view s = c.source();
    // For "slide Canvas/My Slider 0.5" and k = 1, there are three words and first is 2, so the
    // target runs from offset 6 up to 0.5 at offset 23, with its inner blank kept. The words must
    // come from this same cursor, as their starts index its source.
    std::size_t end = first < words.size() ? words[first].start : s.size();
    target = std::string(trim(s.substr(words.front().start, end - words.front().start)));
  }
  tail.assign(words.end() - static_cast<std::ptrdiff_t>(k), words.end());
  return target;
}

}  // namespace ud
