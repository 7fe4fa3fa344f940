// The kernel's vector, plane, segment, arc and key helpers over tables of cases whose answers are
// worked out by hand (or, for rotations, by a quaternion product), degenerate inputs included:
// zero and tiny vectors, zero-length segments, collinear points, full-circle arcs.
#include "toolpaths/nckernel/geometry_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/tests/nckernel/inch_kernel_fixture.h"

namespace {

using P3 = std::array<double, 3>;
constexpr double kPi = 3.14159265358979323846;

// Inch tolerances for every case; the unit setting is put back afterwards.
class KernelGeometry : public InchKernelTest {};

void ExpectNear(const P3& got, const P3& want, double tol, const char* what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[size_t(i)], want[size_t(i)], tol) << what << " [" << i << "]";
}

TEST_F(KernelGeometry, NormalisationOfOrdinaryTinyAndZeroVectors) {
  struct Case {
    P3 v, unit;
    bool checked;
  } cases[] = {{{0, 0, 0}, {1, 0, 0}, false},          {{1e-12, 0, 0}, {1, 0, 0}, false},
               {{0, -3e-15, 4e-15}, {0, -0.6, 0.8}, false}, {{3, 4, 0}, {0.6, 0.8, 0}, true},
               {{2e-9, 0, 0}, {1, 0, 0}, true},          {{0, 0, -7}, {0, 0, -1}, true}};
  for (const Case& c : cases) {
    P3 out{9, 9, 9};
    NC_Vec_Normalize(c.v.data(), out.data());
    ExpectNear(out, c.unit, 1e-15, "Normalize");
    P3 same = c.v;  // the output may be the input
    EXPECT_EQ(NC_Vec_NormalizeChecked(same.data(), same.data()), c.checked) << c.v[0] << " " << c.v[1];
    ExpectNear(same, c.unit, 1e-15, "NormalizeChecked");
    P3 xy{9, 9, 7};
    EXPECT_EQ(NC_Vec_NormalizeXY(c.v.data(), xy.data()), c.checked);
    EXPECT_EQ(xy[2], 7);  // z untouched
    EXPECT_NEAR(xy[0], c.unit[0], 1e-15);
    EXPECT_NEAR(xy[1], c.unit[1], 1e-15);
  }
  // Metric tolerances move the limit: 2e-8 is short of 2.54e-8.
  SetPartUnits(false);
  NC_SetTolerances();
  P3 out{};
  const P3 v{2e-8, 0, 0};
  EXPECT_FALSE(NC_Vec_NormalizeChecked(v.data(), out.data()));
  ExpectNear(out, {1, 0, 0}, 1e-15, "metric");
}

TEST_F(KernelGeometry, SnappingClearsSmallComponents) {
  struct Case {
    P3 v, want;
  } cases[] = {{{0.0005, 0, 1}, {0, 0, 1}}, {{3, 4, -0.0009}, {0.6, 0.8, 0}}, {{10, 0, 0}, {1, 0, 0}},
               {{0.0001, 0.0002, 0.0003}, {1, 0, 0}}};
  for (const Case& c : cases) {
    P3 v = c.v;
    NC_Vec_Snap(v.data());
    ExpectNear(v, c.want, 1e-15, "Snap");
  }
  P3 v{0.2, 0.3, 5};
  NC_Vec_SnapTol(v.data(), 0.25, 4);  // 0.2 dropped, 5 becomes 1
  ExpectNear(v, {0, 0.3 / std::hypot(0.3, 1), 1 / std::hypot(0.3, 1)}, 1e-15, "SnapTol");
}

TEST_F(KernelGeometry, AnglesAreNeverNaN) {
  const double above = 1.0000000000000002;  // a dot product a rounding step above 1
  struct Case {
    P3 u, v;
    double angle;
  } cases[] = {{{1, 0, 0}, {-1, 0, 0}, kPi}, {{0, 0, 1}, {0, 0, 1}, 0},        {{1, 0, 0}, {0, 1, 0}, kPi / 2},
               {{1, 0, 0}, {above, 0, 0}, 0}, {{1, 0, 0}, {-above, 0, 0}, kPi}, {{1, 0, 0}, {0.5, std::sqrt(0.75), 0}, kPi / 3}};
  for (const Case& c : cases) {
    const double a = NC_Vec_Angle(c.u.data(), c.v.data());
    EXPECT_FALSE(std::isnan(a));
    EXPECT_NEAR(a, c.angle, 1e-12) << c.v[0];
    EXPECT_EQ(NC_Vec_AngleOf(c.u.data(), c.v.data()), a);
  }
}

