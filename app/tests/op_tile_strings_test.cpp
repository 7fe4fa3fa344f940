// The operation queries answered by the CAM palette's custom process tiles: the tile is found by
// the operation's custom name, letter case aside, in the mill list (the tooltip of a lathe
// operation in the lathe list), and its callback answers.
#include "app/op_tile_strings.h"

#include <gtest/gtest.h>

#include "document/tests/ops_fixture.h"
#include "plugins/api/app_queries.h"
#include "ui/dialogs/cam_pal_custom_tiles.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Heard {
  int32_t event;
  std::string tile;
  intptr_t a, b;
};
std::vector<Heard> gHeard;

int32_t TileCallback(int32_t event, void* data, void* user) {
  const char* tile = static_cast<const char*>(user);
  if (event == 3) {
    const auto* pair = static_cast<const CamPalOpStringArgs*>(data);
    gHeard.push_back({event, tile, pair->a, pair->b});
  } else if (event == 0) {
    std::strcpy(static_cast<char*>(data), (std::string("tip of ") + tile).c_str());
    gHeard.push_back({event, tile, 0, 0});
  }
  return 0;
}

class OpTileStrings : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    ResetCamPalCustomTables();
    gHeard.clear();
    qv_HandleOnlyCompleteOps(1);
    // selector 1 the mill table, 2 the lathe table
    ASSERT_GE(qv_InsertCamPalCustomProcEx(1, 0, "Other", TileCallback, const_cast<char*>("mill other")), 0);
    ASSERT_GE(qv_InsertCamPalCustomProcEx(1, 1, "MARSK.Probe", TileCallback, const_cast<char*>("mill probe")), 0);
    ASSERT_GE(qv_InsertCamPalCustomProcEx(2, 0, "MARSK.Probe", TileCallback, const_cast<char*>("lathe probe")), 0);
  }
  void TearDown() override {
    ResetCamPalCustomTables();
    qv_HandleOnlyCompleteOps(1);
    OpsTest::TearDown();
  }
  static void Op(int16_t n, int32_t machine, const char* name, int32_t status) {
    trOpInfo info = Info(machine, machine == 1 ? 0 : 1);
    info.setCustomName(name);
    MakeOp(n, info, 1, -1, 0, status);
  }
};

TEST_F(OpTileStrings, TheTileNamedByTheOperationAnswersFromTheMillList) {
  Op(1, 0, "marsk.PROBE", 2);  // letter case aside
  Op(2, 1, "MARSK.Probe", 2);  // a lathe operation: its tooltip from the lathe list
  Op(3, 0, "", 2);             // no custom name
  Op(4, 0, "Unknown", 2);      // no such tile
  Op(5, 0, "MARSK.Probe", 1);  // not complete
  struct Case {
    int32_t op;
    int32_t answer;
    const char* tile;  // the tile that heard, or null
    const char* tipTile;  // the tile that wrote the tooltip
  };
  const Case cases[] = {
      {1, 0, "mill probe", "mill probe"}, {2, 0, "mill probe", "lathe probe"}, {3, -1, nullptr, nullptr},
      {4, -1, nullptr, nullptr},          {5, -1, nullptr, nullptr},
      {6, -1, nullptr, nullptr},  // 6 does not exist
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    gHeard.clear();
    EXPECT_EQ(qv_GetOpCustomString(c.op, 11, 22), c.answer);
    char tip[256] = "untouched";
    EXPECT_EQ(qv_GetOpToolTipString(c.op, tip), c.answer);
    if (!c.tile) {
      EXPECT_TRUE(gHeard.empty());
      EXPECT_STREQ(tip, "untouched");
      continue;
    }
    ASSERT_EQ(gHeard.size(), 2u);
    EXPECT_EQ(gHeard[0].event, 3);
    EXPECT_EQ(gHeard[0].tile, c.tile);
    EXPECT_EQ(gHeard[0].a, 11);
    EXPECT_EQ(gHeard[0].b, 22);
    EXPECT_EQ(gHeard[1].event, 0);
    EXPECT_EQ(gHeard[1].tile, c.tipTile);
    EXPECT_EQ(std::string(tip), std::string("tip of ") + c.tipTile);
  }
  EXPECT_EQ(qv_GetOpToolTipString(1, nullptr), -1);
}

TEST_F(OpTileStrings, WithTheOnlyCompleteSwitchOffAnIncompleteOperationCounts) {
  Op(5, 0, "MARSK.Probe", 1);
  uint8_t onlyComplete = 9;
  EXPECT_EQ(qv_GetHandleOnlyCompleteOps(&onlyComplete), 0);
  EXPECT_EQ(onlyComplete, 1);
  EXPECT_EQ(qv_GetOpCustomString(5, 1, 2), -1);
  qv_HandleOnlyCompleteOps(0);
  EXPECT_EQ(qv_GetHandleOnlyCompleteOps(&onlyComplete), 0);
  EXPECT_EQ(onlyComplete, 0);
  EXPECT_EQ(qv_GetOpCustomString(5, 1, 2), 0);
  ASSERT_EQ(gHeard.size(), 1u);
  EXPECT_EQ(gHeard[0].tile, "mill probe");
}

}  // namespace
