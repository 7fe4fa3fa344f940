// The memo a row writes into its line or circle when the row is given the entity, read back
// through the record codecs, and the cells of a row input filled from numbers.
#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/tests/geo_fixture.h"
#include "geometry/workgroups.h"
#include "ui/spreadsheet/row_solve.h"
#include "ui/spreadsheet/row_solver_state.h"
#include "ui/spreadsheet/spread_memo.h"
#include "ui/tests/spreadsheet/sheet_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace sheettest;

class SpreadMemoTest : public SheetFixture<geotest::GeoTest> {
 public:
  void SetUp() override {
    SheetFixture<geotest::GeoTest>::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    GetGeoSelectList().Clear(false);
    SetSheetLinkMode(false);
  }
  void TearDown() override {
    SetSheetLink(nullptr);
    SetSheetWindowActiveQuery(nullptr);
    SetSheetLinkMode(false);
    GetGeoSelectList().Clear(false);
    SheetFixture<geotest::GeoTest>::TearDown();
  }
  GeoRef Line() { return MakeGeoRef(geotest::NewTestLine(wg_, 0, 0, 4, 0), kGeoLine); }
  GeoRef Circle() {
    trCircle c{};
    c.radius = 1;
    c.start[0] = 1;
    c.end[1] = 1;
    c.dir = 1;
    c.join1 = c.join2 = kNoGeoRef;
    for (GeoRef& g : c.cref) g = kNoGeoRef;
    return MakeGeoRef(CreateCircle(wg_, c, false), kGeoCircle);
  }
  // An entity of the workgroup marked as made by the sheet, as every entity is while it has rows.
  static void Born(const GeoRef& ref) {
    SpreadMemo m;
    ASSERT_TRUE(GetEntityMemo(ref, m));
    m.bornStatus = ref.type == kGeoLine ? eGEline : eGEcw;
    ASSERT_TRUE(PutEntityMemo(ref, m));
  }
  int16_t wg_ = -1;
};