// The rotation checked against the quaternion product q v q*.
TEST_F(KernelGeometry, RotationAgreesWithTheQuaternionProduct) {
  struct Case {
    P3 k, v;
    double angle;
  } cases[] = {{{0, 0, 1}, {1, 0, 0}, kPi / 2}, {{1, 0, 0}, {0, 1, 2}, 0.3}, {{0.6, 0, 0.8}, {1, 2, 3}, -2.1},
               {{0, 1, 0}, {0, 5, 0}, 1.0}};
  for (const Case& c : cases) {
    P3 out{};
    NC_Vec_Rotate(out.data(), c.k.data(), c.v.data(), c.angle);
    const double w = std::cos(c.angle / 2), s = std::sin(c.angle / 2);
    const double qx = c.k[0] * s, qy = c.k[1] * s, qz = c.k[2] * s;
    const double x = c.v[0], y = c.v[1], z = c.v[2];
    // t = 2 q x v; v' = v + w t + q x t
    const double tx = 2 * (qy * z - qz * y), ty = 2 * (qz * x - qx * z), tz = 2 * (qx * y - qy * x);
    const P3 want{x + w * tx + (qy * tz - qz * ty), y + w * ty + (qz * tx - qx * tz), z + w * tz + (qx * ty - qy * tx)};
    ExpectNear(out, want, 1e-12, "Rotate");
  }
}

TEST_F(KernelGeometry, BasicsAndMidpoint) {
  const P3 a{1, 2, 3}, b{-4, 0.5, 2};
  P3 out{};
  NC_Vec_Add(a.data(), b.data(), out.data());
  ExpectNear(out, {-3, 2.5, 5}, 0, "Add");
  NC_Vec_Sub(a.data(), b.data(), out.data());
  ExpectNear(out, {5, 1.5, 1}, 0, "Sub");
  NC_Vec_Scale(-2, a.data(), out.data());
  ExpectNear(out, {-2, -4, -6}, 0, "Scale");
  NC_Vec_Cross(a.data(), b.data(), out.data());
  ExpectNear(out, {2.5, -14, 8.5}, 1e-15, "Cross");
  NC_Vec_CrossTo(out.data(), b.data(), a.data());
  ExpectNear(out, {-2.5, 14, -8.5}, 1e-15, "CrossTo");
  NC_Point_Mid(out.data(), a.data(), b.data());
  ExpectNear(out, {-1.5, 1.25, 2.5}, 0, "Mid");
}

TEST_F(KernelGeometry, PlanesThroughPointsAndProjections) {
  struct Case {
    P3 p0, p1, p2, n;
    double offset;
    bool ok;
  } cases[] = {{{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {0, 0, 1}, 5, true},
               {{0, 0, 5}, {0, 1, 5}, {1, 0, 5}, {0, 0, -1}, -5, true},
               {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1 / std::sqrt(3), 1 / std::sqrt(3), 1 / std::sqrt(3)}, 1 / std::sqrt(3), true},
               {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {1, 0, 0}, 0, false},  // collinear: the zero vector's answer
               {{3, 3, 3}, {3, 3, 3}, {3, 3, 3}, {1, 0, 0}, 3, false}};
  for (const Case& c : cases) {
    P3 n{};
    double offset = -1;
    EXPECT_EQ(NC_Plane_Normal(c.p0.data(), c.p1.data(), c.p2.data(), n.data(), &offset), c.ok);
    ExpectNear(n, c.n, 1e-15, "Plane_Normal");
    EXPECT_NEAR(offset, c.offset, 1e-15);
  }
  const P3 n{0, 0, 1}, down{0, 0, -1}, along{1, 0, 0}, p{2, 3, 9};
  P3 out{7, 7, 7};
  ASSERT_TRUE(NC_Plane_Project(n.data(), 4, down.data(), p.data(), out.data()));
  ExpectNear(out, {2, 3, 4}, 1e-15, "Project");
  EXPECT_FALSE(NC_Plane_Project(n.data(), 4, along.data(), p.data(), out.data()));
  ExpectNear(out, {2, 3, 4}, 0, "unchanged");
  const P3 slant{1, 0, 1};  // along (1, 0, 1) onto z = 4 from z = 9: five back in x
  ASSERT_TRUE(NC_Plane_Project(n.data(), 4, slant.data(), p.data(), out.data()));
  ExpectNear(out, {-3, 3, 4}, 1e-15, "Project slant");
}

