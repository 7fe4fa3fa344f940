// The edges-to-geometry dialog on the test kit, headless: its button follows what there is to
// convert, runs the conversion as one undo step with the dialog's tolerance (a block's listed
// top face gives its four lines), hands the selected profiler paths to the profiler's part, and
// the tolerance comes back as the default when the dialog opens again.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/opcreate/profiler_queries.h"
#include "document/undo/undo_manager.h"
#include "geometry/entity_access.h"
#include "geometry/workgroups.h"
#include "platform/resources.h"
#include "platform/window_slots.h"
#include "services/res_access.h"
#include "solids/build/edge_geometry.h"
#include "solids/dialogs/edge_geometry_dialog.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/tests/table/table_fixture.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"

namespace {

void* gObjects[400] = {};
bool gFacesShown = true, gPathSelected = false;
std::vector<double> gPathRuns;

constexpr int16_t S = kEdgesToGeometrySlot;

class EdgesToGeometryDialog : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    solidtest::SolidTableTest::SetUp();
    ResetUndoManager();
    std::memset(gObjects, 0, sizeof gObjects);
    WindowSlotAccess a;
    a.object = [](int16_t n) { return n >= 0 && n < 400 ? gObjects[n] : nullptr; };
    a.set = [](int16_t n, WindowPtr, void* o) {
      if (n >= 0 && n < 400) gObjects[n] = o;
    };
    SetWindowSlotAccess(a);
    gFacesShown = true;
    gPathSelected = false;
    gPathRuns.clear();
    SolidViewHooks v;
    v.displayBarItem6On = [] { return true; };
    v.displayBarItem7 = [] { return int32_t(1); };
    v.displayBarItem11On = [] { return gFacesShown; };
    SetSolidViewHooks(v);
    ProfilerQueryHooks q;
    q.anyProfilerPathSelected = [] { return gPathSelected; };
    SetProfilerQueryHooks(q);
    // The dialog is made from the program's own resource file.
    keepRes_ = CurResFile();
    savedApp_ = refnums.appRefNum;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    refnums.appRefNum = program_;
  }
  void TearDown() override {
    ToggleEdgesToGeometryDialog(false);
    if (program_ > 0) CloseResFile(program_);
    if (keepRes_ > 0) UseResFile(keepRes_);
    refnums.appRefNum = savedApp_;
    QDShutdown();  // the dialogs' screen, made at the first dialog
    SetProfilerPathsToGeometry(nullptr);
    SetProfilerQueryHooks(ProfilerQueryHooks{});
    SetSolidViewHooks(SolidViewHooks{});
    SetWindowSlotAccess(WindowSlotAccess{});
    GetSolidSelectList().ClearQuiet();
    ResetUndoManager();
    solidtest::SolidTableTest::TearDown();
  }
  static CEdgesToGeometry& Dialog() {
    ToggleEdgesToGeometryDialog(true);
    EXPECT_NE(OpenEdgesToGeometry(), nullptr) << "DLOG 15005";
    return *OpenEdgesToGeometry();
  }
  static bool ButtonOn() { return TKIsItemEnabled(S, kEdgesToGeometryConvert); }
  static void Hit(CEdgesToGeometry& d, int16_t item) {
    EventRecord event{};
    d.ItemHit(item, event);
  }
  int16_t keepRes_ = 0, savedApp_ = 0, program_ = 0;
};

TEST_F(EdgesToGeometryDialog, TheButtonFollowsTheSelectionAndConvertsAsOneUndoStep) {
  const int32_t solid = AddBlock("block");
  CEdgesToGeometry& d = Dialog();
  EXPECT_EQ(GetItemReal(S, kEdgesToGeometryTolerance), 0) << "first use: exact";
  EXPECT_FALSE(ButtonOn()) << "nothing listed";
  const int16_t wg = GetCurWG();
  const int32_t steps = UndoHistoryCount();
  Hit(d, kEdgesToGeometryConvert);
  EXPECT_EQ(CountLiveLines(wg), 0);
  EXPECT_EQ(UndoHistoryCount(), steps);

  GetSolidSelectList().Add(solid, CBiBody(GetSolidBiId(solid)).face_n(0).entity(), kSolidListFace, false);
  EXPECT_TRUE(d.UpdateButton());
  EXPECT_TRUE(ButtonOn());
  EXPECT_FALSE(d.UpdateButton()) << "no change the second time";
  // The faces are not shown for selection: nothing to convert.
  gFacesShown = false;
  UpdateEdgesToGeometryButton();
  EXPECT_FALSE(ButtonOn());
  gFacesShown = true;
  UpdateEdgesToGeometryButton();

  Hit(d, kEdgesToGeometryConvert);
  EXPECT_EQ(CountLiveLines(wg), 4);
  EXPECT_EQ(CountLivePoints(wg), 4);
  ASSERT_EQ(UndoHistoryCount(), steps + 1);
  EXPECT_EQ(LatestUndoStep()->kind(), kEdgesToGeometryUndoKind);
  UndoLastStep();
  EXPECT_EQ(CountLiveLines(wg), 0);
  EXPECT_EQ(CountLivePoints(wg), 0);
}

// Selected profiler paths go to the profiler's part with the dialog's tolerance, in a step of
// their own; without that part the dialog does not offer them.
TEST_F(EdgesToGeometryDialog, SelectedProfilerPathsGoToTheProfilersPartInAStepOfTheirOwn) {
  CEdgesToGeometry& d = Dialog();
  gPathSelected = true;
  d.UpdateButton();
  EXPECT_FALSE(ButtonOn()) << "no profiler part to make their geometry";
  SetProfilerPathsToGeometry([](double t) { gPathRuns.push_back(t); });
  EXPECT_TRUE(d.UpdateButton());
  SetItemRealValue(S, kEdgesToGeometryTolerance, 0.02);
  const int32_t steps = UndoHistoryCount();
  Hit(d, kEdgesToGeometryConvert);
  EXPECT_EQ(gPathRuns, std::vector<double>{0.02});
  ASSERT_EQ(UndoHistoryCount(), steps + 1);
  EXPECT_EQ(LatestUndoStep()->kind(), kEdgesToGeometryUndoKind);
  gPathSelected = false;
  EXPECT_TRUE(d.UpdateButton());
  EXPECT_FALSE(ButtonOn());
}

// Opening an open dialog only brings it forward; the tolerance it closes with is the next
// opening's.
TEST_F(EdgesToGeometryDialog, TheToleranceIsKeptFromOneOpeningToTheNext) {
  CEdgesToGeometry* first = &Dialog();
  SetItemRealValue(S, kEdgesToGeometryTolerance, 0.0123456789);
  ToggleEdgesToGeometryDialog(true);
  EXPECT_EQ(OpenEdgesToGeometry(), first);
  ToggleEdgesToGeometryDialog(false);
  EXPECT_EQ(OpenEdgesToGeometry(), nullptr);
  Dialog();
  EXPECT_DOUBLE_EQ(GetItemReal(S, kEdgesToGeometryTolerance), 0.0123456789);
}

}  // namespace
