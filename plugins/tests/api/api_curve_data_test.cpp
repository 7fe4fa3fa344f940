// Curves and surfaces between the plug-in interface and the program: B-spline arrays into
// splines and back out of curve entities, neutral objects moved by part matrices (against the
// rotation and translation worked out here), boundary regions scaled per surface kind, spline
// loops of a region's shapes and the frame of an axis and a reference direction.
#include "plugins/api/api_curve_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/curve_data.h"
#include "geometry/georef.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/curves/neutral_bcurve.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/tests/shape_test_support.h"
#include "plugins/api/qv_plugin.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/neutral.h"

namespace {

using shapetest::ExpectPt;

// A cubic Bezier point by the Bernstein formula, independent of the spline library.
TPt3d Bernstein3(const std::vector<TPt3d>& p, double t) {
  // Needs four control points. At t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, so the points of
  // ClampedCubic give (2, 1.5, 0.125).
  const double u = 1 - t;
  return p[0] * (u * u * u) + p[1] * (3 * u * u * t) + p[2] * (3 * u * t * t) + p[3] * (t * t * t);
}

// A curve as a plug-in passes it: one multiplicity for each distinct knot, and four doubles for
// each control point.
struct CurveData {
  int32_t degree;
  std::vector<int32_t> mults;
  std::vector<double> knots;
  std::vector<double> points;  // x, y, z, w
  int32_t count() const { return int32_t(points.size() / 4); }
  // Takes the counts from the arrays themselves, so they agree with what is stored. The refusal
  // test calls SplineFromCurveData directly because it needs counts that do not.
  Geom::Spline make(bool box = true) const {
    Geom::Spline s;
    return SplineFromCurveData(degree, int32_t(knots.size()), count(), mults.data(), knots.data(), points.data(),
                               box, s);
  }
};

// One span of degree 3 with four points of weight 1. The multiplicities add up to 8, which is
// points + degree + 1, the knot count of a clamped B-spline.
CurveData ClampedCubic() {
  return {3, {4, 4}, {0, 1}, {0, 0, 0, 1, 1, 2, 0, 1, 3, 2, 0, 1, 4, 0, 1, 1}};
}

TEST(ApiCurveData, SplineFromCurveDataLowersTheEndsAndSetsTheFlags) {
  struct Case {
    const char* name;
    CurveData data;
    bool rational;
    bool closed;
  };
  // The second and third cases lie on either side of the weight tolerance: a difference of 5e-11
  // still counts as equal weights, 0.1 makes the curve rational. The last case has an inner knot,
  // with 3 + 1 + 3 = 7 = 4 points + degree 2 + 1, and is the one whose first and last points
  // coincide.
  const Case cases[] = {
      {"clamped cubic", ClampedCubic(), false, false},
      {"weights 1, 1, 1 + 5e-11", {2, {3, 3}, {0, 1}, {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1 + 5e-11}}, false, false},
      {"weights 1, 1, 1.1", {2, {3, 3}, {0, 1}, {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1.1}}, true, false},
      {"first point again at the end",
       {2, {3, 1, 3}, {0, 1, 2}, {0, 0, 0, 1, 4, 0, 0, 1, 4, 4, 0, 1, 0, 0, 0, 1}},
       false,
       true},
  };
  for (const Case& c : cases) {
    const Geom::Spline s = c.data.make();
    ASSERT_GT(s.k_count(), 0) << c.name;
    EXPECT_EQ(s.degree(), c.data.degree) << c.name;
    // The interface repeats an end knot degree + 1 times and the spline keeps it degree times, so
    // the cubic's 4 becomes 3.
    EXPECT_EQ(s.knot(0).mult, c.data.degree) << c.name;
    EXPECT_EQ(s.knot(s.k_count() - 1).mult, c.data.degree) << c.name;
    EXPECT_EQ(s.rational(), c.rational) << c.name;
    EXPECT_EQ(s.closed(), c.closed) << c.name;
    EXPECT_TRUE(s.is_bezier()) << c.name;
    EXPECT_TRUE(s.valid()) << c.name;
  }
  // The clamped cubic is one Bezier span: its points follow the Bernstein form, its box that of
  // the control points.
  const Geom::Spline s = ClampedCubic().make();
  const std::vector<TPt3d> p = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 1}};
  for (double t : {0.0, 0.25, 0.5, 0.9, 1.0}) ExpectPt(s.eval(t), Bernstein3(p, t));
  // The curve itself rises only to y = 1.5, at t = 0.5; the 2 is the height of the two middle
  // control points.
  EXPECT_EQ(s.get_bbox().max.x, 4);
  EXPECT_EQ(s.get_bbox().max.y, 2);
}

