// Command-line options, read one at a time as "--name value" or
// "--name=value". The driver and the window read their options through it,
// so both take the same forms and say the same things about a bad one.
#pragma once

#include <string>

namespace ud {

// A bad command line: what was wrong, for "updraft: <message> (updraft
// --help lists the options)".
struct UsageError {
  std::string message;
};

class ArgReader {
 public:
  ArgReader(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}

  // Moves on to the next argument; false when there is none. Then name() is
  // the option without any "=value", raw() the argument as given.
  bool next();
  const std::string& name() const { return name_; }
  const char* raw() const { return argv_[i_]; }

  // The option's value: after its '=', else the next argument, which must
  // not be another option ("--scene --seed 3" lacks the scene).
  std::string value();
  // Throws when the option was given a value ("--headless=1").
  void noValue() const;
  // The value as a number within lo..hi.
  double number(double lo, double hi);

 private:
  int argc_;
  const char* const* argv_;
  int i_ = 0;
  std::string name_, inline_;
  bool hasInline_ = false;
};

}  // namespace ud
