#include "platform/store/Store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <ctime>
#include <limits>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/log/Log.h"
#include "platform/log/PrivateFile.h"

namespace ud {
namespace {

constexpr const char* kFileName = "prefs.sqlite3";
constexpr const char* kSuffixes[] = {"", "-wal", "-shm"};
// Every file SQLite may open beside the database (the journal only if some
// other program switched the file out of WAL mode).
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

std::string errnoText(int err) {
  return std::generic_category().message(err);
}

struct DbClose {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalize {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using DbPtr = std::unique_ptr<sqlite3, DbClose>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// An open file and the statements save() needs, prepared once. The database
// handle is declared first so it is closed after the statements.
struct Connection {
  DbPtr db;
  StmtPtr begin, commit, rollback, clear, upsert;
};

// Why opening failed. A corrupt file is moved aside and replaced; anything
// else (the disk, the directory, a lock, a link) leaves the file alone.
struct OpenError {
  bool corrupt = false;
  std::string reason;
  int code = 0;  // SQLite's result code, where SQLite said it
};

struct Opened {
  Connection conn;
  std::map<std::string, std::int32_t, std::less<>> values;
  bool readOnly = false;  // read, and closed again: nothing can be saved
};

// SQLite result codes that say the file's content is bad, not the disk.
bool isCorruptCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

OpenError sqliteError(sqlite3* db, int rc) {
  return {isCorruptCode(rc), db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc};
}

// Another connection holds a lock: waiting is the only answer.
bool isLockCode(int rc) {
  return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// Creates `dir` and any missing parents (0700 for each one made here).
bool makeDirs(const std::string& dir, std::string& reason) {
  for (std::size_t at = 1; at <= dir.size(); ++at) {
    if (at != dir.size() && dir[at] != '/') continue;
    const std::string part = dir.substr(0, at);
    if (::mkdir(part.c_str(), 0700) == 0 || errno == EEXIST) continue;
    reason = errnoText(errno);
    return false;
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) {
    reason = errnoText(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    reason = errnoText(ENOTDIR);
    return false;
  }
  return true;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::optional<OpenError> exec(sqlite3* db, const char* sql) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return sqliteError(db, rc);
  return std::nullopt;
}

std::optional<OpenError> prepare(sqlite3* db, const char* sql, StmtPtr& out) {
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  out.reset(stmt);
  if (rc != SQLITE_OK) return sqliteError(db, rc);
  return std::nullopt;
}

// The table must be exactly (key TEXT PRIMARY KEY, value INTEGER).
std::optional<OpenError> checkShape(sqlite3* db) {
  StmtPtr info;
  if (auto err = prepare(db, "PRAGMA table_info(prefs)", info)) return err;
  std::vector<std::pair<std::string, int>> columns;  // name, primary-key position
  int rc;
  while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1));
    columns.emplace_back(name ? name : "", sqlite3_column_int(info.get(), 5));
  }
  if (rc != SQLITE_DONE) return sqliteError(db, rc);
  const std::vector<std::pair<std::string, int>> want = {{"key", 1}, {"value", 0}};
  if (columns != want) return OpenError{true, "table 'prefs' has the wrong columns"};
  return std::nullopt;
}

std::optional<OpenError> checkIntegrity(sqlite3* db) {
  StmtPtr check;
  if (auto err = prepare(db, "PRAGMA integrity_check(1)", check)) return err;
  const int rc = sqlite3_step(check.get());
  if (rc != SQLITE_ROW) return sqliteError(db, rc);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
  const std::string result = text ? text : "";
  if (result != "ok") return OpenError{true, "integrity check failed: " + result};
  return std::nullopt;
}

std::optional<OpenError> loadValues(sqlite3* db, Opened& out) {
  StmtPtr select;
  if (auto err = prepare(db, "SELECT key, value FROM prefs", select)) return err;
  int rc;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    sqlite3_stmt* s = select.get();
    if (sqlite3_column_type(s, 0) != SQLITE_TEXT || sqlite3_column_type(s, 1) != SQLITE_INTEGER)
      return OpenError{true, "a row of table 'prefs' is not (text, integer)"};
    const sqlite3_int64 value = sqlite3_column_int64(s, 1);
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
      return OpenError{true, "a value in table 'prefs' is out of the 32-bit range"};
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                    static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    out.values.emplace(std::move(key), static_cast<std::int32_t>(value));
  }
  if (rc != SQLITE_DONE) return sqliteError(db, rc);
  return std::nullopt;
}

// "file:" URI of a path, for opening a read-only file as immutable.
std::string fileUri(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char ch : path) {
    if (std::isalnum(ch) || ch == '/' || ch == '.' || ch == '-' || ch == '_') {
      uri += static_cast<char>(ch);
    } else {
      uri += '%';
      uri += hex[ch >> 4];
      uri += hex[ch & 15];
    }
  }
  return uri + "?immutable=1";
}

off_t fileSize(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

// The checks and the read every open makes. `writable` adds the table if
// it is missing; a read-only file without one simply holds no values.
std::optional<OpenError> readStore(sqlite3* db, bool writable, Opened& out) {
  // The first statement reads the header: a file that is not a database
  // fails here.
  if (writable) {
    if (auto err = exec(db, "PRAGMA journal_mode=WAL")) return err;
    if (auto err = exec(db, "PRAGMA synchronous=NORMAL")) return err;
  }
  if (auto err = checkIntegrity(db)) return err;
  if (writable) {
    if (auto err = exec(db,
                        "CREATE TABLE IF NOT EXISTS prefs ("
                        "key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID"))
      return err;
  } else {
    StmtPtr has;
    if (auto err = prepare(db, "SELECT 1 FROM sqlite_master WHERE name = 'prefs'", has)) return err;
    if (sqlite3_step(has.get()) != SQLITE_ROW) return std::nullopt;
  }
  if (auto err = checkShape(db)) return err;
  return loadValues(db, out);
}

sqlite3* openDb(const std::string& name, int flags, DbPtr& out, int& rc) {
  sqlite3* raw = nullptr;
  rc = sqlite3_open_v2(name.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                       nullptr);
  out.reset(raw);
  if (raw) sqlite3_extended_result_codes(raw, 1);
  return raw;
}

// A file we may read but not write: its values are read once and the file
// is closed again, left exactly as it is.
std::optional<OpenError> readOnlyFile(const std::string& file, int busyTimeoutMs, Opened& out) {
  out.readOnly = true;
  DbPtr db;
  int rc;
  openDb(file, SQLITE_OPEN_READONLY, db, rc);
  if (db) sqlite3_busy_timeout(db.get(), busyTimeoutMs);
  std::optional<OpenError> err =
      rc == SQLITE_OK ? readStore(db.get(), false, out) : sqliteError(db.get(), rc);
  // In WAL mode a reader needs the -shm file; where it cannot be made (the
  // folder is read-only too) and no -wal holds newer data, the file alone
  // is the whole store.
  if (err && !err->corrupt && !isLockCode(err->code) && fileSize(file + "-wal") == 0) {
    out.values.clear();
    openDb(fileUri(file), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, db, rc);
    err = rc == SQLITE_OK ? readStore(db.get(), false, out) : sqliteError(db.get(), rc);
  }
  return err;
}

// Opens the file, checks it, and reads every value.
std::optional<OpenError> openFile(const std::string& file, int busyTimeoutMs, Opened& out) {
  // SQLite follows links; none of its files may be one, or its writes (and
  // our chmod) would reach a file outside the data folder.
  for (const char* suffix : kCompanions)
    if (isSymlink(file + suffix))
      return OpenError{false, "'" + file + suffix + "' is a symbolic link"};

  // Create the file ourselves so it starts owner-only; SQLite gives the
  // -wal and -shm files the mode of the database file.
  std::string why;
  int err = 0;
  int fd = openPrivateFile(file, O_RDWR | O_CREAT, why, &err);
  if (fd < 0 && (err == EACCES || err == EPERM || err == EROFS)) {
    fd = openPrivateFile(file, O_RDONLY, why, &err);
    if (fd >= 0) {
      ::close(fd);
      return readOnlyFile(file, busyTimeoutMs, out);
    }
  }
  if (fd < 0) {
    // A file that is there but cannot be opened is unreadable; no file and
    // no way to create one is the directory's fault. A link is never ours.
    const bool unreadable =
        err != ELOOP && exists(file) &&
        (err == EISDIR || err == EINVAL || err == EACCES || err == EPERM || err == ENXIO);
    return OpenError{unreadable, err == ELOOP ? "'" + file + "' " + why : why};
  }
  ::close(fd);
  for (const char* suffix : {"-wal", "-shm"}) {
    const int companion = openPrivateFile(file + suffix, O_RDWR, why);
    if (companion >= 0) ::close(companion);
  }

  int rc;
  sqlite3* db = openDb(file, SQLITE_OPEN_READWRITE, out.conn.db, rc);
  if (rc != SQLITE_OK) return sqliteError(db, rc);
  sqlite3_busy_timeout(db, busyTimeoutMs);
  // Closing the last connection checkpoints and deletes the -wal file, even
  // a garbage one. Until the file has passed its checks, keep it as it is,
  // so a corrupt store is moved aside whole.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // The browser's file system has no shared memory for the WAL index:
  // there the one connection holds the file exclusively, which keeps the
  // index in the process's own memory (set before the first access).
#ifdef __EMSCRIPTEN__
  if (auto e = exec(db, "PRAGMA locking_mode=EXCLUSIVE")) return e;
#endif
  if (auto e = readStore(db, true, out)) return e;
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  Connection& c = out.conn;
  if (auto e = prepare(db, "BEGIN IMMEDIATE", c.begin)) return e;
  if (auto e = prepare(db, "COMMIT", c.commit)) return e;
  if (auto e = prepare(db, "ROLLBACK", c.rollback)) return e;
  if (auto e = prepare(db, "DELETE FROM prefs", c.clear)) return e;
  if (auto e = prepare(db,
                       "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                       "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                       c.upsert))
    return e;
  return std::nullopt;
}

std::string utcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Moves the file and its -wal/-shm files to `<file>.corrupt-<stamp>[-n]`.
// Returns the new name of the main file, or nullopt (with `reason`).
std::optional<std::string> moveAside(const std::string& file, std::string& reason) {
  std::string target = file + ".corrupt-" + utcStamp();
  for (int n = 2; exists(target); ++n)
    target = file + ".corrupt-" + utcStamp() + "-" + std::to_string(n);
  for (const char* suffix : kSuffixes) {
    const std::string from = file + suffix;
    if (!exists(from)) continue;
    if (::rename(from.c_str(), (target + suffix).c_str()) != 0) {
      reason = errnoText(errno);
      return std::nullopt;
    }
  }
  return target;
}

}  // namespace

struct Store::Impl {
  mutable std::mutex mutex;
  std::map<std::string, std::int32_t, std::less<>> values;
  std::set<std::string, std::less<>> dirty;  // keys written since the last save
  bool clearPending = false;                 // deleteAll since the last save
  std::optional<Connection> conn;            // empty: in memory, or closed
  bool closed = false;
  std::shared_ptr<const Observer> observer;

