/*
 * Exercises the walk that turns a shape record (first and last entity, next join, end points with
 * their parameters, direction) into path elements. A typical test draws entities through the
 * fixture, describes a route over them with Shape, sends the record through ToPath and compares
 * the type, ends and entity reference of what comes back. Other tests step the cursor by hand, ask
 * for the shape's coordinate system or request the form made of lines. The drawn entities, the
 * current CS and the preference loader live outside the record, so a change to one of them lasts
 * until the test or the fixture resets it.
 */
#include "pathdata/regions/shape_traverse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/arc_measures.h"
#include "geometry/joins.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/regions/part_mach_pref.h"
#include "pathdata/tests/shape_test_support.h"

using namespace shapetest;

namespace {

class ShapeTraverse : public ShapeGeoTest {
 protected:
  void SetUp() override {
    ShapeGeoTest::SetUp();
    SetPartMachiningPrefLoader(nullptr);
  }
  // The loader outlives the test object. SetUp guards against one left behind by another suite;
  // this reset keeps the one installed by the shallow arc test from reaching tests outside this
  // fixture.
  void TearDown() override {
    SetPartMachiningPrefLoader(nullptr);
    ShapeGeoTest::TearDown();
  }
  // The record comes in by value because the walk uses it as its cursor; the caller's copy, often
  // a row of a case table, keeps its start. A failed open is reported with EXPECT, since the
  // ASSERT macros return void and cannot stand in a function that returns a value.
  std::vector<CFeature> ToPath(trShapeRec rec, int16_t cs) {
    CPath p;
    EXPECT_TRUE(p.open(2, -1));
    ShapeToPath(p, rec, cs);
    return Elements(p);
  }
  // As a member it is built before SetUp runs and destroyed after TearDown, so one accuracy holds
  // for the drawing of the entities as well as for the traversal.
  XAccuracyScope accuracy_{5e-5};
};

TEST_F(ShapeTraverse, LoneCircleGivesOneFullCircle) {
  const GeoRef c = Circle({1, 2, 0}, 3, 1);
  // The top lies a quarter turn from +X: centre (1, 2) plus radius 3 in Y gives (1, 5), which goes
  // with parameter 0.25. Start and end are the same point, and the record asks to end on its first
  // entity, so the result is one full turn and not an empty piece.
  const TPt3d top{1, 5, 0};
  const auto out = ToPath(Shape(c, c, kNoGeoRef, top, 0.25, top, 0.25, 1, true), cs_);
  ASSERT_EQ(out.size(), 1u);
  const CFeature& f = out[0];
  EXPECT_EQ(int32_t(f.type), kFeatCircle);
  ExpectPt(f.start(), top);
  ExpectPt(f.end(), top);
  ExpectPt(FeatureCentre(f), {1, 2, 0});
  // The unary plus turns the field into a temporary value, so the macro binds its reference to
  // that and not to the member itself.
  EXPECT_EQ(+f.u.std_feat.feat_type.acircle.radius, 3);
  EXPECT_EQ(+f.u.std_feat.feat_type.acircle.direction, 1);
  EXPECT_NEAR(ShapeFeatureLength(f), 6 * PI, 1e-9);
  // The element names its entity and carries the shape element marks.
  EXPECT_EQ(f.u.std_feat.ref, c);
  EXPECT_EQ(int32_t(f.u.std_feat.corner), kCornerTangent);
  EXPECT_EQ(int32_t(f.u.std_feat.generated), 0);
  EXPECT_EQ(int32_t(f.u.std_feat.state), kFeatValid);
  EXPECT_EQ(f.nibble(0), 0);  // cut geometry

  // A circle no longer than the accuracy is dropped; a travel direction against the circle's
  // own turns the element round.
  const GeoRef dot = Circle({0, 0, 0}, 0.1 * xAccuracy, 1);
  const TPt3d dotTop{0, 0.1 * xAccuracy, 0};
  EXPECT_TRUE(ToPath(Shape(dot, dot, kNoGeoRef, dotTop, 0, dotTop, 0, 1, true), cs_).empty());
  const auto cw = ToPath(Shape(c, c, kNoGeoRef, top, 0.25, top, 0.25, 0, true), cs_);
  ASSERT_EQ(cw.size(), 1u);
  EXPECT_EQ(+cw[0].u.std_feat.feat_type.acircle.direction, 0);
}

TEST_F(ShapeTraverse, OpenChainEitherWay) {
  // A -L1- B -arc (counter-clockwise about (4, 2))- C -L2 (rapid)- D
  const GeoRef a = Point({0, 0, 0}), b = Point({4, 0, 0}), c = Point({6, 2, 0}), d = Point({6, 6, 0});
  const GeoRef l1 = Line(a, b), arc = Arc(b, c, {4, 2, 0}, 1), l2 = Line(c, d, false);
  uint8_t* attr = GetGeoAttrByte(wg_, l2);
  ASSERT_NE(attr, nullptr);
  *attr = uint8_t(*attr & ~0x80);  // air geometry

  struct Expect {
    int32_t type;
    TPt3d start, end;
    GeoRef ref;
    // Compared for circle elements only; the 0 in the line and rapid rows is a filler.
    int32_t dir;
    int moveClass;
  };
  struct Case {
    const char* name;
    trShapeRec rec;
    std::vector<Expect> out;
  };
  // Parameters follow the entity's own direction, not the travel: the backwards shape starts on l2
  // at 1 and ends on l1 at 0. The join named is the one where travel leaves the first entity, b
  // going forwards and c going back. In the last case 0.25 of the 4 long l1 gives x = 1, and 0.75
  // of l2 gives y = 2 + 0.75 * 4 = 5.
  const std::vector<Case> cases = {
      {"forwards", Shape(l1, l2, b, {0, 0, 0}, 0, {6, 6, 0}, 1, 0, false),
       {{kFeatLine, {0, 0, 0}, {4, 0, 0}, l1, 0, 0},
        {kFeatCircle, {4, 0, 0}, {6, 2, 0}, arc, 1, 0},
        {kFeatRapid, {6, 2, 0}, {6, 6, 0}, l2, 0, 1}}},
      {"backwards", Shape(l2, l1, c, {6, 6, 0}, 1, {0, 0, 0}, 0, 1, false),
       {{kFeatRapid, {6, 6, 0}, {6, 2, 0}, l2, 0, 1},
        {kFeatCircle, {6, 2, 0}, {4, 0, 0}, arc, 0, 0},
        {kFeatLine, {4, 0, 0}, {0, 0, 0}, l1, 0, 0}}},
      {"from inside the first to inside the last", Shape(l1, l2, b, {1, 0, 0}, 0.25, {6, 5, 0}, 0.75, 0, false),
       {{kFeatLine, {1, 0, 0}, {4, 0, 0}, l1, 0, 0},
        {kFeatCircle, {4, 0, 0}, {6, 2, 0}, arc, 1, 0},
        {kFeatRapid, {6, 2, 0}, {6, 5, 0}, l2, 0, 1}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const auto out = ToPath(k.rec, cs_);
    ASSERT_EQ(out.size(), k.out.size());
    for (size_t i = 0; i < out.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(int32_t(out[i].type), k.out[i].type);
      ExpectPt(out[i].start(), k.out[i].start);
      ExpectPt(out[i].end(), k.out[i].end);
      EXPECT_EQ(out[i].u.std_feat.ref, k.out[i].ref);
      EXPECT_EQ(out[i].nibble(0), k.out[i].moveClass);
      if (out[i].type == kFeatCircle) {
        EXPECT_EQ(+out[i].u.std_feat.feat_type.acircle.direction, k.out[i].dir);
        ExpectPt(FeatureCentre(out[i]), {4, 2, 0});
        EXPECT_NEAR(+out[i].u.std_feat.feat_type.acircle.radius, 2, 1e-12);
      }
    }
  }
}

TEST_F(ShapeTraverse, CursorAdvancesEntityByEntity) {
  const GeoRef a = Point({0, 0, 0}), b = Point({4, 0, 0}), c = Point({4, 3, 0});
  const GeoRef l1 = Line(a, b), l2 = Line(b, c);
  trShapeRec rec = Shape(l1, l2, b, {0, 0, 0}, 0, {4, 3, 0}, 1, 0, false);
  CFeature f;
  // False means that more elements follow. The call moves the record itself on: the next entity
  // becomes the first, its far point the next join, and the start goes to the shared point b. As
  // l2 is now both first and last, the record is also marked to end on its first entity, which
  // lets the second call return true.
  EXPECT_FALSE(NextShapeFeature(f, rec, cs_));
  EXPECT_EQ(rec.firstGeo, l2);
  EXPECT_EQ(rec.nextGeo, c);
  EXPECT_EQ(rec.endsOnFirst, 1);
  ExpectPt(Pt3(rec.startPt), {4, 0, 0});
  EXPECT_NEAR(rec.startParam, 0, 1e-12);
  EXPECT_TRUE(NextShapeFeature(f, rec, cs_));
  ExpectPt(f.end(), {4, 3, 0});
}

TEST_F(ShapeTraverse, ClosedLoopStartsAndEndsInsideItsFirstEntity) {
  const GeoRef a = Point({0, 0, 0}), b = Point({2, 0, 0}), c = Point({2, 2, 0}), d = Point({0, 2, 0});
  const GeoRef l1 = Line(a, b);
  Line(b, c);
  Line(c, d);
  Line(d, a);
  // First and last entity are equal, but the record does not end on its first entity, so the walk
  // has to go round. l1 therefore appears twice, as (1, 0) to (2, 0) at the start and as (0, 0) to
  // (1, 0) at the end: four sides, five elements. The three other sides are not named in the
  // record and are reached through the points they share.
  const auto out = ToPath(Shape(l1, l1, b, {1, 0, 0}, 0.5, {1, 0, 0}, 0.5, 0, false), cs_);
  const std::vector<TPt3d> corners = {{1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}, {1, 0, 0}};
  ASSERT_EQ(out.size(), 5u);
  for (size_t i = 0; i < out.size(); ++i) {
    ExpectPt(out[i].start(), corners[i]);
    ExpectPt(out[i].end(), corners[i + 1]);
  }
  EXPECT_EQ(out.back().u.std_feat.ref, l1);
}

// Inner elements survive only when longer than the double epsilon.
TEST_F(ShapeTraverse, InnerElementsShorterThanEpsilonDisappear) {
  // The second and third lengths close in on the limit from both sides: 2.220446049250313e-15 is
  // still dropped and 3e-15 stays. When the tiny line goes, l1 and l3 follow each other directly
  // and the count falls from 3 to 2.
  const struct {
    double length;
    bool kept;
  } cases[] = {{1e-15, false}, {2.220446049250313e-15, false}, {3e-15, true}, {1e-6, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.length);
    const GeoRef a = Point({-1, 0, 0}), b = Point({0, 0, 0}), c = Point({k.length, 0, 0}),
                 d = Point({k.length, 1, 0});
    const GeoRef l1 = Line(a, b), tiny = Line(b, c), l3 = Line(c, d);
    const auto out = ToPath(Shape(l1, l3, b, {-1, 0, 0}, 0, {k.length, 1, 0}, 1, 0, false), cs_);
    ASSERT_EQ(out.size(), k.kept ? 3u : 2u);
    EXPECT_EQ(out[0].u.std_feat.ref, l1);
    EXPECT_EQ(out.back().u.std_feat.ref, l3);
    if (k.kept) {
      EXPECT_EQ(out[1].u.std_feat.ref, tiny);
    }
  }
}

// The first and the last element go when their ends coincide in every coordinate within the
// accuracy, however long their diagonal.
TEST_F(ShapeTraverse, FirstAndLastElementsWithCoincidentEndsAreDropped) {
  const double x = xAccuracy;
  // The second case tells a test by coordinate from a test by distance: 0.9 in three directions is
  // a diagonal of about 1.56 times the accuracy, yet the element goes. The third exceeds the
  // accuracy in Y alone and stays.
  const struct {
    const char* name;
    TPt3d off;
    bool kept;
  } cases[] = {{"half the accuracy", {0.5 * x, 0, 0}, false},
               {"within it in each coordinate", {0.9 * x, 0.9 * x, 0.9 * x}, false},
               {"beyond it in one coordinate", {0, 1.5 * x, 0}, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const GeoRef a = Point({0, 0, 0}), b = Point({4, 0, 0}), c = Point({4, 3, 0}), d = Point({0, 3, 0});
    const GeoRef l1 = Line(a, b), l2 = Line(b, c), l3 = Line(c, d);
    // Start just before b on l1, end just after c on l3.
    const TPt3d start{4 - k.off.x, -k.off.y, -k.off.z}, end{4 - k.off.x, 3 + k.off.y, k.off.z};
    // The parameters are 1 on l1 and 0 on l3 in each case, which by themselves would mean empty
    // pieces. Since the last case keeps both elements, the decision must rest on the points.
    const auto out = ToPath(Shape(l1, l3, b, start, 1, end, 0, 0, false), cs_);
    ASSERT_EQ(out.size(), k.kept ? 3u : 1u);
    EXPECT_EQ(out[k.kept ? 1 : 0].u.std_feat.ref, l2);
  }
}

TEST_F(ShapeTraverse, ShallowArcsBecomeLinesWhenThePreferenceSaysSo) {
  const struct {
    const char* name;
    double radius;
    bool flat;
    int32_t type;
  } cases[] = {{"shallow", 2000, true, kFeatLine},
               {"deep enough", 500, true, kFeatCircle},
               {"shallow, preference off", 2000, false, kFeatCircle}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Static, so that the loader below can read it without a capture; a lambda that captures
    // nothing still converts to a plain function pointer. It has to be set before the shape is
    // traversed.
    static bool flat;
    flat = k.flat;
    SetPartMachiningPrefLoader([](PartMachiningPref& p) { p.flags[0] = flat ? 1 : 0; });
    const GeoRef a = Point({-1, 0, 0}), b = Point({0, 0, 0}), c = Point({1, 0, 0}), d = Point({2, 0, 0});
    // Height of the arc over its chord of length 1, from h = r - sqrt(r * r - 0.5 * 0.5): about
    // 6.25e-5 for radius 2000 and 2.5e-4 for radius 500. Putting the centre at y = h - r makes the
    // arc pass exactly through b and c.
    const double h = k.radius - std::sqrt(k.radius * k.radius - 0.25);
    const GeoRef l1 = Line(a, b);
    Arc(b, c, {0.5, h - k.radius, 0}, 0);  // clockwise over the top
    const GeoRef l3 = Line(c, d);
    const auto out = ToPath(Shape(l1, l3, b, {-1, 0, 0}, 0, {2, 0, 0}, 1, 0, false), cs_);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(int32_t(out[1].type), k.type);
    ExpectPt(out[1].start(), {0, 0, 0});
    ExpectPt(out[1].end(), {1, 0, 0});
  }
}

// Curves travel as splines trimmed to their pieces, in either direction.
TEST_F(ShapeTraverse, CurvePiecesOfAChain) {
  const GeoRef a = Point({0, 0, 0}), b = Point({4, 0, 0}), c = Point({8, 0, 0}), d = Point({8, 4, 0});
  const GeoRef l1 = Line(a, b);
  const GeoRef k = Curve(Quadratic({4, 0, 0}, {6, 2, 0}, {8, 0, 0}), &b, &c);
  const GeoRef l3 = Line(c, d);
  for (bool forwards : {true, false}) {
    SCOPED_TRACE(forwards);
    const trShapeRec rec = forwards ? Shape(l1, l3, b, {0, 0, 0}, 0, {8, 4, 0}, 1, 0, false)
                                    : Shape(l3, l1, c, {8, 4, 0}, 1, {0, 0, 0}, 0, 1, false);
    const auto out = ToPath(rec, cs_);
    ASSERT_EQ(out.size(), 3u);
    const CFeature& s = out[1];
    ASSERT_EQ(int32_t(s.type), kFeatSpline);
    EXPECT_EQ(s.u.std_feat.ref, k);
    const TPt3d from = forwards ? TPt3d{4, 0, 0} : TPt3d{8, 0, 0};
    const TPt3d to = forwards ? TPt3d{8, 0, 0} : TPt3d{4, 0, 0};
    ExpectPt(s.start(), from);
    ExpectPt(s.end(), to);
    Geom::Spline sp;
    ASSERT_TRUE(s.get_spline(sp));
    ExpectPt(sp.sp(), from);
    ExpectPt(sp.ep(), to);
    // The middle is the same point either way, so it cannot show the direction; the quarter does.
    // For the control points 4, 6, 8 and heights 0, 2, 0 the parameter 0.25 gives x = 2.25 + 2.25
    // + 0.5 = 5 and y = 0.375 * 2 = 0.75, mirrored to x = 7 when travelled backwards.
    ExpectPt(sp.eval(0.5), {6, 1, 0});
    ExpectPt(sp.eval(0.25), forwards ? TPt3d{5, 0.75, 0} : TPt3d{7, 0.75, 0});
  }
}

// A closed curve: the whole turn from its start parameter, or the piece over its seam.
TEST_F(ShapeTraverse, ClosedCurvePiecesWrapOverTheSeam) {
  const GeoRef k = Curve(ClosedCircleCurve(2));
  const struct {
    const char* name;
    // Equal parameters mean a whole turn here, not an empty piece. With direction 0 the parameter
    // rises, so 0.75 to 0.25 runs through the seam at (2, 0, 0) and covers half a turn, length 2 *
    // PI. The pair 0.999999 and 0.0000005 lies 1.5e-6 apart across the seam, and the whole turn is
    // expected, not that sliver.
    double t0, t1;
    int32_t direction;
    TPt3d start, end, quarter;  // quarter: the point a quarter of the way along the element
    double length;
  } cases[] = {
      {"whole turn", 0, 1, 0, {2, 0, 0}, {2, 0, 0}, {0, 2, 0}, 4 * PI},
      {"whole turn from a quarter", 0.25, 0.25, 0, {0, 2, 0}, {0, 2, 0}, {-2, 0, 0}, 4 * PI},
      {"whole turn backwards", 0.25, 0.25, 1, {0, 2, 0}, {0, 2, 0}, {2, 0, 0}, 4 * PI},
      {"ends further apart than a turn's rounding", 0.999999, 0.0000005, 0, {2, 0, 0}, {2, 0, 0}, {0, 2, 0}, 4 * PI},
      {"over the seam", 0.75, 0.25, 0, {0, -2, 0}, {0, 2, 0}, {std::sqrt(2.0), -std::sqrt(2.0), 0}, 2 * PI},
      {"over the seam backwards", 0.25, 0.75, 1, {0, 2, 0}, {0, -2, 0}, {std::sqrt(2.0), std::sqrt(2.0), 0}, 2 * PI},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = ToPath(Shape(k, k, kNoGeoRef, c.start, c.t0, c.end, c.t1, c.direction, true), cs_);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(int32_t(out[0].type), kFeatSpline);
    ExpectPt(out[0].start(), c.start, 1e-6);
    ExpectPt(out[0].end(), c.end, 1e-6);
    EXPECT_NEAR(ShapeFeatureLength(out[0]), c.length, 1e-3);
    Geom::Spline s;
    ASSERT_TRUE(out[0].get_spline(s));
    // The rational quadratic circle is not parametrised by length: compare at the quarter of
    // the length instead, through the nearest point.
    const TPt3d q = s.eval(s.param(c.quarter));
    ExpectPt(q, c.quarter, 1e-6);
    // Measures the part before the quarter point. This also catches a wrong direction, which the
    // ends of a whole turn cannot show: travelled the other way, the same point would lie at three
    // quarters, 3 * PI instead of PI.
    const double lengthToQuarter = [&] {
      Geom::Spline head = s;
      head.trim_ends(0, s.param(c.quarter), nullptr, nullptr, 1e-9);
      return head.length();
    }();
    EXPECT_NEAR(lengthToQuarter, c.length / 4, 1e-3);
  }
  // An open curve whose piece is empty gives nothing and ends the shape.
  const GeoRef open = Curve(Quadratic({0, 0, 0}, {1, 1, 0}, {2, 0, 0}));
  EXPECT_TRUE(ToPath(Shape(open, open, kNoGeoRef, {1, 0.5, 0}, 0.5, {1, 0.5, 0}, 0.5 + 5e-8, 0, true), cs_).empty());
}

TEST_F(ShapeTraverse, CirclesInOtherSystems) {
  // Circles drawn in a CS of their own; the shape is wanted in the part's current CS.
  const struct {
    const char* name;
    trMatrix m;
    int32_t type;
    // Sense as seen in the shape's CS. Turning the circle's system by 180 degrees about X flips
    // its normal, so a counter-clockwise circle comes out as 0. The value is not compared for the
    // standing circle, which becomes a spline.
    int32_t direction;
  } cases[] = {
      {"turned in plane", cstest::Rot({0, 0, 1}, 90, {10, 0, 0}), kFeatCircle, 1},
      {"upside down", cstest::Rot({1, 0, 0}, 180, {0, 0, 5}), kFeatCircle, 0},
      {"standing up", cstest::Rot({1, 0, 0}, 90, {0, 0, 0}), kFeatSpline, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const int16_t own = NewCSFromMatrix(k.m, 1, k.name);
    ASSERT_GT(own, 0);
    ASSERT_TRUE(SetCurCS(own, false));
    // A circle takes the CS that is current while it is drawn, so its own system has to be current
    // here and the part's again before the shape is traversed.
    const GeoRef c = Circle({0, 0, 0}, 2, 1);
    ASSERT_TRUE(SetCurCS(cs_, false));
    EXPECT_EQ(GetGeoCS(c), own);
    // The top of the circle (its own +Y) in the shape's CS.
    TPt3d top{0, 2, 0}, centre{0, 0, 0};
    TransformPosCS(top, own, cs_, true);
    TransformPosCS(centre, own, cs_, true);
    trShapeRec rec = Shape(c, c, kNoGeoRef, top, 0.25, top, 0.25, 1, true);
    EXPECT_EQ(GetShapeCS(rec), own);
    const auto out = ToPath(rec, cs_);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(int32_t(out[0].type), k.type);
    ExpectPt(out[0].start(), top);
    ExpectPt(out[0].end(), top);
    if (k.type == kFeatCircle) {
      ExpectPt(FeatureCentre(out[0]), centre);
      EXPECT_EQ(+out[0].u.std_feat.feat_type.acircle.direction, k.direction);
    } else {
      Geom::Spline s;
      ASSERT_TRUE(out[0].get_spline(s));
      // Rotated by 90 degrees about X, the circle stands in the XZ plane of the target system and
      // no longer lies in its XY plane. The samples must keep y at 0 closely, while the radius
      // gets a wider tolerance of 1e-3.
      for (int i = 0; i <= 16; ++i) {
        const TPt3d p = s.eval(i / 16.0);
        EXPECT_NEAR(p.y, 0, 1e-9);
        EXPECT_NEAR(std::hypot(p.x, p.z), 2, 1e-3);
      }
      EXPECT_EQ(out[0].u.std_feat.ref, c);
    }
  }
}

TEST_F(ShapeTraverse, ShapeSystemIsThatOfTheFirstCircleElseTheFirstEntity) {
  const int16_t other = NewCSFromMatrix(cstest::Rot({0, 0, 1}, 30, {1, 2, 0}), 1, "other");
  const int16_t third = NewCSFromMatrix(cstest::Rot({0, 0, 1}, 60, {0, 0, 0}), 1, "third");
  ASSERT_TRUE(SetCurCS(other, false));
  const GeoRef a = Point({0, 0, 0}), b = Point({4, 0, 0}), c = Point({6, 2, 0}), d = Point({6, 6, 0});
  const GeoRef l1 = Line(a, b);
  ASSERT_TRUE(SetCurCS(third, false));
  const GeoRef arc = Arc(b, c, {4, 2, 0}, 1);
  ASSERT_TRUE(SetCurCS(cs_, false));
  const GeoRef l2 = Line(c, d);
  SetCurOpCS(uint16_t(cs_));
  const TPt3d pa = PosOf(a), pd = PosOf(d);
  EXPECT_EQ(GetGeoCS(arc), third);
  // l1 comes first, but the arc further along the chain decides. The next record holds l1 alone,
  // has no circle to find and falls back on that line's system.
  EXPECT_EQ(GetShapeCS(Shape(l1, l2, b, pa, 0, pd, 1, 0, false)), third);
  EXPECT_EQ(GetShapeCS(Shape(l1, l1, b, pa, 0, PosOf(b), 1, 0, true)), other);
  // No entity was drawn under slot 999, so the chain cannot be followed from its start and the
  // current CS is the answer, although l2 exists.
  trShapeRec broken = Shape(MakeGeoRef(999, kGeoLine), l2, c, pa, 0, pd, 1, 0, false);
  EXPECT_EQ(GetShapeCS(broken), GetCurCS());
}

// A shape whose chain no longer reaches its last entity ends instead of running round.
TEST_F(ShapeTraverse, ABrokenChainEnds) {
  const GeoRef a = Point({0, 0, 0}), b = Point({2, 0, 0}), c = Point({2, 2, 0}), d = Point({0, 2, 0});
  const GeoRef l1 = Line(a, b);
  Line(b, c);
  Line(c, d);
  Line(d, a);
  const GeoRef elsewhere = Line(Point({5, 5, 0}), Point({6, 6, 0}));
  const auto out = ToPath(Shape(l1, elsewhere, b, {1, 0, 0}, 0.5, {5.5, 5.5, 0}, 0.5, 0, false), cs_);
  // Round the square once and along its first side again, then no further.
  EXPECT_EQ(out.size(), 5u);
  for (const CFeature& f : out) {
    EXPECT_NE(f.u.std_feat.ref, elsewhere);
    for (const TPt3d& p : {f.start(), f.end()}) {
      // The smallest of the four distances to the square's sides is negative outside and positive
      // inside. Demanding zero from both directions puts the point on an edge; (1, 0) gives min(1,
      // 0, 1, 2) = 0.
      EXPECT_GE(std::min({p.x, p.y, 2 - p.x, 2 - p.y}), -1e-12);
      EXPECT_LE(std::min({p.x, p.y, 2 - p.x, 2 - p.y}), 1e-12);  // on the square's edges
    }
  }
  // The first entity gone: nothing.
  DeleteGeo(l1, false, false, true);
  EXPECT_TRUE(ToPath(Shape(l1, l1, b, {1, 0, 0}, 0.5, {1, 0, 0}, 0.5, 0, false), cs_).empty());
}

// A shape handed in from outside may name no next join without ending on its first entity:
// it runs once from its start to its end point (a circle round to its start), never twice.
TEST_F(ShapeTraverse, ShapesWithoutANextJoinRunOnce) {
  const GeoRef line = Line(Point({0, 0, 0}), Point({5, 0, 0}));
  const GeoRef circle = Circle({10, 0, 0}, 1, 1);
  const GeoRef curve = Curve(Quadratic({0, 5, 0}, {2, 7, 0}, {4, 5, 0}));
  // In these records both flags that could stop the walk early are absent: no next join is given
  // and ending on the first entity is false. The line case runs from 0.2 * 5 = 1 to 0.8 * 5 = 4,
  // and the curve stops at its middle, (2, 6).
  const struct {
    const char* name;
    trShapeRec rec;
    int32_t type;
    TPt3d start, end;
  } cases[] = {
      {"line", Shape(line, line, kNoGeoRef, {1, 0, 0}, 0.2, {4, 0, 0}, 0.8, 0, false), kFeatLine, {1, 0, 0}, {4, 0, 0}},
      {"circle", Shape(circle, circle, kNoGeoRef, {10, 1, 0}, 0.25, {10, 1, 0}, 0.25, 1, false), kFeatCircle,
       {10, 1, 0}, {10, 1, 0}},
      {"curve", Shape(curve, curve, kNoGeoRef, {0, 5, 0}, 0, {2, 6, 0}, 0.5, 0, false), kFeatSpline, {0, 5, 0},
       {2, 6, 0}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const auto out = ToPath(k.rec, cs_);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(int32_t(out[0].type), k.type);
    ExpectPt(out[0].start(), k.start);
    ExpectPt(out[0].end(), k.end);
  }
}

TEST_F(ShapeTraverse, LineFormBreaksCurvesWithinTheChordTolerance) {
  const GeoRef a = Point({0, 0, 0}), b = Point({4, 0, 0}), c = Point({8, 0, 0});
  const GeoRef l1 = Line(a, b);
  const GeoRef k = Curve(Quadratic({8, 0, 0}, {6, 2, 0}, {4, 0, 0}), &c, &b);  // drawn from c to b
  Geom::Spline whole;
  GetCurveSpline(wg_, k.slot, whole, 0, false);
  // The shape ends at c, where the curve was drawn from, hence the end parameter 0 on the last
  // entity.
  trShapeRec rec = Shape(l1, k, b, {0, 0, 0}, 0, {8, 0, 0}, 0, 0, false);
  rec.direction = 0;
  CPath p;
  ASSERT_TRUE(p.open(2, -1));
  const double tol = 0.01;
  ShapeToLinePath(p, rec, cs_, tol);
  const auto out = Elements(p);
  ASSERT_GT(out.size(), 3u);
  ExpectPt(out[0].end(), {4, 0, 0});
  ExpectPt(out.back().end(), {8, 0, 0});
  // Starts above the parameter range so that the first chord, which begins at 1, passes the
  // comparison.
  double lastT = 1.1;
  for (size_t i = 1; i < out.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(int32_t(out[i].type), kFeatLine);
    EXPECT_EQ(out[i].u.std_feat.ref, k);
    ExpectPt(out[i].start(), out[i - 1].end());
    // A chord stores the parameters of the curve piece it replaces. They are floats, which is why
    // the point evaluated from t1 below is compared with the wider tolerance of 1e-5.
    const float t0 = out[i].u.std_feat.feat_type.aspan.t0, t1 = out[i].u.std_feat.feat_type.aspan.t1;
    // Travelled against the curve's own direction: its parameters fall from 1 to 0.
    EXPECT_LT(t1, t0);
    EXPECT_LE(t0, lastT);
    lastT = t1;
    ExpectPt(whole.eval(t1), out[i].end(), 1e-5);
    // The middle of a chord is where the deviation is tested: its distance to the nearest point of
    // the curve must stay below the tolerance. The uncut curve rises 1 above its ends, a hundred
    // times the 0.01 allowed, so a single chord would fail.
    const TPt3d mid = (out[i].start() + out[i].end()) * 0.5;
    EXPECT_LT(Length(whole.eval(whole.param(mid)) - mid), tol);
  }
  EXPECT_NEAR(+out[1].u.std_feat.feat_type.aspan.t0, 1, 1e-6);
  EXPECT_NEAR(+out.back().u.std_feat.feat_type.aspan.t1, 0, 1e-6);
}

}  // namespace
