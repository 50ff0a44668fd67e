// One value of a scene or template file as the loader reads it: a small
// node of a read-only tree (platform/scenefile/JsonTree.h makes the trees),
// its strings pointing into the file's own text. In the engine's core so that
// the field codecs can read plain values straight from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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
  // A number as nlohmann's get<float>() and get<double>() give it.
  double toDouble() const {
    return kind_ == Kind::Float     ? d_
           : kind_ == Kind::Integer ? static_cast<double>(i_)
                                    : static_cast<double>(u_);
  }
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

}  // namespace ud
