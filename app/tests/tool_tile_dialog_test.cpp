// The tool dialog opened from a tool row (a plain double click on a tool tile): the row's tool
// selected alone and made the dialog's, the tool events of the opening, and a plug-in's veto.
#include "app/tile_clicks.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/tile_lists.h"
#include "document/op_services.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/togeometry/path_to_geometry.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_services.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_events.h"
#include "tools/part/tool_list.h"
#include "tools/part/tool_table.h"

namespace {

// Collects the tool events in the order they arrive. The first number of a pair is the tool event
// the callback was added for, 0 or 1, so an opening that runs through for tool 3 leaves {0, 3},
// {1, 3}.
std::vector<std::pair<int32_t, int32_t>> gToolEvents;  // row, tool
// What Row0 answers to event 0: 0 lets the opening go on, 1 takes it, and then neither the
// selection, the dialog's tool nor event 1 follows.
int32_t gVeto = 0;
int32_t Row0(int32_t tool, void*) {
  gToolEvents.emplace_back(0, tool);
  return gVeto;
}
int32_t Row1(int32_t tool, void*) {
  gToolEvents.emplace_back(1, tool);
  return 0;
}

class ToolTileDialog : public opcreatetest::CreationTest {
 protected:
  // The hooks are saved before the Install calls replace them, so that TearDown can put them back.
  // The list shows its tools from item 3 on with tool 1 at the top, so an item's tool is
  // firstVisible + item - firstItem: item 5 gives 1 + 5 - 3 = 3.
  void SetUp() override {
    CreationTest::SetUp();
    savedOps_ = GetOpServiceHooks();
    savedSteps_ = GetStepperServices();
    savedGeo_ = GetPathGeometryHooks();
    InstallToolTableServices();
    InstallToolInfoServices();
    QVTools::RegisterToolKinds();
    for (int32_t t : {3, 5}) {
      ASSERT_EQ(QVTools::CreateMarskTool(t, QVTools::ToolType(6), "", nullptr), 0);
      SetToolStatus(t, 2);
    }
    ResetTileListRecords();
    TileList& l = GetTileList(4);
    l.firstItem = 3;
    l.lastItem = 7;
    l.pageSize = 5;
    l.firstVisible = 1;
    gToolEvents.clear();
    gVeto = 0;
    AddToolCallBack(0, Row0);
    AddToolCallBack(1, Row1);
    SetDialogToolNumber(0);
  }
  // Flags, tool statuses and callbacks outlive a test, so each is undone here. RemoveToolAtSlot
  // takes the tool's cell index and not its number, and the null test covers a SetUp that stopped
  // before both tools were made.
  void TearDown() override {
    RemoveToolCallBack(0, Row0);
    RemoveToolCallBack(1, Row1);
    SetDialogToolNumber(0);
    for (int16_t t = 1; t <= 999; ++t) SetToolListFlags(t, 0);
    for (int32_t t : {3, 5}) {
      if (QVTools::QV_MarskTool* tool = QVTools::GetTool(t)) QVTools::RemoveToolAtSlot(tool->GetCellIndex());
      SetToolStatus(t, 0);
    }
    ResetTileListRecords();
    SetOpServiceHooks(savedOps_);
    SetStepperServices(savedSteps_);
    SetPathGeometryHooks(savedGeo_);
    CreationTest::TearDown();
  }
  // Looks at tools 1 to 10 only and returns them in ascending order.
  static std::vector<int16_t> SelectedTools() {
    std::vector<int16_t> out;
    for (int16_t t = 1; t <= 10; ++t)
      if (GetToolListFlags(t) & kTileSelected) out.push_back(t);
    return out;
  }
  OpServiceHooks savedOps_;
  StepperServices savedSteps_;
  PathGeometryHooks savedGeo_;
};

TEST_F(ToolTileDialog, TheRowsToolIsSelectedAloneAndShownInTheDialog) {
  // Tool 5 starts out selected, so the result {3} also shows that the old selection was dropped.
  SetToolListFlags(5, kTileSelected);
  OpenToolDialogForRow(5);  // item 5 is the third row: tool 3
  EXPECT_EQ(SelectedTools(), (std::vector<int16_t>{3}));
  EXPECT_EQ(DialogToolNumber(), 3);
  EXPECT_EQ(GetCurrentToolNumber(), 3);
  EXPECT_EQ(gToolEvents, (std::vector<std::pair<int32_t, int32_t>>{{0, 3}, {1, 3}}));
}

TEST_F(ToolTileDialog, AVetoOfTheOpeningLeavesTheDialogsToolAlone) {
  SetDialogToolNumber(5);
  gVeto = 1;
  OpenToolDialogForRow(5);
  EXPECT_EQ(DialogToolNumber(), 5);
  EXPECT_EQ(gToolEvents, (std::vector<std::pair<int32_t, int32_t>>{{0, 3}}));
}

// Tool event 0 comes before the row is selected: a plug-in that takes the opening leaves the
// selection as it was, and one that lets it go sees the old selection still.
std::vector<int16_t> gSelectedAtEvent;
int32_t Row0Selection(int32_t, void*) {
  gSelectedAtEvent.clear();
  for (int16_t t = 1; t <= 10; ++t)
    if (GetToolListFlags(t) & kTileSelected) gSelectedAtEvent.push_back(t);
  return 0;
}

TEST_F(ToolTileDialog, ToolEventZeroComesBeforeTheRowIsSelected) {
  SetToolListFlags(5, kTileSelected);
  gVeto = 1;
  OpenToolDialogForRow(5);  // tool 3
  EXPECT_EQ(SelectedTools(), (std::vector<int16_t>{5})) << "a taken opening selects nothing";
  gVeto = 0;
  // Row0 stays registered for event 0 beside this one, so the same opening fills both logs.
  AddToolCallBack(0, Row0Selection);
  gToolEvents.clear();
  OpenToolDialogForRow(5);
  // Removed here because TearDown takes away only Row0 and Row1.
  RemoveToolCallBack(0, Row0Selection);
  EXPECT_EQ(gSelectedAtEvent, (std::vector<int16_t>{5}));
  EXPECT_EQ(SelectedTools(), (std::vector<int16_t>{3}));
  EXPECT_EQ(gToolEvents, (std::vector<std::pair<int32_t, int32_t>>{{0, 3}, {1, 3}})) << "event 0 once";
}

TEST_F(ToolTileDialog, ARowOutsideTheToolTableOpensNothing) {
  // The third row is now 998 + 5 - 3 = 1000. With firstVisible back at 1, item 2 lies one above
  // the first row and gives 1 + 2 - 3 = 0.
  GetTileList(4).firstVisible = 998;
  OpenToolDialogForRow(5);  // tool 1000
  GetTileList(4).firstVisible = 1;
  OpenToolDialogForRow(2);  // the down arrow: tool 0
  EXPECT_TRUE(gToolEvents.empty());
  EXPECT_EQ(DialogToolNumber(), 0);
  EXPECT_TRUE(SelectedTools().empty());
}

}  // namespace
