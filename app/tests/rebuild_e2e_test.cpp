// The edit of a recorded operation and the Rebuild of the Solids menu end to end, as a user
// reaches them: the OpenCASCADE module as the modeller, the program's own dialogs and language
// file, the translate window's Do-it hit as a click hits it and the Solids menu's choice posted
// to the event loop's dispatcher. A 1-inch block A moved by (0, 0, 0) and united with a 1-inch
// block B over x 0.5 to 1.5 is [0, 1.5] x [0, 1] x [0, 1] = 1.5 in³; A's move edited to
// (0.5, 0, 0) and the union rebuilt is B's cube again, 1 in³, each result passing the modeller's
// own check (BRepCheck_Analyzer). The progress window of the rebuild is drawn headless against a
// golden picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/event_loop.h"
#include "app/event_pending.h"
#include "app/geo_window_wiring.h"
#include "app/globals.h"
#include "app/menu_tables.h"
#include "app/part_document_wiring.h"
#include "app/solids_wiring.h"
#include "app/undo_hooks.h"
#include "app/window_table.h"
#include "document/partio/part_document.h"
#include "document/tests/partio/partio_fixture.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "document/undo_registry.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/os.h"
#include "platform/png_codec.h"
#include "platform/resources.h"
#include "platform/tests/support/test_skip.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/kernel.h"
#include "solids/build/history_tree.h"
#include "solids/build/operation_edit.h"
#include "solids/build/rebuild.h"
#include "solids/build/solid_booleans.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/transforms/transform_copies.h"
#include "solids/transforms/transform_records.h"
#include "solids/transforms/transform_step.h"
#include "solids/transforms/transform_windows.h"
#include "solids/windows/body_bag.h"
#include "solids/windows/body_history.h"
#include "solids/windows/rebuild_window.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/item_real.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"

namespace parttest {
namespace {

constexpr int16_t kSolidsMenu = 128, kRebuildItem = 1;
int16_t gImages = -1;

class RebuildE2E : public PartFlowTest {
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
    ResetSolidHistoryState();
    ResetRebuildState();
    savedEvents_ = GetEventPendingHooks();
    savedRefresh_ = GetUndoRefreshHooks();
    savedToolkit_ = GetToolkitHooks();
    savedApp_ = refnums.appRefNum;
    wired_ = true;
    EventPendingHooks events = savedEvents_;
    events.menuCommand = nullptr;
    events.isPartOpen = []() -> bool { return rPart.open != 0; };
    SetEventPendingHooks(events);
    ClearNamedHandlers();
    SetUndoRefreshHooks(UndoRefreshHooks{});
    WirePartDocument();
    InstallUndoHooks();
    WireSolidView();
    InstallBodyBag();
    BodyBagViewHooks bag = GetBodyBagViewHooks();
    bag.displayBarSolidsOn = [] { return true; };
    SetBodyBagViewHooks(bag);
    ClearBagRows();
    WireSolidHistoryEdit();
    ClearWindowTable();
    program_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    ASSERT_GT(program_, 0);
    refnums.appRefNum = program_;
    gImages = openresfile(KV_PROGRAM_DIR "/../Res/images.rsc", fsRdPerm);
    ASSERT_GT(gImages, 0);
    ToolkitHooks toolkit = savedToolkit_;
    toolkit.imagesFile = [] { return gImages; };
    SetToolkitHooks(toolkit);
    WindowTableHooks table = GetWindowTableHooks();
    table.deleteObject = [](void* object, int16_t) { delete static_cast<CWind*>(object); };
    SetWindowTableHooks(table);
    lang_ = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
    ASSERT_GT(lang_, 0);
    refnums.lumStrRefNum = lang_;
    LoadMenuCommandTables();
    InsertMenuFromFiles(kSolidsMenu, 0);
    ASSERT_NE(GetMenuHandle(kSolidsMenu), nullptr);
    InstallTransformWindows();
    SetCurrentTransformKind(kNoTransformWindow);
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    if (!wired_) {
      PartFlowTest::TearDown();
      BiFreeLibrary();
      return;
    }
    EndSolidEdit();
    CloseRebuildWindow();
    for (int16_t w : {32, 33, 34, 35, 36, 31}) CloseTransformWindow(w);
    GetGeoSelectList().Clear(false);
    GetSolidSelectList().ClearQuiet();
    CommitUndoStates();
    ResetUndoManager();
    if (MenuHandle m = GetMenuHandle(kSolidsMenu)) {
      DeleteMenu(kSolidsMenu);
      DisposeMenu(m);
    }
    DisposeMenuCommandTables();
    WindowTableHooks table = GetWindowTableHooks();
    table.deleteObject = nullptr;
    SetWindowTableHooks(table);
    ClearWindowTable();
    SetToolkitHooks(savedToolkit_);
    SetEventPendingHooks(savedEvents_);
    SetUndoRefreshHooks(savedRefresh_);
    SetBodyBagViewHooks(BodyBagViewHooks{});
    ClearBagRows();
    ResetSolidHistoryState();
    ResetRebuildState();
    PartFlowTest::TearDown();
    if (lang_ > 0) CloseResFile(lang_);
    refnums.lumStrRefNum = -1;
    if (gImages > 0) CloseResFile(gImages);
    gImages = -1;
    if (program_ > 0) CloseResFile(program_);
    refnums.appRefNum = savedApp_;
    if (IsModellerLoaded()) BiDatabaseClose();
    BiFreeLibrary();
  }

