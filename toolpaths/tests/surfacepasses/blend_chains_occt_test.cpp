// Chains of blend faces on a block whose four top edges OpenCASCADE's fillet maker rounded
// (radius 5 mm): the chains, their closing co-edges, classification and passes of every round,
// each pass point checked on its face by OpenCASCADE's projection onto the surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "toolpaths/surfacepasses/blend_classify.h"
#include "toolpaths/surfacepasses/blend_job.h"
#include "toolpaths/tests/surfacepasses/occt_round_fixture.h"

namespace {

using namespace occt_round;

class BlendChainsOcct : public OcctRoundTest {};

// The distance of p from the edge by OpenCASCADE's projection onto its curve.
double OffEdge(const CBiEdge& e, const CBiPoint& p) {
  double t = 0;
  CBiPoint q;
  if (!e.param(p, &t) || !e.eval(t, &q)) return 1e9;
  return (q - p).length();
}

bool Same(const CBiPoint& a, const CBiPoint& b) { return (a - b).length() < 1e-9; }

// A block whose top edges and vertical edges are rounded: four top rounds, four vertical rounds
// and four corner blends. The top rounds and the corner blends make a ring around the top.
struct RoundedBlock {
  RoundedBlock() {
    const CBiId block = BiPrimitiveBlock({0, 0, 0}, {W, D, H});
    for (CBiEdge e = CBiBody(block).first_topology().first_edge(); e.is(); e = e.next()) {
      const CBiBBox b = e.precise_bbox();
      if (b.maxpnt.z - b.minpnt.z > H / 2 || b.minpnt.z > H - 1e-9) e.select();
    }
    body = BiRound(block, Rr);
    for (CBiFace f = CBiBody(body).first_topology().first_face(); f.is(); f = f.next()) {
      const CBiBBox b = f.precise_bbox();
      const bool flat = b.maxpnt.x - b.minpnt.x < 1e-7 || b.maxpnt.y - b.minpnt.y < 1e-7 ||
                        b.maxpnt.z - b.minpnt.z < 1e-7;
      if (flat) {
        (b.maxpnt.z < 1e-7 ? bottom : planes).push_back(f.id());
      } else {
        (b.maxpnt.z - b.minpnt.z > H / 2 ? vertical : ring).push_back(f.id());
      }
    }
    // Ring order: walk the smooth neighbours from the first ring face.
    std::vector<CBiId> order{ring.front()};
    while (order.size() < ring.size()) {
      const CBiFace f(body, order.back());
      bool grown = false;
      for (int i = 0; i < f.n_edges() && !grown; ++i) {
        const CBiEdge e = f.edge_n(i);
        for (int k = 0; k < 2 && !grown; ++k) {
          const CBiId o = e.face_n(k).id();
          if (std::count(ring.begin(), ring.end(), o) && !std::count(order.begin(), order.end(), o) &&
              e.is_smooth(0.01)) {
            order.push_back(o);
            grown = true;
          }
        }
      }
      if (!grown) break;
    }
    ring = order;
  }
  // A job over the given faces, selected in the modeller, each with its face object.
  void Fill(CBlendFaceJob& job, const std::vector<CBiId>& faces, int32_t direction = 4) const {
    for (CBiId id : faces) {
      CBiFace(body, id).select();
      job.openFaces.insert(id);
      job.faceBodies[id] = body;
      job.blendFaces[id] = boost::shared_ptr<CBlendFace>(new CBlendFace(id, body, direction, {Rr, kBiBlendRound}));
    }
  }
  CBiId body{0};
  std::vector<CBiId> ring, vertical, planes, bottom;
};

// Consecutive faces share their co-edge, run each way along each face, at the ends of an edge
// of both faces.
void ExpectLinked(CBiId body, const CBlendFace& a, const CBlendFace& b) {
  ASSERT_TRUE(a.endCoEdge);
  ASSERT_TRUE(b.startCoEdge);
  EXPECT_TRUE(Same(a.endCoEdge->start, b.startCoEdge->end));
  EXPECT_TRUE(Same(a.endCoEdge->end, b.startCoEdge->start));
  for (const CBiPoint& p : {a.endCoEdge->start, a.endCoEdge->end}) {
    EXPECT_LT(OffFace(CBiFace(body, a.faceId), p), 1e-7);
    EXPECT_LT(OffFace(CBiFace(body, b.faceId), p), 1e-7);
  }
}

TEST_F(BlendChainsOcct, EveryRowOfThreeFacesIsOneOpenChainGrownFromItsSmallestFace) {
  const RoundedBlock rb;
  ASSERT_EQ(rb.ring.size(), 8u);
  ASSERT_EQ(rb.vertical.size(), 4u);
  int middleSeeds = 0;
  for (size_t at = 0; at < 8; ++at) {
    SCOPED_TRACE(at);
    CBiEntity(rb.body).deselect(1);
    const std::vector<CBiId> row{rb.ring[at], rb.ring[(at + 1) % 8], rb.ring[(at + 2) % 8]};
    CBlendFaceJob job;
    rb.Fill(job, row, 0);
    const CBiId seed = job.FirstOpenFace();
    const bool seedInMiddle = seed == row[1];
    middleSeeds += seedInMiddle;
    job.BuildChains();
    EXPECT_TRUE(job.openFaces.empty());
    ASSERT_EQ(job.chains.size(), 1u);
    const BlendFaceChain& c = job.chains[0];
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[1]->faceId, row[1]);
    EXPECT_FALSE(IsChainClosed(job, c));
    EXPECT_FALSE(c[0]->startCoEdge);
    EXPECT_FALSE(c[2]->endCoEdge);
    ExpectLinked(rb.body, *c[0], *c[1]);
    ExpectLinked(rb.body, *c[1], *c[2]);
    // From the middle the row grows to one end, is reversed (the two faces placed so far flip
    // their codes) and grows to the other; from an end it grows through and no face is left to
    // look for, so it is never reversed.
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(c[k]->direction, seedInMiddle && k < 2 ? 1 : 0) << k;
    if (seedInMiddle) EXPECT_EQ(c[1]->faceId, seed);
    else EXPECT_EQ(c[0]->faceId, seed);
  }
  EXPECT_GT(middleSeeds, 0);
  EXPECT_LT(middleSeeds, 8);
}

