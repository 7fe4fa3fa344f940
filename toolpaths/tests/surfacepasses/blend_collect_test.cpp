// The stages between the faces' passes and the output of a blend-face run: collection per chain
// in both modes, part units and the operation frame, the normal clean-up, the order and direction
// of flow and cross passes under every top-down and side rule, and the flat points a flat-bottomed
// cutter needs. Passes are hand-made; the mean normals come from a torus patch of the test
// implementation, whose normal (cos v cos u, cos v sin u, sin v) is the oracle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "pathdata/curves/modeller_units.h"
#include "solids/bi/testkit/patch_body.h"
#include "solids/bi/testkit/testkit.h"
#include "toolpaths/surfacepasses/blend_job.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

template <class T>
void Put(trOpInfo& i, int32_t at, T v) {
  std::memcpy(i.bytes + at, &v, sizeof v);
}

enum : int32_t { kZigZagAt = 489, kSideRuleAt = 3256, kPassStyleAt = 3336, kTopDownAt = 3340, kSpiralAt = 3353 };

// A point whose surface and part points are both p; tag goes into u to follow it about.
stBlendPassPoint P(double x, double y, double z, double tag = 0, uint64_t face = 1) {
  stBlendPassPoint q;
  q.surfacePoint = {x, y, z};
  q.partPoint = {x, y, z};
  q.normal = CBiVector(1, 0, 0);
  q.u = tag;
  q.faceId = CBiId(face);
  return q;
}

std::vector<double> Tags(const BlendPass& p) {
  std::vector<double> out;
  for (const stBlendPassPoint& q : p) out.push_back(q.u);
  return out;
}

class BlendCollect : public ::testing::Test {
 protected:
  void SetUp() override {
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
  }
  void TearDown() override { BiDatabaseClose(); }
  static boost::shared_ptr<CBlendFace> Face(uint64_t id, BlendPassList passes) {
    boost::shared_ptr<CBlendFace> f(new CBlendFace(CBiId(id), CBiId(0), 0, stBlendInfo{}));
    f->passes = std::move(passes);
    return f;
  }
  CBlendFaceJob job_;
};

TEST_F(BlendCollect, JoiningModeContinuesEachPassOfTheFirstFaceAndDropsTheLaterFacesExtraPasses) {
  auto a = Face(1, {{P(0, 0, 0, 1), P(1, 0, 0, 2)}, {P(0, 1, 0, 3)}});
  auto b = Face(2, {{P(2, 0, 0, 4)}, {P(2, 1, 0, 5)}, {P(2, 2, 0, 6)}});
  job_.chains = {{a, b}};
  job_.CollectChainPasses();
  ASSERT_EQ(job_.chainPasses.size(), 1u);
  const BlendPassList& L = job_.chainPasses[0];
  ASSERT_EQ(L.size(), 2u);
  EXPECT_EQ(Tags(L.front()), (std::vector<double>{1, 2, 4}));
  EXPECT_EQ(Tags(L.back()), (std::vector<double>{3, 5}));
  EXPECT_EQ(a->passes.size(), 2u);  // the first face's passes were copied
  EXPECT_EQ(Tags(a->passes.front()), (std::vector<double>{1, 2}));
}

TEST_F(BlendCollect, ConcatenationModeForCrossPassesAndSpiralRingsTakesEveryPassInTurn) {
  for (int mode = 0; mode < 2; ++mode) {
    CBlendFaceJob job;
    auto a = Face(1, {{P(0, 0, 0, 1)}, {P(0, 1, 0, 2)}});
    auto b = Face(2, {{P(2, 0, 0, 3)}, {P(2, 1, 0, 4)}, {P(2, 2, 0, 5)}});
    if (mode == 0) {
      Put(job.info, kPassStyleAt, int32_t(1));
    } else {
      Put(job.info, kSpiralAt, uint8_t(1));
      a->startCoEdge.reset(new stFlowCoEdge);
      b->endCoEdge.reset(new stFlowCoEdge);
    }
    job.chains = {{a, b}};
    job.CollectChainPasses();
    ASSERT_EQ(job.chainPasses.size(), 1u);
    std::vector<double> tags;
    for (const BlendPass& p : job.chainPasses[0]) tags.push_back(Tags(p).front());
    EXPECT_EQ(tags, (std::vector<double>{1, 2, 3, 4, 5})) << mode;
    EXPECT_TRUE(b->passes.empty());
  }
}

