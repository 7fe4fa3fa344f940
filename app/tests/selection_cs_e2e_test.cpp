// The geometry menu's "assign the current CS" end to end, as a user reaches it: a part the program
// wires as it starts, the OpenCASCADE module as its modeller, the geometry and Edit menus of the
// program's own language file with their choices posted to the event loop's dispatcher. A point
// and a 1-inch cube made in a CS whose origin lies 100 inches along X are selected; command 63
// gives both the part's CS. Oracle: the CS's placement by hand: the point stored at (1, 2, 3)
// stood at (101, 2, 3) and now stands at (1, 2, 3); the cube's body is untouched (1 in³, valid by
// BRepCheck_Analyzer through the body check). One Undo of the Edit menu takes it all back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/event_loop.h"
#include "app/event_pending.h"
#include "app/menu_tables.h"
#include "app/globals.h"
#include "app/part_document_wiring.h"
#include "app/undo_hooks.h"
#include "app/window_table.h"
#include "document/partio/part_document.h"
#include "app/tests/wired_menus_fixture.h"
#include "document/tests/partio/partio_fixture.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/plane_geom.h"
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
#include "solids/table/solid_table.h"
#include "solids/windows/body_properties.h"
#include "solids/windows/body_properties_window.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"

namespace parttest {
namespace {

constexpr int32_t kUndoCommand = 16, kAssignCurrentCSCommand = 63;

class SelectionCSE2E : public WiredMenusTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    const std::string module = std::string(KV_PROGRAM_DIR) + "/Marsk_Bi.so";
    if (!std::filesystem::exists(module)) KV_SKIP_MISSING(module << " (the OpenCASCADE module) is not built");
    BiFreeLibrary();
    ASSERT_EQ(BiLoadLibrary(module.c_str()), 0);
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    WireProgram(false);
    if (HasFatalFailure()) return;
  }
  void TearDown() override {
    if (!wired_) {
      PartFlowTest::TearDown();
      BiFreeLibrary();
      return;
    }
    CloseSolidProperties();
    GetGeoSelectList().Clear(false);
    GetSolidSelectList().ClearQuiet();
    UnwireMenusAndHooks();
    ResetSolidHistoryState();
    PartFlowTest::TearDown();
    CloseProgramFiles();
    if (IsModellerLoaded()) BiDatabaseClose();
    BiFreeLibrary();
  }
  // The point's place in the part.
  static TPt3d InPart(const GeoRef& p) {
    trPoint r;
    EXPECT_TRUE(GetPointRecord(p.slot, false, r));
    TPt3d at{r.x, r.y, r.z};
    TransformPos(at, *GetCSMatrix(GetGeoCS(p)));
    return at;
  }
  static void ExpectAt(const TPt3d& got, const TPt3d& want) {
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
    EXPECT_NEAR(got.z, want.z, 1e-9);
  }
  static double Inches3(int32_t solid) {
    double v = 0;
    EXPECT_EQ(CBiBody(GetSolidBiId(solid)).mass_props(1e-8, nullptr, &v, nullptr, nullptr), 0);
    const double k = ModellerToFactor();
    return v / (k * k * k);
  }

  static std::string Item(int16_t item) {
    char text[256] = {};
    TKGetItemText(kBodyPropertiesWindow, item, text);
    return text;
  }

};

TEST_F(SelectionCSE2E, AssigningTheCurrentCSMovesThePointAHundredAndOneUndoTakesItBack) {
  ASSERT_TRUE(NewPart("assign.ekvx"));
  const int16_t part = GetCurCS();
  trMatrix shift;
  TranslateMatrix(shift, {100, 0, 0});
  const int16_t far = NewCSFromMatrix(shift, GetCSWorkpiece(part), "Far");
  ASSERT_GT(far, 0);
  ASSERT_TRUE(SetCurCS(far, false));
  trPoint p{};
  p.x = 1, p.y = 2, p.z = 3;
  p.ref1 = p.ref2 = kNoGeoRef;
  const GeoRef point = MakeGeoRef(CreatePoint(GetCurWG(), p, false, false), kGeoPoint);
  ASSERT_GT(point.slot, 0);
  ASSERT_TRUE(SetCurCS(part, false));
  ASSERT_EQ(GetGeoCS(point), far);
  const double k = ModellerToFactor();
  SolidRec r;
  r.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {k, k, k}));
  r.cs = far;
  const int32_t cube = AddSolidToList(r, "cube");
  ASSERT_GT(cube, 0);
  const CBiId body = GetSolidBiId(cube);
  CommitUndoStates();
  ExpectAt(InPart(point), {101, 2, 3});
  GetGeoSelectList().Clear(false);
  GetGeoSelectList().Add(point, false);
  GetSolidSelectList().ClearQuiet();
  GetSolidSelectList().AddBody(cube, false);
  ShowSolidProperties(cube);
  ASSERT_NE(OpenBodyProperties(), nullptr);
  EXPECT_EQ(Item(kPropsCS), std::to_string(far));

  Choose(kGeometryMenu, kAssignCurrentCSCommand);
  EXPECT_EQ(Item(kPropsCS), std::to_string(part)) << "the properties window shows the new CS";
  EXPECT_EQ(GetGeoCS(point), part);
  ExpectAt(InPart(point), {1, 2, 3});
  EXPECT_EQ(GetSolidCS(cube), part);
  EXPECT_EQ(uint64_t(GetSolidBiId(cube)), uint64_t(body)) << "the body keeps its coordinates";
  EXPECT_EQ(CBiBody(body).check(), 0);
  EXPECT_NEAR(Inches3(cube), 1, 1e-6);

  Choose(kEditMenu, kUndoCommand);
  EXPECT_EQ(GetGeoCS(point), far);
  ExpectAt(InPart(point), {101, 2, 3});
  EXPECT_EQ(GetSolidCS(cube), far);
  EXPECT_FALSE(CanUndo()) << "the command was one step";
}

}  // namespace
}  // namespace parttest
