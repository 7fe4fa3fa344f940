// Choosing the cutting-data row of an alloy for a process and its tool, over a small database
// written by the test: kind, hardness, tool material, diameter and depth rounds.
#include "tools/material/cutting_data_select.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "services/res_access.h"
#include "tools/material/material_db.h"
#include "tools/tests/material/material_test_home.h"

namespace fs = std::filesystem;

namespace {

// One row as the tests spell it, meant for brace lists such as {3, "200", 1, 0.1, 0.5}. The depth
// comes before the diameter, so swapping the last two numbers still compiles but describes another
// row.
struct R {
  int kind;
  const char* hardness;
  int tool;
  double depth, diameter;
  const char* label = "";
};

// Turns the numbers into the fixed-width text fields of a database row. The row starts zeroed, so
// bytes that no field writes are equal in two rows and a whole-row memcmp means something.
CuttingDataRow Row(const R& r) {
  CuttingDataRow out{};
  char buf[8];
  // The width of two gives kind 3 as " 3" and kind 11 as "11", so a one-digit kind has its digit
  // in kind[1].
  std::snprintf(buf, sizeof buf, "%2d", r.kind);
  SetFieldText(out.kind, 3, buf);
  SetFieldText(out.hardness, 12, r.hardness);
  SetFieldText(out.label2, 10, r.label);
  std::snprintf(buf, sizeof buf, "%2d", r.tool);
  SetFieldText(out.toolMaterial, 3, buf);
  FormatFixedNumber(r.depth, out.depth, 8);
  FormatFixedNumber(r.diameter, out.diameter, 7);
  // Speed and chip load are the same in each row, so they can't explain why one row was chosen
  // over another.
  FormatFixedNumber(500, out.speed, 5);
  FormatFixedNumber(0.002, out.chipLoad, 6);
  return out;
}

// A global because the alert hook is a plain function without a context argument. SetUp sets it
// back to 0.
int gAlerts = 0;
void CountAlert() { ++gAlerts; }
// What the low-memory hook freed when asked during the alert.
int32_t gPurgedDuringAlert = -1;
// Asks for memory at the worst moment, in the middle of a choice, and keeps the answer for the
// test to look at afterwards.
void PurgeAlert() {
  ++gAlerts;
  gPurgedDuringAlert = PurgeMaterialLists(nullptr);
}

// Gives each test a new database holding two families, with the alert hook counting. Tests add
// their alloys through Alloy() and ask through Choose().
class CuttingDataSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_.Open("kvcds");
    // A fatal assertion inside Open() returns from Open() alone, so SetUp has to look for it
    // before it goes on.
    ASSERT_FALSE(HasFatalFailure());
    dir_ = home_.dir();
    ASSERT_TRUE(OpenMaterialDB());
    steel_ = AddFamily("Steel");
    aluminium_ = AddFamily("Aluminium");
    ASSERT_GE(steel_, 0);
    ASSERT_GE(aluminium_, 0);
    // Families are kept sorted by name: Steel goes in at 0, then Aluminium takes 0 and pushes
    // Steel to 1. The indexes returned by AddFamily are therefore looked up again.
    steel_ = FindFamily("Steel");
    aluminium_ = FindFamily("Aluminium");
    gAlerts = 0;
    SetCuttingDataAlertHook(CountAlert);
  }
  void TearDown() override {
    // The hook goes first, then the database, which writes to its folder when it closes, and the
    // folder last.
    SetCuttingDataAlertHook(nullptr);
    CloseMaterialDB();
    home_.Close();
  }
  // An alloy of the steel family holding the rows.
  int16_t Alloy(const std::string& name, const std::vector<R>& rows) {
    const int16_t a = AddAlloy(steel_, name);
    EXPECT_GE(a, 0);
    const int16_t at = FindAlloy(steel_, name);
    // Rows are stored in sorted order, by kind and then hardness among others, so the row indexes
    // a test expects can differ from the order of its list. EXPECT is used because ASSERT can't
    // stand in a function that returns a value.
    for (const R& r : rows) EXPECT_GE(AddCuttingDataRow(steel_, at, Row(r), ""), 0);
    return at;
  }
  // The chosen row, as the row read back.
  CuttingDataRow Choose(const CuttingDataQuery& q, int16_t alloy, const char* hardness, int16_t* index = nullptr) {
    // The buffer works both ways: it carries the wanted hardness in and the chosen row out. When
    // no row is chosen it still holds just the hardness.
    CuttingDataRow buffer{};
    SetFieldText(buffer.hardness, 12, hardness);
    const int16_t i = SelectBestCuttingDataRow(q, steel_, alloy, &buffer);
    if (index) *index = i;
    return buffer;
  }
  // A query for kind 3, the starting point of the tests. Those that need another kind or a depth
  // round change the fields afterwards.
  static CuttingDataQuery Contour(int32_t material, double diameter) {
    CuttingDataQuery q;
    q.wantedKind = 3;
    q.toolMaterial = material;
    q.toolDiameter = diameter;
    return q;
  }

  materialtest::TestHome home_;
  std::string dir_;
  // The value -1 matches no family until SetUp has found the real indexes.
  int16_t steel_ = -1, aluminium_ = -1;
};