TEST_F(BlendCollect, AClosedChainInJoiningModeEndsEveryRingWhereItStarts) {
  auto a = Face(1, {{P(0, 0, 0, 1), P(1, 0, 0, 2)}, {}});
  auto b = Face(2, {{P(1, 1, 0, 3), P(0.01, 0, 0, 4)}, {}});
  a->passes.front().front().normal = CBiVector(0, 0.6, 0.8);
  a->startCoEdge.reset(new stFlowCoEdge);
  b->endCoEdge.reset(new stFlowCoEdge);
  job_.chains = {{a, b}};
  job_.CollectChainPasses();
  ASSERT_EQ(job_.chainPasses.size(), 1u);
  const BlendPass& ring = job_.chainPasses[0].front();
  ASSERT_EQ(ring.size(), 4u);
  EXPECT_EQ(ring.back().surfacePoint.x, 0);
  EXPECT_EQ(ring.back().normal.y, 0.6);
  EXPECT_EQ(ring.back().normal.z, 0.8);
  EXPECT_EQ(ring.back().u, 4);  // only the point and normal are taken
  EXPECT_TRUE(job_.chainPasses[0].back().empty());
}

TEST_F(BlendCollect, AChainWithoutPassesAddsNoEntry) {
  job_.chains = {{Face(1, {})}, {Face(2, {{P(0, 0, 0, 7)}})}};
  job_.CollectChainPasses();
  ASSERT_EQ(job_.chainPasses.size(), 1u);
  EXPECT_EQ(Tags(job_.chainPasses[0].front()), (std::vector<double>{7}));
}

TEST_F(BlendCollect, RescalingUsesTheFaceFrameOrOnlyTheFactor) {
  trMatrix frame;
  RotationMatrix(frame, 1, 0);  // a quarter turn about Z
  TranslateMatrix(frame, {10, 0, 0});
  job_.faceFrames[CBiId(1)] = frame;
  job_.chainPasses = {{{P(1, 2, 3, 0, 1), P(1, 2, 3, 0, 2)}}};
  for (stBlendPassPoint& q : job_.chainPasses[0].front()) q.partPoint = {};
  job_.RescalePasses(2);
  const stBlendPassPoint& framed = job_.chainPasses[0].front().front();
  EXPECT_NEAR(framed.partPoint.x, 6, 1e-12);
  EXPECT_NEAR(framed.partPoint.y, 2, 1e-12);
  EXPECT_NEAR(framed.partPoint.z, 6, 1e-12);
  EXPECT_NEAR(framed.normal.x, 0, 1e-12);
  EXPECT_NEAR(framed.normal.y, 1, 1e-12);
  EXPECT_EQ(framed.surfacePoint.x, 1);  // the surface point stays in modeller units
  const stBlendPassPoint& bare = job_.chainPasses[0].front().back();
  EXPECT_EQ(bare.partPoint.x, 2);
  EXPECT_EQ(bare.partPoint.y, 4);
  EXPECT_EQ(bare.partPoint.z, 6);
  EXPECT_EQ(bare.normal.x, 1);
}

TEST_F(BlendCollect, NormalsJustBelowTheHorizontalBecomeHorizontal) {
  struct Case {
    double z, want;
  };
  for (const Case& c : {Case{-1e-9, 0}, Case{-2e-8, -2e-8}, Case{0.5, 0.5}, Case{-0.0, 0}}) {
    CBlendFaceJob job;
    stBlendPassPoint q = P(0, 0, 0);
    q.normal = CBiVector(1, 0, c.z);
    job.chainPasses = {{{q}}};
    job.CleanNormals();
    EXPECT_EQ(job.chainPasses[0].front().front().normal.z, c.want) << c.z;
  }
}

// Two flow passes along +x, the second at y = 1 (to the left of the first).
BlendPassList TwoFlowPasses(double zFirst, double zLast) {
  return {{P(0, 0, zFirst, 1), P(1, 0, zFirst, 2)}, {P(0, 1, zLast, 3), P(1, 1, zLast, 4)}};
}

