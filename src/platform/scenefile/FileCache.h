// Parsed scene and template files, kept for the next load until the file on
// disk changes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/check/Result.h"
#include "platform/core/ClassInfo.h"
#include "platform/scenefile/JsonTree.h"

namespace ud {

// What tells a changed file from the one read before.
struct FileStamp {
  std::int64_t mtimeNs = 0;
  std::uintmax_t size = 0;
  std::uintmax_t inode = 0;
  bool operator==(const FileStamp&) const = default;
};

struct Document {
  std::filesystem::path path;
  std::string file;  // as messages show it: "assets/templates/ring.json"
  JsonTree tree;
  FileStamp stamp;

  const JsonNode& root() const { return tree.root(); }
  // A value as a field's codec reads it, made once per value and kept with
  // the file (a template's fields are read again for every instance).
  const Json& json(const JsonNode& value) const;

 private:
  mutable std::unordered_map<const JsonNode*, Json> values_;
};
using DocPtr = std::shared_ptr<const Document>;

class DocumentCache {
 public:
  // The parsed file; nullptr when there is no such file (the caller says
  // what that means); an error, "<shown>: line 3, column 7: ...", when it
  // cannot be read or parsed.
  Result<DocPtr> get(const std::filesystem::path& path, const std::string& shown);
  // Whether `doc` is still what its file holds (a changed file is read again).
  bool current(const DocPtr& doc);
  // Keeps a file read elsewhere (by another cache) in place of this one's.
  void put(const DocPtr& doc) { docs_[doc->path.native()] = doc; }
  void clear() { docs_.clear(); }

 private:
  std::unordered_map<std::string, DocPtr> docs_;
};

}  // namespace ud