  bool pending() const { return clearPending || !dirty.empty(); }

  // Writes what is pending in one transaction. Caller holds the mutex, and
  // the file is open.
  // On failure returns SQLite's message and leaves everything pending.
  std::optional<std::string> writePending() {
    if (!pending()) return std::nullopt;
    sqlite3* db = conn->db.get();
    auto run = [&](sqlite3_stmt* stmt) {
      const int rc = sqlite3_step(stmt);
      sqlite3_reset(stmt);
      return rc == SQLITE_DONE;
    };
    bool ok = run(conn->begin.get());
    if (ok && clearPending) ok = run(conn->clear.get());
    for (auto it = dirty.begin(); ok && it != dirty.end(); ++it) {
      sqlite3_stmt* upsert = conn->upsert.get();
      sqlite3_bind_text(upsert, 1, it->data(), static_cast<int>(it->size()), SQLITE_STATIC);
      sqlite3_bind_int(upsert, 2, values.at(*it));
      ok = run(upsert);
    }
    if (ok) ok = run(conn->commit.get());
    if (!ok) {
      std::string message = sqlite3_errmsg(db);
      const int code = sqlite3_errcode(db) & 0xff;
      const int err = sqlite3_system_errno(db);
      if ((code == SQLITE_IOERR || code == SQLITE_FULL) && err != 0)
        message += " (" + errnoText(err) + ")";
      if (!sqlite3_get_autocommit(db)) run(conn->rollback.get());
      return message;
    }
    dirty.clear();
    clearPending = false;
    return std::nullopt;
  }