TEST_F(BlendCollect, FlowPassesAreOrderedByHeightAndTurnedBySideRule) {
  struct Case {
    int topDown, rule;
    double zFirst, zLast;
    std::vector<double> first;  // tags of the list's first pass afterwards
    bool points, order;
  };
  const Case cases[] = {
      {1, 1, 2, 1, {1, 2}, false, false},  // top-down, first higher: kept
      {1, 1, 1, 2, {4, 3}, true, true},    // top-down, last higher: reversed; the side flips
      {1, 1, 1, 1, {1, 2}, false, false},  // equal heights: the last is not higher
      {0, 0, 1, 2, {2, 1}, true, false},   // bottom-up, last higher; rule 0 and left: turned
      {0, 1, 1, 2, {1, 2}, false, false},  // rule 1 in the same case: nothing
      {0, 0, 2, 1, {3, 4}, false, true},   // bottom-up, first higher: reversed
  };
  for (const Case& c : cases) {
    CBlendFaceJob job;
    Put(job.info, kTopDownAt, uint8_t(c.topDown));
    Put(job.info, kSideRuleAt, int32_t(c.rule));
    BlendPassList passes = TwoFlowPasses(c.zFirst, c.zLast);
    bool points = true, order = true;
    job.OrderFlowPasses(passes, &points, &order);
    EXPECT_EQ(Tags(passes.front()), c.first) << c.topDown << c.rule << c.zFirst << c.zLast;
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(order, c.order);
  }
}

TEST_F(BlendCollect, ZigZagReversesEverySecondFlowPass) {
  Put(job_.info, kTopDownAt, uint8_t(1));
  Put(job_.info, kSideRuleAt, int32_t(1));
  Put(job_.info, kZigZagAt, uint8_t(1));
  BlendPassList passes;
  for (int k = 0; k < 5; ++k) passes.push_back({P(0, k, 1, 10 * k), P(1, k, 1, 10 * k + 1)});
  bool points = false, order = false;
  job_.OrderFlowPasses(passes, &points, &order);
  std::vector<std::vector<double>> got;
  for (const BlendPass& p : passes) got.push_back(Tags(p));
  EXPECT_EQ(got, (std::vector<std::vector<double>>{{0, 1}, {11, 10}, {20, 21}, {31, 30}, {40, 41}}));
}

TEST_F(BlendCollect, CrossPassesRunDownWhenTopDownAndTheSideRuleOrdersThem) {
  struct Case {
    int topDown, rule;
    std::vector<std::vector<double>> want;
  };
  // Two cross passes going up, the second at x = 1.
  const Case cases[] = {
      {1, 0, {{4, 3}, {2, 1}}},  // turned to run down; then the second lies left: order reversed
      {1, 1, {{2, 1}, {4, 3}}},
      {0, 0, {{1, 2}, {3, 4}}},  // running up already; the second lies right
      {0, 1, {{3, 4}, {1, 2}}},
  };
  for (const Case& c : cases) {
    CBlendFaceJob job;
    Put(job.info, kTopDownAt, uint8_t(c.topDown));
    Put(job.info, kSideRuleAt, int32_t(c.rule));
    BlendPassList passes{{P(0, 0, 0, 1), P(0, 1, 1, 2)}, {P(1, 0, 0, 3), P(1, 1, 1, 4)}};
    job.OrderCrossPasses(passes);
    std::vector<std::vector<double>> got;
    for (const BlendPass& p : passes) got.push_back(Tags(p));
    EXPECT_EQ(got, c.want) << c.topDown << c.rule;
  }
}

