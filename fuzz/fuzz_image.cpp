// The sprite reader: the input is assets/images/NAME.bmp, read as the window
// reads it (SDL's BMP reader, converted to RGBA).
#include <filesystem>

#include "FuzzTarget.h"
#include "app/desktop/Sprites.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string assets = [] {
    std::string a = ud::fuzz::scratchDir() + "/assets";
    std::filesystem::create_directories(a + "/images");
    return a;
  }();
  ud::fuzz::writeFile(assets + "/images/f.bmp", data, size);
  const ud::Result<ud::desktop::Pixels> pixels = ud::desktop::loadSprite(assets, "f");
  if (pixels && pixels->rgba.size() != static_cast<std::size_t>(pixels->width) * pixels->height * 4)
    __builtin_trap();
  return 0;
}
