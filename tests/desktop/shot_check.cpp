// Checks a window screenshot (PNG, 8-bit RGB as the window writes them).
//
//   shot_check SHOT.png
//       the picture shows something: many colours, not one flat field
//   shot_check SHOT.png --differs OTHER.png X0 Y0 X1 Y1 [X0 Y0 X1 Y1 ...]
//       also: inside each region (fractions of the width and height, from
//       the top-left) at least 1% of the pixels differ clearly between the
//       two shots (a panel drawn in one and not in the other)
//
// Exit 0 when every check holds, 1 when one fails, 2 when a file is not a
// readable PNG.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "PngRead.h"

namespace {

using ud::shots::Picture;
using ud::shots::readPng;

// Many colours and some spread of brightness: not blank, not one colour.
bool showsSomething(const Picture& p, std::string& why) {
  std::set<std::uint32_t> colours;
  double sum = 0, sum2 = 0;
  const long n = static_cast<long>(p.width) * p.height;
  for (int y = 0; y < p.height; y += 2)
    for (int x = 0; x < p.width; x += 2) {
      const std::uint8_t* c = p.at(x, y);
      colours.insert((c[0] >> 2) << 12 | (c[1] >> 2) << 6 | (c[2] >> 2));
      const double l = 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
      sum += l;
      sum2 += l * l;
    }
  const double m = static_cast<double>(n) / 4.0;
  const double sd = std::sqrt(std::max(0.0, sum2 / m - (sum / m) * (sum / m)));
  if (colours.size() < 32) {
    why = "only " + std::to_string(colours.size()) + " colours";
    return false;
  }
  if (sd < 8.0) {
    why = "brightness hardly varies (spread " + std::to_string(sd) + ")";
    return false;
  }
  return true;
}

double differingShare(const Picture& a, const Picture& b, double fx0, double fy0, double fx1,
                      double fy1) {
  const int x0 = static_cast<int>(fx0 * a.width), x1 = static_cast<int>(fx1 * a.width);
  const int y0 = static_cast<int>(fy0 * a.height), y1 = static_cast<int>(fy1 * a.height);
  long differ = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::uint8_t *p = a.at(x, y), *q = b.at(x, y);
      int d = 0;
      for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(p[k] - q[k]));
      differ += d > 24;
      ++all;
    }
  return all ? static_cast<double>(differ) / static_cast<double>(all) : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: shot_check SHOT.png [--differs OTHER.png X0 Y0 X1 Y1 ...]\n";
    return 2;
  }
  try {
    const Picture shot = readPng(argv[1]);
    std::string why;
    if (!showsSomething(shot, why)) {
      std::cerr << argv[1] << ": looks blank: " << why << "\n";
      return 1;
    }
    std::cout << argv[1] << ": " << shot.width << "x" << shot.height << ", shows a scene\n";
    if (argc >= 3 && std::string(argv[2]) == "--differs") {
      if (argc < 8 || (argc - 4) % 4 != 0) {
        std::cerr << "--differs wants OTHER.png and regions of four fractions\n";
        return 2;
      }
      const Picture other = readPng(argv[3]);
      if (other.width != shot.width || other.height != shot.height) {
        std::cerr << argv[3] << ": not the same size as " << argv[1] << "\n";
        return 1;
      }
      for (int i = 4; i + 3 < argc; i += 4) {
        const double share = differingShare(shot, other, std::atof(argv[i]), std::atof(argv[i + 1]),
                                            std::atof(argv[i + 2]), std::atof(argv[i + 3]));
        std::printf("region %s %s %s %s: %.1f%% of the pixels differ\n", argv[i], argv[i + 1],
                    argv[i + 2], argv[i + 3], share * 100.0);
        if (share < 0.01) {
          std::cerr << "nothing drawn there in " << argv[1] << " that " << argv[3] << " lacks\n";
          return 1;
        }
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "shot_check: " << e.what() << "\n";
    return 2;
  }
  return 0;
}
