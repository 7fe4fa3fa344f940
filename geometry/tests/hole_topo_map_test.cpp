#include <gtest/gtest.h>

#include <vector>

#include "geometry/hole_topo_map.h"

namespace {

std::vector<int32_t> gDeleted;
void RecordDelete(int32_t id) { gDeleted.push_back(id); }

TEST(HoleTopoMap, DefinitionIsDeletedOnceAndTheIdGoesBackToMinusOne) {
  EXPECT_STREQ(kHoleTopoMapAttribName, "HF_TopoMap_AttributeName");
  gDeleted.clear();
  SetHoleTopoMapAttribId(-1);
  ForgetHoleTopoMapAttrib(&RecordDelete);  // not defined: nothing to delete
  EXPECT_TRUE(gDeleted.empty());

  SetHoleTopoMapAttribId(17);
  ForgetHoleTopoMapAttrib(&RecordDelete);
  ForgetHoleTopoMapAttrib(&RecordDelete);
  EXPECT_EQ(gDeleted, std::vector<int32_t>{17});
  EXPECT_EQ(GetHoleTopoMapAttribId(), -1);

  SetHoleTopoMapAttribId(3);
  ForgetHoleTopoMapAttrib(nullptr);  // no modeller: the id is still forgotten
  EXPECT_EQ(GetHoleTopoMapAttribId(), -1);
}

}  // namespace
