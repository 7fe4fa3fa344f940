// Solids from sheets as a user reaches them: the OpenCASCADE module as the modeller, the
// program's own dialogs, menus and language file; item 1 of the solid-from-sheets window hit
// through the dialog dispatcher, and Invert Solids chosen from the Geometry menu through the event
// loop's dispatcher. Oracles: the modeller's own check (BRepCheck_Analyzer), the closed-form
// volume of the slab, and the face normal of a plane sheet before and after.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/dialog_events.h"
#include "app/event_loop.h"
#include "app/event_pending.h"
#include "app/geo_window_wiring.h"
#include "app/globals.h"
#include "app/menu_tables.h"
#include "app/part_document_wiring.h"
#include "app/solid_palettes_wiring.h"
#include "app/undo_hooks.h"
#include "app/window_table.h"
#include "document/partio/part_document.h"
#include "document/tests/partio/partio_fixture.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "document/undo_registry.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "platform/tests/support/test_skip.h"
#include "services/res_access.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/kernel.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/windows/solid_palettes.h"
#include "toolkit/items/item_real.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"

namespace parttest {
namespace {

// Drives two sheet operations through the same dispatchers a user's clicks reach, then measures
// the resulting bodies in the modeller. The fixture loads the modeller and opens its database,
// saves the global hooks, wires the part, undo and palette code, and opens the program and
// language resource files that the menus and dialogs use. Each test makes a part, adds plane
// sheets, puts them in the solid selection list and then triggers the command, since the list is
// its input. Teardown closes the dialog and empties the list before it puts the saved hooks back
// and unloads the modeller.
constexpr int16_t kGeometryMenu = 5;
constexpr int32_t kInvertSolidsCommand = 92;

class SheetsE2E : public PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    const std::string module = std::string(KV_PROGRAM_DIR) + "/Marsk_Bi.so";
    if (!std::filesystem::exists(module)) KV_SKIP_MISSING(module << " (the OpenCASCADE module) is not built");
    BiFreeLibrary();
    ASSERT_EQ(BiLoadLibrary(module.c_str()), 0);
    ASSERT_STREQ(bi::CurrentKernel()->name(), "OpenCASCADE");
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    SetPartUnits(true);
    ResetUndoManager();
    RegisterUndoStateFactories();
    savedEvents_ = GetEventPendingHooks();
    savedRefresh_ = GetUndoRefreshHooks();
    savedPalette_ = GetSolidPaletteHooks();
    savedApp_ = refnums.appRefNum;
    // Set only once the hooks and the resource number above are saved, so teardown knows that the
    // saved copies hold real values. A skip or a failed assertion before this point leaves it
    // false.
    wired_ = true;
    EventPendingHooks events = savedEvents_;
    events.menuCommand = nullptr;
    SetEventPendingHooks(events);
    ClearNamedHandlers();
    SetUndoRefreshHooks(UndoRefreshHooks{});
    WirePartDocument();
    InstallUndoHooks();
    WireSolidView();
    WireSolidPalettes();
    ClearWindowTable();
    program_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    ASSERT_GT(program_, 0);
    refnums.appRefNum = program_;
    // The table holds untyped pointers, so this deleter is right only while every object
    // registered in it is a CWind.
    WindowTableHooks table = GetWindowTableHooks();
    table.deleteObject = [](void* object, int16_t) { delete static_cast<CWind*>(object); };
    SetWindowTableHooks(table);
    lang_ = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
    ASSERT_GT(lang_, 0);
    refnums.lumStrRefNum = lang_;
    LoadMenuCommandTables();
    InsertMenuFromFiles(kGeometryMenu, 0);
    ASSERT_NE(GetMenuHandle(kGeometryMenu), nullptr);
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    // With nothing saved, the full path would install default-constructed hooks over the live
    // ones, so only the base fixture and the library are undone here.
    if (!wired_) {
      PartFlowTest::TearDown();
      BiFreeLibrary();
      return;
    }
    ToggleSheetsToSolidDialog(false);
    GetSolidSelectList().ClearQuiet();
    CommitUndoStates();
    ResetUndoManager();
    if (MenuHandle m = GetMenuHandle(kGeometryMenu)) {
      DeleteMenu(kGeometryMenu);
      DisposeMenu(m);
    }
    DisposeMenuCommandTables();
    // The deleter is removed before the table is cleared, so this clearing does not delete window
    // objects through it.
    WindowTableHooks table = GetWindowTableHooks();
    table.deleteObject = nullptr;
    SetWindowTableHooks(table);
    ClearWindowTable();
    ClearDialogItemHitHandlers();
    ClearNamedHandlers();
    SetSolidPaletteHooks(savedPalette_);
    SetEventPendingHooks(savedEvents_);
    SetUndoRefreshHooks(savedRefresh_);
    ResetSolidHistoryState();
    PartFlowTest::TearDown();
    if (lang_ > 0) CloseResFile(lang_);
    refnums.lumStrRefNum = -1;
    if (program_ > 0) CloseResFile(program_);
    refnums.appRefNum = savedApp_;
    // The database belongs to the loaded module, so it is closed while that module is still there.
    if (IsModellerLoaded()) BiDatabaseClose();
    BiFreeLibrary();
  }

