// Spline sheets through the real modeller. Outside oracles: OpenCASCADE's BRepCheck_Analyzer
// (CBiBody::check) and closed-form areas.
#include <cmath>

#include "pathdata/curves/curve_conics.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/geom_spline.h"
#include "solids/modeller/spline_sheets.h"
#include "solids/tests/bi/bi_fixture.h"

namespace {

class SplineSheets : public BiTest<OcctImpl> {
 protected:
  void SetUp() override {
    BiTest<OcctImpl>::SetUp();
    ResetModellerScale();  // part units are metres here
  }
  static double Area(CBiId b) {
    double area = 0;
    EXPECT_EQ(CBiBody(b).mass_props(1e-9, &area, nullptr, nullptr, nullptr), 0);
    return area;
  }
  static Geom::Spline Line(TPt3d a, TPt3d b) {
    Geom::Spline s;
    LineSpline(a, b, s);
    return s;
  }
};

TEST_F(SplineSheets, RuledSheetBetweenTwoLinesIsTheirQuadrilateral) {
  const struct {
    TPt3d a0, a1, b0, b1;
    double area;
  } cases[] = {
      {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, 2.0},        // a rectangle
      {{0, 0, 0}, {3, 0, 0}, {1, 2, 0}, {2, 2, 0}, 4.0},        // a trapezium: (3 + 1) / 2 x 2
      {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, 1.0},        // upright
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, 0.5},        // a triangle: one side a point
      {{0, 0, 0}, {2, 0, 0}, {0, 0, 0}, {0, 3, 0}, 3.0},        // a triangle pinched at a corner
      {{0, 0, 0}, {2, 0, 0}, {0, 0, 0}, {0, 1, 0}, 1.0},
  };
  for (const auto& c : cases) {
    const CBiId id = MakeRuledSheet(Line(c.a0, c.a1), Line(c.b0, c.b1), 0, nullptr, 0);
    ASSERT_NE(id, 0u) << BiError() << " area " << c.area;
    EXPECT_EQ(CBiBody(id).check(), 0) << "BRepCheck_Analyzer";
    EXPECT_NEAR(Area(id), c.area, 1e-7);
    EXPECT_EQ(CBiBody(id).n_faces(), 1);
  }
}

TEST_F(SplineSheets, RuledSheetBetweenCurvesOfDifferentDegreeAndKnots) {
  // A quarter ellipse (rational, degree 2) against a straight line: degree and knots are made
  // to agree first. The sheet between the arc x^2 + y^2 = 1 (first quadrant) and the line
  // from (1, 0, 1) to (0, 1, 1) one unit above.
  Geom::Spline arc;
  EllipseArcSpline(1, 1, {1, 0, 0}, {0, 1, 0}, arc);
  const Geom::Spline line = Line({1, 0, 1}, {0, 1, 1});
  const CBiId id = MakeRuledSheet(arc, line, 0, nullptr, 0);
  ASSERT_NE(id, 0u) << BiError();
  EXPECT_EQ(CBiBody(id).check(), 0);
  // The curves given are not changed.
  EXPECT_EQ(line.degree(), 1);
  EXPECT_EQ(arc.degree(), 2);
}

TEST_F(SplineSheets, CollapsedSurfacesSetError418) {
  const Geom::Spline point = Line({1, 1, 1}, {1, 1, 1});
  EXPECT_EQ(MakeRuledSheet(point, point, 0, nullptr, 0), 0u);
  EXPECT_EQ(BiError(), kBiErrCollapsedSurface);
  // Two equal curves: every column collapses.
  const Geom::Spline l = Line({0, 0, 0}, {1, 0, 0});
  EXPECT_EQ(MakeRuledSheet(l, l, 0, nullptr, 0), 0u);
  EXPECT_EQ(BiError(), kBiErrCollapsedSurface);
}

TEST_F(SplineSheets, CapKnotMultiplicityDropsTheExtraColumn) {
  // Cubic in u with an interior knot of multiplicity 4 (7 columns, 3 + 4 + 3 = 10 = 7 + 3),
  // linear in v with two rows.
  SplineSurfDef d;
  d.degreeU = 3;
  d.degreeV = 1;
  d.knotCountU = 3;
  d.knotCountV = 2;
  d.ctrlU = 8;
  d.ctrlV = 2;
  d.knots = {{0, 3}, {1, 4}, {2, 3}, {0, 1}, {1, 1}};
  for (uint32_t j = 0; j < 2; ++j)
    for (uint32_t i = 0; i < 8; ++i) d.ctrl.push_back({double(i), double(j), 0, 1});
  ASSERT_TRUE(d.Consistent());
  d.CapKnotMultiplicity();
  EXPECT_EQ(d.knots[1].mult, 3);
  EXPECT_EQ(d.ctrlU, 7u);
  EXPECT_EQ(d.ctrlV, 2u);
  ASSERT_TRUE(d.Consistent());
  // Column 4 (after the knot's first control point, index 3) is the one that went.
  std::vector<double> xs;
  for (uint32_t i = 0; i < d.ctrlU; ++i) xs.push_back(d.ctrl[i].x);
  EXPECT_EQ(xs, (std::vector<double>{0, 1, 2, 3, 5, 6, 7}));
  EXPECT_EQ(d.ctrl[7].y, 1);
  const CBiId id = MakeSplineSheet(d, 0, nullptr, 0);
  ASSERT_NE(id, 0u) << BiError();
  EXPECT_EQ(CBiBody(id).check(), 0);
}

TEST_F(SplineSheets, SheetSurfRefusesWhatItCannotBuild) {
  const double ku[] = {0, 0, 1, 1}, kv[] = {0, 0, 1, 1};
  const SBiSplineControl c[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
  const CBiId ok = BiSheetSurf(0, 0, 0, 1, 1, 4, 4, 2, 2, ku, kv, c, 0, nullptr, 0, 1);
  ASSERT_NE(ok, 0u) << BiError();
  EXPECT_EQ(CBiBody(ok).check(), 0);
  EXPECT_NEAR(Area(ok), 1, 1e-9);
  SBiSplineLoop2 loop;
  EXPECT_EQ(BiSheetSurf(0, 0, 0, 1, 1, 4, 4, 2, 2, ku, kv, c, 1, &loop, 0, 1), 0u);
  EXPECT_EQ(BiError(), kBiErrNotAvailable);
  const double falling[] = {0, 1, 0, 1};
  EXPECT_EQ(BiSheetSurf(0, 0, 0, 1, 1, 4, 4, 2, 2, falling, kv, c, 0, nullptr, 0, 1), 0u);
  EXPECT_EQ(BiError(), kBiErrBadArgument);
  EXPECT_EQ(BiSheetSurf(0, 0, 0, 1, 1, 5, 4, 2, 2, ku, kv, c, 0, nullptr, 0, 1), 0u);
  EXPECT_EQ(BiError(), kBiErrBadArgument);
}

TEST_F(SplineSheets, RuledSheetBetweenWholeCirclesIsACylinder) {
  // A full cylinder of radius 1 and height 1 ruled between two whole circles.
  Geom::Spline bottom, top;
  EllipseArcSpline(1, 1, {1, 0, 0}, {1, 0, 0}, bottom);
  EllipseArcSpline(1, 1, {1, 0, 1}, {1, 0, 1}, top);
  const CBiId id = MakeRuledSheet(bottom, top, 0, nullptr, 0);
  ASSERT_NE(id, 0u) << BiError();
  EXPECT_EQ(CBiBody(id).check(), 0);
  EXPECT_NEAR(Area(id), 2 * M_PI, 1e-6);
}

}  // namespace
