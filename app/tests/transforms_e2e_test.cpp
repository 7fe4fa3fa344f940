// The duplicate-and-transform palette end to end, as a user reaches it: a part the program wires
// as it starts, the OpenCASCADE module as its modeller, the geometry and Edit menus of the
// program's own language file with their choices posted to the event loop's dispatcher, and the
// palette's items hit as clicks would hit them. A 1-inch cube and a line are selected; three
// copies translated by (0.5, 0, 0) must leave one solid that passes the modeller's own check
// (BRepCheck_Analyzer) with the closed-form volume and box of the cubes' union, [0, 2.5] x [0, 1]
// x [0, 1] = 2.5 in³, and four lines each 0.5 in further along X than the one before.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/event_loop.h"
#include "app/event_pending.h"
#include "app/geo_window_wiring.h"
#include "app/menu_tables.h"
#include "app/globals.h"
#include "app/part_document_wiring.h"
#include "app/undo_hooks.h"
#include "app/window_table.h"
#include "toolkit/table/window_table.h"
#include "display/geowindow/display_options.h"
#include "document/partio/part_document.h"
#include "app/tests/wired_menus_fixture.h"
#include "document/tests/partio/partio_fixture.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "document/undo_registry.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "platform/tests/support/test_skip.h"
#include "services/res_access.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/kernel.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "geometry/plane_geom.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/transforms/transform_copies.h"
#include "solids/transforms/transform_windows.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/wind/cwind.h"

namespace parttest {
namespace {

constexpr int32_t kUndoCommand = 16, kPaletteCommand = 54;

struct Extent {
  double lo[3], hi[3];
};

class TransformsE2E : public WiredMenusTest {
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
    WireProgram(true);
    if (HasFatalFailure()) return;
    // The selected solids go along with each copy while the display bar shows solids.
    item6_ = GetDisplayBarItem(6);
    item7_ = GetDisplayBarItem(7);
    SetDisplayBarItem(6, 1);
    SetDisplayBarItem(7, 1);
    SetCurrentTransformKind(kNoTransformWindow);
  }
  void TearDown() override {
    if (!wired_) {  // skipped, or stopped before the program was wired
      PartFlowTest::TearDown();
      BiFreeLibrary();
      return;
    }
    for (int16_t w : {32, 33, 34, 35, 36, 31}) CloseTransformWindow(w);
    SetDisplayBarItem(6, item6_);
    SetDisplayBarItem(7, item7_);
    GetGeoSelectList().Clear(false);
    GetSolidSelectList().ClearQuiet();
    UnwireMenusAndHooks();
    ResetSolidHistoryState();
    PartFlowTest::TearDown();
    CloseProgramFiles();
    if (IsModellerLoaded()) BiDatabaseClose();
    BiFreeLibrary();
  }

  static void Hit(int16_t window, int16_t item) {
    CDlog* d = DialogObjectOf(window);
    ASSERT_NE(d, nullptr) << "window " << window;
    EventRecord click{};
    click.what = mouseDown;
    d->ItemHit(item, click);
  }

  // The palette from the geometry menu, set to translate with its window's X move and the copies.
  static void SetUpPalette(double dx, double copies) {
    Choose(kGeometryMenu, kPaletteCommand);
    ASSERT_NE(DialogObjectOf(kDupAndPaletteWindow), nullptr) << "the palette opens";
    Hit(kDupAndPaletteWindow, kDupAndTranslate);
    ASSERT_NE(DialogObjectOf(36), nullptr) << "the translate window opens beside the palette";
    SetItemRealValue(36, 2, dx);
    SetItemRealValue(kDupAndPaletteWindow, kDupAndCopies, copies);
  }

