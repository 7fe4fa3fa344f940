// Blend-face outlines on the test implementation's analytic and B-spline patches: outline
// preparation of box and non-box faces, the boundary edges' kinds, the edge-run merger, the
// UV-box test and direction setter, the shortest chord, segment matching, chain reversal and
// closure, and the job's queries. Oracles are the patches' closed forms (points on the
// cylinder r (cos u, sin u), v) and the hand-made edge tables.
#include <gtest/gtest.h>

#include <cfloat>
#include <stdexcept>
#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "solids/bi/testkit/patch_body.h"
#include "solids/bi/testkit/testkit.h"
#include "toolpaths/surfacepasses/blend_face.h"
#include "toolpaths/surfacepasses/blend_job.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double Rc = 0.005, Hc = 0.03;

class BlendOutline : public ::testing::Test {
 protected:
  void SetUp() override {
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
  }
  void TearDown() override { BiDatabaseClose(); }
  // A face of a one-face patch body, with its body id.
  static CBiFace Patch(const bi::PatchSpec& s) {
    const CBiId body = bi::MakePatchBody(s);
    return body ? CBiBody(body).first_topology().first_face() : CBiFace();
  }
  static bi::PatchSpec Cylinder(std::vector<double> trim = {}) {
    bi::PatchSpec s;
    s.surface = bi::kPatchCylinder;
    s.r1 = Rc;
    s.u0 = 0, s.u1 = kPi / 2, s.v0 = 0, s.v1 = Hc;
    s.trim = std::move(trim);
    return s;
  }
  static bi::PatchSpec TrimmedSpline() {
    bi::PatchSpec s;
    s.surface = bi::kPatchSpline;
    s.spline.kind = bi::kSplineSurface;
    s.spline.degU = s.spline.degV = 1;
    s.spline.nU = s.spline.nV = 2;
    s.spline.knotsU = s.spline.knotsV = {0, 1};
    s.spline.multsU = s.spline.multsV = {2, 2};
    // A bilinear sheet: x = 0.01 u, y = 0.01 v, z = 0.002 u v.
    s.spline.poles = {0, 0, 0, 1, 0, 0.01, 0, 1, 0.01, 0, 0, 1, 0.01, 0.01, 0.002, 1};
    s.trim = {0.2, 0.2, 0.8, 0.2, 0.8, 0.8, 0.2, 0.5};
    return s;
  }
  static boost::shared_ptr<CBlendFace> Blend(const CBiFace& f, stBlendInfo info = {0.005, kBiBlendRound}) {
    return boost::shared_ptr<CBlendFace>(new CBlendFace(f.id(), f.body_id(), 4, info));
  }
};

stBlendEdge Edge(std::vector<stUV> uv, int32_t kind, CBiPoint a = {}, CBiPoint b = {}) {
  stBlendEdge e;
  e.uvPoints.assign(uv.begin(), uv.end());
  for (const stUV& p : uv) e.samples.push_back({p.u, p.v, {p.u, p.v, 0}});
  e.edgeKind = kind;
  e.uValue = uv.front().u;
  e.vValue = uv.back().v;
  e.startPoint = a, e.endPoint = b;
  return e;
}

CBiPoint OnCylinder(double u, double v) { return {Rc * std::cos(u), Rc * std::sin(u), v}; }

