// The sweep with the OpenCASCADE module: sections of part geometry carried along rails into
// sheets and capped solids. Oracles: areas and volumes in closed form (prisms, cylinders, a
// quarter torus, a trapezoid between two rails), OpenCASCADE's own body check, and the solid
// table, selection and undo history compared before and after.
#include "solids/operations/sweep_ops.h"

#include "pathdata/curves/curve_conics.h"
#include "platform/util.h"
#include "solids/modeller/spline_sheets.h"
#include "solids/operations/sweep_options.h"
#include "solids/tests/operations/profile_ops_fixture.h"

namespace {

using profiletest::MassOf;
using profiletest::Table;
using Sweeps = profiletest::ProfileOpsTest;

constexpr double kPi = 3.14159265358979323846;

struct RailHandle {
  Handle h = nullptr;
  explicit RailHandle(const std::vector<GeoRef>& rails) {
    if (rails.empty()) return;
    h = NewHandle(Size(rails.size() * sizeof(SweepRail)));
    for (size_t i = 0; i < rails.size(); ++i) {
      const SweepRail r{rails[i], 0};
      std::memcpy(*h + i * sizeof(SweepRail), &r, sizeof r);
    }
  }
  ~RailHandle() {
    if (h) DisposeHandle(h);
  }
};

// A straight spline from a to b, parameters 0 to 1.
Geom::Spline Straight(const TPt3d& a, const TPt3d& b) {
  Geom::Spline s;
  s.set_degree(1);
  s.resize_knots(2);
  s.resize_ctrl(2);
  s.set_knot_count(2);
  s.set_ctrl_count(2);
  s.knot(0) = {0, 1};
  s.knot(1) = {1, 1};
  s.ctrl(0) = {a.x, a.y, a.z, 1};
  s.ctrl(1) = {b.x, b.y, b.z, 1};
  s.calc_bbox();
  return s;
}

class SweepTest : public Sweeps {
 protected:
  // One sweep of the selection; the one solid it made (0 with an alert or none).
  int32_t Sweep(const std::vector<GeoRef>& rails, bool solid, SweepOptions o = {}) {
    RailHandle h(rails);
    const size_t before = Solids().size();
    SweepSections(h.h, &o, solid);
    last_ = o;
    const std::vector<int32_t> made = Solids();
    return made.size() == before + 1 ? made.back() : 0;
  }
  void ExpectValid(int32_t solid, bool isSolid) {
    ASSERT_GT(solid, 0) << BiError();
    const CBiBody body(GetSolidBiId(solid));
    EXPECT_EQ(body.check(), 0);
    if (isSolid) EXPECT_GE(body.type(), 9) << "a solid";
    else EXPECT_LT(body.type(), 9) << "a sheet";
  }
  GeoRef RailLine(const TPt3d& a, const TPt3d& b) { return Line(Point(a), Point(b)); }
  SweepOptions last_;
};

// ---- Rail parameters and the rail's direction, on splines alone ------------------------------

TEST(SweepSteps, ASectionBeyondTheMiddleOfTheRailTurnsTheRailRound) {
  struct Case {
    const char* what;
    std::vector<double> sectionsAtZ;
    bool reversed;
  };
  for (const Case& c : {Case{"one section near the start", {2}, false},
                        Case{"one section past the middle", {8}, true},
                        Case{"first section before the last", {7, 9}, false},
                        Case{"first section after the last", {9, 3}, true}}) {
    SCOPED_TRACE(c.what);
    std::vector<Geom::Spline> curves{Straight({0, 0, 0}, {0, 0, 10})};
    for (double z : c.sectionsAtZ) curves.push_back(Straight({0, 0, z}, {1, 0, z}));
    SweepOrientRail(curves, false);
    EXPECT_NEAR(curves[0].sp().z, c.reversed ? 10 : 0, 1e-12);
  }
}

TEST(SweepSteps, TheSectionParameterIsWhereItTouchesOrCrossesTheRail) {
  const Geom::Spline rail = Straight({0, 0, 0}, {0, 0, 10});
  struct Case {
    const char* what;
    Geom::Spline section;
    double t;
  };
  for (const Case& c :
       {Case{"starts on the rail", Straight({0, 0, 4}, {1, 0, 4}), 0.4},
        Case{"ends on the rail", Straight({1, 0, 6}, {0, 0, 6}), 0.6},
        // Off the rail: its plane (square to the line's direction in XY) cuts the rail at z = 3.
        Case{"off the rail, crossing its plane", Straight({1, 1, 3}, {2, 1, 5}), 0.3}}) {
    SCOPED_TRACE(c.what);
    TPt3d p, tan;
    EXPECT_NEAR(SweepSectionParam(rail, c.section, &p, &tan), c.t, 1e-9);
    EXPECT_NEAR(p.z, 10 * c.t, 1e-9);
    EXPECT_NEAR(tan.z, 1, 1e-12);
  }
}

TEST(SweepSteps, SectionsAtOneRailParameterCannotBeSwept) {
  std::vector<Geom::Spline> curves{Straight({0, 0, 0}, {0, 0, 10}), Straight({0, 0, 5}, {1, 0, 5}),
                                   Straight({0, 0, 5}, {2, 0, 5})};
  SplineSurfDef def;
  EXPECT_FALSE(SweepBuildSurface(curves, false, SweepOptions{}, {0, 0, 1}, def));
}

// ---- The command --------------------------------------------------------------------------

TEST_F(SweepTest, AUnitSquareSweptFiveAlongAStraightRailIsABoxOfVolumeFiveInOneUndoStep) {
  Select(Square(0));
  const GeoRef rail = RailLine({0, 0, 0}, {0, 0, 5});
  const std::vector<uint8_t> before = Table();
  const int32_t steps = UndoHistoryCount();
  const int32_t selected = GetGeoSelectList().Count();
  const int32_t solid = Sweep({rail}, true);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  ExpectValid(solid, true);
  EXPECT_NEAR(MassOf(solid).volume, 5, 1e-6);
  EXPECT_NEAR(MassOf(solid).area, 22, 1e-6);
  EXPECT_EQ(GetGeoSelectList().Count(), selected) << "the rail is not left selected";

  SolidRec r;
  ASSERT_TRUE(GetSolidRec(r, solid));
  EXPECT_EQ(r.opKind, kOpSweep);
  char name[256];
  EXPECT_EQ(std::string(GetSolidName(solid, name)), Text(41, 14));
  // The stored options say one rail (rails mode 3).
  SweepOptionsRecord stored;
  for (int i = 0; i < 33; ++i) stored[size_t(i)] = SolidOpByte(r, 56 + i);
  SweepOptions back;
  ASSERT_TRUE(SweepOptionsFromRecord(stored, back));
  EXPECT_EQ(back.railsMode, 3);
  EXPECT_EQ(last_.railsMode, 3);
  const int32_t at = FindSolidInfo(CBiBody(GetSolidBiId(solid)).id());
  ASSERT_GE(at, 0);
  // Kept with it: the four sides, then the rail record, each list after its length.
  const std::vector<uint8_t>& data = OpenSolidInfo().entries[size_t(at)].opData;
  ASSERT_EQ(data.size(), 4u + 4u * 8u + 4u + sizeof(SweepRail));
  SweepRail kept;
  std::memcpy(&kept, data.data() + data.size() - sizeof kept, sizeof kept);
  EXPECT_EQ(kept.entity.slot, rail.slot);
  EXPECT_EQ(kept.entity.type, rail.type);

  EXPECT_EQ(UndoHistoryCount(), steps + 1);
  UndoLastStep();
  EXPECT_EQ(Table(), before);
}

TEST_F(SweepTest, CirclesSweptAlongAStraightRailGiveCylindersAsSolidsAndAsSheets) {
  struct Case {
    const char* what;
    double r, length;
    bool solid;
  };
  for (const Case& c : {Case{"solid, r 1 along 10", 1, 10, true},
                        Case{"sheet, r 0.5 along 3", 0.5, 3, false}}) {
    SCOPED_TRACE(c.what);
    GetGeoSelectList().Clear(false);
    Select({Circle({0, 0, 0}, c.r, 1)});
    const int32_t solid = Sweep({RailLine({0, 0, 0}, {0, 0, c.length})}, c.solid);
    EXPECT_TRUE(OSKMessageBoxLog().empty());
    ExpectValid(solid, c.solid);
    if (solid <= 0) continue;
    const profiletest::Mass m = MassOf(solid);
    const double side = 2 * kPi * c.r * c.length;
    // Within the sweep's fitting tolerance (0.001) of the closed forms.
    if (c.solid) {
      EXPECT_NEAR(m.volume, kPi * c.r * c.r * c.length, 1e-3 * c.length);
      EXPECT_NEAR(m.area, side + 2 * kPi * c.r * c.r, 1e-3 * c.length);
    } else {
      EXPECT_NEAR(m.area, side, 1e-3 * c.length);
    }
    SolidRec r;
    ASSERT_TRUE(GetSolidRec(r, solid));
    EXPECT_EQ(r.opKind, c.solid ? kOpSweep : kOpSweptSheet);
  }
}

TEST_F(SweepTest, ACircleSweptAlongAQuarterCircleIsAQuarterTorus) {
  // Rail: the quarter of radius 5 about (5, 0, 0) from the origin to (5, 5, 0), leaving the
  // origin along y; section: the unit circle about the origin in the XZ plane, square to the
  // rail there (a closed rational quadratic).
  const GeoRef a = Point({0, 0, 0}), b = Point({5, 5, 0});
  const GeoRef rail = Arc(a, b, {5, 0, 0}, 0);
  StoredSpline c;
  c.degree = 2;
  c.flags = kCurveRational | kCurveClosed;
  for (int i = 0; i <= 4; ++i) c.knots.push_back({double(i), 2});
  const double w = std::sqrt(0.5);
  c.ctrl = {{1, 0, 0, 1}, {1, 0, 1, w}, {0, 0, 1, 1}, {-1, 0, 1, w}, {-1, 0, 0, 1},
            {-1, 0, -1, w}, {0, 0, -1, 1}, {1, 0, -1, w}, {1, 0, 0, 1}};
  Select({Curve(c)});
  const int32_t solid = Sweep({rail}, true);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  ExpectValid(solid, true);
  if (solid <= 0) return;
  // Pappus: the section's area times the path of its centre, 2 pi 5 / 4; the surface lies within
  // the fitting tolerance (0.001) of the torus, so the volume within that times its side area.
  const double path = 2 * kPi * 5 / 4;
  EXPECT_NEAR(MassOf(solid).volume, kPi * path, 1e-3 * 2 * kPi * path);
}

TEST_F(SweepTest, ALineSweptAsASheetSquareToAStraightRailGivesAFlatSheetOfItsLengthTimesTen) {
  Select({Line(Point({0, 0, 0}), Point({1, 0, 0}))});
  const int32_t sheet = Sweep({RailLine({0, 0, 0}, {0, 10, 0})}, false);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  ExpectValid(sheet, false);
  if (sheet > 0) EXPECT_NEAR(MassOf(sheet).area, 10, 1e-6);
}

// The sweep's progress window carries its title from the language file.
std::vector<std::string> gSweepTitles;
TEST_F(SweepTest, TheSweepShowsItsProgressTitle) {
  const UtProgressTitleProc saved = UtHookProgressTitle;
  gSweepTitles.clear();
  UtHookProgressTitle = [](const char* t) { gSweepTitles.emplace_back(t); };
  Select({Line(Point({0, 0, 0}), Point({1, 0, 0}))});
  const int32_t sheet = Sweep({RailLine({0, 0, 0}, {0, 10, 0})}, false);
  UtHookProgressTitle = saved;
  EXPECT_GT(sheet, 0);
  ASSERT_FALSE(gSweepTitles.empty());
  EXPECT_EQ(gSweepTitles.front(), "Sweeping sections");
}

TEST_F(SweepTest, AnOpenSectionInSolidModeIsClosedByAStraightLine) {
  // Three sides of the unit square: as a sheet a U of area 15, as a solid the box of volume 5.
  const GeoRef p0 = Point({0, 1, 0}), p1 = Point({0, 0, 0}), p2 = Point({1, 0, 0}),
               p3 = Point({1, 1, 0});
  const std::vector<GeoRef> u{Line(p0, p1), Line(p1, p2), Line(p2, p3)};
  Select(u);
  const int32_t sheet = Sweep({RailLine({0, 0, 0}, {0, 0, 5})}, false);
  ExpectValid(sheet, false);
  if (sheet > 0) EXPECT_NEAR(MassOf(sheet).area, 15, 1e-6);
  GetGeoSelectList().Clear(false);
  Select(u);
  const int32_t solid = Sweep({RailLine({0, 0, 0}, {0, 0, 5})}, true);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  ExpectValid(solid, true);
  if (solid > 0) EXPECT_NEAR(MassOf(solid).volume, 5, 1e-6);
}

TEST_F(SweepTest, TwoSquaresOfFourCornersSweepIntoTheFrustumBetweenThem) {
  // Side 1 at z 0 and side 2 at z 10, both about the rail: matched corner to corner the sweep
  // is the frustum, h / 3 (A1 + A2 + sqrt(A1 A2)) = 70 / 3.
  Select(Polygon({{-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}, {-0.5, 0.5, 0}}));
  Select(Polygon({{-1, -1, 10}, {1, -1, 10}, {1, 1, 10}, {-1, 1, 10}}));
  const int32_t solid = Sweep({RailLine({0, 0, 0}, {0, 0, 10})}, true);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  ExpectValid(solid, true);
  if (solid > 0) EXPECT_NEAR(MassOf(solid).volume, 70.0 / 3, 1e-3);
}

TEST_F(SweepTest, ClosedSectionsStartAtTheirSelectedPointsSoThatTheirCornersMatch) {
  // Three unit squares at z 0, 5 and 10, each traced from another side; the point selected at
  // the corner (1, 1) of each is where each starts, so the sweep is the straight prism of volume
  // 10. Matched as traced, their corners would be a quarter turn apart and the sweep twisted.
  std::vector<GeoRef> corners;
  for (int k = 0; k < 3; ++k) {
    std::vector<GeoRef> pts;
    std::vector<GeoRef> sides = Square(5.0 * k, &pts);
    std::rotate(sides.begin(), sides.begin() + k, sides.end());
    Select(sides);
    corners.push_back(pts[2]);
  }
  Select(corners);
  SweepOptions o;
  o.frameKind = 0;
  const int32_t solid = Sweep({RailLine({0.5, 0.5, 0}, {0.5, 0.5, 10})}, true, o);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  ExpectValid(solid, true);
  if (solid > 0) EXPECT_NEAR(MassOf(solid).volume, 10, 1e-6);
}

TEST_F(SweepTest, ALineBetweenTwoRailsIsStretchedToTheirDistanceIntoATrapezoid) {
  // Rails from x 0 and x 1 at y 0 to x 0 and x 3 at y 10: rail mode 2 scales the section across
  // to the rails' distance, the trapezoid of area (1 + 3) / 2 x 10.
  Select({Line(Point({0, 0, 0}), Point({1, 0, 0}))});
  SweepOptions o;
  o.railsMode = 2;
  const int32_t sheet =
      Sweep({RailLine({0, 0, 0}, {0, 10, 0}), RailLine({1, 0, 0}, {3, 10, 0})}, false, o);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  ExpectValid(sheet, false);
  if (sheet > 0) EXPECT_NEAR(MassOf(sheet).area, 20, 1e-3);
  EXPECT_EQ(last_.railsMode, 2) << "two rails keep the dialog's rail mode";
}

TEST_F(SweepTest, ASelectionThatDoesNotFitIsRefusedWithItsAlertAndChangesNothing) {
  const GeoRef rail = RailLine({0, 0, 0}, {0, 0, 10});
  const GeoRef ring = Circle({0, 0, 0}, 5, 1);  // a closed rail
  const std::vector<GeoRef> small{Circle({0, 0, 0}, 1, 1)}, big{Circle({0, 0, 0}, 2, 1)};
  const std::vector<GeoRef> high{Circle({0, 0, 6}, 1, 1)}, mid{Circle({0, 0, 3}, 1, 1)};
  struct Case {
    const char* what;
    std::vector<GeoRef> rails;
    std::vector<std::vector<GeoRef>> sections;
    int16_t text;
    int32_t frameKind = 2;
  };
  for (const Case& c :
       {Case{"no rail", {}, {small}, 35}, Case{"no section", {rail}, {}, 37},
        Case{"two sections on a closed rail", {ring}, {small, big}, 41},
        Case{"two sections at one place on the rail", {rail}, {small, big}, 40},
        Case{"sections out of order along the rail", {rail}, {small, high, mid}, 40},
        Case{"a levelled frame on a rail along the pull direction", {rail}, {small}, 40, 1}}) {
    SCOPED_TRACE(c.what);
    GetGeoSelectList().Clear(false);
    for (const auto& s : c.sections) Select(s);
    const int32_t selected = GetGeoSelectList().Count();
    const std::vector<uint8_t> before = Table();
    const int32_t steps = UndoHistoryCount();
    SweepOptions o;
    o.frameKind = c.frameKind;
    EXPECT_EQ(Sweep(c.rails, true, o), 0);
    ExpectAlert(56, c.text);
    EXPECT_EQ(Table(), before);
    EXPECT_EQ(UndoHistoryCount(), steps);
    EXPECT_EQ(GetGeoSelectList().Count(), selected);
  }
}

}  // namespace
