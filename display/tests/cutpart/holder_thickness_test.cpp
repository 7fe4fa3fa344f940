// A lathe tool's holder thickness in the cut-part render: a database holder's shank size, read
// through our holder-database module, in document units.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "display/cutpart/holder_cells.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "tools/part/tool_table.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/holders/holder_database.h"
#include "tools/tests/tool_test_support.h"

namespace {


class HolderThicknessTest : public tooltest::HolderDbTest {
 protected:
  void SetUp() override {
    HolderDbTest::SetUp();
    tooltest::RegisterToolKinds();
    OpenHolderDb("kv_thick",
                 "KVHOLDERDB 1\n"
                 "lathe 1001 0 0 7,11 1.25 0 0 1.25 0 6 0 0 0 1 0.5 0 0 0 0 1 0 LH\n"
                 "lathe 1003 0 0 7,11 1 0 0 1 0 6 0 0 0 1 0.5 0 0 0 0 3 4 "
                 "0 0 0 6 0 0 6 1 0 0 1 0 RECT\n");
  }
};

TEST_F(HolderThicknessTest, ADatabaseHolderIsAsThickAsItsShankInDocumentUnits) {
  ASSERT_TRUE(IsHolderDBReady());
  ASSERT_EQ(QVTools::CreateMarskTool(1, QVTools::ToolType(200), "", nullptr), 0);
  QVTools::QV_LatheTool* lathe = QVTools::GetLatheTool(1);
  ASSERT_NE(lathe, nullptr);
  lathe->SetHolderType(0);
  lathe->SetHolderID(1001);
  EXPECT_DOUBLE_EQ(GetLTlHolderThickness(1), 1.25);
  tooltest::SetPart(true, false);
  EXPECT_DOUBLE_EQ(GetLTlHolderThickness(1), 1.25 * 25.4);
  lathe->SetHolderID(77);  // not in the database
  EXPECT_EQ(GetLTlHolderThickness(1), 0.0);
  lathe->SetHolderID(1001);
  lathe->SetHolderType(2);  // a holder of the tool's own
  EXPECT_EQ(GetLTlHolderThickness(1), 0.0);
  EXPECT_EQ(GetLTlHolderThickness(9), 0.0);  // no tool
}

// The render draws a database holder from the database's own outline (6 by 1 inches, placed by the
// tool's reference offset, then cut at the rendered length of 4) when the tool stores none; an
// outline the tool stores wins.
TEST_F(HolderThicknessTest, ADatabaseHolderWithoutAStoredOutlineIsDrawnFromTheDatabase) {
  ASSERT_TRUE(IsHolderDBReady());
  ASSERT_EQ(QVTools::CreateMarskTool(1, QVTools::ToolType(200), "", nullptr), 0);
  QVTools::QV_LatheTool* lathe = QVTools::GetLatheTool(1);
  lathe->SetHolderType(0);
  lathe->SetHolderID(1003);
  lathe->SetRenderedHolderLen(4);
  CPath path;
  ASSERT_TRUE(BuildHolderPath(1, path));
  CBox3d box;
  ASSERT_TRUE(path.bbox_2d(box));
  EXPECT_NEAR(box.max.x, 4, 1e-9);
  EXPECT_LT(box.min.x, 0.5);
  EXPECT_NEAR(box.max.y - box.min.y, 1, 1e-9);
  EXPECT_EQ(path.count(), 4);
  CPathReader r(&path);
  int direction = 2;
  ASSERT_TRUE(r.is_clockwise(direction));
  EXPECT_EQ(direction, 0);  // clockwise, as the cells take it
  path.close();

  lathe->SetHolderID(1001);  // no outline in the database: nothing to draw
  CPath none;
  EXPECT_FALSE(BuildHolderPath(1, none));
  none.close();

  CPath own;
  ASSERT_TRUE(own.open(2, -1));
  own.append(MakeLineFeature({0, 0, 0}, {0, 2, 0}));
  own.append(MakeLineFeature({0, 2, 0}, {1, 2, 0}));
  own.append(MakeLineFeature({1, 2, 0}, {0, 0, 0}));
  ASSERT_EQ(StoreToolHolderPath(1, own), 0);
  own.close();
  lathe->SetHolderID(1003);
  CPath stored;
  ASSERT_TRUE(BuildHolderPath(1, stored));
  ASSERT_TRUE(stored.bbox_2d(box));
  EXPECT_NEAR(box.max.y - box.min.y, 2, 1e-9);
  stored.close();
}

}  // namespace