  // The 1-inch cube at the origin and a 1-inch line along X at y = 3, both selected.
  void BuildAndSelect() {
    const double k = ModellerToFactor();
    ASSERT_NEAR(k, 0.0254, 1e-15) << "an inch part";
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {k, k, k}));
    r.cs = 1;
    cube_ = AddSolidToList(r, "cube");
    ASSERT_GT(cube_, 0);
    trLine l{};
    l.start[1] = l.end[1] = 3;
    l.end[0] = 1;
    for (GeoRef& c : l.cref) c = kNoGeoRef;
    const int32_t line = CreateLine(GetCurWG(), l, false, false);
    ASSERT_GT(line, 0);
    CommitUndoStates();
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().Add(MakeGeoRef(line, kGeoLine), false);
    GetSolidSelectList().ClearQuiet();
    GetSolidSelectList().AddBody(cube_, false);
  }

  static std::vector<int32_t> LiveSolids() {
    std::vector<int32_t> out;
    for (int32_t n = 1; n <= SolidCount(); ++n)
      if (GetSolidStatus(n) == 0) out.push_back(n);
    return out;
  }
  // The X of each live line's start, and its end's offset from the start.
  static std::multiset<double> LineStarts(bool* unitLength) {
    std::multiset<double> xs;
    *unitLength = true;
    for (int32_t s = 1; s <= GetGeoSlotCount(kGeoLine); ++s) {
      trLine l;
      if (!IsValidGeo(MakeGeoRef(s, kGeoLine)) || !GetLineRecord(s, false, l)) continue;
      xs.insert(l.start[0]);
      *unitLength = *unitLength && std::abs(l.end[0] - l.start[0] - 1) < 1e-9 &&
                    std::abs(l.start[1] - 3) < 1e-9 && std::abs(l.end[1] - 3) < 1e-9;
    }
    return xs;
  }
  static double Inches3(int32_t solid) {
    double v = 0;
    EXPECT_EQ(CBiBody(GetSolidBiId(solid)).mass_props(1e-8, nullptr, &v, nullptr, nullptr), 0);
    const double k = ModellerToFactor();
    return v / (k * k * k);
  }
  // The modeller's check, the closed-form volume and the box of a solid in inches.
  static void ExpectBlock(int32_t solid, const Extent& want) {
    const CBiBody body(GetSolidBiId(solid));
    EXPECT_EQ(body.check(), 0) << "the modeller's check of solid " << solid;
    double volume = 1;
    for (int i = 0; i < 3; ++i) volume *= want.hi[i] - want.lo[i];
    EXPECT_NEAR(Inches3(solid), volume, 1e-6 * volume);
    const CBiBBox b = body.precise_bbox();
    const double k = ModellerToFactor();
    const double lo[3] = {b.minpnt.x / k, b.minpnt.y / k, b.minpnt.z / k};
    const double hi[3] = {b.maxpnt.x / k, b.maxpnt.y / k, b.maxpnt.z / k};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(lo[i], want.lo[i], 1e-6) << "axis " << i;
      EXPECT_NEAR(hi[i], want.hi[i], 1e-6) << "axis " << i;
    }
  }

  int32_t cube_ = 0;
  int32_t item6_ = 0, item7_ = 0;
};

constexpr Extent kCube{{0, 0, 0}, {1, 1, 1}};
constexpr Extent kUnion{{0, 0, 0}, {2.5, 1, 1}};

TEST_F(TransformsE2E, ThreeTranslatedCopiesOfACubeAndALineMakeOneSolidAndFourLinesThatOneUndoTakesBack) {
  ASSERT_TRUE(NewPart("copies.ekvx"));
  BuildAndSelect();
  SetUpPalette(0.5, 3);
  Hit(kDupAndPaletteWindow, kDupAndDoIt);

  const std::vector<int32_t> live = LiveSolids();
  ASSERT_EQ(live.size(), 1u) << "the cube and its copies are united";
  ExpectBlock(live[0], kUnion);
  SolidRec r;
  ASSERT_TRUE(GetSolidRec(r, live[0]));
  EXPECT_EQ(r.opKind, kOpTranslateCopies);
  EXPECT_EQ(r.copyCount, 3);
  bool unit = false;
  EXPECT_EQ(LineStarts(&unit), (std::multiset<double>{0, 0.5, 1, 1.5}));
  EXPECT_TRUE(unit) << "each copy keeps the line's length and height";

  Choose(kEditMenu, kUndoCommand);
  EXPECT_EQ(LiveSolids(), std::vector<int32_t>{cube_}) << "one undo brings back the cube alone";
  ExpectBlock(cube_, kCube);
  EXPECT_EQ(LineStarts(&unit), (std::multiset<double>{0}));
  EXPECT_TRUE(unit);
  EXPECT_FALSE(CanUndo()) << "the whole run was one step";
}

TEST_F(TransformsE2E, APartSavedAfterTheRunOpensWithTheUnitedSolidAndItsHistory) {
  ASSERT_TRUE(NewPart("saved.ekvx"));
  BuildAndSelect();
  SetUpPalette(0.5, 3);
  Hit(kDupAndPaletteWindow, kDupAndDoIt);
  const std::vector<int32_t> made = LiveSolids();
  ASSERT_EQ(made.size(), 1u);
  for (int16_t w : {36, 31}) CloseTransformWindow(w);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));

  ASSERT_TRUE(Open("saved.ekvx"));
  ASSERT_EQ(LiveSolids(), made);
  ExpectBlock(made[0], kUnion);
  SolidRec r;
  ASSERT_TRUE(GetSolidRec(r, made[0]));
  EXPECT_EQ(r.opKind, kOpTranslateCopies);
  EXPECT_EQ(r.copyCount, 3);
  EXPECT_EQ(r.source, cube_);
  bool unit = false;
  EXPECT_EQ(LineStarts(&unit), (std::multiset<double>{0, 0.5, 1, 1.5}));
  EXPECT_TRUE(unit);
}

