// The round whose radius varies along an edge, through the real modeller. Outside oracles:
// OpenCASCADE's BRepCheck_Analyzer (CBiBody::check) on every result, and closed-form volumes:
// a constant round of radius r along an edge of length L removes L r^2 (1 - pi/4); a round whose
// radius runs from r0 to r1 removes less than the round at r1 and more than the one at r0.
#include <cmath>

#include "solids/tests/bi/bi_fixture.h"

namespace {

constexpr double kIn = 0.0254;  // the one-inch cube, in metres

double Volume(CBiId b) {
  double v = 0;
  EXPECT_EQ(CBiBody(b).mass_props(1e-8, nullptr, &v, nullptr, nullptr), 0);
  return v;
}

// The cube's edge along z at x = y = 0, with its parameters at the two ends.
CBiEdge ZEdge(CBiId b, double* tLow, double* tHigh) {
  for (CBiEdge e = CBiBody(b).first_topology().first_edge(); e.is(); e = e.next()) {
    const CBiPoint p = e.vertex_n(0).point(), q = e.vertex_n(1).point();
    if (std::fabs(p.x) < 1e-12 && std::fabs(p.y) < 1e-12 && std::fabs(q.x) < 1e-12 && std::fabs(q.y) < 1e-12) {
      double tp = 0, tq = 0;
      e.param(p, &tp);
      e.param(q, &tq);
      *tLow = p.z < q.z ? tp : tq;
      *tHigh = p.z < q.z ? tq : tp;
      return e;
    }
  }
  return CBiEdge();
}

double RoundLoss(double r) { return kIn * r * r * (1 - M_PI / 4); }

class VariableRoundOcct : public BiTest<OcctImpl> {};

TEST_F(VariableRoundOcct, ARadiusRunningFromOneValueToAnotherRemovesBetweenTheTwoConstantRounds) {
  const CBiId cube = BiPrimitiveBlock({0, 0, 0}, {kIn, kIn, kIn});
  double lo = 0, hi = 0;
  const CBiEdge e = ZEdge(cube, &lo, &hi);
  ASSERT_TRUE(e.is());
  const double r0 = 0.05 * kIn, r1 = 0.15 * kIn;
  const CBiId ids[2] = {e.id(), e.id()};
  const double params[2] = {lo, hi}, radii[2] = {r0, r1};
  const CBiId v = BiRound(cube, 2, ids, params, radii, 1);
  ASSERT_NE(v, 0u) << BiError();
  EXPECT_EQ(CBiBody(v).check(), 0);
  const double full = kIn * kIn * kIn;
  const double got = Volume(v);
  EXPECT_LT(got, full - RoundLoss(r0) - 1e-12);
  EXPECT_GT(got, full - RoundLoss(r1) + 1e-12);
  // The loss of a linear law lies near the mean of the squared radius along the edge.
  const double meanSquare = (r0 * r0 + r0 * r1 + r1 * r1) / 3;
  EXPECT_NEAR(full - got, kIn * meanSquare * (1 - M_PI / 4), 0.05 * RoundLoss(r1));
  // The blend face is narrow at the low end and wide at the high end.
  const CBiBody body(v);
  bool found = false;
  for (int i = 0; i < body.n_faces(); ++i) {
    const CBiBBox b = body.face_n(i).precise_bbox();
    if (b.maxpnt.z - b.minpnt.z > 0.9 * kIn && b.maxpnt.x < 0.5 * kIn && b.maxpnt.y < 0.5 * kIn) {
      found = true;
      EXPECT_NEAR(b.maxpnt.x, r1, 1e-6) << "the widest point of the blend is the larger radius";
    }
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(CBiBody(cube).n_faces(), 6) << "the input stays";
}

TEST_F(VariableRoundOcct, EqualRadiiGiveTheConstantRoundAndTheEdgeDirectionDoesNotMatter) {
  const CBiId cube = BiPrimitiveBlock({0, 0, 0}, {kIn, kIn, kIn});
  double lo = 0, hi = 0;
  const CBiEdge e = ZEdge(cube, &lo, &hi);
  ASSERT_TRUE(e.is());
  const double r = 0.1 * kIn;
  const CBiId ids[3] = {e.id(), e.id(), e.id()};
  const double params[3] = {hi, (lo + hi) / 2, lo}, radii[3] = {r, r, r};
  const CBiId c = BiRound(cube, 3, ids, params, radii, 0);
  ASSERT_NE(c, 0u) << BiError();
  EXPECT_EQ(CBiBody(c).check(), 0);
  EXPECT_NEAR(Volume(c), kIn * kIn * kIn - RoundLoss(r), 1e-5 * 1.6387e-5);
  // Given from the high end first, the law is the same as from the low end.
  const double params2[2] = {hi, lo}, radii2[2] = {0.15 * kIn, 0.05 * kIn};
  const double params3[2] = {lo, hi}, radii3[2] = {0.05 * kIn, 0.15 * kIn};
  const CBiId a = BiRound(cube, 2, ids, params2, radii2, 0);
  const CBiId b = BiRound(cube, 2, ids, params3, radii3, 0);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NEAR(Volume(a), Volume(b), 1e-14);
}

TEST_F(VariableRoundOcct, BadEntriesAreRefusedAndMakeNoBody) {
  const CBiId cube = BiPrimitiveBlock({0, 0, 0}, {kIn, kIn, kIn});
  double lo = 0, hi = 0;
  const CBiEdge e = ZEdge(cube, &lo, &hi);
  ASSERT_TRUE(e.is());
  const CBiId face = CBiBody(cube).face_n(0).id();
  const int before = BiDatabaseCount();
  BiErrorSilent(1);
  struct Case {
    const char* what;
    CBiId id;
    double t, r;
    int n;
  };
  const Case cases[] = {
      {"a face id", face, lo, 0.001, 1},       {"an unknown id", CBiId(999999), lo, 0.001, 1},
      {"a zero radius", e.id(), lo, 0, 1},      {"a negative radius", e.id(), lo, -0.001, 1},
      {"a NaN parameter", e.id(), NAN, 0.001, 1}, {"a parameter off the edge", e.id(), hi + 10, 0.001, 1},
      {"no entries", e.id(), lo, 0.001, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BiRound(cube, c.n, &c.id, &c.t, &c.r, 0), 0u) << c.what;
    EXPECT_EQ(BiError(), kBiErrBadArgument) << c.what;
  }
  EXPECT_EQ(BiDatabaseCount(), before);
}

class VariableRoundKit : public BiTest<TestKitImpl> {};

TEST_F(VariableRoundKit, TheTestKitHasNoVariableRound) {
  const CBiId cube = BiPrimitiveBlock({0, 0, 0}, {1, 1, 1});
  const CBiEdge e = CBiBody(cube).first_topology().first_edge();
  ASSERT_TRUE(e.is());
  const CBiId id = e.id();
  double t0 = 0, t1 = 0;
  ASSERT_TRUE(e.param_bounds(&t0, &t1));
  const double r = 0.1;
  BiErrorSilent(1);
  EXPECT_EQ(BiRound(cube, 1, &id, &t0, &r, 0), 0u);
  EXPECT_EQ(BiError(), kBiErrNotAvailable);
}

}  // namespace
