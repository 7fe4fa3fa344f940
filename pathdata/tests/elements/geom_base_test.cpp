/*
 * Checks straight path elements, plain and with tool axes, against values worked out by hand. Each
 * test builds its own elements, mostly from a table of cases, so no state passes between tests.
 * The thread through them is the flags word: asking for the turning angle or axis fills caches and
 * sets bits there, trimming, reversing or a real transform clears it, and a copy or clone keeps
 * it. Several tests therefore query first, change the line, then query again, which exposes a
 * stale cached answer.
 */
#include "pathdata/elements/geom_base.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Geom::GeomBase;

constexpr double kEps = 1e-12;

// The tolerance applies to each coordinate separately and is absolute. The checks are non-fatal,
// so one call can report all three coordinates.
void ExpectPt(const TPt3d& got, const TPt3d& want, double eps = kEps) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

TEST(GeomLine, LengthEvalParamTable) {
  struct Case {
    TPt3d sp, ep;
    double length;
    double t;
    TPt3d at_t;
    TPt3d probe;
    double param;
  };
  const Case cases[] = {
      // unclamped evaluation and projection beyond the end
      {{0, 0, 0}, {1, 0, 0}, 1, 2, {2, 0, 0}, {5, 3, 0}, 5},
      {{1, 2, 3}, {4, 6, 3}, 5, 0.5, {2.5, 4, 3}, {1, 2, 10}, 0},
      {{0, 0, 0}, {0, 0, -2}, 2, -1, {0, 0, 2}, {7, 7, -1}, 0.5},
      // zero length: parameter 0 for every point
      {{1, 1, 1}, {1, 1, 1}, 0, 0.7, {1, 1, 1}, {9, 9, 9}, 0},
  };
  // The parameter is a fraction of the length, not a distance. In the second row the line runs by
  // (3, 4, 0), hence length 5, and the probe differs from the start only in z, square to the line,
  // so it projects to 0.
  for (const Case& c : cases) {
    Geom::Line line(c.sp, c.ep);
    EXPECT_NEAR(line.length(), c.length, kEps);
    ExpectPt(line.eval(c.t), c.at_t);
    EXPECT_NEAR(line.param(c.probe), c.param, kEps);
  }
}

TEST(GeomLine, TangentAndZeroLength) {
  TPt3d tan;
  EXPECT_TRUE(Geom::Line({0, 0, 0}, {0, 3, 4}).eval_tan(0.3, tan));
  ExpectPt(tan, {0, 0.6, 0.8});
  // Filling tan with 5s shows that the failing call still writes its fallback direction, +X,
  // rather than leaving the argument alone.
  tan = {5, 5, 5};
  EXPECT_FALSE(Geom::Line({2, 2, 2}, {2, 2, 2}).eval_tan(0.3, tan));
  ExpectPt(tan, {1, 0, 0});
}

TEST(GeomLine, DerivsWritesPointVelocityAndZeros) {
  Geom::Line line({1, 0, 0}, {3, 2, 0});
  TPt3d out[5];
  for (TPt3d& p : out) p = {9, 9, 9};
  // An order of n fills n + 1 entries, so order 3 writes out[0] to out[3]. The first derivative is
  // end minus start, (2, 2, 0), and is not scaled to unit length.
  line.derivs(0.5, 3, out);
  ExpectPt(out[0], {2, 1, 0});
  ExpectPt(out[1], {2, 2, 0});
  ExpectPt(out[2], {0, 0, 0});
  ExpectPt(out[3], {0, 0, 0});
  ExpectPt(out[4], {9, 9, 9});  // beyond n: untouched
  TPt3d none{9, 9, 9};
  line.derivs(0.5, -1, &none);
  ExpectPt(none, {9, 9, 9});
}

TEST(GeomLine, TrimEitherEndWithAndWithoutPoint) {
  struct Case {
    bool at_end;
    const TPt3d* point;
    TPt3d sp, ep;
  };
  const TPt3d snap{1, 0.5, 0};
  const Case cases[] = {
      {false, nullptr, {1, 0, 0}, {4, 0, 0}},
      {true, nullptr, {0, 0, 0}, {1, 0, 0}},
      {false, &snap, {1, 0.5, 0}, {4, 0, 0}},
      {true, &snap, {0, 0, 0}, {1, 0.5, 0}},
  };
  for (const Case& c : cases) {
    Geom::Line line({0, 0, 0}, {4, 0, 0});
    line.flags = 0x7;
    // Cutting the 4 long line at 0.25 gives x = 1. A supplied point replaces the computed one
    // exactly, even off the line as here, and at_end selects which end moves.
    EXPECT_TRUE(line.trim(0.25, c.point, c.at_end));
    EXPECT_EQ(line.sp(), c.sp);
    EXPECT_EQ(line.ep(), c.ep);
    EXPECT_EQ(line.flags, 0);
  }
}

