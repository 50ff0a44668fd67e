// Writes the seeds that are not shipped files: stores as the game writes
// them, and sprite pictures in the BMP forms SDL reads.
//   make_seeds OUTDIR   ->  OUTDIR/store/*, OUTDIR/image/*
#if UD_FUZZ_IMAGES
#include <SDL.h>
#endif

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "platform/store/Store.h"

namespace fs = std::filesystem;

namespace {

// Fills a store in a folder of its own, then copies out just the database under the seed's name.
// The store is closed before the copy, and whatever else it left in the folder goes with the
// folder.
void store(const fs::path& out, const char* name, void (*fill)(ud::Store&)) {
  const fs::path dir = out / (std::string("tmp-") + name);
  // Leftovers of an interrupted run would otherwise be opened as the store and end up in the seed.
  fs::remove_all(dir);
  {
    auto s = ud::Store::open(dir.string());
    fill(*s);
    s->close();
  }
  fs::copy_file(dir / "prefs.sqlite3", out / "store" / name, fs::copy_options::overwrite_existing);
  fs::remove_all(dir);
}

#if UD_FUZZ_IMAGES
// Five pixels by three: BMP rows are padded to 4 bytes, so the 24-bit rows (15 bytes) and 8-bit
// rows (5 bytes) both need padding.
void bmp(const fs::path& out, const char* name, int bits, Uint32 format) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 5, 3, bits, format);
  if (!s) return;
  if (s->format->palette) {
    SDL_Color colors[4] = {{0, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128}};
    SDL_SetPaletteColors(s->format->palette, colors, 0, 4);
  }
  auto* p = static_cast<std::uint8_t*>(s->pixels);
  // Values cycle through 0, 1, 2, 3, so an indexed picture uses just the four palette entries set
  // above.
  for (int i = 0; i < s->pitch * s->h; ++i) p[i] = static_cast<std::uint8_t>(i * 37 % 4);
  SDL_SaveBMP(s, (out / "image" / name).c_str());
  SDL_FreeSurface(s);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds OUTDIR\n");
    return 2;
  }
  const fs::path out = argv[1];
  // Neither the copy nor the picture writer makes missing folders.
  fs::create_directories(out / "store");
#if UD_FUZZ_IMAGES
  fs::create_directories(out / "image");
#endif
  store(out, "empty.sqlite3", [](ud::Store&) {});
  store(out, "progress.sqlite3", [](ud::Store& s) {
    s.setInt("Coins", 1234);
    s.setInt("Level", 5);
    s.setInt("RemoveAds", 1);
    s.setInt("Sound", 0);
  });
  store(out, "edges.sqlite3", [](ud::Store& s) {
    s.setInt("max", std::numeric_limits<std::int32_t>::max());
    s.setInt("min", std::numeric_limits<std::int32_t>::min());
    s.setInt("", -1);
  });
#if UD_FUZZ_IMAGES
  bmp(out, "rgba32.bmp", 32, SDL_PIXELFORMAT_RGBA32);
  bmp(out, "rgb24.bmp", 24, SDL_PIXELFORMAT_RGB24);
  bmp(out, "index8.bmp", 8, SDL_PIXELFORMAT_INDEX8);
#endif
  return 0;
}
