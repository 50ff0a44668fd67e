// Writes RGB pictures as PNG files (screenshots), with a small deflate of
// our own (LZ77 with fixed Huffman codes), so the front end needs no image
// library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ud::desktop {

// `rgb`: width * height * 3 bytes, rows from the top. "" or the error.
std::string writePng(const std::string& path, int width, int height,
                     const std::vector<std::uint8_t>& rgb);

// The PNG file's bytes (for tests).
std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t>& rgb);

// zlib-wrapped deflate of `data` (for tests: any inflater reads it back).
std::vector<std::uint8_t> zlibCompress(const std::vector<std::uint8_t>& data);

}  // namespace ud::desktop
