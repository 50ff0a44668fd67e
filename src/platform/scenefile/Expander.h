// Reads scene and template files into a SceneTree: every object, component
// type, field name, template (and cycle) and override path is checked here,
// before any engine object is made.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/check/Result.h"
#include "platform/scenefile/LoaderState.h"
#include "platform/scenefile/SceneTree.h"

namespace ud {

// One Expander serves one load: each template is expanded once and grafted
// per instance.
class Expander {
 public:
  enum class Key : std::uint8_t;  // the keys of an object
  struct Keys;                    // an object's keys, sorted out once
  explicit Expander(SceneFiles::Impl& files) : files_(files) {}

  Result<SceneTree> scene(const std::string& name);
  // The expanded tree of one template, its root at node 0. `where` names the
  // place that asked for it, for messages.
  Result<const SceneTree*> prototype(const std::string& name,
                                     const std::function<std::string()>& where);

 private:
  struct Proto {
    bool ready = false;
    SceneTree tree;
  };
  Status checkRoom(const SceneTree& t, int parent, const SceneTree* adding, const Document& doc,
                   const std::function<std::string()>& label) const;
  Result<int> addObject(SceneTree& t, const JsonNode& j, int parent, int scope, const Document& doc,
                        std::size_t index, const std::string* defaultName = nullptr);
  Status addChildren(SceneTree& t, int node, const JsonNode& list, int scope, const Document& doc);
  Status addComponents(SceneTree& t, int node, const JsonNode& list, int scope,
                       const Document& doc);
  Result<int> addInstance(SceneTree& t, const Keys& keys, int parent, const Document& doc,
                          std::size_t index, const std::string* defaultName);
  Status applyOverrides(SceneTree& t, int root, const std::string& templateName,
                        const JsonNode& all, const Document& doc);

  SceneFiles::Impl& files_;
  std::unordered_map<std::string, std::unique_ptr<Proto>> protos_;
  std::vector<std::string> stack_;
  int nesting_ = 0;  // addObject calls on the stack, through templates too
};

}  // namespace ud