TEST_F(BlendOutline, ABoxFaceGetsTheFourEdgesOfItsBoundsInTableOrderWhateverOrderTheCurvesCameIn) {
  // The same rectangle, its sides given from two different corners.
  for (const std::vector<double>& trim :
       {std::vector<double>{}, std::vector<double>{kPi / 2, Hc, 0, Hc, 0, 0, kPi / 2, 0}}) {
    const CBiFace f = Patch(Cylinder(trim));
    ASSERT_TRUE(f.is());
    auto b = Blend(f);
    b->PrepareOutline(0.001, 0.002);
    EXPECT_EQ(b->outline.faceKind, kFaceUVBox);
    EXPECT_GT(b->trimId, 0);
    EXPECT_EQ(b->evalFlag, kBiEvalFaceNormal);
    EXPECT_NEAR(b->umin, 0, 1e-12);
    EXPECT_NEAR(b->vmin, 0, 1e-12);
    EXPECT_NEAR(b->umax, kPi / 2, 1e-12);
    EXPECT_NEAR(b->vmax, Hc, 1e-12);
    const auto& e = b->outline.edges;
    ASSERT_EQ(e.size(), 4u);
    const stUV want[4][2] = {{{0, Hc}, {0, 0}}, {{0, 0}, {kPi / 2, 0}}, {{kPi / 2, 0}, {kPi / 2, Hc}}, {{kPi / 2, Hc}, {0, Hc}}};
    const int32_t kinds[4] = {kBlendEdgeIsoU, kBlendEdgeIsoV, kBlendEdgeIsoU, kBlendEdgeIsoV};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(e[size_t(i)].uvPoints.size(), 2u);
      EXPECT_NEAR(e[size_t(i)].uvPoints.front().u, want[i][0].u, 1e-12);
      EXPECT_NEAR(e[size_t(i)].uvPoints.front().v, want[i][0].v, 1e-12);
      EXPECT_NEAR(e[size_t(i)].uvPoints.back().u, want[i][1].u, 1e-12);
      EXPECT_NEAR(e[size_t(i)].uvPoints.back().v, want[i][1].v, 1e-12);
      EXPECT_EQ(e[size_t(i)].edgeKind, kinds[i]);
      EXPECT_EQ(e[size_t(i)].side, kBlendSideNone);
      EXPECT_NEAR((e[size_t(i)].startPoint - OnCylinder(want[i][0].u, want[i][0].v)).length(), 0, 1e-12);
      EXPECT_NEAR((e[size_t(i)].endPoint - OnCylinder(want[i][1].u, want[i][1].v)).length(), 0, 1e-12);
      // The loop's samples of this side, on the cylinder, joining the edge's ends.
      ASSERT_EQ(e[size_t(i)].samples.size(), 2u);
      for (const stBlendEdgePoint& s : e[size_t(i)].samples)
        EXPECT_NEAR((s.point - OnCylinder(s.u, s.v)).length(), 0, 1e-12);
    }
    EXPECT_TRUE(b->IsUVBox());
    // The box sides of the layout's class are the bounds.
    CUVBoxBlendFace box(b->faceId, b->bodyId, 4, b->blend, b->outline);
    EXPECT_NEAR(box.ua, 0, 1e-12);
    EXPECT_NEAR(box.va, 0, 1e-12);
    EXPECT_NEAR(box.ub, kPi / 2, 1e-12);
    EXPECT_NEAR(box.vb, Hc, 1e-12);
  }
}

TEST_F(BlendOutline, ANonBoxFaceGetsItsEdgesFromItsTrimCurvesMergedFromTheFirstIsoUEdge) {
  const CBiFace f = Patch(TrimmedSpline());
  ASSERT_TRUE(f.is());
  auto b = Blend(f, {0.003, kBiBlendFillet});
  b->PrepareOutline(0.001, 0.002);
  EXPECT_EQ(b->outline.faceKind, kFaceGeneral);
  EXPECT_NEAR(b->umin, 0.2, 1e-12);
  EXPECT_NEAR(b->umax, 0.8, 1e-12);
  EXPECT_NEAR(b->vmin, 0.2, 1e-12);
  EXPECT_NEAR(b->vmax, 0.8, 1e-12);
  // Sides: iso-v (v 0.2), iso-u (u 0.8), the slanted one, iso-u (u 0.2). Rotated to the first
  // iso-u edge, merged, then rotated by one and merged again: none join (kinds alternate).
  const auto& e = b->outline.edges;
  ASSERT_EQ(e.size(), 4u);
  const int32_t kinds[4] = {kBlendEdgeOther, kBlendEdgeIsoU, kBlendEdgeIsoV, kBlendEdgeIsoU};
  const double firstU[4] = {0.8, 0.2, 0.2, 0.8};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(e[size_t(i)].edgeKind, kinds[i]) << i;
    EXPECT_NEAR(e[size_t(i)].uValue, firstU[i], 1e-12) << i;
  }
  // The boundary is rebuilt from the edges' samples, edge after edge.
  EXPECT_EQ(b->outline.boundary.size(), 8u);
  EXPECT_NEAR(b->outline.boundary.front().u, 0.8, 1e-12);
  EXPECT_NEAR(b->outline.boundary.front().v, 0.8, 1e-12);
  EXPECT_FALSE(b->IsUVBox());
  EXPECT_EQ(b->outline.faceKind, kFaceGeneral);
}

