// The geometry menu's wrap and unwrap and the annotation palette's dimension tools as a user
// reaches them: a new part the program wires as it starts, the geometry and Edit menus of the
// program's own language file with their choices posted to the event loop's dispatcher, and
// the palette's items hit as clicks would hit them. The rotary axis runs along part X (its CS
// stands in for the machine's work piece table), the flat form is the part's own CS; the
// expected positions come from the cylinder's formula: (x, r sin t, r cos t) unrolls to
// (x, r t, r).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/event_loop.h"
#include "app/event_pending.h"
#include "app/globals.h"
#include "app/window_table.h"
#include "app/menu_tables.h"
#include "app/part_document_wiring.h"
#include "app/transforms_wiring.h"
#include "app/undo_hooks.h"
#include "document/op_link_queries.h"
#include "document/partio/part_document.h"
#include "app/tests/wired_menus_fixture.h"
#include "document/tests/partio/partio_fixture.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "document/undo_registry.h"
#include "display/annotations/annot_list.h"
#include "display/annotations/dimension.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/steppers/mach_tree.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "solids/transforms/transform_hooks.h"
#include "solids/transforms/transform_records.h"
#include "solids/transforms/transform_step.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"
#include "ui/dialogs/annot_pal.h"

namespace parttest {
namespace {

constexpr int32_t kUndoCommand = 16, kUnwrapCommand = 114, kWrapCommand = 115;
int16_t gAxisCS = 0;

class WrapDimensionE2E : public WiredMenusTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    savedSteppers_ = GetStepperServices();
    savedWrap_ = GetOpWrapQueryHooks();
    WireProgram(false);
    if (HasFatalFailure()) return;
  }
  void TearDown() override {
    if (!wired_) {
      PartFlowTest::TearDown();
      return;
    }
    SetStepperServices(savedSteppers_);
    SetOpWrapQueryHooks(savedWrap_);
    if (CDlog* d = DialogObjectOf(kAnnotPalWindow)) delete d;
    GetGeoSelectList().Clear(false);
    UnwireMenusAndHooks();
    PartFlowTest::TearDown();
    CloseProgramFiles();
  }

  // The rotary axis along part X, in the plane of the part's CS.
  void RotaryAxisAlongX() {
    trMatrix m;
    m.m[0][0] = 0; m.m[1][0] = 1; m.m[2][0] = 0;
    m.m[0][1] = 0; m.m[1][1] = 0; m.m[2][1] = 1;
    m.m[0][2] = 1; m.m[1][2] = 0; m.m[2][2] = 0;
    ClassifyMatrix(m);
    gAxisCS = NewCSFromMatrix(m, 1, "axis");
    ASSERT_GT(gAxisCS, 0);
    StepperServices s = GetStepperServices();
    s.GetWPAxisCS = [](int32_t) { return gAxisCS; };
    s.GetWPAxisCSRef = nullptr;
    SetStepperServices(s);
    OpWrapQueryHooks w = GetOpWrapQueryHooks();
    w.isWPAxisInCSPlane = [](int16_t) { return true; };
    SetOpWrapQueryHooks(w);
  }

  static std::string ItemText(int16_t menu, int32_t command) {
    Str255 s{};
    GetMenuItemText(GetMenuHandle(menu), CommandToMenuItem(menu, command), s);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
  }
  // The one curve of the selection, sampled in the part's CS.
  static std::vector<TPt3d> SelectedCurve() {
    std::vector<GeoRef> curves;
    GetGeoSelectList().CollectOfKind(kGeoCurve, curves);
    EXPECT_EQ(curves.size(), 1u);
    std::vector<TPt3d> out;
    if (curves.size() != 1) return out;
    Geom::Spline s;
    GetCurveSpline(GetCurWG(), curves[0].slot, s, 1, true);
    for (int i = 0; i <= 200; ++i) out.push_back(s.eval(i / 200.0));
    return out;
  }

  StepperServices savedSteppers_;
  OpWrapQueryHooks savedWrap_;
};

