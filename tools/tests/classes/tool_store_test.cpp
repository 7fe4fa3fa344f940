/*
 * Checks the tool table: finding free slots, looking tools up by number, the last tool used and
 * the defaults behind it, the fit to the machine, and the making of new tools. A tool number
 * refers to a cell slot, and CreateMarskTool fills a fresh slot and points the number at it
 * instead of overwriting the old cell. Old cells from an earlier step stay readable until
 * CommitCellReleases, so tests call it to end a step. The tests of failing calls check that table,
 * cells and notices are left as they were.
 */
#include <gtest/gtest.h>

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace tooltest;

class ToolStoreTest : public ToolTest {};
class CreateTool : public ToolPartTest {};

TEST_F(ToolStoreTest, FindFreeToolSlotTakesTheLowestGap) {
  EXPECT_EQ(FindFreeToolSlot(), 0);
  for (int32_t s : {0, 1, 3}) PutToolAtSlot(s, std::make_shared<FlatEndMill>());
  // Slots 0, 1 and 3 are taken, so 2 is the lowest gap; with all slots taken the answer below is
  // -1.
  EXPECT_EQ(FindFreeToolSlot(), 2);
  ClearPartTools();
  for (int32_t s = 0; s < kToolSlots; ++s) PutToolAtSlot(s, std::make_shared<TestDrill>());
  EXPECT_EQ(FindFreeToolSlot(), -1);
}

TEST_F(ToolStoreTest, LookupsOfNumbersWithoutAToolAnswerNothing) {
  Place<FlatEndMill>(3);
  EXPECT_NE(GetTool(3), nullptr);
  EXPECT_NE(GetMillTool(3), nullptr);
  EXPECT_EQ(GetLatheTool(3), nullptr);
  EXPECT_EQ(GetToolClass(3), kMillClass);
  // Status 0 is enough to make the number read as having no tool; nothing has been removed from
  // its cell here.
  SetToolStatus(3, 0);
  EXPECT_EQ(GetTool(3), nullptr);
  EXPECT_EQ(GetMillTool(3), nullptr);
  EXPECT_EQ(GetToolClass(3), kNoToolClass);
  // Numbers from plug-ins outside the table never read outside it.
  for (int32_t n : {-1, -100000, 1000, 1 << 30}) {
    EXPECT_EQ(GetTool(n), nullptr) << n;
    EXPECT_EQ(GetMillTool(n), nullptr) << n;
    EXPECT_EQ(GetLatheTool(n), nullptr) << n;
    EXPECT_EQ(GetToolClass(n), kNoToolClass) << n;
  }
}

TEST_F(ToolStoreTest, RemovingAndTheNonCuttingTest) {
  Place<TestMillForm>(2);
  Place<FlatEndMill>(3);
  EXPECT_TRUE(IsNonCuttingToolAtSlot(GetToolCellIndex(2)));
  EXPECT_FALSE(IsNonCuttingToolAtSlot(GetToolCellIndex(3)));
  // This test puts no tool in slot 500, and a slot without a tool counts as non-cutting as well.
  EXPECT_TRUE(IsNonCuttingToolAtSlot(500));
  EXPECT_EQ(RemoveToolAtSlot(GetToolCellIndex(3)), 1);
  // The result tells whether a tool was removed, so a second removal of the same slot gives 0 and
  // does no harm.
  EXPECT_EQ(RemoveToolAtSlot(GetToolCellIndex(3)), 0);
  EXPECT_EQ(GetTool(3), nullptr);
  EXPECT_EQ(GetLoadedTool(0), nullptr);
}

TEST_F(ToolStoreTest, TheLastToolUsedAndTheDefaults) {
  EXPECT_EQ(GetLastUsedTool(), nullptr);  // no defaults loaded
  auto millInch = std::make_shared<FlatEndMill>();
  auto millMetric = std::make_shared<FlatEndMill>();
  auto latheInch = std::make_shared<Diamond80>();
  // The flags choose lathe or mill and inch or metric; GetLastUsedTool falls back to the default
  // that fits the part when no last tool can be used.
  SetDefaultTool(false, true, millInch);
  SetDefaultTool(false, false, millMetric);
  SetDefaultTool(true, true, latheInch);
  EXPECT_EQ(GetLastUsedTool(), millInch.get());
  SetPart(true, false);
  EXPECT_EQ(GetLastUsedTool(), millMetric.get());
  SetPart(true, true);
  // A lathe tool as the last one used in a mill part gives the mill default.
  Diamond80* lathe = Place<Diamond80>(4);
  SetLastUsedToolNumber(4);
  EXPECT_EQ(GetLastUsedSlot(), GetToolCellIndex(4));
  EXPECT_EQ(GetLastUsedTool(), millInch.get());
  InstallTestMachine();
  // The stored last slot has not changed, but in a lathe part the lathe tool there now fits, so it
  // is returned instead of the mill default.
  Machine().lathe = true;
  EXPECT_EQ(GetLastUsedTool(), lathe);
  EXPECT_EQ(GetLastUsedToolType(1), 200);
  SetLastUsedToolNumber(77);  // no such tool: unchanged
  EXPECT_EQ(GetLastUsedSlot(), GetToolCellIndex(4));
  // Clearing the part's tools also forgets the last slot and drops the defaults, so a test that
  // needs a default afterwards has to set it again.
  ClearPartTools();
  EXPECT_EQ(GetLastUsedSlot(), -1);
  EXPECT_EQ(GetDefaultMillTool(true), nullptr);
}

