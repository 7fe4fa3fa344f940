#include <gtest/gtest.h>

#include "pathdata/steppers/mach_tree.h"

namespace {

TEST(MachTreeNames, RootNodeName) { EXPECT_STREQ(MachTree::kRootNodeName, "MARSK ROOT"); }

}  // namespace
