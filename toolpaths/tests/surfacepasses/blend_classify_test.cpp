// Classification of blend faces from hand-made edge tables, the hand-over of the
// trim data, boundary lines of box faces and the UV-box passes on the test implementation's
// cylinder patch (points r (cos u, sin u), v).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "toolpaths/surfacepasses/blend_boundary.h"
#include "toolpaths/surfacepasses/blend_classify.h"
#include "toolpaths/surfacepasses/blend_job.h"
#include "toolpaths/tests/surfacepasses/cylinder_patch_fixture.h"

namespace {

using namespace cyl_patch;

// An edge in the plane z = 0 whose 3-D ends are its (u, v) scaled into metres.
stBlendEdge Edge(std::vector<stUV> uv, int32_t kind) {
  stBlendEdge e;
  e.uvPoints.assign(uv.begin(), uv.end());
  for (const stUV& p : uv) e.samples.push_back({p.u, p.v, {p.u * 0.01, p.v * 0.01, 0}});
  e.edgeKind = kind;
  // A slanted edge takes its u from its first point and its v from its last. Quad's first side,
  // (0, 0) to (2, 0.2), gets u 0 and v 0.2, and its third, (2.2, 1) to (0.1, 1.1), gets u 2.2 and
  // v 1.1. The directions expected of the cross rows below rest on comparing these.
  e.uValue = uv.front().u;
  e.vValue = uv.back().v;
  e.startPoint = {uv.front().u * 0.01, uv.front().v * 0.01, 0};
  e.endPoint = {uv.back().u * 0.01, uv.back().v * 0.01, 0};
  return e;
}

// A co-edge with exactly the edge's own 3-D ends, in the edge's own direction, so that
// classification finds that edge lying on it.
boost::shared_ptr<stFlowCoEdge> On(const stBlendEdge& e) {
  return boost::shared_ptr<stFlowCoEdge>(new stFlowCoEdge{e.startPoint, e.endPoint});
}

// Both ids are zero, so the given outline is all that describes the face. Kind kFaceGeneral and
// direction 4 are the starting values; a test that expects them back expects classification to
// have decided nothing.
CBlendFace Face(std::vector<stBlendEdge> edges) {
  stBlendFaceOutline o;
  o.faceKind = kFaceGeneral;
  o.edges = std::move(edges);
  return CBlendFace(CBiId{0}, CBiId{0}, 4, {0.005, kBiBlendRound}, o);
}

// A quadrilateral (0,0) (2,0.2) (2.2,1) (0.1,1.1) whose sides are given kinds, so that the
// table's rows can be reached without a box.
std::vector<stBlendEdge> Quad(int32_t k0, int32_t k1, int32_t k2, int32_t k3) {
  // Each side starts where the one before ends, and the last returns to (0, 0). The sides are
  // slanted, so a kind is only a label here and need not agree with the geometry.
  return {Edge({{0, 0}, {2, 0.2}}, k0), Edge({{2, 0.2}, {2.2, 1}}, k1), Edge({{2.2, 1}, {0.1, 1.1}}, k2),
          Edge({{0.1, 1.1}, {0, 0}}, k3)};
}

// Each row is run twice, with edge 0 on the start co-edge and then on the end co-edge. Changing
// the end swaps the direction within its pair, 0 with 1 or 2 with 3, while the kind stays. A flow
// row takes its pair from the kind of edge 1: iso-u gives 0 and 1, iso-v gives 2 and 3.
TEST(BlendClassify, FourSidedFacesTakeTheirKindAndDirectionFromTheTable) {
  const int32_t U = kBlendEdgeIsoU, V = kBlendEdgeIsoV, X = kBlendEdgeOther;
  struct Row {
    int32_t k[4];
    int32_t kind, fromStart, fromEnd;
  } rows[] = {
      {{V, X, V, X}, kFaceIsoCross, 0, 1},  // v(e2) = 1.1 above v(e0) = 0.2
      {{U, X, U, X}, kFaceIsoCross, 2, 3},  // u(e2) = 2.2 above u(e0) = 0
      {{X, U, X, U}, kFaceIsoFlow, 0, 1},
      {{V, U, X, U}, kFaceIsoFlow, 0, 1},   // e0 and e2 of two kinds
      {{X, V, X, V}, kFaceIsoFlow, 2, 3},
      {{X, X, X, U}, kFaceGeneral, 4, 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.k[0] << r.k[1] << r.k[2] << r.k[3]);
    for (bool fromStart : {true, false}) {
      // Classification writes kind, direction and sides into the face, so each run needs a new
      // one.
      CBlendFace f = Face(Quad(r.k[0], r.k[1], r.k[2], r.k[3]));
      (fromStart ? f.startCoEdge : f.endCoEdge) = On(f.outline.edges[0]);
      ClassifyBlendFace(f);
      EXPECT_EQ(f.outline.faceKind, r.kind);
      EXPECT_EQ(f.direction, fromStart ? r.fromStart : r.fromEnd);
      EXPECT_EQ(f.outline.edges[0].side, fromStart ? kBlendSideStart : kBlendSideEnd);
    }
  }
}

// The first face has the kinds X U X U, which the table above turns into a flow, but no co-edge to
// read them from, so it stays general with direction 4.
TEST(BlendClassify, TheSideEdgeIsRotatedToTheFrontAndAFaceOffItsCoEdgesKeepsKindThree) {
  CBlendFace f = Face(Quad(kBlendEdgeOther, kBlendEdgeIsoU, kBlendEdgeOther, kBlendEdgeIsoU));
  ClassifyBlendFace(f);
  EXPECT_EQ(f.outline.faceKind, kFaceGeneral);
  EXPECT_EQ(f.direction, 4);
  // Start co-edge on edge 2: the same layout, read from there.
  CBlendFace g = Face(Quad(kBlendEdgeIsoV, kBlendEdgeOther, kBlendEdgeIsoV, kBlendEdgeOther));
  // Reading from edge 2 turns the order 0 1 2 3 into 2 3 0 1, so the front edge now begins at u
  // 2.2.
  g.startCoEdge = On(g.outline.edges[2]);
  ClassifyBlendFace(g);
  EXPECT_EQ(g.outline.edges[0].side, kBlendSideStart);
  EXPECT_NEAR(g.outline.edges[0].uvPoints.front().u, 2.2, 1e-12);
  EXPECT_EQ(g.outline.faceKind, kFaceIsoCross);
  EXPECT_EQ(g.direction, 1);  // v(e2) = 0.2 now below v(e0) = 1.1
}

TEST(BlendClassify, ASixEdgeFaceHasItsMiddleThreeEdgesMergedIntoOne) {
  const int32_t U = kBlendEdgeIsoU, V = kBlendEdgeIsoV, X = kBlendEdgeOther;
  std::vector<stBlendEdge> e{Edge({{0, 0}, {1, 0}}, V),     Edge({{1, 0}, {1, 1}}, U),
                             Edge({{1, 1}, {0.8, 1.2}}, X), Edge({{0.8, 1.2}, {0.5, 1.3}}, X),
                             Edge({{0.5, 1.3}, {0.2, 1.1}}, X), Edge({{0, 1}, {0, 0}}, U)};
  // The fifth edge gets a third uv point, (0, 1), where the sixth begins, but no third sample. The
  // merged edge must therefore end at u 0 in uv, although its last sample is still at u 0.2.
  e[4].uvPoints.push_back({0, 1});
  CBlendFace f = Face(e);
  f.startCoEdge = On(f.outline.edges[0]);
  ClassifyBlendFace(f);
  ASSERT_EQ(f.outline.edges.size(), 4u);
  EXPECT_EQ(f.outline.faceKind, kFaceIsoFlow);
  EXPECT_EQ(f.direction, 0);  // e1 rises in v
  const stBlendEdge& m = f.outline.edges[2];
  EXPECT_NEAR(m.uvPoints.front().u, 1, 1e-12);
  EXPECT_NEAR(m.uvPoints.back().u, 0, 1e-12);
  // Three edges of two samples each: the merge joins the lists and keeps both copies of a shared
  // corner.
  EXPECT_EQ(m.samples.size(), 6u);
  // The last edge moves from index 5 to index 3 and keeps its kind.
  EXPECT_EQ(f.outline.edges[3].edgeKind, U);
}

// A reduction needs edge 0 on one parameter line and both edge 1 and the last edge on the other.
// The third row fails by its last edge. The fourth fails by its first, although a four-sided face
// with a first edge of kind X is accepted as a flow.
TEST(BlendClassify, LongerOutlinesAreReducedOnlyWhenTheirFirstTwoAndLastEdgesFitAFlow) {
  const int32_t U = kBlendEdgeIsoU, V = kBlendEdgeIsoV, X = kBlendEdgeOther;
  // Five edges around (0,0) (1,0) (1,1) (0.5,1.5) (0,1); kinds from the side edge.
  struct Row {
    int32_t k[5];
    size_t edges;
    int32_t kind, direction;
  } rows[] = {
      {{V, U, X, X, U}, 4, kFaceIsoFlow, 0},   // e1 rises in v
      {{U, V, X, X, V}, 4, kFaceIsoFlow, 3},   // e1 runs from u 1 to u 1: not rising
      {{V, U, X, X, V}, 5, kFaceGeneral, 4},
      {{X, U, X, X, U}, 5, kFaceGeneral, 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.k[0] << r.k[1] << r.k[4]);
    std::vector<stBlendEdge> e{Edge({{0, 0}, {1, 0}}, r.k[0]), Edge({{1, 0}, {1, 1}}, r.k[1]),
                               Edge({{1, 1}, {0.5, 1.5}}, r.k[2]), Edge({{0.5, 1.5}, {0, 1}}, r.k[3]),
                               Edge({{0, 1}, {0, 0}}, r.k[4])};
    CBlendFace f = Face(e);
    f.startCoEdge = On(e[0]);
    ClassifyBlendFace(f);
    EXPECT_EQ(f.outline.edges.size(), r.edges);
    EXPECT_EQ(f.outline.faceKind, r.kind);
    EXPECT_EQ(f.direction, r.direction);
  }
  // Three edges: nothing changes.
  std::vector<stBlendEdge> tri{Edge({{0, 0}, {1, 0}}, V), Edge({{1, 0}, {0, 1}}, X), Edge({{0, 1}, {0, 0}}, U)};
  // With three edges there is no opposite side to pair with edge 0, so even a face on its start
  // co-edge keeps its outline, kind and direction.
  CBlendFace t = Face(tri);
  t.startCoEdge = On(tri[0]);
  ClassifyBlendFace(t);
  EXPECT_EQ(t.outline.edges.size(), 3u);
  EXPECT_EQ(t.outline.faceKind, kFaceGeneral);
  EXPECT_EQ(t.direction, 4);
}

// The co-edges lie on edges 0 and 3, which leaves edges 1 and 2 as one free run and 4 and 5 as the
// other. Once each run is merged, the end edge sits at index 2. Its v of 1 is above the start
// edge's 0, hence direction 0.
TEST(BlendClassify, AFaceTouchingBothCoEdgesHasEachFreeRunMergedAndEndsWithFourEdges) {
  const int32_t U = kBlendEdgeIsoU, V = kBlendEdgeIsoV, X = kBlendEdgeOther;
  std::vector<stBlendEdge> e{Edge({{0, 0}, {1, 0}}, V),   Edge({{1, 0}, {1.1, 0.5}}, X), Edge({{1.1, 0.5}, {1, 1}}, X),
                             Edge({{1, 1}, {0, 1}}, V),   Edge({{0, 1}, {-0.1, 0.5}}, X), Edge({{-0.1, 0.5}, {0, 0}}, X)};
  (void)U;
  CBlendFace f = Face(e);
  f.startCoEdge = On(e[0]);
  f.endCoEdge = On(e[3]);
  ClassifyBlendFace(f);
  ASSERT_EQ(f.outline.edges.size(), 4u);
  EXPECT_EQ(f.outline.edges[0].side, kBlendSideStart);
  EXPECT_EQ(f.outline.edges[1].side, kBlendSideNone);
  EXPECT_EQ(f.outline.edges[2].side, kBlendSideEnd);
  // Two merged edges of two samples each, with the shared corner kept twice.
  EXPECT_EQ(f.outline.edges[1].samples.size(), 4u);
  EXPECT_EQ(f.outline.faceKind, kFaceIsoCross);
  EXPECT_EQ(f.direction, 0);
}

class BlendOnPatch : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenCylinderPatch(&face);
  }
  // The faces a test makes are locals of its body and are gone before this runs, so trim data they
  // own is released while the database is still open.
  void TearDown() override { BiDatabaseClose(); }
  boost::shared_ptr<CBlendFace> Prepared() {
    boost::shared_ptr<CBlendFace> b(new CBlendFace(face.id(), face.body_id(), 4, {Rc, kBiBlendRound}));
    b->PrepareOutline(0.0001, 0.002);
    return b;
  }
  // The face's UV-box class as the replacement by its class makes it, sharing the prepared face's trim data.
  static std::unique_ptr<CUVBoxBlendFace> Box(const CBlendFace& b, int32_t code) {
    // The box borrows the trim data: it copies the id and clears ownsTrim, so its destruction
    // releases nothing. The prepared face must outlive it, which is why the tests declare that
    // face first.
    std::unique_ptr<CUVBoxBlendFace> box(new CUVBoxBlendFace(b.faceId, b.bodyId, code, b.blend, b.outline));
    box->trimId = b.trimId, box->evalFlag = b.evalFlag, box->ownsTrim = false;
    box->umin = b.umin, box->vmin = b.vmin, box->umax = b.umax, box->vmax = b.vmax;
    return box;
  }
  CBiFace face;
};

