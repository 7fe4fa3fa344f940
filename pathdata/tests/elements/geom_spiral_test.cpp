#include "pathdata/elements/geom_spiral.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "pathdata/tests/geom_test_support.h"

namespace {

using Geom::GeomBase;
using Geom::Spiral;
using Geom::Spiral_POD;
using Geom::SpiralIJK;

using geomtest::ExpectPt;
using geomtest::kEps;
using geomtest::kPi;
using geomtest::Unit;

Spiral_POD Pod(double r0, double k, double a0, double a1, double rise = 0, double s0 = 0, double s1 = 0) {
  Spiral_POD d;
  d.radius0 = r0;
  d.radius_per_turn = k;
  d.start_angle = a0;
  d.end_angle = a1;
  d.rise_per_turn = rise;
  d.side_offset0 = s0;
  d.side_offset_per_turn = s1;
  return d;
}

double PolylineLength(const GeomBase& g, int n) {
  double len = 0;
  TPt3d prev = g.eval(0);
  for (int i = 1; i <= n; ++i) {
    const TPt3d p = g.eval(double(i) / n);
    len += Length(p - prev);
    prev = p;
  }
  return len;
}

TEST(GeomSpiral, FlatSpiralFromItsOrigin) {
  Spiral sp(Pod(0, 1, 0, 360));
  EXPECT_EQ(sp.type(), GeomBase::kSpiral);
  EXPECT_TRUE(sp.valid());
  ExpectPt(sp.sp(), {0, 0, 0});
  ExpectPt(sp.ep(), {1, 0, 0});
  ExpectPt(sp.eval(0.25), {0, 0.25, 0});
  const double want = 0.5 * (std::sqrt(4 * kPi * kPi + 1) + std::asinh(2 * kPi) / (2 * kPi));
  EXPECT_NEAR(sp.length(), want, 1e-12);
  EXPECT_NEAR(sp.length(), 3.383, 1e-3);
}

TEST(GeomSpiral, ConstantRadiusIsAnArc) {
  Spiral sp(Pod(2, 0, 0, 90));
  EXPECT_NEAR(sp.length(), kPi, 1e-12);
  ExpectPt(sp.eval(0.5), {std::sqrt(2.0), std::sqrt(2.0), 0});
}

TEST(GeomSpiral, HelixLength) {
  Spiral helix(Pod(1, 0, 0, 360, 2));
  EXPECT_NEAR(helix.length(), std::sqrt(4 + 4 * kPi * kPi), 1e-12);
  ExpectPt(helix.eval(0.5), {-1, 0, 1});
}

struct SpiralCase {
  const char* name;
  Spiral_POD d;
};

std::vector<SpiralCase> SpiralTable() {
  Spiral_POD tilted = Pod(0.5, 2, 30, 400, 1.5);
  tilted.centre = {1, -2, 3};
  tilted.axis = Unit({0, 1, 1});
  tilted.start_dir = {1, 0, 0};
  return {
      {"flat outwards", Pod(0.5, 1, 0, 720)},
      {"flat inwards", Pod(3, -1, 0, 900)},
      {"through its origin", Pod(-1, 1, 0, 720)},
      {"negative angles", Pod(1, 0.5, -300, -20)},
      {"conical", Pod(1, 2, 0, 540, -3)},
      {"side offsets", Pod(1, 0.5, 0, 720, 0, 0.3, 0.6)},
      {"everything", Pod(0.2, 1, 45, 500, 2, -0.4, 1)},
      {"tilted axis", tilted},
      {"no sweep", Pod(1, 1, 90, 90, 1)},
  };
}

TEST(GeomSpiral, LengthMatchesTheCurve) {
  for (const SpiralCase& c : SpiralTable()) {
    SCOPED_TRACE(c.name);
    Spiral sp(c.d);
    const double len = sp.length();
    EXPECT_NEAR(len, PolylineLength(sp, 20000), 1e-5 * (1 + len));
  }
}

TEST(GeomSpiral, EvaluationAndTangent) {
  for (const SpiralCase& c : SpiralTable()) {
    SCOPED_TRACE(c.name);
    Spiral sp(c.d);
    ExpectPt(sp.sp(), sp.point_at(c.d.start_angle), 0);
    ExpectPt(sp.ep(), sp.point_at(c.d.end_angle), 0);
    if (c.d.end_angle == c.d.start_angle) continue;
    for (double t : {0.1, 0.5, 0.9}) {
      // The point: centre + radius along the turned start direction + rise + side offset.
      const double a = c.d.start_angle + t * (c.d.end_angle - c.d.start_angle);
      const double phi = a * kPi / 180;
      const TPt3d u = c.d.start_dir, v = Cross(c.d.axis, u);
      const TPt3d dir = std::cos(phi) * u + std::sin(phi) * v;
      const double r = c.d.radius0 + a * c.d.radius_per_turn / 360;
      const double s = c.d.side_offset0 + a * c.d.side_offset_per_turn / 360;
      const TPt3d want = c.d.centre + r * dir + (c.d.rise_per_turn * a / 360) * c.d.axis + s * Cross(c.d.axis, dir);
      ExpectPt(sp.eval(t), want);
      TPt3d tan;
      EXPECT_TRUE(sp.eval_tan(t, tan));
      const TPt3d diff = sp.eval(t + 1e-6) - sp.eval(t - 1e-6);
      ExpectPt(tan, Unit(diff), 1e-5);
    }
  }
}

TEST(GeomSpiral, TangentAtTheOrigin) {
  // At the origin the tangent is the start direction turned to the angle there.
  Spiral out(Pod(0, 1, 0, 360));
  TPt3d tan;
  EXPECT_TRUE(out.eval_tan(0, tan));
  ExpectPt(tan, {1, 0, 0});
  // Starting half a turn before its origin: the origin is passed at t = 0.5 (angle 180), where
  // the spiral heads along -x.
  Spiral through(Pod(-0.5, 1, 0, 360));
  ExpectPt(through.eval(0.5), {0, 0, 0});
  EXPECT_TRUE(through.eval_tan(0.5, tan));
  ExpectPt(tan, {-1, 0, 0});
}

TEST(GeomSpiral, TrimMovesTheAngles) {
  Spiral sp(Pod(0, 1, 0, 720));
  EXPECT_TRUE(sp.trim(0.5, nullptr, true));
  EXPECT_EQ(sp.data().end_angle, 360);
  ExpectPt(sp.ep(), {1, 0, 0});
  EXPECT_TRUE(sp.trim(0.75, nullptr, false));
  EXPECT_EQ(sp.data().start_angle, 270);
  EXPECT_EQ(sp.data().end_angle, 360);
  ExpectPt(sp.sp(), {0, -0.75, 0});
  EXPECT_NEAR(sp.length(), PolylineLength(sp, 5000), 1e-6);
  // Beyond the other end: nothing is left, the angles meet.
  Spiral over(Pod(0, 1, 0, 360));
  EXPECT_TRUE(over.trim(-1, nullptr, true));
  EXPECT_EQ(over.data().end_angle, 0);
  EXPECT_EQ(over.length(), 0);
  // A given point is refused and nothing changes.
  Spiral keep(Pod(0, 1, 0, 360));
  const TPt3d p{0.5, 0, 0};
  EXPECT_FALSE(keep.trim(0.5, &p, true));
  EXPECT_EQ(keep.data().end_angle, 360);
}

TEST(GeomSpiral, ReverseTracesTheSamePointsBackwards) {
  for (const SpiralCase& c : SpiralTable()) {
    SCOPED_TRACE(c.name);
    const Spiral sp(c.d);
    Spiral rev(sp);
    rev.reverse();
    EXPECT_TRUE(rev.valid());
    ExpectPt(rev.sp(), sp.ep());
    ExpectPt(rev.ep(), sp.sp());
    for (double t : {0.2, 0.5, 0.7}) ExpectPt(rev.eval(t), sp.eval(1 - t));
    EXPECT_NEAR(rev.length(), sp.length(), 1e-9);
  }
}

TEST(GeomSpiral, FixedAnswers) {
  Spiral sp(Pod(0, 1, 0, 360));
  EXPECT_EQ(sp.param({1, 0, 0}), 0);
  EXPECT_FALSE(sp.closed());
  EXPECT_FALSE(sp.valid_deriv_impl());
  TPt3d out[3] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
  sp.derivs(0.25, 2, out);
  ExpectPt(out[0], {0, 0.25, 0});
  ExpectPt(out[1], {0, 0, 0}, 0);
  ExpectPt(out[2], {0, 0, 0}, 0);
  sp.set_ep({5, 5, 5});
  ExpectPt(sp.ep(), {1, 0, 0});
  EXPECT_NEAR(sp.param_accy(sp.length() / 4), 0.25, 1e-12);
  EXPECT_EQ(sp.param_accy(100), 1);
  EXPECT_EQ(Spiral(Pod(1, 1, 10, 10)).param_accy(0.1), 1);  // no length: one step covers it
}

TEST(GeomSpiral, Valid) {
  struct Case {
    const char* name;
    TPt3d axis, dir;
    double a0, a1;
    bool ok;
  };
  const Case cases[] = {
      {"default", {0, 0, 1}, {1, 0, 0}, 0, 10, true},
      {"axis too long", {0, 0, 1.000001}, {1, 0, 0}, 0, 10, false},
      {"start direction not square", {0, 0, 1}, Unit({1, 0, 0.001}), 0, 10, false},
      {"angles backwards", {0, 0, 1}, {1, 0, 0}, 10, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spiral_POD d = Pod(0, 1, c.a0, c.a1);
    d.axis = c.axis;
    d.start_dir = c.dir;
    EXPECT_EQ(Spiral(d).valid(), c.ok);
  }
}

TEST(GeomSpiral, TransformMapsEveryPoint) {
  trMatrix rot, mirror, scaled;
  RotationMatrix(rot, Unit({1, 2, 3}), std::sin(0.4), std::cos(0.4));
  TranslateMatrix(rot, {-1, 4, 2});
  GetIdentityMatrix(mirror);
  mirror.m[2][2] = -1;
  mirror.m[0][3] = 1;
  ClassifyMatrix(mirror);
  GetIdentityMatrix(scaled);
  for (int i = 0; i < 3; ++i) scaled.m[i][i] = -0.5;  // a uniform scale that also mirrors
  ClassifyMatrix(scaled);
  for (const SpiralCase& c : SpiralTable()) {
    for (const trMatrix* m : {&rot, &mirror, &scaled}) {
      SCOPED_TRACE(c.name);
      const Spiral sp(c.d);
      Spiral moved(sp);
      moved.transform(*m);
      EXPECT_TRUE(moved.valid());
      for (double t : {0.0, 0.3, 0.6, 1.0}) {
        TPt3d p = sp.eval(t);
        TransformPos(p, *m);
        ExpectPt(moved.eval(t), p);
      }
    }
  }
}

TEST(GeomSpiral, BoxHoldsTheCurve) {
  for (const SpiralCase& c : SpiralTable()) {
    SCOPED_TRACE(c.name);
    Spiral sp(c.d);
    CBox3d box;
    sp.bbox(box);
    CBox3d sampled;
    for (int i = 0; i <= 20000; ++i) sampled.AddPoint(sp.eval(i / 20000.0));
    // The segmented form keeps within 20 x xAccuracy of the curve.
    const double slack = 20 * xAccuracy + 1e-9;
    ExpectPt(box.max, sampled.max, slack);
    ExpectPt(box.min, sampled.min, slack);
  }
}

// A spiral of absurd turns or radius (as a damaged or hostile record can hold) has its box at
// once, holding every point of it; for a sound spiral, the ring of its largest radius about the
// axis swept over its rise.
TEST(GeomSpiral, AnAbsurdSweepHasTheBoxOfItsReachAtOnce) {
  Spiral_POD damaged = Pod(3, 0.5, -2e8, 4e8, 7, 0.25, 0.001);
  damaged.axis = {0, 0.5, 3};
  damaged.start_dir = {2, 1, 0};
  damaged.centre = {5, -6, 7};
  Spiral_POD tilted = Pod(4, 0, 0, 3.6e9);
  tilted.axis = Unit({1, 1, 0});
  tilted.start_dir = {0, 0, 1};
  // A quarter turn of radius 1 about y, far out in x and z: given the ring it reaches.
  Spiral_POD faraway = Pod(1, 0, 0, 90);
  faraway.axis = {0, 1, 0};
  faraway.start_dir = {1, 0, 0};
  faraway.centre = {1e14, 0, 1e14};
  // Two degrees of radius 1 about an axis 1e20 long (as a damaged record can hold): the
  // direction at an angle is cos u + sin (a x u), so it reaches 1e20 along z; the ring of that.
  Spiral_POD stretched = Pod(1, 0, 0, 2);
  stretched.axis = {0, 1e20, 0};
  stretched.start_dir = {1, 0, 0};
  // A quarter turn of radius 1 about an axis 1e9 long: it reaches 1e9 along y, over half a
  // million chords; the ring of that.
  Spiral_POD longAxis = Pod(1, 0, 0, 90);
  longAxis.axis = {0, 0, 1e9};
  longAxis.start_dir = {1, 0, 0};
  Spiral_POD sideways = Pod(0, 0, 32.5, 4000, 0, 0, 32.5);
  sideways.axis = {0, 0, 32};
  sideways.start_dir = {32.5, 32.5, 32.5};
  const struct {
    const char* name;
    Spiral_POD d;
    bool exact;
    TPt3d lo, hi;
  } cases[] = {
      {"a billion degrees of arc", Pod(10, 0, 0, 1e9), true, {-10, -10, 0}, {10, 10, 0}},
      {"a helix of a million turns", Pod(2, 0, 0, 3.6e8, 1), true, {-2, -2, 0}, {2, 2, 1e6}},
      {"a radius of 1e12", Pod(1e12, 0, 0, 720), true, {-1e12, -1e12, 0}, {1e12, 1e12, 0}},
      {"growing over 1e7 turns", Pod(0, 1, 0, 3.6e9), true, {-1e7, -1e7, 0}, {1e7, 1e7, 0}},
      // Radius 4 about a level axis at 45 degrees: x and y reach 4 / sqrt 2 each side, z 4.
      {"about a tilted axis", tilted, true, {-4 / std::sqrt(2.0), -4 / std::sqrt(2.0), -4},
       {4 / std::sqrt(2.0), 4 / std::sqrt(2.0), 4}},
      {"side offsets over 1e6 turns", Pod(1, 0, 0, 3.6e8, 0, 0.5, 1e-6), false, {}, {}},
      // No radius to speak of, but a turn a chord at the least: still far too many.
      {"a point turning 1e12 times", Pod(0, 0, 0, 3.6e14, 1e-3), true, {0, 0, 0}, {0, 0, 1e9}},
      {"vectors neither unit nor square", damaged, false, {}, {}},
      // So far out that rounding alone strays past the chord tolerance: halving never settles.
      {"far off the origin", faraway, true, {1e14 - 1, 0, 1e14 - 1}, {1e14 + 1, 0, 1e14 + 1}},
      {"a side offset of 1e147 over a sliver of a degree", Pod(0, 0, 0, 1e-125, 0, 0, 7e274), false, {}, {}},
      {"an axis 1e20 long", stretched, true, {-1, 0, -1e20}, {1, 0, 1e20}},
      // Stretched by the vectors but not past the rounding: too many chords all the same.
      {"an axis 1e9 long", longAxis, true, {-1, -1e9, 0}, {1, 1e9, 0}},
      {"side offsets about stretched vectors", sideways, false, {}, {}},
  };
  for (const auto& c : cases) {
    for (const bool withAxes : {false, true}) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(withAxes ? "with tool axes" : "plain");
      const SpiralIJK ijk(c.d, Unit({0, 1, 1}), Unit({1, 0, 1}));
      const Spiral plain(c.d);
      const Spiral& sp = withAxes ? static_cast<const Spiral&>(ijk) : plain;
      CBox3d box;
      sp.bbox(box);
      const double size = std::max({Length(box.max - box.min), 1.0});
      const double slack = 1e-9 * size;
      for (int i = 0; i <= 40000; ++i) {
        const TPt3d p = sp.eval(i / 40000.0);
        for (const auto& [v, lo, hi] : {std::tuple{p.x, box.min.x, box.max.x}, std::tuple{p.y, box.min.y, box.max.y},
                                        std::tuple{p.z, box.min.z, box.max.z}}) {
          ASSERT_GE(v, lo - slack) << i;
          ASSERT_LE(v, hi + slack) << i;
        }
      }
      if (c.exact) {
        ExpectPt(box.min, c.lo, slack);
        ExpectPt(box.max, c.hi, slack);
      }
    }
  }
}

// ---- SpiralIJK ----

TEST(GeomSpiralIJK, AxesFollowTheFrame) {
  // Both axes along the spiral's own axis: the tool axis is that axis everywhere.
  SpiralIJK upright(Pod(0.5, 1, 0, 400, 1), {0, 0, 1}, {0, 0, 1});
  EXPECT_EQ(upright.type(), GeomBase::kSpiralIJK);
  EXPECT_TRUE(upright.valid());
  for (double t : {0.2, 0.5, 0.9}) ExpectPt(upright.tl_norm(t), {0, 0, 1});
  // Leaning outwards at both ends by the same angle: leaning outwards along the radial direction
  // everywhere.
  SpiralIJK lean(Pod(1, 1, 0, 90), Unit({1, 0, 1}), Unit({0, 1, 1}));
  const double s = std::sqrt(0.5);
  ExpectPt(lean.tl_norm(0.5), Unit({s, s, 1}));
  SpiralIJK rev(lean);
  rev.reverse();
  for (double t : {0.3, 0.6}) ExpectPt(rev.tl_norm(t), lean.tl_norm(1 - t));
  const auto copy = lean.clone();
  EXPECT_EQ(copy->type(), GeomBase::kSpiralIJK);
}

// The tool axes do not move a point: with any axes the box is the spiral's own, to the bit.
TEST(GeomSpiralIJK, TheBoxIsThatOfItsSpiral) {
  const TPt3d axes[][2] = {{{0, 0, 1}, {0, 0, 1}}, {Unit({1, 0, 1}), Unit({0, 1, 1})}, {{1, 0, 0}, {-1, 0, 0}}};
  for (const SpiralCase& c : SpiralTable()) {
    SCOPED_TRACE(c.name);
    CBox3d plain;
    Spiral(c.d).bbox(plain);
    for (const auto& ax : axes) {
      CBox3d box;
      SpiralIJK(c.d, ax[0], ax[1]).bbox(box);
      EXPECT_EQ(box.min.x, plain.min.x);
      EXPECT_EQ(box.min.y, plain.min.y);
      EXPECT_EQ(box.min.z, plain.min.z);
      EXPECT_EQ(box.max.x, plain.max.x);
      EXPECT_EQ(box.max.y, plain.max.y);
      EXPECT_EQ(box.max.z, plain.max.z);
    }
  }
}

TEST(GeomSpiralIJK, TrimWithAPointChangesNothing) {
  SpiralIJK sp(Pod(1, 1, 0, 360), {0, 0, 1}, Unit({1, 1, 1}));
  const TPt3d before = sp.end_ijk();
  const TPt3d p{0, 0, 0};
  EXPECT_FALSE(sp.trim(0.5, &p, true));
  EXPECT_EQ(sp.end_ijk(), before);
  EXPECT_EQ(sp.data().end_angle, 360);

  SpiralIJK whole(sp);
  EXPECT_TRUE(sp.trim(0.5, nullptr, true));
  ExpectPt(sp.end_ijk(), whole.tl_norm(0.5));
  ExpectPt(sp.tl_norm(0.5), whole.tl_norm(0.25));
  EXPECT_EQ(sp.data().end_angle, 180);
}

TEST(GeomSpiralIJK, PodRoundTripAndTransform) {
  Geom::SpiralIJK_POD pod;
  pod.spiral = Pod(1, 2, 0, 200, 1);
  pod.start_ijk = {0, 0, 1};
  pod.end_ijk = Unit({0, 1, 1});
  SpiralIJK sp(pod);
  const Geom::SpiralIJK_POD back = sp.pod();
  EXPECT_EQ(back.spiral.radius_per_turn, 2);
  EXPECT_EQ(back.end_ijk, pod.end_ijk);
  trMatrix m;
  RotationMatrix(m, Unit({1, 0, 1}), std::sin(2.0), std::cos(2.0));
  SpiralIJK moved(sp);
  moved.transform(m);
  for (double t : {0.25, 0.5}) {
    TPt3d v = sp.tl_norm(t);
    TransformNorm(v, m);
    ExpectPt(moved.tl_norm(t), v);
  }
}

}  // namespace