// atoi skips the leading blank of " 5", so one-digit and two-digit numbers read alike.
int Material(const CuttingDataRow& r) { return std::atoi(FieldText(r.toolMaterial, 3).c_str()); }
int Kind(const CuttingDataRow& r) { return std::atoi(FieldText(r.kind, 3).c_str()); }
double Diameter(const CuttingDataRow& r) { return FixedNumberValue(r.diameter, 7); }
double Depth(const CuttingDataRow& r) { return FixedNumberValue(r.depth, 8); }
std::string Hardness(const CuttingDataRow& r) { return FieldText(r.hardness, 12); }

TEST(CuttingDataKinds, WantedKindByPartProcessAndTool) {
  struct Case {
    bool lathe;
    int32_t process, tool;
    int32_t kind;  // -1: unsuitable
    bool quiet;
  } cases[] = {
      {true, 0, 3, 9, false},    {true, 0, 11, 10, false},  {true, 0, 15, -1, false},
      {true, 1, 10, 10, false},  {true, 1, 14, 9, false},   {true, 1, 16, -1, true},
      {true, 2, 7, 11, false},   {true, 2, 15, -1, false},  {true, 3, 6, 2, false},
      {true, 3, 16, 0, false},   {true, 3, 17, 8, false},   {true, 3, 12, 6, false},
      {true, 3, 13, 7, false},   {true, 3, 18, -1, false},  {true, 3, 4, -1, false},
      {true, 4, 1, 255, false},  {false, 0, 19, 2, false},  {false, 0, 9, 0, false},
      {false, 0, 10, 8, false},  {false, 0, 20, -1, false}, {false, 1, 5, 3, false},
      {false, 3, 14, 5, false},  {false, 1, 6, -1, false},  {false, 2, 13, 4, false},
      {false, 2, 3, 5, false},   {false, 2, 7, -1, false},  {false, 4, 99, 3, false},
      {false, 7, 1, 255, false},
  };
  for (const Case& c : cases) {
    // Both results start at values that most cases don't expect, so an output left unwritten shows
    // up as a failure.
    int32_t kind = 0;
    bool quiet = true;
    const bool suits = WantedRowKind(c.lathe, c.process, c.tool, &kind, &quiet);
    const std::string what = std::string(c.lathe ? "lathe" : "mill") + " process " + std::to_string(c.process) +
                             " tool " + std::to_string(c.tool);
    // The return value alone tells whether the tool suits. The kind can't: 255 also comes with a
    // true result, as for lathe process 4 with tool 1.
    EXPECT_EQ(suits, c.kind >= 0) << what;
    EXPECT_EQ(kind, c.kind >= 0 ? c.kind : 255) << what;
    EXPECT_EQ(quiet, c.quiet) << what;
  }
}

TEST_F(CuttingDataSelectTest, ToolMaterialFallsBackToItsGroup) {
  // The three rows differ in tool material alone, so nothing else can decide. Material 4 has no
  // row of its own and takes the row of 5.
  const int16_t mixed = Alloy("1018", {{3, "200", 1, 0.1, 0.5}, {3, "200", 2, 0.1, 0.5}, {3, "200", 5, 0.1, 0.5}});
  EXPECT_EQ(Material(Choose(Contour(4, 0.5), mixed, "200")), 5);  // carbide tool, carbide rows
  EXPECT_EQ(Material(Choose(Contour(2, 0.5), mixed, "200")), 2);  // its own
  // A high-speed tool with carbide rows alone takes both of them: the closer diameter wins.
  const int16_t carbide = Alloy("4140", {{3, "200", 3, 0.1, 0.25}, {3, "200", 5, 0.1, 0.5}});
  EXPECT_EQ(Material(Choose(Contour(2, 0.5), carbide, "200")), 5);
  EXPECT_EQ(Material(Choose(Contour(2, 0.25), carbide, "200")), 3);
  // A tool of material 8 keeps every row of the hardness.
  const int16_t all = Alloy("1045", {{3, "200", 1, 0.1, 0.25}, {3, "200", 3, 0.1, 0.75}});
  EXPECT_EQ(Material(Choose(Contour(8, 0.75), all, "200")), 3);
  EXPECT_EQ(Material(Choose(Contour(8, 0.25), all, "200")), 1);
}

