// Passes of UV-box and general blend faces on the test implementation's cylinder patch
// r (cos u, sin u), v over u in [0, pi/2], v in [0, 30 mm], and the boundary lines they are laid
// between. Oracles: the closed form of the cylinder (points, radial normals, iso-curve lengths)
// and hand-made edge tables.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "toolpaths/surfacepasses/blend_boundary.h"
#include "toolpaths/surfacepasses/blend_face.h"
#include "toolpaths/tests/surfacepasses/cylinder_patch_fixture.h"

namespace {

using namespace cyl_patch;

class BlendFacePasses : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenCylinderPatch(&face);
    if (HasFatalFailure()) return;
    prepared.reset(new CBlendFace(face.id(), face.body_id(), 4, {Rc, kBiBlendRound}));
    prepared->PrepareOutline(0.0001, 0.002);
    ASSERT_EQ(prepared->outline.edges.size(), 4u);
  }
  void TearDown() override {
    prepared.reset();
    BiDatabaseClose();
  }
  // The box class with the prepared face's data, as the replacement by its class gets it.
  std::unique_ptr<CUVBoxBlendFace> Box(int32_t code) const {
    const CBlendFace& b = *prepared;
    std::unique_ptr<CUVBoxBlendFace> box(new CUVBoxBlendFace(b.faceId, b.bodyId, code, b.blend, b.outline));
    box->trimId = b.trimId, box->evalFlag = b.evalFlag, box->ownsTrim = false;
    box->umin = b.umin, box->vmin = b.vmin, box->umax = b.umax, box->vmax = b.vmax;
    return box;
  }
  // The prepared face as a general face between co-edges on edge 0 (u = 0) and edge 2 (u = pi/2).
  // An end co-edge alone lies on edge 0, where the classification puts it.
  void Between(bool start, bool end) {
    auto& e = prepared->outline.edges;
    prepared->outline.faceKind = kFaceGeneral;
    if (end && !start) {
      prepared->endCoEdge.reset(new stFlowCoEdge{e[0].startPoint, e[0].endPoint});
      e[0].side = kBlendSideEnd;
      return;
    }
    if (start) {
      prepared->startCoEdge.reset(new stFlowCoEdge{e[0].startPoint, e[0].endPoint});
      e[0].side = kBlendSideStart;
    }
    if (end) {
      prepared->endCoEdge.reset(new stFlowCoEdge{e[2].startPoint, e[2].endPoint});
      e[2].side = kBlendSideEnd;
    }
  }
  static void ExpectOnCylinder(const BlendPassList& passes) {
    for (const BlendPass& p : passes)
      for (const stBlendPassPoint& q : p) {
        EXPECT_NEAR((q.surfacePoint - OnCylinder(q.u, q.v)).length(), 0, 1e-9);
        EXPECT_NEAR((q.normal - CBiVector(std::cos(q.u), std::sin(q.u), 0)).length(), 0, 1e-9);
      }
  }
  CBiFace face;
  boost::shared_ptr<CBlendFace> prepared;
};

TEST_F(BlendFacePasses, StepModeSpreadsPassesByTheIsoCurveLengthAndCodeOneReversesTheirOrder) {
  // Curves of constant u are 30 mm long: 0.007 gives 5 intervals (the arcs, 7.85 mm, would give 2).
  for (int32_t code : {0, 1}) {
    SCOPED_TRACE(code);
    auto box = Box(code);
    box->MakePassesByStep(1e-5, 0.007, BlendPass());
    ASSERT_EQ(box->passes.size(), 6u);
    int i = 0;
    for (const BlendPass& p : box->passes) {
      const double v = Hc * (code == 0 ? i : 5 - i) / 5;
      ASSERT_GE(p.size(), 2u);
      for (const stBlendPassPoint& q : p) EXPECT_NEAR(q.v, v, 1e-12);
      EXPECT_LT(p.front().u, p.back().u);
      ++i;
    }
    ExpectOnCylinder(box->passes);
  }
  // A last pass that ended near u = pi/2 turns every pass's points round.
  auto box = Box(1);
  stBlendPassPoint last;
  last.surfacePoint = OnCylinder(kPi / 2, Hc);
  box->MakePassesByStep(1e-5, 0.007, BlendPass{last});
  ASSERT_EQ(box->passes.size(), 6u);
  EXPECT_NEAR(box->passes.front().front().v, Hc, 1e-12);
  for (const BlendPass& p : box->passes) EXPECT_GT(p.front().u, p.back().u);
}

TEST_F(BlendFacePasses, AnIsoCurveTheModellerReturnsEmptyGivesAOnePointPass) {
  auto box = Box(0);
  box->va = box->vb = 0.01;  // a range of no length: no curve
  box->MakePassesByCount(1e-5, 0, 0, BlendPass());
  ASSERT_EQ(box->passes.size(), 1u);
  ASSERT_EQ(box->passes.front().size(), 1u);
  const stBlendPassPoint& q = box->passes.front().front();
  EXPECT_NEAR(q.u, kPi / 2, 1e-12);
  EXPECT_NEAR(q.v, 0.01, 1e-12);
  EXPECT_NEAR((q.surfacePoint - OnCylinder(kPi / 2, 0.01)).length(), 0, 1e-12);
}

