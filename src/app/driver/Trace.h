// The driver's trace: JSON Lines, one record per line, each stamped with `t`
// (unscaled seconds since start), `game` (game time) and `frame`. It also
// counts the log lines, error lines, analytics events and sounds written
// since the start, which is what the count expects look at.
//
// Records may come from any thread (log lines, a store write from a worker);
// writes take a lock.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/driver/Script.h"
#include "platform/check/Result.h"

namespace ud {

struct TraceStamp {
  double t = 0.0;
  double game = 0.0;
  std::int64_t frame = 0;
};

class TraceWriter {
 public:
  TraceWriter() = default;
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // "" writes nowhere, "-" to stdout, anything else to that file (truncated).
  // Fails when the file cannot be opened.
  Status open(const std::string& path);
  // Keeps every record in memory too (in-process tests read them).
  void keepRecords(bool on) { keep_ = on; }

  void write(const nlohmann::json& record, const TraceStamp& stamp);
  void flush();
  void close();

  std::size_t count(CountedKind kind, std::string_view text) const;
  // Every distinct text of that kind written so far, with how often.
  std::vector<std::pair<std::string, std::size_t>> counts(CountedKind kind) const;
  std::vector<nlohmann::json> records() const;

 private:
  mutable std::mutex mutex_;
  std::FILE* file_ = nullptr;
  bool ownsFile_ = false;
  bool keep_ = false;
  std::vector<nlohmann::json> records_;
  std::map<std::string, std::size_t, std::less<>> counts_[4];
};

// Numbers as the trace writes them: whole numbers as integers, and numbers
// that are exactly 32-bit floats with the float's shortest digits (0.1f reads
// 0.1, not 0.10000000149011612).
nlohmann::json tidyNumber(double value);
nlohmann::json tidyNumbers(const nlohmann::json& value);

}  // namespace ud
