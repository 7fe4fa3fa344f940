#pragma once
// A new part as the program opens it, for the deletion tests: two workgroups, the part's CS
// list with a second CS, the operation list, the solid table, a geometry window in the window
// table, the language file's strings and the real undo manager behind the Edit menu's Undo and
// Redo. Helpers make operations, entities and solid records in a chosen CS.
#include "app/context/delete_selected.h"
#include "app/tests/tile_click_support.h"
#include "app/context/delete_wiring.h"
#include "app/current_context.h"
#include "app/tile_drawing.h"
#include "document/processes/process_transfer.h"
#include "exchange/clipboard/geo_clipboard.h"
#include "toolpaths/contour/comparison_support.h"
#include "app/globals.h"
#include "app/part_document_wiring.h"
#include "app/undo_hooks.h"
#include "app/window_table.h"
#include "display/geowindow/display_options.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/partio/part_document.h"
#include "document/tests/partio/partio_fixture.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "platform/resources.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "platform/native_windows.h"
#include "platform/os.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "toolkit/table/window_table.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_list.h"
#include "tools/part/tool_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace deltest {

class DeletionPart : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    SetPartUnits(true);
    qvi_SetSilent(0);
    ResetUndoManager();
    RegisterUndoStateFactories();
    savedRefresh_ = GetUndoRefreshHooks();
    savedOps_ = GetOpServiceHooks();
    SetUndoRefreshHooks(UndoRefreshHooks{});
    WirePartDocument();
    InstallUndoHooks();
    savedContext_ = GetCurrentContextHooks();
    savedDrag_ = GetTileDragHooks();
    savedClip_ = GetGeoClipboardHooks();
    savedSelected_ = GetDeleteSelectedHooks();
    WireDeletion();
    lang_ = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
    ASSERT_GT(lang_, 0);
    refnums.lumStrRefNum = lang_;
    ASSERT_TRUE(NewPart("deletion.ekvx"));
    // The list selections are the process's, not the part's: each test starts with none.
    ResetOpTileModel();
    ClearToolListFlags();
    InitGraf();
    InitWindows();
    Rect b{20, 0, 170, 200};
    geoWindow_ = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
    ASSERT_NE(geoWindow_, nullptr);
    gWindowTable[9].window = geoWindow_;
    item5_ = GetDisplayBarItem(5);
    item6_ = GetDisplayBarItem(6);
    SetDisplayBarItem(5, 1);  // geometry shown
    gFrontWorkWindow = 374;
    wg1_ = GetCurWG();
    ASSERT_GE(wg1_, 1);
    wg2_ = NewWorkgroup(nullptr);
    ASSERT_GE(wg2_, 1);
    cs1_ = GetCurCS();
    ASSERT_GT(cs1_, 0);
    trMatrix m{};
    m.m[0][3] = 5;  // the part CS moved 5 along X
    cs2_ = NewCSFromMatrix(m, 1, "Second");
    ASSERT_GT(cs2_, 0);
    ASSERT_NE(cs2_, cs1_);
    // Operations exist only with a tool of the part.
    QVTools::RegisterToolKinds();
    ASSERT_EQ(QVTools::CreateMarskTool(1, QVTools::ToolType(1), "", nullptr), 0);
    SetToolStatus(1, 2);
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    gWindowTable[9].window = nullptr;
    if (geoWindow_) DisposeWindow(geoWindow_);
    SetDisplayBarItem(5, item5_);
    SetDisplayBarItem(6, item6_);
    gFrontWorkWindow = 374;
    GetGeoSelectList().Clear(false);
    GetSolidSelectList().ClearQuiet();
    ResetOpTileModel();
    ClearToolListFlags();
    CommitUndoStates();
    ResetUndoManager();
    SetUndoRefreshHooks(savedRefresh_);
    // What the deletion's wiring put in place goes again: later tests wire their own.
    SetCurrentContextHooks(savedContext_);
    SetOpServiceHooks(savedOps_);
    SetTileDragHooks(savedDrag_);
    SetGeoClipboardHooks(savedClip_);
    SetDeleteSelectedHooks(savedSelected_);
    SetProcessCutDeleter(nullptr);
    SetComparisonGeometryDeleter(nullptr);
    OSKClearMessageBoxLog();
    PartFlowTest::TearDown();
    if (lang_ > 0) CloseResFile(lang_);
    refnums.lumStrRefNum = -1;
  }

  static void MakeOp(int16_t op, int16_t cs, int16_t altCS = 0) {
    tiletest::MakeOps({{op, 1}});
    SetOpCS(op, cs);
    SetOpAltCS(op, altCS);
  }
  GeoRef LineIn(int16_t cs, double x0, double y0, double x1, double y1) {
    trLine l{};
    l.start[0] = x0;
    l.start[1] = y0;
    l.end[0] = x1;
    l.end[1] = y1;
    l.cs = cs;
    l.feed = 1;
    for (GeoRef& r : l.cref) r = kNoGeoRef;
    // New entities are made in the current CS.
    const int16_t current = GetCurCS();
    SetCurCS(cs, false);
    const GeoRef made{CreateLine(GetCurWG(), l, false, false), kGeoLine};
    SetCurCS(current, false);
    return made;
  }
  static int32_t SolidIn(int16_t cs, int16_t secondCS = -1, int32_t type = 0) {
    SolidRec r = NewSolidRec();
    r.cs = cs;
    const int32_t solid = AddSolidToList(r, "body");
    // The list gives a new record its own type and no work-piece CS.
    if (SolidRec* made = GetSolidRecPtr(solid)) {
      made->wpCs = secondCS;
      made->type = type;
    }
    return solid;
  }
  // The boxes shown since the set-up, as "[caption] text".
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const OSKMessageBoxRecord& r : OSKMessageBoxLog()) out.push_back("[" + r.caption + "] " + r.text);
    return out;
  }
  static int32_t Users(int16_t cs) {
    CountCSUses(cs, true, true);
    const CSRec* r = GetCSRec(cs);
    return r ? r->useCount : -1;
  }

  UndoRefreshHooks savedRefresh_;
  OpServiceHooks savedOps_;
  CurrentContextHooks savedContext_;
  TileDragHooks savedDrag_;
  GeoClipboardHooks savedClip_;
  DeleteSelectedHooks savedSelected_;
  int16_t lang_ = -1;
  WindowPtr geoWindow_ = nullptr;
  int32_t item5_ = 0, item6_ = 0;
  int16_t wg1_ = -1, wg2_ = -1, cs1_ = 0, cs2_ = 0;
};

}  // namespace deltest
