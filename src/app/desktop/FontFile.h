// The font the window draws its text with: the first .ttf (by name) in the
// assets' fonts/ folder, which an install ships, else the file fontconfig
// matches for DejaVu Sans Bold (the source tree ships none; fontconfig
// offers its nearest sans-serif when DejaVu is missing).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/check/Result.h"

namespace ud::desktop {

// The font's path, or an error saying where it looked.
Result<std::string> findFontFile(const std::string& assetsDir);

// The font file's bytes (needs no window: the window reads it on a thread
// while it starts), or an error naming the file or where it looked.
Result<std::vector<std::uint8_t>> readFontFile(const std::string& assetsDir);

}  // namespace ud::desktop
