// The outline a body sweeps when spun about an axis, read back as (a, r) in the half-plane of
// the axis and compared with the section worked out from each body's own dimensions: the
// rectangle of a cylinder or of a block about its own axis, the half disc of a sphere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "solids/bi/body_interface.h"
#include "solids/bi/neutral.h"
#include "solids/tests/build/occt_solids_fixture.h"
#include "solids/tests/table/table_fixture.h"

namespace {

struct AR {
  double a, r;
};

struct Outline {
  std::vector<std::vector<AR>> loops;  // by chain number, in order
  bool ends_meet = true;               // each edge starts where the one before it ended
};

// The edge list as (a, r) points; the half-plane is checked to lie on the side of view x spin.
Outline Read(const CUiEdge* e, const CBiPoint& P, const CBiVector& V, const CBiVector& W) {
  Outline o;
  int chain = -1;
  CBiPoint last;
  for (; e; e = e->next.get()) {
    const auto* l = dynamic_cast<const CUiLine*>(e->curve.get());
    EXPECT_NE(l, nullptr);
    if (!l) continue;
    if (e->chain != chain) {
      o.loops.emplace_back();
      chain = e->chain;
    } else if (std::hypot(l->origin.x - last.x, l->origin.y - last.y, l->origin.z - last.z) > 1e-12) {
      o.ends_meet = false;
    }
    const CBiPoint p = l->origin;
    const double dx = p.x - P.x, dy = p.y - P.y, dz = p.z - P.z;
    const double a = dx * V.x + dy * V.y + dz * V.z;
    const double r = dx * W.x + dy * W.y + dz * W.z;
    // Off the half-plane the point would leave a component across W and V.
    const double off = std::hypot(dx - a * V.x - r * W.x, dy - a * V.y - r * W.y, dz - a * V.z - r * W.z);
    EXPECT_LT(off, 1e-9);
    o.loops.back().push_back({a, r});
    last = l->origin + l->vector;
  }
  return o;
}

double Area(const std::vector<AR>& loop) {
  double s = 0;
  for (size_t i = 0; i < loop.size(); ++i) {
    const AR& p = loop[i];
    const AR& q = loop[(i + 1) % loop.size()];
    s += p.a * q.r - q.a * p.r;
  }
  return std::fabs(0.5 * s);
}

double DistToRectBoundary(const AR& p, double a0, double a1, double r0, double r1) {
  const double da = std::max({a0 - p.a, 0.0, p.a - a1}), dr = std::max({r0 - p.r, 0.0, p.r - r1});
  if (da > 0 || dr > 0) return std::hypot(da, dr);
  return std::min({p.a - a0, a1 - p.a, p.r - r0, r1 - p.r});
}

// One loop tracing the rectangle a0..a1 by r0..r1: every point on its boundary, each corner
// reached, and the area of the rectangle.
void ExpectRectangle(const Outline& o, double a0, double a1, double r1, double tol, double r0 = 0) {
  ASSERT_EQ(o.loops.size(), 1u);
  EXPECT_TRUE(o.ends_meet);
  const auto& loop = o.loops[0];
  for (const AR& p : loop) EXPECT_LE(DistToRectBoundary(p, a0, a1, r0, r1), tol) << p.a << ", " << p.r;
  for (const AR& c : {AR{a0, r0}, AR{a1, r0}, AR{a1, r1}, AR{a0, r1}}) {
    double best = 1e300;
    for (const AR& p : loop) best = std::min(best, std::hypot(p.a - c.a, p.r - c.r));
    EXPECT_LE(best, tol) << "corner " << c.a << ", " << c.r;
  }
  EXPECT_NEAR(Area(loop), (a1 - a0) * (r1 - r0), 2 * (a1 - a0 + r1 - r0) * tol);
}

double DistToPolygonBoundary(const AR& p, const std::vector<AR>& poly) {
  double best = 1e300;
  for (size_t i = 0; i < poly.size(); ++i) {
    const AR &u = poly[i], &v = poly[(i + 1) % poly.size()];
    const double da = v.a - u.a, dr = v.r - u.r, l2 = da * da + dr * dr;
    const double t = l2 > 0 ? std::clamp(((p.a - u.a) * da + (p.r - u.r) * dr) / l2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(p.a - u.a - t * da, p.r - u.r - t * dr));
  }
  return best;
}

// One loop tracing the polygon: every point on its boundary, each of its corners reached, and its
// area, all within the tolerance.
void ExpectPolygon(const Outline& o, const std::vector<AR>& poly, double tol) {
  ASSERT_EQ(o.loops.size(), 1u);
  EXPECT_TRUE(o.ends_meet);
  const auto& loop = o.loops[0];
  for (const AR& p : loop) EXPECT_LE(DistToPolygonBoundary(p, poly), tol) << p.a << ", " << p.r;
  double perimeter = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const AR &c = poly[i], &d = poly[(i + 1) % poly.size()];
    perimeter += std::hypot(d.a - c.a, d.r - c.r);
    double best = 1e300;
    for (const AR& p : loop) best = std::min(best, std::hypot(p.a - c.a, p.r - c.r));
    EXPECT_LE(best, tol) << "corner " << c.a << ", " << c.r;
  }
  EXPECT_NEAR(Area(loop), Area(poly), perimeter * tol);
}