// Counts and multiplicities that cannot form a clamped B-spline of the degree are refused before
// the arrays are read past: the spline stays empty (the sanitizer would see a read beyond them).
TEST(ApiCurveData, ArraysThatCannotFormTheCurveAreRefused) {
  // Supplies the point array for all cases. It holds four points, so a case that claims 40 has to
  // be refused from its counts before the points are read.
  const CurveData ok = ClampedCubic();
  struct Case {
    const char* name;
    int32_t degree, knotCount, pointCount;
    std::vector<int32_t> mults;
    std::vector<double> knots;
  };
  // Several cases satisfy the sum points + degree + 1 on purpose, so that another rule must refuse
  // them. With degree 1 and four points, 2 + 2 + 2 = 6 fits, but the inner 2 exceeds the degree; 4
  // + 0 + 4 = 8 fits the cubic, but a knot cannot occur zero times. The case that is off by one
  // has 9 where 8 is needed.
  const Case cases[] = {
      {"negative knot count", 3, -1, 4, {4, 4}, {0, 1}},
      {"negative point count", 3, 2, -4, {4, 4}, {0, 1}},
      {"degree 0", 0, 2, 4, {4, 4}, {0, 1}},
      {"more points than the multiplicities carry", 3, 2, 40, {4, 4}, {0, 1}},
      {"fewer points than degree + 1", 3, 2, 3, {3, 3}, {0, 1}},
      {"multiplicity sum off by one", 3, 3, 4, {4, 1, 4}, {0, 0.5, 1}},
      {"inner multiplicity above the degree", 1, 3, 4, {2, 2, 2}, {0, 0.5, 1}},
      {"zero multiplicity", 3, 3, 4, {4, 0, 4}, {0, 0.5, 1}},
      {"knots not rising", 3, 2, 4, {4, 4}, {1, 1}},
      {"one knot", 3, 1, 4, {8}, {0}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(CurveDataFits(c.degree, c.knotCount, c.pointCount, c.mults.data(), c.knots.data(),
                               ok.points.data()))
        << c.name;
    // Starts as a complete spline, so the zero counts below show that a refused call clears what
    // was there.
    Geom::Spline s = ok.make();
    SplineFromCurveData(c.degree, c.knotCount, c.pointCount, c.mults.data(), c.knots.data(), ok.points.data(), true,
                        s);
    EXPECT_EQ(s.k_count(), 0) << c.name;
    EXPECT_EQ(s.c_count(), 0) << c.name;
  }
  Geom::Spline s;
  SplineFromCurveData(3, 2, 4, nullptr, ok.knots.data(), ok.points.data(), true, s);
  EXPECT_EQ(s.k_count(), 0);
  // One missing array is enough for a refusal, even when the counts and the other arrays fit.
  SplineFromCurveData(3, 2, 4, ok.mults.data(), ok.knots.data(), nullptr, true, s);
  EXPECT_EQ(s.k_count(), 0);
  // End multiplicities already at the degree are the program's own form and pass.
  EXPECT_TRUE(CurveDataFits(3, 2, 4, std::vector<int32_t>{3, 3}.data(), ok.knots.data(), ok.points.data()));
}

class ApiCurveQueries : public shapetest::ShapeGeoTest {
 protected:
  // An entity id is the slot times 20 plus the kind, and dividing by 20 gives the slot back as
  // long as the kind stays below 20. Slot 7, for instance, gives 140 plus the kind. The check on
  // the slot is an EXPECT because ASSERT macros cannot be used in a function that returns a value.
  int32_t MakeCurve(const CurveData& d) {
    const Geom::Spline s = d.make();
    const int32_t slot = CreateCurve(wg_, s);
    EXPECT_GT(slot, 0);
    return slot * 20 + kGeoCurve;
  }
};

// A clamped cubic read back reports end multiplicities 4 again, its knots and its points, with
// and without end tangents; the parameter range is the record's.
TEST_F(ApiCurveQueries, CurveDataComesBackInTheInterfaceForm) {
  const CurveData d = ClampedCubic();
  const int32_t id = MakeCurve(d);
  for (auto query : {qv_GetGeoCurveData, qv_GetGeoBaseCurveData}) {
    // The same points are expected for all three values, which holds only while the fixture's cs_
    // leaves coordinates unchanged.
    for (int32_t cs : {-1, 0, int32_t(cs_)}) {
      // The queries get no array sizes, so the caller must provide enough room: two knots with
      // their multiplicities, and four points of four doubles. The -9 is not among the expected
      // values, so an entry left unwritten shows.
      std::vector<int32_t> mults(2, -9);
      std::vector<double> knots(2, -9), points(16, -9);
      ASSERT_EQ(query(id, cs, mults.data(), knots.data(), points.data()), 0) << cs;
      EXPECT_EQ(mults, d.mults) << cs;
      EXPECT_EQ(knots, d.knots) << cs;
      for (size_t i = 0; i < points.size(); ++i) EXPECT_NEAR(points[i], d.points[i], 1e-12) << i;
    }
  }
  // The counts a plug-in sizes those arrays by.
  for (auto counts : {qv_GetGeoCurve, qv_GetGeoBaseCurve}) {
    int32_t degree = -9, knotCount = -9, pointCount = -9;
    ASSERT_EQ(counts(id, &degree, &knotCount, &pointCount), 0);
    EXPECT_EQ(degree, 3);
    EXPECT_EQ(knotCount, int32_t(d.knots.size()));
    EXPECT_EQ(pointCount, int32_t(d.points.size() / 4));
    // A caller may leave out counts it does not need by passing null for them.
    EXPECT_EQ(counts(id, nullptr, nullptr, &pointCount), 0);
  }
  trCurve rec;
  ASSERT_TRUE(GetCurveRecord(id / 20, rec));
  // Narrows the range to the middle half of the knot range 0 to 1, so an answer taken from the
  // knots would differ from the record's. The changed copy has to be put back before the query can
  // see it.
  rec.t0 = 0.25;
  rec.t1 = 0.75;
  ASSERT_TRUE(PutCurveRecord(id / 20, rec));
  double t0 = -1, t1 = -1;
  ASSERT_EQ(qv_GetGeoCurveParams(id, &t0, &t1), 0);
  EXPECT_EQ(t0, 0.25);
  EXPECT_EQ(t1, 0.75);
  EXPECT_EQ(qv_GetGeoCurveParams(id, nullptr, &t1), 0);
  EXPECT_EQ(qv_GetGeoCurveParams(id, &t0, nullptr), 0);
}

TEST_F(ApiCurveQueries, QueriesRefuseWhatIsNoLiveCurve) {
  const int32_t curve = MakeCurve(ClampedCubic());
  const GeoRef a = Point({0, 0, 0}), b = Point({1, 0, 0});
  const int32_t line = PackGeoId(Line(a, b));
  std::vector<int32_t> mults(2);
  std::vector<double> knots(2), points(16);
  struct Case {
    // data is the result wanted from both data queries, params the one from the parameter query.
    // They differ for a live entity of another kind, -1 against -2, and for an unknown CS, which
    // the parameter query does not take and so answers with 0.
    int32_t id, cs, data, params;
  } cases[] = {
      {line, -1, -1, -2},           // a line
      {PackGeoId(a), -1, -1, -2},   // a point
      {99 * 20 + kGeoCurve, -1, -1, -1},  // no such curve
      {-1, -1, -1, -1},
      {curve, 999, -1, 0},          // no such CS
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qv_GetGeoCurveData(c.id, c.cs, mults.data(), knots.data(), points.data()), c.data) << c.id;
    EXPECT_EQ(qv_GetGeoBaseCurveData(c.id, c.cs, mults.data(), knots.data(), points.data()), c.data) << c.id;
    double t0, t1;
    EXPECT_EQ(qv_GetGeoCurveParams(c.id, &t0, &t1), c.params) << c.id;
    int32_t degree = -9, knotCount = -9, pointCount = -9;
    const int32_t counts = c.cs == 999 ? 0 : -1;  // the counts take no CS
    EXPECT_EQ(qv_GetGeoCurve(c.id, &degree, &knotCount, &pointCount), counts) << c.id;
    EXPECT_EQ(qv_GetGeoBaseCurve(c.id, &degree, &knotCount, &pointCount), counts) << c.id;
    // A refused count query leaves its output as it was.
    if (counts != 0) EXPECT_EQ(degree, -9) << c.id;
  }
  // A missing output array gives -2, which sets it apart from the -1 for an unusable id or CS.
  EXPECT_EQ(qv_GetGeoCurveData(curve, -1, nullptr, knots.data(), points.data()), -2);
  EXPECT_EQ(qv_GetGeoBaseCurveData(curve, -1, mults.data(), knots.data(), nullptr), -2);
}

