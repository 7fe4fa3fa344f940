#include "pathdata/elements/geom_arc.h"
#include "pathdata/curves/curve_conics.h"
#include "pathdata/elements/geom_spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "pathdata/tests/geom_test_support.h"

namespace {

using Geom::Arc2D;
using Geom::Arc3D;
using Geom::Arc3D_POD;
using Geom::ArcIJK;
using Geom::GeomBase;

using geomtest::ExpectPt;
using geomtest::kEps;
using geomtest::kPi;
using geomtest::Unit;

Arc3D_POD Pod(TPt3d cp, TPt3d rvec, TPt3d axis, double angle, double dstep) {
  Arc3D_POD d;
  d.cp = cp;
  d.rvec = rvec;
  d.axis = axis;
  d.angle = angle;
  d.dstep = dstep;
  return d;
}

// The point of an arc computed independently of the class: rvec turned about the axis by
// Rodrigues' formula, plus the rise.
TPt3d Expected(const Arc3D_POD& d, double t) {
  const double th = d.angle * kPi / 180 * t;
  const TPt3d& k = d.axis;
  const TPt3d& v = d.rvec;
  const TPt3d turned = std::cos(th) * v + std::sin(th) * Cross(k, v) + (1 - std::cos(th)) * Dot(k, v) * k;
  return d.cp + turned + (t * d.dstep) * k;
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

TEST(GeomArc3D, DefaultIsTheUnitCircle) {
  Arc3D arc;
  EXPECT_EQ(arc.type(), GeomBase::kArc3D);
  EXPECT_TRUE(arc.closed());
  EXPECT_NEAR(arc.length(), 2 * kPi, 1e-12);
  ExpectPt(arc.eval(0.25), {0, 1, 0}, 1e-12);
  EXPECT_NEAR(arc.param({0, -1, 0}), 0.75, 1e-12);
  ExpectPt(arc.sp(), {1, 0, 0}, 0);
  ExpectPt(arc.ep(), {1, 0, 0}, 1e-12);
}

TEST(GeomArc3D, HelixOfOneTurn) {
  Arc3D arc(Pod({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 360, 2));
  EXPECT_FALSE(arc.closed());
  EXPECT_NEAR(arc.length(), std::sqrt(4 + 4 * kPi * kPi), 1e-12);
  ExpectPt(arc.eval(0.5), {-1, 0, 1}, 1e-12);
  EXPECT_TRUE(arc.is_helix(1.9));
  EXPECT_FALSE(arc.is_helix(2));
}

struct ArcCase {
  const char* name;
  Arc3D_POD d;
};

std::vector<ArcCase> ArcTable() {
  const TPt3d tilted = Unit({1, -2, 2});
  return {
      {"quarter in XY", Pod({1, 2, 3}, {2, 0, 0}, {0, 0, 1}, 90, 0)},
      {"clockwise seen from +Z", Pod({0, 0, 0}, {0, 3, 0}, {0, 0, -1}, 135, 0)},
      {"tilted plane", Pod({-1, 0, 4}, Unit(Cross(tilted, {0, 0, 1})) * 1.5, tilted, 200, 0)},
      {"rising helix", Pod({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 540, 3)},
      {"falling helix in YZ", Pod({5, 0, 0}, {0, 0, 2}, {1, 0, 0}, 60, -1)},
      {"full circle", Pod({0, 0, 0}, {0.5, 0, 0}, {0, 1, 0}, 360, 0)},
  };
}

TEST(GeomArc3D, EvaluationTangentDerivativesAgainstClosedForms) {
  for (const ArcCase& c : ArcTable()) {
    SCOPED_TRACE(c.name);
    Arc3D arc(c.d);
    const double r = Length(c.d.rvec), th = c.d.angle * kPi / 180;
    EXPECT_NEAR(arc.length(), std::hypot(r * th, c.d.dstep), 1e-9);
    EXPECT_NEAR(arc.length(), PolylineLength(arc, 4000), 1e-5);
    for (double t : {0.0, 0.1, 0.5, 0.77, 1.0}) {
      ExpectPt(arc.eval(t), Expected(c.d, t));
      // Tangent and first derivative against a central difference of the closed form.
      const double h = 1e-6;
      const TPt3d diff = (Expected(c.d, t + h) - Expected(c.d, t - h)) * (1 / (2 * h));
      TPt3d tan;
      EXPECT_TRUE(arc.eval_tan(t, tan));
      ExpectPt(tan, Unit(diff), 1e-7);
      TPt3d out[4];
      arc.derivs(t, 3, out);
      ExpectPt(out[0], Expected(c.d, t));
      ExpectPt(out[1], diff, 1e-5);
      const TPt3d diff2 = (Expected(c.d, t + 1e-4) - 2 * Expected(c.d, t) + Expected(c.d, t - 1e-4)) * 1e8;
      ExpectPt(out[2], diff2, 1e-3 * (1 + Length(diff2)));
      // Third derivative: the first turned twice more, without the rise.
      const double w = th;
      const TPt3d first = out[1] - c.d.dstep * c.d.axis;
      ExpectPt(out[3], -w * w * first, 1e-9 * (1 + w * w * w * r));
    }
    if (c.d.angle < 360) {
      for (double t : {0.0, 0.25, 0.6, 0.99}) EXPECT_NEAR(arc.param(arc.eval(t)), t, 1e-9);
    }
  }
}

TEST(GeomArc3D, ZeroSweepAndZeroRadius) {
  // No sweep: param is 0 instead of a division by zero; the tangent is still the direction of
  // turning at the start.
  Arc3D flat(Pod({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0, 0));
  EXPECT_EQ(flat.length(), 0);
  EXPECT_EQ(flat.param({0, 1, 0}), 0);
  TPt3d tan;
  EXPECT_TRUE(flat.eval_tan(0.5, tan));
  ExpectPt(tan, {0, 1, 0});
  EXPECT_EQ(flat.seg_count(0.01), 1);
  // No radius but a rise: a straight climb along the axis.
  Arc3D climb(Pod({1, 1, 0}, {0, 0, 0}, {0, 0, 1}, 90, 2));
  ExpectPt(climb.eval(0.5), {1, 1, 1});
  EXPECT_TRUE(climb.eval_tan(0.5, tan));
  ExpectPt(tan, {0, 0, 1});
  // No radius and no rise: no tangent.
  Arc3D dot(Pod({1, 1, 0}, {0, 0, 0}, {0, 0, 1}, 90, 0));
  EXPECT_FALSE(dot.eval_tan(0.5, tan));
  ExpectPt(tan, {1, 0, 0});
}

TEST(GeomArc3D, ReverseTracesTheSamePointsBackwards) {
  for (const ArcCase& c : ArcTable()) {
    SCOPED_TRACE(c.name);
    const Arc3D arc(c.d);
    Arc3D rev(arc);
    rev.reverse();
    ExpectPt(rev.sp(), arc.ep());
    EXPECT_NEAR(rev.angle(), arc.angle(), 0);
    for (double t : {0.0, 0.3, 1.0}) ExpectPt(rev.eval(t), arc.eval(1 - t));
    TPt3d t0, t1;
    rev.eval_tan(0, t0);
    arc.eval_tan(1, t1);
    ExpectPt(t0, -t1);
    rev.reverse();
    ExpectPt(rev.sp(), arc.sp());
    ExpectPt(rev.ep(), arc.ep());
    EXPECT_EQ(rev.angle(), arc.angle());
  }
}

TEST(GeomArc3D, TrimAtEitherEnd) {
  const Arc3D_POD half = Pod({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 180, 0);
  struct Case {
    double t;
    bool at_end;
    double angle;
    TPt3d sp, ep;
    TPt3d mid;  // point at 0.5 of the trimmed arc
  };
  const double s = std::sqrt(0.5);
  const Case cases[] = {
      {0.5, true, 90, {1, 0, 0}, {0, 1, 0}, {s, s, 0}},
      {0.5, false, 90, {0, 1, 0}, {-1, 0, 0}, {-s, s, 0}},
      // back past the start: the arc now runs clockwise
      {-0.5, true, 90, {1, 0, 0}, {0, -1, 0}, {s, -s, 0}},
      // beyond the end
      {1.5, true, 270, {1, 0, 0}, {0, -1, 0}, {-s, s, 0}},
      // at its own end: nothing changes
      {1, true, 180, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    Arc3D arc(half);
    EXPECT_TRUE(arc.trim(c.t, nullptr, c.at_end));
    EXPECT_NEAR(arc.angle(), c.angle, 1e-12);
    ExpectPt(arc.sp(), c.sp);
    ExpectPt(arc.ep(), c.ep);
    ExpectPt(arc.eval(0.5), c.mid);
  }
  // A helix keeps its pitch: trimming the end at 0.25 keeps a quarter of the rise.
  Arc3D helix(Pod({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 360, 4));
  helix.trim(0.25, nullptr, true);
  ExpectPt(helix.ep(), {0, 1, 1});
  helix.trim(0.5, nullptr, false);
  ExpectPt(helix.sp(), {std::cos(kPi / 4), std::sin(kPi / 4), 0.5});
}

TEST(GeomArc3D, TrimOntoAPointRefitsTheEnd) {
  Arc3D arc(Pod({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 180, 0));
  const TPt3d p{0, 1.0000001, 0};  // near the point at 0.5
  EXPECT_TRUE(arc.trim(0.5, &p, true));
  ExpectPt(arc.ep(), p, 1e-9);
  ExpectPt(arc.sp(), {1, 0, 0});
  EXPECT_NEAR(arc.angle(), 90, 1e-4);
}

TEST(GeomArc3D, SetEndsRefitKeepingTheRadius) {
  struct Case {
    const char* name;
    Arc3D_POD d;
    bool start;
    TPt3d p;
    double angle;
    TPt3d axis;
    TPt3d mid;
  };
  const double s = std::sqrt(0.5);
  const Case cases[] = {
      {"end further round", Pod({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 90, 0), false, {-1, 0, 0}, 180, {0, 0, 1}, {0, 1, 0}},
      {"start moved back", Pod({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 90, 0), true, {s, -s, 0}, 135, {0, 0, 1}, {std::cos(kPi / 8), std::sin(kPi / 8), 0}},
      // w = 350 lies nearer -10 than the old 10 degrees: the arc turns the other way, and the
      // rise keeps the new end at its height.
      {"past the start, rising", Pod({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 10, 1), false,
       {std::cos(-10 * kPi / 180), std::sin(-10 * kPi / 180), 1}, 10, {0, 0, -1},
       {std::cos(-5 * kPi / 180), std::sin(-5 * kPi / 180), 0.5}},
      // chord of 4 for a radius of 1: a half circle over the chord
      {"chord too long", Pod({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 90, 0), false, {-3, 0, 0}, 180, {0, 0, 1}, {-1, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arc3D arc(c.d);
    const TPt3d other = c.start ? arc.ep() : arc.sp();
    if (c.start)
      arc.set_sp(c.p);
    else
      arc.set_ep(c.p);
    ExpectPt(c.start ? arc.sp() : arc.ep(), c.p);
    ExpectPt(c.start ? arc.ep() : arc.sp(), other);
    EXPECT_NEAR(arc.angle(), c.angle, 1e-9);
    ExpectPt(arc.axis(), c.axis);
    ExpectPt(arc.eval(0.5), c.mid);
    EXPECT_GE(arc.angle(), 0);
  }
}

TEST(GeomArc3D, TransformMapsEveryPoint) {
  trMatrix rot, mirror, scaled, scaledMirror;
  RotationMatrix(rot, Unit({1, 1, 1}), std::sin(0.7), std::cos(0.7));
  TranslateMatrix(rot, {3, -2, 5});
  GetIdentityMatrix(mirror);
  mirror.m[0][0] = -1;  // x -> -x
  mirror.m[1][3] = 2;
  ClassifyMatrix(mirror);
  GetIdentityMatrix(scaled);
  for (int i = 0; i < 3; ++i) scaled.m[i][i] = 2.5;
  ClassifyMatrix(scaled);
  scaledMirror = scaled;
  scaledMirror.m[2][2] = -2.5;
  ClassifyMatrix(scaledMirror);
  const trMatrix* mats[] = {&rot, &mirror, &scaled, &scaledMirror};
  for (const ArcCase& c : ArcTable()) {
    for (const trMatrix* m : mats) {
      SCOPED_TRACE(c.name);
      Arc3D arc(c.d);
      Arc3D moved(arc);
      moved.transform(*m);
      EXPECT_GE(moved.angle(), 0);
      for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
        TPt3d p = arc.eval(t);
        TransformPos(p, *m);
        ExpectPt(moved.eval(t), p, 1e-9);
      }
      // param stays the inverse of eval after a mirror
      if (c.d.angle < 360) {
        EXPECT_NEAR(moved.param(moved.eval(0.3)), 0.3, 1e-9);
      }
    }
  }
}

TEST(GeomArc3D, SegCount) {
  struct Case {
    double radius, angle, tol;
    int count;
  };
  const Case cases[] = {
      {1, 90, 0.01, 6},  // ceil(1.5708 / (2 acos(0.99)))
      {1, 90, 1, 1},
      {1, 90, 5, 1},
      {1, 360, 0.01, 23},
      {10, 45, 0.001, 28},
      {1, 0, 0.01, 1},
      {1, 90, 0, Geom::Arc::kMaxSegCount},
      {1, 90, -1, Geom::Arc::kMaxSegCount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tol);
    Arc3D arc(Pod({0, 0, 0}, {c.radius, 0, 0}, {0, 0, 1}, c.angle, 0));
    EXPECT_EQ(arc.seg_count(c.tol), c.count);
  }
}

TEST(GeomArc3D, BoxHoldsTheArcAndItsSplineForm) {
  for (const ArcCase& c : ArcTable()) {
    SCOPED_TRACE(c.name);
    Arc3D arc(c.d);
    CBox3d box;
    arc.bbox(box);
    CBox3d sampled;
    for (int i = 0; i <= 20000; ++i) sampled.AddPoint(arc.eval(i / 20000.0));
    // Every point inside; the control polygon of pieces of at most 45 degrees reaches less than
    // a tenth of the radius beyond the arc.
    const double slack = 0.1 * arc.radius() + 1e-9;
    for (double TPt3d::*axis : {&TPt3d::x, &TPt3d::y, &TPt3d::z}) {
      EXPECT_GE(box.max.*axis, sampled.max.*axis - 1e-9);
      EXPECT_LE(box.min.*axis, sampled.min.*axis + 1e-9);
      EXPECT_LE(box.max.*axis, sampled.max.*axis + slack);
      EXPECT_GE(box.min.*axis, sampled.min.*axis - slack);
    }
    if (c.d.angle > 360) continue;  // beyond a turn: the cylinder's box (below)
    Geom::Spline form;
    Arc3DToSpline(arc, form, false);
    ExpectPt(box.max, form.get_bbox().max);
    ExpectPt(box.min, form.get_bbox().min);
  }
}

// Beyond a turn the box is the helix's cylinder: it holds every point, and on each axis it
// reaches past the sampled helix by at most the rise of one turn along that axis (the helix
// meets each extreme direction once a turn, within a turn of either end).
TEST(GeomArc3D, BoxOfAHelixOfMoreThanATurnIsItsCylinders) {
  const TPt3d tilted = Unit({1, -2, 2});
  const struct {
    const char* name;
    Arc3D_POD d;
  } cases[] = {
      {"rising about Z", Pod({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 540, 3)},
      {"falling, tilted", Pod({-1, 0, 4}, Unit(Cross(tilted, {0, 0, 1})) * 1.5, tilted, 1270, -2)},
      {"flat, many turns", Pod({2, 3, 4}, {0, 0.5, 0}, {1, 0, 0}, 3600, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Arc3D arc(c.d);
    CBox3d box;
    arc.bbox(box);
    CBox3d sampled;
    for (int i = 0; i <= 200000; ++i) sampled.AddPoint(arc.eval(i / 200000.0));
    const double turnRise = std::fabs(c.d.dstep) * 360 / c.d.angle;
    for (double TPt3d::*axis : {&TPt3d::x, &TPt3d::y, &TPt3d::z}) {
      const double slack = turnRise * std::fabs(c.d.axis.*axis) + 1e-6;
      EXPECT_GE(box.max.*axis, sampled.max.*axis - 1e-12);
      EXPECT_LE(box.min.*axis, sampled.min.*axis + 1e-12);
      EXPECT_LE(box.max.*axis, sampled.max.*axis + slack);
      EXPECT_GE(box.min.*axis, sampled.min.*axis - slack);
    }
  }
}

// A stored helix of radius 1e6 and 10,000 turns: its spline form would take up to 2,048 pieces
// a turn, its box takes a few steps.
TEST(GeomArc3D, BoxOfTheLongestHelixTakesAFewSteps) {
  Arc3D arc(Pod({5, 0, 0}, {1e6, 0, 0}, {0, 0, 1}, Geom::Arc::kMaxSweep, 50));
  CBox3d box;
  arc.bbox(box);
  ExpectPt(box.min, {5 - 1e6, -1e6, 0}, 1e-6);
  ExpectPt(box.max, {5 + 1e6, 1e6, 50}, 1e-6);
  // Beyond what a record can mean there is no spline form, rather than turns without end.
  Arc3D beyond(Pod({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1e300, 1));
  Geom::Spline form;
  Arc3DToSpline(beyond, form, false);
  EXPECT_EQ(form.c_count(), 0);
  beyond.bbox(box);
  ExpectPt(box.max, {1, 1, 1}, 1e-9);
}

TEST(GeomArc3D, MakeCircleAtKeepsThePointAndRadius) {
  Arc3D helix(Pod({0, 0, 0}, {2, 0, 0}, {0, 0, 1}, 270, 3));
  const TPt3d p = helix.eval(0.5);
  helix.make_circle_at(0.5);
  EXPECT_TRUE(helix.closed());
  ExpectPt(helix.sp(), p);
  EXPECT_NEAR(helix.radius(), 2, 1e-12);
  EXPECT_NEAR(helix.length(), 4 * kPi, 1e-12);
  ExpectPt(helix.eval(0.5), {p.x * -1, p.y * -1, p.z});
}

TEST(GeomArc3D, CloneKeepsClassAndData) {
  Arc3D arc(Pod({1, 2, 3}, {0, 1, 0}, {1, 0, 0}, 33, 1));
  const auto copy = arc.clone();
  EXPECT_EQ(copy->type(), GeomBase::kArc3D);
  ExpectPt(copy->eval(0.4), arc.eval(0.4), 0);
}

// ---- Arc2D ----

trCircleGeo Circle(TPt3d s, TPt3d e, TPt3d c, int32_t dir) {
  trCircleGeo g;
  g.start = s;
  g.end = e;
  g.centre = c;
  g.radius = Length(TPt3d{s.x - c.x, s.y - c.y, 0});
  g.direction = dir;
  return g;
}

TEST(GeomArc2D, QueriesAndEvaluation) {
  // Clockwise from (1,0) to (0,-1), falling from 2 to 0.
  Arc2D arc(Circle({1, 0, 2}, {0, -1, 0}, {0, 0, 0}, 0));
  EXPECT_EQ(arc.type(), GeomBase::kArc2D);
  EXPECT_TRUE(arc.valid());
  ExpectPt(arc.axis(), {0, 0, -1});
  EXPECT_NEAR(arc.angle(), 90, 1e-12);
  EXPECT_NEAR(arc.dstep(), 2, 1e-12);  // measured along the downward axis
  const double s = std::sqrt(0.5);
  ExpectPt(arc.eval(0.5), {s, -s, 1});
  // 120 degrees counter-clockwise of the start, against the arc's turning sense
  EXPECT_NEAR(arc.param({3 * std::cos(2 * kPi / 3), 3 * std::sin(2 * kPi / 3), 7}), -4.0 / 3, 1e-9);
  EXPECT_NEAR(arc.length(), std::hypot(kPi / 2, 2), 1e-12);
  // The first derivative of a falling clockwise arc points down.
  TPt3d d[2];
  arc.derivs(0.5, 1, d);
  ExpectPt(d[1], {-s * kPi / 2, -s * kPi / 2, -2});
  TPt3d tan;
  EXPECT_TRUE(arc.eval_tan(0.5, tan));
  ExpectPt(tan, Unit(d[1]));
  CBox3d box;
  arc.bbox(box);
  ExpectPt(box.max, {1, 0, 2});
  ExpectPt(box.min, {0, -1, 0});
}

TEST(GeomArc2D, ToArc3DKeepsEndsBitForBit) {
  const trCircleGeo rec = Circle({0.1, 0.7, 1}, {-0.5, -0.5, 1.5}, {0, 0, 0.25}, 1);
  Arc2D flat(rec);
  Arc3D arc(flat);
  EXPECT_EQ(arc.sp(), rec.start);
  EXPECT_EQ(arc.ep(), rec.end);
  ExpectPt(arc.cp(), {0, 0, 1});  // at the start's level
  for (double t : {0.2, 0.5, 0.8}) ExpectPt(arc.eval(t), flat.eval(t));
}

TEST(GeomArc2D, TrimRefusesToLeaveNothing) {
  const trCircleGeo quarter = Circle({1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 1);
  const trCircleGeo full = Circle({1, 0, 0}, {1, 0, 0}, {0, 0, 0}, 1);
  const TPt3d seam{1, 0, 0};
  struct Case {
    const char* name;
    trCircleGeo rec;
    double t;
    const TPt3d* point;
    bool at_end;
    bool ok;
    TPt3d sp, ep;
  };
  const double s = std::sqrt(0.5);
  const Case cases[] = {
      {"end to the start", quarter, 0, nullptr, true, false, {1, 0, 0}, {0, 1, 0}},
      {"start to the end", quarter, 1, nullptr, false, false, {1, 0, 0}, {0, 1, 0}},
      {"full circle cut at its seam", full, 0.5, &seam, true, false, {1, 0, 0}, {1, 0, 0}},
      {"end inward", quarter, 0.5, nullptr, true, true, {1, 0, 0}, {s, s, 0}},
      {"start inward", quarter, 0.5, nullptr, false, true, {s, s, 0}, {0, 1, 0}},
      {"full circle to a half", full, 0.5, nullptr, true, true, {1, 0, 0}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arc2D arc(c.rec);
    EXPECT_EQ(arc.trim(c.t, c.point, c.at_end), c.ok);
    ExpectPt(arc.sp(), c.sp);
    ExpectPt(arc.ep(), c.ep);
  }
  Arc2D half(full);
  half.trim(0.5, nullptr, true);
  EXPECT_NEAR(half.angle(), 180, 1e-9);
}

TEST(GeomArc2D, ReverseAndMirror) {
  Arc2D arc(Circle({1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 1));
  const Arc2D before(arc);
  arc.reverse();
  EXPECT_EQ(arc.record().direction, 0);
  for (double t : {0.25, 0.5}) ExpectPt(arc.eval(t), before.eval(1 - t));
  // A mirror in plan keeps the arc on its mapped points.
  trMatrix m;
  GetIdentityMatrix(m);
  m.m[1][1] = -1;
  ClassifyMatrix(m);
  Arc2D mirrored(before);
  mirrored.transform(m);
  for (double t : {0.25, 0.5, 0.75}) {
    TPt3d p = before.eval(t);
    TransformPos(p, m);
    ExpectPt(mirrored.eval(t), p);
  }
}

TEST(GeomArc2D, SetEndRecomputesTheCentre) {
  Arc2D arc(Circle({1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 1));
  arc.set_ep({-1, 0, 0});
  EXPECT_NEAR(arc.angle(), 180, 1e-9);
  ExpectPt(arc.cp(), {0, 0, 0});
  ExpectPt(arc.eval(0.5), {0, 1, 0});
}

// ---- ArcIJK ----

TEST(GeomArcIJK, AxisTurnsWithTheFrame) {
  const double s = std::sqrt(0.5);
  struct Case {
    const char* name;
    TPt3d start, end;
    double t;
    TPt3d want;
  };
  // Quarter arc in XY from (1,0,0) to (0,1,0).
  const Case cases[] = {
      {"both along the arc axis", {0, 0, 1}, {0, 0, 1}, 0.37, {0, 0, 1}},
      // tilted outwards by the same angle at both ends: tilted outwards everywhere
      {"fixed in the frame", Unit({1, 0, 1}), Unit({0, 1, 1}), 0.5, Unit({s, s, 1})},
      // upright to radial: half way at the middle, leaning along the middle's radius
      {"upright to radial", {0, 0, 1}, {0, 1, 0}, 0.5, {0.5, 0.5, s}},
      {"at the start", {0, 0, 1}, {0, 1, 0}, 0, {0, 0, 1}},
      {"at the end", {0, 0, 1}, {0, 1, 0}, 1, {0, 1, 0}},
      // opposite everywhere: turns through the radial direction, staying of unit length
      {"opposite", {0, 0, 1}, {0, 0, -1}, 0.5, {s, s, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcIJK arc(Arc3D(Pod({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 90, 0)), c.start, c.end);
    const TPt3d v = arc.tl_norm(c.t);
    ExpectPt(v, c.want);
    EXPECT_NEAR(v.length(), 1, 1e-12);
  }
}

TEST(GeomArcIJK, ReverseTrimAndTransformKeepTheAxes) {
  ArcIJK arc(Arc3D(Pod({1, 0, 0}, {0, 2, 0}, {0, 0, 1}, 120, 1)), Unit({0, 1, 1}), Unit({1, 0, 2}));
  ArcIJK rev(arc);
  rev.reverse();
  for (double t : {0.1, 0.5, 0.8}) ExpectPt(rev.tl_norm(t), arc.tl_norm(1 - t));

  ArcIJK end(arc);
  EXPECT_TRUE(end.trim(0.5, nullptr, true));
  ExpectPt(end.end_ijk(), arc.tl_norm(0.5));
  ExpectPt(end.tl_norm(0.5), arc.tl_norm(0.25));
  ExpectPt(end.ep(), arc.eval(0.5));
  ArcIJK start(arc);
  EXPECT_TRUE(start.trim(0.5, nullptr, false));
  ExpectPt(start.start_ijk(), arc.tl_norm(0.5));
  ExpectPt(start.tl_norm(0.5), arc.tl_norm(0.75));

  trMatrix rot, mirror;
  RotationMatrix(rot, Unit({0, 1, 1}), std::sin(1.1), std::cos(1.1));
  TranslateMatrix(rot, {1, 2, 3});
  GetIdentityMatrix(mirror);
  mirror.m[0][0] = -1;
  ClassifyMatrix(mirror);
  for (const trMatrix* m : {&rot, &mirror}) {
    ArcIJK moved(arc);
    moved.transform(*m);
    for (double t : {0.0, 0.3, 1.0}) {
      TPt3d v = arc.tl_norm(t);
      TransformNorm(v, *m);
      ExpectPt(moved.tl_norm(t), v);
    }
  }
}

TEST(GeomArcIJK, ValidClosedCloneAndCircle) {
  ArcIJK arc;
  EXPECT_EQ(arc.type(), GeomBase::kArcIJK);
  EXPECT_TRUE(arc.valid());
  EXPECT_TRUE(arc.closed());
  arc.set_end_ijk(Unit({1, 0, 1}));
  EXPECT_FALSE(arc.closed());
  arc.set_start_ijk({0, 0, 1.0000003});
  EXPECT_FALSE(arc.valid());
  arc.set_start_ijk({0, 0, 1});
  const auto copy = arc.clone();
  EXPECT_EQ(copy->type(), GeomBase::kArcIJK);
  ExpectPt(copy->tl_norm(0.4), arc.tl_norm(0.4), 0);

  const TPt3d v = arc.tl_norm(0.25);
  const TPt3d p = arc.eval(0.25);
  arc.make_circle_at(0.25);
  ExpectPt(arc.start_ijk(), v);
  ExpectPt(arc.end_ijk(), v);
  ExpectPt(arc.sp(), p);
}

TEST(GeomArcIJK, PodRoundTrip) {
  Geom::ArcIJK_POD pod;
  pod.arc = Pod({1, 2, 3}, {0, 0, 2}, {1, 0, 0}, 45, 0.5);
  pod.start_ijk = {0, 1, 0};
  pod.end_ijk = {1, 0, 0};
  const ArcIJK arc(pod);
  const Geom::ArcIJK_POD back = arc.pod();
  EXPECT_EQ(back.arc.cp, pod.arc.cp);
  EXPECT_EQ(back.arc.rvec, pod.arc.rvec);
  EXPECT_EQ(back.arc.angle, pod.arc.angle);
  EXPECT_EQ(back.arc.dstep, pod.arc.dstep);
  EXPECT_EQ(back.end_ijk, pod.end_ijk);
}

}  // namespace

namespace {

TEST(GeomArcBlocks, RoundTripByteOrderAndDamage) {
  Geom::ArcIJK_POD pod;
  pod.arc.cp = {1.5, -2, 3};
  pod.arc.rvec = {0, 0.25, 0};
  pod.arc.axis = {1, 0, 0};
  pod.arc.angle = 45;
  pod.arc.dstep = -0.125;
  pod.start_ijk = {0, 1, 0};
  pod.end_ijk = {0, 0, -1};
  uint8_t buf[Geom::kArcIJKBlockSize];
  Geom::EncodeArcIJKBlock(pod, buf);
  // cp.x = 1.5 = 0x3FF8000000000000, least significant byte first
  EXPECT_EQ(buf[0], 0x00);
  EXPECT_EQ(buf[6], 0xF8);
  EXPECT_EQ(buf[7], 0x3F);
  // angle at offset 72: 45 = 0x4046800000000000
  EXPECT_EQ(buf[72 + 7], 0x40);
  EXPECT_EQ(buf[72 + 6], 0x46);
  Geom::ArcIJK_POD back;
  ASSERT_TRUE(Geom::DecodeArcIJKBlock(buf, sizeof buf, back));
  EXPECT_EQ(back.arc.cp, pod.arc.cp);
  EXPECT_EQ(back.arc.rvec, pod.arc.rvec);
  EXPECT_EQ(back.arc.axis, pod.arc.axis);
  EXPECT_EQ(back.arc.angle, 45);
  EXPECT_EQ(back.arc.dstep, -0.125);
  EXPECT_EQ(back.start_ijk, pod.start_ijk);
  EXPECT_EQ(back.end_ijk, pod.end_ijk);
  // The arc part alone is the first 88 bytes.
  Geom::Arc3D_POD arc;
  ASSERT_TRUE(Geom::DecodeArc3DBlock(buf, Geom::kArc3DBlockSize, arc));
  EXPECT_EQ(arc.dstep, -0.125);

  Geom::Arc3D_POD untouched;
  EXPECT_FALSE(Geom::DecodeArc3DBlock(buf, Geom::kArc3DBlockSize - 1, untouched));
  EXPECT_FALSE(Geom::DecodeArcIJKBlock(buf, Geom::kArcIJKBlockSize - 8, back));
  EXPECT_FALSE(Geom::DecodeArc3DBlock(nullptr, 1000, untouched));
  uint8_t nan[Geom::kArc3DBlockSize];
  Geom::Arc3D_POD plain;
  Geom::EncodeArc3DBlock(plain, nan);
  const double q = std::nan("");
  std::memcpy(nan + 80, &q, 8);  // dstep (host order is little-endian here; any NaN will do)
  EXPECT_FALSE(Geom::DecodeArc3DBlock(nan, sizeof nan, untouched));
  EXPECT_EQ(untouched.angle, 360);  // still the default

  // Sweeps an arc record cannot mean: the block is damaged, in both forms.
  const struct {
    double angle;
    bool read;
  } sweeps[] = {{Geom::Arc::kMaxSweep, true}, {-Geom::Arc::kMaxSweep, true},
                {std::nextafter(Geom::Arc::kMaxSweep, 1e300), false}, {1e300, false}, {-1e300, false}};
  for (const auto& c : sweeps) {
    SCOPED_TRACE(c.angle);
    Geom::ArcIJK_POD p = pod;
    p.arc.angle = c.angle;
    Geom::EncodeArcIJKBlock(p, buf);
    Geom::Arc3D_POD a;
    Geom::ArcIJK_POD b;
    EXPECT_EQ(Geom::DecodeArc3DBlock(buf, Geom::kArc3DBlockSize, a), c.read);
    EXPECT_EQ(Geom::DecodeArcIJKBlock(buf, sizeof buf, b), c.read);
    EXPECT_EQ(a.angle, c.read ? c.angle : 360);
  }
}

}  // namespace