  static int32_t Block(const char* name, double x0) {
    const double k = ModellerToFactor();
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({x0 * k, 0, 0}, {(x0 + 1) * k, k, k}));
    r.cs = 1;
    const int32_t s = AddSolidToList(r, name);
    const double lo[3] = {x0, 0, 0}, hi[3] = {x0 + 1, 1, 1};
    RecordBlock(s, lo, hi);
    return s;
  }
  static double Inches3(int32_t solid) {
    double v = 0;
    EXPECT_EQ(CBiBody(GetSolidBiId(solid)).mass_props(1e-8, nullptr, &v, nullptr, nullptr), 0);
    const double k = ModellerToFactor();
    return v / (k * k * k);
  }
  static void ExpectSolid(int32_t solid, double volume, double xmin) {
    const CBiBody body(GetSolidBiId(solid));
    EXPECT_EQ(body.check(), 0) << "the modeller's check of solid " << solid;
    EXPECT_NEAR(Inches3(solid), volume, 1e-6 * volume);
    EXPECT_NEAR(body.precise_bbox().minpnt.x / ModellerToFactor(), xmin, 1e-6);
  }
  // A moved by (0, 0, 0) and united with B: the union, A's move in *moved.
  void BuildUnion(int32_t* moved, int32_t* b, int32_t* u) {
    const int32_t a = Block("A", 0);
    *b = Block("B", 0.5);
    GetSolidSelectList().Clear(false);
    GetSolidSelectList().AddBody(a, false);
    TranslateSelection(WriteTranslate({0, 0, 0, 0}), true, nullptr);
    *moved = GetSolidSelectList().NthSolid(0);
    GetSolidSelectList().Clear(false);
    ASSERT_GT(*moved, 0);
    *u = BooleanSolids(kBoolOpUnion, *moved, *b);
    ASSERT_GT(*u, 0);
    CommitUndoStates();
  }
  // The edit of the move: reopened, its X set to 0.5 and the translate window's Do-it hit.
  static void EditMoveTo(int32_t moved, double dx) {
    EditSolidOperation(moved);
    ASSERT_TRUE(IsEditing());
    CDlog* w = DialogObjectOf(36);
    ASSERT_NE(w, nullptr) << "the translate window comes up";
    SetItemRealValue(36, 2, dx);
    EventRecord click{};
    click.what = mouseDown;
    w->ItemHit(1, click);
    EXPECT_FALSE(IsEditing());
  }
  // The menu bar as the event loop leaves it (its items enabled by what is selected), then the
  // choice the user makes in it.
  static void Choose(int16_t menu, int16_t item, int32_t answer) {
    UpdateMenus();
    OSKClearMessageBoxLog();
    OSKQueueMessageBoxAnswer(answer);
    PostMenuChoice(menu, item);
    EventRecord e{};
    e.what = kMenuSelectEvt;
    DispatchEvent(&e);
  }

