// Reads PNG files: 8-bit RGB without interlace (what the window writes),
// with an inflate of its own (stored, fixed and dynamic Huffman blocks), so
// the checks need no image library. Throws std::runtime_error on bad input.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace ud::shots {

using Bytes = std::vector<std::uint8_t>;

struct BitReader {
  const Bytes& d;
  std::size_t pos = 0;
  std::uint32_t acc = 0;
  int n = 0;
  std::uint32_t bits(int count) {
    while (n < count) {
      if (pos >= d.size()) throw std::runtime_error("deflate data ends early");
      acc |= static_cast<std::uint32_t>(d[pos++]) << n;
      n += 8;
    }
    const std::uint32_t v = acc & ((1u << count) - 1u);
    acc >>= count;
    n -= count;
    return v;
  }
  void align() {
    acc = 0;
    n = 0;
  }
};

// A canonical Huffman code from code lengths (RFC 1951, 3.2.2).
struct Huffman {
  std::array<int, 16> count{};
  std::vector<int> symbols;
  explicit Huffman(const std::vector<int>& lengths) {
    for (int l : lengths) ++count[static_cast<std::size_t>(l)];
    count[0] = 0;
    std::array<int, 16> offs{};
    for (int i = 1; i < 16; ++i)
      offs[static_cast<std::size_t>(i)] =
          offs[static_cast<std::size_t>(i - 1)] + count[static_cast<std::size_t>(i - 1)];
    symbols.resize(lengths.size());
    for (std::size_t s = 0; s < lengths.size(); ++s)
      if (lengths[s])
        symbols[static_cast<std::size_t>(offs[static_cast<std::size_t>(lengths[s])]++)] =
            static_cast<int>(s);
  }
  int decode(BitReader& br) const {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len < 16; ++len) {
      code |= static_cast<int>(br.bits(1));
      const int c = count[static_cast<std::size_t>(len)];
      if (code - c < first) return symbols[static_cast<std::size_t>(index + (code - first))];
      index += c;
      first = (first + c) << 1;
      code <<= 1;
    }
    throw std::runtime_error("bad Huffman code");
  }
};

constexpr int kLenBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLenExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                             2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                             33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                              6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

inline Bytes inflate(const Bytes& z) {
  if (z.size() < 6) throw std::runtime_error("zlib stream too short");
  Bytes in(z.begin() + 2, z.end());
  BitReader br{in};
  Bytes out;
  bool last = false;
  while (!last) {
    last = br.bits(1) != 0;
    const std::uint32_t type = br.bits(2);
    if (type == 0) {
      br.align();
      if (br.pos + 4 > in.size()) throw std::runtime_error("stored block too short");
      const std::size_t len = in[br.pos] | (in[br.pos + 1] << 8);
      br.pos += 4;
      if (br.pos + len > in.size()) throw std::runtime_error("stored block too short");
      out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(br.pos),
                 in.begin() + static_cast<std::ptrdiff_t>(br.pos + len));
      br.pos += len;
      continue;
    }
    if (type == 3) throw std::runtime_error("bad block type");
    std::vector<int> litLen(288), distLen(30);
    if (type == 1) {
      for (int i = 0; i < 288; ++i)
        litLen[static_cast<std::size_t>(i)] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
      for (int& l : distLen) l = 5;
    } else {
      const int hlit = static_cast<int>(br.bits(5)) + 257, hdist = static_cast<int>(br.bits(5)) + 1;
      const int hclen = static_cast<int>(br.bits(4)) + 4;
      static constexpr int order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                        11, 4,  12, 3, 13, 2, 14, 1, 15};
      std::vector<int> cl(19);
      for (int i = 0; i < hclen; ++i)
        cl[static_cast<std::size_t>(order[i])] = static_cast<int>(br.bits(3));
      const Huffman clh(cl);
      std::vector<int> lens;
      while (static_cast<int>(lens.size()) < hlit + hdist) {
        const int sym = clh.decode(br);
        if (sym < 16) {
          lens.push_back(sym);
        } else {
          int rep = 0, val = 0;
          if (sym == 16) {
            if (lens.empty()) throw std::runtime_error("repeat with nothing before");
            val = lens.back();
            rep = 3 + static_cast<int>(br.bits(2));
          } else if (sym == 17) {
            rep = 3 + static_cast<int>(br.bits(3));
          } else {
            rep = 11 + static_cast<int>(br.bits(7));
          }
          lens.insert(lens.end(), static_cast<std::size_t>(rep), val);
        }
      }
      litLen.assign(lens.begin(), lens.begin() + hlit);
      distLen.assign(lens.begin() + hlit, lens.begin() + hlit + hdist);
    }
    const Huffman lit(litLen), dist(distLen);
    while (true) {
      const int sym = lit.decode(br);
      if (sym < 256) {
        out.push_back(static_cast<std::uint8_t>(sym));
      } else if (sym == 256) {
        break;
      } else {
        const int li = sym - 257;
        if (li >= 29) throw std::runtime_error("bad length code");
        const int len = kLenBase[li] + static_cast<int>(br.bits(kLenExtra[li]));
        const int di = dist.decode(br);
        if (di >= 30) throw std::runtime_error("bad distance code");
        const std::size_t d = static_cast<std::size_t>(kDistBase[di]) + br.bits(kDistExtra[di]);
        if (d > out.size()) throw std::runtime_error("distance beyond the start");
        for (int k = 0; k < len; ++k) out.push_back(out[out.size() - d]);
      }
    }
  }
  return out;
}

struct Picture {
  int width = 0, height = 0;
  Bytes rgb;
  const std::uint8_t* at(int x, int y) const {
    return &rgb[static_cast<std::size_t>((y * width + x) * 3)];
  }
};

inline std::uint32_t be32(const Bytes& d, std::size_t i) {
  return (static_cast<std::uint32_t>(d[i]) << 24) | (d[i + 1] << 16) | (d[i + 2] << 8) | d[i + 3];
}

inline Picture decodePng(const Bytes& d, const std::string& path = "picture") {
  static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (d.size() < 8 || !std::equal(sig, sig + 8, d.begin()))
    throw std::runtime_error(path + ": not a PNG");
  Picture p;
  Bytes idat;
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
      idat.insert(idat.end(), d.begin() + static_cast<std::ptrdiff_t>(body),
                  d.begin() + static_cast<std::ptrdiff_t>(body + len));
    }
    i += 12 + len;
  }
  if (p.width <= 0 || p.height <= 0) throw std::runtime_error(path + ": no picture size");
  const Bytes raw = inflate(idat);
  const std::size_t stride = static_cast<std::size_t>(p.width) * 3;
  if (raw.size() < (stride + 1) * static_cast<std::size_t>(p.height))
    throw std::runtime_error(path + ": picture data too short");
  p.rgb.resize(stride * static_cast<std::size_t>(p.height));
  for (int y = 0; y < p.height; ++y) {
    const std::uint8_t filter = raw[static_cast<std::size_t>(y) * (stride + 1)];
    const std::uint8_t* src = &raw[static_cast<std::size_t>(y) * (stride + 1) + 1];
    std::uint8_t* row = &p.rgb[static_cast<std::size_t>(y) * stride];
    const std::uint8_t* up = y > 0 ? row - stride : nullptr;
    for (std::size_t x = 0; x < stride; ++x) {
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
          const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
          v += (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
          break;
        }
        default:
          throw std::runtime_error(path + ": bad row filter");
      }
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