// ---- Transforms ---------------------------------------------------------------------------------

// Every point (true) and direction (false) a transform touches, the owned profile or base included.
struct Item {
  TPt3d v;
  bool point;
};
// Declared ahead because surfaces own curves, and an offset surface owns another surface.
void Collect(const CUiCurve& c, std::vector<Item>& out);
void Collect(const CUiSurface& s, std::vector<Item>& out);

TPt3d P(const CBiPoint& p) { return {p.x, p.y, p.z}; }
TPt3d V(const CBiVector& v) { return {v.x, v.y, v.z}; }

// Adds the items in a fixed order for each kind, so the lists taken before and after a transform
// can be compared index by index. A kind without a case adds nothing.
void Collect(const CUiCurve& c, std::vector<Item>& out) {
  switch (c.curve_type()) {
    case kUiLine: {
      const auto& l = static_cast<const CUiLine&>(c);
      out.push_back({P(l.origin), true});
      out.push_back({V(l.vector), false});
      break;
    }
    case kUiEllipse: {
      const auto& e = static_cast<const CUiEllipse&>(c);
      out.push_back({P(e.centre), true});
      out.push_back({V(e.x_axis), false});
      out.push_back({V(e.normal), false});
      break;
    }
    case kUiBCurve: {
      const auto& b = static_cast<const CUiBCurve&>(c);
      // Steps one vertex at a time and stops before an incomplete one: eight values of dimension 4
      // give vertices at 0 and 4. The fourth value is a weight and is left out, so the tests check
      // weights separately; a flat vertex gets z = 0.
      for (size_t i = 0; i + size_t(b.dimension) <= b.vertices.size(); i += size_t(b.dimension))
        out.push_back({{b.vertices[i], b.vertices[i + 1], b.dimension > 2 ? b.vertices[i + 2] : 0}, true});
      break;
    }
  }
}