TEST_F(KernelGeometry, FeetAndDistancesOnLinesAndSegments) {
  const P3 a{0, 0, 0}, b{10, 0, 0};
  struct Case {
    P3 p;
    int32_t clamp;
    P3 foot;
    double distance;
  } cases[] = {{{4, 3, 0}, 0, {4, 0, 0}, 3}, {{-2, 0, 4}, 0, {0, 0, 0}, std::hypot(2, 4)},
               {{-2, 0, 4}, 1, {-2, 0, 0}, 4}, {{13, 4, 0}, 0, {10, 0, 0}, 5},
               {{13, 4, 0}, 1, {13, 0, 0}, 4}};
  for (const Case& c : cases) {
    P3 foot{};
    EXPECT_NEAR(NC_Line_Distance(c.clamp, c.p.data(), a.data(), b.data(), foot.data()), c.distance, 1e-12);
    ExpectNear(foot, c.foot, 1e-12, "Line_Foot");
  }
  P3 foot{};
  const P3 p{3, 4, 0};
  EXPECT_NEAR(NC_Line_Distance(0, p.data(), a.data(), a.data(), foot.data()), 5, 1e-15);  // zero length: A
  ExpectNear(foot, a, 0, "zero-length");

  struct NearCase {
    P3 p;
    double x;
    bool near;
    double distance;
    P3 foot;
  } nears[] = {{{5, 2, 0}, 0, true, 2, {5, 0, 0}},       {{-1, 1, 0}, 2, true, std::sqrt(2), {0, 0, 0}},
               {{-3, 1, 0}, 2, false, 99999999.0, {}}, {{11.5, 0, 2}, 2, true, std::hypot(1.5, 2), {10, 0, 0}},
               {{12.5, 0, 0}, 2, false, 99999999.0, {}}};
  for (const NearCase& c : nears) {
    double d = -1;
    P3 f{};
    EXPECT_EQ(NC_Segment_Near(a.data(), b.data(), c.p.data(), c.x, &d, f.data()), c.near) << c.p[0];
    EXPECT_NEAR(d, c.distance, 1e-12);
    if (c.near) ExpectNear(f, c.foot, 1e-12, "Segment_Near");
  }
  const P3 q{1, 1, 2};  // a zero-length segment: the foot is its midpoint, any point is near
  double d = -1;
  ASSERT_TRUE(NC_Segment_Near(q.data(), q.data(), p.data(), 0, &d, foot.data()));
  ExpectNear(foot, q, 0, "midpoint");
  EXPECT_NEAR(d, std::sqrt(4 + 9 + 4), 1e-12);
}

TEST_F(KernelGeometry, NearerOffsetsOfASegmentAndAPlane) {
  const P3 a{0, 0, 0}, b{10, 0, 0};
  P3 out{};
  const P3 p{5, 0, 0};  // on the segment: both offsets at distance 2, the left one on the tie
  EXPECT_NEAR(NC_Segment_NearerOffset(p.data(), 2, a.data(), b.data(), out.data()), 2, 1e-12);
  ExpectNear(out, {5, 2, 0}, 1e-12, "tie");
  const P3 below{5, -1, 0};  // the offsets are at y 1 and y -3
  EXPECT_NEAR(NC_Segment_NearerOffset(below.data(), 2, a.data(), b.data(), out.data()), 1, 1e-12);
  ExpectNear(out, {5, 1, 0}, 1e-12, "nearer");

  const P3 pt{1, 2, 3}, up{0, 0, 1}, downN{0, 0, -1};
  EXPECT_NEAR(NC_Plane_NearerOffset(pt.data(), 0.5, up.data(), 7, out.data()), 4, 1e-15);
  ExpectNear(out, {1.5, 2, 7}, 0, "horizontal");
  EXPECT_NEAR(NC_Plane_NearerOffset(pt.data(), 0.5, downN.data(), 7, out.data()), 10, 1e-15);
  ExpectNear(out, {1.5, 2, -7}, 0, "horizontal, facing down");
  // The plane z = x (normal (-1, 0, 1)/sqrt 2, offset 0): from (0, 0, 5) the offsets along x are
  // (1, 0, 5) and (-1, 0, 5), on the same side; straight down they meet it 4 and 6 below.
  const double r = 1 / std::sqrt(2.0);
  const P3 tilt{-r, 0, r}, above{0, 0, 5};
  EXPECT_NEAR(NC_Plane_NearerOffset(above.data(), 1, tilt.data(), 0, out.data()), 4, 1e-12);
  ExpectNear(out, {1, 0, 1}, 1e-12, "tilted");
  const P3 onPlane{0, 0, 0};  // the two offsets lie on either side of the plane
  EXPECT_EQ(NC_Plane_NearerOffset(onPlane.data(), 1, tilt.data(), 0.1, out.data()), -1);
}

TEST_F(KernelGeometry, ShortOfStep) {
  const P3 p0{0, 0, 0}, d{1, 0, 0};
  struct Case {
    P3 p;
    double a;
    bool shortOf;
  } cases[] = {{{3, 0, 9}, 5, true}, {{6, 0, 0}, 5, false}, {{5, 0, 0}, 5, false}, {{-3, 0, 0}, 5, false}};
  for (const Case& c : cases) EXPECT_EQ(NC_Point_ShortOfStep(p0.data(), c.a, c.p.data(), d.data()), c.shortOf) << c.p[0];
}

