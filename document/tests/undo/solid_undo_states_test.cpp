// Undo of solid swaps, reference replacements, record exchanges and profiler drags, over a
// solid group double whose records each hold one reference field.
#include "document/undo/solid_undo_states.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "undo_fixture.h"

namespace {

struct SolidsDouble {
  std::vector<std::pair<int32_t, int32_t>> selection;  // (solid, selection key) per body entry
  std::vector<int32_t> refs;                           // the reference field of each record
  std::vector<std::pair<int32_t, int32_t>> recordSwaps;
  int redraws = 0;
  bool profilerOn = true;
  std::vector<uint8_t> profile;
  std::vector<std::string> refreshes;
};
SolidsDouble gS;

class SolidUndo : public undotest::UndoOpsTest {
 protected:
  void SetUp() override {
    UndoOpsTest::SetUp();
    gS = SolidsDouble{};
    SolidUndoHooks h;
    h.nthSelectedSolid = [](int32_t n, int32_t* solid, int32_t* key) {
      if (n < 0 || n >= int32_t(gS.selection.size())) return false;
      *solid = gS.selection[size_t(n)].first;
      *key = gS.selection[size_t(n)].second;
      return true;
    };
    h.replaceSolidRefs = [](int32_t from, int32_t to) {
      bool changed = false;
      for (int32_t& r : gS.refs)
        if (r == from) {
          r = to;
          changed = true;
        }
      return changed;
    };
    h.swapSolidRecords = [](int32_t a, int32_t b) { gS.recordSwaps.push_back({a, b}); };
    h.redrawSolids = [] { ++gS.redraws; };
    h.isProfilerActive = [] { return gS.profilerOn; };
    h.saveProfileSelections = [](std::vector<uint8_t>& out) { out = gS.profile; };
    h.restoreProfileSelections = [](const std::vector<uint8_t>& in) { gS.profile = in; };
    SetSolidUndoHooks(h);
    UndoRefreshHooks r;
    r.refresh = [](const char* name, int32_t a, int32_t) {
      gS.refreshes.push_back(std::string(name) + " " + std::to_string(a));
      if (std::string(name) == "HandleDisplayBarItem" && a == 16) gS.profilerOn = true;
    };
    SetUndoRefreshHooks(r);
  }
  void TearDown() override {
    SetSolidUndoHooks(SolidUndoHooks{});
    UndoOpsTest::TearDown();
  }
  static int32_t Size() { return LatestUndoStep() ? LatestUndoStep()->MemorySize() : -1; }
};

TEST_F(SolidUndo, SwappingTwoSolidsIsUndoneAndRedone) {
  // The body with the lower selection key comes first, whatever its place in the list.
  gS.selection = {{7, 2}, {5, 1}};
  gS.refs = {5, 7, 5, 3};
  PushUndoState(24);  // recorded before the swap
  EXPECT_EQ(Size(), 40);
  ASSERT_TRUE(SwapSolids(5, 7));  // the command
  EXPECT_EQ(gS.refs, (std::vector<int32_t>{7, 5, 7, 3}));
  gS.redraws = 0;
  UndoLastStep();
  EXPECT_EQ(gS.refs, (std::vector<int32_t>{5, 7, 5, 3}));
  EXPECT_EQ(gS.redraws, 1);
  RedoNextStep();
  EXPECT_EQ(gS.refs, (std::vector<int32_t>{7, 5, 7, 3}));
  // No reference to either: nothing changes and nothing is redrawn.
  gS.redraws = 0;
  EXPECT_FALSE(SwapSolids(11, 12));
  EXPECT_EQ(gS.redraws, 0);
}

// The references to solid 7 were replaced by solid 5: undo gives them back to 7, redo to 5.
TEST_F(SolidUndo, AReplacementOfReferencesIsUndoneAndRedone) {
  gS.selection = {{5, 1}, {7, 2}};
  gS.refs = {7, 9, 7};
  for (int32_t& r : gS.refs)
    if (r == 7) r = 5;  // the command
  PushUndoState(25);  // recorded after it
  UndoLastStep();
  EXPECT_EQ(gS.refs, (std::vector<int32_t>{7, 9, 7}));
  EXPECT_EQ(gS.redraws, 1);
  RedoNextStep();
  EXPECT_EQ(gS.refs, (std::vector<int32_t>{5, 9, 5}));
}

TEST_F(SolidUndo, ExchangedRecordsAreExchangedBack) {
  gS.selection = {{5, 3}, {7, 2}};  // 7 has the lower key
  PushUndoState(28);
  UndoLastStep();
  RedoNextStep();
  EXPECT_EQ(gS.recordSwaps, (std::vector<std::pair<int32_t, int32_t>>{{5, 7}, {7, 5}}));
}

// With fewer than two selected bodies no pair is held, and neither swap touches a reference.
TEST_F(SolidUndo, WithoutTwoSelectedSolidsNothingIsRewritten) {
  for (int32_t kind : {24, 25, 28}) {
    SCOPED_TRACE(kind);
    ResetUndoManager();
    gS.selection = {{5, 1}};
    gS.refs = {5, 0, 0};
    PushUndoState(kind);
    UndoLastStep();
    RedoNextStep();
    EXPECT_EQ(gS.refs, (std::vector<int32_t>{5, 0, 0}));
    EXPECT_TRUE(gS.recordSwaps.empty());
    EXPECT_EQ(gS.redraws, 0);
  }
}

TEST_F(SolidUndo, AProfilerDragIsUndoneAndRedone) {
  gS.profile = {1, 2};
  PushUndoState(26);
  EXPECT_EQ(Size(), 2);
  gS.profile = {3};  // the drag
  gS.profilerOn = false;
  UndoLastStep();
  EXPECT_EQ(gS.profile, (std::vector<uint8_t>{1, 2}));
  EXPECT_TRUE(std::count(gS.refreshes.begin(), gS.refreshes.end(), "HandleDisplayBarItem 16"));
  EXPECT_TRUE(std::count(gS.refreshes.begin(), gS.refreshes.end(), "InvalWindowRect 9"));
  gS.refreshes.clear();
  RedoNextStep();
  EXPECT_EQ(gS.profile, (std::vector<uint8_t>{3}));
  EXPECT_FALSE(std::count(gS.refreshes.begin(), gS.refreshes.end(), "HandleDisplayBarItem 16"));
}

// Captured while the profiler had no selections: nothing is held, so the undo restores nothing,
// but it switches the profiler on and keeps the selections of that moment for the redo.
TEST_F(SolidUndo, AProfilerDragCapturedWithoutSelectionsRestoresNothing) {
  PushUndoState(26);
  EXPECT_EQ(Size(), 0);
  gS.profile = {4, 4};
  gS.profilerOn = false;
  UndoLastStep();
  EXPECT_TRUE(gS.profilerOn);
  EXPECT_EQ(gS.profile, (std::vector<uint8_t>{4, 4}));
  gS.profile = {8};
  RedoNextStep();
  EXPECT_EQ(gS.profile, (std::vector<uint8_t>{4, 4}));
}

}  // namespace