void Collect(const CUiSurface& s, std::vector<Item>& out) {
  // Collected for each kind of surface before its own data, so a transform is expected to carry
  // origin and direction along for B-surfaces and offsets too.
  out.push_back({P(s.origin), true});
  out.push_back({V(s.direction), false});
  switch (s.surface_type()) {
    case kUiPlane: out.push_back({V(static_cast<const CUiPlane&>(s).x_dir), false}); break;
    case kUiSphere: out.push_back({V(static_cast<const CUiSphere&>(s).ref_dir), false}); break;
    case kUiCone: out.push_back({V(static_cast<const CUiCone&>(s).ref_dir), false}); break;
    case kUiTorus: out.push_back({V(static_cast<const CUiTorus&>(s).ref_dir), false}); break;
    case kUiBSurface: {
      const auto& b = static_cast<const CUiBSurface&>(s);
      // Reads three coordinates per vertex whatever the dimension, so a B-surface passed here
      // needs a dimension of at least 3.
      for (size_t i = 0; i + size_t(b.dimension) <= b.vertices.size(); i += size_t(b.dimension))
        out.push_back({{b.vertices[i], b.vertices[i + 1], b.vertices[i + 2]}, true});
      break;
    }
    // An owned profile goes through the curve overload and an owned base back through this one, so
    // what an object owns must move together with it.
    case kUiSpun: Collect(*static_cast<const CUiSpun&>(s).profile, out); break;
    case kUiExtrude: Collect(*static_cast<const CUiExtrude&>(s).profile, out); break;
    case kUiOffset: Collect(*static_cast<const CUiOffset&>(s).base, out); break;
  }
}