TEST_F(KernelGeometry, CrossingTestsInXY) {
  struct Case {
    P3 a1, a2, b1, b2;
    double t;
    bool crosses, crossesB;
  } cases[] = {
      {{0, 0, 0}, {2, 2, 0}, {0, 2, 5}, {2, 0, -5}, 0, true, true},    // an X, whatever the heights
      {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {3, 1, 0}, 0, false, false},   // meeting at an end point
      {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}, 0, false, false},   // a T: the end on the other
      {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, 0, false, false},   // parallel
      {{0, 0, 0}, {2, 0, 0}, {3, -1, 0}, {3, 1, 0}, 0, false, false},  // would cross beyond the end
      {{1, 1, 0}, {1, 1, 0}, {0, 2, 0}, {2, 0, 0}, 0, false, false},   // a zero-length segment
      {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}, 0.5, true, false},  // a tolerance above zero lets the T count
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NC_Segment_Crosses2(c.a1.data(), c.a2.data(), c.b1.data(), c.b2.data(), c.t), c.crosses)
        << c.b1[0] << "," << c.b1[1];
    EXPECT_EQ(NC_Segment_Crosses2b(c.a1.data(), c.a2.data(), c.b1.data(), c.b2.data(), c.t), c.crossesB)
        << c.b1[0] << "," << c.b1[1];
  }
  // The straddle tests on their own: unit distances for the normalised form, raw cross products
  // for the other (a segment of length 4 scales them by 4).
  const P3 p1{0, 0, 0}, p2{4, 0, 0}, q1{9, 1, 0}, q2{9, -2, 0};
  EXPECT_TRUE(NC_Segment_Straddles2(p1.data(), p2.data(), q1.data(), q2.data(), 0));
  EXPECT_FALSE(NC_Segment_Straddles2(p1.data(), p2.data(), q1.data(), q2.data(), -2));   // s1 s2 = -2
  EXPECT_TRUE(NC_Segment_Straddles2(p1.data(), p2.data(), q1.data(), q2.data(), -1.9));
  EXPECT_TRUE(NC_Segment_StraddlesB(p1.data(), p2.data(), q1.data(), q2.data(), 31.9));  // c1 c2 = -32
  EXPECT_FALSE(NC_Segment_StraddlesB(p1.data(), p2.data(), q1.data(), q2.data(), 32));
}

TEST_F(KernelGeometry, SideOfALineAndTouchingSegments) {
  const P3 a{4, 0, 0}, b{0, 0, 0};
  struct Case {
    P3 q1, q2;
    double t;
    int32_t side;
  } cases[] = {{{1, 1, 0}, {2, -1, 0}, 0.1, 1}, {{1, 1, 0}, {2, 3, 0}, 0.1, 0}, {{1, 0, 0}, {2, -1, 0}, 0.1, 0},
               {{1, 0.05, 0}, {2, -1, 0}, 0.1, 2}, {{1, 1, 0}, {2, -0.05, 0}, 0.1, 2}};
  for (const Case& c : cases) EXPECT_EQ(NC_Segment_Side2(a.data(), b.data(), c.q1.data(), c.q2.data(), c.t), c.side) << c.q1[1];
  EXPECT_EQ(NC_Segment_Side2(a.data(), a.data(), cases[0].q1.data(), cases[0].q2.data(), 0.1), 2);  // no line

  const P3 a1{0, 0, 0}, a2{5, 0, 0}, same1{5, 0.01, 0}, same2{0, 0, 0.01}, lifted1{0, 0, 3}, lifted2{5, 0, 3};
  EXPECT_TRUE(NC_Segments_Touch(a1.data(), a2.data(), same1.data(), same2.data(), 0.02));  // reversed
  EXPECT_FALSE(NC_Segments_Touch(a1.data(), a2.data(), same1.data(), same2.data(), 0.005));
  EXPECT_FALSE(NC_Segments_Touch(a1.data(), a2.data(), lifted1.data(), lifted2.data(), 0.02));
  EXPECT_TRUE(NC_Segments_Touch2(a1.data(), a2.data(), lifted1.data(), lifted2.data(), 0.02));
  EXPECT_TRUE(NC_Segments_TouchAny(2, a1.data(), a2.data(), lifted1.data(), lifted2.data(), 0.02));
  EXPECT_FALSE(NC_Segments_TouchAny(3, a1.data(), a2.data(), lifted1.data(), lifted2.data(), 0.02));
}