  static void notify(const std::shared_ptr<const Observer>& to, std::string_view key,
                     std::optional<std::int32_t> value) {
    if (to && *to) (*to)(key, value);
  }
};

Store::Store(std::unique_ptr<Impl> impl, std::string path)
    : impl_(std::move(impl)), path_(std::move(path)) {}

std::unique_ptr<Store> Store::inMemory() {
  return std::unique_ptr<Store>(new Store(std::make_unique<Impl>(), ""));
}

std::unique_ptr<Store> Store::open(const std::string& dir, int busyTimeoutMs) {
  std::string reason = "no directory given";
  if (dir.empty() || !makeDirs(dir, reason)) {
    logError("store: cannot use data directory '" + dir + "': " + reason +
             "; keeping preferences in memory only");
    return inMemory();
  }

  const std::string file = dir + (dir.back() == '/' ? "" : "/") + kFileName;
  Opened opened;
  std::optional<OpenError> err = openFile(file, busyTimeoutMs, opened);
  if (err && err->corrupt && opened.readOnly) {
    logError("store: '" + file + "' is read-only and unreadable or corrupt (" + err->reason +
             "); left as it is, keeping preferences in memory only");
    return inMemory();
  }
  if (err && err->corrupt) {
    opened = Opened{};  // close the file before moving it
    std::string moveReason;
    const auto movedTo = moveAside(file, moveReason);
    if (!movedTo) {
      logError("store: '" + file + "' is unreadable or corrupt (" + err->reason +
               ") and could not be moved aside: " + moveReason +
               "; keeping preferences in memory only");
      return inMemory();
    }
    logError("store: '" + file + "' is unreadable or corrupt (" + err->reason + "); moved it to '" +
             *movedTo + "' and started empty");
    err = openFile(file, busyTimeoutMs, opened);
  }
  // A file we can write into a folder we cannot (no -wal or -shm can be
  // made beside it) is still read: its values, not an empty store.
  if (err && !err->corrupt && !isLockCode(err->code) && !opened.readOnly && !isSymlink(file) &&
      exists(file)) {
    Opened again;
    if (!readOnlyFile(file, busyTimeoutMs, again)) {
      opened = std::move(again);
      err.reset();
    }
  }
  if (err) {
    logError("store: cannot use data directory '" + dir + "': " + err->reason +
             "; keeping preferences in memory only");
    return inMemory();
  }

  auto impl = std::make_unique<Impl>();
  impl->values = std::move(opened.values);
  if (opened.readOnly) {
    logError("store: '" + file + "' is read-only: playing with its " +
             std::to_string(impl->values.size()) + " saved value(s), but progress cannot be saved");
    return std::unique_ptr<Store>(new Store(std::move(impl), ""));
  }
  impl->conn = std::move(opened.conn);
  return std::unique_ptr<Store>(new Store(std::move(impl), file));
}

Store::~Store() {
  setObserver({});
  close();
}

std::int32_t Store::getInt(std::string_view key, std::int32_t defaultValue) const {
  std::lock_guard lock(impl_->mutex);
  const auto it = impl_->values.find(key);
  return it == impl_->values.end() ? defaultValue : it->second;
}

bool Store::hasKey(std::string_view key) const {
  std::lock_guard lock(impl_->mutex);
  return impl_->values.find(key) != impl_->values.end();
}

void Store::setInt(std::string_view key, std::int32_t value) {
  std::shared_ptr<const Observer> observer;
  {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->values.find(key);
    if (it == impl_->values.end())
      impl_->values.emplace(std::string(key), value);
    else
      it->second = value;
    if (impl_->dirty.find(key) == impl_->dirty.end()) impl_->dirty.emplace(key);
    observer = impl_->observer;
  }
  impl_->notify(observer, key, value);
}

void Store::deleteAll() {
  std::shared_ptr<const Observer> observer;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->values.clear();
    impl_->dirty.clear();
    impl_->clearPending = true;
    observer = impl_->observer;
  }
  impl_->notify(observer, "*", std::nullopt);
}