// Holds just the vertex data the transforms are checked on and sets no knots, so it is no curve to
// evaluate. Only dimensions 2, 3 and 4 get vertices. In dimension 4 the weights are 0.5 and 2.0,
// at indices 3 and 7, both unlike 1 so that a lost weight shows.
std::unique_ptr<CUiBCurve> BCurve(int32_t dimension) {
  auto b = std::make_unique<CUiBCurve>();
  b->dimension = dimension;
  b->vertex_count = 2;
  if (dimension == 2) b->vertices = {0.1, 0.2, 0.3, 0.4};
  if (dimension == 3) b->vertices = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
  if (dimension == 4) b->vertices = {0.1, 0.2, 0.3, 0.5, 0.4, 0.5, 0.6, 2.0};
  return b;
}

// Builds new objects on each call, because the transforms change them in place and the inch and
// millimetre passes must start from the same values.
std::vector<std::unique_ptr<CUiCurve>> Curves() {
  std::vector<std::unique_ptr<CUiCurve>> out;
  out.push_back(std::make_unique<CUiLine>(CBiPoint(0.1, 0.2, 0.3), CBiVector(0, 0.5, 0)));
  auto e = std::make_unique<CUiEllipse>();
  e->centre = {0.3, -0.1, 0.2};
  e->x_axis = {1, 0, 0};
  e->normal = {0, 0, 1};
  e->major_radius = 0.05;
  out.push_back(std::move(e));
  for (int32_t d : {2, 3, 4}) out.push_back(BCurve(d));
  return out;
}

std::vector<std::unique_ptr<CUiSurface>> Surfaces() {
  std::vector<std::unique_ptr<CUiSurface>> out;
  // The direction along Y becomes (-1, 0, 0) in a quarter turn about Z, so a turn that was left
  // out shows; a direction along Z would look the same either way.
  auto place = [](CUiSurface& s) {
    s.origin = {0.1, 0.2, 0.3};
    s.direction = {0, 1, 0};
  };
  auto plane = std::make_unique<CUiPlane>();
  place(*plane);
  plane->x_dir = {1, 0, 0};
  out.push_back(std::move(plane));
  auto sphere = std::make_unique<CUiSphere>();
  place(*sphere);
  out.push_back(std::move(sphere));
  auto cone = std::make_unique<CUiCone>();
  place(*cone);
  cone->ref_dir = {0, 0, 1};
  out.push_back(std::move(cone));
  auto torus = std::make_unique<CUiTorus>();
  place(*torus);
  out.push_back(std::move(torus));
  // Gets no place call: its shape lies in the vertices, with weights 1 and 0.5 at indices 3 and 7.
  auto bs = std::make_unique<CUiBSurface>();
  bs->dimension = 4;
  bs->vertices = {0.1, 0.2, 0.3, 1, 0.4, 0.5, 0.6, 0.5};
  out.push_back(std::move(bs));
  auto spun = std::make_unique<CUiSpun>();
  place(*spun);
  spun->profile = std::make_unique<CUiLine>(CBiPoint(0.2, 0, 0), CBiVector(0, 0, 1));
  out.push_back(std::move(spun));
  auto ex = std::make_unique<CUiExtrude>();
  place(*ex);
  // The rational profile lets the test check that weights also survive inside an owned curve.
  ex->profile = BCurve(4);
  out.push_back(std::move(ex));
  auto off = std::make_unique<CUiOffset>();
  place(*off);
  // Stands away from the offset surface's own origin, so moving the outer surface alone would not
  // satisfy the comparison.
  auto base = std::make_unique<CUiPlane>();
  base->origin = {-0.1, 0, 0.4};
  off->base = std::move(base);
  out.push_back(std::move(off));
  return out;
}