TEST_F(BlendOutline, ARoundScalesTheTrimToleranceByItsRadiusOverRadiusPlusCorner) {
  const CBiFace f = Patch(Cylinder());
  struct Case {
    stBlendInfo info;
    double corner, asked;  // the tolerance the trim loops are asked at, for t = 0.004
  };
  for (const Case& c : std::vector<Case>{{{5, kBiBlendRound}, 5, 0.001},
                                         {{5, kBiBlendFillet}, 5, 0.002},
                                         {{0, kBiBlendRound}, 5, 0.002},
                                         {{3, kBiBlendRound}, 1, 0.0015}}) {
    auto b = Blend(f, c.info);
    bi::PatchTrimTolerances().clear();
    b->PrepareOutline(0.004, c.corner);
    ASSERT_FALSE(bi::PatchTrimTolerances().empty());
    EXPECT_DOUBLE_EQ(bi::PatchTrimTolerances().front(), c.asked) << c.info.radius << " " << c.info.type;
  }
}

TEST_F(BlendOutline, ACopiedOutlineOwnsItsListsAndAFaceMadeFromItCopiesThem) {
  const CBiFace f = Patch(Cylinder());
  auto b = Blend(f);
  b->PrepareOutline(0.001, 0);
  const size_t boundary = b->outline.boundary.size(), samples = b->outline.edges[0].samples.size();
  ASSERT_GT(boundary, 0u);
  {
    stBlendFaceOutline copy = b->outline;
    copy.edges[0].uvPoints.clear();
    copy.boundary.clear();
    CUVBoxBlendFace box(b->faceId, b->bodyId, 0, b->blend, b->outline);
    box.outline.edges.clear();
  }
  EXPECT_EQ(b->outline.boundary.size(), boundary);
  EXPECT_EQ(b->outline.edges.size(), 4u);
  EXPECT_EQ(b->outline.edges[0].uvPoints.size(), 2u);
  EXPECT_EQ(b->outline.edges[0].samples.size(), samples);
  // An outline without four edges makes no UV-box face.
  stBlendFaceOutline three = b->outline;
  three.edges.pop_back();
  EXPECT_THROW(CUVBoxBlendFace(b->faceId, b->bodyId, 0, b->blend, three), std::invalid_argument);
}

TEST_F(BlendOutline, BoundaryPointsGiveTheBoundsAndShortOrMarkedCurvesAddNothing) {
  const CBiFace f = Patch(Cylinder());
  auto b = Blend(f);
  SBiUVW a[3] = {{5, 0, 0}, {3, 0, 0}, {4, 0, 0}}, one[1] = {{9, 9, 0}}, marked[2] = {{7, 7, 1}, {8, 8, 0}};
  const stSpCurvePoints curves[3] = {{3, a}, {1, one}, {2, marked}};
  std::list<stUV> boundary;
  b->CollectTrimPoints(3, curves, boundary);
  ASSERT_EQ(boundary.size(), 3u);
  double umin = 1e9, umax = -1e9;
  for (const stUV& p : boundary) umin = std::min(umin, p.u), umax = std::max(umax, p.u);
  EXPECT_EQ(umin, 3);
  EXPECT_EQ(umax, 5);
  std::list<std::list<stBlendEdgePoint>> samples;
  b->TrimCurveSamples(3, curves, samples);
  EXPECT_EQ(samples.size(), 1u);
}

