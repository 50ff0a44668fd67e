/*
 * Hands the fuzz targets one scratch folder per process, made on first request and deleted at
 * exit, and aborts when the folder or a file cannot be opened, so no input runs without its file.
 */
#include "FuzzTarget.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace ud::fuzz {

namespace {

std::string gScratch;

void removeScratch() {
  std::error_code ec;
  if (!gScratch.empty()) std::filesystem::remove_all(gScratch, ec);
}

}  // namespace

const std::string& scratchDir() {
  if (gScratch.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ud-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    gScratch = pattern;
    std::atexit(removeScratch);
  }
  return gScratch;
}

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::abort();
  }
  // An empty input still leaves an empty file behind.
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

std::string shippedAssets() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("UPDRAFT_ASSETS"); env && *env) return env;
  return std::string(UD_SOURCE_DIR) + "/assets";
}

}  // namespace ud::fuzz
