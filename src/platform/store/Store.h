// The persistent key-value store: case-sensitive string keys, 32-bit signed
// integer values, kept in SQLite (`prefs.sqlite3` in the data directory).
//
// The in-memory map is the source of truth: a write is visible to every later
// read at once. save() writes the keys changed since the last save (and a
// pending deleteAll) in one SQLite transaction. Writes not yet saved are
// saved by close() and by the destructor.
//
// The file is in WAL mode with synchronous=NORMAL: a killed process never
// leaves a damaged file, and the store reopens holding the state of the last
// completed save (or a later one). A power cut may lose the last few saves,
// never the file.
//
// One other thread may read and write while the main thread does, and save()
// may be called from either: every call takes the store's own mutex.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ud {

class Store {
 public:
  // Opens (or creates) `dir/prefs.sqlite3` with owner-only permissions: the
  // directory is created (0700) if missing, the file and its -wal/-shm files
  // are 0600.
  //
  // A file that is unreadable or corrupt (not a database, failed integrity
  // check, table of the wrong shape) is moved aside to
  // `prefs.sqlite3.corrupt-<UTC timestamp>` with its -wal/-shm files, never
  // deleted; one error line says where it went, and the store starts empty on
  // a fresh file.
  //
  // A file the game may read but not write is read and left alone: the store
  // holds its values in memory (path() is ""), and one error line says that
  // progress cannot be saved.
  //
  // A directory that cannot be used (cannot be created, or the file cannot be
  // created in it, or the file is locked by another process for longer than
  // the busy timeout) gives one error line naming the directory and the
  // reason, and a store that keeps its values in memory only: the same as
  // inMemory(), path() is "". So does a symbolic link in place of the file or
  // of its -wal, -shm or -journal file: links are never followed, and no
  // file but the store's own ever has its mode changed.
  //
  // Another process holding the file's write lock is waited for, at open and
  // at every save, for up to `busyTimeoutMs`.
  static constexpr int kBusyTimeoutMs = 5000;
  static std::unique_ptr<Store> open(const std::string& dir, int busyTimeoutMs = kBusyTimeoutMs);
  // A store that never touches the disk (tests, benchmarks, fallback).
  static std::unique_ptr<Store> inMemory();

  // Saves what is pending, without notifying the observer.
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  std::int32_t getInt(std::string_view key, std::int32_t defaultValue) const;
  std::int32_t getInt(std::string_view key) const { return getInt(key, 0); }
  void setInt(std::string_view key, std::int32_t value);
  bool hasKey(std::string_view key) const;
  // Removes every key; the file loses them at the next save.
  void deleteAll();

  // Makes every write so far durable. Returns false (and logs an error with
  // SQLite's message) when the disk refused; the writes stay pending for the
  // next save. An in-memory store has nothing to persist and returns true.
  // After close(), a save with writes pending logs an error and returns false.
  bool save();
  // Saves what is pending (notifying the observer if there was anything) and
  // closes the file. Later writes stay in memory only. Closing twice is fine.
  // False when that final save failed (an error line says why): those
  // writes are lost.
  bool close();

  // Every key and value, sorted by key (for dumps).
  std::map<std::string, std::int32_t> snapshot() const;

  // Called on the calling thread, outside the store's lock:
  //   setInt(key, v)     -> (key, v)
  //   deleteAll()        -> ("*", nullopt)
  //   a successful save  -> ("", nullopt)
  // The value is nullopt only for those last two, so a write to the key "" or
  // "*" is still told apart. Used by the trace. An empty Observer clears it.
  using Observer = std::function<void(std::string_view key, std::optional<std::int32_t> value)>;
  void setObserver(Observer observer);

  // The file the data lives in ("" for an in-memory store).
  const std::string& path() const { return path_; }
  bool persistent() const { return !path_.empty(); }

  struct Impl;

 private:
  explicit Store(std::unique_ptr<Impl> impl, std::string path);
  std::unique_ptr<Impl> impl_;
  std::string path_;
};

}  // namespace ud