TEST_F(BlendChainsOcct, TheTopRoundsAndCornerBlendsMakeOneClosedChainWithItsTangentNeighboursOutside) {
  const RoundedBlock rb;
  ASSERT_EQ(rb.ring.size(), 8u);
  CBiEntity(rb.body).deselect(1);
  CBlendFaceJob job;
  rb.Fill(job, rb.ring);
  job.BuildChains();
  ASSERT_EQ(job.chains.size(), 1u);
  const BlendFaceChain& c = job.chains[0];
  ASSERT_EQ(c.size(), 8u);
  EXPECT_TRUE(IsChainClosed(job, c));
  for (size_t k = 0; k < 8; ++k) ExpectLinked(rb.body, *c[k], *c[(k + 1) % 8]);
  // Everything touching the ring smoothly and not selected: the vertical rounds, the top and the
  // four sides; not the bottom, which meets no ring face.
  std::set<UBiEntity> around;
  job.CollectSmoothNeighbours(around);
  std::set<UBiEntity> want;
  for (CBiId id : rb.vertical) want.insert(CBiFace(rb.body, id).entity());
  for (CBiId id : rb.planes) want.insert(CBiFace(rb.body, id).entity());
  EXPECT_EQ(around, want);
}

TEST_F(BlendChainsOcct, FacesMeetingAlongASharpEdgeMakeSeparateChainsAndALoneFaceIsAChainWithoutCoEdges) {
  // Two opposite top rounds of a block rounded on its top edges alone meet nothing smoothly; two
  // adjacent ones meet along the sharp mitre between them.
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {W, D, H});
  for (CBiEdge e = CBiBody(block).first_topology().first_edge(); e.is(); e = e.next())
    if (e.precise_bbox().minpnt.z > H - 1e-9) e.select();
  const CBiId body = BiRound(block, Rr);
  ASSERT_NE(body, 0u);
  std::vector<CBiId> rounds;
  for (CBiFace f = CBiBody(body).first_topology().first_face(); f.is(); f = f.next()) {
    double r = 0;
    int32_t t = 0;
    if (f.IsBlend(&r, &t) != kBiNotBlend) rounds.push_back(f.id());
  }
  ASSERT_EQ(rounds.size(), 4u);
  CBlendFaceJob job;
  for (CBiId id : rounds) {
    job.openFaces.insert(id);
    job.faceBodies[id] = body;
    job.blendFaces[id] = boost::shared_ptr<CBlendFace>(new CBlendFace(id, body, 0, {Rr, kBiBlendRound}));
  }
  job.BuildChains();
  ASSERT_EQ(job.chains.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    const BlendFaceChain& c = job.chains[k];
    ASSERT_EQ(c.size(), 1u);
    EXPECT_FALSE(c[0]->startCoEdge);
    EXPECT_FALSE(c[0]->endCoEdge);
    // A seed finding no neighbour is turned once to look the other way; the last face, alone in
    // the open set, is a chain at once.
    EXPECT_EQ(c[0]->direction, k < 3 ? 1 : 0);
    EXPECT_FALSE(IsChainClosed(job, c));
  }
}