// Geometry menu commands 57, 58 and 60 open the mirror, rotate and translate windows with their
// own Do-it; each run on a 1 x 2 x 3 inch block is one step of the Edit menu's Undo. The oracle
// is the block's image worked by hand: mirrored through the YZ plane at x = 5, turned a quarter
// turn counter-clockwise about the origin, moved by (1, 2, 3); 6 in³ every time.
TEST_F(TransformsE2E, TheMenusParameterWindowsMoveASolidInOneUndoStepEach) {
  ASSERT_TRUE(NewPart("windows.ekvx"));
  const double k = ModellerToFactor();
  SolidRec rec;
  rec.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {k, 2 * k, 3 * k}));
  rec.cs = 1;
  const int32_t block = AddSolidToList(rec, "block");
  ASSERT_GT(block, 0);
  CommitUndoStates();
  constexpr Extent kBlock{{0, 0, 0}, {1, 2, 3}};
  struct Case {
    const char* name;
    int32_t command;
    int16_t window;
    void (*set)();
    Extent want;
  } cases[] = {
      {"mirror", 57, 33,
       [] {
         TKSetItemValue(33, 2, 1, false);  // about X
         SetItemRealValue(33, 3, 5);
       },
       {{9, 0, 0}, {10, 2, 3}}},
      {"rotate", 58, 34,
       [] {
         Hit(34, 6);  // the angle as entered
         SetItemRealValue(34, 8, 90);
       },
       {{-2, 0, 0}, {0, 1, 3}}},
      {"translate", 60, 36,
       [] {
         SetItemRealValue(36, 2, 1);
         SetItemRealValue(36, 4, 2);
         SetItemRealValue(36, 6, 3);
       },
       {{1, 2, 3}, {2, 4, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetGeoSelectList().Clear(false);
    GetSolidSelectList().ClearQuiet();
    GetSolidSelectList().AddBody(block, false);
    Choose(kGeometryMenu, c.command);
    CTransformWindow* w = OpenTransformWindowObject(c.window);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->MenuMode());
    c.set();
    Hit(c.window, 1);
    const std::vector<int32_t> live = LiveSolids();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_NE(live[0], block) << "the image replaces the block";
    ExpectBlock(live[0], c.want);
    EXPECT_EQ(GetSolidStatus(block), 3);
    Choose(kEditMenu, kUndoCommand);
    EXPECT_EQ(LiveSolids(), std::vector<int32_t>{block});
    ExpectBlock(block, kBlock);
    EXPECT_FALSE(CanUndo()) << "the run was one step";
    CloseTransformWindow(c.window);
  }
}

// No copies asked for runs no step and files nothing; a run with nothing selected still opens
// its one undo state, and neither changes the part, nor does undoing that state.
TEST_F(TransformsE2E, NoCopiesOrNothingSelectedLeaveThePartAsItWas) {
  ASSERT_TRUE(NewPart("nothing.ekvx"));
  BuildAndSelect();
  struct Case {
    const char* name;
    double copies;
    bool clearSelection;
    bool filesAStep;
  } cases[] = {{"no copies", 0, false, false}, {"nothing selected", 3, true, true}};
  auto expectUnchanged = [this] {
    EXPECT_EQ(LiveSolids(), std::vector<int32_t>{cube_});
    ExpectBlock(cube_, kCube);
    bool unit = false;
    EXPECT_EQ(LineStarts(&unit), (std::multiset<double>{0}));
    EXPECT_TRUE(unit);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.clearSelection) {
      GetGeoSelectList().Clear(false);
      GetSolidSelectList().ClearQuiet();
    }
    SetUpPalette(0.5, c.copies);
    Hit(kDupAndPaletteWindow, kDupAndDoIt);
    expectUnchanged();
    EXPECT_EQ(CanUndo(), c.filesAStep);
    if (CanUndo()) {
      Choose(kEditMenu, kUndoCommand);
      expectUnchanged();
    }
  }
}

}  // namespace
}  // namespace parttest