TEST_F(WrapDimensionE2E, WrapThenUnwrapASelectedLineFromTheMenuOneUndoStepEach) {
  ASSERT_TRUE(NewPart("wrap.ekvx"));
  RotaryAxisAlongX();
  EXPECT_TRUE(MenuTerm("RotaryAxisInCSPlane"));  // the menu enables the two commands
  EXPECT_FALSE(MenuTerm("SelGeo"));
  OpWrapQueryHooks off = GetOpWrapQueryHooks();
  off.isWPAxisInCSPlane = [](int16_t) { return false; };
  SetOpWrapQueryHooks(off);
  EXPECT_FALSE(MenuTerm("RotaryAxisInCSPlane"));
  RotaryAxisAlongX();
  EXPECT_EQ(ItemText(kGeometryMenu, kUnwrapCommand), "Unwrap from Cylinder");
  EXPECT_EQ(ItemText(kGeometryMenu, kWrapCommand), "Wrap onto Cylinder");
  const double r = 2, fit = 20 * xAccuracy;
  // Across a third of a turn at radius 2, from x = 0 to x = 1.
  trLine l{};
  l.start[2] = r;
  l.end[0] = 1;
  l.end[1] = r * M_PI / 3;
  l.end[2] = r;
  for (GeoRef& c : l.cref) c = kNoGeoRef;
  const int32_t line = CreateLine(GetCurWG(), l, false, false);
  ASSERT_GT(line, 0);
  CommitUndoStates();
  GetGeoSelectList().Clear(false);
  GetGeoSelectList().Add(MakeGeoRef(line, kGeoLine), false);

  EXPECT_TRUE(MenuTerm("SelGeo"));
  Choose(kGeometryMenu, kWrapCommand);
  std::vector<TPt3d> wrapped = SelectedCurve();
  ASSERT_FALSE(wrapped.empty());
  for (const TPt3d& q : wrapped) {
    EXPECT_NEAR(std::hypot(q.y, q.z), r, fit);
    EXPECT_NEAR(q.x, std::atan2(q.y, q.z) / (M_PI / 3), 2 * fit);  // x runs with the turn
  }
  EXPECT_NEAR(wrapped.back().y, r * std::sin(M_PI / 3), fit);
  EXPECT_NEAR(wrapped.back().z, r * std::cos(M_PI / 3), fit);

  Choose(kGeometryMenu, kUnwrapCommand);
  for (const TPt3d& q : SelectedCurve()) {
    EXPECT_NEAR(q.z, r, fit);
    EXPECT_NEAR(q.y, q.x * r * M_PI / 3, 2 * fit);
  }
  ASSERT_TRUE(CanUndo());
  Choose(kEditMenu, kUndoCommand);  // the unwrap
  Choose(kEditMenu, kUndoCommand);  // the wrap: the line as it was
  EXPECT_FALSE(CanUndo());
  trLine back;
  ASSERT_TRUE(GetLineRecord(line, false, back));
  EXPECT_NEAR(back.end[1], r * M_PI / 3, 1e-12);
  EXPECT_NEAR(back.end[2], r, 1e-12);
}

TEST_F(WrapDimensionE2E, TheAnnotationPalettesVerticalToolDimensionsTwoSelectedPoints) {
  ASSERT_TRUE(NewPart("dims.ekvx"));
  auto point = [](double x, double y) {
    trPoint p{};
    p.x = x, p.y = y;
    p.ref1 = p.ref2 = kNoGeoRef;
    return MakeGeoRef(CreatePoint(GetCurWG(), p, false, false), kGeoPoint);
  };
  const GeoRef a = point(0, 0), b = point(0, 5);
  CommitUndoStates();
  ASSERT_TRUE(OpenAnnotPalette());
  CDlog* palette = DialogObjectOf(kAnnotPalWindow);
  ASSERT_NE(palette, nullptr);
  auto hit = [&](int16_t item) {
    EventRecord click{};
    click.what = mouseDown;
    palette->ItemHit(item, click);
  };
  GetGeoSelectList().Clear(false);
  GetGeoSelectList().Add(a, false);
  GetGeoSelectList().Add(b, false);
  hit(3);  // horizontal: the points share x
  CAnnotList list(GetWGAnnotations(GetCurWG()));
  EXPECT_EQ(CAnnotList(GetWGAnnotations(GetCurWG())).DimensionCount(), 0);
  EXPECT_FALSE(CanUndo());
  hit(3);  // off again
  hit(4);  // vertical
  CAnnotList after(GetWGAnnotations(GetCurWG()));
  ASSERT_EQ(after.DimensionCount(), 1);
  EXPECT_EQ(after.GetDimension(0)->kind, 3);
  EXPECT_EQ(after.GetDimension(0)->Text(0), "5.0000");
  EXPECT_TRUE(IsPartChanged());
  EXPECT_EQ(GetGeoSelectList().Count(), 0);
  EXPECT_TRUE(CanUndo());
}

