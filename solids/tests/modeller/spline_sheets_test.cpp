// Spline sheets through the real modeller. Outside oracles: OpenCASCADE's BRepCheck_Analyzer
// (CBiBody::check) and closed-form areas.
#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"

#include "pathdata/curves/curve_conics.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/curves/neutral_bcurve.h"
#include "solids/bi/neutral.h"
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
  // A whole circle of radius r about (cx, 0, 0) in the xz plane.
  static Geom::Spline CircleXZ(double cx, double r) {
    Geom::Spline s;
    EllipseArcSpline(r, r, {r, 0, 0}, {r, 0, 0}, s);
    for (int i = 0; i < s.c_count(); ++i) {
      Ctrl& c = s.ctrl(i);
      c = {c.x + cx, 0, c.y, c.w};
    }
    s.calc_bbox();
    return s;
  }
  // A definition of degree du x dv; the points come row by row from pts (x, y, z, w).
  static SplineSurfDef Def(int du, int dv, std::vector<Knot> ku, std::vector<Knot> kv,
                           uint32_t cu, uint32_t cv, std::vector<Ctrl> pts, uint32_t flags = 0) {
    SplineSurfDef d;
    d.degreeU = int16_t(du);
    d.degreeV = int16_t(dv);
    d.flags = flags;
    d.knotCountU = uint32_t(ku.size());
    d.knotCountV = uint32_t(kv.size());
    d.ctrlU = cu;
    d.ctrlV = cv;
    d.knots = ku;
    d.knots.insert(d.knots.end(), kv.begin(), kv.end());
    d.ctrl = pts;
    EXPECT_TRUE(d.Consistent());
    return d;
  }
  // Rows y = 0 and y = 1 under the given x, z profile: a sheet linear in v.
  static std::vector<Ctrl> TwoRows(const std::vector<TPt3d>& xz) {
    std::vector<Ctrl> out;
    for (double y : {0.0, 1.0})
      for (const TPt3d& p : xz) out.push_back({p.x, y, p.z, 1});
    return out;
  }
  // The modeller's own area of the definition as it stands, without any tidying.
  static double DirectArea(const SplineSurfDef& d) {
    auto expand = [&](size_t from, size_t n) {
      std::vector<double> k{d.knots[from].value};
      for (size_t i = from; i < from + n; ++i)
        for (int m = 0; m < int(d.knots[i].mult); ++m) k.push_back(d.knots[i].value);
      k.push_back(d.knots[from + n - 1].value);
      return k;
    };
    const std::vector<double> ku = expand(0, d.knotCountU), kv = expand(d.knotCountU, d.knotCountV);
    std::vector<SBiSplineControl> c;
    for (const Ctrl& p : d.ctrl) c.push_back({p.x, p.y, p.z, p.w});
    const CBiId id = BiSheetSurf(d.flags & kSurfRational, 0, 0, d.degreeU, d.degreeV,
                                 int(ku.size()), int(kv.size()), int(d.ctrlU), int(d.ctrlV),
                                 ku.data(), kv.data(), c.data(), 0, nullptr, 0, 1);
    EXPECT_NE(id, 0u) << BiError();
    return id ? Area(id) : -1;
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

TEST_F(SplineSheets, PartlyCoincidentRowsAndColumnsArePulledApartNotCollapsed) {
  // A unit square, quadratic along one direction with its first two points equal in every row
  // (or column): not collapsed; the duplicate moves half the 1e-8 test tolerance along its leg.
  for (bool alongU : {true, false}) {
    std::vector<Ctrl> pts;
    for (int j = 0; j < (alongU ? 2 : 3); ++j)
      for (int i = 0; i < (alongU ? 3 : 2); ++i) {
        const int along = alongU ? i : j, across = alongU ? j : i;
        const double t = along == 2 ? 1 : 0;
        pts.push_back(alongU ? Ctrl{t, double(across), 0, 1} : Ctrl{double(across), t, 0, 1});
      }
    SplineSurfDef d;
    d.degreeU = alongU ? 2 : 1;
    d.degreeV = alongU ? 1 : 2;
    d.knotCountU = d.knotCountV = 2;
    d.ctrlU = alongU ? 3 : 2;
    d.ctrlV = alongU ? 2 : 3;
    const std::vector<Knot> quad = {{0, 2}, {1, 2}}, lin = {{0, 1}, {1, 1}};
    d.knots = alongU ? quad : lin;
    d.knots.insert(d.knots.end(), (alongU ? lin : quad).begin(), (alongU ? lin : quad).end());
    d.ctrl = pts;
    ASSERT_TRUE(d.Consistent());
    const CBiId id = MakeSplineSheet(d, 0, nullptr, 0);
    ASSERT_NE(id, 0u) << BiError() << " along u " << alongU;
    EXPECT_NEAR(Area(id), 1, 1e-9);
    const Ctrl& moved = d.ctrl[alongU ? 1 : 2];
    EXPECT_NEAR(alongU ? moved.x : moved.y, 0.5e-8, 1e-12) << alongU;
  }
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
  SBiSplineLoop2 empty;
  EXPECT_EQ(BiSheetSurf(0, 0, 0, 1, 1, 4, 4, 2, 2, ku, kv, c, 1, &empty, 0, 1), 0u);
  EXPECT_EQ(BiError(), kBiErrBadArgument);
  // A square of side 0.5 in parameter space, clockwise: the sense is the modeller's to mend.
  SBiSplineLoop2 loop;
  const double corner[5][2] = {{.25, .25}, {.25, .75}, {.75, .75}, {.75, .25}, {.25, .25}};
  for (int k = 0; k < 4; ++k) {
    SBiSplineCurve& side = loop.curves.emplace_back();
    side.degree = 1;
    ASSERT_TRUE(side.alloc_controls(2));
    ASSERT_TRUE(side.alloc_knots(4));
    for (int e = 0; e < 2; ++e) {
      side.controls[4 * e] = corner[k + e][0];
      side.controls[4 * e + 1] = corner[k + e][1];
      side.controls[4 * e + 3] = 1;
    }
    side.knots[0] = side.knots[1] = 0;
    side.knots[2] = side.knots[3] = 1;
  }
  const CBiId trimmed = BiSheetSurf(0, 0, 0, 1, 1, 4, 4, 2, 2, ku, kv, c, 1, &loop, 0, 1);
  ASSERT_NE(trimmed, 0u) << BiError();
  EXPECT_EQ(CBiBody(trimmed).check(), 0);
  EXPECT_NEAR(Area(trimmed), 0.25, 1e-9);
  // The surface is x = u, y = v, so the same square read in model space is projected onto
  // itself: trim options 1 and 2 keep it, 3 makes it a hole in the surface's own bounds.
  for (int option : {1, 2, 3}) {
    SCOPED_TRACE(option);
    const CBiId model = BiSheetSurf(0, 0, 0, 1, 1, 4, 4, 2, 2, ku, kv, c, 1, &loop, option, 1);
    ASSERT_NE(model, 0u) << BiError();
    EXPECT_EQ(CBiBody(model).check(), 0);
    EXPECT_NEAR(Area(model), option == 3 ? 0.75 : 0.25, 1e-9);
  }
  EXPECT_EQ(BiSheetSurf(0, 0, 0, 1, 1, 4, 4, 2, 2, ku, kv, c, 1, &loop, 4, 1), 0u);
  EXPECT_EQ(BiError(), kBiErrBadArgument);
  // A point 2,000 km out is no part.
  const SBiSplineControl far[4] = {{0, 0, 0, 1}, {2e6, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
  EXPECT_EQ(BiSheetSurf(0, 0, 0, 1, 1, 4, 4, 2, 2, ku, kv, far, 0, nullptr, 0, 1), 0u);
  EXPECT_EQ(BiError(), kBiErrBadArgument);
  const double falling[] = {0, 1, 0, 1};
  EXPECT_EQ(BiSheetSurf(0, 0, 0, 1, 1, 4, 4, 2, 2, falling, kv, c, 0, nullptr, 0, 1), 0u);
  EXPECT_EQ(BiError(), kBiErrBadArgument);
  EXPECT_EQ(BiSheetSurf(0, 0, 0, 1, 1, 5, 4, 2, 2, ku, kv, c, 0, nullptr, 0, 1), 0u);
  EXPECT_EQ(BiError(), kBiErrBadArgument);
}

// A rectangle [u0, u1] x [v0, v1] of the parameter plane as a loop of four lines.
SBiSplineLoop2 ParamRect(double u0, double v0, double u1, double v1) {
  SBiSplineLoop2 loop;
  const double corner[5][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, {u0, v0}};
  for (int k = 0; k < 4; ++k) {
    SBiSplineCurve& side = loop.curves.emplace_back();
    side.degree = 1;
    side.alloc_controls(2);
    side.alloc_knots(4);
    for (int e = 0; e < 2; ++e) {
      side.controls[4 * e] = corner[k + e][0];
      side.controls[4 * e + 1] = corner[k + e][1];
      side.controls[4 * e + 3] = 1;
    }
    side.knots[0] = side.knots[1] = 0;
    side.knots[2] = side.knots[3] = 1;
  }
  return loop;
}

// Each neutral surface kind read with the parameters its header gives; a rectangle of them has
// the closed-form area, and its middle lands where those parameters put it.
TEST_F(SplineSheets, SheetSurfOnNeutralSurfacesTakesTheirOwnParameters) {
  auto plane = [](CBiPoint o, CBiVector n, CBiVector x) {
    auto p = std::make_unique<CUiPlane>();
    p->origin = o, p->direction = n, p->x_dir = x;
    return std::unique_ptr<CUiSurface>(std::move(p));
  };
  auto spun = [](TPt3d a, TPt3d b) {
    auto s = std::make_unique<CUiSpun>();
    s->origin = {0, 0, 0}, s->direction = {0, 0, 1};
    s->profile.reset(SplineToUiBCurve(Line(a, b), false));
    return std::unique_ptr<CUiSurface>(std::move(s));
  };
  auto extrude = [](TPt3d a, TPt3d b, CBiVector d) {
    auto s = std::make_unique<CUiExtrude>();
    s->direction = d;
    s->profile.reset(SplineToUiBCurve(Line(a, b), false));
    return std::unique_ptr<CUiSurface>(std::move(s));
  };
  const double r = std::sqrt(0.5);
  struct Case {
    const char* what;
    std::unique_ptr<CUiSurface> surface;
    double u0, v0, u1, v1;
    double area;
    CBiPoint middle;  // the face's box centre
  };
  Case cases[] = {
      {"plane along x and y", plane({1, 2, 3}, {0, 0, 1}, {1, 0, 0}), 0, 0, 2, 3, 6, {2, 3.5, 3}},
      // v runs along normal x x_dir: here (0, -r, r) x (1, 0, 0) = (0, r, r).
      {"tilted plane", plane({0, 0, 0}, {0, -r, r}, {1, 0, 0}), 0, 0, 1, 2, 2, {0.5, r, r}},
      // u the angle, v the profile's parameter: a quarter of a cylinder of radius 2, height 0.5.
      {"spun line", spun({2, 0, 0}, {2, 0, 1}), 0, 0, M_PI / 2, 0.5, M_PI / 2, {1, 1, 0.25}},
      // u the profile's parameter, v the length along the direction.
      {"extruded line", extrude({0, 0, 0}, {3, 0, 0}, {0, 0, 1}), 0, 0, 0.5, 2, 3, {0.75, 0, 1}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    SBiSplineLoop2 loop = ParamRect(c.u0, c.v0, c.u1, c.v1);
    const CBiId id = BiSheetSurf(c.surface.get(), 1, &loop, 0, 0);
    ASSERT_NE(id, 0u) << BiError();
    EXPECT_EQ(CBiBody(id).check(), 0) << "BRepCheck_Analyzer";
    EXPECT_NEAR(Area(id), c.area, c.area * 1e-6);
    const CBiBBox box = CBiEntity(id).precise_bbox();
    // The spun quarter's box runs from its chord's ends to the arc's: (0..2, 0..2).
    EXPECT_NEAR((box.minpnt.x + box.maxpnt.x) / 2, c.middle.x, 1e-6);
    EXPECT_NEAR((box.minpnt.y + box.maxpnt.y) / 2, c.middle.y, 1e-6);
    EXPECT_NEAR((box.minpnt.z + box.maxpnt.z) / 2, c.middle.z, 1e-6);
  }
  // A model-space loop lifted off the plane is projected onto it: the plane's (1, 2) to (3, 5).
  const std::unique_ptr<CUiSurface> lifted = plane({1, 2, 3}, {0, 0, 1}, {1, 0, 0});
  SBiSplineLoop2 above = ParamRect(1, 2, 3, 5);
  for (SBiSplineCurve& side : above.curves)
    for (int e = 0; e < 2; ++e) side.controls[4 * e + 2] = 7;
  const CBiId projected = BiSheetSurf(lifted.get(), 1, &above, 1, 0);
  ASSERT_NE(projected, 0u) << BiError();
  EXPECT_EQ(CBiBody(projected).check(), 0);
  EXPECT_NEAR(Area(projected), 6, 6e-6);
  const CBiBBox box = CBiEntity(projected).precise_bbox();
  EXPECT_NEAR(box.minpnt.z, 3, 1e-6);
  EXPECT_NEAR(box.maxpnt.z, 3, 1e-6);
  // A boundary is needed, holes need bounds a plane has not, and a surface that does not hold
  // together is refused.
  SBiSplineLoop2 loop = ParamRect(0, 0, 1, 1);
  const std::unique_ptr<CUiSurface> p = plane({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
  EXPECT_EQ(BiSheetSurf(p.get(), 0, nullptr, 0, 0), 0u);
  EXPECT_EQ(BiError(), kBiErrBadArgument);
  EXPECT_EQ(BiSheetSurf(p.get(), 1, &loop, 3, 0), 0u);
  EXPECT_EQ(BiError(), kBiErrBadArgument);
  EXPECT_EQ(BiSheetSurf(nullptr, 1, &loop, 0, 0), 0u);
  EXPECT_EQ(BiError(), kBiErrBadArgument);
  const std::unique_ptr<CUiSurface> flat = plane({0, 0, 0}, {0, 0, 0}, {1, 0, 0});
  EXPECT_EQ(BiSheetSurf(flat.get(), 1, &loop, 0, 0), 0u);
  EXPECT_EQ(BiError(), kBiErrBadArgument);
}

// The whole sheet of a surface that has no bounds of its own reaches `reach` either way from
// parameter 0 and checks (BRepCheck_Analyzer): a plane tilted about x is a square of side 2 x
// reach in its own plane; a cylinder along x a tube of length 2 x reach; a cone narrowing along
// its axis stops at its apex (radius 1, half angle -45 degrees: the apex 1 along the axis, the
// lateral area pi r s with s = sqrt(2)); a sphere is closed all round, whatever the reach. A
// reach that is not above 0 and at most 1e6, or no surface, is refused.
TEST_F(SplineSheets, AWholeSheetTakesTheReachWhereTheSurfaceHasNoBounds) {
  const double reach = 3, r = std::sqrt(0.5);
  auto plane = std::make_unique<CUiPlane>();
  plane->origin = {1, 2, 3}, plane->direction = {0, -r, r}, plane->x_dir = {1, 0, 0};
  auto tube = std::make_unique<CUiCone>();
  tube->origin = {0, 0, 0}, tube->direction = {1, 0, 0}, tube->ref_dir = {0, 1, 0}, tube->radius = 0.5;
  auto cone = std::make_unique<CUiCone>();
  cone->origin = {0, 0, 0}, cone->direction = {0, 0, 1}, cone->ref_dir = {1, 0, 0}, cone->radius = 1;
  cone->half_angle = -M_PI / 4;
  auto ball = std::make_unique<CUiSphere>();
  ball->origin = {0, 0, 1}, ball->direction = {0, 0, 1}, ball->ref_dir = {1, 0, 0}, ball->radius = 2;
  struct Case {
    const char* what;
    const CUiSurface* surface;
    double area;
    CBiPoint lo, hi;
  };
  const double d = reach * r;  // the plane's v side leans 45 degrees
  const Case cases[] = {
      {"tilted plane", plane.get(), 4 * reach * reach, {1 - reach, 2 - d, 3 - d}, {1 + reach, 2 + d, 3 + d}},
      {"cylinder along x", tube.get(), 2 * M_PI * 0.5 * 2 * reach, {-reach, -0.5, -0.5}, {reach, 0.5, 0.5}},
      {"cone to its apex", cone.get(), M_PI * (1 + reach * r) * (std::sqrt(2.0) + reach), {-1 - reach * r, -1 - reach * r, -reach * r}, {1 + reach * r, 1 + reach * r, 1}},
      {"sphere", ball.get(), 4 * M_PI * 4, {-2, -2, -1}, {2, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CBiId id = BiSheetSurfWhole(c.surface, reach);
    ASSERT_NE(id, 0u) << BiError();
    EXPECT_EQ(CBiBody(id).type(), 5);
    EXPECT_EQ(CBiBody(id).n_faces(), 1);
    EXPECT_EQ(CBiBody(id).check(), 0) << "BRepCheck_Analyzer";
    EXPECT_NEAR(Area(id), c.area, c.area * 1e-6);
    const CBiBBox box = CBiEntity(id).precise_bbox();
    EXPECT_NEAR(box.minpnt.x, c.lo.x, 1e-6);
    EXPECT_NEAR(box.minpnt.y, c.lo.y, 1e-6);
    EXPECT_NEAR(box.minpnt.z, c.lo.z, 1e-6);
    EXPECT_NEAR(box.maxpnt.x, c.hi.x, 1e-6);
    EXPECT_NEAR(box.maxpnt.y, c.hi.y, 1e-6);
    EXPECT_NEAR(box.maxpnt.z, c.hi.z, 1e-6);
  }
  for (double bad : {0.0, -1.0, std::nan(""), 2e6}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(BiSheetSurfWhole(plane.get(), bad), 0u);
    EXPECT_EQ(BiError(), kBiErrBadArgument);
  }
  EXPECT_EQ(BiSheetSurfWhole(nullptr, reach), 0u);
  EXPECT_EQ(BiError(), kBiErrBadArgument);
}

// A sheet moved along its normal: a unit square lifted by the distance keeps its area, a
// cylinder's quarter grows with its radius; what cannot be offset is refused.
TEST_F(SplineSheets, OffsetMovesEveryFaceAlongItsNormal) {
  const double ku[] = {0, 0, 1, 1}, kv[] = {0, 0, 1, 1};
  const SBiSplineControl c[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
  const CBiId square = BiSheetSurf(0, 0, 0, 1, 1, 4, 4, 2, 2, ku, kv, c, 0, nullptr, 0, 1);
  ASSERT_NE(square, 0u) << BiError();
  const CBiId face = CBiBody(square).face_n(0).id();
  CBiUnitVector n;
  ASSERT_TRUE(CBiBody(square).face_n(0).normal(0.5, 0.5, &n));
  for (double d : {0.25, -0.5}) {
    SCOPED_TRACE(d);
    const CBiId moved = BiOffset(square, 0, d, 1, &face);
    ASSERT_NE(moved, 0u) << BiError();
    EXPECT_EQ(CBiBody(moved).check(), 0);
    EXPECT_NEAR(Area(moved), 1, 1e-9);
    const CBiBBox box = CBiEntity(moved).precise_bbox();
    EXPECT_NEAR(box.minpnt.z, d * n.z, 1e-6);  // the box carries the edges' tolerance
    EXPECT_NEAR(box.maxpnt.z, d * n.z, 1e-6);
  }
  // A quarter of a cylinder of radius 1 and height 1 about Z, its normal outwards or inwards.
  Geom::Spline arc;
  EllipseArcSpline(1, 1, {1, 0, 0}, {0, 1, 0}, arc);
  const CBiId quarter = MakeExtrudedSheet({0, 0, 1}, arc, 0, nullptr, 0);
  ASSERT_NE(quarter, 0u) << BiError();
  CBiUnitVector qn;
  ASSERT_TRUE(CBiBody(quarter).face_n(0).normal(0.5, 0.5, &qn));
  const double out = qn.x + qn.y > 0 ? 1 : -1;  // the normal's sense at 45 degrees
  const CBiId grown = BiOffset(quarter, 0, 0.5 * out, 0, nullptr);
  ASSERT_NE(grown, 0u) << BiError();
  EXPECT_NEAR(Area(grown), M_PI / 2 * 1.5, 1e-6);
  // The lifted square cut down by a model-space loop a little above it: the loop is projected.
  SBiSplineLoop2 cut = ParamRect(0.25, 0.25, 0.75, 0.5);
  for (SBiSplineCurve& side : cut.curves)
    for (int e = 0; e < 2; ++e) side.controls[4 * e + 2] = 0.25 * n.z + 0.1;
  const CBiId lifted = BiOffset(square, 0, 0.25, 1, &face);
  ASSERT_NE(lifted, 0u) << BiError();
  const CBiId trimmed = BiSheetTrim(lifted, {&cut});
  ASSERT_NE(trimmed, 0u) << BiError();
  EXPECT_EQ(CBiBody(trimmed).check(), 0);
  EXPECT_NEAR(Area(trimmed), 0.125, 1e-9);
  EXPECT_NEAR(Area(lifted), 1, 1e-9) << "the sheet trimmed is left as it was";
  // The same loop as a hole in the sheet's own boundary (option 3): the square less the cut.
  const CBiId holed = BiSheetTrim(lifted, 3, {&cut});
  ASSERT_NE(holed, 0u) << BiError();
  EXPECT_EQ(CBiBody(holed).check(), 0);
  EXPECT_EQ(CBiBody(holed).n_faces(), 1);
  EXPECT_NEAR(Area(holed), 1 - 0.125, 1e-9);
  const CBiBBox holedBox = CBiEntity(holed).precise_bbox();
  EXPECT_NEAR(holedBox.maxpnt.x - holedBox.minpnt.x, 1, 1e-6);
  EXPECT_EQ(BiSheetTrim(lifted, {}), 0u);
  EXPECT_EQ(BiError(), kBiErrBadArgument);
  for (int option : {0, 2, 4}) {
    EXPECT_EQ(BiSheetTrim(lifted, option, {&cut}), 0u) << option;
    EXPECT_EQ(BiError(), kBiErrBadArgument);
  }
  // No such body, a distance out of range, a face of another body.
  EXPECT_EQ(BiOffset(CBiId(987654321), 0, 1, 0, nullptr), 0u);
  EXPECT_EQ(BiOffset(square, 0, std::nan(""), 0, nullptr), 0u);
  EXPECT_EQ(BiError(), kBiErrBadArgument);
  const CBiId other = CBiBody(quarter).face_n(0).id();
  EXPECT_EQ(BiOffset(square, 0, 1, 1, &other), 0u);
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

TEST_F(SplineSheets, ExtrudedSheetAreaIsBaseTimesHeight) {
  Geom::Spline circle, quarter;
  EllipseArcSpline(1, 1, {1, 0, 0}, {1, 0, 0}, circle);
  EllipseArcSpline(2, 2, {2, 0, 0}, {0, 2, 0}, quarter);
  const struct {
    Geom::Spline curve;
    TPt3d vector;
    double area;
    bool closed;
  } cases[] = {
      {Line({0, 0, 0}, {3, 0, 0}), {0, 0, 2}, 6.0, false},
      // A parallelogram: |(0, 3, 0) x (1, 0, 2)|.
      {Line({0, 0, 0}, {0, 3, 0}), {1, 0, 2}, std::sqrt(45.0), false},
      {circle, {0, 0, 2}, 4 * M_PI, true},        // a cylinder: 2 pi r h
      {quarter, {0, 0, 1}, M_PI, false},          // a quarter of one: pi r / 2 x 1
  };
  for (const auto& c : cases) {
    const SplineSurfDef d = ExtrudedSurfDef(c.vector, c.curve);
    EXPECT_EQ((d.flags & kSurfClosedU) != 0, c.closed) << c.area;
    const CBiId id = MakeExtrudedSheet(c.vector, c.curve, 0, nullptr, 0);
    ASSERT_NE(id, 0u) << BiError() << " area " << c.area;
    EXPECT_EQ(CBiBody(id).check(), 0) << "BRepCheck_Analyzer, area " << c.area;
    EXPECT_NEAR(Area(id), c.area, 1e-6 * c.area);
  }
  // A zero vector leaves every column a point.
  EXPECT_EQ(MakeExtrudedSheet({0, 0, 0}, Line({0, 0, 0}, {1, 0, 0}), 0, nullptr, 0), 0u);
  EXPECT_EQ(BiError(), kBiErrCollapsedSurface);
}

TEST_F(SplineSheets, RevolvedSheetAreaFollowsPappus) {
  // Axis +z through the origin. Pappus: area = swept angle x centroid radius x generatrix length.
  const TPt3d a{0, 0, 0}, b{0, 0, 1};
  const struct {
    Geom::Spline g;
    double start, end, area;
  } cases[] = {
      {Line({1, 0, 0}, {1, 0, 1}), 0, 2 * M_PI, 2 * M_PI},                        // cylinder
      {Line({1, 0, 0}, {2, 0, 1}), 0.3, 0.3 + M_PI, M_PI * 1.5 * std::sqrt(2.0)},  // frustum
      {Line({0, 0, 0}, {1, 0, 0}), 0, 0, M_PI},  // a disc: one end on the axis; end = start
      {Line({20, 0, 0}, {20, 0, 1}), 0, M_PI / 2, 10 * M_PI},                     // 15 degrees
      {CircleXZ(3, 1), 0, 2 * M_PI, 4 * M_PI * M_PI * 3},                         // torus
      {Line({1, 0, 0}, {1, 0, 1}), 1, -1, (2 * M_PI - 2)},  // negative sweep: the rest of a turn
  };
  for (const auto& c : cases) {
    const CBiId id = MakeRevolvedSheet(a, b, c.start, c.end, c.g, 0, nullptr, 0);
    ASSERT_NE(id, 0u) << BiError() << " area " << c.area;
    EXPECT_EQ(CBiBody(id).check(), 0) << "BRepCheck_Analyzer, area " << c.area;
    EXPECT_NEAR(Area(id), c.area, 2e-5 * c.area);
  }
}

TEST_F(SplineSheets, RevolvedSheetStepsAndArcs) {
  ASSERT_DOUBLE_EQ(xAccuracy, 0.00005);
  const struct {
    double radius, start, end;
    int loops;
    uint32_t steps;
    bool full;
  } cases[] = {
      {1, 0, 2 * M_PI, 0, 8, true},      // 45 degrees: tol / r^2 = 5e-5
      {10, 0, 2 * M_PI, 0, 12, true},    // 30 degrees: 5e-7
      {20, 0, 2 * M_PI, 0, 24, true},    // 15 degrees: 1.25e-7
      {1, 0, 2 * M_PI, 1, 24, true},     // a trim loop always takes 15 degrees
      {1, 0.5, 0.5, 0, 8, true},         // end = start is a whole turn
      {1, 0, M_PI / 2, 0, 2, false},
      {1, 0, M_PI / 4 + 1e-3, 0, 2, false},  // a little over one step takes another
      {1, 0, -M_PI / 2, 0, 6, false},    // brought into (0, 2 pi]
  };
  for (const auto& c : cases) {
    const Geom::Spline g = Line({c.radius, 0, 0}, {c.radius, 0, 1});
    const SplineSurfDef d = RevolvedSurfDef({0, 0, 0}, {0, 0, 1}, c.start, c.end, g, c.loops);
    ASSERT_TRUE(d.Consistent()) << c.radius << " " << c.end;
    EXPECT_EQ(d.knotCountV, c.steps + 1) << c.radius << " " << c.end;
    EXPECT_EQ(d.ctrlV, 3 * c.steps + 1);
    EXPECT_EQ((d.flags & kSurfClosedV) != 0, c.full);
    EXPECT_EQ((d.flags & kSurfPeriodicV) != 0, c.full);
    const Knot* kv = &d.knots[d.knotCountU];
    EXPECT_DOUBLE_EQ(kv[0].value, c.start);
    EXPECT_EQ(kv[0].mult, 3);
    // Every step's cubic: ends on the circle at the knot angles, middle on the circle too.
    for (uint32_t k = 0; k < c.steps; ++k) {
      const Ctrl* p = &d.ctrl[size_t(3 * k) * d.ctrlU];  // column 0 (z = 0)
      auto pt = [&](int n) { return TPt3d{p[n * d.ctrlU].x, p[n * d.ctrlU].y, p[n * d.ctrlU].z}; };
      const double ang = kv[k].value;
      EXPECT_NEAR(pt(0).x, c.radius * std::cos(ang), 1e-12 * c.radius);
      EXPECT_NEAR(pt(0).y, c.radius * std::sin(ang), 1e-12 * c.radius);  // right-handed about +z
      const TPt3d mid = (pt(0) + 3.0 * pt(1) + 3.0 * pt(2) + pt(3)) * 0.125;
      EXPECT_NEAR(Length(mid), c.radius, 1e-12 * c.radius);
      EXPECT_NEAR(std::atan2(mid.y, mid.x),
                  std::remainder((kv[k].value + kv[k + 1].value) / 2, 2 * M_PI), 1e-12);
    }
  }
  // The axis the other way turns the other way; a point on the axis stays put.
  const SplineSurfDef d = RevolvedSurfDef({0, 0, 1}, {0, 0, 0}, 0, M_PI / 2,
                                          Line({0, 0, 2}, {1, 0, 2}), 0);
  ASSERT_EQ(d.ctrlU, 2u);
  const Ctrl& last = d.ctrl[size_t(d.ctrlV - 1) * 2 + 1];
  EXPECT_NEAR(last.x, 0, 1e-12);
  EXPECT_NEAR(last.y, -1, 1e-12);
  for (uint32_t j = 0; j < d.ctrlV; ++j) {
    EXPECT_EQ(d.ctrl[size_t(j) * 2].x, 0);
    EXPECT_EQ(d.ctrl[size_t(j) * 2].z, 2);
  }
}

TEST_F(SplineSheets, MergeSmoothJointsDropsOnlyTangentJoints) {
  // Cubic Bezier in u over knots 0, 1, 3 (two spans, joint point 3), linear in v. At the joint
  // beta = (3 - 1) / (3 - 0) = 2/3: P3 = 2/3 P2 + 1/3 P4 = (8/3, y, 2) is smooth.
  const std::vector<Knot> ku = {{0, 3}, {1, 3}, {3, 3}}, kv = {{0, 1}, {1, 1}};
  const struct {
    double jointZ, w3;
    bool rational;
    uint32_t ctrlU;
  } cases[] = {
      {2, 1, false, 6},    // smooth: merged
      {0.5, 1, false, 7},  // a kink stays
      {2, 1, true, 6},     // rational, equal weights: merged
      {2, 1.2, true, 7},   // the joint's weight differs: stays
  };
  for (const auto& c : cases) {
    std::vector<Ctrl> pts = TwoRows(
        {{0, 0, 0}, {1, 0, 1}, {2, 0, 1}, {8.0 / 3, 0, c.jointZ}, {4, 0, 4}, {5, 0, 2}, {6, 0, 0}});
    pts[3].w = pts[10].w = c.w3;
    SplineSurfDef d = Def(3, 1, ku, kv, 7, 2, pts, c.rational ? kSurfRational : 0);
    const double before = DirectArea(d);
    d.MergeSmoothJoints();
    ASSERT_TRUE(d.Consistent());
    EXPECT_EQ(d.ctrlU, c.ctrlU) << c.jointZ << " " << c.w3;
    EXPECT_EQ(d.knots[1].mult, c.ctrlU == 6 ? 2 : 3);
    // The surface itself does not change.
    EXPECT_NEAR(DirectArea(d), before, 1e-9 * before);
  }
  // Degree 1 in both directions: nothing to merge.
  SplineSurfDef flat = Def(1, 1, {{0, 1}, {1, 1}, {2, 1}}, {{0, 1}, {1, 1}}, 3, 2,
                           TwoRows({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
  flat.MergeSmoothJoints();
  EXPECT_EQ(flat.ctrlU, 3u);
}

TEST_F(SplineSheets, ToBezierAndClampEnds) {
  // A cubic B-spline in u with two simple interior knots: full conversion gives three spans.
  std::vector<TPt3d> prof = {{0, 0, 0}, {1, 0, 2}, {2, 0, -1}, {3, 0, 3}, {4, 0, 0}, {5, 0, 1}};
  SplineSurfDef d = Def(3, 1, {{0, 3}, {1, 1}, {2, 1}, {3, 3}}, {{0, 1}, {1, 1}}, 6, 2,
                        TwoRows(prof));
  const double before = DirectArea(d);
  ASSERT_TRUE(d.ToBezier());
  ASSERT_TRUE(d.Consistent());
  EXPECT_EQ(d.knotCountU, 4u);
  EXPECT_EQ(d.ctrlU, 10u);
  EXPECT_EQ(d.ctrlV, 2u);
  for (uint32_t i = 0; i < d.knotCountU; ++i) EXPECT_EQ(d.knots[i].mult, 3);
  EXPECT_NEAR(DirectArea(d), before, 1e-9 * before);
  // Unclamped quadratic over the points x = 0, 2, 4 (full knots 0 0 1 2 3 3): the valid range
  // [1, 2] runs from the first leg's middle (x = 1) to the second's (x = 3); one unit high.
  SplineSurfDef u = Def(2, 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}, {{0, 1}, {1, 1}}, 3, 2,
                        TwoRows({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}}));
  ASSERT_TRUE(u.ClampEnds());
  ASSERT_TRUE(u.Consistent());
  EXPECT_EQ(u.knotCountU, 2u);
  EXPECT_EQ(u.ctrlU, 3u);
  EXPECT_NEAR(u.ctrl[0].x, 1, 1e-12);
  EXPECT_NEAR(u.ctrl[2].x, 3, 1e-12);
  const CBiId id = MakeSplineSheet(u, 0, nullptr, 0);
  ASSERT_NE(id, 0u) << BiError();
  EXPECT_NEAR(Area(id), 2, 1e-9);
  // A definition whose counts do not agree is refused and left alone.
  SplineSurfDef bad = d;
  bad.ctrlU = 9;
  EXPECT_FALSE(bad.ToBezier());
  EXPECT_EQ(bad.ctrl.size(), d.ctrl.size());
}

TEST_F(SplineSheets, RemoveNullPatchesDropsSpansThatArePoints) {
  // Quadratic Bezier in u, three spans; span 1 (points 2, 3, 4) is one point in both rows.
  const std::vector<Knot> ku = {{0, 2}, {1, 2}, {2, 2}, {3, 2}}, kv = {{0, 1}, {1, 1}};
  const std::vector<TPt3d> prof = {{0, 0, 0}, {1, 0, 1}, {2, 0, 0}, {2, 0, 0},
                                   {2, 0, 0}, {3, 0, 1}, {4, 0, 0}};
  SplineSurfDef d = Def(2, 1, ku, kv, 7, 2, TwoRows(prof));
  d.RemoveNullPatches();
  ASSERT_TRUE(d.Consistent());
  EXPECT_EQ(d.knotCountU, 3u);
  EXPECT_EQ(d.ctrlU, 5u);
  std::vector<double> xs;
  for (uint32_t i = 0; i < d.ctrlU; ++i) xs.push_back(d.ctrl[d.ctrlU + i].x);
  EXPECT_EQ(xs, (std::vector<double>{0, 1, 2, 3, 4}));
  EXPECT_EQ(d.knots[1].value, 1);
  EXPECT_EQ(d.knots[2].value, 3);
  // Only one row null is not enough; an interior knot below the degree leaves it unchanged.
  std::vector<Ctrl> oneRow = TwoRows(prof);
  oneRow[3].x = 2.5;
  SplineSurfDef e = Def(2, 1, ku, kv, 7, 2, oneRow);
  e.RemoveNullPatches();
  EXPECT_EQ(e.ctrlU, 7u);
  SplineSurfDef f = Def(2, 1, {{0, 2}, {1, 1}, {2, 2}}, kv, 4, 2,
                        TwoRows({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}}));
  f.RemoveNullPatches();
  EXPECT_EQ(f.ctrlU, 4u);
  EXPECT_EQ(f.knotCountU, 3u);
}

TEST_F(SplineSheets, DetectPeriodicNeedsASmoothSeam) {
  Geom::Spline circle;
  EllipseArcSpline(1, 1, {1, 0, 0}, {1, 0, 0}, circle);
  std::vector<Knot> ku(circle.knots(), circle.knots() + circle.k_count());
  std::vector<Ctrl> pts;
  for (double z : {0.0, 1.0})
    for (int i = 0; i < circle.c_count(); ++i) {
      Ctrl c = circle.ctrl(i);
      c.z = z;
      pts.push_back(c);
    }
  const uint32_t n = uint32_t(circle.c_count());
  SplineSurfDef cyl = Def(circle.degree(), 1, ku, {{0, 1}, {1, 1}}, n, 2, pts,
                          kSurfRational | kSurfClosedU);
  cyl.DetectPeriodic();
  EXPECT_EQ(cyl.flags, uint32_t(kSurfRational | kSurfClosedU | kSurfPeriodicU));
  // A square tube: closed, but its seam is a corner.
  std::vector<Ctrl> square;
  for (double z : {0.0, 1.0})
    for (TPt3d p : {TPt3d{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}, {0, 0, z}})
      square.push_back({p.x, p.y, p.z, 1});
  SplineSurfDef box = Def(1, 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}, {{0, 1}, {1, 1}}, 5,
                          2, square, kSurfClosedU | kSurfPeriodicU);
  box.DetectPeriodic();
  EXPECT_EQ(box.flags, uint32_t(kSurfClosedU));
  // Not closed: periodic flags go whatever they said.
  SplineSurfDef open = cyl;
  open.flags = kSurfRational | kSurfPeriodicU | kSurfPeriodicV;
  open.DetectPeriodic();
  EXPECT_EQ(open.flags, uint32_t(kSurfRational));
  // The periodic cylinder still makes a valid sheet of area 2 pi.
  const CBiId id = MakeSplineSheet(cyl, 0, nullptr, 0);
  ASSERT_NE(id, 0u) << BiError();
  EXPECT_EQ(CBiBody(id).check(), 0);
  EXPECT_NEAR(Area(id), 2 * M_PI, 1e-6);
}

TEST_F(SplineSheets, SnapCollapsedSidesAndWeldClosedSeams) {
  const double t = 1e-3;
  // 3 x 3 net: first row a pole within t, last column 2t off at one point, seam in u closed
  // within t (first and last points of every row).
  auto net = [&] {
    std::vector<SBiSplineControl> c = {
        {0, 0, 0, 1},   {0.4 * t, 0, 0, 0.5}, {0.2 * t, 0.3 * t, 0, 1},
        {0, 1, 0, 1},   {1, 1, 1, 1},         {0.5 * t, 1, 0, 1},
        {0, 2, 0, 1},   {1, 2, 0, 1},         {0, 2, 0.9 * t, 1},
    };
    return c;
  };
  std::vector<SBiSplineControl> c = net();
  EXPECT_EQ(SnapCollapsedSides(c.data(), 3, 3, t, 15, false), 4u);
  EXPECT_EQ(c[1].x, 0.4 * t);  // not snapped
  EXPECT_EQ(SnapCollapsedSides(c.data(), 3, 3, t, 8 | 1 | 2, true), 0u);
  EXPECT_EQ(SnapCollapsedSides(c.data(), 3, 3, t, 15, true), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(c[i].x, 0.2 * t);
    EXPECT_DOUBLE_EQ(c[i].y, 0.1 * t);
  }
  EXPECT_EQ(c[1].w, 0.5);  // weights stay
  c = net();
  EXPECT_EQ(WeldClosedSeams(c.data(), 3, 3, t, 5, false), 1u);
  EXPECT_EQ(WeldClosedSeams(c.data(), 3, 3, 0.3 * t, 5, true), 0u);
  EXPECT_EQ(c[5].x, 0.5 * t);
  EXPECT_EQ(WeldClosedSeams(c.data(), 3, 3, t, 5, true), 1u);
  EXPECT_DOUBLE_EQ(c[3].x, 0.25 * t);
  EXPECT_DOUBLE_EQ(c[5].x, 0.25 * t);
  EXPECT_DOUBLE_EQ(c[8].z, 0.45 * t);
  // Closed in v: the last row repeats the first.
  std::vector<SBiSplineControl> v = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 1, 1},
                                     {1, 1, 1, 1}, {0, 0, 0, 1}, {1, 0, 0.5 * t, 1}};
  EXPECT_EQ(WeldClosedSeams(v.data(), 2, 3, t, 5, true), 4u);
  EXPECT_DOUBLE_EQ(v[1].z, 0.25 * t);
  EXPECT_DOUBLE_EQ(v[5].z, 0.25 * t);
}

TEST_F(SplineSheets, NearPolesAreSnappedBeforeTheModeller) {
  // A triangle ruled between a line and a "point" whose ends lie apart by a fraction of the
  // tolerance: snapped to one point, the area is the triangle's. A few tolerances apart it is
  // a thin trapezium the modeller takes as it stands.
  for (double spread : {0.4, 3.0}) {
    const double e = spread * xAccuracy;
    const double area = spread < 1 ? 0.5 : 0.5 * (1 + e);
    const CBiId id =
        MakeRuledSheet(Line({0, 0, 0}, {1, 0, 0}), Line({0, 1, 0}, {e, 1, 0}), 0, nullptr, 0);
    ASSERT_NE(id, 0u) << BiError() << " spread " << spread;
    EXPECT_EQ(CBiBody(id).check(), 0) << spread;
    EXPECT_NEAR(Area(id), area, 1e-9) << spread;
  }
}

}  // namespace