TEST_F(ToolStoreTest, InALathePartTheLastToolIsLookedForBelow) {
  SetPart(true, true);
  InstallTestMachine();
  Machine().lathe = true;
  auto latheDefault = std::make_shared<Diamond80>();
  SetDefaultTool(true, true, latheDefault);
  Diamond80* three = Place<Diamond80>(3);
  Diamond80* eight = Place<Diamond80>(8);
  Place<Diamond80>(12);
  // With no last tool recorded, the search goes down from 10 and takes the nearest usable tool: 8,
  // not 12, which lies above. The find is recorded as the last one used, as the slot check below
  // shows.
  EXPECT_EQ(GetLastUsedTool(10), eight);
  EXPECT_EQ(GetLastUsedSlot(), GetToolCellIndex(8));
  // A tool whose turret group the machine lacks is not usable.
  eight->SetTG(9);
  // Tool 8 is now passed over, so the search goes on down to 3.
  EXPECT_EQ(PrevValidTool(10), 3);
  EXPECT_EQ(GetLastUsedTool(10), eight);  // the last one used stays until another is
  SetLastUsedToolNumber(3);
  EXPECT_EQ(GetLastUsedTool(10), three);
  ClearPartTools();
  // The default went with the tools in ClearPartTools, so it is set again to be found as the
  // fallback.
  SetDefaultTool(true, true, latheDefault);
  EXPECT_EQ(GetLastUsedTool(10), latheDefault.get());
}

// The conditions are met one after another, and the result stays non-zero until the last one
// holds: a tool, a machine with its turret group, and a part of the tool's class.
TEST_F(ToolStoreTest, CheckToolOnMachine) {
  SetPart(true, true);
  EXPECT_NE(CheckToolOnMachine(5), 0);  // no tool
  Place<Diamond80>(5);
  EXPECT_NE(CheckToolOnMachine(5), 0);  // no machine: no turret group
  InstallTestMachine();
  EXPECT_NE(CheckToolOnMachine(5), 0);  // a lathe tool in a mill part
  Machine().lathe = true;
  EXPECT_EQ(CheckToolOnMachine(5), 0);
  // The search starts below the given number, so tool 5 is not its own predecessor, but it is
  // found from 6.
  EXPECT_EQ(PrevValidTool(5), -1);
  EXPECT_EQ(PrevValidTool(6), 5);
}

TEST_F(ToolStoreTest, CreateToolOfKindNeedsTheExactKey) {
  // Type and name string together form the key: type 2 exists with the empty name only, and type
  // 21 has no creator under it.
  EXPECT_EQ(CreateToolOfKind(ToolType(2), "custom", nullptr), nullptr);
  EXPECT_EQ(CreateToolOfKind(ToolType(21), "", nullptr), nullptr);
  // The caller owns the tool returned as a raw pointer, hence the unique_ptr.
  std::unique_ptr<QV_MarskTool> made(CreateToolOfKind(ToolType(2), "", nullptr));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), 2);
}

