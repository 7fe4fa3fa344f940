// The mouse position palette made from the program's resources in both forms, fed with mouse
// points of the tests (a pixel is 0.01 along X and Y at the asked depth) and picks of real
// geometry: the measures against their formulas, the freeze after a pick, the offsets kept with
// two points picked, the diameter doubling, the form switch and the recheck after a deletion.
#include "ui/dialogs/mouse_pos.h"

#include <cmath>
#include <cstdlib>

#include "document/partio/dlog_defaults.h"
#include "geometry/joins.h"
#include "geometry/machine_def_seam.h"
#include "geometry/tests/cs_fixture.h"
#include "platform/window_slots.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/tests/dialogs/small_dialogs_fixture.h"

namespace {

using smalldlg::SmallDialogsTest;

constexpr int16_t W = kMousePosPaletteWindow;
Point gMouse{0, 0};
int32_t gState = 40;

// Fixture that stands in for the mouse, the screen mapping and the interaction state through hooks
// reading two globals, so a test moves the mouse or changes the state by assigning them. SetUp
// puts both back to their start values for each test.
class MousePos : public SmallDialogsTest {
 protected:
  void SetUp() override {
    SmallDialogsTest::SetUp();
    gMouse = Point{0, 0};
    gState = 40;
    MousePosHooks h;
    h.geoMouse = [](Point* p) {
      *p = gMouse;
      return true;
    };
    // The mapping is linear with no flip of Y: a point at h 150, v -250 becomes X 1.5, Y -2.5, and
    // the asked depth is passed through as Z.
    h.screenToCS = [](Point local, double depth, TPt3d* out) {
      *out = TPt3d{local.h * 0.01, local.v * 0.01, depth};
      return true;
    };
    h.interactionState = [] { return gState; };
    SetMousePosHooks(h);
    savedToolkit_ = GetToolkitHooks();
    ToolkitHooks th = savedToolkit_;
    // A close asked for by window number deletes the dialog object here, and does nothing when no
    // object has that number.
    th.closeWindowByNumber = [](int16_t n) {
      if (CDlog* d = DialogObjectOf(n)) delete d;
    };
    SetToolkitHooks(th);
    // Connects entity deletion to the palette; the deletion test relies on it, since it calls only
    // MarkGeoDeleted and then expects the picks to be gone.
    SetGeoDeletedListener(RecheckMousePosPicks);
  }
  void TearDown() override {
    // A test may end with the palette still up, so it is deleted while the hooks it was made with
    // are still set.
    if (CDlog* d = DialogObjectOf(W)) {
      delete d;
      SetSlot(W, nullptr, nullptr);
    }
    SetGeoDeletedListener(nullptr);
    SetMousePosHooks(MousePosHooks{});
    // Also undoes hooks that a test body replaced itself, such as the diameter display.
    SetToolkitHooks(savedToolkit_);
    SmallDialogsTest::TearDown();
  }
  static GeoRef Pt(double x, double y, double z = 0) {
    trPoint p{};
    InitPointRec(p, 0, 0, kNoGeoRef, kNoGeoRef);
    p.x = x, p.y = y, p.z = z;
    return MakeGeoRef(CreatePoint(GetCurWG(), p, false, false), kGeoPoint);
  }
  static CMousePos* Open(bool twoD) {
    EXPECT_TRUE(MakeMousePosPalette(twoD));
    return MousePosPalette();
  }
  // Takes the horizontal value first, while Point is filled vertical first, hence the swapped
  // order.
  static void MoveTo(int16_t h, int16_t v) {
    gMouse = Point{v, h};
    TrackMousePos();
  }
  static double Num(int16_t item) { return std::atof(Text(W, item).c_str()); }
  ToolkitHooks savedToolkit_;
};

TEST_F(MousePos, BothFormsAreMadeAndTheFormIsKept) {
  for (bool twoD : {false, true}) {
    CMousePos* p = Open(twoD);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->TwoD(), twoD);
    EXPECT_EQ(GetMousePosForm(), twoD);
    EXPECT_EQ(TKIsItemEnabled(W, 21), !twoD);
    EXPECT_EQ(TKGetItemKind(W, 25), kTKNumericEditText);
    EXPECT_FALSE(TKIsItemVisible(W, 14));
    EXPECT_FALSE(TKIsItemVisible(W, 16));
    // 9 is neither form's value, so a load that leaves the byte untouched fails the check.
    uint8_t form = 9;
    DlogDefaults(W).Load(&form, 1);
    EXPECT_EQ(form, twoD ? 1 : 0);
    EXPECT_EQ(MousePosMenuFirstText(), twoD ? 36 : 37);
    delete p;
  }
  // The loop ends with the plan form, so the stored form must read back as true.
  LoadMousePosForm();
  EXPECT_TRUE(GetMousePosForm());
}

