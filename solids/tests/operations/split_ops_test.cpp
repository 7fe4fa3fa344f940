// The slice command's failure path on the test kit: a cut the modeller cannot make (the kit has
// no cut by a tool body, and its plane cuts can be made to fail) reverts the step and leaves the
// solid table, the selection and the undo history as they were. Oracles: the table's bytes and
// the list captured before the command. And the progress titles the split and the sheet
// commands show, whether or not the kit then makes anything.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/undo/undo_manager.h"
#include "geometry/entity_creation.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "platform/util.h"
#include "document/undo_registry.h"
#include "solids/bi/testkit/kit_cut_faults.h"
#include "solids/build/solid_history.h"
#include "solids/operations/sheet_ops.h"
#include "solids/operations/split_ops.h"
#include "solids/tests/operations/language_file.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"

namespace solidtest {
namespace {

class SliceFailure : public SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    ResetUndoManager();
    RegisterUndoStateFactories();
    ResetSolidHistoryState();
  }
  void TearDown() override {
    bi::SetTestKitSliceError(0);
    GetSolidSelectList().ClearQuiet();
    CommitUndoStates();
    ResetUndoManager();
    SolidTableTest::TearDown();
  }
  static std::vector<uint8_t> Table() {
    std::vector<uint8_t> t = CaptureSolidTable();
    if (t.size() >= 8 + 2 * kSolidGroupRecSize) t[8] = t[8 + kSolidGroupRecSize] = 0;
    return t;
  }
};

TEST_F(SliceFailure, ACutTheModellerCannotMakeChangesNothing) {
  struct Case {
    const char* what;
    bool withSheet;   // a sheet listed with the block: it is the tool
    int planeFault;   // the kit's plane cuts fail with this number
  } cases[] = {{"a sheet solid as the tool", true, 0}, {"a plane cut that fails", false, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetSolidSelectList().ClearQuiet();
    const int32_t block = AddBlock("Block");
    int32_t other = 0;
    if (c.withSheet) {
      // The kit's open cut of a block gives a section sheet: a body that is not a solid.
      CBiIds cut;
      ASSERT_EQ(BiSlice(BiPrimitiveBlock({0, 0, 0}, {0.1, 0.1, 0.1}), {0, 0, 0.05}, CBiUnitVector(0, 0, 1),
                        false, &cut),
                2);
      ASSERT_EQ(CBiBody(cut[1]).type(), 5);
      SolidRec r;
      r.bodyId = uint64_t(cut[1]);
      r.cs = 1;
      other = AddSolidToList(r, "Sheet");
      ASSERT_FALSE(IsSolidBody(other));
    } else {
      other = AddBlock("Second");
    }
    GetSolidSelectList().AddBody(block, false);
    GetSolidSelectList().AddBody(other, false);
    bi::SetTestKitSliceError(c.planeFault);
    const std::vector<uint8_t> before = Table();
    const int32_t steps = UndoHistoryCount();
    const int32_t solids = SolidCount();
    SliceSelectedSolids(1, true);
    EXPECT_NE(BiError(), 0);
    EXPECT_EQ(Table(), before);
    EXPECT_EQ(SolidCount(), solids);
    EXPECT_EQ(UndoHistoryCount(), steps);
    std::vector<int32_t> listed;
    GetSolidSelectList().GetSolidsInOrder(listed);
    EXPECT_EQ(listed, (std::vector<int32_t>{block, other})) << "the selection stays";
    EXPECT_EQ(GetSolidStatus(block), 0);
    EXPECT_EQ(GetSolidStatus(other), 0);
    bi::SetTestKitSliceError(0);
  }
}

std::vector<std::string> gTitles;

// The title each command's progress shows, from the language file.
class CommandProgress : public SliceFailure {
 protected:
  void SetUp() override {
    SliceFailure::SetUp();
    language_ = std::make_unique<LanguageFile>();
    gTitles.clear();
    saved_ = UtHookProgressTitle;
    UtHookProgressTitle = [](const char* t) { gTitles.emplace_back(t); };
  }
  void TearDown() override {
    UtHookProgressTitle = saved_;
    language_.reset();
    GetGeoSelectList().Clear(false);
    SliceFailure::TearDown();
  }
  // A one-face sheet solid: the kit's section sheet of a block cut across.
  static int32_t Sheet() {
    CBiIds cut;
    EXPECT_EQ(BiSlice(BiPrimitiveBlock({0, 0, 0}, {0.1, 0.1, 0.1}), {0, 0, 0.05}, CBiUnitVector(0, 0, 1), false,
                      &cut),
              2);
    SolidRec r;
    r.bodyId = uint64_t(cut.at(1));
    r.cs = 1;
    return AddSolidToList(r, "Sheet");
  }
  std::unique_ptr<LanguageFile> language_;
  UtProgressTitleProc saved_ = nullptr;
};

TEST_F(CommandProgress, TheSplitAndTheSheetCommandsShowTheirTitles) {
  struct Case {
    const char* title;
    void (*run)();
  } cases[] = {
      {"Splitting solids", [] { SplitSelectedSolids(false); }},
      {"Untrimming sheets", [] { UntrimSheetInStock(false); }},
      {"Extending sheets", [] { ExtendSheetToPoint(false, {0, 0, 1}); }},
      {"Extending sheets", [] { ExtendSheetToBox(false, {-1, -1, -1}, {1, 1, 1}); }},
      {"Trimming sheets", [] { TrimSheetByCurve(false, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    GetSolidSelectList().ClearQuiet();
    GetGeoSelectList().Clear(false);
    GetSolidSelectList().AddBody(c.run == cases[0].run ? AddBlock("Block") : Sheet(), false);
    // The trim's chain: one line across the sheet.
    trLine line{};
    const double a[3] = {1, -1, 2}, b[3] = {1, 5, 2};
    std::memcpy(line.start, a, sizeof a);
    std::memcpy(line.end, b, sizeof b);
    GetGeoSelectList().Add(MakeGeoRef(CreateLine(GetCurWG(), line, false, false), kGeoLine), false);
    gTitles.clear();
    c.run();
    ASSERT_FALSE(gTitles.empty());
    EXPECT_EQ(gTitles.front(), c.title);
  }
}

}  // namespace
}  // namespace solidtest