CBiVector Cross(const CBiVector& a, const CBiVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct Call {
  CBiPoint P;
  CBiUnitVector V, view;
};

Outline Spin(CBiId body, const Call& c, int algorithm = 0) {
  std::unique_ptr<CUiEdge> edges;
  EXPECT_EQ(BiMakeSpunOutline(body, c.P, c.V, c.view, &edges, algorithm), 0) << BiError();
  const CBiVector W = Cross(c.view, c.V);
  return Read(edges.get(), c.P, c.V, W);
}

using solidtest::OcctSolidsTest;
using solidtest::SolidTableTest;

class SpunOutlineKit : public SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    BiFacetToleranceDefault(1e-4);
  }
};

// A block about its own long axis sweeps the rectangle out to its half diagonal; about an
// axis along x and seen from any side, and for every algorithm number, the same.
TEST_F(SpunOutlineKit, BlockAboutItsOwnAxisGivesTheRectangleToItsHalfDiagonal) {
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {0.02, 0.04, 0.06});
  ASSERT_NE(block, 0u);
  const double tol = 2.5e-5;
  struct Case {
    Call call;
    double a0, a1, r1;
    int algorithm;
  } cases[] = {
      {{{0.01, 0.02, 0}, CBiUnitVector(0, 0, 1), CBiUnitVector(1, 0, 0)}, 0, 0.06, std::hypot(0.01, 0.02), 0},
      {{{0.01, 0.02, 0.03}, CBiUnitVector(0, 0, -1), CBiUnitVector(0, 1, 0)}, -0.03, 0.03, std::hypot(0.01, 0.02), 5},
      {{{0, 0.02, 0.03}, CBiUnitVector(1, 0, 0), CBiUnitVector(0, 0, 1)}, 0, 0.02, std::hypot(0.02, 0.03), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.algorithm);
    ExpectRectangle(Spin(block, c.call, c.algorithm), c.a0, c.a1, c.r1, tol);
  }
}

// A sphere about an axis through its centre: a half disc, its arc on the sphere's radius. Its
// facets' images are thin slivers lying almost on one another, the hard case of the union.
TEST_F(SpunOutlineKit, SphereAboutItsCentreGivesAHalfDisc) {
  const double R = 0.01, tol = 2.5e-5;
  const CBiPoint c{0.003, -0.002, 0.005};
  const CBiId sphere = BiPrimitiveSphere(c, R);
  ASSERT_NE(sphere, 0u);
  const Outline o = Spin(sphere, {c, CBiUnitVector(0, 1, 0), CBiUnitVector(0, 0, 1)});
  ASSERT_EQ(o.loops.size(), 1u);
  const auto& loop = o.loops[0];
  double rmax = 0;
  for (const AR& p : loop) {
    // On the arc or on the axis between the poles.
    const double arc = std::fabs(std::hypot(p.a, p.r) - R);
    const double axis = std::fabs(p.r) + std::max(0.0, std::fabs(p.a) - R);
    EXPECT_LE(std::min(arc, axis), tol) << p.a << ", " << p.r;
    rmax = std::max(rmax, p.r);
  }
  EXPECT_NEAR(rmax, R, tol);
  EXPECT_NEAR(Area(loop), M_PI * R * R / 2, M_PI * R * tol * 2);
}