TEST_F(BlendCollect, OrderPassesPicksTheRuleByPassStyleAndLeavesSpiralRingsAlone) {
  // The first pass rises from 1 to 5, the second lies at 6 to its left; top-down, side rule 0.
  struct Case {
    int style, spiral;
    bool closed;
    std::vector<double> first;
  };
  const Case cases[] = {
      {0, 0, false, {3, 4}},  // flow rule: the higher last pass comes first, the side flips with it
      {0, 1, true, {1, 2}},   // a closed chain for the spiral: left as collected
      {1, 0, false, {2, 1}},  // cross rule: turned to run down, the second pass then lies right
  };
  for (const Case& c : cases) {
    CBlendFaceJob job;
    Put(job.info, kTopDownAt, uint8_t(1));
    Put(job.info, kSideRuleAt, int32_t(0));
    Put(job.info, kPassStyleAt, int32_t(c.style));
    Put(job.info, kSpiralAt, uint8_t(c.spiral));
    auto a = Face(1, {}), b = Face(2, {});
    if (c.closed) a->startCoEdge.reset(new stFlowCoEdge), b->endCoEdge.reset(new stFlowCoEdge);
    job.chains = {{a, b}};
    job.chainPasses = {TwoFlowPasses(1, 6)};
    job.chainPasses[0].front().back().partPoint.z = 5;
    job.OrderPasses();
    EXPECT_EQ(Tags(job.chainPasses[0].front()), c.first) << c.style << c.spiral;
  }
}

// Flat points.

stBlendPassPoint Flat(stBlendPassPoint p) {
  p.normal = CBiVector(0, 0, 1);
  return p;
}

TEST_F(BlendCollect, APassWithOneFlatEndPointGetsTheDownhillDirectionTowardsItsOtherEnd) {
  struct Case {
    double zFirst, zLast;
    bool firstFlat;
    double dx, dy;  // expected direction at the flat point
  };
  const Case cases[] = {
      {0, 1, false, -0.6, -0.8},  // the last, higher, point: towards the first
      {0, 0, false, -0.6, -0.8},  // equal heights: from the flat point
      {0, 1, true, -0.6, -0.8},   // the first, lower: from the higher last point towards it
  };
  for (const Case& c : cases) {
    BlendPass pass{P(0, 0, c.zFirst), P(1, 1, 0.5), P(3, 4, c.zLast)};
    BlendPass::iterator flat = c.firstFlat ? pass.begin() : std::prev(pass.end());
    flat->normal = CBiVector(1e-9, 0, 1);
    job_.SetFlatPassDirections(BlendPass(), pass);
    EXPECT_EQ(flat->normal.x, 0);
    EXPECT_EQ(flat->normal.z, 1);
    EXPECT_NEAR(flat->auxDirection.x, c.dx, 1e-12) << c.zFirst << c.zLast << c.firstFlat;
    EXPECT_NEAR(flat->auxDirection.y, c.dy, 1e-12);
    EXPECT_EQ(flat->auxDirection.z, 0);
  }
}

TEST_F(BlendCollect, AFlatPointBetweenTwoOthersIsLeftAlone) {
  BlendPass pass{P(0, 0, 0), Flat(P(1, 0, 0)), P(2, 0, 0)};
  job_.SetFlatPassDirections(BlendPass(), pass);
  auto mid = std::next(pass.begin());
  EXPECT_EQ(mid->normal.z, 1);
  EXPECT_EQ(mid->auxDirection.x, 0);
  EXPECT_EQ(mid->auxDirection.y, 0);
}

TEST_F(BlendCollect, TwoFlatPointsTakeTheFacesMeanNormalsNearThem) {
  bi::PatchSpec s;
  s.surface = bi::kPatchTorus;
  s.r1 = 0.02, s.r2 = 0.005;
  s.u0 = 0, s.u1 = kPi / 2, s.v0 = 0, s.v1 = kPi / 2;
  const CBiId body = bi::MakePatchBody(s);
  ASSERT_NE(body, 0u);
  const CBiFace f = CBiBody(body).first_topology().first_face();
  auto on = [&](double u, double v) {
    stBlendPassPoint q = Flat(P(0, 0, 0));
    q.u = u, q.v = v;
    q.faceId = f.id(), q.bodyId = f.body_id();
    q.auxDirection = CBiVector(7, 7, 7);
    return q;
  };
  BlendPass pass{P(0, 0, 0), on(0.3, kPi / 2 - 0.01), on(0.6, kPi / 2 - 0.02)};
  job_.SetFlatPassDirections(BlendPass(), pass);
  auto torusNormal = [](double u, double v) {
    return CBiVector(std::cos(v) * std::cos(u), std::cos(v) * std::sin(u), std::sin(v));
  };
  const double d = (kPi / 2) / 10000;
  for (auto it = std::next(pass.begin()); it != pass.end(); ++it) {
    const CBiVector sum = torusNormal(it->u + d, it->v) + torusNormal(it->u, it->v + d) +
                          torusNormal(it->u - d, it->v) + torusNormal(it->u, it->v - d);
    const CBiUnitVector want(sum);
    EXPECT_NEAR(it->normal.x, want.x, 1e-9);
    EXPECT_NEAR(it->normal.y, want.y, 1e-9);
    EXPECT_NEAR(it->normal.z, want.z, 1e-9);
    EXPECT_LT(it->normal.z, 1 - 1e-6);
    EXPECT_EQ(it->auxDirection.x, 7);
  }
  EXPECT_EQ(pass.front().normal.x, 1);
}

