/*
 * Tests the geometric operations on single elements: evaluation, tangents, boxes, splitting,
 * trimming, reversing, translating and mirroring. Small builders make lines and unit arcs whose
 * results can be worked out by hand, and the tests edit these in place and read back ends, centre,
 * direction or tool axes. Parameters run from 0 at the start to 1 at the end. For arcs the
 * direction flag matters as much as the points, since the same two ends describe two different
 * curves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "geometry/plane_geom.h"
#include "pathdata/elements/axis_records.h"
#include "pathdata/elements/feature.h"

namespace {

// Absolute tolerance per coordinate. Passing 0 instead demands exact equality, used where a stored
// end must come back without rounding.
constexpr double kEps = 1e-12;

void ExpectNear(const TPt3d& a, const TPt3d& b, double eps = kEps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

CFeature Line(int32_t type, TPt3d s, TPt3d e) {
  CFeature f;
  f.set_type(type);
  f.set_start(s);
  f.set_end(e);
  return f;
}

// Quarter arc about the origin, radius 1, from (1,0) to (0,1) counter-clockwise.
CFeature QuarterArc(int32_t type = kFeatCircle, int32_t dir = 1) {
  CFeature f;
  f.set_type(type);
  f.set_start({1, 0, 0});
  f.set_end({0, 1, 0});
  f.u.std_feat.feat_type.acircle.radius = 1;
  f.u.std_feat.feat_type.acircle.centre[0] = 0;
  f.u.std_feat.feat_type.acircle.centre[1] = 0;
  f.u.std_feat.feat_type.acircle.centre[2] = 0;
  f.u.std_feat.feat_type.acircle.direction = dir;
  // Clockwise from (1,0) to (0,1) would sweep 270 degrees; ending at (0,-1) keeps the arc a
  // quarter.
  if (dir == 0) f.set_end({0, -1, 0});
  return f;
}

// An arc whose start and end coincide counts as a full turn, not as an empty arc.
CFeature FullCircle() {
  CFeature f = QuarterArc();
  f.set_end({1, 0, 0});
  return f;
}

// gtest builds a new fixture for each test, so the accuracy scope begins and ends with that test.
class FeatureOps : public ::testing::Test {
  XAccuracyScope tol_{1e-6};
};

TEST_F(FeatureOps, LineEvalAndTangents) {
  CFeature l = Line(kFeatLine, {0, 0, 0}, {3, 4, 12});
  TPt3d p, t;
  // The length is sqrt(9 + 16 + 144) = 13, which gives the unit tangent in space. deriv_at works
  // in the XY plane instead: z is dropped and (3,4) is divided by 5.
  ASSERT_TRUE(l.eval(0.5, &p, &t));
  ExpectNear(p, {1.5, 2, 6});
  ExpectNear(t, {3.0 / 13, 4.0 / 13, 12.0 / 13});
  ASSERT_TRUE(l.deriv_at(0.3, t));
  ExpectNear(t, {0.6, 0.8, 0});
  CFeature zero = Line(kFeatRapid, {1, 1, 1}, {1, 1, 1});
  // With no length there is no direction: both calls report failure, and deriv_at still leaves
  // (1,0,0) in its output.
  EXPECT_FALSE(zero.eval(0.5, &p, &t));
  EXPECT_FALSE(zero.deriv_at(0.5, t));
  ExpectNear(t, {1, 0, 0});
  CFeature pt;
  pt.set_type(kFeatPoint);
  pt.set_start({2, 3, 4});
  EXPECT_FALSE(pt.tangent_at(0.5, t));
  ExpectNear(pt.point_at(0.7), {2, 3, 4});
}

TEST_F(FeatureOps, ArcEvalTangentsAndDirection) {
  CFeature ccw = QuarterArc();
  TPt3d p, t;
  ASSERT_TRUE(ccw.eval(0.5, &p, &t));
  ExpectNear(p, {std::sqrt(0.5), std::sqrt(0.5), 0});
  ExpectNear(t, {-std::sqrt(0.5), std::sqrt(0.5), 0});
  ExpectNear(ccw.point_at(1), {0, 1, 0}, 0);  // exactly the end
  // Clockwise tangents point the other way round: down at (1,0), and towards negative x at the end
  // (0,-1).
  CFeature cw = QuarterArc(kFeatArcThread, 0);
  ASSERT_TRUE(cw.tangent_at(0, t));
  ExpectNear(t, {0, -1, 0});
  ASSERT_TRUE(cw.deriv_at(1, t));
  ExpectNear(t, {-1, 0, 0});
}

TEST_F(FeatureOps, HelixTangentClimbs) {
  CFeature h = FullCircle();
  h.set_end({1, 0, 2 * M_PI});  // one turn of radius 1 rising 2 pi: 45 degrees
  TPt3d t;
  // Equal x and y at both ends still mean a full turn when z differs, so the path runs 2 pi around
  // while it rises 2 pi.
  ASSERT_TRUE(h.tangent_at(0, t));
  ExpectNear(t, {0, std::sqrt(0.5), std::sqrt(0.5)}, 1e-9);
}

TEST_F(FeatureOps, Boxes) {
  CBox3d box;
  ASSERT_TRUE(Line(kFeatLine, {3, -1, 2}, {-2, 5, 7}).bbox_3d(box));
  ExpectNear(box.max, {3, 5, 7});
  ExpectNear(box.min, {-2, -1, 2});

  // A counter-clockwise arc from (0,-1) over (1,0) to (0,1) passes one quadrant point.
  CFeature arc = QuarterArc();
  arc.set_start({0, -1, 1});
  arc.set_end({0, 1, 3});
  // Both ends have x = 0, so the maximum of 1 comes only from the quadrant point (1,0). A box made
  // from the ends alone would be too small.
  ASSERT_TRUE(arc.bbox_3d(box));
  ExpectNear(box.max, {1, 1, 3});
  ExpectNear(box.min, {0, -1, 1});
  ASSERT_TRUE(arc.bbox(box));
  ExpectNear(box.max, {1, 1, 1});  // planar: z of both corners is the start's
  ExpectNear(box.min, {0, -1, 1});

  // The clockwise arc between the same ends goes round the other side.
  arc.u.std_feat.feat_type.acircle.direction = 0;
  ASSERT_TRUE(arc.bbox(box));
  ExpectNear(box.max, {0, 1, 1});
  ExpectNear(box.min, {-1, -1, 1});

  CFeature full = FullCircle();
  // For a full circle the planar box takes its z from the centre, -4 here, although the start lies
  // at z = 0.
  full.u.std_feat.feat_type.acircle.centre[2] = -4;
  ASSERT_TRUE(full.bbox(box));
  ExpectNear(box.max, {1, 1, -4});
  ExpectNear(box.min, {-1, -1, -4});

  CBox3d planar;
  planar.max.z = 99;
  ASSERT_TRUE(Line(kFeatLine, {0, 0, 1}, {1, 1, 2}).bbox(planar));
  EXPECT_EQ(planar.max.z, 99);  // straight kinds leave z unwritten
  CFeature spline;
  spline.set_type(kFeatSpline);
  EXPECT_FALSE(spline.bbox_3d(box));
}

TEST_F(FeatureOps, SplitLineAndIjkAxes) {
  CFeature a = Line(kFeatLine, {0, 0, 0}, {2, 0, 0});
  CFeature b;
  // The element itself keeps the first part and b receives the rest. A null point means that the
  // cut is computed from the parameter.
  ASSERT_TRUE(a.split_at(0.5, nullptr, b));
  ExpectNear(a.end(), {1, 0, 0});
  ExpectNear(b.start(), {1, 0, 0});
  ExpectNear(b.end(), {2, 0, 0});

  CFeature ijk = Line(kFeatLineIJK, {0, 0, 0}, {1, 0, 0});
  PackUnitVec(ijk.u.std_feat.feat_type.anormline.start_axis, {0, 0, 1});
  PackUnitVec(ijk.u.std_feat.feat_type.anormline.end_axis, {1, 0, 0});
  // The axis halfway between z and x is a unit vector at 45 degrees; a plain average would give
  // (0.5, 0, 0.5), which is too short. Both halves must carry this same axis at the cut.
  ExpectNear(ijk.tool_axis_at(0.5), {std::sqrt(0.5), 0, std::sqrt(0.5)});
  CFeature rest;
  ASSERT_TRUE(ijk.split_at(0.5, nullptr, rest));
  ExpectNear(ijk.end_ijk(), {std::sqrt(0.5), 0, std::sqrt(0.5)});
  ExpectNear(rest.start_ijk(), {std::sqrt(0.5), 0, std::sqrt(0.5)});
  ExpectNear(rest.end_ijk(), {1, 0, 0});
}

TEST_F(FeatureOps, TrimWithoutMoveChangesNothing) {
  CFeature l = Line(kFeatLine, {0, 0, 0}, {1, 2, 3});
  // The last argument picks the end that moves: false the start, true the end. Here each is
  // trimmed to where it already lies.
  EXPECT_TRUE(l.trim_at(0, nullptr, false));
  EXPECT_TRUE(l.trim_at(1, nullptr, true));
  ExpectNear(l.start(), {0, 0, 0}, 0);
  ExpectNear(l.end(), {1, 2, 3}, 0);
}

TEST_F(FeatureOps, ArcTrimsAndDegeneration) {
  CFeature a = QuarterArc();
  CFeature b;
  ASSERT_TRUE(a.split_at(0.5, nullptr, b));
  EXPECT_EQ(+a.type, kFeatCircle);
  ExpectNear(a.end(), {std::sqrt(0.5), std::sqrt(0.5), 0});
  ExpectNear(b.start(), a.end());
  ExpectNear(b.end(), {0, 1, 0});

  CFeature open = QuarterArc();
  ASSERT_TRUE(open.trim_at(0, nullptr, true));  // end onto the start
  EXPECT_EQ(+open.type, kFeatLine);
  CFeature thread = QuarterArc(kFeatArcThread);
  ASSERT_TRUE(thread.trim_at(0, nullptr, true));
  EXPECT_EQ(+thread.type, kFeatThread);

  CFeature full = FullCircle();
  // The start moves a quarter turn on while the end stays at (1,0), leaving an open arc of 270
  // degrees that is still a circle element.
  ASSERT_TRUE(full.trim_at(0.25, nullptr, false));
  EXPECT_EQ(+full.type, kFeatCircle);
  ExpectNear(full.start(), {0, 1, 0});

  // A given point recomputes the centre from the ends and the radius.
  CFeature moved = QuarterArc();
  // The new chord from (1,0) to (-1,0) is 2 long, exactly twice the radius, so the centre can only
  // be its midpoint, the origin.
  const TPt3d p{-1, 0, 0};
  ASSERT_TRUE(moved.trim_at(1, &p, true));
  ExpectNear(moved.end(), p);
  EXPECT_NEAR(moved.u.std_feat.feat_type.acircle.centre[0], 0, 1e-9);
  EXPECT_NEAR(moved.u.std_feat.feat_type.acircle.centre[1], 0, 1e-9);
}

TEST_F(FeatureOps, DwellAndMarkerTrims) {
  CFeature d;
  MakeDwellFeature(1, 2.0, d);
  // A dwell is trimmed by its amount: 2.0 * 0.25 = 0.5. A marker has its parameter range cut
  // instead.
  ASSERT_TRUE(d.trim_at(0.25, nullptr, true));
  EXPECT_EQ(+d.u.std_feat.feat_type.adwell.amount, 0.5);
  CFeature m;
  MakeMarkerFeature("m", m);
  ASSERT_TRUE(m.trim_at(0.5, nullptr, false));
  EXPECT_EQ(+m.u.custom_feat.t0, 0.5);
}

TEST_F(FeatureOps, ReverseTwiceRestores) {
  CFeature arc = QuarterArc();
  arc.reverse();
  ExpectNear(arc.start(), {0, 1, 0}, 0);
  ExpectNear(arc.end(), {1, 0, 0}, 0);
  // Swapping the ends alone would describe the other 270 degrees of the circle, so the direction
  // must flip with them.
  EXPECT_EQ(+arc.u.std_feat.feat_type.acircle.direction, 0);
  arc.reverse();
  EXPECT_EQ(+arc.u.std_feat.feat_type.acircle.direction, 1);
  ExpectNear(arc.start(), {1, 0, 0}, 0);

  CFeature ijk = Line(kFeatRapidIJK, {0, 0, 0}, {1, 0, 0});
  PackUnitVec(ijk.u.std_feat.feat_type.anormline.start_axis, {0, 0, 1});
  PackUnitVec(ijk.u.std_feat.feat_type.anormline.end_axis, {0, 1, 0});
  ijk.reverse();
  ExpectNear(ijk.start_ijk(), {0, 1, 0});
  ExpectNear(ijk.end_ijk(), {0, 0, 1});

  CFeature abc = Line(kFeatLineABC, {0, 0, 0}, {1, 0, 0});
  // In this block the end values start at byte 24 and the end mask at byte 52. Reversing must swap
  // values and masks together, or a mask would apply to the wrong end.
  abc.abc_block()[0] = 1;    // start A, first byte
  abc.abc_block()[48] = 5;   // start mask
  abc.reverse();
  EXPECT_EQ(abc.abc_block()[24], 1);
  EXPECT_EQ(abc.abc_block()[0], 0);
  EXPECT_EQ(abc.abc_block()[52], 5);

  CFeature m;
  MakeMarkerFeature("m", m);
  m.reverse();
  // A reversed marker has t0 greater than t1, so code reading the range cannot assume ascending
  // order.
  EXPECT_EQ(+m.u.custom_feat.t0, 1.0);
  EXPECT_EQ(+m.u.custom_feat.t1, 0.0);

  AxisMoveList list;
  list.entries.resize(1);
  list.entries[0].kind = 1;
  list.entries[0].value = 3;
  CFeature mv;
  ASSERT_TRUE(mv.set_axis_move_list(kFeatAxisMove, list));
  // An axis move is reversed by negating its value, 3 to -3. The list is stored packed in the
  // element, so it has to be unpacked again to see the change.
  mv.reverse();
  AxisMoveList back;
  ASSERT_TRUE(mv.unpack_custom(back));
  EXPECT_EQ(back.entries[0].value, -3);
}

// Elements kept side by side (133 bytes each) mostly sit at unaligned addresses; reversing and
// mirroring an arc there must still turn its direction (the sanitised build catches a misaligned
// access).
TEST_F(FeatureOps, ArcsAtUnalignedAddressesReverseAndMirror) {
  CFeature arcs[3] = {QuarterArc(), QuarterArc(), QuarterArc()};
  for (int i = 1; i < 3; ++i) {  // 133 bytes apart: at least one is unaligned
    arcs[i].reverse();
    EXPECT_EQ(+arcs[i].u.std_feat.feat_type.acircle.direction, 0) << i;
    ExpectNear(arcs[i].start(), {0, 1, 0});
    // Mirroring x about 0 keeps (0,1), sends (1,0) to (-1,0) and flips the direction back from 0
    // to 1.
    arcs[i].mirror(0, 0);
    EXPECT_EQ(+arcs[i].u.std_feat.feat_type.acircle.direction, 1) << i;
    ExpectNear(arcs[i].start(), {0, 1, 0});
    ExpectNear(arcs[i].end(), {-1, 0, 0});
  }
}

TEST_F(FeatureOps, TranslateAndMirror) {
  CFeature arc = QuarterArc();
  arc.translate({1, 2, 3});
  ExpectNear(arc.start(), {2, 2, 3});
  ExpectNear(arc.end(), {1, 3, 3});
  EXPECT_EQ(+arc.u.std_feat.feat_type.acircle.centre[1], 2);

  CFeature ijk = Line(kFeatLineIJK, {0, 0, 0}, {1, 0, 0});
  PackUnitVec(ijk.u.std_feat.feat_type.anormline.start_axis, {0, 0.6, 0.8});
  // Tool axes are directions: a translation leaves them alone, and a mirror only changes the sign
  // of the component along its axis.
  ijk.translate({5, 0, 0});
  ExpectNear(ijk.start(), {5, 0, 0});
  ExpectNear(ijk.start_ijk(), {0, 0.6, 0.8});
  ijk.mirror(1, 0);
  ExpectNear(ijk.start_ijk(), {0, -0.6, 0.8});

  CFeature c = QuarterArc();
  c.mirror(1, 0);
  ExpectNear(c.start(), {1, 0, 0});
  ExpectNear(c.end(), {0, -1, 0});
  EXPECT_EQ(+c.u.std_feat.feat_type.acircle.direction, 0);
  TPt3d mid = c.point_at(0.5);
  ExpectNear(mid, {std::sqrt(0.5), -std::sqrt(0.5), 0});  // still the mirrored quarter
  CFeature z = QuarterArc();
  // Mirroring z about 1 takes z = 0 to 2 * 1 - 0 = 2. The turning sense seen in the XY plane is
  // unaffected, so the direction stays, unlike for x or y.
  z.mirror(2, 1);
  EXPECT_EQ(+z.u.std_feat.feat_type.acircle.direction, 1);
  ExpectNear(z.start(), {1, 0, 2});

  CFeature ct;
  MakeCToolFeature(EndJump, {1, 2, 3}, ct);
  // The operands act as a position: (1,2,3) moves to (2,3,4), then the mirror about x = 0 negates
  // only the first.
  ct.translate({1, 1, 1});
  ct.mirror(0, 0);
  EXPECT_EQ(+ct.u.ctool.operand[0], -2);
  EXPECT_EQ(+ct.u.ctool.operand[2], 4);

  CFeature pt;
  pt.set_type(kFeatPoint);
  pt.set_start({1, 1, 1});
  pt.translate({1, 0, 0});
  ExpectNear(pt.end(), {2, 1, 1});
}

}  // namespace
