#include "platform/log/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/log/PrivateFile.h"

namespace ud {
namespace {

// The clock the frame loop publishes. Readers (any thread writing a line)
// must never see the frame of one publish with the game time of another, and
// the main thread must never wait for a sink to publish, so the three values
// sit behind a sequence counter instead of the log's lock: an odd count means
// a publish is in progress and readers retry.
struct LogClock {
  std::atomic<std::uint64_t> seq{0};
  std::atomic<std::int64_t> frame{0};
  std::atomic<double> gameTime{0.0};
  std::atomic<double> realTime{0.0};
  std::mutex writer;  // publishers are serialised among themselves only

  // All sequentially consistent, without fences (which ThreadSanitizer
  // cannot follow): a reader that sees any value of a publish also sees the
  // odd count that began it, so a torn read always retries. Publishing is
  // once a frame and lines are few, so the strong ordering costs nothing.
  void publish(std::int64_t f, double g, double r) {
    std::lock_guard lock(writer);
    seq.fetch_add(1);
    frame.store(f);
    gameTime.store(g);
    realTime.store(r);
    seq.fetch_add(1);
  }

  void read(LogLine& line) const {
    for (;;) {
      const std::uint64_t before = seq.load();
      line.frame = frame.load();
      line.gameTime = gameTime.load();
      line.realTime = realTime.load();
      const std::uint64_t after = seq.load();
      if (before == after && (before & 1u) == 0) return;
      std::this_thread::yield();  // a publish is half done: let it finish
    }
  }
};

struct LogState {
  std::mutex mutex;  // guards sinks, nextId and the delivery order
  std::vector<std::pair<LogSinkId, LogSink>> sinks;
  LogSinkId nextId = 1;
  std::atomic<bool> echo{false};
  LogClock clock;
};

// The log is the one process-wide service every thread may reach; it lives
// for the whole run (never destroyed, so lines written during static
// destruction are still safe).
LogState& state() {
  static LogState* s = new LogState;
  return *s;
}

// Set while this thread is delivering a line, so a sink that logs (or adds
// or removes a sink) is refused instead of deadlocking on the lock it holds.
thread_local bool tDelivering = false;

void write(LogLevel level, std::string_view text) {
  if (tDelivering) return;
  LogState& s = state();
  LogLine line{level, std::string(text), 0, 0.0, 0.0};
  std::lock_guard lock(s.mutex);
  // Stamped under the lock, so stamps never go backwards in delivery order.
  s.clock.read(line);
  tDelivering = true;
  for (auto& [id, sink] : s.sinks) {
    try {
      sink(line);
    } catch (...) {
      // A broken sink must not keep the line from the others.
    }
  }
  tDelivering = false;
  if (s.echo.load(std::memory_order_relaxed)) {
    const std::string out = formatLogLine(line) + '\n';
    std::fwrite(out.data(), 1, out.size(), stderr);
  }
}

// Owns the descriptor of a file sink; closing happens when the sink is
// removed (the lambda holding it is destroyed).
struct LogFile {
  int fd = -1;
  explicit LogFile(int f) : fd(f) {}
  ~LogFile() {
    if (fd >= 0) ::close(fd);
  }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
};

}  // namespace

void log(std::string_view text) {
  write(LogLevel::Info, text);
}
void logError(std::string_view text) {
  write(LogLevel::Error, text);
}

LogSinkId addLogSink(LogSink sink) {
  if (tDelivering || !sink) return kNoLogSink;
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  const LogSinkId id = s.nextId++;
  s.sinks.emplace_back(id, std::move(sink));
  return id;
}

void removeLogSink(LogSinkId id) {
  if (tDelivering) return;
  LogState& s = state();
  LogSink doomed;  // destroyed after the lock is released
  {
    std::lock_guard lock(s.mutex);
    for (auto it = s.sinks.begin(); it != s.sinks.end(); ++it) {
      if (it->first == id) {
        doomed = std::move(it->second);
        s.sinks.erase(it);
        break;
      }
    }
  }
}

LogSinkId addFileSink(const std::string& path) {
  const Result<int, FileRefusal> fd = openPrivateFile(path, O_WRONLY | O_CREAT | O_APPEND);
  if (!fd) {
    logError("log: cannot open log file " + path + ": " + fd.error().why);
    return kNoLogSink;
  }
  auto file = std::make_shared<LogFile>(*fd);
  return addLogSink([file](const LogLine& line) {
    // One write per line: with O_APPEND the line lands whole at the end.
    const std::string out = formatLogLine(line) + '\n';
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::write(file->fd, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // disk full or closed: the line is lost, the game goes on
      done += static_cast<std::size_t>(n);
    }
  });
}

std::string formatLogLine(const LogLine& line) {
  std::string out = "[frame " + std::to_string(line.frame) + "] ";
  if (line.level == LogLevel::Error) out += "error: ";
  out += line.text;
  return out;
}

void publishLogClock(std::int64_t frame, double gameTime, double realTime) {
  state().clock.publish(frame, gameTime, realTime);
}

void echoError(std::string_view text) {
  LogState& s = state();
  if (!s.echo.load(std::memory_order_relaxed)) return;
  LogLine line{LogLevel::Error, std::string(text), 0, 0.0, 0.0};
  std::lock_guard lock(s.mutex);
  s.clock.read(line);
  const std::string out = formatLogLine(line) + '\n';
  std::fwrite(out.data(), 1, out.size(), stderr);
}

void setLogEcho(bool on) {
  state().echo.store(on, std::memory_order_relaxed);
}

}  // namespace ud
