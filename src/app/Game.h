// The game, assembled: the log file, the store, the engine, the simulated
// analytics and ads SDKs and the platform services, made in that order and
// taken down in reverse. Every front end plays through one (the headless
// driver, and through it the window and the page); each adds only its loop,
// its input and its output.
//
//   ud::Game game;
//   ud::GameSetup setup;
//   setup.assetsDir = ud::defaultAssetsDir();
//   if (ud::Status s = game.start(setup); !s) fail(s.error().message());
//   game.engine().loadSceneNow("Splash");
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/check/Result.h"
#include "platform/log/Log.h"
#include "platform/store/Store.h"

namespace ud {

class AudioBackend;
class Engine;
class MainThreadQueue;
class NullAudioBackend;
class Platform;
class ScopedAnalyticsBackend;
class SimulatedAnalytics;
class WidgetSystem;
namespace ads {
class Sdk;
}

struct GameSetup {
  std::string assetsDir;
  // "" : the store lives in memory and no log file is written. A directory
  // made here is the owner's alone (0700); one that exists keeps its mode.
  std::string dataDir;
  int storeBusyTimeoutMs = Store::kBusyTimeoutMs;  // a store locked by another process
  std::uint64_t seed = 0;
  std::string platform = "Android";
  std::string ads = "fill";      // the simulated ad network: ads::kNetworkModes
  std::string analytics = "ok";  // the analytics dependency check: kAnalyticsSettings
  // Ads events on the frame loop by the game's clock, so a run repeats
  // exactly; else on the SDK's own thread, as on a device (where the build
  // has threads).
  bool deterministicAds = true;
  AudioBackend* audio = nullptr;  // null: the silent backend that records
  // Engine and SDK records (scene loads, sounds, ads, analytics).
  std::function<void(const nlohmann::json&)> trace;
  // Faults the heap's reserve in on a thread from the start, for a load that
  // may come before any frame; false (a window) starts that thread at the
  // second frame instead, so that its work never contends with the first.
  bool fillHeapAtStart = true;
  // Every store write, delete-all and save (Store::setObserver's calls).
  std::function<void(std::string_view key, std::optional<std::int32_t> value)> storeObserver;
};

// Whole pages of the main heap: a block the allocator keeps once freed.
struct HeapRange {
  std::uintptr_t from = 0, to = 0;
};

class Game {
 public:
  Game();
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Assembles everything, or says why it cannot (an unknown ads mode, say).
  // Call once.
  Status start(const GameSetup& setup);

  // Ends the SDKs' threads (work in flight completes first); they write
  // nothing after this. Also done by the destructor.
  void stopSdks();

  // Readies the process for the first "GamePlay" while the splash shows: the
  // scene's files are read and expanded on a worker, and the heap's reserve
  // is faulted in on a thread if it was not from the start. start() has the
  // second frame run it, after the first one is drawn; calling it again
  // does nothing.
  void warmUp();

  // Valid after a successful start.
  Engine& engine() { return *engine_; }
  Store& store() { return *store_; }
  ads::Sdk& adsSdk() { return *ads_; }
  SimulatedAnalytics* analytics() { return analytics_.get(); }  // null once stopped
  WidgetSystem& widgets();
  Platform& platform() { return *platform_; }

 private:
  LogSinkId fileSink_ = kNoLogSink;
  std::unique_ptr<Store> store_;
  std::unique_ptr<MainThreadQueue> queue_;
  std::unique_ptr<NullAudioBackend> silent_;
  // The simulated SDKs: made after the engine, stopped before it and the store.
  std::unique_ptr<SimulatedAnalytics> analytics_;
  std::unique_ptr<ScopedAnalyticsBackend> analyticsScope_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<ads::Sdk> ads_;
  std::unique_ptr<Platform> platform_;
  bool warm_ = false;
  // The main heap's reserve and the thread that faults it in (joined by the
  // destructor).
  void fillHeap();
  HeapRange reserve_;
  bool fillAtWarmUp_ = false;
  std::thread heapFill_;
};

}  // namespace ud
