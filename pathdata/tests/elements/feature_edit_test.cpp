#include "pathdata/elements/feature_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature_geom.h"
#include "pathdata/tests/element_fixtures.h"
#include "pathdata/tests/stepper_test_support.h"

using namespace elemfix;
using namespace steptest;

namespace {

class FeatureEdit : public ::testing::Test {
  XAccuracyScope tol_{1e-6};
};






CFeature SplinePair() {
  Geom::Spline s;
  EXPECT_TRUE(CubicFeature().to_spline(s, false));
  Geom::SplineIJK pair(s);
  return FromGeom(pair);
}

struct EditCase {
  const char* name;
  std::function<CFeature()> make;
};

std::vector<EditCase> BlockKinds() {
  TPt3d tilt{1, 0, 1};
  tilt.normalize();
  return {
      {"cubic", CubicFeature},
      {"spline", SplineFeature},
      {"spline xyzijk", SplinePair},
      {"arc 3d", [] { return FromGeom(Geom::Arc3D(TiltedArc())); }},
      {"arc xyzijk", [tilt] { return FromGeom(Geom::ArcIJK(Geom::Arc3D(TiltedArc()), {0, 0, 1}, tilt)); }},
      {"spiral", [] { return FromGeom(Geom::Spiral(RisingSpiral())); }},
      {"spiral xyzijk", [tilt] { return FromGeom(Geom::SpiralIJK(RisingSpiral(), tilt, {0, 0, 1})); }},
      {"line", [] { return LineFeature({0, 0, 0}, {3, 1, 2}); }},
      {"helix", [] { return CircleFeature(Circle({0, 0, 0}, 1, 0, 270, 1, 0, 2)); }},
  };
}

// Every edit moves the curve as a whole: compare points along it with the original's.
void ExpectSameCurve(const CFeature& got, const std::function<TPt3d(double)>& want, double eps = 1e-6) {
  for (double t : {0.0, 0.2, 0.5, 0.8, 1.0}) {
    SCOPED_TRACE(t);
    ExpectPt(got.point_at(t), want(t), eps);
  }
}

TEST_F(FeatureEdit, BlockKindsSplitReverseAndMove) {
  for (const EditCase& k : BlockKinds()) {
    SCOPED_TRACE(k.name);
    const CFeature orig = k.make();
    const int32_t kind = orig.type;
    ASSERT_NE(kind, kFeatNothing);
    // Split at 0.4: the two parts meet at the point there and end at the original ends.
    CFeature a = orig, b;
    ASSERT_TRUE(a.split_at(0.4, nullptr, b));
    EXPECT_EQ(int32_t{a.type}, kind);
    EXPECT_EQ(int32_t{b.type}, kind);
    const TPt3d mid = orig.point_at(0.4);
    ExpectPt(a.point_at(1), mid, 1e-6);
    ExpectPt(b.point_at(0), mid, 1e-6);
    ExpectPt(a.point_at(0), orig.point_at(0), 1e-6);
    ExpectPt(b.point_at(1), orig.point_at(1), 1e-6);
    EXPECT_NEAR(a.length() + b.length(), orig.length(), 1e-3 * orig.length());

    CFeature r = orig;
    r.reverse();
    ExpectSameCurve(r, [&](double t) { return orig.point_at(1 - t); });
    ExpectPt(r.start_ijk(), orig.end_ijk(), 1e-9);

    const TPt3d v{0.5, -1, 2};
    CFeature m = orig;
    m.translate(v);
    ExpectSameCurve(m, [&](double t) { return orig.point_at(t) + v; });
    ExpectPt(m.start_ijk(), orig.start_ijk(), 1e-12);

    CFeature o = orig;
    o.offset_coord(2, -3);
    ExpectSameCurve(o, [&](double t) { return orig.point_at(t) + TPt3d{0, 0, -3}; });

    for (int axis : {0, 1, 2}) {
      SCOPED_TRACE(axis);
      CFeature mi = orig;
      mi.mirror(axis, 0.5);
      ExpectSameCurve(mi, [&](double t) {
        TPt3d p = orig.point_at(t);
        (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = 1 - (axis == 0 ? p.x : axis == 1 ? p.y : p.z);
        return p;
      });
      TPt3d s = orig.start_ijk();
      (axis == 0 ? s.x : axis == 1 ? s.y : s.z) *= -1;
      if (IsToolAxisKind(kind)) ExpectPt(mi.start_ijk(), s, 1e-9);
    }

    // Circle records stay in planes parallel to XY: they turn about z only.
    trMatrix rot;
    TPt3d ax = IsCircleKind(kind) ? TPt3d{0, 0, 1} : TPt3d{1, 2, 3};
    ax.normalize();
    RotationMatrix(rot, ax, std::sin(0.7), std::cos(0.7));
    TranslateMatrix(rot, {1, 0, -2});
    ClassifyMatrix(rot);
    CFeature tr = orig;
    tr.transform(rot);
    ExpectSameCurve(tr, [&](double t) {
      TPt3d p = orig.point_at(t);
      return TransformPos(p, rot);
    });
  }
}

TEST_F(FeatureEdit, TrimToKeepsTheMiddle) {
  CFeature l = LineFeature({0, 0, 0}, {10, 0, 0});
  ASSERT_TRUE(l.trim_to(0.2, 0.6, nullptr, nullptr));
  ExpectPt(l.start(), {2, 0, 0}, 1e-12);
  ExpectPt(l.end(), {6, 0, 0}, 1e-12);
  EXPECT_FALSE(l.trim_to(0.6, 0.2, nullptr, nullptr));
  // The same on a cubic: the kept part is the original between the two parameters.
  const CFeature c = CubicFeature();
  CFeature k = c;
  ASSERT_TRUE(k.trim_to(0.25, 0.75, nullptr, nullptr));
  ExpectSameCurve(k, [&](double t) { return c.point_at(0.25 + 0.5 * t); }, 1e-5);
}

TEST_F(FeatureEdit, ClosingArcsBecomeLines) {
  // The end of an open CIRCLE moved onto its start: a LINE of zero length; a thread arc a THREAD.
  for (int32_t kind : {kFeatCircle, kFeatArcThread}) {
    CFeature f = CircleFeature(Circle({0, 0, 0}, 1, 0, 90, 1), kind);
    ASSERT_TRUE(f.trim_at(0, nullptr, true));
    EXPECT_EQ(int32_t{f.type}, kind == kFeatCircle ? kFeatLine : kFeatThread);
    EXPECT_EQ(f.length(), 0);
  }
  // A transform that brings the ends of an open arc together leaves a line.
  CFeature f = CircleFeature(Circle({0, 0, 0}, 1, 0, 90, 1));
  trMatrix squash;
  GetIdentityMatrix(squash);
  squash.m[0][0] = 0;  // x collapses
  squash.m[1][1] = 0;
  ClassifyMatrix(squash);
  f.transform(squash);
  EXPECT_EQ(int32_t{f.type}, kFeatLine);
}

TEST_F(FeatureEdit, EndsSeamsAndToolAxes) {
  // set_end on an arc keeps the radius and finds the centre again.
  CFeature arc = CircleFeature(Circle({0, 0, 0}, 1, 0, 90, 1));
  ASSERT_TRUE(arc.set_end({-1, 0, 0}, true));
  ExpectPt(FeatureCentre(arc), {0, 0, 0}, 1e-9);
  // Other kinds are trimmed at the point's parameter.
  CFeature c = CubicFeature();
  const TPt3d q = c.point_at(0.5);
  ASSERT_TRUE(c.set_end(q, true));
  ExpectPt(c.end(), q, 1e-9);
  // Seams: a full circle moves its start; an open line refuses.
  CFeature full = CircleFeature(Circle({0, 0, 0}, 1, 0, 360, 1));
  ASSERT_TRUE(full.reseat_closed(0.25));
  ExpectPt(full.start(), {0, 1, 0}, 1e-9);
  ExpectPt(full.end(), {0, 1, 0}, 1e-9);
  CFeature line = LineFeature({0, 0, 0}, {1, 0, 0});
  EXPECT_FALSE(line.reseat_closed(0.5));
  // Tool axes on and off again.
  TPt3d tilt{0, 1, 1};
  tilt.normalize();
  CFeature ijk;
  CFeature::add_ijk(CircleFeature(Circle({0, 0, 0}, 1, 0, 90, 1)), {0, 0, 1}, tilt, ijk);
  ASSERT_EQ(int32_t{ijk.type}, kFeatArcIJK);
  ExpectPt(ijk.end_ijk(), tilt, 1e-12);
  ijk.set_start_ijk(tilt);
  ExpectPt(ijk.start_ijk(), tilt, 1e-12);
  CFeature back;
  CFeature::strip_ijk(ijk, back);
  ASSERT_EQ(int32_t{back.type}, kFeatCircle);
  ExpectPt(back.point_at(0.5), {std::sqrt(0.5), std::sqrt(0.5), 0}, 1e-9);
  CFeature ln;
  CFeature::add_ijk(line, tilt, tilt, ln);
  EXPECT_EQ(int32_t{ln.type}, kFeatLineIJK);
  CFeature::strip_ijk(ln, ln);
  EXPECT_EQ(int32_t{ln.type}, kFeatLine);
}

TEST_F(FeatureEdit, SplineCoordinatesFlattenTheBlock) {
  CFeature s = SplineFeature();
  ASSERT_TRUE(s.set_coord(2, 4));
  for (double t : {0.1, 0.5, 0.9}) EXPECT_NEAR(s.point_at(t).z, 4, 1e-12);
  CBox3d box;
  ASSERT_TRUE(s.bbox_3d(box));
  EXPECT_EQ(box.max.z, 4);
  // Arc blocks keep their curve and say so.
  CFeature a = FromGeom(Geom::Arc3D(TiltedArc()));
  EXPECT_FALSE(a.set_coord(2, 0));
}

TEST_F(FeatureEdit, DamagedBlocksAreNotTrimmed) {
  CFeature s;
  s.set_type(kFeatSpiral);
  s.alloc_custom(10, nullptr);
  EXPECT_FALSE(s.trim_at(0.5, nullptr, true));
  EXPECT_EQ(int32_t{s.type}, kFeatSpiral);
}

}  // namespace
