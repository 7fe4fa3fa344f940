// The tool table with the part file ('tcel' 0 and the part's tools), and the deferred cell lists
// an undo step keeps: the releases, the voiding of a cell taken back, and the path moves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace QVTools;
using namespace tooltest;

// The tool table's resource type; the part keeps a single one, with id 0.
constexpr ResType kTcel = FourCC("tcel");

// Runs against two real resource files, because the table and the tools are reached through the
// global file references. Loading is left to each test, as some must plant a table first.
class ToolCellListFile : public ToolFilesTest {
 protected:
  void SetUp() override {
    ToolFilesTest::SetUp();
    refnums.defaultRefNum = Open("sysdef.rsc");
    refnums.docRefNum = Open("part.rsc");
    SetPart(true, true);
  }
  void TearDown() override {
    // The table in memory is shared state, so it goes before the base class ends the files.
    DisposeToolCellList();
    ToolFilesTest::TearDown();
  }

  // Writes the part file out and opens it again, as closing and reopening the part does.
  void Reopen() {
    // The order matters: changes are written out while the file is open, the list in memory is
    // dropped so that nothing survives except through the file, and the reference is taken anew
    // after opening. The caller still has to load the table.
    UpdateResFile(refnums.docRefNum);
    DisposeToolCellList();
    CloseResFile(refnums.docRefNum);
    refnums.docRefNum = Open("part.rsc");
  }

  // Reads the table from the part file itself, not from the list in memory. The bytes are copied
  // with their size before the release, since the handle is invalid afterwards and the table is
  // full of zeros.
  std::string TcelBytes() {
    Handle h = nullptr;
    if (GetResFromFile(refnums.docRefNum, kTcel, 0, true, &h) != noErr || !h) return "<none>";
    std::string bytes(*h, GetHandleSize(h));
    ReleaseResource(h);
    return bytes;
  }

  // Adds a table without removing an existing one, so callers delete 'tcel' 0 first. The handle
  // passes to the resource file.
  void PutTcel(const std::string& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    ASSERT_EQ(AddResToFile(h, refnums.docRefNum, kTcel, 0, ""), noErr);
    UpdateResFile(refnums.docRefNum);
  }

};

TEST_F(ToolCellListFile, APartWithoutATableOpensEmptyAndSavesNone) {
  EXPECT_TRUE(LoadToolCellList());
  for (int32_t n = 0; n < kToolTableEntries; ++n) ASSERT_EQ(GetRawCellIndex(n), 0) << n;
  EXPECT_FALSE(ToolTableChanged());
  EXPECT_FALSE(ToolStoreChanged());
  // Saving succeeds but adds nothing when nothing has changed, so opening and saving a part
  // without tools leaves it without a table.
  EXPECT_TRUE(SaveToolCellList());
  EXPECT_EQ(TcelBytes(), "<none>");
}

TEST_F(ToolCellListFile, MillAndLatheToolsSurviveSaveAndReopen) {
  ASSERT_TRUE(LoadToolCellList());
  ASSERT_EQ(CreateMarskTool(3, ToolType(1), "", nullptr), 0);
  GetMillTool(3)->SetRad(0.375);
  ASSERT_EQ(CreateMarskTool(7, ToolType(200), "", nullptr), 0);
  GetTool(7)->SetComment(L"turning");
  // Taken before the save, to show that neither saving nor loading renumbers a cell or changes a
  // status.
  const std::vector<uint16_t> before = CopyToolCellList();
  // The table of entries and the store of tools have separate change flags; creating a tool sets
  // both, and a save clears both.
  EXPECT_TRUE(ToolTableChanged());
  EXPECT_TRUE(ToolStoreChanged());

  EXPECT_TRUE(SaveToolCellList());
  EXPECT_FALSE(ToolTableChanged());
  EXPECT_FALSE(ToolStoreChanged());
  const std::string bytes = TcelBytes();
  ASSERT_EQ(bytes.size(), 2000u);
  // Little-endian entries: tool 3 is complete (status 2) in cell 0.
  EXPECT_EQ(uint8_t(bytes[6]), 0x00);
  EXPECT_EQ(uint8_t(bytes[7]), 0x80);
  Handle h = GetDocRes(kTcel, 0, true);
  ASSERT_NE(h, nullptr);
  char name[256] = {};
  int16_t id = -1;
  ResType type = 0;
  getresinfo(h, &id, &type, name);
  EXPECT_EQ(id, 0);
  EXPECT_STREQ(name, "tool cell list");

  Reopen();
  // Opening the file alone brings no tools back; they appear with the load.
  EXPECT_EQ(GetTool(3), nullptr);
  ASSERT_TRUE(LoadToolCellList());
  EXPECT_EQ(CopyToolCellList(), before);
  ASSERT_NE(GetMillTool(3), nullptr);
  EXPECT_EQ(GetTool(3)->GetType(), ToolType(1));
  EXPECT_DOUBLE_EQ(GetMillTool(3)->GetRad(false), 0.375);
  ASSERT_NE(GetLatheTool(7), nullptr);
  EXPECT_EQ(GetTool(7)->GetComment(), L"turning");
  EXPECT_EQ(GetToolTableStatus(5), 0);
}

