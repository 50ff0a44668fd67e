// The font the window draws its text with: the first .ttf (by name) in the
// assets' fonts/ folder, which an install ships, else the file fontconfig
// matches for DejaVu Sans Bold (the source tree ships none; fontconfig
// offers its nearest sans-serif when DejaVu is missing).
#pragma once

#include <string>

namespace ud::desktop {

// The font's path, or "" with `error` saying where it looked.
std::string findFontFile(const std::string& assetsDir, std::string& error);

}  // namespace ud::desktop
