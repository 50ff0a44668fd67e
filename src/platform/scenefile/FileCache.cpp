/*
 * Serves parsed files from memory while their stamp on disk still matches, and otherwise reads and
 * parses them again. A reload makes a new Document and swaps the map entry, so holders of the old
 * pointer keep an unchanged tree. That makes pointer identity the test for whether a document is
 * current.
 */
#include "platform/scenefile/FileCache.h"

#include <sys/stat.h>

#include <cstdio>

#include <nlohmann/json.hpp>

namespace ud {

const Json& Document::json(const JsonNode& value) const {
  auto it = values_.find(&value);
  if (it == values_.end()) it = values_.emplace(&value, toJson(value)).first;
  // The reference outlives later insertions, since an unordered_map never moves its elements when
  // it rehashes.
  return it->second;
}

namespace {

bool readFile(const std::filesystem::path& path, std::uintmax_t fileSize, std::string& out) {
  // A file's size is 64 bits; the browser's memory is addressed in 32.
  if (fileSize > out.max_size()) return false;
  const auto size = static_cast<std::size_t>(fileSize);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.resize(size);
  std::size_t got = size ? std::fread(out.data(), 1, size, f) : 0;
  std::fclose(f);
  out.resize(got);
  // A file that shrank since the stat fails here; an empty one passes, with 0 == 0.
  return got == size;
}

}  // namespace

Result<DocPtr> DocumentCache::get(const std::filesystem::path& path, const std::string& shown) {
  // One stat a file per load: a changed time, size or inode (a file
  // replaced by a rename) reads it again.
  struct ::stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return DocPtr();
  const FileStamp stamp{
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
      static_cast<std::uintmax_t>(st.st_size), static_cast<std::uintmax_t>(st.st_ino)};
  auto it = docs_.find(path.native());
  if (it != docs_.end() && it->second->stamp == stamp) return it->second;

  std::string text;
  if (!readFile(path, stamp.size, text)) return fail("cannot read the file", shown);
  Result<JsonTree> tree = parseJsonTree(std::move(text));
  if (!tree) return tree.error().within(shown);
  auto doc = std::make_shared<Document>();
  doc->path = path;
  doc->file = shown;
  doc->stamp = stamp;
  doc->tree = std::move(*tree);
  // Reached only after a successful parse, so a failed reload leaves the old entry, whose stamp no
  // longer matches.
  docs_[path.native()] = doc;
  return DocPtr(std::move(doc));
}

bool DocumentCache::current(const DocPtr& doc) {
  Result<DocPtr> now = get(doc->path, doc->file);
  // An error or a vanished file (null) also counts as not current.
  return now && *now == doc;
}

}  // namespace ud