namespace {

TEST(GeomSpiralBlocks, RoundTripAndDamage) {
  Geom::SpiralIJK_POD pod;
  pod.spiral = Pod(0.5, 2, -30, 400, 1.5, 0.25, -0.75);
  pod.spiral.centre = {1, 2, 3};
  pod.end_ijk = {0, 1, 0};
  uint8_t buf[Geom::kSpiralIJKBlockSize];
  Geom::EncodeSpiralIJKBlock(pod, buf);
  // end angle at offset 120: 400 = 0x4079000000000000, least significant byte first
  EXPECT_EQ(buf[120 + 7], 0x40);
  EXPECT_EQ(buf[120 + 6], 0x79);
  EXPECT_EQ(buf[120], 0x00);
  Geom::SpiralIJK_POD back;
  ASSERT_TRUE(Geom::DecodeSpiralIJKBlock(buf, sizeof buf, back));
  const Spiral_POD& a = pod.spiral;
  const Spiral_POD& b = back.spiral;
  EXPECT_EQ(b.centre, a.centre);
  EXPECT_EQ(b.axis, a.axis);
  EXPECT_EQ(b.start_dir, a.start_dir);
  const double av[] = {a.radius0, a.radius_per_turn, a.rise_per_turn, a.side_offset0,
                       a.side_offset_per_turn, a.start_angle, a.end_angle};
  const double bv[] = {b.radius0, b.radius_per_turn, b.rise_per_turn, b.side_offset0,
                       b.side_offset_per_turn, b.start_angle, b.end_angle};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(bv[i], av[i]) << i;
  EXPECT_EQ(back.start_ijk, pod.start_ijk);
  EXPECT_EQ(back.end_ijk, pod.end_ijk);

  Spiral_POD untouched;
  EXPECT_FALSE(Geom::DecodeSpiralBlock(buf, Geom::kSpiralBlockSize - 1, untouched));
  buf[8 * 10 + 7] = 0x7F;  // radius per turn (offset 80) becomes infinite or NaN
  buf[8 * 10 + 6] = 0xF0;
  EXPECT_FALSE(Geom::DecodeSpiralBlock(buf, Geom::kSpiralBlockSize, untouched));
  EXPECT_EQ(untouched.radius_per_turn, 1);
}

}  // namespace