TEST_F(BlendFacePasses, CountModeRunsPassesFromTheStartCoEdgeToTheEndCoEdge) {
  Between(true, true);
  prepared->MakePassesByCount(1e-5, 0, 4, BlendPass());
  ASSERT_EQ(prepared->passes.size(), 5u);
  int i = 0;
  for (const BlendPass& p : prepared->passes) {
    SCOPED_TRACE(i);
    ASSERT_GE(p.size(), 2u);
    EXPECT_NEAR(p.front().u, 0, 1e-12);
    EXPECT_NEAR(p.back().u, kPi / 2, 1e-12);
    for (const stBlendPassPoint& q : p) EXPECT_NEAR(q.v, Hc * (4 - i) / 4, 1e-12);
    ++i;
  }
  ExpectOnCylinder(prepared->passes);
}

TEST_F(BlendFacePasses, WithSeedsTheStartRailKeepsExactlyTheSeedsPoints) {
  Between(true, true);
  const double vs[5] = {0.028, 0.02, 0.013, 0.011, 0.002};
  BlendPass seeds;
  for (double v : vs) {
    stBlendPassPoint s;
    s.surfacePoint = OnCylinder(0, v);
    seeds.push_back(s);
  }
  prepared->MakePassesByCount(1e-5, 0, 4, seeds);
  ASSERT_EQ(prepared->passes.size(), 5u);
  int i = 0;
  for (const BlendPass& p : prepared->passes) {
    ASSERT_FALSE(p.empty());
    EXPECT_NEAR(p.front().u, 0, 1e-9) << i;
    // The modeller's own parameters of the seed, untouched.
    double u = 0, v = 0;
    ASSERT_TRUE(face.params(OnCylinder(0, vs[i]), &u, &v));
    EXPECT_NEAR(p.front().v, v, 1e-12) << i;
    EXPECT_NEAR(v, vs[i], 1e-8);
    ++i;
  }
  ExpectOnCylinder(prepared->passes);
}

TEST_F(BlendFacePasses, StepModeLaysPassesAlongTheCoEdgesAndFollowsTheLastPass) {
  // The free sides are the arcs (7.85 mm): 0.002 gives 4 intervals.
  Between(true, true);
  prepared->MakePassesByStep(1e-5, 0.002, BlendPass());
  ASSERT_EQ(prepared->passes.size(), 5u);
  int j = 0;
  for (const BlendPass& p : prepared->passes) {
    SCOPED_TRACE(j);
    ASSERT_GE(p.size(), 2u);
    for (const stBlendPassPoint& q : p) EXPECT_NEAR(q.u, kPi / 2 * j / 4, 1e-9);
    EXPECT_NEAR(p.front().v, 0, 1e-12);
    EXPECT_NEAR(p.back().v, Hc, 1e-12);
    ++j;
  }
  ExpectOnCylinder(prepared->passes);
  prepared->passes.clear();
  stBlendPassPoint last;
  last.surfacePoint = OnCylinder(0, Hc);
  prepared->MakePassesByStep(1e-5, 0.002, BlendPass{last});
  ASSERT_EQ(prepared->passes.size(), 5u);
  for (const BlendPass& p : prepared->passes) EXPECT_NEAR(p.front().v, Hc, 1e-12);
}

TEST_F(BlendFacePasses, WhichCoEdgesAFaceHasDecidesWhetherItGetsPasses) {
  struct Row {
    bool start, end;
    bool seeds;
    size_t countPasses, stepPasses;
  } rows[] = {
      {false, false, false, 0, 0},
      {true, false, false, 0, 5},  // first face of its chain: no seeds in the count mode
      {true, false, true, 5, 5},
      {false, true, false, 5, 5},  // the opposite edge is the start rail
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.start << r.end << r.seeds);
    SetUp();
    Between(r.start, r.end);
    BlendPass seeds;
    for (int k = 0; k < 5 && r.seeds; ++k) {
      stBlendPassPoint s;
      s.surfacePoint = OnCylinder(0, Hc * (4 - k) / 4);
      seeds.push_back(s);
    }
    const stBlendFaceOutline kept = prepared->outline;
    prepared->MakePassesByCount(1e-5, 0, 4, seeds);
    EXPECT_EQ(prepared->passes.size(), r.countPasses);
    ExpectOnCylinder(prepared->passes);
    prepared->passes.clear();
    prepared->outline = kept;
    prepared->MakePassesByStep(1e-5, 0.002, BlendPass());
    EXPECT_EQ(prepared->passes.size(), r.stepPasses);
    ExpectOnCylinder(prepared->passes);
    TearDown();
  }
  SetUp();
  // Only the end co-edge and five edges: none.
  CBlendFace five(CBiId{0}, CBiId{0}, 4, {});
  five.outline.edges.resize(5);
  five.endCoEdge.reset(new stFlowCoEdge{});
  five.outline.edges[1].side = kBlendSideEnd;
  five.MakePassesByCount(1e-5, 0, 4, BlendPass());
  five.MakePassesByStep(1e-5, 0.002, BlendPass());
  EXPECT_TRUE(five.passes.empty());
  EXPECT_EQ(five.outline.edges[1].side, kBlendSideEnd);
}

