// A scene or template file once its templates are expanded: every object to
// make, with its transform and components and each field's value, before
// any engine object exists.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/math/Math.h"
#include "platform/scenefile/FileCache.h"

namespace ud {

struct FieldValue {
  std::uint32_t field;  // index in ClassInfo::fields
  // The node "./" paths start from, counted back from the component's own
  // node (0: that node); -1: none (a scene's own objects).
  int scopeUp;
  const JsonNode* node;  // in one of the tree's documents
  // The value as a JSON document, made while expanding for a field that
  // cannot read the node itself (FieldInfo::readNode); else null, and made
  // from the node only if that read fails, to say why.
  const Json* value;
  const Document* doc;  // the node's
  const std::string* file;

  // The same value wherever template instances share it.
  const void* identity() const { return node; }
};

struct ComponentSpec {
  const ClassInfo* info;
  bool enabled = true;
  const std::string* file;         // where it was declared
  std::vector<FieldValue> fields;  // in the class's declaration order
};

enum : std::uint8_t { kHasPosition = 1, kHasRotation = 2, kHasScale = 4, kHasTag = 8 };

struct NodeSpec {
  std::string name;
  std::string tag;
  bool active = true;
  std::uint8_t has = 0;
  Vec3 position{0.0f};
  Vec3 rotation{0.0f};
  Vec3 scale{1.0f};
  int parent = -1;
  int depth = 0;  // levels below the tree's root level

  std::size_t childCount() const { return childOffsets ? childOffsets->size() : 0; }
  // The i-th child of this node, which is node `self`.
  int child(int self, std::size_t i) const { return self + (*childOffsets)[i]; }
  void addChild(int self, int node);
  const std::vector<ComponentSpec>& components() const;
  std::vector<ComponentSpec>& editComponents();

 private:
  // Shared by every instance of a template until one of them changes them
  // (an override, an added component or child): a graft copies two pointers,
  // not the lists. Children are kept as (child - this node) and fields'
  // scopes count back from their node, so both hold wherever the nodes land.
  std::shared_ptr<std::vector<int>> childOffsets;
  std::shared_ptr<std::vector<ComponentSpec>> componentList;
};

struct SceneTree {
  std::vector<NodeSpec> nodes;
  std::vector<int> roots;
  int height = 0;            // levels of objects, the roots' included
  std::vector<DocPtr> docs;  // keep every value the nodes point at alive

  void keep(const DocPtr& d) {
    if (std::find(docs.begin(), docs.end(), d) == docs.end()) docs.push_back(d);
  }
  std::string pathOf(int node) const;
  // The descendant of `from` at the relative path "a/b" ("" is `from`).
  int findBelow(int from, std::string_view rel) const;
  // The first object in file order at the scene path "a/b/c", or -1.
  int findPath(std::string_view path) const;
  // Depth first, in file order: the order objects are created in.
  std::vector<int> preorder() const;
  std::size_t componentCount() const;
};

// Sets (or, from an override, replaces) one field's value, keeping the
// class's declaration order.
void setField(ComponentSpec& c, const FieldValue& value);

}  // namespace ud
