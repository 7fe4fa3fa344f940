// The part station list's rows over a real machine definition: rows follow the work pieces with
// their gaps, labels carry the names, and the eye toggles the work piece's own shown flag.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/workpieces/station_rows.h"
#include "machine/workpieces/wp_table.h"

using namespace wp_test;

namespace {

// Work pieces 1 and 3 ("Vise") under X; there is no work piece 2.
CMachDef GappedTables() {
  CMachDef d;
  SetMachText(d.machine_name, "gapped");
  d.add_axis(Axis("X", "", CAxisDef::kLinear, 0, {1, 0, 0}));
  d.add_component(WP(1, "X"));
  CWPDef vise = WP(3, "X");
  // Only work piece 3 gets a name, which leaves work piece 1 to cover the label without one.
  vise.set_user_name("Vise");
  d.add_component(vise);
  return d;
}

// What the hooks were asked to do, in call order, so a test can check both the number of calls and
// their arguments.
struct Drawn {
  std::vector<int16_t> rows;
  int refreshes = 0;
  std::vector<int32_t> renderOps;
};
// It sits at namespace scope so that the hook lambdas can reach it without captures; SetUp empties
// it for each test.
Drawn gDrawn;

class StationRows : public MachineTablesTest {
 protected:
  void SetUp() override {
    MachineTablesTest::SetUp();
    gDrawn = {};
    StationRowHooks h;
    h.redrawRow = [](void*, int16_t row) { gDrawn.rows.push_back(row); };
    h.refreshGeoWindow = [](bool keep) {
      // Checked inside the hook, so every refresh in any of these tests has to pass false.
      EXPECT_FALSE(keep);
      ++gDrawn.refreshes;
    };
    h.setRenderCurrent = [](int32_t op) { gDrawn.renderOps.push_back(op); };
    SetStationRowHooks(h);
    Use(GappedTables());
  }
  void TearDown() override {
    // The hooks go first, so nothing that disposing of the rows does can still be recorded in
    // gDrawn.
    SetStationRowHooks({});
    DisposeStationRows();
    EXPECT_EQ(GetStationRowCount(), 0);
    MachineTablesTest::TearDown();
  }
};

TEST_F(StationRows, RowsKeepTheGapsOfTheMachine) {
  // Rows are packed while work piece numbers are not: row 1 holds work piece 3. Code that needs
  // the number must read it from the row and not work it out from the index.
  RebuildStationRows(false);
  ASSERT_EQ(GetStationRowCount(), 2);
  EXPECT_EQ(GetStationRow(0)->wp, 1);
  EXPECT_EQ(GetStationRow(1)->wp, 3);
  EXPECT_EQ(GetStationRow(1)->status[0], 0);
  EXPECT_EQ(GetStationRow(1)->status[1], 0);
  EXPECT_EQ(GetStationRow(2), nullptr);
  EXPECT_EQ(GetStationRow(-1), nullptr);
  SetStationListValue(7);
  StationListDescriptor desc{};
  StationListDesc(&desc);
  EXPECT_EQ(desc.count, 2);
  EXPECT_EQ(desc.window, 211);
  EXPECT_EQ(desc.listValue, 7);
  ASSERT_NE(desc.rows, nullptr);
  // The descriptor's rows are reached through a pointer to a pointer, so one dereference gives the
  // start of the packed row array.
  EXPECT_EQ(reinterpret_cast<const StationRow*>(*desc.rows)[1].wp, 3);
}

TEST_F(StationRows, LabelsCarryTheNumberAndName) {
  struct Case {
    int32_t wp;
    size_t size;
    const char* text;
  };
  const Case cases[] = {
      {3, 64, "       3: Vise"},
      {1, 64, "       1: "},  // no name
      {3, 11, "       3: "},  // cut to the buffer, still terminated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char buf[64];
    // The buffer starts without a zero byte, so the match depends on the terminator that
    // StationRowLabel writes.
    std::memset(buf, 'x', sizeof buf);
    StationRowLabel(c.wp, buf, c.size);
    EXPECT_STREQ(buf, c.text);
  }
}

TEST_F(StationRows, RebuildingKeepsOrSetsTheShownStates) {
  SetWPShown(1, true);
  SetWPShown(3, false);
  RebuildStationRows(false);
  EXPECT_TRUE(IsWPShown(1, false));
  EXPECT_FALSE(IsWPShown(3, false));
  // With both stations hidden, a rebuild that passes false must leave them so; only passing true
  // turns them all on.
  SetWPShown(1, false);
  RebuildStationRows(false);
  EXPECT_FALSE(IsWPShown(1, false));
  EXPECT_FALSE(IsWPShown(3, false));
  RebuildStationRows(true);
  EXPECT_TRUE(IsWPShown(1, false));
  EXPECT_TRUE(IsWPShown(3, false));
  EXPECT_EQ(GetStationRowCount(), 2);
}

TEST_F(StationRows, TheEyeTogglesTheStationAndRedraws) {
  RebuildStationRows(false);
  SetWPShown(1, true);
  SetWPShown(3, false);
  // The first argument is the work piece and the second its row, which differ by more than one
  // after the gap: work piece 3 is on row 1.
  ToggleStationShown(1, 0, nullptr);
  EXPECT_FALSE(IsWPShown(1, false));
  ToggleStationShown(3, 1, nullptr);
  EXPECT_TRUE(IsWPShown(3, false));
  ToggleStationShown(3, 1, nullptr);
  EXPECT_FALSE(IsWPShown(3, false));
  // Each toggle, whether it shows or hides, redraws its own row once, refreshes the window once
  // and sends one render call with -1.
  EXPECT_EQ(gDrawn.rows, (std::vector<int16_t>{0, 1, 1}));
  EXPECT_EQ(gDrawn.refreshes, 3);
  EXPECT_EQ(gDrawn.renderOps, (std::vector<int32_t>{-1, -1, -1}));
}

}  // namespace