TEST_F(BlendFacePasses, ABoxWithoutADirectionFansRulingsFromTheCornerWhereItsCoEdgesMeet) {
  // Co-edges on edge 0 (u = 0) and edge 1 (v = 0) meet at (0, 0); the fan reaches the far sides
  // at (0, Hc), (pi/2, Hc) and (pi/2, 0).
  auto box = Box(4);
  box->outline.edges[0].side = kBlendSideStart;
  box->outline.edges[1].side = kBlendSideEnd;
  BlendPassList fan;
  BoundaryRulings(*box, fan);
  const stUV far[3] = {{0, Hc}, {kPi / 2, Hc}, {kPi / 2, 0}};
  ASSERT_EQ(fan.size(), 3u);
  int k = 0;
  for (const BlendPass& r : fan) {
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NEAR(r.front().u, 0, 1e-12);
    EXPECT_NEAR(r.front().v, 0, 1e-12);
    EXPECT_NEAR(r.back().u, far[k].u, 1e-12);
    EXPECT_NEAR(r.back().v, far[k].v, 1e-12);
    ++k;
  }
  box->MakePassesByCount(1e-5, 0, 4, BlendPass());
  ASSERT_EQ(box->passes.size(), 5u);
  int i = 0;
  for (const BlendPass& p : box->passes) {
    SCOPED_TRACE(i);
    ASSERT_EQ(p.size(), 3u);
    int j = 0;
    for (const stBlendPassPoint& q : p) {
      EXPECT_NEAR(q.u, far[j].u * i / 4, 1e-12);
      EXPECT_NEAR(q.v, far[j].v * i / 4, 1e-12);
      ++j;
    }
    ++i;
  }
  ExpectOnCylinder(box->passes);
  // The step mode lays a two-point ruling from the corner to every point of both co-edges
  // spaced again at half the step.
  auto stepped = Box(4);
  stepped->outline.edges[0].side = kBlendSideStart;
  stepped->outline.edges[1].side = kBlendSideEnd;
  stepped->MakePassesByStep(1e-5, 0.01, BlendPass());
  ASSERT_GE(stepped->passes.size(), 3u);
  for (const BlendPass& p : stepped->passes) {
    ASSERT_GE(p.size(), 2u);
    EXPECT_NEAR(p.front().u, 0, 1e-12);
    EXPECT_NEAR(p.front().v, 0, 1e-12);
    // Every far end lies on one of the two co-edges.
    EXPECT_TRUE(std::fabs(p.back().u) < 1e-12 || std::fabs(p.back().v) < 1e-12);
  }
  ExpectOnCylinder(stepped->passes);
}

stBlendEdge Side(std::vector<stUV> uv, int32_t side) {
  stBlendEdge e;
  e.uvPoints.assign(uv.begin(), uv.end());
  for (const stUV& p : uv) e.samples.push_back({p.u, p.v, {}});
  e.side = side;
  return e;
}

TEST(BlendBoundary, AStartEdgeWithoutAFreeEdgeAfterItGetsAOnePointSideAndItsLineIsPulledOntoTheEndLine) {
  CBlendFace f(CBiId{0}, CBiId{0}, 4, {});
  f.outline.edges = {Side({{0, 0}, {0.5, 0}, {1, 0}}, kBlendSideStart), Side({{1, 0.01}, {1, 1}}, kBlendSideEnd),
                     Side({{1, 1}, {0, 1}}, kBlendSideNone), Side({{0, 1}, {0, 0}}, kBlendSideNone)};
  BlendPass start, end, startSide, endSide;
  FlowBoundaryLines(f, BlendPass(), start, end, startSide, endSide);
  ASSERT_EQ(start.size(), 3u);
  ASSERT_EQ(end.size(), 2u);
  EXPECT_NEAR(end.front().v, 1, 1e-15);  // the end edge's samples reversed
  ASSERT_EQ(startSide.size(), 1u);
  EXPECT_NEAR(startSide.front().u, 1, 1e-15);
  EXPECT_NEAR(startSide.front().v, 0, 1e-15);  // taken before the pull
  // The end side is the free edge after the end edge, reversed.
  ASSERT_EQ(endSide.size(), 2u);
  EXPECT_NEAR(endSide.front().u, 0, 1e-15);
  // The start line's last point is now the end line's last.
  EXPECT_NEAR(start.back().u, 1, 1e-15);
  EXPECT_NEAR(start.back().v, 0.01, 1e-15);
  EXPECT_NEAR(start.front().v, 0, 1e-15);
  for (const stBlendPassPoint& p : start) {
    EXPECT_EQ(p.surfacePoint.x, p.u);
    EXPECT_EQ(p.surfacePoint.y, p.v);
  }
}

}  // namespace
