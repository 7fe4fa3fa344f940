// Shape lists swept into bodies by the real modeller. Outside oracles: OpenCASCADE's own
// BRepCheck_Analyzer (CBiBody::check) and closed-form volumes (prism = area x height, the
// solid of revolution by Pappus, the frustum h / 3 (A1 + A2 + sqrt(A1 A2)) of a drafted one).
#include <cmath>

#include "solids/tests/bi/bi_fixture.h"

namespace {

void Polygon(std::initializer_list<CBiPoint> pts) {
  ASSERT_EQ(BiShapeBegin(), 0);
  const std::vector<CBiPoint> p(pts);
  for (size_t i = 0; i < p.size(); ++i) ASSERT_EQ(BiShapeEdgeLine(p[i], p[(i + 1) % p.size()]), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
}
void Circle(const CBiPoint& c, double r) {
  ASSERT_EQ(BiShapeBegin(), 0);
  ASSERT_EQ(BiShapeEdgeEllipse(c, CBiUnitVector(0, 0, 1), CBiVector(r, 0, 0), 1, 0, 2 * M_PI), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
}
double Volume(CBiId b) {
  double area = 0, volume = 0;
  EXPECT_EQ(CBiBody(b).mass_props(1e-7, &area, &volume, nullptr, nullptr), 0);
  return volume;
}

class OcctShapeLists : public BiTest<OcctImpl> {};

TEST_F(OcctShapeLists, AUnitSquareAboveThePlaneExtrudesIntoABlockOfVolumeTwo) {
  ASSERT_EQ(BiShapeListBegin(), 0);
  Polygon({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId b = BiShapeExtrude(1, CBiVector(0, 0, 2), 0, 1);
  ASSERT_NE(b, 0u) << BiError();
  EXPECT_EQ(CBiBody(b).check(), 0);
  EXPECT_NEAR(Volume(b), 2.0, 1e-9);
  const CBiBBox box = CBiBody(b).precise_bbox();
  EXPECT_NEAR(box.minpnt.z, 1, 1e-7);
  EXPECT_NEAR(box.maxpnt.z, 3, 1e-7);
}

TEST_F(OcctShapeLists, ACircleInsideASquareBecomesAHole) {
  ASSERT_EQ(BiShapeListBegin(), 0);
  Polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
  Circle({2, 2, 0}, 1);
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId b = BiShapeExtrude(2, CBiVector(0, 0, 0.5), 0, 1);
  ASSERT_NE(b, 0u) << BiError();
  EXPECT_EQ(CBiBody(b).check(), 0);
  EXPECT_NEAR(Volume(b), (16 - M_PI) * 0.5, 1e-6);
}

TEST_F(OcctShapeLists, AClockwiseSquareExtrudesAsWell) {
  ASSERT_EQ(BiShapeListBegin(), 0);
  Polygon({{0, 0, 0}, {0, 2, 0}, {3, 2, 0}, {3, 0, 0}});
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId b = BiShapeExtrude(1, CBiVector(0, 0, 1), 0, 1);
  ASSERT_NE(b, 0u) << BiError();
  EXPECT_EQ(CBiBody(b).check(), 0);
  EXPECT_NEAR(Volume(b), 6.0, 1e-9);
}

TEST_F(OcctShapeLists, AHalfDiscAboutItsStraightEdgeRevolvesIntoASphere) {
  const double r = 0.5;
  ASSERT_EQ(BiShapeListBegin(), 0);
  ASSERT_EQ(BiShapeBegin(), 0);
  // The half disc above the x axis: its diameter on the axis, its arc from (r, 0) to (-r, 0).
  ASSERT_EQ(BiShapeEdgeLine({-r, 0, 0}, {r, 0, 0}), 0);
  ASSERT_EQ(BiShapeEdgeEllipse({0, 0, 0}, CBiUnitVector(0, 0, 1), CBiVector(r, 0, 0), 1, 0, M_PI), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId b = BiShapeRevolve({0, 0, 0}, CBiUnitVector(1, 0, 0), 2 * M_PI);
  ASSERT_NE(b, 0u) << BiError();
  EXPECT_EQ(CBiBody(b).check(), 0);
  EXPECT_NEAR(Volume(b), 4.0 / 3.0 * M_PI * r * r * r, 1e-6);
}

TEST_F(OcctShapeLists, ASquareRevolvedAQuarterTurnFollowsPappus) {
  // A unit square from x 2 to 3 turned 90 degrees about the y axis: area 1, centroid at
  // radius 2.5, so the volume is 2.5 x pi / 2.
  ASSERT_EQ(BiShapeListBegin(), 0);
  Polygon({{2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0}});
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId b = BiShapeRevolve({0, 0, 0}, CBiUnitVector(0, 1, 0), M_PI / 2);
  ASSERT_NE(b, 0u) << BiError();
  EXPECT_EQ(CBiBody(b).check(), 0);
  EXPECT_NEAR(Volume(b), 2.5 * M_PI / 2, 1e-6);
}

TEST_F(OcctShapeLists, CallsOutOfOrderAndBadArgumentsAreRefused) {
  // Failures are told through BiError, as for every call of the interface.
  BiShapeBegin();  // no list open
  EXPECT_EQ(BiError(), EBi_Error_);
  BiShapeListBegin();
  BiShapeEdgeLine({0, 0, 0}, {1, 0, 0});  // no shape open
  EXPECT_EQ(BiError(), EBi_Error_);
  BiShapeBegin();
  BiShapeEdgeEllipse({0, 0, 0}, CBiUnitVector(0, 0, 1), CBiVector(1, 0, 0), 1.5, 0, 1);
  EXPECT_EQ(BiError(), kBiErrBadArgument);  // a ratio above 1
  BiShapeEnd();
  ASSERT_EQ(BiShapeListEnd(), 0);
  EXPECT_EQ(BiShapeExtrude(1, CBiVector(0, 0, 1), 0, 1), 0u);  // the list is empty
  ASSERT_EQ(BiShapeListBegin(), 0);
  Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  ASSERT_EQ(BiShapeListEnd(), 0);
  EXPECT_EQ(BiShapeExtrude(1, CBiVector(0, 0, 0), 0, 1), 0u);
  EXPECT_EQ(BiError(), kBiErrBadArgument);
  EXPECT_EQ(BiShapeRevolve({0, 0, 0}, CBiUnitVector(1, 0, 0), 0), 0u);
  EXPECT_NE(BiShapeExtrude(1, CBiVector(0, 0, 1), 0, 1), 0u);  // the list is still there
}

// The frustum between two similar sections of areas a1 and a2, h apart.
double Frustum(double a1, double a2, double h) { return h / 3 * (a1 + a2 + std::sqrt(a1 * a2)); }

TEST_F(OcctShapeLists, ADraftedExtrusionIsTheFrustumOfItsProfile) {
  // A positive draft leans every side into the material along the sweep: a square's side
  // shrinks by 2 h tan(a), a disc's radius by h tan(a), a hole's radius grows by h tan(a); a
  // negative draft does the opposite.
  struct Case {
    const char* what;
    int profile;  // 0 square of side 2 at the origin, 1 disc of radius 1, 2 square of 4 holed by 1
    double height, degrees;
  };
  for (const Case& c : {Case{"square, 10 degrees", 0, 1, 10}, Case{"square, -15 degrees", 0, 0.5, -15},
                        Case{"disc, 5 degrees", 1, 2, 5}, Case{"square with a hole, 8 degrees", 2, 1.5, 8},
                        Case{"square swept downwards, 10 degrees", 0, -1, 10}}) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(BiShapeListBegin(), 0);
    if (c.profile == 1) {
      Circle({0, 0, 0}, 1);
    } else {
      const double a = c.profile == 0 ? 2 : 4;
      Polygon({{0, 0, 0}, {a, 0, 0}, {a, a, 0}, {0, a, 0}});
      if (c.profile == 2) Circle({2, 2, 0}, 1);
    }
    ASSERT_EQ(BiShapeListEnd(), 0);
    const double a = c.degrees * M_PI / 180, h = std::fabs(c.height), t = h * std::tan(a);
    const CBiId b = BiShapeExtrude(c.profile == 2 ? 2 : 1, CBiVector(0, 0, c.height), a, 1);
    ASSERT_NE(b, 0u) << BiError();
    EXPECT_EQ(CBiBody(b).check(), 0);
    double want = 0;
    if (c.profile == 0) want = Frustum(4, (2 - 2 * t) * (2 - 2 * t), h);
    if (c.profile == 1) want = Frustum(M_PI, M_PI * (1 - t) * (1 - t), h);
    if (c.profile == 2)
      want = Frustum(16, (4 - 2 * t) * (4 - 2 * t), h) - Frustum(M_PI, M_PI * (1 + t) * (1 + t), h);
    EXPECT_NEAR(Volume(b), want, 1e-6 * want);
    // The far end is the smaller (or larger) section, at the sweep's distance.
    const CBiBBox box = CBiBody(b).precise_bbox();
    EXPECT_NEAR(box.maxpnt.z - box.minpnt.z, h, 1e-7);
    const double wide = c.profile == 1 ? 2 : c.profile == 0 ? 2 : 4;
    EXPECT_NEAR(box.maxpnt.x - box.minpnt.x, wide + (a < 0 ? 2 * -t : 0), 1e-6);
  }
}

TEST_F(OcctShapeLists, ADraftLeansTangentSidesTogether) {
  // A slot: two straight sides of 2 joined by half circles of radius 1, every join tangent. Its
  // sections shrink by t = z tan(a) all round, so the area at height z is 4 (1 - t) + pi (1 - t)^2
  // and the volume its integral over the height.
  ASSERT_EQ(BiShapeListBegin(), 0);
  ASSERT_EQ(BiShapeBegin(), 0);
  ASSERT_EQ(BiShapeEdgeLine({0, 0, 0}, {2, 0, 0}), 0);
  ASSERT_EQ(BiShapeEdgeEllipse({2, 1, 0}, CBiUnitVector(0, 0, 1), CBiVector(0, -1, 0), 1, 0, M_PI), 0);
  ASSERT_EQ(BiShapeEdgeLine({2, 2, 0}, {0, 2, 0}), 0);
  ASSERT_EQ(BiShapeEdgeEllipse({0, 1, 0}, CBiUnitVector(0, 0, 1), CBiVector(0, 1, 0), 1, 0, M_PI), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
  ASSERT_EQ(BiShapeListEnd(), 0);
  const double h = 1.2, k = std::tan(12 * M_PI / 180);
  const CBiId b = BiShapeExtrude(1, CBiVector(0, 0, h), 12 * M_PI / 180, 1);
  ASSERT_NE(b, 0u) << BiError();
  EXPECT_EQ(CBiBody(b).check(), 0);
  const double want = 4 * (h - k * h * h / 2) + M_PI * (h - k * h * h + k * k * h * h * h / 3);
  EXPECT_NEAR(Volume(b), want, 1e-6 * want);
}

// The circle of radius r about c as one rational quadratic spline edge, counter-clockwise.
void SplineCircle(const CBiPoint& c, double r) {
  const double q = std::sqrt(0.5);
  const double ux[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, uy[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
  double x[9], y[9], z[9], w[9];
  for (int i = 0; i < 9; ++i) {
    x[i] = c.x + r * ux[i], y[i] = c.y + r * uy[i], z[i] = c.z;
    w[i] = i % 2 ? q : 1;
  }
  double k[12] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
  ASSERT_EQ(BiShapeBegin(), 0);
  ASSERT_EQ(BiShapeEdgeSpline(2, 1, 0, 0, 9, x, y, z, w, 12, k), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
}

TEST_F(OcctShapeLists, ProfilesBoundedBySplinesAreDraftedToo) {
  // Sides on splines are not planes or cylinders; the drafted body is still the frustum: a cone's
  // for a spline circle, a square's with a widening conical hole for a spline hole.
  struct Case {
    const char* what;
    bool hole;
    double height, degrees;
  };
  for (const Case& c : {Case{"spline circle, 6 degrees", false, 2, 6},
                        Case{"spline circle, -4 degrees", false, 1, -4},
                        Case{"square with a spline hole, 7 degrees", true, 1.5, 7}}) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(BiShapeListBegin(), 0);
    if (c.hole) Polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    SplineCircle({2, 2, 0}, 1);
    ASSERT_EQ(BiShapeListEnd(), 0);
    const double a = c.degrees * M_PI / 180, h = c.height, t = h * std::tan(a);
    const CBiId b = BiShapeExtrude(c.hole ? 2 : 1, CBiVector(0, 0, h), a, 1);
    ASSERT_NE(b, 0u) << BiError();
    EXPECT_EQ(CBiBody(b).check(), 0);
    const double want =
        c.hole ? Frustum(16, (4 - 2 * t) * (4 - 2 * t), h) - Frustum(M_PI, M_PI * (1 + t) * (1 + t), h)
               : Frustum(M_PI, M_PI * (1 - t) * (1 - t), h);
    EXPECT_NEAR(Volume(b), want, 1e-6 * want);
    const CBiBBox box = CBiBody(b).precise_bbox();
    EXPECT_NEAR(box.maxpnt.z - box.minpnt.z, h, 1e-6);
  }
}

TEST_F(OcctShapeLists, ADraftThatCannotBeMadeLeavesNoBody) {
  // Open chains bound no material to lean; a draft that would close the far end before the
  // sweep's end, one of a right angle, and spline sides swept aslant of their plane cannot be
  // built. Each is refused without a body.
  struct Case {
    const char* what;
    bool open, spline, aslant;
    double height, degrees;
    int error;
  };
  for (const Case& c : {Case{"open chain", true, false, false, 1, 5, kBiErrWrongKind},
                        Case{"closes before the end", false, false, false, 1, 60, kBiErrNotDone},
                        Case{"spline circle closing before the end", false, true, false, 1, 60, kBiErrNotDone},
                        Case{"spline circle swept aslant", false, true, true, 1, 5, kBiErrNotDone},
                        Case{"right angle", false, false, false, 1, 90, kBiErrBadArgument}}) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(BiShapeListBegin(), 0);
    if (c.spline) {
      SplineCircle({0, 0, 0}, 1);
      ASSERT_EQ(BiShapeListEnd(), 0);
      const CBiVector v = c.aslant ? CBiVector(0.5, 0, c.height) : CBiVector(0, 0, c.height);
      EXPECT_EQ(BiShapeExtrude(1, v, c.degrees * M_PI / 180, 1), 0u);
      EXPECT_EQ(BiError(), c.error);
      continue;
    }
    ASSERT_EQ(BiShapeBegin(), 0);
    ASSERT_EQ(BiShapeEdgeLine({0, 0, 0}, {2, 0, 0}), 0);
    ASSERT_EQ(BiShapeEdgeLine({2, 0, 0}, {2, 2, 0}), 0);
    if (!c.open) {
      ASSERT_EQ(BiShapeEdgeLine({2, 2, 0}, {0, 2, 0}), 0);
      ASSERT_EQ(BiShapeEdgeLine({0, 2, 0}, {0, 0, 0}), 0);
    }
    ASSERT_EQ(BiShapeEnd(), 0);
    ASSERT_EQ(BiShapeListEnd(), 0);
    EXPECT_EQ(BiShapeExtrude(1, CBiVector(0, 0, c.height), c.degrees * M_PI / 180, 1), 0u);
    EXPECT_EQ(BiError(), c.error);
  }
}

class KitShapeLists : public BiTest<TestKitImpl> {};

TEST_F(KitShapeLists, TheTestKitExtrudesAParallelogramAndNothingElse) {
  // A clockwise parallelogram of area 2 x 1 swept by 3: volume 6 by area times height.
  ASSERT_EQ(BiShapeListBegin(), 0);
  Polygon({{0, 0, 1}, {0.5, 1, 1}, {2.5, 1, 1}, {2, 0, 1}});
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId b = BiShapeExtrude(1, CBiVector(0, 0, 3), 0, 1);
  ASSERT_NE(b, 0u) << BiError();
  EXPECT_EQ(CBiBody(b).check(), 0);
  EXPECT_NEAR(Volume(b), 6.0, 1e-12);
  const CBiBBox box = CBiBody(b).precise_bbox();
  EXPECT_NEAR(box.minpnt.z, 1, 1e-12);
  EXPECT_NEAR(box.maxpnt.z, 4, 1e-12);
  EXPECT_NEAR(box.maxpnt.x, 2.5, 1e-12);
  // A triangle, a drafted circle, half a circle and a revolution are beyond the kit.
  ASSERT_EQ(BiShapeListBegin(), 0);
  Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  ASSERT_EQ(BiShapeListEnd(), 0);
  EXPECT_EQ(BiShapeExtrude(1, CBiVector(0, 0, 1), 0, 1), 0u);
  EXPECT_EQ(BiError(), kBiErrNotAvailable);
  ASSERT_EQ(BiShapeListBegin(), 0);
  Circle({0, 0, 0}, 1);
  ASSERT_EQ(BiShapeListEnd(), 0);
  EXPECT_EQ(BiShapeExtrude(1, CBiVector(0, 0, 1), 0.1, 1), 0u);
  EXPECT_EQ(BiError(), kBiErrNotAvailable);
  ASSERT_EQ(BiShapeListBegin(), 0);
  ASSERT_EQ(BiShapeBegin(), 0);
  ASSERT_EQ(BiShapeEdgeEllipse({0, 0, 0}, CBiUnitVector(0, 0, 1), CBiVector(1, 0, 0), 1, 0, M_PI), 0);
  ASSERT_EQ(BiShapeEdgeLine({-1, 0, 0}, {1, 0, 0}), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
  ASSERT_EQ(BiShapeListEnd(), 0);
  EXPECT_EQ(BiShapeExtrude(1, CBiVector(0, 0, 1), 0, 1), 0u);
  EXPECT_EQ(BiError(), kBiErrNotAvailable);
  EXPECT_EQ(BiShapeRevolve({0, 0, 0}, CBiUnitVector(1, 0, 0), M_PI), 0u);
  EXPECT_EQ(BiError(), kBiErrNotAvailable);
}

// A full circle of radius 2 about (1, 1, 0) swept by 3 along -z (so the sweep runs against the
// circle's normal): volume pi r^2 h and area 2 pi r^2 + 2 pi r h by the closed forms; three
// faces (two discs and the side, surface kinds plane and cylinder), two closed edges without
// vertices; the side's facets lie on the radius and every face's facets look out of the body.
TEST_F(KitShapeLists, TheTestKitExtrudesAFullCircleIntoACylinder) {
  ASSERT_EQ(BiShapeListBegin(), 0);
  Circle({1, 1, 0}, 2);
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId b = BiShapeExtrude(1, CBiVector(0, 0, -3), 0, 1);
  ASSERT_NE(b, 0u) << BiError();
  const CBiBody body(b);
  EXPECT_EQ(body.check(), 0);
  double area = 0, volume = 0;
  ASSERT_EQ(body.mass_props(1e-9, &area, &volume, nullptr, nullptr), 0);
  EXPECT_NEAR(volume, M_PI * 4 * 3, 1e-9);
  EXPECT_NEAR(area, 2 * M_PI * 4 + 2 * M_PI * 2 * 3, 1e-6);
  const CBiBBox box = body.precise_bbox();
  EXPECT_NEAR(box.minpnt.x, -1, 1e-12);
  EXPECT_NEAR(box.maxpnt.y, 3, 1e-12);
  EXPECT_NEAR(box.minpnt.z, -3, 1e-12);
  EXPECT_NEAR(box.maxpnt.z, 0, 1e-12);
  const CBiTopology top = body.first_topology();
  EXPECT_EQ(top.n_faces(), 3);
  EXPECT_EQ(top.n_edges(), 2);
  EXPECT_EQ(top.n_vertices(), 0);
  int planes = 0, sides = 0;
  for (CBiFace f = top.first_face(); f.is(); f = f.next()) {
    const int kind = f.surf_class();
    planes += kind == 1, sides += kind == 3;
    SBiFacetStrip* strips = nullptr;
    const int count = f.polygons(&strips);
    ASSERT_GE(count, 1);
    for (int k = 0; k < count; ++k) {
      const SBiFacetStrip& s = strips[k];
      ASSERT_GE(s.n, 3);
      for (int i = 0; i + 2 < s.n; ++i) {
        auto P = [&](int j) { return CBiVector(s.points[j].x, s.points[j].y, s.points[j].z); };
        CBiVector n = (P(i + 1) - P(i)) * (P(i + 2) - P(i));
        if (i % 2) n = n * -1.0;  // a strip's odd triangles run the other way
        const CBiVector mid = (P(i) + P(i + 1) + P(i + 2)) * (1.0 / 3) - CBiVector(1, 1, -1.5);
        EXPECT_GT(n % mid, 0) << "face kind " << kind << " triangle " << i;
        if (kind == 3) EXPECT_NEAR(std::hypot(s.points[i].x - 1, s.points[i].y - 1), 2, 1e-6);
      }
    }
  }
  EXPECT_EQ(planes, 2);
  EXPECT_EQ(sides, 1);
  for (CBiEdge e = top.first_edge(); e.is(); e = e.next()) EXPECT_EQ(e.n_vertices(), 0);
}

}  // namespace
