/*
 * Exercises Result and Status from both sides: made from a plain value or from an error, then
 * tested as a condition before the value or error is read. Copying, moving, a caller's own error
 * type and the checks on reading the wrong side are covered too.
 */
#include "platform/check/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ud {
namespace {

// Both returns convert to the Result by themselves: 8 gives the value 4, 7 gives the error "odd"
// located at "7".
Result<int> half(int n) {
  if (n % 2 != 0) return fail("odd", std::to_string(n));
  return n / 2;
}

TEST(Result, HoldsTheValueOrTheError) {
  Result<int> ok = half(8);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ok.has_value());
  EXPECT_EQ(*ok, 4);
  EXPECT_EQ(ok.value(), 4);

  Result<int> bad = half(7);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), (Error{"odd", "7"}));
}

TEST(Result, AMessageSaysWhereThenWhat) {
  struct Case {
    Error error;
    std::string message;
  };
  const Case cases[] = {
      {fail("not a number"), "not a number"},
      {fail("not a number", "level.json"), "level.json: not a number"},
      {fail("not a number").within("run.script:3"), "run.script:3: not a number"},
      {fail("is empty", "Canvas/txt").within("MainMenu.json"),
       "MainMenu.json: Canvas/txt: is empty"},
  };
  // within puts an outer place in front of the one already there, so "Canvas/txt" inside
  // "MainMenu.json" reads from the outside in.
  for (const Case& c : cases) EXPECT_EQ(c.error.message(), c.message);
}

TEST(Result, MovesAValueThatCannotBeCopied) {
  Result<std::unique_ptr<int>> r = std::make_unique<int>(5);
  ASSERT_TRUE(r);
  std::unique_ptr<int> taken = std::move(r).value();
  EXPECT_EQ(*taken, 5);
  r->reset();  // the Result still holds its (now empty) pointer
  EXPECT_EQ(r->get(), nullptr);
}

TEST(Result, AStatusIsSuccessOrAnError) {
  Status done;
  EXPECT_TRUE(done);
  Status refused = fail("read-only", "prefs.sqlite3");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "prefs.sqlite3: read-only");
}

TEST(Result, ACopiedStatusKeepsItsOwnError) {
  Status refused = fail("read-only", "prefs.sqlite3");
  Status copy = refused;
  // Overwriting the original must leave the copy's error alone, which would fail if the two shared
  // it.
  refused = Status();
  EXPECT_TRUE(refused);
  ASSERT_FALSE(copy);
  EXPECT_EQ(copy.error().message(), "prefs.sqlite3: read-only");
  Status fine;
  copy = fine;
  EXPECT_TRUE(copy);
  copy = fail("locked");
  Status& same = copy;
  // Assignment that dropped the old error before reading the source would lose "locked" here.
  copy = same;  // itself
  EXPECT_EQ(whatFailed(copy), "locked");
}

// A reader whose callers tell failures apart gives its own error type.
struct Refusal {
  bool retry = false;
  std::string why;
};

Result<void, Refusal> openLocked(bool locked) {
  if (locked) return Refusal{true, "another process holds the lock"};
  return {};
}

TEST(Result, ThatNamesItsOwnErrorTypeCarriesIt) {
  EXPECT_TRUE(openLocked(false));
  const Result<void, Refusal> busy = openLocked(true);
  ASSERT_FALSE(busy);
  EXPECT_TRUE(busy.error().retry);
  EXPECT_EQ(busy.error().why, "another process holds the lock");
  // The error type also holds a string, yet a string given to this Result must land as its value.
  const Result<std::string, Refusal> named = std::string("prefs");
  ASSERT_TRUE(named);
  EXPECT_EQ(*named, "prefs");
}

TEST(Result, AskingAFailedOneForItsValueIsCaughtWhereChecksAreOn) {
  if (!kChecksOn) GTEST_SKIP() << "checks are compiled out of this build";
  Result<int> bad = half(3);
  // A death test runs its statement in a child process, so the abort does not end this run.
  EXPECT_DEATH((void)bad.value(), "value\\(\\) of a failed Result");
  Status done;
  EXPECT_DEATH((void)done.error(), "error\\(\\) of a successful Result");
}

}  // namespace
}  // namespace ud