bool Store::save() {
  std::shared_ptr<const Observer> observer;
  std::optional<std::string> failure;
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->conn) {
      failure = impl_->writePending();
    } else if (impl_->closed && impl_->pending()) {
      failure = "the store is closed; " + std::to_string(impl_->dirty.size()) +
                " written key(s) stay in memory only";
    } else {
      impl_->dirty.clear();  // in memory: nothing to persist
      impl_->clearPending = false;
    }
    observer = impl_->observer;
  }
  if (failure) {
    logError("store: save to '" + path_ + "' failed: " + *failure);
    return false;
  }
  impl_->notify(observer, "", std::nullopt);
  return true;
}

bool Store::close() {
  std::shared_ptr<const Observer> observer;
  std::optional<std::string> failure;
  bool saved = false;
  {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->conn) return true;  // in memory, or closed already
    saved = impl_->pending();
    failure = impl_->writePending();
    impl_->conn.reset();
    impl_->closed = true;
    observer = impl_->observer;
  }
  if (failure) {
    logError("store: final save to '" + path_ + "' failed, its writes are lost: " + *failure);
    return false;
  }
  if (saved) impl_->notify(observer, "", std::nullopt);
  return true;
}

std::map<std::string, std::int32_t> Store::snapshot() const {
  std::lock_guard lock(impl_->mutex);
  return {impl_->values.begin(), impl_->values.end()};
}

void Store::setObserver(Observer observer) {
  auto shared = observer ? std::make_shared<const Observer>(std::move(observer)) : nullptr;
  std::lock_guard lock(impl_->mutex);
  impl_->observer = std::move(shared);
}

}  // namespace ud