TEST_F(SpreadMemoTest, RowGivenItsEntityWritesTheMemo) {
  struct Case {
    const char* name;
    int16_t row;
    int32_t type;
    bool line;
    std::array<const char*, 6> cells;
    int32_t born;
    double angle, valueA, lptv, epth, eptv;
    uint8_t mask;
  } cases[] = {
      {"line row 0", 0, eSprLine, true, {"4", "0", nullptr, nullptr, "0", "0"}, eGE1line, -1, 0, 0, 4, 0, 32 + 16 + 2 + 1},
      {"line row 2 by angle", 2, eSprLine, true, {nullptr, nullptr, "135", "2.5", "1", nullptr}, eGEline, 135, 1, -1, -1, -1,
       8 + 4 + 2},
      {"chamfer", 1, eSprCham, true, {nullptr, nullptr, nullptr, "0.5", nullptr, nullptr}, eGEcham, -1, 0.5, -1, -1, -1, 4},
      {"chamfer row 0", 0, eSprCham, true, {nullptr, nullptr, nullptr, "0.75", nullptr, nullptr}, eGE1cham, -1, 0.75, -1,
       -1, -1, 4},
      {"fillet", 3, eSprFillet, false, {nullptr, nullptr, "1.5", nullptr, nullptr, nullptr}, eGEfill, 0, 0, 0, -1, -1, 8},
      {"cw arc", 2, eSprCWArc, false, {"6", "2", "-2", nullptr, nullptr, nullptr}, eGEcw, 0, 0, 0, 6, 2, 32 + 16 + 8},
      {"ccw arc row 0", 0, eSprCCWArc, false, {"1", "1", "1", nullptr, "0", "1"}, eGE1ccw, 0, 0, 0, 1, 1, 32 + 16 + 8 + 2 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GeoRef ref = c.line ? Line() : Circle();
    Born(ref);
    // Values a row leaves empty keep what the memo held: -1 marks them.
    SpreadMemo m0;
    ASSERT_TRUE(GetEntityMemo(ref, m0));
    if (c.line) {
      m0.angle = m0.valueA = m0.lptv = -1;
    }
    m0.epth = m0.eptv = -1;
    m0.entryOrder = 9;
    m0.swdbIndex = 4;
    ASSERT_TRUE(PutEntityMemo(ref, m0));

    Row(c.row, c.type, c.cells);
    SetSpreadRowSectMode(c.row, eRIGHT);
    SetSpreadRowEntity(ref, c.row);
    SpreadMemo m;
    ASSERT_TRUE(GetEntityMemo(ref, m));
    EXPECT_EQ(m.bornStatus, c.born);
    EXPECT_EQ(m.typedMask, c.mask);
    EXPECT_EQ(m.row, c.row);
    EXPECT_EQ(m.swdbIndex, -1);
    EXPECT_EQ(m.entryOrder, 0);
    EXPECT_EQ(m.sectMode, eRIGHT);
    EXPECT_DOUBLE_EQ(m.epth, c.epth);
    EXPECT_DOUBLE_EQ(m.eptv, c.eptv);
    if (c.line) {
      EXPECT_DOUBLE_EQ(m.angle, c.angle);
      EXPECT_DOUBLE_EQ(m.valueA, c.valueA);
      EXPECT_DOUBLE_EQ(m.lptv, c.lptv);
    }
    EXPECT_EQ(GetSpreadRowFeatRef(c.row), ref);
    ClearSpreadSheet();
  }
}

TEST_F(SpreadMemoTest, CadBytesAndOtherKindsAreLeftAlone) {
  // A CAD line given to a fillet row keeps its construction bytes.
  const GeoRef line = Line();
  trLine before{};
  ASSERT_TRUE(GetLineRecord(line.slot, false, before));
  Row(1, eSprFillet, {nullptr, nullptr, "1", nullptr, nullptr, nullptr});
  EXPECT_EQ(WriteSpreadMemo(line, 1), -101);
  trLine after{};
  ASSERT_TRUE(GetLineRecord(line.slot, false, after));
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  const GeoRef point = MakeGeoRef(geotest::NewTestPoint(wg_, 1, 1), kGeoPoint);
  EXPECT_EQ(WriteSpreadMemo(point, 1), -101);
  EXPECT_EQ(WriteSpreadMemo(GeoRef{999, kGeoLine}, 1), -101);
}

TEST_F(SpreadMemoTest, SolvedRowsCarryTheirMemo) {
  // Rows solved by the sheet: each line made is given its row, so its memo names the row.
  ResetSolverState();
  ResetRecentRings();
  SetSpreadZ(0);
  InstallSpreadSheetLink();
  SetSheetLinkMode(true);
  // Typed in the sheet in front: the lines stay the sheet's while they are joined.
  SetSheetWindowActiveQuery([] { return true; });
  Row(0, eSprLine, {"4", "0", nullptr, nullptr, "0", "0"});
  Rows(2);
  SetSpreadCurrentRow(1);
  int32_t fs = featStateNone;
  GetRowFeatureState(&fs, eSprLine, 0);
  ASSERT_EQ(SpreadSolveRow(SpreadCellFillCode(0), fs, true, true, false, 1), 0);
  Row(1, eSprLine, {nullptr, nullptr, "90", "3", nullptr, nullptr}, ePt_RS);
  Rows(3);
  SetSpreadCurrentRow(2);
  GetRowFeatureState(&fs, eSprLine, 1);
  ASSERT_EQ(SpreadSolveRow(SpreadCellFillCode(1), fs, true, true, true, 2), 0);
  for (int16_t r = 0; r < 2; ++r) {
    SpreadMemo m;
    ASSERT_TRUE(GetEntityMemo(GetSpreadRowEntity(r), m)) << r;
    EXPECT_EQ(m.row, r);
    EXPECT_EQ(m.bornStatus, r == 0 ? eGE1line : eGEline);
    EXPECT_EQ(m.typedMask, SpreadTypedCellMask(r));
  }
}

TEST_F(SpreadMemoTest, InputCellTakesTheFormattedValue) {
  SpreadRowInput in;
  SetSpreadInputCell(1, 2.5, in);
  SetSpreadInputCell(3, -90, in);
  EXPECT_STREQ(in.cells[1], "2.5");
  EXPECT_STREQ(in.cells[3], "-90");
  // A number wider than 15 characters keeps every digit: a cut text would be another number.
  SetSpreadInputCell(6, 1234567890.123456, in);
  char whole[256];
  FormatSpreadVValue(1234567890.123456, whole, 6);
  ASSERT_GT(std::strlen(whole), 15u);
  EXPECT_STREQ(in.cells[6], whole);
  // Other field numbers change nothing.
  const SpreadRowInput kept = in;
  SetSpreadInputCell(0, 7, in);
  SetSpreadInputCell(7, 7, in);
  EXPECT_EQ(std::memcmp(in.cells, kept.cells, sizeof in.cells), 0);
}

}  // namespace