// A quarter turn about z and a move of (1, 2, 3) part units: in modeller units a point goes to
// (-y, x, z) + (1, 2, 3) x metres per unit, a direction to (-y, x, z); the weights stay.
TEST(ApiNeutralTransforms, EveryClassTurnsAndMovesInModellerUnits) {
  trMatrix m;
  // The 1 and 0 are the sine and cosine of the quarter turn. The move is added after the turn and
  // is therefore not turned itself: it stays (1, 2, 3) and does not become (-2, 1, 3).
  RotationMatrix(m, TPt3d{0, 0, 1}, 1, 0);
  TranslateMatrix(m, {1, 2, 3});
  ClassifyMatrix(m);
  for (bool inches : {true, false}) {
    // The scale is shared by the whole program, so it is set before the transforms that depend on
    // it and reset at the end of the test.
    SetModellerScale(inches);
    const double k = inches ? 0.0254 : 0.001;
    auto expect = [&](const Item& before, const Item& after, int dimension, const char* what) {
      // In inches the surface origin (0.1, 0.2, 0.3) turns to (-0.2, 0.1, 0.3) and then moves by
      // (0.0254, 0.0508, 0.0762), which gives (-0.1746, 0.1508, 0.3762). A direction gets the turn
      // alone, as a move has no meaning for it.
      TPt3d want{-before.v.y, before.v.x, before.v.z};
      if (before.point) want = want + TPt3d{k, 2 * k, 3 * k};
      EXPECT_NEAR(after.v.x, want.x, 1e-12) << what << " inches " << inches;
      EXPECT_NEAR(after.v.y, want.y, 1e-12) << what << " inches " << inches;
      // A flat vertex has no place for the move along Z, and Collect reports 0 for it, so z is not
      // compared.
      if (dimension != 2) EXPECT_NEAR(after.v.z, want.z, 1e-12) << what << " inches " << inches;
    };
    for (auto& c : Curves()) {
      std::vector<Item> before, after;
      Collect(*c, before);
      TransformUiCurve(*c, m);
      Collect(*c, after);
      ASSERT_EQ(before.size(), after.size());
      const int dim = c->curve_type() == kUiBCurve ? static_cast<CUiBCurve&>(*c).dimension : 3;
      for (size_t i = 0; i < before.size(); ++i) expect(before[i], after[i], dim, "curve");
      if (dim == 4) {
        EXPECT_EQ(static_cast<CUiBCurve&>(*c).vertices[3], 0.5);
        EXPECT_EQ(static_cast<CUiBCurve&>(*c).vertices[7], 2.0);
      }
      // A flat curve stays flat: two vertices of two values, not widened to hold a z.
      if (dim == 2) EXPECT_EQ(static_cast<CUiBCurve&>(*c).vertices.size(), 4u);
    }
    for (auto& s : Surfaces()) {
      std::vector<Item> before, after;
      Collect(*s, before);
      TransformUiSurface(*s, m);
      Collect(*s, after);
      ASSERT_EQ(before.size(), after.size());
      for (size_t i = 0; i < before.size(); ++i) expect(before[i], after[i], 3, "surface");
      if (s->surface_type() == kUiBSurface) EXPECT_EQ(static_cast<CUiBSurface&>(*s).vertices[7], 0.5);
      if (s->surface_type() == kUiExtrude)
        EXPECT_EQ(static_cast<CUiBCurve&>(*static_cast<CUiExtrude&>(*s).profile).vertices[7], 2.0);
    }
  }
  ResetModellerScale();
}

// An identity matrix leaves every object exactly as it was, a translation only keeps the weights
// of a rational curve.
TEST(ApiNeutralTransforms, IdentityLeavesEveryObjectUntouched) {
  // With the inch scale on, a value converted to part units and back could change in its last bit.
  // The exact comparisons below therefore need the identity to leave the stored numbers alone.
  SetModellerScale(true);
  trMatrix identity;
  for (auto& c : Curves()) {
    std::vector<Item> before, after;
    Collect(*c, before);
    TransformUiCurve(*c, identity);
    Collect(*c, after);
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(after[i].v.x, before[i].v.x);
      EXPECT_EQ(after[i].v.y, before[i].v.y);
      EXPECT_EQ(after[i].v.z, before[i].v.z);
    }
  }
  for (auto& s : Surfaces()) {
    std::vector<Item> before, after;
    Collect(*s, before);
    TransformUiSurface(*s, identity);
    Collect(*s, after);
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(after[i].v.x, before[i].v.x);
      EXPECT_EQ(after[i].v.y, before[i].v.y);
      EXPECT_EQ(after[i].v.z, before[i].v.z);
    }
  }
  auto rational = BCurve(4);
  trMatrix move;
  TranslationMatrix(move, {10, 0, 0});
  ClassifyMatrix(move);
  TransformUiCurve(*rational, move);
  // Ten inches are 0.254 metres. The vertex has weight 0.5 and still moves by the full amount,
  // because the coordinates are stored without the weight multiplied in; weighted ones would move
  // by 0.127.
  EXPECT_NEAR(rational->vertices[0], 0.1 + 0.254, 1e-12);
  EXPECT_EQ(rational->vertices[3], 0.5);
  EXPECT_EQ(rational->vertices[7], 2.0);
  ResetModellerScale();
}

