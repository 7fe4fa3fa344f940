// The class a blend-face record keeps for each class the modeller gives against the tool.
#include "toolpaths/solidsupport/blend_tables.h"

#include <gtest/gtest.h>

namespace {

TEST(BlendTables, ModellerClassesMapToTheRecordClass) {
  struct Case {
    int32_t modeller, record;
  };
  for (const Case& c : {Case{3, 1}, Case{2, 3}, Case{0, 0}, Case{1, 0}, Case{4, 0}, Case{5, 4},
                        Case{-1, 4}, Case{7, 4}}) {
    EXPECT_EQ(BlendSplineFaceClass(c.modeller), c.record) << c.modeller;
  }
}

}  // namespace
