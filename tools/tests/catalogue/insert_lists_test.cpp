/*
 * Checks the dependent lists from which a user picks a lathe insert. Each column offers only
 * values of records that fit the texts chosen in the columns before it, and the chosen texts
 * together lead back to one record, which is then applied to the tool being edited. The lists,
 * their selection, the hooks and the tool number are shared state outside the fixture, so it sets
 * them up before each test and resets them afterwards. Most tests use seven diamond records whose
 * ids equal their place in the array.
 */
#include "tools/catalogue/insert_lists.h"

#include <cstring>
#include <vector>

#include "tools/catalogue/insert_catalogue.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/tests/catalogue/test_insert_source.h"
#include "tools/tests/tool_test_support.h"

namespace tooltest {
namespace {


// The arguments follow the diamond's column order: tip radius, size, thickness, in inches. All
// other fields are zero.
trInsertRecord Iso(double tipRad, double size, double thickness) {
  trInsertRecord r;
  std::memset(&r, 0, sizeof r);
  r.tip_rad = tipRad;
  r.size = size;
  r.thickness = thickness;
  return r;
}

// Lives outside the fixture so that the hook's lambda can count without capturing anything.
int gHolderRefreshes = 0;

class InsertLists : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    Catalogue().clear();
    SetLatheInsertSource(&AddKindRecords);
    ClearInsertLists();
    gHolderRefreshes = 0;
    InsertListHooks hooks;
    hooks.refreshHolderChoices = [](int32_t) { ++gHolderRefreshes; };
    SetInsertListHooks(hooks);
  }
  void TearDown() override {
    // Empty hooks replace the counting one, so lists built after this test no longer call it.
    SetInsertListHooks(InsertListHooks{});
    SetLatheInsertSource(nullptr);
    InsertRecordContainer::instance().clear_inserts();
    ClearInsertLists();
    SetInsertListTool(-1);
    ToolTest::TearDown();
  }
  // Tool n of a real kind, edited by the lists.
  template <class T>
  static T* MakeTool(int32_t n, int32_t type) {
    // The kind is registered first because CreateMarskTool makes the tool from its type number;
    // the cast at the end then finds a T. The result is null when creation fails.
    RegisterToolKind(ToolType(type), "", &Make<T>);
    if (CreateMarskTool(n, ToolType(type), "", nullptr) != 0) return nullptr;
    SetInsertListTool(n);
    return dynamic_cast<T*>(GetLatheTool(n));
  }
  // A diamond insert (kind 200) as tool 3, matching no record.
  QV_LatheTool* PutDiamond() {
    auto* tool = MakeTool<Diamond80>(3, 200);
    // No record has these three values, so a later change to a record's dimensions can only come
    // from the lists.
    tool->SetTipRad(0.3);
    tool->SetSize(2.0);
    tool->SetThickness(0.9);
    return tool;
  }
  // Diamond records: column 0 tip radius, 1 size, 2 thickness (inch fractions).
  static void AddDiamondRecords() {
    const trInsertRecord recs[] = {
        Iso(1.0 / 64, 0.5, 3.0 / 16),     // 0
        Iso(1.0 / 32, 0.5, 3.0 / 16),     // 1
        Iso(1.0 / 64, 0.375, 1.0 / 8),    // 2
        Iso(3.0 / 64, 0.25, 1.0 / 8),     // 3
        Iso(1.0 / 32, 0.375, 1.0 / 8),    // 4
        Iso(1.0 / 32, 0.25, 1.0 / 8),     // 5
        Iso(1.0 / 64, 15.0 / 32, 1.0 / 8),  // 6
    };
    // The id is the array index, so a test can name a record by the number beside its row.
    for (int i = 0; i < 7; ++i) Catalogue().push_back({200, double(i), recs[i]});
  }
  static std::vector<std::string> List(int32_t n) { return GetInsertList(n); }
};

// Records 0, 2 and 6 share the radius 1/64, yet the text is listed once. Their sizes 1/2, 3/8 and
// 15/32 make up the second column, sorted by value.
TEST_F(InsertLists, ColumnsListEachTextOnceInOrderOfValue) {
  PutDiamond();
  AddDiamondRecords();
  std::vector<std::u16string> wide;
  BuildFirstInsertList(&wide);
  // "1/32" sorts before "1/64" as text; the list follows the values.
  EXPECT_EQ(List(0), (std::vector<std::string>{"1/64", "1/32", "3/64"}));
  ASSERT_EQ(wide.size(), 3u);
  EXPECT_EQ(wide[1], u"1/32");
  BuildSecondInsertList("1/64");
  EXPECT_EQ(List(1), (std::vector<std::string>{"3/8", "15/32", "1/2"}));
  BuildThirdInsertList("1/64", "3/8");
  EXPECT_EQ(List(2), (std::vector<std::string>{"1/8"}));
  BuildFourthInsertList("1/64", "3/8", "1/8");
  // A diamond has nothing to choose in the fourth column, which then holds the single entry "None"
  // rather than being empty.
  EXPECT_EQ(List(3), (std::vector<std::string>{"None"}));
  // No record has this radius, so the sizes listed before are dropped and the column is left
  // empty.
  BuildSecondInsertList("9/64");
  EXPECT_TRUE(List(1).empty());
}