TEST_F(BlendOutline, EdgeKindsFollowTheTwoPointsThatSurviveTheSimplification) {
  const CBiFace f = Patch(Cylinder());
  auto b = Blend(f);
  b->umin = 0, b->vmin = 0, b->umax = kPi / 2, b->vmax = Hc;
  const double t = UnitTolerance();
  struct Case {
    std::vector<SBiUVW> points;
    int32_t kind;
  };
  const std::vector<Case> cases = {
      {{{0.5, 0, 0}, {0.5 + 0.05 * t, 0.02, 0}}, kBlendEdgeIsoU},
      {{{0.1, 0.01, 0}, {1.2, 0.01 + 0.05 * t, 0}}, kBlendEdgeIsoV},
      {{{0.1, 0.01, 0}, {0.1 + 0.2 * t, 0.01 + 0.2 * t, 0}}, kBlendEdgeOther},
      {{{0.1, 0.0, 0}, {0.1, 0.01, 0}, {0.1, 0.02, 0}}, kBlendEdgeIsoU},  // collinear: two remain
      {{{0.1, 0.0, 0}, {0.6, 0.015, 0}, {0.1, 0.03, 0}}, kBlendEdgeOther},  // a bend stays
  };
  for (const Case& c : cases) {
    std::vector<SBiUVW> pts = c.points;
    const stSpCurvePoints curve{int32_t(pts.size()), pts.data()};
    std::vector<stBlendEdge> edges;
    b->EdgesFromTrimCurves(1, &curve, edges);
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_EQ(edges[0].edgeKind, c.kind) << pts.size() << " points";
    EXPECT_EQ(edges[0].samples.size(), pts.size());
    EXPECT_EQ(edges[0].uValue, pts.front().u);
    EXPECT_EQ(edges[0].vValue, pts.back().v);
    EXPECT_NEAR((edges[0].startPoint - OnCylinder(pts.front().u, pts.front().v)).length(), 0, 1e-12);
  }
  SBiUVW lone[1] = {{0.1, 0.1, 0}};
  const stSpCurvePoints single{1, lone};
  std::vector<stBlendEdge> none;
  b->EdgesFromTrimCurves(1, &single, none);
  EXPECT_TRUE(none.empty());
}

