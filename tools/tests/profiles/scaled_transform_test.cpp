// The scaled transform record: its setters, the 5e-5 test of a scaled axis and the matrix of its
// shift and scaling, checked against the formula x' = c + s (x - c), z' = z + zShift worked out
// by hand.
#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

#include "tools/profiles/profile_cells.h"

namespace {

TPt3d Map(const trMatrix& m, TPt3d p) {
  TransformPos(p, m);
  return p;
}

void ExpectPoint(const TPt3d& got, const TPt3d& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
  EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

// Sends (x, y, z) to (100 - y, x, z), so (1, 0, 0) lands on (100, 1, 0). The entries are written
// by hand over an identity, so ClassifyMatrix runs last to bring cls into line with them.
trMatrix Rotation90AboutZ() {
  trMatrix r;
  GetIdentityMatrix(r);
  r.m[0][0] = 0;
  r.m[0][1] = -1;
  r.m[1][0] = 1;
  r.m[1][1] = 0;
  r.m[0][3] = 100;
  ClassifyMatrix(r);
  return r;
}

// What counts is the distance from 1, not the size: 1.00004 is 4e-5 away and unscaled, 1.00006 is
// 6e-5 away and scaled, as are 0 and -1. Scale and centre come back as they were set even when the
// answer is false.
TEST(ScaledTransform, AxisScaleCountsOnlyBeyondFiveMillionthsOfOne) {
  struct Case {
    double scale;
    bool scaled;
  } cases[] = {{1.0, false},     {1.00004, false}, {0.99996, false}, {1.00006, true},
               {0.99994, true},  {2.0, true},      {0.0, true},      {-1.0, true}};
  for (const Case& c : cases) {
    for (int axis = 0; axis < 2; ++axis) {
      ScaledTransform t;
      ResetScaledTransform(t);
      SetAxisScale(t, axis, c.scale, 7);
      double s = 0, centre = 0;
      EXPECT_EQ(GetAxisScale(t, axis, &s, &centre), c.scaled) << c.scale << " axis " << axis;
      EXPECT_EQ(s, c.scale);
      EXPECT_EQ(centre, 7);
      // The other axis is untouched.
      EXPECT_FALSE(GetAxisScale(t, 1 - axis, &s, &centre));
      // Both outs still hold the first axis's values, so the centre going from 7 to 0 shows that
      // this call wrote them afresh.
      EXPECT_EQ(s, 1);
      EXPECT_EQ(centre, 0);
    }
  }
}

TEST(ScaledTransform, AxisScaleOutsMayBeLeftOutAndOtherAxesAreRefused) {
  ScaledTransform t;
  InitScaledTransformIdentity(t, 0, 3, 1, 4, 5);
  EXPECT_TRUE(GetAxisScale(t, 0, nullptr, nullptr));
  double c = 0;
  // A null scale pointer and an unscaled axis do not keep the centre from being filled.
  EXPECT_FALSE(GetAxisScale(t, 1, nullptr, &c));
  EXPECT_EQ(c, 5);
  for (int axis : {-1, 2, 3}) {
    EXPECT_THROW(GetAxisScale(t, axis, nullptr, nullptr), std::invalid_argument) << axis;
    // The 9s match no field of t, so a write made before the throw would show in the checks below.
    EXPECT_THROW(SetAxisScale(t, axis, 9, 9), std::invalid_argument) << axis;
  }
  // A refused set changed nothing.
  EXPECT_EQ(t.scaleX, 3);
  EXPECT_EQ(t.scaleY, 1);
  EXPECT_EQ(t.centreX, 4);
  EXPECT_EQ(t.centreY, 5);
}

TEST(ScaledTransform, ScalingMatrixMapsPointsAboutTheCentreThenShiftsZ) {
  struct Case {
    const char* name;
    double zShift, sx, sy, cx, cy;
    TPt3d in, want;
  } cases[] = {
      {"the centre stays", 3, 2, 0.5, 10, 20, {10, 20, 0}, {10, 20, 3}},
      {"uneven scales", 3, 2, 0.5, 10, 20, {11, 21, 0}, {12, 20.5, 3}},
      {"z is not scaled", -2, 2, 0.5, 10, 20, {0, 0, 5}, {-10, 10, 3}},
      {"one axis scaled", 1, 1, 3, 0, 2, {4, 3, 0}, {4, 5, 1}},
      {"mirror in x", 0, -1, 1, 5, 0, {7, 1, 1}, {3, 1, 1}},
      // Unscaled: the pure Z shift whatever the centre.
      {"no scale, far centre", 4, 1, 1, 1e6, -1e6, {1, 2, 3}, {1, 2, 7}},
      {"under the tolerance", 4, 1.00004, 0.99996, 50, 50, {1, 2, 3}, {1, 2, 7}},
      {"just over it", 0, 1.00006, 1, 0, 0, {10000, 0, 0}, {10000.6, 0, 0}},
  };
  // Uneven scales by hand: x = 10 + 2 (11 - 10) = 12, y = 20 + 0.5 (21 - 20) = 20.5, z = 0 + 3.
  // Under the tolerance, 1.00004 about 50 would move x = 1 to 0.99804, far outside 1e-9, so that
  // row needs the scale dropped entirely.
  for (const Case& c : cases) {
    ScaledTransform t;
    // The placement matrix must take no part in the result.
    InitScaledTransform(t, Rotation90AboutZ(), c.zShift, c.sx, c.sy, c.cx, c.cy);
    trMatrix m;
    ScalingMatrixOf(t, m);
    ExpectPoint(Map(m, c.in), c.want, c.name);
  }
}

TEST(ScaledTransform, UnscaledMatrixIsAPureTranslationKind) {
  ScaledTransform t;
  InitScaledTransformIdentity(t, 2.5, 1, 1, 30, 40);
  trMatrix m;
  ScalingMatrixOf(t, m);
  EXPECT_EQ(m.cls, kMatTranslate);
  ResetScaledTransform(t);
  // m still holds the translation, so this call has to set the kind anew.
  ScalingMatrixOf(t, m);
  EXPECT_EQ(m.cls, kMatIdentity);
}

TEST(ScaledTransform, PlacementMatrixAppliesTheScalingFirst) {
  ScaledTransform t;
  // The order shows in the numbers: turning first would give (79, 11, 0), and scaling that would
  // end at (148, 15.5, 3).
  InitScaledTransform(t, Rotation90AboutZ(), 3, 2, 0.5, 10, 20);
  trMatrix m;
  PlacementMatrix(t, m);
  // (11, 21, 0) scales to (12, 20.5, 3), then turns to (-20.5, 12, 3) and moves by 100 in x.
  ExpectPoint(Map(m, {11, 21, 0}), {79.5, 12, 3}, "placed");
}

TEST(ScaledTransform, ResetAndCopyTouchOnlyWhatTheySay) {
  ScaledTransform a, b;
  InitScaledTransform(a, Rotation90AboutZ(), 1, 2, 3, 4, 5);
  InitScaledTransformIdentity(b, 6, 7, 8, 9, 10);
  // The destination comes first. b keeps its own 6 to 10, which differ from a's 1 to 5 so that a
  // stray copy would show.
  CopyTransformMatrix(b, a);
  ExpectPoint(Map(b.matrix, {1, 0, 0}), {100, 1, 0}, "copied matrix");
  EXPECT_EQ(b.matrix.cls, a.matrix.cls);
  EXPECT_EQ(b.zShift, 6);
  EXPECT_EQ(b.scaleX, 7);
  EXPECT_EQ(b.scaleY, 8);
  EXPECT_EQ(b.centreX, 9);
  EXPECT_EQ(b.centreY, 10);

  ResetScaledTransform(a);
  EXPECT_EQ(a.matrix.cls, kMatIdentity);
  ExpectPoint(Map(a.matrix, {1, 2, 3}), {1, 2, 3}, "reset matrix");
  EXPECT_EQ(a.zShift, 0);
  EXPECT_EQ(a.scaleX, 1);
  EXPECT_EQ(a.scaleY, 1);
  EXPECT_EQ(a.centreX, 0);
  EXPECT_EQ(a.centreY, 0);
}

}  // namespace
