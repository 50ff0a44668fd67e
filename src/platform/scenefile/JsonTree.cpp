#include "platform/scenefile/JsonTree.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <numeric>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/math/Compat.h"

namespace ud {

// Builds a tree from a stream of values, in the order a reader meets them.
// Finished values wait on a stack until their container closes; then they
// move to the tree side by side, so a container's children sit together.
class JsonTreeReader {
 public:
  explicit JsonTreeReader(JsonTree& tree) : tree_(tree) {}

  void null() { pending_.emplace_back(); }
  void boolean(bool v) {
    JsonNode& n = pending_.emplace_back();
    n.kind_ = JsonNode::Kind::Bool;
    n.b_ = v;
  }
  void integer(std::int64_t v) {
    JsonNode& n = pending_.emplace_back();
    n.kind_ = JsonNode::Kind::Integer;
    n.i_ = v;
  }
  void unsignedInteger(std::uint64_t v) {
    JsonNode& n = pending_.emplace_back();
    n.kind_ = JsonNode::Kind::Unsigned;
    n.u_ = v;
  }
  void number(double v) {
    JsonNode& n = pending_.emplace_back();
    n.kind_ = JsonNode::Kind::Float;
    n.d_ = v;
  }
  // `s` must live as long as the tree (the text, or a kept string).
  void string(std::string_view s) {
    JsonNode& n = pending_.emplace_back();
    n.kind_ = JsonNode::Kind::String;
    n.s_ = s.data();
    n.n_ = static_cast<std::uint32_t>(s.size());
  }
  void keptString(std::string s) { string(tree_.strings_.emplace_back(std::move(s))); }
  void open(JsonNode::Kind kind) { open_.push_back({kind, pending_.size()}); }
  void close() {
    const Open o = open_.back();
    open_.pop_back();
    const std::size_t first = tree_.nodes_.size();
    std::size_t count = pending_.size() - o.start;
    if (o.kind == JsonNode::Kind::Object) {
      count = placeMembers(o.start, count / 2);
    } else {
      tree_.nodes_.insert(tree_.nodes_.end(),
                          pending_.begin() + static_cast<std::ptrdiff_t>(o.start), pending_.end());
    }
    pending_.resize(o.start);
    JsonNode& n = pending_.emplace_back();
    n.kind_ = o.kind;
    n.n_ = static_cast<std::uint32_t>(count);
    n.u_ = first;  // an index until finish() turns it into a pointer
  }

  // Moves the one finished value into place as the root.
  void finish() {
    tree_.nodes_.push_back(pending_.back());
    pending_.clear();
    JsonNode* base = tree_.nodes_.data();
    for (JsonNode& n : tree_.nodes_)
      if (n.kind_ == JsonNode::Kind::Array || n.kind_ == JsonNode::Kind::Object)
        n.kids_ = base + n.u_;
  }
  void reset() {
    pending_.clear();
    open_.clear();
    tree_.nodes_.clear();
    tree_.strings_.clear();
  }

  std::size_t depth() const { return open_.size(); }
  bool inObject() const { return !open_.empty() && open_.back().kind == JsonNode::Kind::Object; }

 private:
  struct Open {
    JsonNode::Kind kind;
    std::size_t start;  // its first child on the pending stack
  };

  // An object's members go in key order; of a repeated key, the last value
  // stays (as nlohmann keeps them). Returns the number of members placed.
  std::size_t placeMembers(std::size_t start, std::size_t members) {
    auto keyOf = [&](std::size_t m) { return pending_[start + 2 * m].str(); };
    bool sorted = true;
    for (std::size_t m = 1; m < members && sorted; ++m) sorted = keyOf(m - 1) < keyOf(m);
    if (sorted) {
      tree_.nodes_.insert(tree_.nodes_.end(), pending_.begin() + static_cast<std::ptrdiff_t>(start),
                          pending_.end());
      return members;
    }
    order_.resize(members);
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    auto before = [&](std::size_t a, std::size_t b) { return keyOf(a) < keyOf(b); };
    if (members <= 16) {
      // Most objects have a handful of keys: a stable insertion sort.
      for (std::size_t i = 1; i < members; ++i)
        for (std::size_t j = i; j > 0 && before(order_[j], order_[j - 1]); --j)
          std::swap(order_[j], order_[j - 1]);
    } else {
      std::stable_sort(order_.begin(), order_.end(), before);
    }
    std::size_t placed = 0;
    for (std::size_t i = 0; i < members; ++i) {
      if (i + 1 < members && keyOf(order_[i]) == keyOf(order_[i + 1])) continue;
      tree_.nodes_.push_back(pending_[start + 2 * order_[i]]);
      tree_.nodes_.push_back(pending_[start + 2 * order_[i] + 1]);
      ++placed;
    }
    return placed;
  }

  JsonTree& tree_;
  std::vector<JsonNode> pending_;
  std::vector<Open> open_;
  std::vector<std::size_t> order_;
};

namespace {

// The quick reader: plain JSON in ASCII. It gives up (false) on anything it
// does not read itself, valid or not; nlohmann then reads the whole text.
class QuickReader {
 public:
  QuickReader(const std::string& text, JsonTreeReader& out)
      : p_(text.data()), end_(text.data() + text.size()), out_(out) {}

