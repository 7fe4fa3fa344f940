// The solid selection in a process group as the program wires it: the group's face and edge
// lists written from the current selection, saved with the part's solids, and made the
// selection again after the part is opened. Oracle: the faces' own ids, read from the modeller,
// in the order the test picked them.
#include <cstring>

#include "app/part_document_wiring.h"
#include "app/window_table.h"
#include "document/partio/part_document.h"
#include "document/op_services.h"
#include "document/tests/partio/partio_fixture.h"
#include "geometry/entity_access.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/exchange/import_progress.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/part_solid.h"

namespace parttest {
namespace {

std::vector<uint64_t> RecordIds(Handle h) {
  std::vector<uint64_t> ids;
  const size_t n = h && *h ? size_t(GetHandleSize(h)) / 16 : 0;
  for (size_t i = 0; i < n; ++i) {
    uint64_t id;
    std::memcpy(&id, *h + i * 16 + 4, 8);
    ids.push_back(id);
  }
  return ids;
}

class PartSolids : public PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    bi::InstallTestKit();
    BiErrorSilent(1);
    WirePartDocument();
  }
  void TearDown() override {
    GetSolidSelectList().Clear(false);
    PartFlowTest::TearDown();
    BiFreeLibrary();
  }
  static int32_t Block(double x) { return solidtest::AddSmallBlock(x); }
};

TEST_F(PartSolids, AGroupsFaceAndEdgeListsComeBackAsTheSelectionInTheirOrder) {
  ASSERT_TRUE(NewPart("solids.ekvx"));
  const int32_t one = Block(0), two = Block(0.05);
  const CBiBody b1{GetSolidBiId(one)}, b2{GetSolidBiId(two)};
  CSolidList& selection = GetSolidSelectList();
  selection.Clear(false);
  selection.Add(two, b2.face_n(3).entity(), kSolidListFace, false);
  selection.Add(one, b1.face_n(1).entity(), kSolidListFace, false);
  selection.Add(two, b2.face_n(0).entity(), kSolidListFace, false);
  selection.Add(one, b1.edge_n(5).entity(), kSolidListEdge, false);
  const std::vector<uint64_t> faces = {b2.face_n(3).id(), b1.face_n(1).id(), b2.face_n(0).id()};

  const OpServiceHooks& ops = GetOpServiceHooks();
  Handle psol = ops.buildGroupList(FourCC("psol"));
  Handle pedg = ops.buildGroupList(FourCC("pedg"));
  EXPECT_EQ(RecordIds(psol), faces);
  EXPECT_EQ(RecordIds(pedg), (std::vector<uint64_t>{b1.edge_n(5).id()}));
  AddDocResCk(psol, FourCC("psol"), 5, "Process solids list");
  AddDocResCk(pedg, FourCC("pedg"), 5, "Process edges list");
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(GetSolidSelectList().Count(0), 0);  // emptied with the part

  ASSERT_TRUE(Open("solids.ekvx"));
  ASSERT_EQ(LiveSolidCount(), 2);
  ops.restoreGroupSelection(5);
  EXPECT_EQ(selection.Count(kSolidListFace), 3);
  EXPECT_EQ(selection.Count(kSolidListEdge), 1);
  Handle again = nullptr;
  selection.store_to(&again, kSolidListFace, true);
  EXPECT_EQ(RecordIds(again), faces);
  DisposeHandle(again);
  EXPECT_TRUE(IsGeoSelected(GeoRef{one, kGeoSolid}, false));
  EXPECT_TRUE(IsGeoSelected(GeoRef{two, kGeoSolid}, false));
}

// After an import every window is drawn afresh, a hidden one too; the status window of the
// import stands in the window table under its number while it is open.
TEST_F(PartSolids, AnImportRedrawsEveryWindowAndItsStatusWindowHasItsNumber) {
  const Rect frame{40, 40, 140, 240};
  const unsigned char title[] = "\x01w";
  WindowPtr shown = NewCWindow(nullptr, &frame, title, true, 0, reinterpret_cast<WindowPtr>(-1), false, 0);
  WindowPtr hidden = NewCWindow(nullptr, &frame, title, false, 0, reinterpret_cast<WindowPtr>(-1), false, 0);
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(hidden, nullptr);
  const Rect local{0, 0, 100, 200};
  RgnHandle rgn = NewRgn();
  for (WindowPtr w : {shown, hidden}) {
    ValidWindowRect(w, &local);
    GetWindowUpdateRgn(w, rgn);
    ASSERT_TRUE(EmptyRgn(rgn));
  }
  ASSERT_TRUE(RunPartFlowStep("RefreshAfterImport", false));
  for (WindowPtr w : {shown, hidden}) {
    GetWindowUpdateRgn(w, rgn);
    EXPECT_FALSE(EmptyRgn(rgn));
  }
  DisposeRgn(rgn);
  DisposeWindow(shown);
  DisposeWindow(hidden);

  const int16_t saved = refnums.exchangeRefNum;
  const int16_t file = openresfile(KV_PROGRAM_DIR "/../Res/exchange.xch", fsRdPerm);
  ASSERT_GT(file, 0);
  refnums.exchangeRefNum = file;
  OpenImportProgress();
  ASSERT_TRUE(IsImportProgressOpen());
  EXPECT_NE(gWindowTable[kImportProgressWindow].window, nullptr);
  EXPECT_EQ(GetWindowOfNumber(kImportProgressWindow), gWindowTable[kImportProgressWindow].window);
  EXPECT_EQ(gWindowTable[kImportProgressWindow].resourceId, kImportProgressDialogId);
  EXPECT_EQ(gWindowTable[kImportProgressWindow].resFile, file);
  CloseImportProgress();
  EXPECT_EQ(GetWindowOfNumber(kImportProgressWindow), nullptr);
  EXPECT_EQ(gWindowTable[kImportProgressWindow].resourceId, -1);
  CloseResFile(file);
  refnums.exchangeRefNum = saved;
}

}  // namespace
}  // namespace parttest