// DeleteTrimData serves as the probe: 1 means the data was still there and has now been deleted, 0
// that it was already gone. The two rounds drop the faces in different orders, to show that
// ownership moved to the replacement.
TEST_F(BlendOnPatch, TheReplacementTakesTheTrimDataOverAndReleasesItOnce) {
  for (bool dropReplacementFirst : {false, true}) {
    SCOPED_TRACE(dropReplacementFirst);
    CBlendFaceJob job;
    boost::shared_ptr<CBlendFace> old = Prepared();
    const int32_t trim = old->trimId;
    ASSERT_GT(trim, 0);
    job.blendFaces[old->faceId] = old;
    // The chain, the map and the local pointer all share this face, so each must let go before its
    // destructor runs.
    job.chains.push_back({old});
    job.SpecialiseFaces();
    boost::shared_ptr<CBlendFace> made = job.chains[0][0];
    ASSERT_NE(made, old);
    EXPECT_EQ(made->outline.faceKind, kFaceUVBox);
    EXPECT_EQ(made->trimId, trim);
    // The chain holds the replacement too; while it does, resetting the local pointer would
    // destroy nothing.
    job.chains.clear();
    if (dropReplacementFirst) {
      made.reset();
      job.blendFaces.clear();
      old.reset();
      EXPECT_EQ(face.DeleteTrimData(trim), 0);  // released, and only by the replacement
    } else {
      job.blendFaces.clear();
      old.reset();
      EXPECT_EQ(face.DeleteTrimData(trim), 1);  // the replaced face left it alone
      // The probe above has just deleted the trim data, so the replacement must give up ownership
      // or its destructor would release the same id again.
      made->ownsTrim = false;
    }
  }
}

