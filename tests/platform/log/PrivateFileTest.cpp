// The game's own files are opened without following links, only as regular
// files, and end up owner-only; nothing outside them changes.
#include "platform/log/PrivateFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/log/Log.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory for one test, deleted with its contents when the object goes out of scope.
struct Dir {
  std::string path;
  Dir() {
    // mkdtemp replaces the six X in place, so it needs a writable string of its own.
    std::string pattern = (fs::temp_directory_path() / "ud-private-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~Dir() {
    // With an error code remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string operator/(const char* name) const { return path + "/" + name; }
};

// The temporary stream is closed at the end of its statement, so the text is on file before the
// mode changes. Setting the mode separately makes it exact, whatever the umask is.
void writeFile(const std::string& path, const std::string& text, mode_t mode) {
  std::ofstream(path) << text;
  ::chmod(path.c_str(), mode);
}
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// lstat looks at the entry itself and not at a link's target. A missing entry gives 0.
mode_t modeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// What sits at the file's place before it is opened for appending.
struct Place {
  const char* name;
  void (*make)(const Dir& d);  // "elsewhere" is a file of the player's, 0644
  bool opens;
  const char* why;  // part of the reason when refused
};

// Two places open: a missing file is created, and a loose one is tightened from 0644 to 0600. The
// other four must be refused.
const Place kPlaces[] = {
    {"Nothing", [](const Dir&) {}, true, ""},
    {"LooseFile", [](const Dir& d) { writeFile(d / "file", "old\n", 0644); }, true, ""},
    {"LinkToAnotherFile",
     [](const Dir& d) { ASSERT_EQ(::symlink((d / "elsewhere").c_str(), (d / "file").c_str()), 0); },
     false, "symbolic link"},
    {"DanglingLink",
     [](const Dir& d) { ASSERT_EQ(::symlink((d / "nowhere").c_str(), (d / "file").c_str()), 0); },
     false, "symbolic link"},
    {"Fifo", [](const Dir& d) { ASSERT_EQ(::mkfifo((d / "file").c_str(), 0600), 0); }, false,
     "not a regular file"},
    {"Directory", [](const Dir& d) { ASSERT_EQ(::mkdir((d / "file").c_str(), 0700), 0); }, false,
     ""},
};

// gtest finds this by the argument's type and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const Place& p, std::ostream* os) {
  *os << p.name;
}

class PrivateFilePlace : public ::testing::TestWithParam<Place> {};
INSTANTIATE_TEST_SUITE_P(Cases, PrivateFilePlace, ::testing::ValuesIn(kPlaces),
                         [](const auto& instance) { return instance.param.name; });

TEST_P(PrivateFilePlace, OpensOnlyARegularFileAndLeavesOthersAlone) {
  const Place& place = GetParam();
  Dir d;
  writeFile(d / "elsewhere", "the player's\n", 0644);
  place.make(d);
  // O_CREAT matters for the dangling link: if it were followed, "nowhere" would come into being.
  // The fifo has no reader, so a plain blocking open for writing would hang here.
  const auto fd = ud::openPrivateFile(d / "file", O_WRONLY | O_CREAT | O_APPEND);
  if (place.opens) {
    ASSERT_TRUE(fd) << fd.error().why;
    ASSERT_EQ(::write(*fd, "new\n", 4), 4);
    ::close(*fd);
    EXPECT_EQ(modeOf(d / "file"), 0600u);
  } else {
    ASSERT_FALSE(fd);
    EXPECT_NE(fd.error().why.find(place.why), std::string::npos) << fd.error().why;
  }
  EXPECT_EQ(readFile(d / "elsewhere"), "the player's\n");
  // Still 0644: tightening the mode through the link would have turned it into 0600.
  EXPECT_EQ(modeOf(d / "elsewhere"), 0644u);
  EXPECT_FALSE(fs::exists(d / "nowhere"));
}

// The same rule seen through the log's file sink. The watching sink is added first because the
// refusal arrives as an error line.
TEST(PrivateFile, LogAndItsLinkedTargetStayApart) {
  Dir d;
  writeFile(d / "elsewhere", "", 0644);
  ASSERT_EQ(::symlink((d / "elsewhere").c_str(), (d / "updraft.log").c_str()), 0);
  std::vector<std::string> errors;
  const ud::LogSinkId watch = ud::addLogSink([&](const ud::LogLine& l) {
    if (l.level == ud::LogLevel::Error) errors.push_back(l.text);
  });
  EXPECT_EQ(ud::addFileSink(d / "updraft.log"), ud::kNoLogSink);
  // Logged after the refusal, to show that no sink is left behind that writes into the link's
  // target.
  ud::log("a line");
  ud::removeLogSink(watch);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("symbolic link"), std::string::npos) << errors[0];
  EXPECT_EQ(readFile(d / "elsewhere"), "");
  EXPECT_EQ(modeOf(d / "elsewhere"), 0644u);
}

// Opening alone tightens the mode, without a line being logged, and the earlier run's text is
// kept.
TEST(PrivateFile, ExistingLogIsBroughtToOwnerOnly) {
  Dir d;
  writeFile(d / "updraft.log", "an earlier run\n", 0644);
  const ud::LogSinkId file = ud::addFileSink(d / "updraft.log");
  ASSERT_NE(file, ud::kNoLogSink);
  ud::removeLogSink(file);
  EXPECT_EQ(modeOf(d / "updraft.log"), 0600u);
  EXPECT_EQ(readFile(d / "updraft.log"), "an earlier run\n");
}

}  // namespace
