// The file on disk: where it goes, its permissions, and what happens when the
// file is corrupt, the directory is unusable or the disk refuses a save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "StoreTestUtil.h"
#include "platform/store/Store.h"

namespace {

using ud::Store;
using ud::test::ErrorCapture;
using ud::test::filesStartingWith;
using ud::test::TempDir;

mode_t modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// A path as error lines show it.
std::string quoted(const std::string& path) {
  std::string out(1, '\'');
  out += path;
  out += '\'';
  return out;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

void sqlite(const std::string& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

TEST(StoreFilesTest, CreatesMissingDirectoriesAndOwnerOnlyFiles) {
  TempDir tmp;
  const std::string dir = tmp / "share/updraft";
  ::umask(022);
  auto store = Store::open(dir);
  ASSERT_TRUE(store->persistent());
  store->setInt("a", 1);
  ASSERT_TRUE(store->save());
  EXPECT_EQ(modeOf(tmp / "share"), 0700u);
  EXPECT_EQ(modeOf(dir), 0700u);
  // While the store is open, the file and its WAL companions all exist.
  for (const char* name : {"prefs.sqlite3", "prefs.sqlite3-wal", "prefs.sqlite3-shm"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(modeOf(dir + "/" + name), 0600u);
  }
}

TEST(StoreFilesTest, TightensAnExistingFile) {
  TempDir dir;
  writeFile(dir / "prefs.sqlite3", "");
  ::chmod((dir / "prefs.sqlite3").c_str(), 0644);
  auto store = Store::open(dir.path());
  EXPECT_EQ(modeOf(dir / "prefs.sqlite3"), 0600u);
  EXPECT_EQ(modeOf(dir.path()), 0700u);  // mkdtemp's; a directory we did not make is left alone
}

TEST(StoreFilesTest, UsesWalJournalWithNormalSync) {
  TempDir dir;
  auto store = Store::open(dir.path());
  store->setInt("a", 1);
  ASSERT_TRUE(store->save());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite3").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

// --- hostile files: whatever sits where the store goes -------------------------
//
// Not ours (garbage, a damaged or foreign database): moved aside, never
// deleted, and the store starts empty. Ours but read-only: read and left as
// it is. A link, or a lock held past the timeout: nothing is touched, and the
// game plays on in memory. Every case says so in one error line (none when
// the file is fine).

enum class Outcome { Kept, MovedAside, ReadOnly, InMemory };

// Anything a case must keep alive while the store opens (a lock holder).
using Held = std::shared_ptr<void>;
using Values = std::map<std::string, std::int32_t>;

// A store the game wrote: Coins 1234, level 5.
void goodStore(const std::string& file) {
  sqlite(file,
         "PRAGMA journal_mode=WAL;"
         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
         "INSERT INTO prefs VALUES ('Coins', 1234), ('Level', 5)");
}
const Values kGood = {{"Coins", 1234}, {"Level", 5}};

std::string dirOf(const std::string& file) {
  return file.substr(0, file.rfind('/'));
}

// Runs as another user while it lives, when the tests run as root (for whom
// no file is read-only).
class AsOtherUser {
 public:
  AsOtherUser() : active_(::geteuid() == 0) {
    if (active_) {
      EXPECT_EQ(::seteuid(65534), 0);
    }
  }
  ~AsOtherUser() {
    if (active_) {
      EXPECT_EQ(::seteuid(0), 0);
    }
  }

 private:
  bool active_;
};

struct HostileFile {
  const char* name;
  Outcome outcome;
  Values values;  // what the store holds after opening
  Held (*make)(const std::string& file);
};

const HostileFile kHostileFiles[] = {
    {"GarbageBytes",
     Outcome::MovedAside,
     {},
     [](const std::string& file) -> Held {
       std::string junk;
       for (int i = 0; i < 8192; ++i) junk.push_back(static_cast<char>((i * 7919 + 13) % 251));
       writeFile(file, junk);
       writeFile(file + "-wal", "not a wal either");
       return nullptr;
     }},
    {"TruncatedHeader",
     Outcome::MovedAside,
     {},
     [](const std::string& file) -> Held {
       writeFile(file, "SQLite format 3");
       return nullptr;
     }},
    {"TruncatedDatabase",
     Outcome::MovedAside,
     {},
     [](const std::string& file) -> Held {
       sqlite(file,
              "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)"
              " WITHOUT ROWID; WITH RECURSIVE n(i) AS (SELECT 1 UNION SELECT i + 1 FROM n"
              " WHERE i < 2000) INSERT INTO prefs SELECT printf('key %040d', i), i FROM n");
       struct stat st {};
       EXPECT_EQ(::stat(file.c_str(), &st), 0);
       EXPECT_EQ(::truncate(file.c_str(), st.st_size * 3 / 5), 0);
       return nullptr;
     }},
    {"Empty",
     Outcome::Kept,
     {},
     [](const std::string& file) -> Held {
       writeFile(file, "");
       return nullptr;
     }},
    {"WrongColumns",
     Outcome::MovedAside,
     {},
     [](const std::string& file) -> Held {
       sqlite(file, "CREATE TABLE prefs (name TEXT PRIMARY KEY, score INTEGER)");
       return nullptr;
     }},
    {"TextValue",
     Outcome::MovedAside,
     {},
     [](const std::string& file) -> Held {
       sqlite(file,
              "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
              "INSERT INTO prefs VALUES ('Coins', 'lots')");
       return nullptr;
     }},
    {"IntegerKey",
     Outcome::MovedAside,
     {},
     [](const std::string& file) -> Held {
       sqlite(file,
              "CREATE TABLE prefs (key PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
              "INSERT INTO prefs VALUES (7, 1)");
       return nullptr;
     }},
    {"ValuesAtThe32BitEdges",
     Outcome::Kept,
     {{"max", 2147483647}, {"min", -2147483647 - 1}, {"minus one", -1}},
     [](const std::string& file) -> Held {
       sqlite(file,
              "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) "
              "WITHOUT ROWID; INSERT INTO prefs VALUES "
              "('max', 2147483647), ('min', -2147483648), ('minus one', -1)");
       return nullptr;
     }},
    {"ValueOneAbove32Bits",
     Outcome::MovedAside,
     {},
     [](const std::string& file) -> Held {
       sqlite(file,
              "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
              "INSERT INTO prefs VALUES ('Coins', 2147483648)");
       return nullptr;
     }},
    {"ValueOneBelow32Bits",
     Outcome::MovedAside,
     {},
     [](const std::string& file) -> Held {
       sqlite(file,
              "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
              "INSERT INTO prefs VALUES ('Coins', -2147483649)");
       return nullptr;
     }},
    {"DirectoryInItsPlace",
     Outcome::MovedAside,
     {},
     [](const std::string& file) -> Held {
       EXPECT_EQ(::mkdir(file.c_str(), 0700), 0);
       return nullptr;
     }},
    {"FifoInItsPlace",
     Outcome::MovedAside,
     {},
     [](const std::string& file) -> Held {
       EXPECT_EQ(::mkfifo(file.c_str(), 0600), 0);
       return nullptr;
     }},
    {"ReadOnly", Outcome::ReadOnly, kGood,
     [](const std::string& file) -> Held {
       goodStore(file);
       // Readable by anyone, writable by nobody; the folder too, so not
       // even a -shm file can be made beside it.
       EXPECT_EQ(::chmod(file.c_str(), 0444), 0);
       EXPECT_EQ(::chmod(dirOf(file).c_str(), 0555), 0);
       return nullptr;
     }},
    {"FolderReadOnly", Outcome::ReadOnly, kGood,
     [](const std::string& file) -> Held {
       goodStore(file);
       // The file may be written, but no -wal or -shm file can join it.
       EXPECT_EQ(::chmod(file.c_str(), 0666), 0);
       EXPECT_EQ(::chmod(dirOf(file).c_str(), 0555), 0);
       return nullptr;
     }},
    {"LockedPastTheTimeout",
     Outcome::InMemory,
     {},
     [](const std::string& file) -> Held {
       goodStore(file);
       sqlite3* db = nullptr;
       EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
       EXPECT_EQ(sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
       return Held(db, [](void* d) { sqlite3_close(static_cast<sqlite3*>(d)); });
     }},
    {"LinkToAnotherStore",
     Outcome::InMemory,
     {},
     [](const std::string& file) -> Held {
       goodStore(dirOf(file) + "/elsewhere");
       EXPECT_EQ(::symlink("elsewhere", file.c_str()), 0);
       return nullptr;
     }},
    {"DanglingLink",
     Outcome::InMemory,
     {},
     [](const std::string& file) -> Held {
       EXPECT_EQ(::symlink("nowhere", file.c_str()), 0);
       return nullptr;
     }},
    {"SymlinkLoop",
     Outcome::InMemory,
     {},
     [](const std::string& file) -> Held {
       EXPECT_EQ(::symlink(file.c_str(), file.c_str()), 0);
       return nullptr;
     }},
    {"WalIsALink",
     Outcome::InMemory,
     {},
     [](const std::string& file) -> Held {
       goodStore(file);
       writeFile(dirOf(file) + "/elsewhere", "the player's own file");
       EXPECT_EQ(::symlink("elsewhere", (file + "-wal").c_str()), 0);
       return nullptr;
     }},
};

void PrintTo(const HostileFile& f, std::ostream* os) {
  *os << f.name;
}

class StoreHostileFileTest : public ::testing::TestWithParam<HostileFile> {};

INSTANTIATE_TEST_SUITE_P(Cases, StoreHostileFileTest, ::testing::ValuesIn(kHostileFiles),
                         [](const auto& instance) { return instance.param.name; });

// A regular file's bytes ("" for anything else: a FIFO would block).
std::string contentOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_P(StoreHostileFileTest, NeverLosesProgressNorTouchesAnotherFile) {
  const HostileFile& tc = GetParam();
  TempDir dir;
  const std::string file = dir / "prefs.sqlite3", elsewhere = dir / "elsewhere";
  Held held = tc.make(file);
  const bool hadWal = ::access((file + "-wal").c_str(), F_OK) == 0;
  if (::access(elsewhere.c_str(), F_OK) == 0) ::chmod(elsewhere.c_str(), 0644);
  const std::string before = contentOf(file), elsewhereBefore = contentOf(elsewhere);
  ErrorCapture errors;
  {
    std::optional<AsOtherUser> other;
    if (tc.outcome == Outcome::ReadOnly) other.emplace();
    auto store = Store::open(dir.path(), 100);
    EXPECT_EQ(store->persistent(),
              tc.outcome == Outcome::Kept || tc.outcome == Outcome::MovedAside);
    EXPECT_EQ(store->snapshot(), tc.values);
    store->setInt("fresh", 1);
    EXPECT_TRUE(store->save());
  }
  held.reset();
  ::chmod(dir.path().c_str(), 0700);
  const auto lines = errors.lines();
  const auto moved = filesStartingWith(dir.path(), "prefs.sqlite3.corrupt-");
  EXPECT_EQ(moved.empty(), tc.outcome != Outcome::MovedAside);
  EXPECT_EQ(lines.size(), tc.outcome == Outcome::Kept ? 0u : 1u);

  // Nothing outside the store's own files changes, not even its mode.
  EXPECT_EQ(contentOf(elsewhere), elsewhereBefore);
  if (!elsewhereBefore.empty()) {
    EXPECT_EQ(modeOf(elsewhere), 0644u);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));

  switch (tc.outcome) {
    case Outcome::Kept:
      EXPECT_EQ(Store::open(dir.path())->getInt("fresh"), 1);
      break;
    case Outcome::ReadOnly:
      EXPECT_EQ(contentOf(file), before);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find("progress cannot be saved"), std::string::npos) << lines[0];
      break;
    case Outcome::InMemory:
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find("in memory only"), std::string::npos) << lines[0];
      EXPECT_EQ(contentOf(file), before);
      break;
    case Outcome::MovedAside: {
      // The file, with its -wal and -shm companions where there were any.
      ASSERT_FALSE(moved.empty());
      for (std::size_t i = 1; i < moved.size(); ++i)
        EXPECT_TRUE(moved[i] == moved[0] + "-wal" || moved[i] == moved[0] + "-shm") << moved[i];
      if (hadWal) {
        EXPECT_EQ(contentOf(dir / (moved[0] + "-wal")), "not a wal either");
      }
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find(quoted(dir / moved[0])), std::string::npos) << lines[0];
      // The fresh file works, and the moved one is left as it was.
      auto store = Store::open(dir.path());
      EXPECT_EQ(store->getInt("fresh"), 1);
      EXPECT_EQ(filesStartingWith(dir.path(), "prefs.sqlite3.corrupt-"), moved);
      EXPECT_EQ(errors.lines().size(), 1u);
      break;
    }
  }
}

TEST(StoreFilesTest, TwoCorruptFilesInOneSecondKeepBoth) {
  TempDir dir;
  ErrorCapture errors;
  for (int i = 0; i < 2; ++i) {
    writeFile(dir / "prefs.sqlite3", std::string(4096, static_cast<char>('x' + i)));
    Store::open(dir.path());
  }
  EXPECT_EQ(filesStartingWith(dir.path(), "prefs.sqlite3.corrupt-").size(), 2u);
  EXPECT_EQ(errors.lines().size(), 2u);
}

// --- a directory we cannot use: in memory, one error line --------------------

TEST(StoreFilesTest, UnusableDirectoryGivesAnInMemoryStore) {
  TempDir tmp;
  writeFile(tmp / "plain-file", "x");
  const std::string dir = tmp / "plain-file/updraft";
  ErrorCapture errors;
  auto store = Store::open(dir);
  EXPECT_FALSE(store->persistent());
  EXPECT_EQ(store->path(), "");
  store->setInt("a", 1);
  EXPECT_EQ(store->getInt("a"), 1);
  EXPECT_TRUE(store->save());  // nothing to persist
  store.reset();

  const auto lines = errors.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(quoted(dir)), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("Not a directory"), std::string::npos) << lines[0];
}

// --- another process holds the write lock -------------------------------------

// Holds the file's write lock from another connection for `ms`.
std::thread holdWriteLock(const std::string& file, int ms, std::atomic<bool>& holding) {
  return std::thread([file, ms, &holding] {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    holding = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  });
}

TEST(StoreFilesTest, SaveWaitsOutALockOfAFewSeconds) {
  TempDir dir;
  ErrorCapture errors;
  auto store = Store::open(dir.path());
  store->setInt("Coins", 1234);
  std::atomic<bool> holding{false};
  std::thread other = holdWriteLock(dir / "prefs.sqlite3", 1500, holding);
  while (!holding) std::this_thread::yield();
  EXPECT_TRUE(store->save());
  other.join();
  EXPECT_TRUE(errors.lines().empty());
  store.reset();
  EXPECT_EQ(Store::open(dir.path())->getInt("Coins"), 1234);
}

TEST(StoreFilesTest, FinalSaveThatStillFindsTheLockSaysItsWritesAreLost) {
  TempDir dir;
  ErrorCapture errors;
  auto store = Store::open(dir.path(), 50);
  store->setInt("Coins", 1234);
  std::atomic<bool> holding{false};
  std::thread other = holdWriteLock(dir / "prefs.sqlite3", 500, holding);
  while (!holding) std::this_thread::yield();
  EXPECT_FALSE(store->close());
  other.join();
  const auto lines = errors.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("writes are lost"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("locked"), std::string::npos) << lines[0];
  EXPECT_TRUE(store->close()) << "closed already: nothing more to lose";
}

// --- the disk refuses a save -------------------------------------------------

// Caps the size of every file this process writes, as a full disk would.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit cap = saved_;
    cap.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &cap);
  }
  ~FileSizeCap() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  sighandler_t oldHandler_;
};