// A dimension on a point that the program's translate moves measures the point where it went.
TEST_F(WrapDimensionE2E, ADimensionOfATranslatedPointMeasuresItsNewPlace) {
  ASSERT_TRUE(NewPart("moved_dims.ekvx"));
  WireTransforms();
  struct Unwire {
    ~Unwire() { SetTransformHooks(TransformHooks{}); }
  } unwire;
  auto point = [](double x, double y) {
    trPoint p{};
    p.x = x, p.y = y;
    p.ref1 = p.ref2 = kNoGeoRef;
    return MakeGeoRef(CreatePoint(GetCurWG(), p, false, false), kGeoPoint);
  };
  const GeoRef a = point(0, 0), b = point(0, 5), c = point(3, 0);
  CommitUndoStates();
  ASSERT_TRUE(OpenAnnotPalette());
  CDlog* palette = DialogObjectOf(kAnnotPalWindow);
  ASSERT_NE(palette, nullptr);
  auto dimension = [&](GeoRef p, GeoRef q, int16_t item) {
    EventRecord click{};
    click.what = mouseDown;
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().Add(p, false);
    GetGeoSelectList().Add(q, false);
    palette->ItemHit(item, click);
    palette->ItemHit(item, click);  // the tool off again
  };
  dimension(a, b, 4);  // vertical a b
  dimension(a, c, 3);  // horizontal a c: it does not measure b
  auto texts = [] {
    CAnnotList list(GetWGAnnotations(GetCurWG()));
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.DimensionCount(); ++i) out.push_back(list.GetDimension(i)->Text(0));
    return out;
  };
  ASSERT_EQ(texts(), (std::vector<std::string>{"5.0000", "3.0000"}));
  GetGeoSelectList().Clear(false);
  GetGeoSelectList().Add(b, false);
  TranslateParams move{};
  move.dy = 2.5;
  EXPECT_FALSE(TranslateSelection(WriteTranslate(move), true, nullptr));
  trPoint moved;
  ASSERT_TRUE(GetPointRecord(b.slot, false, moved));
  ASSERT_EQ(moved.y, 7.5);
  EXPECT_EQ(texts(), (std::vector<std::string>{"7.5000", "3.0000"}));
}