TEST_F(ToolCellListFile, ALaterSaveRewritesTheTableInPlace) {
  ASSERT_TRUE(LoadToolCellList());
  ASSERT_EQ(CreateMarskTool(3, ToolType(1), "", nullptr), 0);
  ASSERT_TRUE(SaveToolCellList());
  Reopen();
  ASSERT_TRUE(LoadToolCellList());
  // Changes the entry but not the tool, so only the table needs rewriting.
  SetToolStatus(3, 1);
  const int32_t freedBefore = gDocFreedBytes;
  ASSERT_TRUE(SaveToolCellList());
  // The count of freed bytes grows by the size of the table that was replaced, 1000 entries of 2
  // bytes.
  EXPECT_EQ(gDocFreedBytes - freedBefore, 2000);
  Reopen();
  ASSERT_TRUE(LoadToolCellList());
  EXPECT_EQ(GetToolTableStatus(3), 1);
  EXPECT_EQ(Count1ResInFile(refnums.docRefNum, kTcel), 1);
}

// The same reading as for the table, for one 'tool' resource of the part file.
std::string ToolResBytes(int16_t id) {
  Handle h = nullptr;
  if (GetResFromFile(refnums.docRefNum, FourCC("tool"), id, true, &h) != noErr || !h) return "<none>";
  std::string bytes(*h, GetHandleSize(h));
  ReleaseResource(h);
  return bytes;
}

// A table the reader refuses: the part opens without tools, with an alert naming the fault, and
// neither the table nor the part's tools are written over by a later save.
struct BadTable {
  // The name labels the case, the bytes are the planted table, and the reason is the text expected
  // in the alert's parentheses.
  const char* name;
  std::string bytes;
  const char* why;
};

// Builds a full table of 1000 zero entries and sets the given ones, low byte first. For {10,
// 0x4000}, byte 20 becomes 0x00 and byte 21 becomes 0x40. Numbers must lie in 0 to 999, as they
// index the string directly.
std::string Entries(std::initializer_list<std::pair<int, uint16_t>> set) {
  std::string bytes(2000, '\0');
  for (auto [n, e] : set) {
    bytes[size_t(2 * n)] = char(e & 0xFF);
    bytes[size_t(2 * n + 1)] = char(e >> 8);
  }
  return bytes;
}

TEST_F(ToolCellListFile, ADamagedTableIsNeverWrittenOver) {
  const BadTable cases[] = {
      {"short", std::string(10, '\x7f'), "it is not 2,000 bytes"},
      {"long", Entries({{3, 0x8000}}) + "x", "it is not 2,000 bytes"},
  };
  ASSERT_TRUE(LoadToolCellList());
  ASSERT_EQ(CreateMarskTool(3, ToolType(1), "", nullptr), 0);
  ASSERT_TRUE(SaveToolCellList());
  Reopen();
  // With tool 3 alone in the part, its data is the one 'tool' resource, id 0. It is the reference
  // for the checks after each refused table.
  const std::string tool0 = ToolResBytes(0);
  ASSERT_NE(tool0, "<none>");
  for (const BadTable& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteResFromFile(refnums.docRefNum, kTcel, 0, false);
    PutTcel(c.bytes);
    Reopen();
    OSKClearMessageBoxLog();
    qvi_SetSilent(0);  // the alert is what this checks
    EXPECT_FALSE(LoadToolCellList());
    qvi_SetSilent(1);
    std::vector<std::string> damaged;
    for (const OSKMessageBoxRecord& r : OSKMessageBoxLog())
      if (r.text.find("tool table") != std::string::npos) damaged.push_back(r.text);
    // Comparing whole vectors also requires that the alert appears exactly once.
    EXPECT_EQ(damaged, std::vector<std::string>{std::string("The tool table of this part is damaged (") + c.why +
                                                "); the part opens without tools and its tool table is left as "
                                                "it was."});
    for (int32_t n : {0, 3, 5}) {
      EXPECT_EQ(GetToolTableStatus(n), 0) << n;
      EXPECT_EQ(GetTool(n), nullptr) << n;
    }
    // A tool made after the refusal gives the save something to write, which is when the old data
    // would be at risk. It could also claim cell 0, where tool 3's data lies.
    ASSERT_EQ(CreateMarskTool(2, ToolType(1), "", nullptr), 0);
    SaveToolCellList();
    Reopen();
    EXPECT_EQ(TcelBytes(), c.bytes);
    EXPECT_EQ(ToolResBytes(0), tool0);
    // The new tool was not written either, so the file still has just the one resource.
    EXPECT_EQ(Count1ResInFile(refnums.docRefNum, FourCC("tool")), 1);
  }
}