TEST(BlendEdgeMerger, JoinsRunsOfOneKindAndWayAndPassesTheRestThrough) {
  const stBlendEdge a = Edge({{0, 1}, {1, 1}}, kBlendEdgeIsoV, {0, 0, 0}, {1, 0, 0});
  const stBlendEdge forward = Edge({{1, 1}, {2, 1}}, kBlendEdgeIsoV, {1, 0, 0}, {2, 0, 0});
  const stBlendEdge back = Edge({{1, 1}, {0, 1}}, kBlendEdgeIsoV, {1, 0, 0}, {0, 0, 0});
  const stBlendEdge other = Edge({{0, 0}, {0.5, 0.3}, {1, 0}}, kBlendEdgeOther);
  {
    std::vector<stBlendEdge> out;
    EdgeRunMerger m(2, &out);
    m(a), m(forward);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].uvPoints.size(), 2u);
    EXPECT_EQ(out[0].uvPoints.back().u, 2);
    EXPECT_EQ(out[0].endPoint.x, 2);
    EXPECT_EQ(out[0].edgeKind, kBlendEdgeIsoV);
  }
  {
    std::vector<stBlendEdge> out;
    EdgeRunMerger m(2, &out);
    m(a), m(back);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].uvPoints.back().u, 0);
  }
  {
    std::vector<stBlendEdge> out;
    EdgeRunMerger m(4, &out);
    m(other);
    EXPECT_EQ(out.size(), 1u);  // at once
    m(a);
    EXPECT_EQ(out.size(), 1u);  // pending
    m(other);
    EXPECT_EQ(out.size(), 1u);  // joins the pending run
    m(forward);                 // same way as the run's first: the run becomes one edge of kind 2
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].edgeKind, kBlendEdgeOther);
    EXPECT_EQ(out[1].uvPoints.size(), 7u);
  }
  {
    std::vector<stBlendEdge> out;
    EdgeRunMerger m(1, &out);
    m(a);  // the last edge: the pending run goes out unchanged
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].uvPoints.back().u, 1);
  }
  // A run holding an edge of kind 2 merges into one edge of kind 2 with every point.
  stBlendEdge merged;
  MergeEdgeRun({a, other, forward}, merged);
  EXPECT_EQ(merged.edgeKind, kBlendEdgeOther);
  EXPECT_EQ(merged.uvPoints.size(), 7u);
  EXPECT_EQ(merged.endPoint.x, 2);
  stBlendEdge joined;
  EXPECT_FALSE(MergeEdges({}, joined));
  ASSERT_TRUE(MergeEdges({a, forward}, joined));
  EXPECT_EQ(joined.uvPoints.size(), 4u);
  EXPECT_EQ(joined.samples.size(), 4u);
}

TEST_F(BlendOutline, UVBoxTestAndDirectionsFromTheCoEdges) {
  const CBiFace f = Patch(Cylinder());
  auto b = Blend(f);
  // Kinds 0, 0, 0, 1: no box, the kind stays.
  b->outline.faceKind = kFaceGeneral;
  b->outline.edges = {Edge({{0, 1}, {0, 0}}, 0), Edge({{1, 0}, {1, 1}}, 0), Edge({{2, 0}, {2, 1}}, 0),
                      Edge({{1, 1}, {0, 1}}, 1)};
  EXPECT_FALSE(b->IsUVBox());
  EXPECT_EQ(b->outline.faceKind, kFaceGeneral);
  // Two of each kind in any order: ordered by their locators.
  b->outline.edges = {Edge({{2, 0}, {2, 1}}, 0), Edge({{2, 1}, {0, 1}}, 1), Edge({{0, 1}, {0, 0}}, 0),
                      Edge({{0, 0}, {2, 0}}, 1)};
  ASSERT_TRUE(b->IsUVBox());
  EXPECT_EQ(b->outline.faceKind, kFaceUVBox);
  EXPECT_EQ(b->outline.edges[0].uValue, 0);
  EXPECT_EQ(b->outline.edges[1].vValue, 0);
  EXPECT_EQ(b->outline.edges[2].uValue, 2);
  EXPECT_EQ(b->outline.edges[3].vValue, 1);

  // Directions on the cylinder's box edges (u 0 to pi/2 is 7.9 mm of arc, v is 30 mm). Without
  // co-edges the passes follow the longer iso curves, the 30 mm lines of constant u: code 0.
  b->outline = {};
  b->PrepareOutline(0.001, 0);
  const auto& e = b->outline.edges;
  auto coedge = [&](size_t i, bool reversed) {
    auto c = boost::shared_ptr<stFlowCoEdge>(new stFlowCoEdge{e[i].startPoint, e[i].endPoint});
    if (reversed) std::swap(c->start, c->end);
    return c;
  };
  struct Case {
    int start, end;  // edge index of each co-edge, -1 none
    int32_t code;
  };
  for (const Case& c : std::vector<Case>{{-1, 0, 3}, {-1, 1, 1}, {1, -1, 0}, {3, -1, 1}, {0, 2, 2}, {2, 0, 3}, {-1, -1, 0}}) {
    b->direction = 4;
    b->startCoEdge = c.start >= 0 ? coedge(size_t(c.start), true) : nullptr;
    b->endCoEdge = c.end >= 0 ? coedge(size_t(c.end), false) : nullptr;
    b->SetUVBoxDirection();
    EXPECT_EQ(b->direction, c.code) << c.start << " " << c.end;
  }
  // Both co-edges but the end one not across from the start one: nothing is set.
  b->direction = 4;
  b->startCoEdge = coedge(0, false), b->endCoEdge = coedge(1, false);
  b->SetUVBoxDirection();
  EXPECT_EQ(b->direction, 4);
}