// The same commands with the machine a part is made for: the shipped mill-turn centre, whose
// work piece turns on its C axis along part Z, and the program's own work-piece axis services
// (no stand-in hooks). A side CS holds the axis in its XY plane: its X runs along part Y, its Y
// along part Z and its Z (the radius) along part X. The expected positions come from the
// cylinder round part Z: a flat point (s, a, r) of that CS lies at height a, radius r, a turn of
// s / r from part X.
TEST_F(WrapDimensionE2E, OnTheShippedMillTurnMachineTheCommandsWrapRoundItsCAxis) {
  ASSERT_TRUE(NewPart("millturn_wrap.ekvx"));
  const CMachDef saved = GetMachineSourceDef();
  CMachDef machine;
  ASSERT_TRUE(machine.read_from_file((std::string(KV_MACHINES_DIR) + "/millturn_2flow.mtk").c_str()))
      << machine.last_error();
  SetCurrentMachineDef(machine);
  const int16_t top = GetCurCS();
  trMatrix m;
  m.m[0][0] = 0; m.m[1][0] = 1; m.m[2][0] = 0;
  m.m[0][1] = 0; m.m[1][1] = 0; m.m[2][1] = 1;
  m.m[0][2] = 1; m.m[1][2] = 0; m.m[2][2] = 0;
  ClassifyMatrix(m);
  const int16_t side = NewCSFromMatrix(m, 1, "side");
  ASSERT_GT(side, 0);

  // A line of the part CS: its XY plane is square to the C axis.
  const double r = 2, fit = 20 * xAccuracy;
  trLine l{};
  l.start[0] = r;             // part (r, 0, 0)
  l.end[0] = r;
  l.end[1] = r * M_PI / 3;    // a third of a turn of arc length
  l.end[2] = 1;               // and 1 along the axis
  for (GeoRef& c : l.cref) c = kNoGeoRef;
  const int32_t line = CreateLine(GetCurWG(), l, false, false);
  ASSERT_GT(line, 0);
  CommitUndoStates();
  auto selectLine = [line] {
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().Add(MakeGeoRef(line, kGeoLine), false);
  };
  // The CS and the selection are set as a user's clicks set them; the event loop brings the
  // menus up to date after each such event.
  ASSERT_TRUE(SetCurCS(top, false));
  selectLine();
  UpdateMenus();
  ASSERT_TRUE(MenuTerm("SelGeo"));
  EXPECT_FALSE(MenuTerm("RotaryAxisInCSPlane")) << "the C axis is square to the part CS's plane";
  EXPECT_FALSE(IsCommandEnabled(kGeometryMenu, kWrapCommand));
  Choose(kGeometryMenu, kWrapCommand);
  EXPECT_FALSE(CanUndo()) << "nothing done, no undo step";
  trLine same;
  ASSERT_TRUE(GetLineRecord(line, false, same));
  EXPECT_EQ(same.end[1], l.end[1]);

  ASSERT_TRUE(SetCurCS(side, false));
  selectLine();
  UpdateMenus();
  EXPECT_TRUE(MenuTerm("RotaryAxisInCSPlane"));
  EXPECT_TRUE(IsCommandEnabled(kGeometryMenu, kWrapCommand));
  EXPECT_TRUE(IsCommandEnabled(kGeometryMenu, kUnwrapCommand));
  Choose(kGeometryMenu, kWrapCommand);
  ASSERT_TRUE(CanUndo());
  std::vector<TPt3d> wrapped = SelectedCurve();
  ASSERT_FALSE(wrapped.empty());
  for (const TPt3d& q : wrapped) {
    EXPECT_NEAR(std::hypot(q.x, q.y), r, fit);                                  // on the cylinder
    EXPECT_NEAR(std::fabs(std::atan2(q.y, q.x)), q.z * M_PI / 3, 2 * fit);     // turning with the height
  }
  EXPECT_NEAR(wrapped.front().x, r, fit);
  EXPECT_NEAR(wrapped.back().x, r * std::cos(M_PI / 3), fit);
  EXPECT_NEAR(wrapped.back().z, 1, fit);

  Choose(kGeometryMenu, kUnwrapCommand);
  const std::vector<TPt3d> flat = SelectedCurve();
  ASSERT_FALSE(flat.empty());
  for (const TPt3d& q : flat) {
    EXPECT_NEAR(q.x, r, fit);                        // the radius back as the side CS's Z
    EXPECT_NEAR(q.y, q.z * r * M_PI / 3, 2 * fit);   // the arc length back, on the line
  }
  EXPECT_NEAR(flat.back().y, r * M_PI / 3, fit);
  Choose(kEditMenu, kUndoCommand);  // the unwrap
  Choose(kEditMenu, kUndoCommand);  // the wrap: the line as it was
  EXPECT_FALSE(CanUndo());
  trLine back;
  ASSERT_TRUE(GetLineRecord(line, false, back));
  EXPECT_NEAR(back.end[1], r * M_PI / 3, 1e-12);
  SetCurCS(top, false);
  SetCurrentMachineDef(saved);
}

}  // namespace
}  // namespace parttest
