/*
 * Finds the font file to draw text with and reads it into memory. A .ttf shipped in the assets'
 * fonts folder wins; fontconfig is asked only when that folder yields none. An empty string
 * between the helpers means "not found", and the public functions turn it into an error result.
 */
#include "app/desktop/FontFile.h"

// The browser build has no fontconfig: it finds the copy packed with the
// assets.
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

namespace ud::desktop {

namespace fs = std::filesystem;

namespace {

std::string shippedFont(const fs::path& folder) {
  std::error_code ec;
  std::vector<std::string> found;
  // A missing or unreadable folder sets ec, so the loop ends at once and the result is the same as
  // for an empty folder.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".ttf" && it->is_regular_file(ec)) found.push_back(it->path());
  if (found.empty()) return "";
  // Directory order is unspecified, so the smallest path is taken to give the same font on every
  // run.
  return *std::min_element(found.begin(), found.end());
}

std::string fontconfigMatch(const char* pattern) {
#ifdef __EMSCRIPTEN__
  (void)pattern;
  return "";
#else
  if (!FcInit()) return "";
  using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;
  Pattern want(FcNameParse(reinterpret_cast<const FcChar8*>(pattern)), &FcPatternDestroy);
  if (!want) return "";
  // FcFontMatch expects both substitutions to have been applied to the pattern first.
  FcConfigSubstitute(nullptr, want.get(), FcMatchPattern);
  FcDefaultSubstitute(want.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(nullptr, want.get(), &result), &FcPatternDestroy);
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file)
    return "";
  // The string still belongs to match, so it is copied into the result before match is destroyed.
  return reinterpret_cast<const char*>(file);
#endif
}

}  // namespace

Result<std::string> findFontFile(const std::string& assetsDir) {
  const fs::path folder = fs::path(assetsDir) / "fonts";
  if (std::string f = shippedFont(folder); !f.empty()) return f;
  const char* pattern = "DejaVu Sans:bold";
  if (std::string f = fontconfigMatch(pattern); !f.empty()) return f;
  return fail("no font: none in " + folder.string() + " and fontconfig matches none for \"" +
              pattern + "\" (install fonts-dejavu-core)");
}

Result<std::vector<std::uint8_t>> readFontFile(const std::string& assetsDir) {
  Result<std::string> path = findFontFile(assetsDir);
  if (!path) return path.error();
  std::ifstream f(*path, std::ios::binary);
  std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(f), {});
  // A file that cannot be opened and one with no bytes both end here.
  if (bytes.empty()) return fail("cannot read the font " + *path);
  return bytes;
}

}  // namespace ud::desktop
