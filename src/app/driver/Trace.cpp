/*
 * Writes the driver's records as stamped JSON lines and tallies the texts of four kinds of record.
 * TraceWriter::write builds the line from its arguments alone, then takes the lock to count it,
 * keep it if asked and send it to the open file. Counting and keeping do not depend on a file, so
 * they work before open and after close. The tidy functions shape the numbers on the way.
 */
#include "app/driver/Trace.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/math/Text.h"

namespace ud {

namespace {

// Stamps read to the microsecond, which keeps 1/60 s steps legible.
double micro(double seconds) {
  // 1/60 comes out as 0.016667.
  return std::round(seconds * 1e6) / 1e6;
}

// The index picks the slot in counts_ that count() and counts() reach by casting CountedKind, so
// the two numberings must agree. Kinds that give -1 are written but not counted.
int countIndex(std::string_view kind) {
  if (kind == "log") return 0;
  if (kind == "error") return 1;
  if (kind == "event") return 2;
  if (kind == "sound") return 3;
  return -1;
}

const char* countField(int index) {
  return index == 2 ? "name" : index == 3 ? "clip" : "text";
}

}  // namespace

nlohmann::json tidyNumber(double d) {
  // NaN and infinities pass through, and the JSON library writes them as null. The bound below
  // lies under 2^53, where doubles still hold each whole number exactly, so the cast to an integer
  // loses nothing.
  if (!std::isfinite(d)) return d;
  // Whole numbers read as integers: [0,15,0], not [0.0,15.0,0.0].
  if (std::abs(d) < 9.0e15 && d == std::trunc(d)) return static_cast<std::int64_t>(d);
  // Only values that survive the trip through float are shortened. The double 0.1 does not, and is
  // returned unchanged at the end.
  float f = static_cast<float>(d);
  if (static_cast<double>(f) == d) {
    // The float's shortest text reads back to the double the reader expects.
    std::string text = toText(f);
    char* end = nullptr;
    double shortest = std::strtod(text.c_str(), &end);
    if (end && *end == '\0') return shortest;
  }
  return d;
}

// Rebuilds arrays and objects recursively; integers, strings, booleans and null are copied as they
// are.
nlohmann::json tidyNumbers(const nlohmann::json& value) {
  if (value.is_number_float()) return tidyNumber(value.get<double>());
  if (value.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& v : value) out.push_back(tidyNumbers(v));
    return out;
  }
  if (value.is_object()) {
    nlohmann::json out = nlohmann::json::object();
    for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = tidyNumbers(it.value());
    return out;
  }
  return value;
}

namespace {

// In the browser stdout is the console, where the page's own lines mix with
// the trace: each trace line there starts with "trace ".
#ifdef __EMSCRIPTEN__
constexpr std::string_view kConsolePrefix = "trace ";
#else
constexpr std::string_view kConsolePrefix = "";
#endif

}  // namespace

TraceWriter::~TraceWriter() {
  close();
}

Status TraceWriter::open(const std::string& path) {
  std::lock_guard lock(mutex_);
  if (path.empty()) return {};
  if (path == "-") {
    file_ = stdout;
    // stdout belongs to the process, so close() only flushes it.
    ownsFile_ = false;
    return {};
  }
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) return fail("cannot write the trace to '" + path + "': " + std::strerror(errno));
  ownsFile_ = true;
  return {};
}

void TraceWriter::write(const nlohmann::json& record, const TraceStamp& stamp) {
  // Stamps first, then the kind, then the rest, so lines read alike.
  nlohmann::ordered_json line;
  // Rounding comes first, so 2.0000001 becomes 2.0 and is then written as the integer 2.
  line["t"] = tidyNumber(micro(stamp.t));
  line["game"] = tidyNumber(micro(stamp.game));
  line["frame"] = stamp.frame;
  std::string kind;
  if (auto it = record.find("kind"); it != record.end() && it->is_string()) {
    kind = it->get<std::string>();
    line["kind"] = kind;
  }
  for (auto it = record.begin(); it != record.end(); ++it)
    if (it.key() != "kind") line[it.key()] = tidyNumbers(it.value());

  // Taken only now, so other threads do not wait while the line is built. One lock covers count,
  // kept record and output, which keeps their order the same.
  std::lock_guard lock(mutex_);
  if (int i = countIndex(kind); i >= 0) {
    auto f = record.find(countField(i));
    if (f != record.end() && f->is_string()) {
      const std::string& text = f->get_ref<const std::string&>();
      auto c = counts_[i].find(text);
      if (c == counts_[i].end()) c = counts_[i].emplace(text, 0).first;
      ++c->second;
    }
  }
  // The conversion gives up the line's key order: a plain json object sorts its keys.
  if (keep_) records_.push_back(nlohmann::json(line));
  if (file_) {
    std::string text(file_ == stdout ? kConsolePrefix : std::string_view());
    // Invalid UTF-8 is replaced instead of making dump throw, so a bad log text still gets its
    // line.
    text += line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), file_);
  }
}

void TraceWriter::flush() {
  std::lock_guard lock(mutex_);
  if (file_) std::fflush(file_);
}

void TraceWriter::close() {
  std::lock_guard lock(mutex_);
  // Makes a second call harmless, such as the destructor's after an explicit close.
  if (!file_) return;
  if (ownsFile_)
    std::fclose(file_);
  else
    std::fflush(file_);
  file_ = nullptr;
  ownsFile_ = false;
}

std::size_t TraceWriter::count(CountedKind kind, std::string_view text) const {
  std::lock_guard lock(mutex_);
  const auto& m = counts_[static_cast<int>(kind)];
  auto it = m.find(text);
  return it == m.end() ? 0 : it->second;
}

std::vector<std::pair<std::string, std::size_t>> TraceWriter::counts(CountedKind kind) const {
  std::lock_guard lock(mutex_);
  const auto& m = counts_[static_cast<int>(kind)];
  return {m.begin(), m.end()};
}

std::vector<nlohmann::json> TraceWriter::records() const {
  std::lock_guard lock(mutex_);
  // Returns a copy made under the lock, so the caller can read it while other threads write.
  return records_;
}

}  // namespace ud