TEST(GeomLine, TransformReverseBoxAndIdentity) {
  Geom::Line line({1, 2, 3}, {-1, 5, 0});
  line.flags = 0x40;
  trMatrix id;
  line.transform(id);
  EXPECT_EQ(line.flags, 0x40);  // the identity word skips the transform and keeps the caches
  EXPECT_EQ(line.sp(), (TPt3d{1, 2, 3}));

  trMatrix m;
  TranslationMatrix(m, {10, 0, 0});
  line.transform(m);
  EXPECT_EQ(line.flags, 0);
  ExpectPt(line.sp(), {11, 2, 3});
  ExpectPt(line.ep(), {9, 5, 0});

  line.reverse();
  ExpectPt(line.sp(), {9, 5, 0});
  CBox3d box;
  line.bbox(box);
  // The box takes its extremes per coordinate: after the move neither end point equals the minimum
  // corner, which has x from one end and y from the other.
  ExpectPt(box.min, {9, 2, 0});
  ExpectPt(box.max, {11, 5, 3});

  trLineGeo geo = LineGeoOf(line);
  EXPECT_EQ(geo.start, line.sp());
  EXPECT_EQ(geo.end, line.ep());
}

TEST(GeomLine, ClonesKeepClassAndFlags) {
  Geom::Rapid rapid({0, 0, 0}, {1, 1, 1});
  rapid.flags = 0x11;
  std::shared_ptr<GeomBase> c = rapid.clone();
  EXPECT_EQ(c->type(), GeomBase::kRapid);
  EXPECT_EQ(c->flags, 0x11);
  EXPECT_EQ(c->ep(), (TPt3d{1, 1, 1}));
  EXPECT_EQ(Geom::Line().clone()->type(), GeomBase::kLine);

  Geom::RapidIJK rijk({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0});
  std::shared_ptr<GeomBase> c2 = rijk.clone();
  EXPECT_EQ(c2->type(), GeomBase::kRapidIJK);
  // The axis at the end shows that a clone made through the base class also carries the tool axes,
  // not just the end points.
  ExpectPt(c2->tl_norm(1), {1, 0, 0});
  EXPECT_EQ(Geom::LineIJK().clone()->type(), GeomBase::kLineIJK);
}

TEST(GeomLine, ParamAccyIsFractionOfLengthCappedAtOne) {
  Geom::Line line({0, 0, 0}, {4, 0, 0});
  EXPECT_DOUBLE_EQ(line.param_accy(1), 0.25);
  EXPECT_DOUBLE_EQ(line.param_accy(5), 1.0);
  Geom::Line dot({1, 1, 1}, {1, 1, 1});
  // A zero length line answers 1, meaning one step covers it, and the 0 / 0 case on the next line
  // must not yield NaN.
  EXPECT_DOUBLE_EQ(dot.param_accy(0.1), 1.0);
  EXPECT_FALSE(std::isnan(dot.param_accy(0)));
  ExpectPt(line.tl_norm(0.5), {0, 0, 1});
}

TEST(GeomLineIJK, ToolAxisTurnsAtConstantSpeed) {
  Geom::LineIJK line({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0});
  EXPECT_NEAR(line.axis_angle(), 90, kEps);
  ExpectPt(line.rot_axis(), {0, 1, 0});
  const double s45 = std::sin(M_PI / 4);
  struct Case {
    double t;
    TPt3d axis;
  };
  const Case cases[] = {
      {0, {0, 0, 1}},
      {0.5, {s45, 0, s45}},
      {1, {1, 0, 0}},
      {1.0 / 3, {0.5, 0, std::sqrt(3.0) / 2}},
      {1e-11, {0, 0, 1}},  // within the end tolerance: the start axis itself
  };
  // The axis turns by an equal angle per unit of t. At t = 1/3 it has turned 30 of 90 degrees,
  // giving (sin 30, 0, cos 30) = (0.5, 0, 0.866); blending the two axes linearly and normalising
  // would give (0.447, 0, 0.894).
  for (const Case& c : cases) ExpectPt(line.tl_norm(c.t), c.axis);
  EXPECT_EQ(line.flags & 0x300, 0x300);
}

