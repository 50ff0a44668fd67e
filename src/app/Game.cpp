#include "app/Game.h"

#include <sys/stat.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "platform/ads/Sdk.h"
#include "platform/analytics/Analytics.h"
#include "platform/analytics/SimulatedAnalytics.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/scenefile/Platform.h"
#include "platform/store/Store.h"
#include "platform/threads/Threads.h"
#include "platform/widgets/Widgets.h"

namespace ud {

namespace {

std::string quote(const std::string& s) {
  return "'" + s + "'";
}

// What the first "GamePlay" needs on top of the start's heap, with room:
// after the splash and menus its load peaks at 8.1 MB, and a process that
// loads it first stays within the reserve (docs/engine.md). The game
// reserves it at start and has a thread fault it in, so that the load pays
// for no new memory page by page.
constexpr std::size_t kHeapReserve = 12u << 20;

// glibc gives freed memory back to the system (the heap's top past 128 KiB,
// every block of 128 KiB or more), so each big load would fault its pages in
// anew. The game keeps what it has had: its peak is a few megabytes.
void keepFreedMemory() {
#if defined(__GLIBC__)
  mallopt(M_TRIM_THRESHOLD, -1);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // glibc's largest: blocks below it come from the heap
#endif
}

// A block of the main heap, freed at once: it stays the allocator's
// (trimming is off), and the next allocations are carved from it. Empty
// where the allocator is not glibc's.
HeapRange reserveHeap(std::size_t bytes) {
#if defined(__GLIBC__)
  void* block = std::malloc(bytes);
  if (!block) return {};
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  std::free(block);
  constexpr std::uintptr_t kPage = 4096;
  return {(at + kPage - 1) & ~(kPage - 1), (at + bytes) & ~(kPage - 1)};
#else
  (void)bytes;
  return {};
#endif
}

// Faults the range's pages in, in one call that leaves their contents alone,
// so it may run beside the allocations that use them. False where the
// kernel cannot (before Linux 5.14).
bool populate(HeapRange r) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  constexpr int kPopulateWrite = 23;  // MADV_POPULATE_WRITE; glibc 2.36's headers lack it
  return r.to > r.from &&
         madvise(reinterpret_cast<void*>(r.from), r.to - r.from, kPopulateWrite) == 0;
#else
  (void)r;
  return false;
#endif
}

// The fallback: writes one byte per page of a block, freed again, from the
// main thread.
void touchHeap(std::size_t bytes) {
#if defined(__GLIBC__)
  auto* block = static_cast<volatile char*>(std::malloc(bytes));
  if (!block) return;
  for (std::size_t i = 0; i < bytes; i += 4096) block[i] = 0;
  std::free(const_cast<char*>(block));
#else
  (void)bytes;
#endif
}

}  // namespace

Game::Game() = default;

Game::~Game() {
  if (heapFill_.joinable()) heapFill_.join();
  stopSdks();
  platform_.reset();
  engine_.reset();
  // The store's final save may fail: the log file still listens then.
  store_.reset();
  if (fileSink_ != kNoLogSink) removeLogSink(fileSink_);
}

void Game::stopSdks() {
  ads_.reset();
  analyticsScope_.reset();
  analytics_.reset();
}

WidgetSystem& Game::widgets() {
  return platform_->widgets();
}

Status Game::start(const GameSetup& setup) {
  keepFreedMemory();
  reserve_ = reserveHeap(kHeapReserve);
  fillAtWarmUp_ = !setup.fillHeapAtStart;
  if (setup.fillHeapAtStart) fillHeap();
  if (setup.dataDir.empty()) {
    store_ = Store::inMemory();
  } else {
    std::filesystem::path dir(setup.dataDir);
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec)) {
      if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
      ::mkdir(dir.c_str(), 0700);
    }
    fileSink_ = addFileSink((dir / "updraft.log").string());
    store_ = Store::open(setup.dataDir, setup.storeBusyTimeoutMs);
  }
  if (setup.storeObserver) store_->setObserver(setup.storeObserver);
  const std::optional<ads::NetworkMode> network = ads::parseNetworkMode(setup.ads);
  if (!network)
    return fail("unknown ads mode " + quote(setup.ads) + " (" + ads::kNetworkModes + ")");
  const std::optional<DependencyStatus> analyticsStatus = parseAnalyticsSetting(setup.analytics);
  if (!analyticsStatus)
    return fail("unknown analytics setting " + quote(setup.analytics) + " (" + kAnalyticsSettings +
                ")");

  queue_ = std::make_unique<MainThreadQueue>();
  silent_ = std::make_unique<NullAudioBackend>();
  Engine::Options eo;
  eo.assetsDir = setup.assetsDir;
  eo.seed = setup.seed;
  eo.store = store_.get();
  eo.mainQueue = queue_.get();
  eo.audio = setup.audio ? setup.audio : silent_.get();
  engine_ = std::make_unique<Engine>(eo);
  engine_->app().platform = setup.platform;
  if (setup.trace) engine_->setTrace(setup.trace);

  SimulatedAnalytics::Options ao;
  ao.dataDir = setup.dataDir;
  ao.status = *analyticsStatus;
  ao.trace = setup.trace;
  analytics_ = std::make_unique<SimulatedAnalytics>(ao);
  analyticsScope_ = std::make_unique<ScopedAnalyticsBackend>(*analytics_);
  ads::Sdk::Options so;
  so.deterministic = setup.deterministicAds;
  so.network = *network;
  so.seed = setup.seed;
  so.trace = setup.trace;
  ads_ = std::make_unique<ads::Sdk>(*engine_, so);

  platform_ = std::make_unique<Platform>(*engine_, setup.assetsDir);
  // Posted from the first frame's drain, the action waits for the second.
  queue_->post([this] { queue_->post([this] { warmUp(); }); });
  return {};
}

void Game::fillHeap() {
  // One page first, here: where the kernel cannot fault a range in, this
  // thread touches the pages itself (no other thread may write them).
  if (!populate({reserve_.from, std::min(reserve_.to, reserve_.from + 4096)})) {
    touchHeap(kHeapReserve);
    return;
  }
  if (kHaveThreads) heapFill_ = std::thread([this] { populate(reserve_); });
}

void Game::warmUp() {
  if (warm_) return;
  warm_ = true;
  if (fillAtWarmUp_) fillHeap();
  platform_->sceneFiles().prepare("GamePlay");
}

}  // namespace ud