// Two tool numbers on one cell would share one tool: the lowest keeps the cell, each later one
// gets a copy of that tool in a cell of its own (with its own status), the part says so once,
// and from then on a change or a deletion of one tool leaves the other as it is.
TEST_F(ToolCellListFile, NumbersSharingACellEachGetATool) {
  ASSERT_TRUE(LoadToolCellList());
  ASSERT_EQ(CreateMarskTool(3, ToolType(1), "", nullptr), 0);
  ASSERT_TRUE(GetTool(3)->SetComment(L"three"));
  ASSERT_TRUE(SaveToolCellList());
  Reopen();
  const int32_t cell = 0;
  // Confirms that tool 3 sits in cell 0, on which the planted table below relies.
  ASSERT_EQ(TcelBytes(), Entries({{3, uint16_t(0x8000 | cell)}}));
  DeleteResFromFile(refnums.docRefNum, kTcel, 0, false);
  // Tools 10 and 12 named on tool 3's cell, with statuses of their own.
  PutTcel(Entries({{3, uint16_t(0x8000 | cell)}, {10, uint16_t(0x4000 | cell)}, {12, uint16_t(0xC000 | cell)}}));
  Reopen();
  OSKClearMessageBoxLog();
  qvi_SetSilent(0);  // the alert is what this checks
  // Unlike a table of the wrong size, shared cells can be mended, so the load succeeds.
  EXPECT_TRUE(LoadToolCellList());
  qvi_SetSilent(1);
  std::vector<std::string> said;
  for (const OSKMessageBoxRecord& r : OSKMessageBoxLog())
    if (r.text.find("tool cell") != std::string::npos) said.push_back(r.text);
  EXPECT_EQ(said, std::vector<std::string>{
                      "Some tool numbers of this part named the tool cell of another tool. Each of these now has "
                      "a copy of that tool of its own: tools 10 (on the cell of tool 3), 12 (on the cell of tool 3)."});
  // The statuses come from the top two bits of each planted entry: 0x8000 gives 2, 0x4000 gives 1
  // and 0xC000 gives 3.
  EXPECT_EQ(GetToolTableStatus(3), 2);
  EXPECT_EQ(GetToolTableStatus(10), 1);
  EXPECT_EQ(GetToolTableStatus(12), 3);
  EXPECT_EQ(GetToolCellIndex(3), cell);
  // A set drops duplicates, so three cells in it mean that no two numbers still share one.
  std::set<int32_t> cells;
  for (int32_t n : {3, 10, 12}) {
    ASSERT_NE(GetTool(n), nullptr) << n;
    EXPECT_EQ(GetTool(n)->GetComment(), L"three") << n;
    EXPECT_EQ(GetTool(n)->GetType(), GetTool(3)->GetType()) << n;
    cells.insert(GetToolCellIndex(n));
  }
  EXPECT_EQ(cells.size(), 3u);
  EXPECT_TRUE(ToolTableChanged());  // the mended table is written by the next save
  ASSERT_TRUE(GetTool(10)->SetComment(L"ten"));
  EXPECT_EQ(GetTool(3)->GetComment(), L"three");
  // Deletes the tool that kept the shared cell, the case in which a copy still tied to that cell
  // would be lost.
  DeleteTool(3);
  EXPECT_EQ(GetToolTableStatus(3), 0);
  ASSERT_NE(GetTool(10), nullptr);
  EXPECT_EQ(GetTool(10)->GetComment(), L"ten");
  ASSERT_NE(GetTool(12), nullptr);
  ASSERT_TRUE(SaveToolCellList());
  Reopen();
  OSKClearMessageBoxLog();
  qvi_SetSilent(0);
  EXPECT_TRUE(LoadToolCellList());
  qvi_SetSilent(1);
  // The saved table no longer has shared cells, so the second load has nothing to announce.
  for (const OSKMessageBoxRecord& r : OSKMessageBoxLog()) EXPECT_EQ(r.text.find("tool cell"), std::string::npos) << r.text;
  EXPECT_EQ(GetTool(3), nullptr);
  ASSERT_NE(GetTool(10), nullptr);
  EXPECT_EQ(GetTool(10)->GetComment(), L"ten");
  ASSERT_NE(GetTool(12), nullptr);
  EXPECT_EQ(GetTool(12)->GetComment(), L"three");
  EXPECT_NE(GetToolCellIndex(10), GetToolCellIndex(12));
}

