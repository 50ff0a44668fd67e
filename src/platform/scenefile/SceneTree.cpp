/*
 * Keeps an expanded scene as a flat array of nodes that refer to each other by index, and answers
 * path, order and count questions on it. Nodes may share child and component lists, so a list is
 * changed through own, which first gives the node a copy if others hold it too. buildTree creates
 * objects in preorder's order and resolves paths with findBelow and findPath.
 */
#include "platform/scenefile/SceneTree.h"

namespace ud {

namespace {

// A list shared with other nodes is copied before it changes.
template <class T>
std::vector<T>& own(std::shared_ptr<std::vector<T>>& list) {
  if (!list) {
    list = std::make_shared<std::vector<T>>();
  } else if (list.use_count() > 1) {
    list = std::make_shared<std::vector<T>>(*list);
  }
  return *list;
}

}  // namespace

// Stores an offset, not an index: child 9 of node 5 is kept as 4, and a copy of the node at 105
// then finds its child at 109. The child's parent field is left to the caller.
void NodeSpec::addChild(int self, int node) {
  own(childOffsets).push_back(node - self);
}

const std::vector<ComponentSpec>& NodeSpec::components() const {
  static const std::vector<ComponentSpec> none;
  return componentList ? *componentList : none;
}

std::vector<ComponentSpec>& NodeSpec::editComponents() {
  return own(componentList);
}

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
    const NodeSpec& n = nodes[static_cast<std::size_t>(at)];
    // The first child with the part's name is taken and later siblings are not tried. For "a/b"
    // the outer loop looks for a, then for b below it, and a miss at either gives -1.
    for (std::size_t i = 0; i < n.childCount(); ++i)
      if (const int c = n.child(at, i); nodes[static_cast<std::size_t>(c)].name == part) {
        next = c;
        break;
      }
    at = next;
    rel = slash == std::string_view::npos ? std::string_view() : rel.substr(slash + 1);
  }
  return at;
}

namespace {

int firstAt(const SceneTree& t, int node, std::string_view rest);

// The first node in file order, of `count` candidates (`at(i)`), at the
// path `rest` from there. Siblings may share a name, so a miss under the
// first goes on to the next; depth first, this meets the nodes in file order.
template <class At>
int firstAmong(const SceneTree& t, std::size_t count, At at, std::string_view rest) {
  const auto slash = rest.find('/');
  const std::string_view part = rest.substr(0, slash);
  for (std::size_t i = 0; i < count; ++i) {
    const int c = at(i);
    if (t.nodes[static_cast<std::size_t>(c)].name != part) continue;
    if (slash == std::string_view::npos) return c;
    if (int found = firstAt(t, c, rest.substr(slash + 1)); found >= 0) return found;
  }
  return -1;
}

int firstAt(const SceneTree& t, int node, std::string_view rest) {
  const NodeSpec& n = t.nodes[static_cast<std::size_t>(node)];
  return firstAmong(
      t, n.childCount(), [&](std::size_t i) { return n.child(node, i); }, rest);
}

}  // namespace

int SceneTree::findPath(std::string_view path) const {
  return firstAmong(
      *this, roots.size(), [&](std::size_t i) { return roots[i]; }, path);
}

std::vector<int> SceneTree::preorder() const {
  std::vector<int> out;
  out.reserve(nodes.size());
  // Pushed in reverse so that the first root is popped first, and likewise for the children below.
  // A parent comes out before its children, which buildTree needs to find the parent's object
  // already made.
  std::vector<int> stack(roots.rbegin(), roots.rend());
  while (!stack.empty()) {
    int n = stack.back();
    stack.pop_back();
    out.push_back(n);
    const NodeSpec& node = nodes[static_cast<std::size_t>(n)];
    for (std::size_t i = node.childCount(); i > 0; --i) stack.push_back(node.child(n, i - 1));
  }
  return out;
}

std::size_t SceneTree::componentCount() const {
  std::size_t n = 0;
  for (const NodeSpec& node : nodes) n += node.components().size();
  return n;
}

void setField(ComponentSpec& c, const FieldValue& v) {
  // The binary search needs the fields sorted by index without duplicates, and both branches keep
  // that: with fields 1 and 4, setting 3 inserts between them and setting 4 replaces the last.
  auto it = std::lower_bound(c.fields.begin(), c.fields.end(), v.field,
                             [](const FieldValue& f, std::uint32_t i) { return f.field < i; });
  if (it != c.fields.end() && it->field == v.field) {
    *it = v;  // an override replaces the template's value
  } else {
    c.fields.insert(it, v);
  }
}

}  // namespace ud
