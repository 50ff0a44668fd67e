// Reads PNG files: 8-bit RGB without interlace (what the window writes),
// inflated by zlib. Throws std::runtime_error on bad input.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace ud::shots {

using Bytes = std::vector<std::uint8_t>;

// The bytes of a zlib stream; a stream that is damaged or ends early throws.
inline Bytes inflate(const Bytes& z) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw std::runtime_error("zlib: cannot start inflating");
  zs.next_in = const_cast<Bytef*>(z.data());  // zlib's input is read-only, its type is not
  zs.avail_in = static_cast<uInt>(z.size());
  Bytes out;
  int rc = Z_OK;
  while (rc == Z_OK) {
    const std::size_t had = out.size();
    // Room grows by four times the compressed size, at least 4096 bytes: 1000 bytes in give steps
    // of 4096, 2000 give 8000.
    out.resize(had + std::max<std::size_t>(z.size() * 4, 4096));
    // Set again each round, because the resize may have moved the buffer.
    zs.next_out = out.data() + had;
    zs.avail_out = static_cast<uInt>(out.size() - had);
    rc = ::inflate(&zs, Z_NO_FLUSH);
    // Cut back to what was written, so the next round appends right behind it. Input that runs out
    // makes no progress, which ends the loop with an rc other than Z_STREAM_END.
    out.resize(out.size() - zs.avail_out);
  }
  const std::string why = zs.msg ? zs.msg : "the stream ends early";
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) throw std::runtime_error("zlib: " + why);
  return out;
}

struct Picture {
  int width = 0, height = 0;
  Bytes rgb;
  const std::uint8_t* at(int x, int y) const {
    // Rows are packed without padding: at width 10, pixel (2, 1) starts at byte 36. The caller
    // keeps x and y inside the picture.
    return &rgb[static_cast<std::size_t>((y * width + x) * 3)];
  }
};

inline std::uint32_t be32(const Bytes& d, std::size_t i) {
  // The top byte is widened to unsigned first, since shifting it by 24 could reach an int's sign
  // bit.
  return (static_cast<std::uint32_t>(d[i]) << 24) | (d[i + 1] << 16) | (d[i + 2] << 8) | d[i + 3];
}

inline Picture decodePng(const Bytes& d, const std::string& path = "picture") {
  static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (d.size() < 8 || !std::equal(sig, sig + 8, d.begin()))
    throw std::runtime_error(path + ": not a PNG");
  Picture p;
  Bytes idat;
  // A chunk is length, type, body and a 4-byte CRC, hence 12 + len per step; the CRC is skipped,
  // not compared.
  for (std::size_t i = 8; i + 8 <= d.size();) {
    const std::uint32_t len = be32(d, i);
    const std::string type(d.begin() + static_cast<std::ptrdiff_t>(i + 4),
                           d.begin() + static_cast<std::ptrdiff_t>(i + 8));
    if (i + 12 + len > d.size()) throw std::runtime_error(path + ": chunk runs past the end");
    const std::size_t body = i + 8;
    if (type == "IHDR") {
      p.width = static_cast<int>(be32(d, body));
      p.height = static_cast<int>(be32(d, body + 4));
      if (d[body + 8] != 8 || d[body + 9] != 2 || d[body + 12] != 0)
        throw std::runtime_error(path + ": not 8-bit RGB without interlace");
    } else if (type == "IDAT") {
      // One zlib stream may be split over several IDAT chunks, so they are joined before
      // inflating.
      idat.insert(idat.end(), d.begin() + static_cast<std::ptrdiff_t>(body),
                  d.begin() + static_cast<std::ptrdiff_t>(body + len));
    }
    i += 12 + len;
  }
  // Also catches a file without IHDR, whose size is still 0.
  if (p.width <= 0 || p.height <= 0) throw std::runtime_error(path + ": no picture size");
  const Bytes raw = inflate(idat);
  const std::size_t stride = static_cast<std::size_t>(p.width) * 3;
  // Each row has a filter byte in front: 4 x 2 pixels need (12 + 1) * 2 = 26 bytes.
  if (raw.size() < (stride + 1) * static_cast<std::size_t>(p.height))
    throw std::runtime_error(path + ": picture data too short");
  p.rgb.resize(stride * static_cast<std::size_t>(p.height));
  for (int y = 0; y < p.height; ++y) {
    const std::uint8_t filter = raw[static_cast<std::size_t>(y) * (stride + 1)];
    const std::uint8_t* src = &raw[static_cast<std::size_t>(y) * (stride + 1) + 1];
    std::uint8_t* row = &p.rgb[static_cast<std::size_t>(y) * stride];
    const std::uint8_t* up = y > 0 ? row - stride : nullptr;
    for (std::size_t x = 0; x < stride; ++x) {
      // Left, above and above-left bytes, already decoded; neighbours outside the picture count as
      // 0.
      const int a = x >= 3 ? row[x - 3] : 0, b = up ? up[x] : 0, c = (up && x >= 3) ? up[x - 3] : 0;
      int v = src[x];
      switch (filter) {
        case 0:
          break;
        case 1:
          v += a;
          break;
        case 2:
          v += b;
          break;
        case 3:
          v += (a + b) / 2;
          break;
        case 4: {
          // Paeth: the neighbour nearest to a + b - c wins, ties going to a, then b. With a=10,
          // b=20, c=12 the distances are 8, 2, 6, so b.
          const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
          v += (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
          break;
        }
        default:
          throw std::runtime_error(path + ": bad row filter");
      }
      // Sums wrap modulo 256: 260 is stored as 4.
      row[x] = static_cast<std::uint8_t>(v);
    }
  }
  return p;
}

inline Picture readPng(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path);
  const Bytes d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return decodePng(d, path);
}

}  // namespace ud::shots
