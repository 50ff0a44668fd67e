// Opening the store: the input is the bytes of prefs.sqlite3. Whatever it
// holds, the store opens (moving a bad file aside), reads, writes, saves and
// closes without crashing.
#include <filesystem>

#include "FuzzTarget.h"
#include "platform/store/Store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  const std::string dir = ud::fuzz::scratchDir() + "/data";
  fs::create_directories(dir);
  ud::fuzz::writeFile(dir + "/prefs.sqlite3", data, size);
  {
    auto store = ud::Store::open(dir, 0);
    for (const auto& [key, value] : store->snapshot()) store->setInt(key, value ^ 1);
    store->setInt("Coins", store->getInt("Coins") + 1);
    store->save();
    store->close();
  }
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
  return 0;
}
