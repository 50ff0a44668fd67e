/*
 * Finds object members by key and puts a value's kind into words.
 */
#include "platform/core/JsonNode.h"

namespace ud {

const JsonNode* JsonNode::find(std::string_view k) const {
  if (kind_ != Kind::Object) return nullptr;
  // Needs keys sorted in string_view order. With keys a, c, e, looking for d moves lo to 2, then
  // hi to 2, and ends with nullptr.
  std::size_t lo = 0, hi = n_;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const std::string_view at = key(mid);
    if (at == k) return &value(mid);
    if (at < k) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return nullptr;
}

const char* JsonNode::typeName() const {
  switch (kind_) {
    case Kind::Null:
      return "null";
    case Kind::Bool:
      return "a boolean";
    case Kind::Integer:
    case Kind::Unsigned:
      return "an integer";
    case Kind::Float:
      return "a number";
    case Kind::String:
      return "a string";
    case Kind::Array:
      return "a list";
    case Kind::Object:
      return "an object";
  }
  return "a value";
}

}  // namespace ud