TEST_F(BlendOutline, ShortestChordIgnoresCollapsedEdges) {
  const CBiFace f = Patch(Cylinder());
  auto b = Blend(f);
  b->outline.edges = {Edge({{0, 0}, {0, 0}}, 0, {1, 1, 1}, {1, 1, 1 + 1e-9}), Edge({{0, 0}, {1, 0}}, 1, {2, 0, 0}, {2, 0, 0})};
  EXPECT_EQ(b->ShortestEdgeChord(), 3.4028234663852886e38);
  b->outline.edges.push_back(Edge({{0, 0}, {1, 0}}, 1, {0, 0, 0}, {0, 0.25, 0}));
  b->outline.edges.push_back(Edge({{0, 0}, {1, 0}}, 1, {0, 0, 0}, {0, 0.5, 0}));
  EXPECT_EQ(b->ShortestEdgeChord(), 0.25);
}

TEST_F(BlendOutline, SegmentsMatchInEitherPairingAndChainsReverseAndClose) {
  CBlendFaceJob job;
  const CBiFace f = Patch(Cylinder());
  auto b = Blend(f);
  const stSegment s{{0, 0, 0}, {1, 2, 3}};
  struct Case {
    stSegment other;
    bool match;
  };
  for (const Case& c : std::vector<Case>{{{{0, 0, 0.05}, {1, 2, 3}}, true},
                                         {{{1, 2, 3}, {0, 0.05, 0}}, true},
                                         {{{0, 0, 0.2}, {1, 2, 3}}, false},
                                         {{{1, 2, 3}, {1, 2, 3}}, false}}) {
    EXPECT_EQ(SegmentsMatch(*b, s, c.other, 0.1), c.match);
    EXPECT_EQ(SegmentsMatch(job, s, c.other, 0.1), c.match);
  }
  // Three faces, directions 0, 3 and none, co-edges between them.
  BlendFaceChain chain;
  const int32_t codes[3] = {0, 3, 4};
  std::vector<boost::shared_ptr<stFlowCoEdge>> links = {boost::shared_ptr<stFlowCoEdge>(new stFlowCoEdge),
                                                        boost::shared_ptr<stFlowCoEdge>(new stFlowCoEdge)};
  for (int i = 0; i < 3; ++i) {
    chain.push_back(Blend(f));
    chain.back()->direction = codes[i];
    if (i > 0) chain.back()->startCoEdge = links[size_t(i - 1)];
    if (i < 2) chain.back()->endCoEdge = links[size_t(i)];
  }
  const BlendFaceChain before = chain;
  EXPECT_FALSE(IsChainClosed(job, {}));
  EXPECT_FALSE(IsChainClosed(job, chain));
  ReverseChain(job, chain);
  EXPECT_EQ(chain[0], before[2]);
  EXPECT_EQ(chain[2], before[0]);
  EXPECT_EQ(chain[0]->direction, 4);
  EXPECT_EQ(chain[1]->direction, 2);
  EXPECT_EQ(chain[2]->direction, 1);
  EXPECT_EQ(chain[0]->endCoEdge, links[1]);
  EXPECT_EQ(chain[2]->startCoEdge, links[0]);
  EXPECT_FALSE(chain[0]->startCoEdge);
  // Closed once the ends carry the closing co-edges; a one-face chain of a four-edged face never.
  chain[0]->startCoEdge = boost::shared_ptr<stFlowCoEdge>(new stFlowCoEdge);
  chain[2]->endCoEdge = chain[0]->startCoEdge;
  EXPECT_TRUE(IsChainClosed(job, chain));
  EXPECT_FALSE(IsChainClosed(job, {b}));
}

