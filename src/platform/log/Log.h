// The engine log: two streams (log and error log), one line per call,
// callable from any thread. Lines go to every registered sink, in the order
// they were written; a line written off the main thread keeps its place in
// its own thread's order. Each line is stamped with the frame number and game
// time the main thread last published.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ud {

enum class LogLevel { Info, Error };

struct LogLine {
  LogLevel level;
  std::string text;
  std::int64_t frame;  // frame number when written
  double gameTime;     // game time when written
  double realTime;     // unscaled seconds since start when written
};

using LogSink = std::function<void(const LogLine&)>;
using LogSinkId = int;

// Writes a line to the log / the error log.
void log(std::string_view text);
void logError(std::string_view text);

// Sinks are called under the log's lock, in the order they were added, so
// they must not log themselves: a line written from inside a sink is dropped
// (rather than deadlocking), and so is an add or remove made from one. A sink
// that throws loses that line; the other sinks still get it.
LogSinkId addLogSink(LogSink sink);
void removeLogSink(LogSinkId id);

// Returned by addFileSink when the file cannot be opened (an error line
// saying which file and why is written to the error log).
inline constexpr LogSinkId kNoLogSink = -1;

// Appends every line, formatted by formatLogLine, to the file at `path`. The
// file is owner-only (0600), an existing one brought to it; a symbolic link
// or anything but a regular file is refused (PrivateFile.h). Remove it like
// any sink; removing it closes the file.
LogSinkId addFileSink(const std::string& path);

// The plain one-line form used for stderr and log files:
//   "[frame 12] text" for the log, "[frame 12] error: text" for the error log.
std::string formatLogLine(const LogLine& line);

// The frame loop publishes the clock so lines get their stamps.
void publishLogClock(std::int64_t frame, double gameTime, double realTime);

// Echo lines to stderr (on by default for the game binary, off in tests).
void setLogEcho(bool on);

// An error line for the terminal only (when echo is on), stamped like the
// others and given to no sink: what a front end says about the machine it
// starts on (no sound device), which is no fault of the run being traced.
void echoError(std::string_view text);

}  // namespace ud