TEST_F(CuttingDataSelectTest, HardnessTakesTheNextGreaterElseTheGreatest) {
  // The row of hardness 200 is of kind 4. The kind is settled first, so an exact hardness under
  // another kind doesn't count and 200 moves up to 250.
  const int16_t both = Alloy("A2", {{3, "150", 1, 0.1, 0.5}, {3, "250", 1, 0.1, 0.5}, {4, "200", 1, 0.1, 0.5}});
  EXPECT_EQ(Hardness(Choose(Contour(1, 0.5), both, "200")), "250");
  EXPECT_EQ(Hardness(Choose(Contour(1, 0.5), both, "150")), "150");
  // Nothing reaches 200 here, so the greatest of 150 and 120 is taken.
  const int16_t low = Alloy("D2", {{3, "150", 1, 0.1, 0.5}, {3, "120", 1, 0.1, 0.5}});
  EXPECT_EQ(Hardness(Choose(Contour(1, 0.5), low, "200")), "150");
}

TEST_F(CuttingDataSelectTest, AMissingKindTakesTheNextGreaterKindOrTheLastRow) {
  // Sorted, the rows lie as kind 3 "300", kind 5 "100", kind 5 "300". Kind 4 is missing and moves
  // on to kind 5, whose first row is index 1.
  const int16_t a = Alloy("O1", {{3, "300", 1, 0.1, 0.5}, {5, "300", 2, 0.1, 0.5}, {5, "100", 7, 0.1, 0.5}});
  CuttingDataQuery pocket = Contour(1, 0.5);
  pocket.wantedKind = 4;
  int16_t index = -1;
  const CuttingDataRow r = Choose(pocket, a, "300", &index);
  EXPECT_EQ(Kind(r), 5);
  EXPECT_EQ(Hardness(r), "100");  // the first of kind 5, hardness not looked at
  EXPECT_EQ(index, 1);
  CuttingDataQuery thread = Contour(1, 0.5);
  // No kind is 11 or greater, so the last row, index 2, is taken. Neither fallback raises an
  // alert.
  thread.wantedKind = 11;
  EXPECT_EQ(Choose(thread, a, "300", &index).kind[1], '5');
  EXPECT_EQ(index, 2);
  EXPECT_EQ(gAlerts, 0);
}

TEST_F(CuttingDataSelectTest, DiameterRoundKeepsTheFirstOfEqualDistances) {
  // 0.375 and 0.625 both lie exactly 0.125 from the tool's 0.5, so the row met first stays.
  const int16_t a = Alloy("S7", {{3, "200", 1, 0.1, 0.375, "a"}, {3, "200", 1, 0.1, 0.625, "b"},
                                  {3, "200", 1, 0.1, 0.625, "c"}});
  EXPECT_DOUBLE_EQ(Diameter(Choose(Contour(1, 0.5), a, "200")), 0.375);
  // Kinds that ignore the diameter take their first row whatever the tool.
  const int16_t face = Alloy("H13", {{5, "200", 1, 0.1, 0.25}, {5, "200", 1, 0.1, 1.0}});
  // The second row fits the tool of 1.0 exactly, yet kind 5 doesn't compare diameters and gives
  // the first, 0.25.
  CuttingDataQuery q = Contour(1, 1.0);
  q.wantedKind = 5;
  EXPECT_DOUBLE_EQ(Diameter(Choose(q, face, "200")), 0.25);
}

TEST_F(CuttingDataSelectTest, AContourWithoutAnEarlierOneComparesDepthWithTheRowsDiameter) {
  const int16_t a = Alloy("P20", {{3, "200", 1, 0.25, 0.5}, {3, "200", 1, 0.5, 0.5}, {3, "200", 1, 1.0, 0.5}});
  CuttingDataQuery q = Contour(1, 0.5);
  // Each row's depth is held against its own diameter, 0.5 in all three, so the row of depth 0.5
  // matches exactly. The compareDepth value isn't needed until the next mode.
  q.depth = CuttingDataQuery::Depth::kAgainstRowDiameter;
  q.depthKindA = q.depthKindB = 3;
  EXPECT_DOUBLE_EQ(Depth(Choose(q, a, "200")), 0.5);
  q.depth = CuttingDataQuery::Depth::kAgainst;
  q.compareDepth = 0.9;
  EXPECT_DOUBLE_EQ(Depth(Choose(q, a, "200")), 1.0);
  // Row depths are in inches and scaled by the unit: 0.25 becomes 6.35, close to 6.0. Unscaled,
  // 6.0 would be nearest to the depth 1.0.
  q.unit = 25.4;  // a metric part compares millimetres
  q.compareDepth = 6.0;
  EXPECT_DOUBLE_EQ(Depth(Choose(q, a, "200")), 0.25);
}