class ToolCellLists : public ToolPartTest {
 protected:
  void StoreLine(int16_t kind, int16_t index) { StoreLinePath(kind, index); }
};

// A release of a cell that already existed is only queued, and the tool stays until the commit.
// Taking the cell back overwrites the queued entry with -1 rather than removing it.
TEST_F(ToolCellLists, ACellTakenBackVoidsItsQueuedRelease) {
  Place<FlatEndMill>(1);
  const int32_t cell = GetToolCellIndex(1);
  NoteCellReleased(cell);
  NoteCellReleased(cell);  // queued once
  EXPECT_EQ(ReleasedCellList(), std::vector<int32_t>{cell});
  NoteCellCreated(cell);
  NoteCellCreated(cell);  // noted once
  EXPECT_EQ(ReleasedCellList(), std::vector<int32_t>{-1});
  EXPECT_EQ(NewCellList(), std::vector<int32_t>{cell});
  // Frees the cells still queued, skips entries of -1, and empties both lists for the next step.
  CommitCellReleases();
  EXPECT_NE(GetToolFromIndex(cell), nullptr);  // the void entry frees nothing
  EXPECT_TRUE(NewCellList().empty());
  EXPECT_TRUE(ReleasedCellList().empty());
}

// A cell created and released within the same step is freed at once and not queued, as no earlier
// state needs it. Its entry becomes -1, so the one for the second cell keeps its place.
TEST_F(ToolCellLists, AReleaseWithinTheStepVoidsTheCreation) {
  Place<FlatEndMill>(1);
  Place<FlatEndMill>(2);
  const int32_t a = GetToolCellIndex(1), b = GetToolCellIndex(2);
  NoteCellCreated(a);
  NoteCellCreated(b);
  NoteCellReleased(a);
  EXPECT_EQ(GetToolFromIndex(a), nullptr);
  EXPECT_EQ(NewCellList(), (std::vector<int32_t>{-1, b}));
  EXPECT_TRUE(ReleasedCellList().empty());
}

TEST_F(ToolCellLists, ReplayedMovesTakeBothPathKindsBackAndForth) {
  StoreLine(kToolShapePathKind, 9);
  StoreLine(kLatheToolShapePathKind, 9);
  StoreLine(kToolShapePathKind, 4);  // replaced by the move
  // The lists record a move already made. Applying them does the reverse, 9 to 4, and then
  // exchanges the lists, so the same call serves undo and redo in turn.
  NoteCellMove(4, 9);                // the paths went from 4 to 9
  ApplyCellMoves();
  EXPECT_EQ(CellMoveFromList(), std::vector<int32_t>{9});
  EXPECT_EQ(CellMoveToList(), std::vector<int32_t>{4});
  for (int16_t kind : {kToolShapePathKind, kLatheToolShapePathKind}) {
    EXPECT_TRUE(StoredPathExists(kind, 4)) << kind;
    EXPECT_FALSE(StoredPathExists(kind, 9)) << kind;
  }
  // Moves the paths from 4 back to 9. The path that stood at 4 at first was replaced and does not
  // return.
  ApplyCellMoves();
  for (int16_t kind : {kToolShapePathKind, kLatheToolShapePathKind}) {
    EXPECT_FALSE(StoredPathExists(kind, 4)) << kind;
    EXPECT_TRUE(StoredPathExists(kind, 9)) << kind;
  }
  CommitCellReleases();
  EXPECT_TRUE(CellMoveFromList().empty());
  EXPECT_TRUE(CellMoveToList().empty());
}

// The lists trade places with the caller's vectors, so an undo step can keep one set while another
// is active. Their lengths need not match: one entry goes out and two come in.
TEST_F(ToolCellLists, MoveListsAreExchangedWithTheCallers) {
  NoteCellMove(1, 2);
  std::vector<int32_t> from{5, 6}, to{7, 8};
  SwapCellMoveLists(from, to);
  EXPECT_EQ(CellMoveFromList(), (std::vector<int32_t>{5, 6}));
  EXPECT_EQ(CellMoveToList(), (std::vector<int32_t>{7, 8}));
  EXPECT_EQ(from, std::vector<int32_t>{1});
  EXPECT_EQ(to, std::vector<int32_t>{2});
}

TEST_F(ToolCellLists, RestoringACopyPutsTheEntriesBack) {
  Place<FlatEndMill>(4);
  const std::vector<uint16_t> copy = CopyToolCellList();
  // Clearing the status takes number 4 out of use; the copy must bring the whole entry back.
  SetToolStatus(4, 0);
  RestoreToolCellList(copy);
  EXPECT_EQ(GetToolTableStatus(4), 2);
  RestoreToolCellList(std::vector<uint16_t>(3, 0xFFFF));  // wrong count: nothing
  EXPECT_EQ(CopyToolCellList(), copy);
}

}  // namespace
