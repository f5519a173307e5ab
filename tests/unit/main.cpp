// Test runner. Started with TSUMIKI_TEST_CHILD set, it acts as the child
// process of a test instead (see child_process.h).
#include <gtest/gtest.h>

#include "tests/unit/child_process.h"

int main(int argc, char** argv) {
  int childExit = 0;
  if (Tsumiki::Testing::RunAsChildIfAsked(argc, argv, childExit)) return childExit;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