TEST_F(CreateTool, ABallEndMillFromTheLastToolUsed) {
  FlatEndMill* seven = Place<FlatEndMill>(7);
  seven->SetRad(0.25);
  seven->SetComment(L"seven");
  Place<TestDrill>(5);
  // The slot is noted now because number 5 will refer to another cell after the call.
  const int32_t oldSlot = GetToolCellIndex(5);
  SetLastUsedToolNumber(7);
  // Setting up tool 7 raises notices of its own, which would spoil the exact comparison below.
  Notices().clear();
  ASSERT_EQ(CreateMarskTool(5, ToolType(2), "", nullptr), 0);
  QV_MillTool* five = GetMillTool(5);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five->GetType(), 2);
  EXPECT_EQ(five->GetRad(false), 0.25);
  EXPECT_EQ(five->GetComment(), L"seven");
  EXPECT_NE(GetToolCellIndex(5), oldSlot);
  EXPECT_EQ(five->GetCellIndex(), GetToolCellIndex(5));
  EXPECT_EQ(GetLastUsedSlot(), GetToolCellIndex(5));
  EXPECT_EQ(GetToolTableStatus(5), 2);
  // The new cell is noted; the old one was made in an earlier step, so it waits for the commit.
  EXPECT_EQ(NewCellList(), std::vector<int32_t>{GetToolCellIndex(5)});
  EXPECT_EQ(ReleasedCellList(), std::vector<int32_t>{oldSlot});
  EXPECT_NE(GetToolFromIndex(oldSlot), nullptr);
  // Exactly the events: tool 5 changed (event 7) when it was made and once it was complete.
  EXPECT_EQ(Notices(), (std::vector<Notice>{Event7(5), Event7(5)}));
  // Only the commit empties the old slot, and it clears both lists so that the next step starts
  // without them.
  CommitCellReleases();
  EXPECT_EQ(GetToolFromIndex(oldSlot), nullptr);
  EXPECT_TRUE(NewCellList().empty());
  EXPECT_TRUE(ReleasedCellList().empty());
}

TEST_F(CreateTool, ACellMadeInTheSameStepIsReleasedAtOnce) {
  ASSERT_EQ(CreateMarskTool(4, ToolType(1), "", nullptr), 0);
  const int32_t first = GetToolCellIndex(4);
  // There is no commit between the two calls, so the first cell still counts as new in this step
  // and can be freed without waiting.
  ASSERT_EQ(CreateMarskTool(4, ToolType(6), "", nullptr), 0);
  EXPECT_EQ(GetToolFromIndex(first), nullptr);
  EXPECT_TRUE(ReleasedCellList().empty());
  // The first cell's entry is voided (-1), not removed.
  EXPECT_EQ(NewCellList(), (std::vector<int32_t>{-1, GetToolCellIndex(4)}));
  EXPECT_EQ(GetMillTool(4)->GetType(), 6);
}

TEST_F(CreateTool, FormToolsGetStatusOne) {
  ASSERT_EQ(CreateMarskTool(2, ToolType(19), "", nullptr), 0);
  // The form kinds 19 and 215 get table status 1, while an ordinary kind such as 200 gets 2.
  EXPECT_EQ(GetToolTableStatus(2), 1);
  ASSERT_EQ(CreateMarskTool(3, ToolType(215), "", nullptr), 0);
  EXPECT_EQ(GetToolTableStatus(3), 1);
  ASSERT_EQ(CreateMarskTool(4, ToolType(200), "", nullptr), 0);
  EXPECT_EQ(GetToolTableStatus(4), 2);
}

TEST_F(CreateTool, AMillToolFromALatheTemplateTakesTheMillDefault) {
  auto metricMill = std::make_shared<FlatEndMill>();
  metricMill->SetUnits(kToolMM);
  metricMill->SetRad(6);
  SetDefaultTool(false, false, metricMill);
  Diamond80 lathe(50);
  lathe.SetUnits(kToolMM);
  // A lathe tool cannot seed a mill tool, so the given template is passed over and the radius of 6
  // comes from the metric mill default.
  ASSERT_EQ(CreateMarskTool(9, ToolType(1), "", &lathe), 0);
  EXPECT_EQ(GetMillTool(9)->GetRad(false), 6);
  EXPECT_EQ(GetMillTool(9)->GetUnits(), kToolMM);
}

TEST_F(CreateTool, LatheToolsTakeTheirHolderAndInsertData) {
  // Same type as the template: its holder values are kept.
  Diamond80 tmpl(50);
  tmpl.SetHolderDataFDim(0.5);
  ASSERT_EQ(CreateMarskTool(3, ToolType(200), "", &tmpl), 0);
  EXPECT_EQ(GetLatheTool(3)->LatheRecord().holder_data.f_dim, 0.5);
  EXPECT_EQ(GetLatheTool(3)->GetHolderID(), -1.0);
  // A database holder looks its holder up: the database finds none while it is not loaded.
  const int32_t alerts = HolderDBAlertCount();
  // No template is given, so this kind goes to the holder database; the failed look-up raises an
  // alert and leaves the holder ID at -1, yet the tool is still created.
  ASSERT_EQ(CreateMarskTool(4, ToolType(201), "", nullptr), 0);
  EXPECT_GT(HolderDBAlertCount(), alerts);
  EXPECT_EQ(GetLatheTool(4)->GetHolderID(), -1.0);
}

// Stand in for the database: no holder record can be read, but a search finds the two IDs 31 and
// 32.
bool NoHolderRecord(double, LatheHolderRecord*) { return false; }
void FindTwo(int32_t, int32_t, int32_t, double, int32_t, double, std::vector<double>* ids) {
  ids->push_back(31.0);
  ids->push_back(32.0);
}

