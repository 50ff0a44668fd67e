// The file on disk: where it goes, its permissions, and what happens when the
// file is corrupt, the directory is unusable or the disk refuses a save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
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

// --- a file that is not what we wrote is moved aside, never deleted ----------

struct BadFile {
  const char* name;
  void (*make)(const std::string& file);
};

const BadFile kBadFiles[] = {
    {"GarbageBytes",
     [](const std::string& file) {
       std::string junk;
       for (int i = 0; i < 8192; ++i) junk.push_back(static_cast<char>((i * 7919 + 13) % 251));
       writeFile(file, junk);
       writeFile(file + "-wal", "not a wal either");
     }},
    {"TruncatedHeader", [](const std::string& file) { writeFile(file, "SQLite format 3"); }},
    {"WrongColumns",
     [](const std::string& file) {
       sqlite(file, "CREATE TABLE prefs (name TEXT PRIMARY KEY, score INTEGER)");
     }},
    {"TextValue",
     [](const std::string& file) {
       sqlite(file,
              "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
              "INSERT INTO prefs VALUES ('Coins', 'lots')");
     }},
    {"ValueOutOfRange",
     [](const std::string& file) {
       sqlite(file,
              "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
              "INSERT INTO prefs VALUES ('Coins', 4294967296)");
     }},
    {"DirectoryInItsPlace",
     [](const std::string& file) { ASSERT_EQ(::mkdir(file.c_str(), 0700), 0); }},
    {"SymlinkLoop",
     [](const std::string& file) { ASSERT_EQ(::symlink(file.c_str(), file.c_str()), 0); }},
};

class StoreBadFileTest : public ::testing::TestWithParam<BadFile> {};

INSTANTIATE_TEST_SUITE_P(Cases, StoreBadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return info.param.name; });

TEST_P(StoreBadFileTest, IsMovedAsideAndTheStoreStartsEmpty) {
  TempDir dir;
  const std::string file = dir / "prefs.sqlite3";
  GetParam().make(file);
  const bool hadWal = ::access((file + "-wal").c_str(), F_OK) == 0;
  ErrorCapture errors;
  {
    auto store = Store::open(dir.path());
    ASSERT_TRUE(store->persistent());
    EXPECT_TRUE(store->snapshot().empty());
    store->setInt("fresh", 1);
    ASSERT_TRUE(store->save());
  }
  const auto moved = filesStartingWith(dir.path(), "prefs.sqlite3.corrupt-");
  // The file, with its -wal and -shm companions where there were any.
  ASSERT_FALSE(moved.empty());
  for (std::size_t i = 1; i < moved.size(); ++i) {
    EXPECT_TRUE(moved[i] == moved[0] + "-wal" || moved[i] == moved[0] + "-shm") << moved[i];
  }
  if (hadWal) {
    std::ifstream wal(dir / (moved[0] + "-wal"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(wal), {}), "not a wal either");
  }

  const auto lines = errors.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(quoted(dir / moved[0])), std::string::npos) << lines[0];

  // The fresh file works, and the moved one is left as it was.
  auto store = Store::open(dir.path());
  EXPECT_EQ(store->getInt("fresh"), 1);
  EXPECT_EQ(filesStartingWith(dir.path(), "prefs.sqlite3.corrupt-"), moved);
  EXPECT_EQ(errors.lines().size(), 1u);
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