// Codes 0 and 1 run along v at the far u, pi / 2, and codes 2 and 3 along u at the far v, Hc. The
// odd code of each pair runs from high to low.
TEST_F(BlendOnPatch, CountZeroGivesOnePassAtTheFarSideAndCodeOneReversesItsPoints) {
  struct Row {
    int32_t code;
    bool alongV;  // the pass runs along v (constant u)
    bool reversed;
  } rows[] = {{0, true, false}, {1, true, true}, {2, false, false}, {3, false, true}};
  boost::shared_ptr<CBlendFace> b = Prepared();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    auto made = Box(*b, r.code);
    CUVBoxBlendFace& box = *made;
    box.MakePassesByCount(1e-5, 0, 0, BlendPass());
    ASSERT_EQ(box.passes.size(), 1u);
    const BlendPass& p = box.passes.front();
    ASSERT_GE(p.size(), 2u);
    for (const stBlendPassPoint& q : p) {
      if (r.alongV) EXPECT_NEAR(q.u, kPi / 2, 1e-12);
      else EXPECT_NEAR(q.v, Hc, 1e-12);
      EXPECT_NEAR((q.surfacePoint - OnCylinder(q.u, q.v)).length(), 0, 1e-9);
    }
    // Order is judged on the coordinate that varies along the pass, as the other is constant.
    const double first = r.alongV ? p.front().v : p.front().u, last = r.alongV ? p.back().v : p.back().u;
    EXPECT_EQ(first > last, r.reversed);
  }
}