TEST(GeomLineIJK, EqualAxesFallBackToAnyNormal) {
  struct Case {
    TPt3d axis;
    TPt3d rot;
  };
  const Case cases[] = {
      {{0, 0, 1}, {0, 1, 0}},   // s x (1,0,0)
      {{1, 0, 0}, {0, 0, 1}},   // s x (0,1,0) when s is along X
      {{0, 0, -1}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    Geom::LineIJK line({0, 0, 0}, {1, 1, 1}, c.axis, c.axis);
    ExpectPt(line.rot_axis(), c.rot);
    EXPECT_EQ(line.axis_angle(), 0);
    for (double t : {0.0, 0.3, 0.77, 1.0}) ExpectPt(line.tl_norm(t), c.axis);
  }
  // Opposite axes: the fallback normal, a half turn.
  Geom::LineIJK flip({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, -1});
  EXPECT_NEAR(flip.axis_angle(), 180, kEps);
  ExpectPt(flip.rot_axis(), {0, 1, 0});
  // Opposite axes define no plane to turn in, so the fallback normal decides the way round: 90
  // degrees about +Y takes Z to X.
  ExpectPt(flip.tl_norm(0.5), {1, 0, 0});
}

TEST(GeomLineIJK, ValidChecksUnitAxes) {
  EXPECT_TRUE(Geom::LineIJK({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}).valid());
  // This row and the next bracket the tolerance on unit length: 3e-7 too long fails, 2e-7 too long
  // passes.
  EXPECT_FALSE(Geom::LineIJK({0, 0, 0}, {1, 0, 0}, {0, 0, 1.0000003}, {1, 0, 0}).valid());
  EXPECT_TRUE(Geom::LineIJK({0, 0, 0}, {1, 0, 0}, {0, 0, 1.0000002}, {1, 0, 0}).valid());
  EXPECT_FALSE(Geom::LineIJK({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}).valid());
}

TEST(GeomLineIJK, TrimCarriesToolAxis) {
  const double s45 = std::sin(M_PI / 4);
  for (bool at_end : {false, true}) {
    Geom::LineIJK line({0, 0, 0}, {2, 0, 0}, {0, 0, 1}, {1, 0, 0});
    // Fills the caches with the full 90 degrees, so that the 45 expected after the trim can only
    // come from a fresh calculation.
    line.axis_angle();
    EXPECT_TRUE(line.trim(0.5, nullptr, at_end));
    EXPECT_EQ(line.flags & 0x300, 0);
    if (at_end) {
      ExpectPt(line.ep(), {1, 0, 0});
      ExpectPt(line.end_ijk(), {s45, 0, s45});
      ExpectPt(line.start_ijk(), {0, 0, 1});
    } else {
      ExpectPt(line.sp(), {1, 0, 0});
      ExpectPt(line.start_ijk(), {s45, 0, s45});
      ExpectPt(line.end_ijk(), {1, 0, 0});
    }
    EXPECT_NEAR(line.axis_angle(), 45, 1e-9);
  }
}

TEST(GeomLineIJK, ReverseAndTransformMoveAxes) {
  Geom::LineIJK line({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0});
  line.axis_angle();
  line.reverse();
  ExpectPt(line.start_ijk(), {1, 0, 0});
  ExpectPt(line.end_ijk(), {0, 0, 1});
  ExpectPt(line.sp(), {1, 0, 0});
  EXPECT_EQ(line.flags, 0);

  trMatrix rot;
  // The arguments are the sine and then the cosine of the angle.
  RotationMatrix(rot, 1.0, 0.0);  // 90 degrees about Z
  TranslateMatrix(rot, {0, 0, 5});
  line.transform(rot);
  ExpectPt(line.sp(), {0, 1, 5});
  ExpectPt(line.start_ijk(), {0, 1, 0});  // directions turn but do not move
  ExpectPt(line.end_ijk(), {0, 0, 1});

  // The end axis is already (0, 0, 1), so the angle becomes 0. That answer is then cached, and
  // setting the end axis has to discard it for the 90 to appear.
  line.set_start_ijk({0, 0, 1});
  EXPECT_EQ(line.axis_angle(), 0);
  line.set_end_ijk({0, 1, 0});
  EXPECT_NEAR(line.axis_angle(), 90, kEps);
}

TEST(GeomLineIJK, CopyKeepsCaches) {
  Geom::LineIJK line({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0});
  line.rot_axis();
  Geom::LineIJK copy(line);
  EXPECT_EQ(copy.flags, line.flags);
  ExpectPt(copy.tl_norm(0.5), line.tl_norm(0.5));
}

}  // namespace