// ---- Regions, loops and frames --------------------------------------------------------------------

class ApiRegions : public shapetest::ShapeGeoTest {
 protected:
  // Joins each corner to the next, and the remainder by 4 leads the last edge from corner 3 back
  // to corner 0, so the shape closes. The ASSERT ends this helper only, not the test that called
  // it.
  static void AddSquare(CPathRgn& r, double x0, double y0, double x1, double y1) {
    const TPt3d c[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    r.begin_shape(true, true);
    for (int k = 0; k < 4; ++k) r.add(MakeLineFeature(c[k], c[(k + 1) % 4]));
    ASSERT_TRUE(r.end_shape());
  }
  static CBox3d BoxOf(CPathRgn& r) {
    CBox3d b;
    EXPECT_TRUE(r.path()->bbox_2d(b));
    return b;
  }
};

// The unit square (1, 1)-(2, 2) scaled by 3 along the parameters that are lengths.
TEST_F(ApiRegions, RegionScalingFollowsTheSurfaceKind) {
  // su and sv are the factors expected along the region's x and y. make builds the surface when
  // its case runs.
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CUiSurface>()> make;
    double su, sv;
  };
  auto extrude = [](std::unique_ptr<CUiCurve> profile) {
    auto e = std::make_unique<CUiExtrude>();
    e->profile = std::move(profile);
    return e;
  };
  auto spun = [](std::unique_ptr<CUiCurve> profile) {
    auto s = std::make_unique<CUiSpun>();
    s->profile = std::move(profile);
    return s;
  };
  // Along x an extruded or spun surface follows its profile, so a line, measured in length, scales
  // and a B-curve parameter does not. The second parameter scales as a length on the plane, the
  // cone and the extruded line and B-curve, and stays for the angle of a spun surface. The
  // extruded ellipse is expected to keep both. For the extruded B-curve, x stays 1 to 2 and y
  // becomes 3 to 6.
  const Case cases[] = {
      {"plane", [] { return std::make_unique<CUiPlane>(); }, 3, 3},
      {"cone", [] { return std::make_unique<CUiCone>(); }, 1, 3},
      {"sphere", [] { return std::make_unique<CUiSphere>(); }, 1, 1},
      {"extruded line", [&] { return extrude(std::make_unique<CUiLine>()); }, 3, 3},
      {"extruded B-curve", [&] { return extrude(BCurve(3)); }, 1, 3},
      {"extruded ellipse", [&] { return extrude(std::make_unique<CUiEllipse>()); }, 1, 1},
      {"spun line", [&] { return spun(std::make_unique<CUiLine>()); }, 3, 1},
      {"spun B-curve", [&] { return spun(BCurve(3)); }, 1, 1},
  };
  for (const Case& c : cases) {
    // Scaling changes the region in place, so each case starts with a new one.
    CPathRgn r(1, 0);
    AddSquare(r, 1, 1, 2, 2);
    ScaleRegionToSurfaceParams(r, *c.make(), 3);
    const CBox3d b = BoxOf(r);
    // The square begins at 1 and not at 0, so its lower corner shows that the scaling is taken
    // from the origin: a factor of 3 moves it to 3.
    EXPECT_NEAR(b.min.x, c.su, 1e-12) << c.name;
    EXPECT_NEAR(b.max.x, 2 * c.su, 1e-12) << c.name;
    EXPECT_NEAR(b.min.y, c.sv, 1e-12) << c.name;
    EXPECT_NEAR(b.max.y, 2 * c.sv, 1e-12) << c.name;
  }
}