TEST_F(InsertLists, WithoutRecordsTheListsStayEmptyAndNothingIsApplied) {
  QV_LatheTool* tool = PutDiamond();
  InitInsertListsForType(true);
  for (int32_t n = 0; n < 4; ++n) EXPECT_TRUE(List(n).empty()) << n;
  EXPECT_EQ(GetSelectedInsertText(0), "");
  EXPECT_EQ(FindSelectedInsert(), -1);
  // The odd radius set by PutDiamond is still there: building empty lists does not write to the
  // tool.
  EXPECT_DOUBLE_EQ(tool->GetTipRad(false), 0.3);
}

TEST_F(InsertLists, SelectingARecordAppliesItToTheTool) {
  QV_LatheTool* tool = PutDiamond();
  AddDiamondRecords();
  // The lists are built around record 4 before it is selected, since its size 3/8 can only be
  // selected in a column that offers it.
  BuildInsertListsFromRecord(3, 4);
  SelectInsertInLists(4);
  EXPECT_EQ(GetSelectedInsertText(0), "1/32");
  EXPECT_EQ(GetSelectedInsertText(1), "3/8");
  EXPECT_EQ(GetSelectedInsertText(2), "1/8");
  // The three selected texts lead back to the id they came from; applying then writes that
  // record's dimensions to the tool.
  EXPECT_EQ(FindSelectedInsert(), 4);
  ApplySelectedInsert();
  EXPECT_DOUBLE_EQ(tool->GetTipRad(false), 1.0 / 32);
  EXPECT_DOUBLE_EQ(tool->GetSize(false), 0.375);
  EXPECT_DOUBLE_EQ(tool->GetThickness(false), 0.125);
}

TEST_F(InsertLists, ANewFirstColumnKeepsTheSecondValueOrTheNearest) {
  PutDiamond();
  AddDiamondRecords();
  struct Case {
    int32_t from;        // the record chosen before the pick
    const char* second;  // what list 1 selects for "1/32"
  };
  // Record 2 had 3/8, which "1/32" also offers; record 6 had 15/32, which it does not: 1/2 is
  // nearest.
  for (const Case& c : {Case{2, "3/8"}, Case{6, "1/2"}, Case{0, "1/2"}}) {
    BuildInsertListsFromRecord(3, c.from);
    // Gives the pick a known starting size: the second column's selection before the pick is what
    // has to be kept or approached.
    SelectInsertInLists(c.from);
    ASSERT_EQ(FindSelectedInsert(), c.from);
    // Row numbers, one per column. Only the picked column's row counts here: the second entry is
    // 0, which would be 1/4, yet 3/8 or 1/2 ends up selected.
    const int32_t picks[4] = {1, 0, 0, 0};  // "1/32"
    OnInsertColumnPicked(0, picks);
    EXPECT_EQ(GetSelectedInsertText(0), "1/32");
    EXPECT_EQ(List(1), (std::vector<std::string>{"1/4", "3/8", "1/2"}));
    // From 15/32 the distance to 1/2 is 1/32 and to 3/8 is 3/32, so 1/2 wins. Record 0 already had
    // 1/2 and keeps it.
    EXPECT_EQ(GetSelectedInsertText(1), c.second) << "from record " << c.from;
  }
  EXPECT_GT(gHolderRefreshes, 0);
}

TEST_F(InsertLists, SelectionOutsideAListReadsEmpty) {
  PutDiamond();
  AddDiamondRecords();
  BuildFirstInsertList();
  SelectInsertText(0, "3/64");
  EXPECT_EQ(GetInsertListSelection(0), 2);
  // A text the column does not hold selects its first row instead of keeping row 2.
  SelectInsertText(0, "7/64");
  EXPECT_EQ(GetInsertListSelection(0), 0);
  // Row 9 lies past the end of the fourth column, and column 7 below does not exist; both read as
  // an empty text.
  const int32_t picks[4] = {0, 0, 0, 9};
  OnInsertColumnPicked(3, picks);
  EXPECT_EQ(GetSelectedInsertText(3), "");
  EXPECT_EQ(GetSelectedInsertText(7), "");
}