TEST_F(MousePos, TheMouseIsShownInTheCurrentCS) {
  Open(false);
  MoveTo(150, -250);
  EXPECT_EQ(Text(W, 1), "+001.50000");
  EXPECT_EQ(Text(W, 3), "-002.50000");
  EXPECT_EQ(Text(W, 5), "+000.00000");
}

TEST_F(MousePos, MeasuresBetweenTwoPicks) {
  const GeoRef a = Pt(1, 1, 0), b = Pt(4, 5, 12), c = Pt(0, 3, 2);
  const GeoRef line = Line(0, 0, 10, 0);
  const GeoRef circle = Circle(5, 5, 2);
  struct Case {
    const char* what;
    bool twoD;
    GeoRef first, second;
    double distance;
  };
  // With a and b the differences are 3, 4 and 12, giving 13 in space and 5 in the plan. In space,
  // c lies hypot(5, 2) - 2 = 3.385 from the circle within its plane and 2 above it, giving about
  // 3.93. Point b is inside the circle, 1 from the centre in the plan, so the distance to the rim
  // is 2 - 1 = 1 and not negative.
  const Case cases[] = {
      {"point to point in space", false, a, b, 13},
      {"point to point in the plan", true, a, b, 5},
      {"point to line in space", false, b, line, std::hypot(5.0, 12.0)},
      {"point to line in the plan", true, b, line, 5},
      {"line to point", true, line, c, 3},
      {"point to circle in the plan", true, a, circle, std::hypot(4.0, 4.0) - 2},
      {"point to circle in space", false, c, circle, std::sqrt(std::pow(std::hypot(5.0, 2.0) - 2, 2) + 4)},
      {"circle to point", true, circle, b, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CMousePos* p = Open(k.twoD);
    ASSERT_NE(p, nullptr);
    // Both picks use the same screen point, so the distance has to come from the entities and not
    // from where the mouse was.
    PickForMousePos(Point{500, 500}, k.first);
    EXPECT_EQ(p->PickState(), 1);
    EXPECT_TRUE(TKIsItemVisible(W, 14));
    PickForMousePos(Point{500, 500}, k.second);
    EXPECT_EQ(p->PickState(), 2);
    EXPECT_TRUE(TKIsItemVisible(W, 16));
    EXPECT_NEAR(GetItemReal(W, 25), k.distance, 1e-3);
    delete p;
  }
}

TEST_F(MousePos, TwoPicksWithoutAPointStartOver) {
  CMousePos* p = Open(false);
  const GeoRef l1 = Line(0, 0, 1, 0), l2 = Line(0, 1, 1, 1), c = Circle(3, 3, 1);
  PickForMousePos(Point{10, 10}, l1);
  EXPECT_EQ(p->PickState(), 1);
  PickForMousePos(Point{20, 20}, l2);
  EXPECT_EQ(p->PickState(), 1) << "the second line starts over as a first pick";
  // The circle in turn replaces the second line: a pair counts only when one of its two entities
  // is a point.
  PickForMousePos(Point{30, 30}, c);
  EXPECT_EQ(p->PickState(), 1);
  // A pick in interaction state 34 is ignored.
  gState = 34;
  const GeoRef pt = Pt(2, 2);
  PickForMousePos(Point{30, 30}, pt);
  EXPECT_EQ(p->PickState(), 1);
  gState = 40;
  // The same pick now counts and completes a pair with the circle, which the ignored pick left in
  // place.
  PickForMousePos(Point{30, 30}, pt);
  EXPECT_EQ(p->PickState(), 2);
}

TEST_F(MousePos, ThePickStaysUntilTheMouseMovesMoreThanFivePixels) {
  Open(false);
  MoveTo(100, 100);
  const GeoRef a = Pt(7, 8);
  PickForMousePos(Point{100, 100}, a);
  EXPECT_EQ(Text(W, 1), "+007.00000");
  // Exactly 5 pixels off on both axes still holds the pick, although the diagonal is about 7.07,
  // so the limit applies to each axis separately.
  MoveTo(105, 95);
  EXPECT_EQ(Text(W, 1), "+007.00000");
  // 6 pixels along one axis are enough to let go, and X then shows 106 * 0.01.
  MoveTo(106, 100);
  EXPECT_EQ(Text(W, 1), "+001.06000");
  // From then on every movement shows.
  MoveTo(107, 100);
  EXPECT_EQ(Text(W, 1), "+001.07000");
  // Offsets from the picked point to the mouse.
  EXPECT_NEAR(GetItemReal(W, 17), 1.07 - 7, 1e-9);
  EXPECT_NEAR(GetItemReal(W, 19), 1.0 - 8, 1e-9);
  EXPECT_NEAR(GetItemReal(W, 25), std::hypot(1.07 - 7, 1.0 - 8), 1e-5);
}

TEST_F(MousePos, WithTwoPointsPickedTheMouseLeavesTheOffsets) {
  Open(false);
  PickForMousePos(Point{0, 0}, Pt(1, 1));
  PickForMousePos(Point{0, 0}, Pt(4, 5));
  const double dx = GetItemReal(W, 17), dy = GetItemReal(W, 19), dist = GetItemReal(W, 25);
  EXPECT_NEAR(dx, 3, 1e-9);
  EXPECT_NEAR(dy, 4, 1e-9);
  EXPECT_NEAR(GetItemReal(W, 23), std::atan2(4.0, 3.0) * 180 / M_PI, 1e-4);
  // Far beyond the five-pixel limit, so the position follows the mouse while the measures between
  // the two points must not change.
  MoveTo(300, 300);
  EXPECT_EQ(Text(W, 1), "+003.00000");
  // Compared exactly, without a tolerance, because these values should not be recomputed at all.
  EXPECT_EQ(GetItemReal(W, 17), dx);
  EXPECT_EQ(GetItemReal(W, 19), dy);
  EXPECT_EQ(GetItemReal(W, 25), dist);
}

TEST_F(MousePos, DiameterDisplayDoublesTheRadialValue) {
  // Put back by a destructor so that it also happens when an ASSERT leaves the test early. The
  // tables are rebuilt after the hooks return, as they would otherwise still describe the test's
  // lathe.
  struct Restore {
    MachineDefHooks machine = GetMachineDefHooks();
    ~Restore() {
      SetMachineDefHooks(machine);
      BuildWPTable();
      LoadCSList();
    }
  } restore;
  cstest::SetMachine(1);
  cstest::machine.lathe[0] = true;
  SetMachineDefHooks(cstest::TestHooks());
  BuildWPTable();
  LoadCSList();
  const int16_t lathe = NewCSFromMatrix(*GetCSMatrix(-4), 1, "turning");
  ToolkitHooks th = GetToolkitHooks();
  th.diameterDisplay = [] { return true; };
  th.radiusOverride = nullptr;
  SetToolkitHooks(th);
  ASSERT_TRUE(SetCurCS(lathe, false));
  ASSERT_TRUE(IsDiameterCS(GetCurCS()));
  Open(true);
  // Points typed in the lathe CS: X along the axis, Y the radius.
  const GeoRef a = Pt(0, 0), b = Pt(0, 0);
  trPoint pa{}, pb{};
  GetPointRecord(a.slot, false, pa);
  GetPointRecord(b.slot, false, pb);
  pa.x = 3, pa.y = 4, pa.cs = lathe;
  pb.x = 5, pb.y = 10, pb.cs = lathe;
  PutPointRecord(a.slot, false, pa);
  PutPointRecord(b.slot, false, pb);
  PickForMousePos(Point{0, 0}, a);
  PickForMousePos(Point{0, 0}, b);
  // The second point's radius of 10 is shown as 20.
  EXPECT_EQ(Text(W, 3), "+020.00000");
  EXPECT_NEAR(GetItemReal(W, 19), 12, 1e-9) << "a diameter difference";
  EXPECT_NEAR(GetItemReal(W, 25), std::hypot(2.0, 6.0), 1e-9) << "the distance in radii";
  // The angle uses radii as well: atan2(6, 2) is about 71.57 degrees, while the doubled offset of
  // 12 would give about 80.54.
  EXPECT_NEAR(GetItemReal(W, 23), std::atan2(6.0, 2.0) * 180 / M_PI, 1e-4);
}

TEST_F(MousePos, DeletingAPickedEntityReturnsToNothingPicked) {
  CMousePos* p = Open(false);
  const GeoRef a = Pt(1, 1), b = Pt(2, 2);
  PickForMousePos(Point{0, 0}, a);
  PickForMousePos(Point{0, 0}, b);
  ASSERT_EQ(p->PickState(), 2);
  // Losing the second pick drops the first one too; the state goes to 0, not back to 1.
  MarkGeoDeleted(b);
  EXPECT_EQ(p->PickState(), 0);
  EXPECT_FALSE(TKIsItemVisible(W, 14));
  PickForMousePos(Point{0, 0}, a);
  ASSERT_EQ(p->PickState(), 1);
  MarkGeoDeleted(a);
  EXPECT_EQ(p->PickState(), 0);
}

TEST_F(MousePos, TheFormSwitchRebuildsThePalette) {
  Open(false);
  ToggleMousePosForm(1);
  // The palette is fetched again after every switch instead of keeping the pointer from Open,
  // because the switch makes it from another resource.
  ASSERT_NE(MousePosPalette(), nullptr);
  EXPECT_TRUE(MousePosPalette()->TwoD());
  EXPECT_EQ(WindowSlotOf(W)->resourceId, kMousePos2DDialog);
  ToggleMousePosForm(1);
  EXPECT_FALSE(MousePosPalette()->TwoD());
  EXPECT_EQ(WindowSlotOf(W)->resourceId, kMousePos3DDialog);
  ToggleMousePosForm(2);  // only command 1 switches
  EXPECT_FALSE(MousePosPalette()->TwoD());
}

}  // namespace