TEST_F(BlendChainsOcct, ClosingAChainWhoseFirstFaceHasNoEndCoEdgeUsesTheFirstSharedEdge) {
  const RoundedBlock rb;
  CBlendFaceJob job;
  rb.Fill(job, {rb.ring[0], rb.ring[1]});
  BlendFaceChain chain{job.blendFaces[rb.ring[0]], job.blendFaces[rb.ring[1]]};
  job.LinkChainEnds(chain);
  ExpectLinked(rb.body, *chain[1], *chain[0]);
}

TEST_F(BlendChainsOcct, AClosingEdgeWithoutTwoVerticesGivesNoCoEdge) {
  constexpr double kPi = 3.14159265358979323846;
  ASSERT_EQ(BiShapeListBegin() || BiShapeBegin() ||
                BiShapeEdgeEllipse({0, 0, 0}, CBiUnitVector(0, 0, 1), CBiVector(4 * Rr, 0, 0), 1, 0, 2 * kPi) ||
                BiShapeEnd() || BiShapeListEnd(),
            0);
  const CBiId cylinder = BiShapeExtrude(1, CBiVector(0, 0, H), 0, 1);
  ASSERT_NE(cylinder, 0u);
  for (CBiEdge e = CBiBody(cylinder).first_topology().first_edge(); e.is(); e = e.next())
    if (e.precise_bbox().minpnt.z > H - 1e-9) e.select();
  const CBiId body = BiRound(cylinder, Rr);
  ASSERT_NE(body, 0u);
  CBiId round{0}, top{0};
  for (CBiFace f = CBiBody(body).first_topology().first_face(); f.is(); f = f.next()) {
    double r = 0;
    int32_t t = 0;
    if (f.IsBlend(&r, &t) != kBiNotBlend) round = f.id();
    else if (f.precise_bbox().minpnt.z > H - 1e-9) top = f.id();
  }
  ASSERT_NE(round, 0u);
  ASSERT_NE(top, 0u);
  CBlendFaceJob job;
  for (CBiId id : {round, top}) {
    job.faceBodies[id] = body;
    job.blendFaces[id] = boost::shared_ptr<CBlendFace>(new CBlendFace(id, body, 4, {}));
  }
  BlendFaceChain chain{job.blendFaces[round], job.blendFaces[top]};
  job.LinkChainEnds(chain);
  EXPECT_FALSE(chain[0]->startCoEdge);
  EXPECT_FALSE(chain[1]->endCoEdge);
  // Built as a chain, the two still join (along a closed edge, so without co-edges).
  CBlendFaceJob built;
  for (CBiId id : {round, top}) {
    built.openFaces.insert(id);
    built.faceBodies[id] = body;
    built.blendFaces[id] = job.blendFaces[id];
  }
  built.BuildChains();
  ASSERT_EQ(built.chains.size(), 1u);
  EXPECT_EQ(built.chains[0].size(), 2u);
  EXPECT_FALSE(IsChainClosed(built, built.chains[0]));
}

TEST_F(BlendChainsOcct, EveryFaceOfTheRingIsABoxWhosePassesLieOnItAndRunFromNeighbourToNeighbour) {
  const RoundedBlock rb;
  ASSERT_EQ(rb.ring.size(), 8u);
  CBiEntity(rb.body).deselect(1);
  CBlendFaceJob job;
  rb.Fill(job, rb.ring);
  job.BuildChains();
  ASSERT_EQ(job.chains.size(), 1u);
  for (const auto& f : job.chains[0]) f->PrepareOutline(1e-5, 0.002);
  job.SpecialiseFaces();
  const BlendFaceChain& c = job.chains[0];
  int boxes = 0;
  for (size_t k = 0; k < c.size(); ++k) {
    CBlendFace& f = *c[k];
    f.MakePassesByCount(1e-5, 0, 4, BlendPass());
    SCOPED_TRACE(k);
    // Rounds and corner blends alike are bounded by parameter lines of their surfaces.
    ASSERT_EQ(f.outline.faceKind, kFaceUVBox);
    ++boxes;
    const CBiFace face(rb.body, f.faceId);
    const CBiFace prev(rb.body, c[(k + 7) % 8]->faceId), next(rb.body, c[(k + 1) % 8]->faceId);
    ASSERT_EQ(f.passes.size(), 5u);
    for (const BlendPass& p : f.passes) {
      ASSERT_GE(p.size(), 2u);
      for (const stBlendPassPoint& q : p) EXPECT_LT(OffFace(face, q.surfacePoint), 1e-7);
      EXPECT_LT(OffFace(prev, p.front().surfacePoint), 1e-7);
      EXPECT_LT(OffFace(next, p.back().surfacePoint), 1e-7);
    }
  }
  EXPECT_EQ(boxes, 8);
}

}  // namespace
