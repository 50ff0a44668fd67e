#include "app/desktop/Png.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>

namespace ud::desktop {

namespace {

class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void bits(std::uint32_t value, int count) {  // least significant bit first
    acc_ |= static_cast<std::uint64_t>(value) << n_;
    n_ += count;
    while (n_ >= 8) {
      out_.push_back(static_cast<std::uint8_t>(acc_ & 0xff));
      acc_ >>= 8;
      n_ -= 8;
    }
  }
  void code(std::uint32_t code, int length) {  // Huffman codes go most significant bit first
    std::uint32_t r = 0;
    for (int i = 0; i < length; ++i) r |= ((code >> i) & 1u) << (length - 1 - i);
    bits(r, length);
  }
  void finish() {
    if (n_ > 0) out_.push_back(static_cast<std::uint8_t>(acc_ & 0xff));
    acc_ = 0;
    n_ = 0;
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint64_t acc_ = 0;
  int n_ = 0;
};

void literal(BitWriter& w, int v) {  // the fixed literal/length code
  if (v < 144)
    w.code(0x30 + static_cast<std::uint32_t>(v), 8);
  else if (v < 256)
    w.code(0x190 + static_cast<std::uint32_t>(v - 144), 9);
  else if (v < 280)
    w.code(static_cast<std::uint32_t>(v - 256), 7);
  else
    w.code(0xc0 + static_cast<std::uint32_t>(v - 280), 8);
}

constexpr std::array<int, 29> kLenBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                          15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                          67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLenExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void match(BitWriter& w, int length, int distance) {
  int l = 28;
  while (kLenBase[static_cast<std::size_t>(l)] > length) --l;
  literal(w, 257 + l);
  w.bits(static_cast<std::uint32_t>(length - kLenBase[static_cast<std::size_t>(l)]),
         kLenExtra[static_cast<std::size_t>(l)]);
  int d = 29;
  while (kDistBase[static_cast<std::size_t>(d)] > distance) --d;
  w.code(static_cast<std::uint32_t>(d), 5);
  w.bits(static_cast<std::uint32_t>(distance - kDistBase[static_cast<std::size_t>(d)]),
         kDistExtra[static_cast<std::size_t>(d)]);
}

std::uint32_t adler32(const std::vector<std::uint8_t>& d) {
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : d) {
    a = (a + v) % 65521u;
    b = (b + a) % 65521u;
  }
  return (b << 16) | a;
}

std::uint32_t crc32(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xffu] ^ (crc >> 8);
  return ~crc;
}

void put32(std::vector<std::uint8_t>& o, std::uint32_t v) {
  o.push_back(static_cast<std::uint8_t>(v >> 24));
  o.push_back(static_cast<std::uint8_t>(v >> 16));
  o.push_back(static_cast<std::uint8_t>(v >> 8));
  o.push_back(static_cast<std::uint8_t>(v));
}

void chunk(std::vector<std::uint8_t>& o, const char* type, const std::vector<std::uint8_t>& data) {
  put32(o, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = o.size();
  o.insert(o.end(), type, type + 4);
  o.insert(o.end(), data.begin(), data.end());
  put32(o, crc32(&o[start], o.size() - start));
}

}  // namespace

std::vector<std::uint8_t> zlibCompress(const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out{0x78, 0x01};
  BitWriter w(out);
  w.bits(1, 1);  // the last block
  w.bits(1, 2);  // fixed Huffman codes
  constexpr int kWindow = 32768, kHashBits = 15, kChain = 24, kMaxLen = 258;
  std::vector<int> head(1u << kHashBits, -1), prev(data.size(), -1);
  auto hash = [&](std::size_t i) {
    std::uint32_t h = (static_cast<std::uint32_t>(data[i]) << 16) |
                      (static_cast<std::uint32_t>(data[i + 1]) << 8) | data[i + 2];
    return (h * 2654435761u) >> (32 - kHashBits);
  };
  auto insert = [&](std::size_t i) {
    if (i + 2 >= data.size()) return;
    auto h = hash(i);
    prev[i] = head[h];
    head[h] = static_cast<int>(i);
  };
  std::size_t i = 0;
  const std::size_t n = data.size();
  while (i < n) {
    int bestLen = 0, bestDist = 0;
    if (i + 2 < n) {
      int cand = head[hash(i)];
      const int limit = static_cast<int>(std::min<std::size_t>(kMaxLen, n - i));
      for (int tries = 0; cand >= 0 && tries < kChain;
           ++tries, cand = prev[static_cast<std::size_t>(cand)]) {
        const int dist = static_cast<int>(i) - cand;
        if (dist > kWindow) break;
        int len = 0;
        while (len < limit && data[static_cast<std::size_t>(cand + len)] ==
                                  data[i + static_cast<std::size_t>(len)])
          ++len;
        if (len > bestLen) {
          bestLen = len;
          bestDist = dist;
          if (len == limit) break;
        }
      }
    }
    if (bestLen >= 3) {
      match(w, bestLen, bestDist);
      for (int k = 0; k < bestLen; ++k) insert(i + static_cast<std::size_t>(k));
      i += static_cast<std::size_t>(bestLen);
    } else {
      literal(w, data[i]);
      insert(i);
      ++i;
    }
  }
  literal(w, 256);
  w.finish();
  put32(out, adler32(data));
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
    const std::uint8_t* up = y > 0 ? row - stride : nullptr;
    long best = -1;
    int pick = 0;
    for (int f = 0; f < 3; ++f) {
      rows[f].resize(stride);
      long cost = 0;
      for (std::size_t x = 0; x < stride; ++x) {
        int v = row[x];
        if (f == 1) v -= x >= 3 ? row[x - 3] : 0;
        if (f == 2) v -= up ? up[x] : 0;
        rows[f][x] = static_cast<std::uint8_t>(v);
        cost += std::abs(static_cast<int>(static_cast<std::int8_t>(rows[f][x])));
      }
      if (best < 0 || cost < best) {
        best = cost;
        pick = f;
      }
    }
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

std::string writePng(const std::string& path, int width, int height,
                     const std::vector<std::uint8_t>& rgb) {
  if (width <= 0 || height <= 0 || rgb.size() != static_cast<std::size_t>(width * height * 3))
    return "screenshot " + path + ": no picture to write";
  const auto png = encodePng(width, height, rgb);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return "screenshot " + path + ": cannot create the file";
  f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!f) return "screenshot " + path + ": cannot write the file";
  return "";
}

}  // namespace ud::desktop