TEST_F(InsertLists, GrooveColumnsFollowTheFullRadius) {
  auto* tool = MakeTool<QV_GrooveLT>(4, 210);
  ASSERT_NE(tool, nullptr);
  tool->SetUseFullRad(true);
  trInsertRecord full = Iso(1.0 / 16, 0.5, 0.1);
  full.tip_width = 1.0 / 8;  // twice the radius: listed by width
  trInsertRecord narrow = Iso(1.0 / 32, 0.5, 0.1);
  narrow.tip_width = 1.0 / 8;
  const InsertColumnValue a = GetInsertFirstText(tool, full);
  EXPECT_STREQ(a.text, "1/8");
  // With full radius on, a record whose width is not twice its radius gets a blank text, and its
  // value is the difference: 1/8 - 2 * 1/32 = 1/16.
  const InsertColumnValue b = GetInsertFirstText(tool, narrow);
  EXPECT_STREQ(b.text, " ");
  EXPECT_NEAR(b.value, 1.0 / 8 - 1.0 / 16, 1e-12);
  EXPECT_STREQ(GetInsertSecondText(tool, narrow).text, " ");
  tool->SetUseFullRad(false);
  EXPECT_STREQ(GetInsertFirstText(tool, narrow).text, "1/8");
  Catalogue().push_back({210, 10000, narrow});
  Catalogue().push_back({210, 10001, full});
  tool->SetUseFullRad(true);
  BuildFirstInsertList();
  // Both records are in the catalogue, but the blank text of the narrow one is not listed as a
  // choice.
  EXPECT_EQ(List(0), (std::vector<std::string>{"1/8"}));
}

TEST_F(InsertLists, ColumnSettersByKind) {
  // A rectangle insert without a catalogue index takes the second column as its length.
  auto* rect = MakeTool<QV_RectangleLLT>(5, 209);
  ASSERT_NE(rect, nullptr);
  const double size = rect->GetSize(false);
  SetLatheToolColumnValue(1, 0.75);
  EXPECT_DOUBLE_EQ(rect->GetLen(false), 0.75);
  EXPECT_DOUBLE_EQ(rect->GetSize(false), size);
  double v = -1;
  GetLatheToolColumnValue(1, &v);
  EXPECT_DOUBLE_EQ(v, 0.75);
  // The -1 put in beforehand shows that the call leaves the output untouched for a column without
  // a value.
  v = -1;
  GetLatheToolColumnValue(3, &v);
  EXPECT_EQ(v, -1);  // no fourth column value

  // A cut-off insert: column 0 is its size, with the tip width at 0.8 of it.
  auto* cut = MakeTool<QV_CutOffLT>(6, 211);
  ASSERT_NE(cut, nullptr);
  SetLatheToolColumnValue(0, 0.25);
  EXPECT_DOUBLE_EQ(cut->GetSize(false), 0.25);
  // 0.25 * 0.8 = 0.2.
  EXPECT_DOUBLE_EQ(cut->GetTipWidth(false), 0.2);
  SetLatheToolColumnValue(2, 5.0);
  EXPECT_DOUBLE_EQ(cut->GetFaceAngle(), 5.0);

  // A groove insert: a new width keeps the far side of the tip where it was.
  auto* groove = MakeTool<QV_GrooveLT>(7, 210);
  ASSERT_NE(groove, nullptr);
  // Tip width plus tip offset gives the far side. Setting the width to 0.1 must therefore move the
  // offset by the opposite amount to keep this sum.
  const double edge = groove->GetTipWidth(false) + groove->GetTipOffset(false);
  SetLatheToolColumnValue(0, 0.1);
  EXPECT_DOUBLE_EQ(groove->GetTipWidth(false), 0.1);
  EXPECT_NEAR(groove->GetTipWidth(false) + groove->GetTipOffset(false), edge, 1e-12);
}

TEST_F(InsertLists, RecordsApplyInMillimetresToMetricTools) {
  auto* tool = MakeTool<Diamond80>(3, 200);
  ASSERT_NE(tool, nullptr);
  tool->SetUnits(kToolMM);
  Catalogue().push_back({200, 0, Iso(1.0 / 32, 0.5, 0.25)});
  // No list is built in this test, so the records of kind 200 are loaded by hand before record 0
  // is applied by its id.
  LoadLatheInserts(200);
  ApplyInsertRecordToTool(0, tool);
  // The plain conversion, 0.79375 mm: applying a record does not round the radius to the standard
  // 0.8.
  EXPECT_NEAR(tool->GetTipRad(false), 25.4 / 32, 1e-9);
  EXPECT_NEAR(tool->GetSize(false), 12.7, 1e-9);
  EXPECT_NEAR(tool->GetThickness(false), 6.35, 1e-9);
}

}  // namespace
}  // namespace tooltest