TEST_F(CuttingDataSelectTest, AnUnsuitableToolAlertsOnceAndTakesTheFirstRow) {
  // The second row fits the query in every field, which shows that an unsuitable tool skips the
  // comparison and takes index 0.
  const int16_t a = Alloy("M2", {{2, "200", 1, 0.1, 0.5}, {3, "200", 1, 0.1, 0.5}});
  CuttingDataQuery q = Contour(1, 0.5);
  q.toolUnsuitable = true;
  int16_t index = -1;
  Choose(q, a, "200", &index);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(gAlerts, 1);
  q.toolUnsuitable = false;
  // This flag leads to the first row as well, but without an alert, so the count stays at 1.
  q.anyKindGreater = true;
  Choose(q, a, "200", &index);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(gAlerts, 1);
}

TEST_F(CuttingDataSelectTest, NoListIsPurgedWhileARowIsChosen) {
  const int16_t a = Alloy("M3", {{2, "200", 1, 0.1, 0.5}, {3, "200", 1, 0.1, 0.5}});
  // Written and opened again, the lists are loaded unchanged: the hook may free them.
  CloseMaterialDB();
  ASSERT_TRUE(OpenMaterialDB());
  // Opening the database again may not be assumed to keep an index taken earlier, so the family is
  // found by name.
  steel_ = FindFamily("Steel");
  ASSERT_EQ(CountRows(steel_, a), 2);
  EXPECT_GT(PurgeMaterialLists(nullptr), 0);
  ASSERT_EQ(CountRows(steel_, a), 2);  // read back in
  SetCuttingDataAlertHook(PurgeAlert);
  CuttingDataQuery q = Contour(1, 0.5);
  q.toolUnsuitable = true;
  int16_t index = -1;
  Choose(q, a, "200", &index);
  EXPECT_EQ(gAlerts, 1);
  // The value started at -1, so 0 proves both that the hook ran and that it could free nothing
  // while the choice held its lists.
  EXPECT_EQ(gPurgedDuringAlert, 0);
  EXPECT_EQ(index, 0);
  // The hold ends with the choice: the same request now frees lists again.
  EXPECT_GT(PurgeMaterialLists(nullptr), 0);
}

TEST_F(CuttingDataSelectTest, NoRowsNoChoiceAndTheBufferIsKept) {
  const int16_t empty = Alloy("Empty", {});
  // Filled with recognisable values, so that any write to the buffer would show in the comparison
  // below.
  CuttingDataRow buffer = Row({7, "keep", 4, 0.1, 0.2});
  const CuttingDataRow before = buffer;
  EXPECT_EQ(SelectBestCuttingDataRow(Contour(1, 0.5), steel_, empty, &buffer), -1);
  EXPECT_EQ(std::memcmp(&buffer, &before, sizeof buffer), 0);
  EXPECT_EQ(FindRowByHardness(steel_, empty, "200"), -1);
  // An alloy index that doesn't exist answers like an alloy without rows.
  EXPECT_EQ(FindRowByHardness(steel_, 99, "200"), -1);
}

TEST_F(CuttingDataSelectTest, HardnessLookUpWithoutAProcess) {
  const int16_t a = Alloy("W1", {{3, "150", 1, 0.1, 0.5}, {3, "200", 1, 0.1, 0.5}, {3, "250", 1, 0.1, 0.5}});
  const struct {
    const char* hardness;
    // This look-up goes down where the selection goes up: 180 gives the row of 150 although 200 is
    // nearer. Below the lowest hardness it gives row 0.
    int16_t row;
  } cases[] = {{"200", 1}, {"180", 0}, {"100", 0}, {"300", 2}, {"250", 2}};
  for (const auto& c : cases) EXPECT_EQ(FindRowByHardness(steel_, a, c.hardness), c.row) << c.hardness;

  // Starting at 0, a valid index, lets the checks below see that -1 is really written.
  int16_t f = 0, al = 0, row = 0;
  CuttingDataRow buffer{};
  SetFieldText(buffer.hardness, 12, "210");
  EXPECT_TRUE(FindMaterialRow(&f, &al, &row, "STEEL", "w1", &buffer));
  EXPECT_EQ(f, steel_);
  EXPECT_EQ(al, a);
  EXPECT_EQ(row, 1);
  // The names are resolved from the outside in: the family found is still reported, and the alloy
  // and row are -1.
  EXPECT_FALSE(FindMaterialRow(&f, &al, &row, "Steel", "gone", &buffer));
  EXPECT_EQ(f, steel_);
  EXPECT_EQ(al, -1);
  EXPECT_EQ(row, -1);
  EXPECT_FALSE(FindMaterialRow(&f, &al, &row, "Brass", "W1", &buffer));
  EXPECT_EQ(f, -1);
}

}  // namespace