off_t sizeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

TEST(StoreFilesTest, SaveRefusedByTheDiskKeepsWritesPending) {
  TempDir dir;
  const std::string file = dir / "prefs.sqlite3";
  ErrorCapture errors;
  auto store = Store::open(dir.path());
  store->setInt("before", 1);
  ASSERT_TRUE(store->save());

  int saves = 0;
  store->setObserver([&](std::string_view key, std::optional<std::int32_t> value) {
    if (key.empty() && !value) ++saves;
  });
  for (int i = 0; i < 200; ++i)
    store->setInt("key " + std::to_string(i) + std::string(500, 'k'), i);
  store->deleteAll();
  store->setInt("after", 2);
  for (int i = 0; i < 200; ++i)
    store->setInt("key " + std::to_string(i) + std::string(500, 'k'), i);
  {
    FileSizeCap cap(static_cast<rlim_t>(std::max(sizeOf(file), sizeOf(file + "-wal"))));
    EXPECT_FALSE(store->save());
  }
  EXPECT_EQ(saves, 0);
  const auto lines = errors.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(file), std::string::npos) << lines[0];
  // SQLite's message: a partial write reads as a full disk, a refused one as an I/O error.
  EXPECT_TRUE(lines[0].find(sqlite3_errstr(SQLITE_FULL)) != std::string::npos ||
              lines[0].find(sqlite3_errstr(SQLITE_IOERR)) != std::string::npos)
      << lines[0];
  EXPECT_FALSE(store->hasKey("before"));  // memory is still the truth
  EXPECT_EQ(store->getInt("after"), 2);

  // Room again: the pending writes, and the deleteAll, go through.
  EXPECT_TRUE(store->save());
  EXPECT_EQ(saves, 1);
  store.reset();
  store = Store::open(dir.path());
  EXPECT_FALSE(store->hasKey("before"));
  EXPECT_EQ(store->getInt("after"), 2);
  EXPECT_EQ(store->snapshot().size(), 201u);
}

}  // namespace