// With seeds given, the count of 7 is ignored: two seeds make two passes, in seed order.
TEST_F(BlendOnPatch, SeedsGiveOnePassEachWhateverTheCount) {
  boost::shared_ptr<CBlendFace> b = Prepared();
  auto made = Box(*b, 0);
  CUVBoxBlendFace& box = *made;
  BlendPass seeds;
  for (double u : {0.3, 0.9}) {
    stBlendPassPoint s;
    // Only the 3-D point is set, so the pass has to recover u from it; hence the tolerance of 1e-6
    // below, wider than for values taken straight from the box.
    s.surfacePoint = OnCylinder(u, 0);
    seeds.push_back(s);
  }
  box.MakePassesByCount(1e-5, 0, 7, seeds);
  ASSERT_EQ(box.passes.size(), 2u);
  EXPECT_NEAR(box.passes.front().front().u, 0.3, 1e-6);
  EXPECT_NEAR(box.passes.back().front().u, 0.9, 1e-6);
}

TEST_F(BlendOnPatch, OppositeSideCarriesACoEdgeAcrossTheBoxInReverseOrder) {
  boost::shared_ptr<CBlendFace> b = Prepared();
  auto made = Box(*b, 4);
  CUVBoxBlendFace& box = *made;
  box.outline.edges[0].side = kBlendSideStart;  // iso-u at ua = 0, running down in v
  std::list<stUV> out;
  EXPECT_GT(OppositeSide(box, kBlendSideStart, out), 0);
  // One point comes out for each sample of the co-edge. The samples run down in v at u 0, and the
  // result runs up in v at u pi / 2.
  ASSERT_EQ(out.size(), box.outline.edges[0].samples.size());
  for (const stUV& p : out) EXPECT_NEAR(p.u, kPi / 2, 1e-12);
  EXPECT_LT(out.front().v, out.back().v);
  // Co-edges on opposite sides: no fan.
  box.outline.edges[2].side = kBlendSideEnd;
  BlendPassList fan;
  BoundaryRulings(box, fan);
  EXPECT_TRUE(fan.empty());
  // A first face of a chain without co-edges gets no co-edge passes.
  b->MakePassesByCount(1e-5, 0, 4, BlendPass());
  // Neither way of making passes may add any to the unspecialised face, so one check after both
  // calls is enough. The box class, by contrast, makes passes above without co-edges.
  b->MakePassesByStep(1e-5, 0.001, BlendPass());
  EXPECT_TRUE(b->passes.empty());
}

}  // namespace
