// The store's costs that matter to a frame: a save after a handful of writes
// (the game saves after a level ends, a purchase, a settings change), and a
// read.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <string>

#include "platform/store/Store.h"

namespace {

// A fresh directory under the system temp dir, removed with its files.
class BenchDir {
 public:
  BenchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ud-store-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~BenchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::array<std::string, 10> tenKeys() {
  std::array<std::string, 10> keys;
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = "Level" + std::to_string(i) + "Stars";
  return keys;
}

// Target: median at most 200 us, on a real file.
void BM_StoreTenWritesAndSave(benchmark::State& state) {
  BenchDir dir;
  auto store = ud::Store::open(dir.path());
  if (!store->persistent()) {
    state.SkipWithError("the store could not open a file in the temp dir");
    return;
  }
  const auto keys = tenKeys();
  std::int32_t value = 0;
  for (auto _ : state) {
    ++value;
    for (const auto& key : keys) store->setInt(key, value);
    if (!store->save()) {
      state.SkipWithError("save failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
}
BENCHMARK(BM_StoreTenWritesAndSave)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_StoreGetInt(benchmark::State& state) {
  auto store = ud::Store::inMemory();
  const auto keys = tenKeys();
  for (std::size_t i = 0; i < keys.size(); ++i) store->setInt(keys[i], static_cast<int>(i));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store->getInt(keys[i], -1));
    i = (i + 1) % keys.size();
  }
}
BENCHMARK(BM_StoreGetInt);

}  // namespace