TEST_F(KernelGeometry, TurnSideTriangleAndRanges) {
  const P3 p1{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0};
  struct Case {
    P3 p2, d1, d2;
    int32_t side;
  } cases[] = {{{1, 0, 0}, x, x, 0}, {{0.001, 0, 0}, x, y, 3}, {{0, 0, 1}, x, y, 1}, {{0, 0, -1}, x, y, 2},
               {{1, 1, 0}, x, y, 1}};  // a step in the plane of the two directions: side 1
  for (const Case& c : cases) EXPECT_EQ(NC_Dir_TurnSide(p1.data(), c.p2.data(), c.d1.data(), c.d2.data(), 0.01), c.side);

  const P3 a{0, 0, 0}, b{4, 0, 0}, c{0, 4, 0};
  struct TriCase {
    P3 p;
    double t;
    bool inside;
  } tris[] = {{{1, 1, 0}, 0.1, true}, {{1, 0.05, 0}, 0.1, false}, {{3, 3, 0}, 0, false}, {{1, 1, 7}, 0.1, true}};
  for (const TriCase& k : tris) {
    EXPECT_EQ(NC_Tri_Contains(a.data(), b.data(), c.data(), k.p.data(), k.t), k.inside) << k.p[0] << "," << k.p[1];
    EXPECT_EQ(NC_Tri_Contains(a.data(), c.data(), b.data(), k.p.data(), k.t), k.inside) << "clockwise";
  }
  EXPECT_TRUE(NC_Range_Contains(5, 1, 4.9, 0));
  EXPECT_FALSE(NC_Range_Contains(5, 1, 5, 0));
  EXPECT_TRUE(NC_Range_Contains(5, 1, 5, 0.01));
  EXPECT_FALSE(NC_Range_Contains(5, 1, 0.9, 0.1));
  const P3 lo{9, 1, 0}, hi{-9, 3, 0};
  EXPECT_TRUE(NC_Range_ContainsY(lo.data(), hi.data(), 2, 0));
  EXPECT_FALSE(NC_Range_ContainsY(lo.data(), hi.data(), 4, 0.5));
}

