/*
 * Walks argv with one index that next() and value() both advance, so calling value() twice for an
 * option can swallow the argument after it. The first failure sticks: it ends the walk and keeps
 * its message.
 */
#include "app/driver/Args.h"

#include <charconv>
#include <string_view>

#include "platform/math/Compat.h"

namespace ud {

bool ArgReader::next() {
  if (failed_ || i_ + 1 >= argc_) return false;
  name_ = argv_[++i_];
  hasInline_ = false;
  // Splits at the first '=' and just for names that start with "--": "--seed=3" becomes "--seed"
  // and "3", while "a=b" stays whole.
  if (auto eq = name_.find('='); name_.rfind("--", 0) == 0 && eq != std::string::npos) {
    inline_ = name_.substr(eq + 1);
    name_.resize(eq);
    hasInline_ = true;
  }
  return true;
}

std::string ArgReader::value() {
  if (failed_) return {};
  if (hasInline_) return inline_;
  if (i_ + 1 >= argc_ || std::string_view(argv_[i_ + 1]).rfind("--", 0) == 0) {
    fail(name_ + " needs a value");
    return {};
  }
  return argv_[++i_];
}

bool ArgReader::noValue() {
  if (hasInline_) fail(name_ + " takes no value");
  return !failed_;
}

double ArgReader::number(double lo, double hi) {
  const std::string v = value();
  if (failed_) return lo;
  double d = 0;
  auto [end, ec] = fromChars(v.data(), v.data() + v.size(), d);
  // Written as a negated test so that NaN, which fails both comparisons, is refused too.
  if (ec != std::errc() || end != v.data() + v.size() || !(d >= lo && d <= hi)) {
    fail(name_ + " wants a number from " + std::to_string(static_cast<long>(lo)) + " to " +
         std::to_string(static_cast<long>(hi)) + ", not '" + v + "'");
    return lo;
  }
  return d;
}

void ArgReader::fail(std::string message) {
  if (failed_) return;
  failed_ = true;
  error_ = std::move(message);
}

Status ArgReader::status() const {
  if (failed_) return ud::fail(error_);
  return {};
}

}  // namespace ud
