#pragma once
// A fresh modeller database on the test kit for each tessellation test, quiet about its errors,
// with no selection codes left over from an earlier test.
#include <gtest/gtest.h>

#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/sel_code_cache.h"

namespace edgetest {

class KitModellerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    ClearSelCodeCache();
  }
  void TearDown() override { BiDatabaseClose(); }
};

}  // namespace edgetest
