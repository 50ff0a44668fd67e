// Writes RGB pictures as PNG files (screenshots): the rows filtered here,
// compressed by zlib. Not in the browser build, which takes no screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/check/Result.h"

namespace ud::desktop {

// `rgb`: width * height * 3 bytes, rows from the top. Fine, or what went wrong
// (the path in `where`).
Status writePng(const std::string& path, int width, int height,
                const std::vector<std::uint8_t>& rgb);

// The PNG file's bytes (for tests).
std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t>& rgb);

// The zlib stream of `data` (a PNG's picture data).
std::vector<std::uint8_t> zlibCompress(const std::vector<std::uint8_t>& data);

}  // namespace ud::desktop