TEST_F(BlendOutline, DestroyingAFaceReleasesItsTrimDataOnceAndAnUnpreparedOneCallsNothing) {
  const CBiFace f = Patch(Cylinder());
  int32_t id = 0;
  {
    auto b = Blend(f);
    b->PrepareOutline(0.001, 0);
    id = b->trimId;
    ASSERT_GT(id, 0);
  }
  EXPECT_EQ(f.DeleteTrimData(id), 0);  // already released by the face
  BiErrorSet(0);
  { auto b = Blend(f); }
  EXPECT_EQ(BiError(), 0);
}

TEST(BlendJob, OpenFacesAreOrderedAsUnsignedIdsAndTheFirstIsTheSmallest) {
  CBlendFaceJob job;
  for (uint64_t id : {uint64_t(9), uint64_t(1) << 63, uint64_t(3), uint64_t(12)}) job.openFaces.insert(CBiId{id});
  EXPECT_EQ(uint64_t(job.FirstOpenFace()), 3u);
  EXPECT_EQ(uint64_t(*job.openFaces.rbegin()), uint64_t(1) << 63);  // high bit set: the largest
}

TEST(BlendJob, EffectiveCornerRadiusTakesTheAllowanceOnlyWhenTheSumIsPositive) {
  struct Case {
    double corner, allowance, want;
  };
  for (const Case& c : std::vector<Case>{{0.5, 0.1, 0.6}, {2, -2.5, 2}, {0, 0, 0}, {1, -1, 1}})
    EXPECT_DOUBLE_EQ(EffectiveCornerRadius(c.corner, c.allowance), c.want) << c.corner << " " << c.allowance;
}

TEST_F(BlendOutline, JobQueriesCheckNeighboursAndMeanNormals) {
  CBlendFaceJob job;
  EXPECT_FALSE(job.CheckBlendFaces());  // no open face: the modeller is not asked
  const CBiFace f = Patch(Cylinder());
  job.openFaces.insert(f.id());
  job.faceBodies[f.id()] = f.body_id();
  job.blendFaces[f.id()] = Blend(f);
  EXPECT_FALSE(job.CheckBlendFaces());  // a sheet's face meets no neighbour: no blend
  EXPECT_TRUE(job.blendFaces.empty());
  EXPECT_FALSE(job.AreNeighbours(f.id(), f.id()));  // four edges
  EXPECT_FALSE(job.AreNeighbours(CBiId{12345}, f.id()));
  // At the corner (0, 0) only the probes towards +u and +v count: their mean is the normal
  // between (1, 0, 0) and the direction at the tiny angle d.
  const CBiVector n = job.MeanNormalNear(f.body_id(), f.id(), 1, kBiEvalFaceNormal, 0, 0);
  EXPECT_NEAR(n.length(), 1, 1e-12);
  const double d = std::min(kPi / 2, Hc) / 10000;
  EXPECT_NEAR(std::atan2(n.y, n.x), d / 2, 1e-9);
  // Degenerate bounds (umax < umin) count no probe.
  auto b = Blend(f);
  b->umin = 1, b->umax = 0, b->vmin = 0, b->vmax = 1;
  job.blendFaces[f.id()] = b;
  const CBiVector up = job.MeanNormalNear(f.body_id(), f.id(), 1, kBiEvalFaceNormal, 0.5, 0.5);
  EXPECT_EQ(up.x, 0);
  EXPECT_EQ(up.y, 0);
  EXPECT_EQ(up.z, 1);
}

}  // namespace
