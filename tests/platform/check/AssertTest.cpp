/*
 * Checks that a failed UD_ASSERT reports file, line, message and condition as the process dies,
 * and that the condition is not evaluated where checks are off.
 */
#include "platform/check/Assert.h"

#include <gtest/gtest.h>

namespace {

TEST(Assert, AFailedCheckSaysWhatAndWhereAndAborts) {
  if (!ud::kChecksOn) GTEST_SKIP() << "checks are compiled out of this build";
  EXPECT_DEATH(UD_ASSERT(1 + 1 == 3, "arithmetic holds"),
               "AssertTest.cpp:[0-9]+: check failed: arithmetic holds \\(1 \\+ 1 == 3\\)");
}

TEST(Assert, TheConditionIsEvaluatedOnlyWhereChecksAreOn) {
  int evaluated = 0;
  UD_ASSERT(++evaluated == 1, "evaluated once");
  EXPECT_EQ(evaluated, ud::kChecksOn ? 1 : 0);
}

}  // namespace
