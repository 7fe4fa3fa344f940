// The version checks compare with the one version the toolbox answers as: 10.0, service pack 0.
#include <gtest/gtest.h>

#include "platform/os.h"

namespace {

TEST(OSVersion, AtLeastComparesEachPart) {
  struct Case {
    int32_t major, minor, sp;
    bool atLeast;
  } cases[] = {
      {5, 1, 0, true}, {6, 0, 0, true}, {10, 0, 0, true}, {10, 0, 1, false},
      {10, 1, 0, false}, {11, 0, 0, false}, {0, 0, 0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsWindowsVersionAtLeast(c.major, c.minor, c.sp), c.atLeast) << c.major << "." << c.minor << " sp" << c.sp;
  EXPECT_TRUE(IsWindowsXPOrLater());
}

}  // namespace