TEST_F(SpunOutlineKit, BadArgumentsAreRefusedAndLeaveNoList) {
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {0.02, 0.04, 0.06});
  struct Case {
    CBiId body;
    CBiUnitVector V, view;
    int algorithm;
  } cases[] = {
      {block, CBiUnitVector(0, 0, 1), CBiUnitVector(1, 0, 0), 6},
      {block, CBiUnitVector(0, 0, 1), CBiUnitVector(1, 0, 0), -1},
      {block, CBiUnitVector(0, 0, 1), CBiUnitVector(0, 0, 1), 0},  // view along the axis
      {CBiId(uint64_t(block) + 999), CBiUnitVector(0, 0, 1), CBiUnitVector(1, 0, 0), 0},
  };
  for (const Case& c : cases) {
    auto edges = std::make_unique<CUiEdge>(7);
    EXPECT_NE(BiMakeSpunOutline(c.body, {0, 0, 0}, c.V, c.view, &edges, c.algorithm), 0);
    EXPECT_EQ(edges, nullptr);
  }
}

class SpunOutlineOcct : public OcctSolidsTest {};

// The cylinder of radius 1 from z 0 to 2 about its own axis: the rectangle from the axis to
// radius 1 and from 0 to 2, within the facet tolerance.
TEST_F(SpunOutlineOcct, CylinderAboutItsAxisIsOneRectangle) {
  BiFacetToleranceDefault(1e-3);
  const CBiId cyl = Cylinder(0, 0, 1, 0, 2);
  ASSERT_NE(cyl, 0u) << BiError();
  const Outline o = Spin(cyl, {{0, 0, 0}, CBiUnitVector(0, 0, 1), CBiUnitVector(0, -1, 0)});
  ExpectRectangle(o, 0, 2, 1, 1e-3);
}

