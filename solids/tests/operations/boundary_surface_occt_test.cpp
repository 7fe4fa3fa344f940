// Boundary (Coons) sheets. The net is checked on splines alone against bilinear interpolation
// of the corners (what a Coons patch of straight sides is), the arrangement on shuffled sides,
// and the command with the OpenCASCADE module against the shoelace area of a flat quadrilateral.
#include "solids/operations/boundary_surface.h"

#include "pathdata/tests/curve_fixture.h"
#include "solids/tests/operations/profile_ops_fixture.h"

namespace {

using curvetest::StraightCubic;
using profiletest::MassOf;
using profiletest::Table;
using Geom::Spline;

TPt3d Bilinear(const TPt3d c[4], double s, double t) {
  // c: (0,0), (1,0), (0,1), (1,1) in (s, t)
  return c[0] * ((1 - s) * (1 - t)) + c[1] * (s * (1 - t)) + c[2] * ((1 - s) * t) + c[3] * (s * t);
}

class BoundaryNet : public curvetest::CurveTest {};

TEST_F(BoundaryNet, StraightSidesGiveTheBilinearPatchOfTheirCorners) {
  // A skew quadrilateral; rows of one span, columns of two, so the Greville steps differ.
  const TPt3d c[4] = {{0, 0, 0}, {2, 0, 0}, {0, 1, 1}, {2, 1.5, 0}};
  std::vector<Spline> sides = {StraightCubic(c[0], c[1]), StraightCubic(c[2], c[3]),
                               StraightCubic(c[0], c[2], 2), StraightCubic(c[1], c[3], 2)};
  SplineSurfDef def;
  InitCoonsNet(def, sides);
  FillCoonsInterior(def);
  ASSERT_EQ(def.ctrlU, 4u);
  ASSERT_EQ(def.ctrlV, 7u);
  ASSERT_TRUE(def.Consistent());
  for (uint32_t j = 0; j < def.ctrlV; ++j)
    for (uint32_t k = 0; k < def.ctrlU; ++k) {
      const Ctrl& p = def.ctrl[k + j * def.ctrlU];
      const TPt3d want = Bilinear(c, k / 3.0, j / 6.0);
      EXPECT_NEAR(p.x, want.x, 1e-12) << k << "," << j;
      EXPECT_NEAR(p.y, want.y, 1e-12) << k << "," << j;
      EXPECT_NEAR(p.z, want.z, 1e-12) << k << "," << j;
      EXPECT_EQ(p.w, 1);
    }
}

TEST_F(BoundaryNet, ShuffledSidesAreArrangedRowsFirstAndAnOpenSetIsRefused) {
  const TPt3d c[4] = {{0, 0, 0}, {3, 0, 0}, {1, 3, 0}, {4, 2, 0}};
  // Given as: the far column reversed, the first row, the first column, the last row reversed.
  std::vector<Spline> sides = {StraightCubic(c[3], c[1]), StraightCubic(c[0], c[1]),
                               StraightCubic(c[0], c[2]), StraightCubic(c[3], c[2])};
  ASSERT_TRUE(ArrangeFourBoundaryCurves(sides));
  curvetest::ExpectPt(sides[2].sp(), sides[0].sp(), 1e-12);
  curvetest::ExpectPt(sides[2].ep(), sides[1].sp(), 1e-12);
  curvetest::ExpectPt(sides[3].sp(), sides[0].ep(), 1e-12);
  curvetest::ExpectPt(sides[3].ep(), sides[1].ep(), 1e-12);

  std::vector<Spline> open = {StraightCubic(c[0], c[1]), StraightCubic(c[1], c[3]),
                              StraightCubic(c[3], c[2]), StraightCubic(c[2], {1, 3.5, 0})};
  EXPECT_FALSE(ArrangeFourBoundaryCurves(open));

  // Three sides of a right triangle: the point side sits at (2, 0), farthest from the line
  // through the other two corners.
  std::vector<Spline> three = {StraightCubic({0, 0, 0}, {0, 1, 0}), StraightCubic({2, 0, 0}, {0, 1, 0}),
                               StraightCubic({0, 0, 0}, {2, 0, 0})};
  ASSERT_TRUE(ArrangeThreeBoundaryCurves(three));
  ASSERT_EQ(three.size(), 4u);
  curvetest::ExpectPt(three[3].sp(), {2, 0, 0}, 1e-12);
  curvetest::ExpectPt(three[3].ep(), {2, 0, 0}, 1e-12);
  curvetest::ExpectPt(three[0].ep(), {2, 0, 0}, 1e-12);
  curvetest::ExpectPt(three[1].ep(), {2, 0, 0}, 1e-12);
  curvetest::ExpectPt(three[2].sp(), three[0].sp(), 1e-12);
  curvetest::ExpectPt(three[2].ep(), three[1].sp(), 1e-12);
}

using BoundarySurfaces = profiletest::ProfileOpsTest;

TEST_F(BoundarySurfaces, FourStraightSidesOrOneClosedSquareGiveTheFlatPatchOfTheirArea) {
  struct Case {
    const char* what;
    bool closedProfile;
    double area;
  };
  for (const Case& c : {Case{"four open lines", false, 8}, Case{"one closed quadrilateral", true, 8}}) {
    SCOPED_TRACE(c.what);
    GetGeoSelectList().Clear(false);
    // (0,0) (3,0) (4,2) (1,3): shoelace area (0 + 6 + 10 + 0) / 2 = 8.
    const double y0 = c.closedProfile ? 10 : 0;
    std::vector<GeoRef> p = {Point({0, y0, 0}), Point({3, y0, 0}), Point({4, y0 + 2, 0}), Point({1, y0 + 3, 0})};
    if (c.closedProfile) {
      Select({Line(p[0], p[1]), Line(p[1], p[2]), Line(p[2], p[3]), Line(p[3], p[0])});
    } else {
      // Four separate chains: each side has ends of its own.
      std::vector<GeoRef> q = {Point({0, 0, 0}), Point({3, 0, 0}), Point({4, 2, 0}), Point({1, 3, 0})};
      Select({Line(p[0], p[1]), Line(q[1], p[2]), Line(q[2], p[3]), Line(q[3], q[0])});
    }
    const std::vector<uint8_t> before = Table();
    const int32_t steps = UndoHistoryCount();
    MakeBoundarySurface(true);
    EXPECT_TRUE(OSKMessageBoxLog().empty());
    ASSERT_FALSE(Solids().empty()) << BiError();
    const int32_t s = Solids().back();
    const CBiBody body(GetSolidBiId(s));
    EXPECT_EQ(body.type(), 5);
    EXPECT_EQ(body.check(), 0);
    EXPECT_NEAR(MassOf(s).area, c.area, 1e-6);
    SolidRec r;
    ASSERT_TRUE(GetSolidRec(r, s));
    EXPECT_EQ(r.opKind, kOpBoundarySurface);
    EXPECT_EQ(UndoHistoryCount(), steps + 1);
    const std::vector<uint8_t> after = Table();
    UndoLastStep();
    EXPECT_EQ(Table(), before);
    RedoNextStep();
    EXPECT_EQ(Table(), after);
  }
}

TEST_F(BoundarySurfaces, ACircleOrSidesThatDoNotCloseAreRefused) {
  const GeoRef circle = Circle({0, 0, 0}, 1, 1);
  std::vector<GeoRef> lines;
  for (int i = 0; i < 4; ++i) lines.push_back(Line(Point({10.0 * i, 0, 0}), Point({10.0 * i + 1, 1, 0})));
  struct Case {
    const char* what;
    std::vector<GeoRef> selected;
    int16_t text;
  };
  for (const Case& c : {Case{"a circle", {circle}, 27}, Case{"nothing", {}, 27},
                        Case{"two lines", {lines[0], lines[1]}, 27}, Case{"four apart", lines, 28}}) {
    SCOPED_TRACE(c.what);
    GetGeoSelectList().Clear(false);
    Select(c.selected);
    const std::vector<uint8_t> before = Table();
    const int32_t steps = UndoHistoryCount();
    MakeBoundarySurface(true);
    ExpectAlert(56, c.text);
    EXPECT_EQ(Table(), before);
    EXPECT_EQ(UndoHistoryCount(), steps);
  }
}

}  // namespace
