// Command-line options, read one at a time as "--name value" or
// "--name=value". The driver and the window read their options through it,
// so both take the same forms and say the same things about a bad one.
//
// The reader keeps the first thing wrong with the command line (for
// "updraft: <message> (updraft --help lists the options)") and stops there:
// next() is false from then on, and reads after it give empty values.
#pragma once

#include <string>

#include "platform/check/Result.h"

namespace ud {

class ArgReader {
 public:
  ArgReader(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}

  // Moves on to the next argument; false when there is none, or once the
  // command line has failed. Then name() is the option without any
  // "=value", raw() the argument as given.
  bool next();
  const std::string& name() const { return name_; }
  const char* raw() const { return argv_[i_]; }

  // The option's value: after its '=', else the next argument, which must
  // not be another option ("--scene --seed 3" lacks the scene).
  std::string value();
  // False (and the reader failed) when the option was given a value
  // ("--headless=1").
  bool noValue();
  // The value as a number within lo..hi.
  double number(double lo, double hi);

  // Keeps `message` when it is the first thing wrong.
  void fail(std::string message);
  bool failed() const { return failed_; }
  // Success, or the first thing wrong.
  Status status() const;

 private:
  int argc_;
  const char* const* argv_;
  int i_ = 0;
  std::string name_, inline_;
  bool hasInline_ = false;
  bool failed_ = false;
  std::string error_;
};

}  // namespace ud