TEST_F(CreateTool, ANewDatabaseHolderGetsTheFirstHolderFound) {
  HolderDBHooks h;
  h.getLatheHolder = &NoHolderRecord;
  h.findLatheHolders = &FindTwo;
  SetHolderDBHooks(h);
  ASSERT_EQ(CreateMarskTool(4, ToolType(201), "", nullptr), 0);
  // The first ID found is taken even though its record could not be read.
  EXPECT_EQ(GetLatheTool(4)->GetHolderID(), 31.0);
}

TEST_F(CreateTool, TheLatheShapePathSurvivesATemplateOfTheSameClass) {
  ASSERT_EQ(CreateMarskTool(6, ToolType(200), "", nullptr), 0);
  CPath shape;
  ASSERT_TRUE(shape.open(2, -1));
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(TPt3d{0, 0, 0});
  f.set_end(TPt3d{1, 2, 0});
  shape.append(f);
  ASSERT_EQ(StoreToolHolderPath(6, shape), 0);
  shape.close();
  // The commit ends the step, so the tool with the stored path belongs to an earlier step when it
  // is replaced below.
  CommitCellReleases();

  Diamond55 sameClass(40);
  // The template has no path itself; what survives is the path stored for number 6, because
  // template and new tool are both lathe tools.
  ASSERT_EQ(CreateMarskTool(6, ToolType(201), "", &sameClass), 0);
  EXPECT_TRUE(HasLatheToolShapePath(6));
  CPath copy;
  ASSERT_TRUE(copy.open(2, -1));
  ASSERT_TRUE(GetLatheToolShapePath(copy, 6));
  EXPECT_EQ(copy.count(), 1);
  copy.close();
  CommitCellReleases();

  FlatEndMill otherClass;
  // A mill template is of another class than the new lathe tool, so the path is dropped this time.
  ASSERT_EQ(CreateMarskTool(6, ToolType(200), "", &otherClass), 0);
  EXPECT_FALSE(HasLatheToolShapePath(6));
}

TEST_F(CreateTool, WithoutATemplateTheShapePathIsNotKept) {
  InstallTestMachine();
  // Only in a lathe part can tool 6 count as the last tool used; in a mill part the mill default
  // would be taken instead.
  Machine().lathe = true;
  ASSERT_EQ(CreateMarskTool(6, ToolType(200), "", nullptr), 0);
  CPath shape;
  ASSERT_TRUE(shape.open(2, -1));
  CFeature f;
  f.set_type(kFeatLine);
  f.set_end(TPt3d{1, 2, 0});
  shape.append(f);
  ASSERT_EQ(StoreToolHolderPath(6, shape), 0);
  shape.close();
  // The last tool used (tool 6 itself, a lathe tool in a lathe part) seeds the new one, but
  // only a template the caller gives keeps the path.
  ASSERT_EQ(CreateMarskTool(6, ToolType(201), "", nullptr), 0);
  EXPECT_FALSE(HasLatheToolShapePath(6));
}

TEST_F(CreateTool, NothingChangesWithoutACreator) {
  Place<FlatEndMill>(5);
  const int32_t slot = GetToolCellIndex(5);
  Notices().clear();
  // The failing calls cover a name without a creator, a type without one, and the numbers 0 and
  // 1000 outside the table; each has to fail before a slot is taken or a notice sent.
  EXPECT_NE(CreateMarskTool(5, ToolType(2), "special", nullptr), 0);
  EXPECT_NE(CreateMarskTool(5, ToolType(21), "", nullptr), 0);
  EXPECT_NE(CreateMarskTool(0, ToolType(2), "", nullptr), 0);
  EXPECT_NE(CreateMarskTool(1000, ToolType(2), "", nullptr), 0);
  EXPECT_EQ(GetToolCellIndex(5), slot);
  EXPECT_EQ(GetMillTool(5)->GetType(), 1);
  EXPECT_TRUE(Notices().empty());
  EXPECT_TRUE(NewCellList().empty());
}

TEST_F(CreateTool, NothingChangesWhenEverySlotIsTaken) {
  // The new tool needs a free slot even when it replaces one, because the old cell is not reused,
  // so a full store makes the call fail.
  for (int32_t s = 0; s < kToolSlots; ++s) PutToolAtSlot(s, std::make_shared<TestDrill>());
  SetToolStatus(5, 2);
  const int32_t before = GetRawCellIndex(5);
  EXPECT_NE(CreateMarskTool(5, ToolType(1), "", nullptr), 0);
  EXPECT_EQ(GetRawCellIndex(5), before);
  // The old tool is still the drill, type 6, in the same cell.
  EXPECT_EQ(GetToolFromIndex(before)->GetType(), 6);
  EXPECT_TRUE(Notices().empty());
}

}  // namespace