  // The unit square sheet (inches) at height z, its normal along +z.
  static int32_t Sheet(const char* name, double z) {
    // k turns inches into modeller units. The centre lies at k/2 and the half-side is also k/2, so
    // the square spans 0 to k in x and y; Sheet("B", 2) lies at height 2k.
    const double k = ModellerToFactor();
    SolidRec r;
    r.bodyId = uint64_t(BiShapePlane({k / 2, k / 2, z * k}, CBiUnitVector(0, 0, 1), CBiVector(k / 2, 0, 0), 1));
    r.cs = 1;
    return AddSolidToList(r, name);
  }
  // Samples the middle of the first face's parameter range; on a plane any point gives the same
  // normal. The body id is looked up on each call, so the result follows the solid's current body.
  // The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
  static double NormalZ(int32_t solid) {
    const CBiFace face = CBiBody(GetSolidBiId(solid)).first_topology().first_face();
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    EXPECT_EQ(face.param_bounds(&u0, &u1, &v0, &v1), 1);
    CBiUnitVector n;
    EXPECT_EQ(face.normal((u0 + u1) / 2, (v0 + v1) / 2, &n), 1);
    return n.z;
  }
  // The event carries only its kind, so the menu and item must be posted before it is dispatched.
  // A failed ASSERT leaves this helper only, and the calling test goes on.
  static void Choose(int16_t menu, int32_t command) {
    const int16_t item = CommandToMenuItem(menu, command);
    ASSERT_GT(item, 0) << "menu " << menu << " command " << command;
    PostMenuChoice(menu, item);
    EventRecord e{};
    e.what = kMenuSelectEvt;
    DispatchEvent(&e);
  }

  int16_t lang_ = -1, program_ = -1, savedApp_ = -1;
  EventPendingHooks savedEvents_;
  UndoRefreshHooks savedRefresh_;
  SolidPaletteHooks savedPalette_;
  bool wired_ = false;
};

TEST_F(SheetsE2E, InvertSolidsFromTheGeometryMenuTurnsTheListedSheetsInOneUndoStep) {
  ASSERT_TRUE(NewPart("invert.ekvx"));
  OSKClearMessageBoxLog();  // what a new part reports of its own
  const int32_t a = Sheet("A", 0), b = Sheet("B", 2);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  GetSolidSelectList().AddBody(a, false);
  GetSolidSelectList().AddBody(b, false);
  ASSERT_EQ(CommandToMenuItem(kGeometryMenu, kInvertSolidsCommand), 24) << "Invert Solids is item 24";
  // Counted after both sheets are listed, so the difference below belongs to the menu choice
  // alone: one step for two sheets, not one per sheet.
  const int32_t steps = UndoHistoryCount();
  Choose(kGeometryMenu, kInvertSolidsCommand);
  EXPECT_NEAR(NormalZ(a), -1, 1e-12);
  EXPECT_NEAR(NormalZ(b), -1, 1e-12);
  EXPECT_EQ(UndoHistoryCount(), steps + 1);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  // The one step undone: both sheets face up again, with their names.
  UndoLastStep();
  EXPECT_NEAR(NormalZ(a), 1, 1e-12);
  EXPECT_NEAR(NormalZ(b), 1, 1e-12);
  char name[256];
  EXPECT_STREQ(GetSolidName(a, name), "A");
}

TEST_F(SheetsE2E, ItemOneOfTheSolidFromSheetsWindowOffsetsTheListedSheet) {
  ASSERT_TRUE(NewPart("offset.ekvx"));
  OSKClearMessageBoxLog();
  const int32_t sheet = Sheet("Square", 0);
  ASSERT_GT(sheet, 0);
  GetSolidSelectList().AddBody(sheet, false);
  ToggleSheetsToSolidDialog(true);
  ASSERT_NE(GetWindowOfNumber(kSheetsToSolidWindow), nullptr);
  // The item number is passed explicitly with each hit, so the click needs no position and the
  // same record serves both hits.
  EventRecord click{};
  click.what = mouseDown;
  DoDialogItemHit(&click, kSheetsToSolidWindow, 4);  // the offset radio
  SetItemRealValue(kSheetsToSolidWindow, 9, 0.1);
  SetItemRealValue(kSheetsToSolidWindow, 12, 0.2);
  // Taken just before item 1 builds the solid. A rise of exactly one means a solid was added
  // without the number of live ones dropping for the source sheet.
  const int32_t live = LiveSolidCount();
  DoDialogItemHit(&click, kSheetsToSolidWindow, 1);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  ASSERT_EQ(LiveSolidCount(), live + 1);
  int32_t made = 0;
  // Solid numbers start at 1 and can include entries that are no longer live, so those are passed
  // over before the record is read. The last match is kept.
  for (int32_t n = 1; n <= SolidCount(); ++n)
    if (IsSolidLive(n) && +GetSolidRecPtr(n)->opKind == kOpSolidify) made = n;
  ASSERT_GT(made, 0);
  const CBiBody body(GetSolidBiId(made));
  EXPECT_EQ(body.check(), 0);
  double v = 0;
  ASSERT_EQ(body.mass_props(1e-8, nullptr, &v, nullptr, nullptr), 0);
  // Volume scales with the cube of the length factor. The offsets 0.1 and 0.2 go to opposite sides
  // of a sheet of area 1, so the slab is 0.3 thick and its volume 0.3; using one offset alone
  // would give 0.1 or 0.2.
  const double k = ModellerToFactor();
  EXPECT_NEAR(v / (k * k * k), 0.3, 1e-9);
  EXPECT_EQ(+GetSolidRecPtr(made)->source, sheet);
}

}  // namespace
}  // namespace parttest