  int16_t lang_ = -1, program_ = -1, savedApp_ = -1;
  EventPendingHooks savedEvents_;
  UndoRefreshHooks savedRefresh_;
  ToolkitHooks savedToolkit_;
  bool wired_ = false;
};

TEST_F(RebuildE2E, TheSolidsMenusRebuildRemakesTheUnionOfAnEditedMoveInItsOwnSolidAndTheSavedPartKeepsIt) {
  ASSERT_TRUE(NewPart("rebuild.ekvx"));
  int32_t moved = 0, b = 0, u = 0;
  BuildUnion(&moved, &b, &u);
  ExpectSolid(u, 1.5, 0);
  char name[256];
  const std::string unionName = GetSolidName(u, name);

  EditMoveTo(moved, 0.5);
  ExpectSolid(moved, 1, 0.5);
  ExpectSolid(u, 1.5, 0);  // not rebuilt yet
  // One Undo takes the apply back; the edit is done again for the rebuild.
  UndoLastStep();
  ExpectSolid(moved, 1, 0);
  EditMoveTo(moved, 0.5);

  GetSolidSelectList().ClearQuiet();
  GetSolidSelectList().AddBody(u, false);
  // The question first: Cancel changes nothing.
  Choose(kSolidsMenu, kRebuildItem, kIDCANCEL);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  char question[256];
  getlocalresstr(question, 25, 13);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, question);
  ExpectSolid(u, 1.5, 0);
  // OK rebuilds the union into the same solid.
  Choose(kSolidsMenu, kRebuildItem, kIDOK);
  ASSERT_GE(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, question);
  for (const OSKMessageBoxRecord& box : OSKMessageBoxLog())
    EXPECT_EQ(box.text.find("could not be remade"), std::string::npos) << box.text;
  ExpectSolid(u, 1, 0.5);
  EXPECT_EQ(GetSolidName(u, name), unionName);
  EXPECT_EQ(GetSolidStatus(u), 0);
  EXPECT_EQ(+GetSolidRecPtr(u)->sourceRevision, +GetSolidRecPtr(moved)->revision);
  const int32_t stamp = GetSolidRecPtr(u)->rebuildStamp;
  EXPECT_EQ(stamp, GetRebuildPass());
  EXPECT_FALSE(WindowSlotOf(kRebuildWindow)->window) << "the progress window closes";

  CloseTransformWindow(36);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  ResetRebuildState();
  ASSERT_TRUE(Open("rebuild.ekvx"));
  ExpectSolid(u, 1, 0.5);
  SolidRec r;
  ASSERT_TRUE(GetSolidRec(r, u));
  EXPECT_EQ(+r.opKind, kOpUnion);
  EXPECT_EQ(+r.source, moved);
  EXPECT_EQ(+r.secondSource, b);
  EXPECT_EQ(+r.rebuildStamp, stamp);
  EXPECT_GE(GetRebuildPass(), stamp);
  ASSERT_TRUE(GetSolidRec(r, moved));
  EXPECT_EQ(+r.opKind, kOpTranslate);
  EXPECT_NEAR(SolidOpDouble(r, 72), 0.5, 1e-12);
}

