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
#include "platform/core/JsonNode.h"

namespace ud {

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
