#include "platform/scenefile/SceneTree.h"

namespace ud {

std::string SceneTree::pathOf(int node) const {
  std::string p = nodes[node].name;
  for (int n = nodes[node].parent; n >= 0; n = nodes[n].parent) p = nodes[n].name + "/" + p;
  return p;
}

int SceneTree::findBelow(int from, std::string_view rel) const {
  int at = from;
  while (!rel.empty() && at >= 0) {
    auto slash = rel.find('/');
    std::string_view part = rel.substr(0, slash);
    int next = -1;
    for (int c : nodes[at].children)
      if (nodes[c].name == part) {
        next = c;
        break;
      }
    at = next;
    rel = slash == std::string_view::npos ? std::string_view() : rel.substr(slash + 1);
  }
  return at;
}

namespace {

// The first node in file order under one of `candidates` at the path `rest`
// below it. Siblings may share a name, so a miss under the first goes on to
// the next; depth first, this meets the nodes in file order.
int firstAt(const SceneTree& t, const std::vector<int>& candidates, std::string_view rest) {
  const auto slash = rest.find('/');
  const std::string_view part = rest.substr(0, slash);
  for (int c : candidates) {
    if (t.nodes[c].name != part) continue;
    if (slash == std::string_view::npos) return c;
    if (int found = firstAt(t, t.nodes[c].children, rest.substr(slash + 1)); found >= 0)
      return found;
  }
  return -1;
}

}  // namespace

int SceneTree::findPath(std::string_view path) const {
  return firstAt(*this, roots, path);
}

std::vector<int> SceneTree::preorder() const {
  std::vector<int> out;
  out.reserve(nodes.size());
  std::vector<int> stack(roots.rbegin(), roots.rend());
  while (!stack.empty()) {
    int n = stack.back();
    stack.pop_back();
    out.push_back(n);
    const auto& ch = nodes[n].children;
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
  }
  return out;
}

std::size_t SceneTree::componentCount() const {
  std::size_t n = 0;
  for (const NodeSpec& node : nodes) n += node.components.size();
  return n;
}

void setField(ComponentSpec& c, std::uint32_t field, const Json& value, int scope,
              const std::string& file) {
  auto it = std::lower_bound(c.fields.begin(), c.fields.end(), field,
                             [](const FieldValue& f, std::uint32_t i) { return f.field < i; });
  FieldValue v{field, scope, &value, &file};
  if (it != c.fields.end() && it->field == field) {
    *it = v;  // an override replaces the template's value
  } else {
    c.fields.insert(it, v);
  }
}

}  // namespace ud
