/*
 * Turns an RGB picture into the bytes of a PNG file and writes them to disk. writePng() checks the
 * dimensions against the buffer, then has encodePng() filter the rows, compress them through
 * zlibCompress() and wrap the result in chunks. The file is opened only once the whole picture is
 * encoded in memory.
 */
#include "app/desktop/Png.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <new>

namespace ud::desktop {

namespace {

// Most significant byte first, the order PNG uses for its integers.
void put32(std::vector<std::uint8_t>& o, std::uint32_t v) {
  o.push_back(static_cast<std::uint8_t>(v >> 24));
  o.push_back(static_cast<std::uint8_t>(v >> 16));
  o.push_back(static_cast<std::uint8_t>(v >> 8));
  o.push_back(static_cast<std::uint8_t>(v));
}

// The length counts only the data, but the checksum covers type and data, so `start` is taken
// after the length is written.
void chunk(std::vector<std::uint8_t>& o, const char* type, const std::vector<std::uint8_t>& data) {
  put32(o, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = o.size();
  o.insert(o.end(), type, type + 4);
  o.insert(o.end(), data.begin(), data.end());
  put32(o, static_cast<std::uint32_t>(::crc32(0L, &o[start], static_cast<uInt>(o.size() - start))));
}

}  // namespace

std::vector<std::uint8_t> zlibCompress(const std::vector<std::uint8_t>& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::vector<std::uint8_t> out(size);
  // compress2 fails only for want of memory or of room, and compressBound leaves room.
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK)
    throw std::bad_alloc();
  // compress2 has set `size` to the bytes really used; the rest of the worst-case buffer is cut
  // off.
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t>& rgb) {
  // Each row takes the filter (none, left or up) that leaves the smallest bytes.
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  std::vector<std::uint8_t> raw;
  raw.reserve((stride + 1) * static_cast<std::size_t>(height));
  std::vector<std::uint8_t> rows[3];
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = &rgb[static_cast<std::size_t>(y) * stride];
    // Points into the unfiltered picture, since a decoder predicts from rows it has already
    // restored.
    const std::uint8_t* up = y > 0 ? row - stride : nullptr;
    long best = -1;
    int pick = 0;
    for (int f = 0; f < 3; ++f) {
      rows[f].resize(stride);
      long cost = 0;
      for (std::size_t x = 0; x < stride; ++x) {
        int v = row[x];
        // Three bytes back is the same colour channel of the pixel to the left; the first pixel
        // has none and subtracts 0. Differences wrap at 256: 10 after 250 is stored as 16, and 250
        // + 16 wraps back to 10.
        if (f == 1) v -= x >= 3 ? row[x - 3] : 0;
        if (f == 2) v -= up ? up[x] : 0;
        rows[f][x] = static_cast<std::uint8_t>(v);
        // Read as signed, so a stored 255 costs 1 as a step of -1, not 255.
        cost += std::abs(static_cast<int>(static_cast<std::int8_t>(rows[f][x])));
      }
      // On a tie the earlier filter stays.
      if (best < 0 || cost < best) {
        best = cost;
        pick = f;
      }
    }
    // Each row starts with its filter number; the loop's 0, 1 and 2 are PNG's own codes for none,
    // left and up.
    raw.push_back(static_cast<std::uint8_t>(pick));
    raw.insert(raw.end(), rows[pick].begin(), rows[pick].end());
  }

  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::uint8_t> ihdr;
  put32(ihdr, static_cast<std::uint32_t>(width));
  put32(ihdr, static_cast<std::uint32_t>(height));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no interlace
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", zlibCompress(raw));
  chunk(png, "IEND", {});
  return png;
}

Status writePng(const std::string& path, int width, int height,
                const std::vector<std::uint8_t>& rgb) {
  const std::string where = "screenshot " + path;
  if (width <= 0 || height <= 0 || rgb.size() != static_cast<std::size_t>(width * height * 3))
    return fail("no picture to write", where);
  const auto png = encodePng(width, height, rgb);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return fail("cannot create the file", where);
  f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!f) return fail("cannot write the file", where);
  return {};
}

}  // namespace ud::desktop