TEST_F(KernelGeometry, PositionsOnLines) {
  const P3 s{0, 0, 0}, e{10, 1, 0}, back{10, 1, 0}, to{0, 0, 0};
  struct Case {
    P3 p;
    double a, b;
    int32_t code, reversed;
  } cases[] = {{{5, 0.5, 0}, 0, 0, 0, 0},   {{0, 0, 0}, 0, 0, 2, 3},  {{10, 1, 0}, 0, 0, 3, 2},
               {{-1, 0, 0}, 0, 0, 1, 1},   {{-1, 0, 0}, 2, 0, 0, 1}, {{11, 0, 0}, 0, 2, 0, 1},
               {{11, 0, 0}, 2, 0, 1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(NC_Line_Locate(s.data(), e.data(), c.a, c.b, c.p.data()), c.code) << c.p[0];
    EXPECT_EQ(NC_Line_Locate(back.data(), to.data(), c.a, c.b, c.p.data()), c.reversed) << c.p[0] << " reversed";
  }
  const P3 vs{0, 0, 0}, ve{0.1, 10, 0}, onY{0.05, 10, 0};  // steep: the y axis decides
  EXPECT_EQ(NC_Line_Locate(vs.data(), ve.data(), 0, 0, onY.data()), 3);
}

TEST_F(KernelGeometry, PositionsOnArcsFollowTheDirectionOfTravel) {
  const P3 c{0, 0, 0}, east{1, 0, 0}, north{0, 1, 0}, ne{std::sqrt(0.5), std::sqrt(0.5), 0}, south{0, -1, 0};
  struct Case {
    const P3 *start, *end;
    int32_t sense;
    P3 p;
    int32_t code;
  } cases[] = {
      {&east, &north, 1, east, 2},   {&east, &north, 1, north, 3},   {&east, &north, 1, ne, 0},
      {&east, &north, 1, south, 1},  {&east, &north, 1, c, 1},       {&north, &east, -1, north, 2},
      {&north, &east, -1, east, 3},  {&north, &east, -1, ne, 0},     {&north, &east, -1, south, 1},
      {&east, &east, 1, north, 0},   {&east, &east, 1, east, 2},     {&east, &east, -1, south, 0},
  };
  for (const Case& k : cases)
    EXPECT_EQ(NC_Arc_Locate(c.data(), k.start->data(), k.end->data(), k.sense, 0, 0, k.p.data()), k.code)
        << k.sense << " at " << k.p[0] << "," << k.p[1];
  // An arc across the negative x axis (170 to 190 degrees, counter-clockwise): its middle is inside.
  const double r170 = 170 * kPi / 180;
  const P3 s{std::cos(r170), std::sin(r170), 0}, e{std::cos(r170), -std::sin(r170), 0}, west{-1, 0, 0};
  EXPECT_EQ(NC_Arc_Locate(c.data(), s.data(), e.data(), 1, 0, 0, west.data()), 0);
  EXPECT_EQ(NC_Arc_Locate(c.data(), e.data(), s.data(), -1, 0, 0, west.data()), 0);
  EXPECT_EQ(NC_Arc_Locate(c.data(), s.data(), e.data(), 1, 0, 0, east.data()), 1);
  // Extension in angle: 0.2 rad past the end of the quarter arc is off, and with b = 0.25 it is
  // taken as the end.
  const P3 past{std::cos(kPi / 2 + 0.2), std::sin(kPi / 2 + 0.2), 0};
  EXPECT_EQ(NC_Arc_Locate(c.data(), east.data(), north.data(), 1, 0, 0, past.data()), 1);
  EXPECT_EQ(NC_Arc_Locate(c.data(), east.data(), north.data(), 1, 0, 0.25, past.data()), 3);
  // The extension before the lower end: 0.2 rad before the start of the counter-clockwise quarter
  // is off, and with a = 0.25 it is the start; the same point is 0.2 rad past the end of the
  // clockwise quarter from north to east, whose after-end extension is b.
  const P3 before{std::cos(-0.2), std::sin(-0.2), 0};
  EXPECT_EQ(NC_Arc_Locate(c.data(), east.data(), north.data(), 1, 0, 0, before.data()), 1);
  EXPECT_EQ(NC_Arc_Locate(c.data(), east.data(), north.data(), 1, 0.25, 0, before.data()), 2);
  EXPECT_EQ(NC_Arc_Locate(c.data(), east.data(), north.data(), 1, 0.15, 0, before.data()), 1);
  EXPECT_EQ(NC_Arc_Locate(c.data(), north.data(), east.data(), -1, 0, 0.25, before.data()), 3);
  EXPECT_EQ(NC_Arc_Locate(c.data(), north.data(), east.data(), -1, 0.25, 0, before.data()), 1);
}

TEST_F(KernelGeometry, NormalsTurningHorizontalAlongAnEdge) {
  const double r = std::sqrt(0.5);
  const P3 a{0, 0, 0}, b{2, 0, 0}, up{r, 0, r}, down{r, 0, -r}, flat{0, 1, 0}, q{0.5, 0, 0};
  P3 n{}, pt{};
  ASSERT_TRUE(NC_Normal_AtRatio(a.data(), up.data(), b.data(), down.data(), q.data(), 0.001, n.data()));
  ExpectNear(n, {1 / std::sqrt(1.25), 0, 0.5 / std::sqrt(1.25)}, 1e-15, "AtRatio");  // a quarter of the way
  ASSERT_TRUE(NC_Normal_AtRatio(a.data(), up.data(), a.data(), down.data(), q.data(), 0.001, n.data()));
  ExpectNear(n, {1, 0, 0}, 1e-15, "AtRatio on a point: halfway");

  ASSERT_TRUE(NC_Normal_Horizontal(up.data(), down.data(), n.data()));
  ExpectNear(n, {1, 0, 0}, 1e-15, "Horizontal");
  EXPECT_FALSE(NC_Normal_Horizontal(up.data(), up.data(), n.data()));
  ASSERT_TRUE(NC_Normal_Horizontal(flat.data(), down.data(), n.data()));
  ExpectNear(n, {0, 1, 0}, 0, "the flat one");

  // The silhouette lies where the normal interpolated along the edge has no z.
  const P3 steep{1 / std::sqrt(10.0), 0, 3 / std::sqrt(10.0)};
  ASSERT_TRUE(NC_Silhouette_OnEdge(a.data(), steep.data(), b.data(), down.data(), pt.data(), n.data()));
  const double g = pt[0] / 2;
  EXPECT_NEAR(steep[2] + g * (down[2] - steep[2]), 0, 1e-15);
  EXPECT_EQ(pt[1], 0);
  ExpectNear(n, {1, 0, 0}, 1e-15, "Silhouette normal");
  EXPECT_FALSE(NC_Silhouette_OnEdge(a.data(), down.data(), b.data(), down.data(), pt.data(), n.data()));
  ASSERT_TRUE(NC_Silhouette_OnEdge(a.data(), flat.data(), b.data(), down.data(), pt.data(), n.data()));
  ExpectNear(pt, a, 0, "at A");

  P3 oa{}, ona{}, ob{}, onb{};
  ASSERT_TRUE(NC_Segment_UpperPart(a.data(), down.data(), b.data(), up.data(), oa.data(), ona.data(), ob.data(), onb.data()));
  ExpectNear(oa, {1, 0, 0}, 1e-15, "clipped A");
  ExpectNear(ona, {1, 0, 0}, 1e-15, "clipped normal");
  ExpectNear(ob, b, 0, "B kept");
  ExpectNear(onb, up, 0, "B normal kept");
  EXPECT_FALSE(NC_Segment_UpperPart(a.data(), down.data(), b.data(), down.data(), oa.data(), ona.data(), ob.data(), onb.data()));
  ExpectNear(oa, a, 0, "copies");
  ASSERT_TRUE(NC_Segment_UpperPart(a.data(), up.data(), b.data(), up.data(), oa.data(), ona.data(), ob.data(), onb.data()));
  ExpectNear(ob, b, 0, "all up");

  P3 oma{}, omb{};
  ASSERT_TRUE(NC_Segment_UpperPart2(a.data(), down.data(), up.data(), b.data(), up.data(), up.data(), 0.001, oa.data(),
                                    ona.data(), oma.data(), ob.data(), onb.data(), omb.data()));
  ExpectNear(oa, {1, 0, 0}, 1e-15, "UpperPart2 A");
  ExpectNear(ona, {1, 0, 0}, 1e-15, "UpperPart2 n");
  ExpectNear(oma, up, 1e-15, "UpperPart2 m interpolated");
  EXPECT_FALSE(NC_Segment_UpperPart2(a.data(), down.data(), down.data(), b.data(), down.data(), down.data(), 0.001,
                                     oa.data(), ona.data(), oma.data(), ob.data(), onb.data(), omb.data()));

  // A ridge: the normals lean towards each other and cross the vertical halfway.
  const P3 left{-r, 0, r};
  ASSERT_TRUE(NC_Normal_CrossPoint(a.data(), up.data(), b.data(), left.data(), pt.data(), n.data()));
  ExpectNear(pt, {1, 0, 0}, 1e-15, "CrossPoint");
  ExpectNear(n, {0, 0, 1}, 1e-15, "CrossPoint normal");
  EXPECT_FALSE(NC_Normal_CrossPoint(a.data(), down.data(), b.data(), left.data(), pt.data(), n.data()));
  EXPECT_FALSE(NC_Normal_CrossPoint(a.data(), up.data(), b.data(), up.data(), pt.data(), n.data()));
}

TEST_F(KernelGeometry, SegmentsCutAtALevel) {
  const P3 nz{0, 0, 1}, nx{1, 0, 0};
  struct Case {
    P3 a, b;
    double z;
    bool accepted;
    P3 point;
  } cases[] = {
      {{0, 0, 0}, {4, 0, 1}, 0, false, {}},            // A at z, B above: refused
      {{0, 0, 0}, {4, 0, -1}, 0, true, {0, 0, 0}},     // A at z, B below: accepted at A
      {{0, 0, -1}, {4, 0, 3}, 0, true, {1, 0, 0}},     // crossing a quarter of the way
      {{0, 0, 1}, {4, 0, 3}, 0, false, {}},            // both above
      {{0, 0, -1}, {4, 0, 0}, 0, true, {4, 0, 0}},     // B at z, A below
      {{0, 0, 1}, {4, 0, 0}, 0, false, {}},            // B at z, A above
      {{0, 0, 2}, {4, 0, 2}, 2, false, {}},            // lying in the level
      {{0, 0, -1e-12}, {4, 0, 3e-12}, 0, true, {1, 0, 0}},  // tiny heights keep their ratio
  };
  for (const Case& c : cases) {
    P3 pt{9, 9, 9}, n{};
    EXPECT_EQ(NC_Segment_AtZ(c.a.data(), c.b.data(), nz.data(), nx.data(), c.z, pt.data(), n.data()), c.accepted)
        << c.a[2] << " " << c.b[2];
    if (!c.accepted) continue;
    ExpectNear(pt, c.point, 1e-12, "AtZ point");
    EXPECT_EQ(pt[2], c.z);
    const double t = c.point[0] / 4;
    ExpectNear(n, {t / std::hypot(t, 1 - t), 0, (1 - t) / std::hypot(t, 1 - t)}, 1e-12, "AtZ normal");
  }
}

TEST_F(KernelGeometry, SegmentsAgainstCylindersAndSpheres) {
  const P3 e{0, 0, 0};
  struct Case {
    P3 s, p;
    bool hits;
  } cyl[] = {{{-5, 0, 1}, {5, 0, 1}, true},    {{-5, 0, -1}, {5, 0, -1}, false},  // below the centre
             {{-5, 2, 1}, {5, 2, 1}, false},   {{0, 0.5, 5}, {0, 0.5, -5}, false},  // vertical: no XY run
             {{-5, 0, 1}, {-3, 0, 1}, false}};  // ends before the cylinder
  for (const Case& c : cyl) EXPECT_EQ(NC_Segment_HitsCylinder(c.s.data(), c.p.data(), e.data(), 1, 0), c.hits) << c.s[1] << c.s[2];
  struct SphereCase {
    P3 c, a, b;
    bool hits;
  } sph[] = {{{-5, 0, 0}, {5, 0, 0}, {0, 0, 0}, true},   {{-5, 0, 0}, {5, 0, 0}, {0, 3, 0}, false},
             {{-5, 0, 0}, {-5, 0, 0}, {0, 0, 0}, false}, {{-5, 0, 0}, {-3, 0, 0}, {0, 0, 0}, false},
             {{0, 0, 0}, {5, 0, 0}, {0, 0, 0}, true}};  // starting inside
  for (const SphereCase& c : sph) EXPECT_EQ(NC_Segment_HitsSphere(c.c.data(), c.a.data(), c.b.data(), 1, 0), c.hits) << c.b[1];
  // The radius less the tolerance: 1.5 - 0.6 is short of 1 from the axis.
  const P3 s{-5, 1, 1}, p{5, 1, 1};
  EXPECT_TRUE(NC_Segment_HitsCylinder(s.data(), p.data(), e.data(), 1.5, 0));
  EXPECT_FALSE(NC_Segment_HitsCylinder(s.data(), p.data(), e.data(), 1.5, 0.6));
}

TEST_F(KernelGeometry, KeyRangesInSortedKeys) {
  const NC_ChainKey keys[] = {{7, 1}, {8, 2}, {9, 2.05}, {10, 3}};
  struct Case {
    double value, t;
    bool found;
    int32_t first, last;
  } cases[] = {{2.02, 0.05, true, 1, 2}, {0.5, 0.1, false, -1, -1}, {1.5, 0.1, false, -1, -1},
               {3.04, 0.05, true, 3, 3}, {2, 5, true, 0, 3},        {0.96, 0.05, true, 0, 0},
               {3.2, 0.1, false, -1, -1}};
  for (const Case& c : cases) {
    int32_t first = 5, last = 5;
    EXPECT_EQ(NC_ChainKey_FindRange(keys, 4, c.value, c.t, &first, &last), c.found) << c.value;
    EXPECT_EQ(first, c.first) << c.value;
    EXPECT_EQ(last, c.last) << c.value;
  }
  int32_t first = 5, last = 5;
  EXPECT_FALSE(NC_ChainKey_FindRange(keys, 0, 1, 1, &first, &last));
  EXPECT_EQ(first, -1);
}

}  // namespace