TEST_F(BlendCollect, AnAllFlatPassPointsEachPointFromTheHigherOfItAndItsPartnerTowardsTheLower) {
  struct Case {
    double zNeighbour, dy;
  };
  for (const Case& c : {Case{1, -1}, Case{-1, 1}}) {
    BlendPass pass{Flat(P(0, 0, 0)), Flat(P(1, 0, 0)), Flat(P(2, 0, 0))};
    const BlendPass neighbour{P(0, 1, c.zNeighbour), P(1, 1, c.zNeighbour), P(2, 1, c.zNeighbour)};
    job_.SetFlatPassDirections(neighbour, pass);
    ASSERT_EQ(pass.size(), 3u);
    double x = 0;
    for (const stBlendPassPoint& q : pass) {
      EXPECT_EQ(q.surfacePoint.x, x++);
      EXPECT_EQ(q.normal.z, 1);
      EXPECT_NEAR(q.auxDirection.x, 0, 1e-12);
      EXPECT_NEAR(q.auxDirection.y, c.dy, 1e-12) << c.zNeighbour;
    }
  }
}

TEST_F(BlendCollect, AnAllFlatPassWhoseRunsFindNoPartnerKeepsItsPoints) {
  BlendPass pass{Flat(P(0, 0, 0, 1)), Flat(P(1, 0, 0, 2))};
  const BlendPass before = pass;
  job_.SetFlatPassDirections({P(0, 1, 1, 0, 2), P(1, 1, 1, 0, 2)}, pass);  // another face
  ASSERT_EQ(pass.size(), 2u);
  auto b = before.begin();
  for (const stBlendPassPoint& q : pass) {
    EXPECT_EQ(q.u, b->u);
    EXPECT_EQ(q.reEvaluate, b->reEvaluate);
    EXPECT_EQ(q.auxDirection.x, b->auxDirection.x);
    ++b;
  }
}

TEST_F(BlendCollect, TheFlatHandOverWorksOnlyForACutterWithAFlatBottom) {
  for (double radius : {3.0, 5.0}) {
    CBlendFaceJob job;
    job.toolRadius = radius;
    job.cornerRadius = 3;
    stBlendPassPoint last = Flat(P(3, 4, 1));
    job.chainPasses = {{{P(0, 0, 0), last}, {Flat(P(0, 0, 0)), Flat(P(1, 0, 0))}, {Flat(P(0, 1, 1)), Flat(P(1, 1, 1))}}};
    job.HandOverFlatPasses();
    const stBlendPassPoint& got = job.chainPasses[0].front().back();
    const stBlendPassPoint& allFlat = job.chainPasses[0].back().front();
    if (radius == 3.0) {
      EXPECT_EQ(got.auxDirection.x, 0);  // a ball cutter: nothing changes
      EXPECT_EQ(allFlat.auxDirection.y, 0);
    } else {
      EXPECT_NEAR(got.auxDirection.x, -0.6, 1e-12);
      EXPECT_NEAR(got.auxDirection.y, -0.8, 1e-12);
      // The last pass pairs with the one before it, which lies lower.
      EXPECT_NEAR(allFlat.auxDirection.y, -1, 1e-12);
    }
  }
}

}  // namespace