// One loop per shape, one curve per element, each curve starting where the one before ended.
TEST_F(ApiRegions, EveryShapeBecomesAChainedSplineLoop) {
  CPathRgn r(1, 0);
  AddSquare(r, 0, 0, 2, 2);
  // A triangle inside the square, with a different number of edges so that the two loops can be
  // told apart.
  r.begin_shape(true, false);
  const TPt3d t[3] = {{0.5, 0.5, 0}, {1.5, 0.5, 0}, {1, 1.5, 0}};
  for (int k = 0; k < 3; ++k) r.add(MakeLineFeature(t[k], t[(k + 1) % 3]));
  ASSERT_TRUE(r.end_shape());
  std::vector<SBiSplineLoop2> loops;
  ASSERT_EQ(RegionToSplineLoops(r, loops), 2);
  ASSERT_EQ(loops.size(), 2u);
  ASSERT_EQ(loops[0].curves.size(), 4u);
  ASSERT_EQ(loops[1].curves.size(), 3u);
  for (const SBiSplineLoop2& loop : loops) {
    for (size_t i = 0; i < loop.curves.size(); ++i) {
      const SBiSplineCurve& c = loop.curves[i];
      // Checked before the controls are used below, where the last one is found from this count.
      ASSERT_GE(c.n_controls, 2);
      if (i == 0) continue;
      const SBiSplineCurve& p = loop.curves[i - 1];
      // Each control takes four doubles, so with two controls the last begins at index 4. A
      // clamped curve starts and ends on its outer controls, which is why comparing them compares
      // the curve ends.
      const double* end = p.controls + 4 * (p.n_controls - 1);
      EXPECT_EQ(c.controls[0], end[0]);
      EXPECT_EQ(c.controls[1], end[1]);
    }
  }
  EXPECT_EQ(loops[1].curves[0].controls[0], 0.5);
  CPathRgn empty(1, 0);
  // Filled beforehand so that the empty region is seen to clear the loops of an earlier call.
  loops.resize(3);
  EXPECT_EQ(RegionToSplineLoops(empty, loops), 0);
  EXPECT_TRUE(loops.empty());
}

TEST(ApiFrames, OrthonormalizeRefDirCompletesTheFrame) {
  TPt3d ref{1, 1, 0.5}, perp{9, 9, 9};
  // Taking away the part of ref along the axis, 0.5 in z, leaves (1, 1, 0), which has length
  // sqrt(2) and becomes (h, h, 0). The third direction is the axis crossed with it, (-h, h, 0), so
  // the frame is right-handed.
  ASSERT_EQ(OrthonormalizeRefDir({0, 0, 1}, ref, perp), 0);
  const double h = std::sqrt(0.5);
  ExpectPt(ref, {h, h, 0}, 1e-12);
  ExpectPt(perp, {-h, h, 0}, 1e-12);
  // Along the axis, against it, or zero: nothing is left once the axis part is removed, so there
  // is no direction to normalize.
  for (TPt3d bad : {TPt3d{0, 0, 3}, TPt3d{0, 0, -1}, TPt3d{0, 0, 0}}) {
    // The reference direction is both input and output, so the call gets a copy, and the zero
    // tolerance below demands that both arguments keep their exact values.
    TPt3d r = bad, p{9, 9, 9};
    EXPECT_EQ(OrthonormalizeRefDir({0, 0, 1}, r, p), -2);
    ExpectPt(r, bad, 0);
    ExpectPt(p, {9, 9, 9}, 0);
  }
}

TEST(ApiFrames, ModellerToPartFactorIsTheInverseScale) {
  SetModellerScale(true);
  // The modeller works in metres, so one metre is about 39.37 inches or 1000 millimetres.
  EXPECT_NEAR(ModellerToPartFactor(), 1 / 0.0254, 1e-9);
  SetModellerScale(false);
  EXPECT_NEAR(ModellerToPartFactor(), 1000, 1e-9);
  ResetModellerScale();
  // After the reset the factor is exactly 1, so lengths pass unconverted until a scale is set
  // again.
  EXPECT_EQ(ModellerToPartFactor(), 1);
}

}  // namespace