namespace {

TEST_F(KernelGeometry, AngleBetweenNormalsFollowsTheSignOfTheirDotProduct) {
  const double s = std::sqrt(0.5);
  struct Case {
    P3 a, b;
    double angle;
  } cases[] = {{{0, 0, 1}, {0, 0, 1}, 0},          {{0, 0, 1}, {1, 0, 0}, kPi / 2},
               {{0, 0, 1}, {0, 0, -1}, kPi},       {{0, 0, 1}, {s, 0, s}, kPi / 4},
               {{0, 0, 1}, {-s, 0, -s}, 3 * kPi / 4}, {{1, 0, 0}, {1 + 1e-15, 0, 0}, 0}};
  for (const Case& c : cases) {
    const double got = AngleBetween(c.a.data(), c.b.data());
    EXPECT_FALSE(std::isnan(got));
    EXPECT_NEAR(got, c.angle, 1e-7) << c.b[0] << " " << c.b[2];
  }
}

TEST_F(KernelGeometry, DistanceToLineOfADriveSegment) {
  const P3 a{1, 1, 0}, b{1, 1, 4};  // a vertical line
  struct Case {
    P3 p;
    int32_t unclamped;
    P3 foot;
    double distance;
  } cases[] = {{{4, 5, 2}, 1, {1, 1, 2}, 5},  {{4, 5, 9}, 1, {1, 1, 9}, 5},
               {{4, 5, 9}, 0, {1, 1, 4}, std::hypot(5, 5)}, {{1, 1, -3}, 0, {1, 1, 0}, 3},
               {{1, 1, -3}, 1, {1, 1, -3}, 0}};
  for (const Case& c : cases) {
    P3 foot{};
    EXPECT_NEAR(DistanceToLine(c.unclamped, c.p.data(), a.data(), b.data(), foot.data()), c.distance, 1e-12);
    ExpectNear(foot, c.foot, 1e-12, "DistanceToLine");
  }
  // Ends nearer than 1e-9 measure from the start; 1e-8 apart they still make a line.
  const P3 p{1, 4, 7}, nearA{1, 1, 5e-10}, apart{1, 1, 1e-8};
  P3 foot{};
  EXPECT_NEAR(DistanceToLine(1, p.data(), a.data(), nearA.data(), foot.data()), std::hypot(3, 7), 1e-12);
  ExpectNear(foot, a, 0, "coincident ends");
  EXPECT_NEAR(DistanceToLine(1, p.data(), a.data(), apart.data(), foot.data()), 3, 1e-9);
}

}  // namespace
