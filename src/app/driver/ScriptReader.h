// Reading one line of a driver script: its arguments left to right, as the
// command readers in Commands.cpp take them.
//
// A Cursor keeps the first thing wrong with its line and reads nothing
// after it (empty tokens, zeros), so a reader goes straight through its
// arguments and the parser asks failed() once at the end.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace ud {

// One argument of a line: its text (unquoted) and where it started.
struct Token {
  std::string text;
  std::size_t start = 0;
  bool quoted = false;
};

class Cursor {
 public:
  explicit Cursor(std::string_view line) : s_(line) {}

  // Keeps `what` when it is the line's first error.
  void fail(std::string what);
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }

  // True at the end of the line, and once the line has failed.
  bool atEnd();
  // The next argument; `what` names it in the error when there is none.
  Token word(std::string_view what);
  // Every remaining argument.
  std::vector<Token> words();
  // The rest of the line as one TEXT or NAME: a single quoted string, or
  // everything up to the end of the line.
  std::string rest(std::string_view what);
  // The raw rest of the line (for VALUEs that read as JSON).
  std::string_view restRaw();
  void expectEnd();

  std::string_view source() const { return s_; }

 private:
  void skipBlanks();
  std::string quoted();

  std::string_view s_;
  std::size_t pos_ = 0;
  bool failed_ = false;
  std::string error_;
};

bool isBlank(char c);
std::string_view trim(std::string_view s);
// Whole text as a finite number / a 64-bit whole number ("+" allowed).
bool parseNumber(std::string_view s, double& out);
bool parseInteger(std::string_view s, std::int64_t& out);

// A token as a number, or as a whole number within min..max; 0 (and the
// cursor failed) when it is not.
double number(Cursor& c, const Token& t, const char* what);
std::int64_t integer(Cursor& c, const Token& t, const char* what, std::int64_t min,
                     std::int64_t max);
// A VALUE: JSON if it reads as JSON, else the text itself.
nlohmann::json value(std::string_view raw);

// Splits "TARGET a b c" into the target and its last `k` arguments (`tail`,
// always `k` tokens). A quoted target is one token; otherwise the target is
// everything before them.
std::string targetBefore(Cursor& c, const std::vector<Token>& words, std::size_t k,
                         std::vector<Token>& tail, const char* usage);

}  // namespace ud