// A block's faces come as two long facets each. About its own axis it sweeps the rectangle out to
// its half diagonal; about an axis beside it, parallel to its edges, the band from its nearest
// face (the foot of the axis's perpendicular lies on it) to its farthest edge, whatever side it
// is seen from.
TEST_F(SpunOutlineOcct, BlockAboutAnAxisAlongItsEdgesIsOneRectangle) {
  const double ft = 1e-4;
  BiFacetToleranceDefault(ft);
  const CBiId block = BiPrimitiveBlock({0.01, -0.01, 0}, {0.03, 0.01, 0.02});
  ASSERT_NE(block, 0u) << BiError();
  struct Case {
    const char* name;
    Call call;
    double a0, a1, r0, r1;
  } cases[] = {
      {"its own axis", {{0.02, 0, 0}, CBiUnitVector(0, 0, 1), CBiUnitVector(0, 1, 0)}, 0, 0.02, 0, std::hypot(0.01, 0.01)},
      {"beside it, seen from below", {{0, 0, 0.02}, CBiUnitVector(0, 0, -1), CBiUnitVector(1, 0, 0)}, 0, 0.02, 0.01,
       std::hypot(0.03, 0.01)},
      {"beside it along y", {{0, 0.005, 0.01}, CBiUnitVector(0, 1, 0), CBiUnitVector(0, 0, 1)}, -0.015, 0.005, 0.01,
       std::hypot(0.03, 0.01)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRectangle(Spin(block, c.call), c.a0, c.a1, c.r1, ft, c.r0);
  }
}

// A shaft of radius 20 mm with two grooves, a cone down to radius 12 mm and a bore of radius 6 mm
// through it, revolved about z: its section is its half profile, the bore left open (the gap
// between the bore and the axis reaches past both ends), its cone's facets long thin images.
TEST_F(SpunOutlineOcct, TurnedPartAboutItsAxisIsItsHalfProfile) {
  const double ft = 2e-4;
  BiFacetToleranceDefault(ft);
  const double p[][2] = {{0.006, 0},     {0.020, 0},     {0.020, 0.020}, {0.017, 0.020}, {0.017, 0.025},
                         {0.020, 0.025}, {0.020, 0.045}, {0.016, 0.045}, {0.016, 0.050}, {0.020, 0.050},
                         {0.020, 0.065}, {0.012, 0.085}, {0.012, 0.100}, {0.006, 0.100}};
  const size_t n = std::size(p);
  ASSERT_EQ(BiShapeListBegin(), 0);
  ASSERT_EQ(BiShapeBegin(), 0);
  for (size_t i = 0; i < n; ++i)
    ASSERT_EQ(BiShapeEdgeLine({p[i][0], 0, p[i][1]}, {p[(i + 1) % n][0], 0, p[(i + 1) % n][1]}), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId shaft = BiShapeRevolve({0, 0, 0}, CBiUnitVector(0, 0, 1), 2 * M_PI);
  ASSERT_NE(shaft, 0u) << BiError();
  std::vector<AR> profile;
  for (const auto& q : p) profile.push_back({q[1], q[0]});
  ExpectPolygon(Spin(shaft, {{0, 0, 0}, CBiUnitVector(0, 0, 1), CBiUnitVector(0, 1, 0)}), profile, ft);
}

// A block 60 x 40 x 30 mm with a pocket 30 x 20 x 10 mm from its top and a hole of radius 5 mm
// across it along y. About x through its middle it sweeps the rectangle to its half diagonal;
// about the hole's own axis the band from the hole to the farthest edge; about z through the
// pocket's middle the axis runs through metal below the hole and between hole and pocket, so
// the hole's gap is enclosed and filled, while in the pocket the outline keeps off the axis by
// the pocket's half width.
TEST_F(SpunOutlineOcct, MilledBlockAboutThreeAxes) {
  const double ft = 1e-4;
  BiFacetToleranceDefault(ft);
  CBiId block = BiPrimitiveBlock({0, 0, 0}, {0.06, 0.04, 0.03});
  const CBiId pocket = BiPrimitiveBlock({0.015, 0.01, 0.02}, {0.045, 0.03, 0.031});
  block = BiBoolean(block, pocket, kBiSubtraction);
  ASSERT_NE(block, 0u) << BiError();
  ASSERT_EQ(BiShapeListBegin(), 0);
  ASSERT_EQ(BiShapeBegin(), 0);
  ASSERT_EQ(BiShapeEdgeEllipse({0.03, -0.001, 0.01}, CBiUnitVector(0, 1, 0), CBiVector(0.005, 0, 0), 1, 0, 2 * M_PI), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId hole = BiShapeExtrude(1, CBiVector(0, 0.042, 0), 0, 1);
  ASSERT_NE(hole, 0u) << BiError();
  block = BiBoolean(block, hole, kBiSubtraction);
  ASSERT_NE(block, 0u) << BiError();
  const double R = std::hypot(0.03, 0.02);
  const struct {
    const char* name;
    Call call;
    std::vector<AR> section;
  } cases[] = {
      {"about x through its middle", {{0, 0.02, 0.015}, CBiUnitVector(1, 0, 0), CBiUnitVector(0, 0, 1)},
       {{0, 0}, {0.06, 0}, {0.06, std::hypot(0.02, 0.015)}, {0, std::hypot(0.02, 0.015)}}},
      {"about the hole's axis", {{0.03, 0, 0.01}, CBiUnitVector(0, 1, 0), CBiUnitVector(0, 0, 1)},
       {{0, 0.005}, {0.04, 0.005}, {0.04, R}, {0, R}}},
      {"about z through the pocket", {{0.03, 0.02, 0}, CBiUnitVector(0, 0, 1), CBiUnitVector(1, 0, 0)},
       {{0, 0}, {0.02, 0}, {0.02, 0.01}, {0.03, 0.01}, {0.03, R}, {0, R}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPolygon(Spin(block, c.call), c.section, ft);
  }
}

// A double cone, its two sides meeting at a rim of radius 10 mm and reaching the axis only at
// their tips 20 mm apart: the section is the whole triangle, the axis closing what the sides'
// images leave open along it.
TEST_F(SpunOutlineOcct, DoubleConeAboutItsAxisIsItsTriangle) {
  const double ft = 1e-4;
  BiFacetToleranceDefault(ft);
  const double p[][2] = {{0, 0}, {0.01, 0.01}, {0, 0.02}};
  ASSERT_EQ(BiShapeListBegin(), 0);
  ASSERT_EQ(BiShapeBegin(), 0);
  for (size_t i = 0; i < 3; ++i)
    ASSERT_EQ(BiShapeEdgeLine({p[i][0], 0, p[i][1]}, {p[(i + 1) % 3][0], 0, p[(i + 1) % 3][1]}), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId cone = BiShapeRevolve({0, 0, 0}, CBiUnitVector(0, 0, 1), 2 * M_PI);
  ASSERT_NE(cone, 0u) << BiError();
  ExpectPolygon(Spin(cone, {{0, 0, 0}, CBiUnitVector(0, 0, 1), CBiUnitVector(0, 1, 0)}), {{0, 0}, {0.02, 0}, {0.01, 0.01}},
                ft);
}

}  // namespace