  bool read() {
    skipSpace();
    if (!value()) return false;
    while (true) {
      skipSpace();
      if (out_.depth() == 0) return p_ == end_;
      if (p_ == end_) return false;
      const char closer = out_.inObject() ? '}' : ']';
      if (opened_) {
        // Right after '{' or '[': the first entry, or the end of an empty one.
        opened_ = false;
        if (*p_ == closer) {
          ++p_;
          out_.close();
          continue;
        }
      } else if (*p_ == closer) {
        ++p_;
        out_.close();
        continue;
      } else if (*p_ == ',') {
        ++p_;
        skipSpace();
      } else {
        return false;
      }
      if (out_.inObject() && !key()) return false;
      if (!value()) return false;
    }
  }

 private:
  void skipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  // "key" and its colon.
  bool key() {
    if (p_ == end_ || *p_ != '"' || !string()) return false;
    skipSpace();
    if (p_ == end_ || *p_ != ':') return false;
    ++p_;
    skipSpace();
    return true;
  }

  // One value; a container is only opened (its entries come back through
  // read(), so nesting costs no stack).
  bool value() {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        ++p_;
        out_.open(JsonNode::Kind::Object);
        opened_ = true;
        return true;
      case '[':
        ++p_;
        out_.open(JsonNode::Kind::Array);
        opened_ = true;
        return true;
      case '"':
        return string();
      case 't':
        return literal("true") && (out_.boolean(true), true);
      case 'f':
        return literal("false") && (out_.boolean(false), true);
      case 'n':
        return literal("null") && (out_.null(), true);
      default:
        return number();
    }
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::string_view(p_, word.size()) != word)
      return false;
    p_ += word.size();
    return true;
  }

  bool string() {
    const char* start = ++p_;
    while (p_ != end_) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        out_.string(std::string_view(start, static_cast<std::size_t>(p_ - start)));
        ++p_;
        return true;
      }
      if (c == '\\') return escapedString(start);
      if (c < 0x20 || c >= 0x80) return false;
      ++p_;
    }
    return false;
  }

  // The rest of a string with escapes, decoded into a kept string.
  bool escapedString(const char* start) {
    std::string s(start, static_cast<std::size_t>(p_ - start));
    while (p_ != end_) {
      const auto c = static_cast<unsigned char>(*p_++);
      if (c == '"') {
        out_.keptString(std::move(s));
        return true;
      }
      if (c < 0x20 || c >= 0x80) return false;
      if (c != '\\') {
        s += static_cast<char>(c);
        continue;
      }
      if (p_ == end_) return false;
      switch (*p_++) {
        case '"':
          s += '"';
          break;
        case '\\':
          s += '\\';
          break;
        case '/':
          s += '/';
          break;
        case 'b':
          s += '\b';
          break;
        case 'f':
          s += '\f';
          break;
        case 'n':
          s += '\n';
          break;
        case 'r':
          s += '\r';
          break;
        case 't':
          s += '\t';
          break;
        default:
          return false;  // \u and anything else: nlohmann
      }
    }
    return false;
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  static constexpr double kPowersOfTen[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

  bool number() {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_ || !digit(*p_)) return false;
    const char* digits = p_;
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && digit(*p_)) ++p_;
    }
    const auto count = static_cast<std::size_t>(p_ - digits);
    bool fraction = false;
    const char* point = nullptr;
    if (p_ != end_ && *p_ == '.') {
      point = p_++;
      if (p_ == end_ || !digit(*p_)) return false;
      while (p_ != end_ && digit(*p_)) ++p_;
      fraction = true;
    }
    const char* decimalEnd = p_;
    bool exponent = false;
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !digit(*p_)) return false;
      while (p_ != end_ && digit(*p_)) ++p_;
      fraction = true;
      exponent = true;
    }
    if (p_ != end_ && digit(*p_)) return false;  // "01"
    if (!fraction) {
      if (count > 18) return false;  // near the edge of 64 bits: nlohmann decides
      std::uint64_t v = 0;
      for (const char* d = digits; d != digits + count; ++d)
        v = v * 10 + static_cast<std::uint64_t>(*d - '0');
      if (negative) {
        out_.integer(-static_cast<std::int64_t>(v));
      } else {
        out_.unsignedInteger(v);
      }
      return true;
    }
    // A plain decimal of at most 15 digits ("12.375", a scene's usual
    // number): its digits as a whole number and the power of ten both are
    // exact doubles, so one division rounds correctly, as strtod would.
    if (point && !exponent) {
      const auto places = static_cast<std::size_t>(decimalEnd - point - 1);
      if (count + places <= 15) {
        std::uint64_t m = 0;
        for (const char* d = digits; d != decimalEnd; ++d)
          if (d != point) m = m * 10 + static_cast<std::uint64_t>(*d - '0');
        const double v = static_cast<double>(m) / kPowersOfTen[places];
        out_.number(negative ? -v : v);
        return true;
      }
    }
    // Correctly rounded, as nlohmann's strtod reads it; a number out of
    // range either way is left to nlohmann.
    double v = 0.0;
    const std::from_chars_result got = fromChars(start, p_, v);
    if (got.ec != std::errc() || got.ptr != p_ || !std::isfinite(v)) return false;
    out_.number(v);
    return true;
  }

  const char* p_;
  const char* end_;
  JsonTreeReader& out_;
  bool opened_ = false;
};

