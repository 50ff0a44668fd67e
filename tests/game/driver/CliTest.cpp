// The updraft command line, played in-process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/driver/Driver.h"
#include "platform/log/Log.h"

namespace ud {
namespace {

// The exit code and the two streams of one run, kept apart so that a test can tell where a message
// went.
struct Cli {
  int code = -1;
  std::string out, err;
};

class CliTest : public ::testing::Test {
 protected:
  // The process id and the test name give each test a folder of its own, so tests run in parallel
  // processes do not share a store.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("updraft-cli-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    setLogEcho(false);
    std::filesystem::remove_all(dir_);
  }

  // The temporary stream closes at the end of its statement, so the text is on disk before the
  // path is returned. It creates no folders: a name such as assets/scenes/order.json needs them
  // made first.
  std::string file(const std::string& name, const std::string& text) {
    std::string path = (dir_ / name).string();
    std::ofstream(path) << text;
    return path;
  }
  // Every run of a test that passes this folder shares its store, so a later run sees what an
  // earlier one saved.
  std::string data() const { return (dir_ / "data").string(); }

  // Plays one command line within this process. `argv` holds pointers into the strings of `args`,
  // which must therefore stay alive and unchanged until driverMain returns. The default `window`
  // is an empty function, which stands for a program without a window.
  Cli run(std::vector<std::string> args, const WindowFrontEnd& window = {}) {
    std::vector<const char*> argv{"updraft"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    Cli c;
    c.code = driverMain(static_cast<int>(argv.size()), argv.data(), window, out, err);
    // The log echo is a setting of the whole process, so it is switched off here to keep one run
    // from affecting the next.
    setLogEcho(false);
    c.out = out.str();
    c.err = err.str();
    return c;
  }

  std::filesystem::path dir_;
};

// Looks for words and not for the exact text, so the help can be reworded freely. A new option or
// command is covered only once it is added to this list.
TEST_F(CliTest, HelpListsEveryOptionAndCommand) {
  Cli c = run({"--help"});
  EXPECT_EQ(c.code, kExitOk);
  for (const char* word : {"--headless",
                           "--scene",
                           "--data-dir",
                           "--seed",
                           "--frame-rate",
                           "--script",
                           "--trace",
                           "--platform",
                           "--assets",
                           "--check-scenes",
                           "--help",
                           "wait SECONDS",
                           "frames N",
                           "click TARGET",
                           "press TARGET",
                           "release TARGET",
                           "slide TARGET VALUE",
                           "key NAME",
                           "touches N",
                           "tilt X Y Z",
                           "load SCENE",
                           "quit",
                           "set KEY VALUE",
                           "setfield FIELDREF VALUE",
                           "place TARGET X Y Z [RX RY RZ]",
                           "place TARGET at PATH",
                           "call COMPREF.OP [ARG]",
                           "dump store",
                           "dump field FIELDREF",
                           "dump object TARGET",
                           "dump text TARGET",
                           "dump engine",
                           "expect [no|N] log TEXT",
                           "error TEXT",
                           "event NAME",
                           "sound CLIP",
                           "expect field FIELDREF OP VALUE",
                           "expect store KEY VALUE",
                           "absent",
                           "expect active TARGET true|false",
                           "expect text TARGET TEXT",
                           "expect near TARGET X Y Z TOL",
                           "expect scene NAME",
                           "#TAG",
                           "@CLASS.MEMBER",
                           "PATH:CLASS",
                           "COMPREF.FIELD",
                           "XDG_DATA_HOME"})
    EXPECT_NE(c.out.find(word), std::string::npos) << word;
}

TEST_F(CliTest, UsageErrorsExitTwo) {
  struct Case {
    std::vector<std::string> args;
    // Only a part of the error text, so a case can leave out the details around it.
    const char* message;
  };
  const Case cases[] = {
      {{"--headless", "--fly"}, "unknown option '--fly'"},
      {{"--headless", "--scene"}, "--scene needs a value"},
      {{"--headless", "--frame-rate", "0"}, "--frame-rate wants frames per second above 0"},
      {{"--headless", "--frame-rate=fast"}, "--frame-rate wants"},
      {{"--headless", "--seed", "-3"}, "--seed wants a whole number"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--headless", "--script", "/nonexistent/x.script"}, "cannot read the script"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // Appended after the case's own words. In the case that ends in --scene the next word is then
    // --data-dir, and an option is not taken as a value, so the missing value is still noticed.
    args.push_back("--data-dir");
    args.push_back(data());
    Cli r = run(args);
    EXPECT_EQ(r.code, kExitUsage) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST_F(CliTest, ScriptsFromFilesExitWithTheirOutcome) {
  std::string ok = file("ok.script", "# args: none\nframes 1\nexpect log step 1\n");
  EXPECT_EQ(run({"--headless", "--scene", "Sandbox", "--data-dir", data(), "--script", ok}).code,
            kExitOk);

  std::string failing = file("failing.script", "frames 1\n\nexpect log step 2\n");
  std::string trace = (dir_ / "trace.jsonl").string();
  Cli f = run({"--headless", "--data-dir", data(), "--script", failing, "--trace", trace});
  EXPECT_EQ(f.code, kExitExpectFailed);
  EXPECT_NE(f.err.find("expect failed: " + failing + ":3: log 'step 2' seen 0 times"),
            std::string::npos)
      << f.err;
  std::ifstream in(trace);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // The trace records the failed expectation with the same text and line as the error output,
  // marked as not ok.
  EXPECT_NE(text.find("\"kind\":\"expect\",\"detail\":\"log 'step 2' seen 0 times\",\"line\":3,"
                      "\"ok\":false"),
            std::string::npos)
      << text;

  // A command that cannot be read is a usage error and not a failed expectation, even though the
  // two lines before it are valid.
  std::string malformed = file("malformed.script", "frames 1\nwait 1\nwiat 2\n");
  Cli m = run({"--headless", "--data-dir", data(), "--script", malformed});
  EXPECT_EQ(m.code, kExitUsage);
  EXPECT_NE(m.err.find(malformed + ":3: unknown command 'wiat'"), std::string::npos) << m.err;
}

// An output that names a file the run needs is refused before anything is
// written, however it is spelled.
TEST_F(CliTest, OutputsNeverOverwriteTheStoreOrTheScript) {
  const std::string script = file("s.script", "set coins 5\nquit\n");
  // This first run creates the store that the cases below point at; an ASSERT, because without it
  // they would have nothing to protect.
  ASSERT_EQ(
      run({"--headless", "--scene", "Sandbox", "--data-dir", data(), "--script", script}).code,
      kExitOk);
  const std::string store = data() + "/prefs.sqlite3";
  // A second name for the store. A comparison of the paths as text would miss it, and also the
  // spelling with ".." in the list below.
  std::filesystem::create_symlink(store, dir_ / "link-to-store");
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  // Taken after the first run and compared after the last case, so a change made by any refused
  // run would show.
  const std::string storeBefore = bytes(store), scriptBefore = bytes(script);
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--trace", store}, "is the store"},
      {{"--trace", data() + "/../data/prefs.sqlite3"}, "is the store"},
      {{"--trace", (dir_ / "link-to-store").string()}, "is the store"},
      {{"--trace", store + "-journal"}, "is the store's journal"},
      {{"--record", script}, "is the script"},
      {{"--trace", data() + "/updraft.log"}, "is the log"},
      {{"--trace", (dir_ / "out").string(), "--record", (dir_ / "out").string()}, "is the trace"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--headless", "--scene",  "Sandbox", "--data-dir",
                                     data(),       "--script", script};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Cli r = run(args);
    EXPECT_EQ(r.code, kExitUsage) << c.args[1];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(bytes(store), storeBefore);
  EXPECT_EQ(bytes(script), scriptBefore);
  // The refused trace must not have left an empty journal file behind either.
  EXPECT_FALSE(std::filesystem::exists(store + "-journal"));
}

TEST_F(CliTest, WithoutAWindowItSaysSoAndPlaysHeadless) {
  std::string s = file("s.script", "frames 1\n");
  Cli c = run({"--data-dir", data(), "--script", s});
  EXPECT_EQ(c.code, kExitOk);
  EXPECT_NE(c.err.find("no window"), std::string::npos) << c.err;

  // With a front end, the same options go to the window.
  DriverOptions seen;
  Cli w = run({"--data-dir", data(), "--script", s, "--seed", "7", "--platform", "WebGL"},
              [&](const DriverOptions& o, const std::string& script) {
                seen = o;
                // The front end gets the script's text and not its path. Its result becomes the
                // exit code of the run, so a wrong text would show as 9 below.
                return script == "frames 1\n" ? 0 : 9;
              });
  EXPECT_EQ(w.code, 0);
  EXPECT_EQ(seen.seed, 7u);
  EXPECT_EQ(seen.platform, "WebGL");
  EXPECT_EQ(seen.dataDir, data());
}

TEST_F(CliTest, DataDirDefaultsToXdgDataHome) {
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied, because a later setenv may invalidate the text that getenv returned; after this `old`
  // only tells whether the variable was set.
  std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(defaultDataDir(), "/tmp/xdg-test/updraft");
  ::unsetenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // Without XDG_DATA_HOME the default lies under HOME, which may itself be unset where the tests
  // run.
  if (home) {
    EXPECT_EQ(defaultDataDir(), std::string(home) + "/.local/share/updraft");
  }
  // If the variable was not set at the start, the unsetenv above has already restored that state.
  if (old) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST_F(CliTest, AssetsComeFromTheEnvironmentOrTheOption) {
  std::filesystem::create_directories(dir_ / "assets" / "scenes");
  // Names the first scene, so the runs below start in Tiny without a --scene option.
  file("assets/scenes/order.json", R"({"first": "Tiny"})");
  file("assets/scenes/Tiny.json", R"({"scene": "Tiny", "objects": [{"name": "Only"}]})");
  std::string s = file("s.script", "expect scene Tiny\nexpect active Only true\n");
  std::string assets = (dir_ / "assets").string();
  EXPECT_EQ(run({"--headless", "--assets", assets, "--data-dir", data(), "--script", s}).code,
            kExitOk);
  ::setenv("UPDRAFT_ASSETS", assets.c_str(), 1);
  EXPECT_EQ(defaultAssetsDir(), assets);
  // The same script without --assets: it can pass only if the folder was taken from
  // UPDRAFT_ASSETS, since the scene Tiny exists just there.
  EXPECT_EQ(run({"--headless", "--data-dir", data(), "--script", s}).code, kExitOk);
  ::unsetenv("UPDRAFT_ASSETS");
}

}  // namespace
}  // namespace ud