// The progress window drawn at row 1 of the union's tree (the moved block in the band),
// against app/tests/data/rebuild_progress.png (KV_UPDATE_GOLDENS=1 writes it again); a few
// pixels may differ where text is drawn.
// A difference of a 2 x 1 x 1 inch block P and a 1-inch cube C over x 1.5 to 2.5 is 1.5 in³. The
// Solid Modeling palette's swap (item 5) of its two selected operands is one undo step that
// exchanges them in the difference's record; Undo brings the first record back and Redo the
// swapped one; the Rebuild then makes C minus P, 1 - 0.5 = 0.5 in³, in the difference's solid.
TEST_F(RebuildE2E, SwappingTheOperandsOfADifferenceAndRebuildingGivesTheOtherDifference) {
  ASSERT_TRUE(NewPart("swap.ekvx"));
  const double k = ModellerToFactor();
  SolidRec rec;
  rec.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {2 * k, k, k}));
  rec.cs = 1;
  const int32_t p = AddSolidToList(rec, "P");
  const double lo[3] = {0, 0, 0}, hi[3] = {2, 1, 1};
  RecordBlock(p, lo, hi);
  const int32_t c = Block("C", 1.5);
  const int32_t d = BooleanSolids(kBoolOpSubtract, p, c);
  ASSERT_GT(d, 0);
  CommitUndoStates();
  ExpectSolid(d, 1.5, 0);
  ASSERT_EQ(+GetSolidRecPtr(d)->source, p);
  ASSERT_EQ(+GetSolidRecPtr(d)->secondSource, c);

  GetSolidSelectList().ClearQuiet();
  GetSolidSelectList().AddBody(p, false);
  GetSolidSelectList().AddBody(c, false);
  SwapSelectedSolids();
  EXPECT_EQ(+GetSolidRecPtr(d)->source, c);
  EXPECT_EQ(+GetSolidRecPtr(d)->secondSource, p);
  ASSERT_TRUE(CanUndo());
  UndoLastStep();
  EXPECT_EQ(+GetSolidRecPtr(d)->source, p) << "one Undo brings the first record back";
  EXPECT_EQ(+GetSolidRecPtr(d)->secondSource, c);
  RedoNextStep();
  EXPECT_EQ(+GetSolidRecPtr(d)->source, c);
  EXPECT_EQ(+GetSolidRecPtr(d)->secondSource, p);

  GetSolidSelectList().ClearQuiet();
  GetSolidSelectList().AddBody(d, false);
  Choose(kSolidsMenu, kRebuildItem, kIDOK);
  EXPECT_TRUE(LastRebuildFailures().empty());
  ExpectSolid(d, 0.5, 2);
}

TEST_F(RebuildE2E, TheProgressWindowDrawsTheTreeWithTheRowBeingRebuiltInItsBand) {
  ASSERT_TRUE(NewPart("progress.ekvx"));
  int32_t moved = 0, b = 0, u = 0;
  BuildUnion(&moved, &b, &u);
  HistoryTree& tree = RebuildTree();
  tree.Free();
  tree.Reset();
  tree.Build(u);
  ASSERT_EQ(tree.RowCount(), 4);  // the union, the move, its block, B
  OpenRebuildWindow();
  const WindowSlotRec* slot = WindowSlotOf(kRebuildWindow);
  ASSERT_TRUE(slot && slot->window) << "dialog 15020 opens into window 129";
  DrawAtRow(3);
  DrawAtRow(2);
  DrawAtRow(1);
  const std::string drawn = ::testing::TempDir() + "rebuild_progress.png";
  ASSERT_TRUE(SavePortAsPNG(GetWindowPort(slot->window), drawn.c_str()));
  DecodedPNG shown, golden;
  std::string error;
  ASSERT_TRUE(ReadPNGFile(drawn.c_str(), &shown, &error)) << error;
  const std::string goldenPath = std::string(KV_APP_TEST_DATA) + "/rebuild_progress.png";
  if (const char* update = std::getenv("KV_UPDATE_GOLDENS"); update && std::string(update) == "1")
    ASSERT_TRUE(WriteRGBAsPNGFile(goldenPath.c_str(), shown.width, shown.height, shown.rgb.data()));
  ASSERT_TRUE(ReadPNGFile(goldenPath.c_str(), &golden, &error)) << error;
  ASSERT_EQ(shown.width, golden.width);
  ASSERT_EQ(shown.height, golden.height);
  size_t differing = 0;
  for (size_t i = 0; i + 2 < shown.rgb.size(); i += 3) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(shown.rgb[i + c]) - int(golden.rgb[i + c])));
    if (d > 16) ++differing;
  }
  EXPECT_LE(differing, shown.rgb.size() / 3 / 200) << "drawn image " << drawn;
  // The band lies across the item's middle, and the rows' pictures were drawn into the item.
  size_t blue = 0;
  for (size_t i = 0; i + 2 < shown.rgb.size(); i += 3)
    if (shown.rgb[i] == 150 && shown.rgb[i + 1] == 190 && shown.rgb[i + 2] == 235) ++blue;
  EXPECT_GE(blue, 2u * 200) << "two operation rows show";
  CloseRebuildWindow();
  EXPECT_FALSE(WindowSlotOf(kRebuildWindow)->window);
}

}  // namespace
}  // namespace parttest
