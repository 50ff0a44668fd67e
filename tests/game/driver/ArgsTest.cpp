// The option reader the driver and the window share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/driver/Args.h"

namespace ud {
namespace {

// Reads every option of `argv` as "name=value" (or the error's message).
std::string readAll(std::vector<const char*> argv) {
  argv.insert(argv.begin(), "updraft");
  ArgReader args(static_cast<int>(argv.size()), argv.data());
  std::string out;
  while (args.next()) {
    std::string read;
    if (args.name() == "--flag") {
      args.noValue();
      read = "--flag;";
    } else if (args.name() == "--n") {
      read = "--n=" + std::to_string(static_cast<int>(args.number(0, 10))) + ";";
    } else {
      read = args.name() + "=" + args.value() + ";";
    }
    if (!args.failed()) out += read;
  }
  // Nothing is read after the first error.
  EXPECT_FALSE(args.next());
  if (Status s = args.status(); !s) out += "error: " + s.error().message();
  return out;
}

TEST(ArgReader, ReadsBothFormsAndNamesWhatIsWrong) {
  struct Case {
    std::vector<const char*> argv;
    std::string read;
  } cases[] = {
      {{"--scene", "GamePlay", "--seed=3"}, "--scene=GamePlay;--seed=3;"},
      {{"--scene="}, "--scene=;"},  // an empty inline value is a value
      {{"--a=b=c"}, "--a=b=c;"},
      {{"--scene", "--seed", "3"}, "error: --scene needs a value"},
      {{"--scene"}, "error: --scene needs a value"},
      {{"--flag", "--flag=1"}, "--flag;error: --flag takes no value"},
      {{"--n", "7", "--n=11"}, "--n=7;error: --n wants a number from 0 to 10, not '11'"},
      {{"--n", "7x"}, "error: --n wants a number from 0 to 10, not '7x'"},
      {{"--scene", "--flag=1"}, "error: --scene needs a value"},  // the first one counts
  };
  for (const Case& c : cases) EXPECT_EQ(readAll(c.argv), c.read);
}

}  // namespace
}  // namespace ud
