// The persistent key-value store: case-sensitive string keys, 32-bit signed
// integer values, kept in SQLite (`prefs.sqlite3` in the data directory).
//
// A write is visible to every later read at once; save() makes all writes so
// far durable in one transaction. Writes not yet saved are saved by close()
// and by the destructor. One other thread may read and write while the main
// thread does (the store locks internally).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace ud {

class Store {
 public:
  // Opens (or creates) `dir/prefs.sqlite3` with owner-only permissions. A
  // file that is unreadable or corrupt is moved aside (never deleted), an
  // error line says where it went, and the store starts empty. A directory
  // that cannot be written gives an error line and an in-memory store.
  static std::unique_ptr<Store> open(const std::string& dir);
  // A store that never touches the disk (tests, benchmarks, fallback).
  static std::unique_ptr<Store> inMemory();

  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  std::int32_t getInt(std::string_view key, std::int32_t defaultValue) const;
  std::int32_t getInt(std::string_view key) const { return getInt(key, 0); }
  void setInt(std::string_view key, std::int32_t value);
  bool hasKey(std::string_view key) const;
  void deleteAll();
  // Makes every write so far durable. Returns false (and logs an error) when
  // the disk refused; the writes stay pending for the next save.
  bool save();
  void close();

  // Every key and value, sorted by key (for dumps).
  std::map<std::string, std::int32_t> snapshot() const;

  // Called after each write (key, value) and each completed save (key empty),
  // on the writing thread, outside the store's lock. Used by the trace.
  using Observer = std::function<void(std::string_view key, std::optional<std::int32_t> value)>;
  void setObserver(Observer observer);

  // Where the data lives ("" for an in-memory store).
  const std::string& path() const { return path_; }
  bool persistent() const { return !path_.empty(); }

  struct Impl;

 private:
  explicit Store(std::unique_ptr<Impl> impl, std::string path);
  std::unique_ptr<Impl> impl_;
  std::string path_;
};

}  // namespace ud