// nlohmann's reader feeding the same tree, for what the quick one leaves.
class NlohmannEvents {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  NlohmannEvents(JsonTreeReader& out, const std::string& text) : out_(out), text_(text) {}

  bool null() { return out_.null(), true; }
  bool boolean(bool v) { return out_.boolean(v), true; }
  bool number_integer(number_integer_t v) { return out_.integer(v), true; }
  bool number_unsigned(number_unsigned_t v) { return out_.unsignedInteger(v), true; }
  bool number_float(number_float_t v, const string_t&) { return out_.number(v), true; }
  bool string(string_t& v) { return out_.keptString(std::move(v)), true; }
  bool binary(binary_t&) { return false; }
  bool start_object(std::size_t) { return out_.open(JsonNode::Kind::Object), true; }
  bool key(string_t& v) { return out_.keptString(std::move(v)), true; }
  bool end_object() { return out_.close(), true; }
  bool start_array(std::size_t) { return out_.open(JsonNode::Kind::Array), true; }
  bool end_array() { return out_.close(), true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error = reason(e);
    return false;
  }

  std::string error;

 private:
  // "line 3, column 7: <reason>" for a syntax error (nlohmann gives the
  // 1-based offset of the last byte it read); just the reason otherwise.
  std::string reason(const nlohmann::detail::exception& e) const {
    std::string_view what(e.what());
    if (auto p = what.find("parse error"); p != std::string_view::npos)
      if (auto colon = what.find(": ", p); colon != std::string_view::npos)
        what = what.substr(colon + 2);
    const auto* syntax = dynamic_cast<const Json::parse_error*>(&e);
    if (!syntax) return std::string(what);
    const std::size_t end = std::min(syntax->byte == 0 ? 0 : syntax->byte - 1, text_.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < end; ++i)
      if (text_[i] == '\n') {
        ++line;
        lineStart = i + 1;
      }
    return "line " + std::to_string(line) + ", column " + std::to_string(end - lineStart + 1) +
           ": " + std::string(what);
  }

  JsonTreeReader& out_;
  const std::string& text_;
};

bool pointIsDecimalPoint() {
  const char* point = std::localeconv()->decimal_point;
  return point && point[0] == '.' && point[1] == '\0';
}

}  // namespace

Result<JsonTree> parseJsonTree(std::string text) {
  JsonTree tree;
  tree.text_ = std::make_unique<const std::string>(std::move(text));
  const std::string& t = *tree.text_;
  JsonTreeReader reader(tree);
  tree.nodes_.reserve(t.size() / 8);  // a scene file has a value in every 10 bytes or so
  if (pointIsDecimalPoint() && QuickReader(t, reader).read()) {
    reader.finish();
    return tree;
  }
  reader.reset();
  tree.quick_ = false;
  NlohmannEvents events(reader, t);
  if (!Json::sax_parse(t, &events)) return fail(events.error);
  reader.finish();
  return tree;
}

namespace {

// A scalar as its nlohmann value; an empty container for a container.
Json shallowJson(const JsonNode& node) {
  switch (node.kind()) {
    case JsonNode::Kind::Null:
      return nullptr;
    case JsonNode::Kind::Bool:
      return node.boolean();
    case JsonNode::Kind::Integer:
      return node.integer();
    case JsonNode::Kind::Unsigned:
      return node.unsignedInteger();
    case JsonNode::Kind::Float:
      return node.floating();
    case JsonNode::Kind::String:
      return std::string(node.str());
    case JsonNode::Kind::Array:
      return Json::array();
    case JsonNode::Kind::Object:
      return Json::object();
  }
  return nullptr;
}

}  // namespace

Json toJson(const JsonNode& node) {
  // Without recursion: a value may nest as deep as its file.
  struct Frame {
    const JsonNode* from;
    Json* to;
    std::size_t next;
  };
  Json out = shallowJson(node);
  std::vector<Frame> stack;
  if (node.size() > 0) stack.push_back({&node, &out, 0});
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.from->size()) {
      stack.pop_back();
      continue;
    }
    const std::size_t i = f.next++;
    const bool array = f.from->isArray();
    const JsonNode& child = array ? (*f.from)[i] : f.from->value(i);
    Json* slot = nullptr;
    if (array) {
      f.to->push_back(shallowJson(child));
      slot = &f.to->back();
    } else {
      slot = &(*f.to)[std::string(f.from->key(i))];
      *slot = shallowJson(child);
    }
    // The parent grows no more until this child is done: `slot` stays put.
    if (child.size() > 0) stack.push_back({&child, slot, 0});
  }
  return out;
}

}  // namespace ud
