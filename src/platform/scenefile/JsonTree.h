// A read-only JSON tree for scene and template files: one block of small
// nodes, strings pointing into the file's own text. Reading a scene into it
// costs a fraction of a nlohmann document (no allocation per value); only
// the values that go to a field's codec become nlohmann values (toJson).
//
// It reads exactly what nlohmann reads and gives the same values: integers
// stay integers (unsigned when not negative), object keys come sorted, and a
// repeated key keeps its last value. Text it does not read quickly itself
// (escapes past the simple ones, bytes outside ASCII, numbers at the edge of
// their range, a byte order mark) goes through nlohmann, whose error messages
// every broken file gets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/check/Result.h"
#include "platform/core/ClassInfo.h"

namespace ud {

class JsonNode {
 public:
  enum class Kind : std::uint8_t { Null, Bool, Integer, Unsigned, Float, String, Array, Object };

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::Null; }
  bool isBool() const { return kind_ == Kind::Bool; }
  bool isNumber() const {
    return kind_ == Kind::Integer || kind_ == Kind::Unsigned || kind_ == Kind::Float;
  }
  bool isString() const { return kind_ == Kind::String; }
  bool isArray() const { return kind_ == Kind::Array; }
  bool isObject() const { return kind_ == Kind::Object; }

  bool boolean() const { return b_; }
  std::int64_t integer() const { return i_; }
  std::uint64_t unsignedInteger() const { return u_; }
  double floating() const { return d_; }
  // A number as nlohmann's get<float>() gives it.
  float toFloat() const {
    return kind_ == Kind::Float     ? static_cast<float>(d_)
           : kind_ == Kind::Integer ? static_cast<float>(i_)
                                    : static_cast<float>(u_);
  }
  std::string_view str() const { return {s_, n_}; }

  // Elements of an array, members of an object.
  std::size_t size() const { return kind_ == Kind::Array || kind_ == Kind::Object ? n_ : 0; }
  const JsonNode& operator[](std::size_t i) const { return kids_[i]; }
  std::string_view key(std::size_t i) const { return kids_[2 * i].str(); }
  const JsonNode& value(std::size_t i) const { return kids_[2 * i + 1]; }
  // The member with this key, or nullptr.
  const JsonNode* find(std::string_view key) const;

  // "an object", "a list", ... as the field codecs name a value's type.
  const char* typeName() const;

 private:
  friend class JsonTreeReader;
  Kind kind_ = Kind::Null;
  std::uint32_t n_ = 0;  // string length, elements or members
  union {
    bool b_;
    std::int64_t i_;
    std::uint64_t u_;
    double d_;
    const char* s_;
    const JsonNode* kids_;  // objects: key, value, key, value, ... sorted by key
  };
};

// A parsed file: its text and the nodes that point into it. Moving keeps the
// nodes valid; it cannot be copied.
class JsonTree {
 public:
  JsonTree() = default;
  JsonTree(JsonTree&&) = default;
  JsonTree& operator=(JsonTree&&) = default;
  JsonTree(const JsonTree&) = delete;
  JsonTree& operator=(const JsonTree&) = delete;

  const JsonNode& root() const { return nodes_.back(); }
  std::size_t nodeCount() const { return nodes_.size(); }
  // Whether the quick reader read it all (false: nlohmann did).
  bool quick() const { return quick_; }

 private:
  friend class JsonTreeReader;
  friend Result<JsonTree> parseJsonTree(std::string text);
  std::unique_ptr<const std::string> text_;  // on the heap: strings point into it
  std::vector<JsonNode> nodes_;              // children before their parents; the root last
  std::deque<std::string> strings_;  // decoded strings that are not in the text as they read
  bool quick_ = true;
};

// Parses `text`. A syntax error reads "line 3, column 7: <nlohmann's reason>".
Result<JsonTree> parseJsonTree(std::string text);

// The same value as a nlohmann document, for a field's codec.
Json toJson(const JsonNode& node);

}  // namespace ud
