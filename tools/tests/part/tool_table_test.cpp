/*
 * Tests the table that leads from a tool number to a cell, the store of tools in those cells, and
 * the shape paths filed under them. A number selects a 16-bit entry holding a status and a cell;
 * the cell then leads both to the tool object and to its stored paths. Table, store and paths are
 * shared through free functions, so each test relies on a clean start. The later tests hold the
 * quick readers, the change stamps and the installed services against that same chain of look-ups.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "pathdata/togeometry/path_to_geometry.h"
#include "document/op_services.h"
#include "pathdata/steppers/mach_tree.h"

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "tools/keys/tool_info.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace tooltest;

class ToolTable : public ToolTest {};
class ToolTablePaths : public ToolPartTest {
 protected:
  void StoreLine(int16_t kind, int16_t index) { StoreLinePath(kind, index); }
};

TEST_F(ToolTable, StatusAndCellShareOneSixteenBitEntry) {
  // GetToolCellIndex answers -1 while the status is 0, whereas GetRawCellIndex reads the cell bits
  // whatever the status, so an entry not yet used gives 0.
  EXPECT_EQ(GetToolCellIndex(5), -1);
  EXPECT_EQ(GetRawCellIndex(5), 0);
  SetToolStatus(5, 3);
  EXPECT_EQ(GetToolTableStatus(5), 3);
  EXPECT_EQ(GetToolCellIndex(5), 0);
  EXPECT_TRUE(ToolTableChanged());
  SetToolTableChanged(false);
  SetToolStatus(5, 3);
  EXPECT_FALSE(ToolTableChanged());
  // The cell keeps its bits when the status changes, and the status when the cell changes.
  PutToolAtSlot(0, std::make_shared<FlatEndMill>());
  PutToolAtSlot(1, std::make_shared<FlatEndMill>());
  // Assignment looks for a free slot in the store: 0 and 1 are occupied, so tool 5 moves from cell
  // 0 to cell 2.
  EXPECT_EQ(AssignToolCellIndex(5), 2);
  EXPECT_EQ(GetToolTableStatus(5), 3);
  SetToolStatus(5, 1);
  EXPECT_EQ(GetToolCellIndex(5), 2);
  SetToolStatus(5, 0);
  EXPECT_EQ(GetToolCellIndex(5), -1);
  EXPECT_EQ(GetRawCellIndex(5), 2);
}

TEST_F(ToolTable, CellsReachTheTopOfTheirFourteenBits) {
  // Slots 0 to 1996 are filled, which leaves 1997 for tool 999. Once that is taken too, assignment
  // fails with -1.
  for (int32_t s = 0; s < 1997; ++s) PutToolAtSlot(s, std::make_shared<TestDrill>());
  SetToolStatus(999, 2);
  EXPECT_EQ(AssignToolCellIndex(999), 1997);
  EXPECT_EQ(GetToolCellIndex(999), 1997);
  EXPECT_EQ(GetToolTableStatus(999), 2);
  EXPECT_EQ(FindToolByCellIndex(1997), 999);
  PutToolAtSlot(1997, std::make_shared<TestDrill>());
  EXPECT_EQ(AssignToolCellIndex(998), -1);
}

TEST_F(ToolTable, NumbersOutsideTheTableAreRefused) {
  // 999 is still accepted, so 1000 is the first number past the end; 70000 would not even fit in
  // 16 bits. Writes are dropped, and reads give status 0 and cell -1.
  for (int32_t n : {-1, 1000, 70000}) {
    SetToolStatus(n, 2);
    EXPECT_EQ(GetToolTableStatus(n), 0) << n;
    EXPECT_EQ(GetToolCellIndex(n), -1) << n;
    EXPECT_EQ(GetRawCellIndex(n), -1) << n;
    EXPECT_EQ(AssignToolCellIndex(n), -1) << n;
  }
}

TEST_F(ToolTable, FindToolByCellIndexTakesTheFirstNumberInUse) {
  EXPECT_EQ(FindToolByCellIndex(0), -1);  // every entry is cell 0 with status 0
  SetToolStatus(9, 2);
  // Number 4 is set after 9 yet is found first: the search goes by number, not by order of use.
  // Entries 0 to 3 also hold cell 0 but are passed over for their status 0.
  SetToolStatus(4, 1);
  EXPECT_EQ(FindToolByCellIndex(0), 4);
  EXPECT_EQ(FindToolByCellIndex(3), -1);
}

TEST_F(ToolTablePaths, ReleasedCellsLoseTheirToolAndPaths) {
  FlatEndMill* t = Place<FlatEndMill>(3);
  const int32_t cell = t->GetCellIndex();
  StoreLine(kToolShapePathKind, int16_t(cell));
  StoreLine(kLatheToolShapePathKind, int16_t(cell));
  NoteCellReleased(cell);  // not made in this step: queued
  EXPECT_NE(GetToolFromIndex(cell), nullptr);
  EXPECT_TRUE(StoredPathExists(kLatheToolShapePathKind, int16_t(cell)));
  // The commit carries out the queued release, taking the tool and both kinds of path together.
  // Until then an undo can still find them.
  CommitCellReleases();
  EXPECT_EQ(GetToolFromIndex(cell), nullptr);
  EXPECT_FALSE(StoredPathExists(kToolShapePathKind, int16_t(cell)));
  EXPECT_FALSE(StoredPathExists(kLatheToolShapePathKind, int16_t(cell)));

  Place<FlatEndMill>(4);
  const int32_t made = GetToolCellIndex(4);
  // Recording the creation is what makes the next release immediate. The cell's place in the
  // new-cell list is then overwritten with -1, not removed, so readers of that list must expect
  // -1.
  NoteCellCreated(made);
  NoteCellReleased(made);  // made in this step: at once
  EXPECT_EQ(GetToolFromIndex(made), nullptr);
  EXPECT_EQ(NewCellList(), std::vector<int32_t>{-1});
  EXPECT_TRUE(ReleasedCellList().empty());
}

TEST_F(ToolTablePaths, TheLatheShapePathIsStoredUnderTheToolsCell) {
  Place<Diamond80>(2);
  EXPECT_FALSE(HasLatheToolShapePath(2));
  CPath shape;
  ASSERT_TRUE(shape.open(2, -1));
  CFeature f;
  f.set_type(kFeatLine);
  f.set_end(TPt3d{0, 1, 0});
  // The line goes in twice, so this path has two features and its replacement one. Reading back a
  // count of 1 proves replacement, as appending would give 3.
  shape.append(f);
  shape.append(f);
  Notices().clear();
  ASSERT_EQ(StoreToolHolderPath(2, shape), 0);
  EXPECT_EQ(Notices(), (std::vector<Notice>{Event7(2)}));
  EXPECT_TRUE(HasLatheToolShapePath(2));
  // Storing again replaces it.
  CPath one;
  ASSERT_TRUE(one.open(2, -1));
  one.append(f);
  ASSERT_EQ(StoreToolHolderPath(2, one), 0);
  CPath copy;
  ASSERT_TRUE(copy.open(2, -1));
  ASSERT_TRUE(GetLatheToolShapePath(copy, 2));
  EXPECT_EQ(copy.count(), 1);
  // A number without a tool has no cell to store under.
  EXPECT_EQ(StoreToolHolderPath(8, one), -1);
  EXPECT_FALSE(GetLatheToolShapePath(copy, 8));
  copy.close();
  one.close();
  shape.close();
}

TEST_F(ToolTablePaths, AFormToolReadsNotReadyUntilItsProfileIsStored) {
  // A new form tool starts at status 1. The part status is worked out on reading: a table status
  // of 2 is reported as 1 while no path is stored under the cell, so storing or deleting that path
  // changes the answer without a write to the table.
  ASSERT_EQ(CreateMarskTool(12, ToolType(19), "", nullptr), 0);
  EXPECT_EQ(GetPartToolStatus(12), 1);
  SetToolStatus(12, 2);  // complete in the table, still without a profile
  EXPECT_EQ(GetPartToolStatus(12), 1);
  StoreLine(kToolShapePathKind, int16_t(GetToolCellIndex(12)));
  EXPECT_EQ(GetPartToolStatus(12), 2);
  DeleteStoredPath(kToolShapePathKind, int16_t(GetToolCellIndex(12)));
  EXPECT_EQ(GetPartToolStatus(12), 1);
  Place<FlatEndMill>(3);
  EXPECT_EQ(GetPartToolStatus(3), 2);
  EXPECT_EQ(GetPartToolStatus(4), 0);
  EXPECT_EQ(GetPartToolStatus(-2), 0);
}

// The tool readers find a number's tool straight in the store; they must answer as the part
// status (in use unless 0) followed by the store look-up does, over every kind of entry.
TEST_F(ToolTablePaths, ToolReadersAnswerAsTheStatusThenTheStoreDo) {
  auto* mill = Place<FlatEndMill>(3);
  mill->SetTGPos(7);
  mill->SetMaterial(3);
  mill->SetLen(2.5);
  ASSERT_EQ(CreateMarskTool(12, ToolType(19), "", nullptr), 0);  // a form tool, status 1
  ASSERT_EQ(CreateMarskTool(13, ToolType(19), "", nullptr), 0);
  SetToolStatus(13, 2);  // complete without its profile: reads 1
  ASSERT_EQ(CreateMarskTool(14, ToolType(19), "", nullptr), 0);
  SetToolStatus(14, 2);
  StoreLine(kToolShapePathKind, int16_t(GetToolCellIndex(14)));
  GetTool(14)->SetTGPos(4);
  Place<FlatEndMill>(5)->SetTGPos(9);
  SetToolStatus(5, 0);  // the entry keeps its cell and the store its tool
  ASSERT_NE(GetToolFromIndex(GetRawCellIndex(5)), nullptr);
  Place<FlatEndMill>(6)->SetTGPos(11);
  SetToolStatus(6, 3);
  Place<FlatEndMill>(7)->SetMaterial(2);
  SetToolStatus(7, 1);
  // The inUse column checks the reference itself. Tool 5 is still in the store but has status 0, 9
  // and 0 were not filled, and -1 and kToolTableEntries lie just outside the table.
  struct Case {
    int32_t tool;
    bool inUse;
  } cases[] = {{3, true},   {12, true}, {13, true}, {14, true}, {5, false},
               {6, true},   {7, true},  {9, false}, {0, false}, {-1, false},
               {kToolTableEntries, false}};
  for (const Case& c : cases) {
    // The reference takes the long way, status first and then the tool. Without a tool the readers
    // give 0 or false, except the holder ID, which gives -1.0.
    const QV_MarskTool* general = GetPartToolStatus(c.tool) != 0 ? GetTool(c.tool) : nullptr;
    EXPECT_EQ(general != nullptr, c.inUse) << c.tool;
    const QV_MillTool* mill = GetMillTool(general);
    EXPECT_EQ(GetToolTGPos(c.tool), general ? general->GetTGPos() : 0) << c.tool;
    EXPECT_EQ(GetToolMaterial(c.tool), general ? general->GetMaterial() : 0) << c.tool;
    EXPECT_EQ(GetToolHolderID(c.tool), general ? general->GetHolderID() : -1.0) << c.tool;
    EXPECT_EQ(GetMTlLen(c.tool), mill ? mill->GetLen(true) : 0) << c.tool;
    EXPECT_EQ(IsToolATC(c.tool), general && general->UseID()) << c.tool;
  }
  EXPECT_EQ(GetPartToolStatus(13), 1);
  EXPECT_EQ(GetToolTGPos(14), 4);
  EXPECT_EQ(GetToolTGPos(5), 0);
}

// The number-to-tool answer is kept between changes: every writer of the table's entries or of
// the store's slots must move a stamp, and the kept answer must then be the fresh one.
TEST_F(ToolTablePaths, EveryWriterOfTheEntriesOrSlotsRenewsTheKeptTool) {
  struct Case {
    const char* name;
    // A write has to change which tool number 3 leads to, or a stale answer could not be told from
    // a fresh one.
    std::function<void()> write;
  } cases[] = {
      {"status", [] { SetToolStatus(3, 0); }},
      {"cell", [] { AssignToolCellIndex(3); }},
      {"swap list",
       [] {
         std::vector<uint16_t> held = CopyToolCellList();
         held[3] = held[4];
         SwapToolCellList(held);
       }},
      {"restore list",
       [] {
         std::vector<uint16_t> held = CopyToolCellList();
         held[3] = held[4];
         RestoreToolCellList(held);
       }},
      {"reset table", [] { ResetToolTable(); }},
      {"put", [] { PutToolAtSlot(GetToolCellIndex(3), std::make_shared<FlatEndMill>()); }},
      {"create", [] { ASSERT_EQ(CreateMarskTool(3, ToolType(19), "", nullptr), 0); }},
      {"remove", [] { RemoveToolAtSlot(GetToolCellIndex(3)); }},
      {"clear", [] { ClearPartTools(); }},
  };
  for (const Case& c : cases) {
    ResetToolTable();
    ClearPartTools();
    Place<FlatEndMill>(3)->SetTGPos(6);
    Place<FlatEndMill>(4)->SetTGPos(8);
    // This call also primes the kept answer. Without it, the later GetTool(3) would have nothing
    // stale to return.
    const QV_MarskTool* before = GetTool(3);
    ASSERT_NE(before, nullptr) << c.name;
    const uint64_t entries = ToolTableStamp(), slots = ToolSlotsStamp();
    c.write();
    EXPECT_TRUE(ToolTableStamp() != entries || ToolSlotsStamp() != slots) << c.name;
    // Rebuilds the answer from entry and slot without GetTool, so nothing kept can influence it.
    // In the "cell" case number 3 moves to a free slot with no tool in it, and the fresh answer is
    // null.
    const int32_t cell = GetToolCellIndex(3);
    const QV_MarskTool* fresh = cell < 0 ? nullptr : GetToolFromIndex(cell);
    EXPECT_NE(fresh, before) << c.name;  // each writer here changes the answer
    EXPECT_EQ(GetTool(3), fresh) << c.name;
    EXPECT_EQ(GetToolTGPos(3), fresh ? fresh->GetTGPos() : 0) << c.name;
  }
  // A tool's own setters change the tool, not which tool a number has: the kept one shows them.
  QV_MarskTool* four = Place<FlatEndMill>(4);
  EXPECT_EQ(GetTool(4), four);
  four->SetTGPos(2);
  EXPECT_EQ(GetToolTGPos(4), 2);
  // A stamp never goes back, not even through a reset.
  const uint64_t entries = ToolTableStamp(), slots = ToolSlotsStamp();
  // If a reset wound a stamp back, it could later reach a value seen before, and a kept pointer to
  // a removed tool would pass as current.
  ResetToolTable();
  ClearPartTools();
  EXPECT_GT(ToolTableStamp(), entries);
  EXPECT_GT(ToolSlotsStamp(), slots);
}

TEST_F(ToolTablePaths, OperationsAndSteppersReadTheTable) {
  // The hooks outlive the test, so they are saved here and put back at the end. The loop uses
  // EXPECT, which carries on after a failure, so the restoring calls are still reached.
  const OpServiceHooks opsBefore = GetOpServiceHooks();
  const StepperServices stepsBefore = GetStepperServices();
  InstallToolTableServices();
  auto* mill = Place<FlatEndMill>(3);
  mill->SetTG(2);
  mill->SetLen(4.5);
  Place<Diamond80>(4);
  // Class 0 is the mill tool, 1 the lathe tool and 99 no tool. Number 5 is unused and 1200 lies
  // outside the table, yet both must read alike.
  struct Case {
    int32_t tool, status, tg, cls;
    double length;  // mill tools only
  } cases[] = {{3, 2, 2, 0, 4.5}, {4, 2, 1, 1, 0}, {5, 0, 0, 99, 0}, {1200, 0, 0, 99, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetToolStatus(c.tool), c.status) << c.tool;
    EXPECT_EQ(GetToolTG(c.tool), c.tg) << c.tool;
    EXPECT_EQ(StepSvc::GetToolTG(c.tool), c.tg) << c.tool;
    EXPECT_EQ(StepSvc::GetToolType(c.tool), c.cls) << c.tool;
    EXPECT_DOUBLE_EQ(StepSvc::GetMTlLen(c.tool), c.length) << c.tool;
    EXPECT_DOUBLE_EQ(GetPathGeometryHooks().getMTlLen(c.tool), c.length) << c.tool;
    EXPECT_EQ(GetPathGeometryHooks().getToolStatus(c.tool), c.status) << c.tool;
  }
  SetPathGeometryHooks(PathGeometryHooks{});
  SetOpServiceHooks(opsBefore);
  SetStepperServices(stepsBefore);
}

}  // namespace

namespace {

using namespace tooltest;

class ToolShapes : public ToolTablePaths {};

// Refreshing deletes the path stored under the flat end mill's cell but leaves the form tool's
// path in place. A number without a tool is accepted.
TEST_F(ToolShapes, RefreshToolShapeDropsTheCellOfCuttingToolsOnly) {
  Place<FlatEndMill>(2);
  Place<TestMillForm>(3);
  StoreLine(kToolShapePathKind, int16_t(GetToolCellIndex(2)));
  StoreLine(kToolShapePathKind, int16_t(GetToolCellIndex(3)));
  RefreshToolShape(2);
  RefreshToolShape(3);
  RefreshToolShape(40);  // no tool
  EXPECT_FALSE(StoredPathExists(kToolShapePathKind, int16_t(GetToolCellIndex(2))));
  EXPECT_TRUE(StoredPathExists(kToolShapePathKind, int16_t(GetToolCellIndex(3))));
}

}  // namespace
