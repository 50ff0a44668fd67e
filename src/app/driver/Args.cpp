#include "app/driver/Args.h"

#include <charconv>
#include <string_view>

#include "platform/math/Compat.h"

namespace ud {

bool ArgReader::next() {
  if (i_ + 1 >= argc_) return false;
  name_ = argv_[++i_];
  hasInline_ = false;
  if (auto eq = name_.find('='); name_.rfind("--", 0) == 0 && eq != std::string::npos) {
    inline_ = name_.substr(eq + 1);
    name_.resize(eq);
    hasInline_ = true;
  }
  return true;
}

std::string ArgReader::value() {
  if (hasInline_) return inline_;
  if (i_ + 1 >= argc_ || std::string_view(argv_[i_ + 1]).rfind("--", 0) == 0)
    throw UsageError{name_ + " needs a value"};
  return argv_[++i_];
}

void ArgReader::noValue() const {
  if (hasInline_) throw UsageError{name_ + " takes no value"};
}

double ArgReader::number(double lo, double hi) {
  const std::string v = value();
  double d = 0;
  auto [end, ec] = fromChars(v.data(), v.data() + v.size(), d);
  if (ec != std::errc() || end != v.data() + v.size() || !(d >= lo && d <= hi))
    throw UsageError{name_ + " wants a number from " + std::to_string(static_cast<long>(lo)) +
                     " to " + std::to_string(static_cast<long>(hi)) + ", not '" + v + "'"};
  return d;
}

}  // namespace ud
