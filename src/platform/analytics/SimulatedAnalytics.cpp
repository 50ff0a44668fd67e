/*
 * Imitates an analytics SDK: events are counted, appended to a file as JSON lines and traced on
 * the calling thread, while dependency checks run as tasks on a worker. mutex_ covers the file,
 * counts and trace sink; workersMutex_ covers only the worker pointer. The file is opened by the
 * first event that needs it and closed by the destructor, after stop() has let the queued checks
 * finish.
 */
#include "platform/analytics/SimulatedAnalytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/log/PrivateFile.h"
#include "platform/threads/Threads.h"

namespace ud {

namespace {

double unixSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::optional<DependencyStatus> parseAnalyticsSetting(std::string_view text) {
  if (text == "ok") return DependencyStatus::Available;
  if (text == "missing") return DependencyStatus::UnavailableMissing;
  // Full names must match exactly: "UnavailableMissing" is found here, but "Missing" falls through
  // to nullopt.
  for (DependencyStatus s :
       {DependencyStatus::Available, DependencyStatus::UnavailableDisabled,
        DependencyStatus::UnavailableInvalid, DependencyStatus::UnavailableMissing,
        DependencyStatus::UnavailablePermission, DependencyStatus::UnavailableUpdating,
        DependencyStatus::UnavailableUpdaterequired, DependencyStatus::UnavailableOther})
    if (text == dependencyStatusName(s)) return s;
  return std::nullopt;
}

SimulatedAnalytics::SimulatedAnalytics() : SimulatedAnalytics(Options{}) {}

// options_ is declared first, so the later members read it after the move; the thread that
// constructs the object counts as the main thread.
SimulatedAnalytics::SimulatedAnalytics(Options options)
    : options_(std::move(options)),
      mainThread_(std::this_thread::get_id()),
      status_(options_.status),
      collecting_(options_.collecting),
      workers_(std::make_shared<Workers>(1)) {
  if (!options_.dataDir.empty())
    path_ = (std::filesystem::path(options_.dataDir) / "analytics.jsonl").string();
  if (!options_.clock) options_.clock = unixSeconds;
}

SimulatedAnalytics::~SimulatedAnalytics() {
  // Queued tasks hold `this`, and a handler may still log an event, so they must end before the
  // descriptor closes.
  stop();
  if (fd_ >= 0) ::close(fd_);
}

void SimulatedAnalytics::stop() {
  std::shared_ptr<Workers> workers;
  {
    std::lock_guard lock(workersMutex_);
    // Taking the pointer out under the lock and joining outside it lets a running handler call
    // checkDependencies() without deadlock; it finds null and returns.
    workers.swap(workers_);
  }
  workers.reset();  // joins, once the checks already asked for are done
}

void SimulatedAnalytics::waitIdle() {
  std::shared_ptr<Workers> workers;
  {
    std::lock_guard lock(workersMutex_);
    workers = workers_;
  }
  if (workers) workers->waitIdle();
}

void SimulatedAnalytics::setTrace(std::function<void(const nlohmann::json&)> sink) {
  std::lock_guard lock(mutex_);
  options_.trace = std::move(sink);
}

void SimulatedAnalytics::traceLocked(const nlohmann::json& record) {
  try {
    // The thread is compared first, so the engine is not even looked up from a worker.
    if (options_.trace)
      options_.trace(record);
    else if (std::this_thread::get_id() == mainThread_ && Engine::exists())
      Engine::current().trace(record);
  } catch (...) {
    // A failing sink loses its record, not the event.
  }
}

void SimulatedAnalytics::appendLocked(const std::string& line) {
  if (path_.empty() || fileFailed_) return;
  if (fd_ < 0) {
    const Result<int, FileRefusal> fd = openPrivateFile(path_, O_WRONLY | O_CREAT | O_APPEND);
    if (!fd) {
      fileFailed_ = true;  // said once; events are still traced
      logError("analytics: cannot write events to '" + path_ + "': " + fd.error().why);
      return;
    }
    fd_ = *fd;
  }
  std::size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
    // A signal can interrupt the write before any byte is taken, so it is retried. A short write
    // is continued: if 40 of 60 bytes went out, the next pass sends the last 20.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fileFailed_ = true;
      logError("analytics: cannot write events to '" + path_ + "': " + std::strerror(errno));
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

void SimulatedAnalytics::logEvent(std::string_view name) {
  if (!collecting_) return;
  // The ordered type keeps "t" before "name"; plain json would sort the keys.
  nlohmann::ordered_json line;
  // The clock runs before the lock is taken, so lines from two threads can land slightly out of
  // time order.
  line["t"] = options_.clock();
  line["name"] = name;
  std::lock_guard lock(mutex_);
  ++total_;
  auto it = counts_.find(name);
  if (it == counts_.end()) it = counts_.emplace(std::string(name), 0).first;
  ++it->second;
  // The replace handler writes U+FFFD for invalid UTF-8 in a name, where the default handler would
  // throw.
  appendLocked(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
  traceLocked({{"kind", "event"}, {"name", name}});
}

void SimulatedAnalytics::setCollectionEnabled(bool on) {
  collecting_ = on;
  std::lock_guard lock(mutex_);
  traceLocked({{"kind", "analytics"}, {"what", "collection"}, {"on", on}});
}

void SimulatedAnalytics::checkDependencies(std::function<void(Status)> done) {
  std::lock_guard lock(workersMutex_);
  if (!workers_) return;
  workers_->run([this, done = std::move(done)] {
    // Read once, so the trace record and the handler get the same status even if it is changed
    // meanwhile.
    const Status status = status_;
    {
      std::lock_guard workerLock(mutex_);
      traceLocked({{"kind", "analytics"},
                   {"what", "dependencies"},
                   {"status", dependencyStatusName(status)}});
    }
    // Called with mutex_ released, because a handler that logs an event locks it again.
    if (done) done(status);
  });
}

std::size_t SimulatedAnalytics::count(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = counts_.find(name);
  return it == counts_.end() ? 0 : it->second;
}

std::size_t SimulatedAnalytics::total() const {
  std::lock_guard lock(mutex_);
  return total_;
}

}  // namespace ud
