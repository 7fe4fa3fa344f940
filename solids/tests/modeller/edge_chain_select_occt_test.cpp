// Edge chains from one picked edge, on bodies of the OpenCASCADE module. Oracles: the body's own
// topology as OpenCASCADE builds it (the edges of the top face, the edges meeting a vertex) and
// the closed-form geometry of blocks and prisms (which edges lie at the top, how many sides).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "document/partio/part_document.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "solids/modeller/edge_chain_select.h"
#include "solids/modeller/edge_select.h"
#include "solids/tests/build/occt_solids_fixture.h"
#include "solids/windows/solid_context_menus.h"

namespace {

using Tags = std::set<UBiEntity>;

class EdgeChainOcctTest : public solidtest::OcctSolidsTest {
 protected:
  void SetUp() override {
    solidtest::OcctSolidsTest::SetUp();
    InstallEdgeSelDefaults();
  }
  void TearDown() override {
    SetEdgeChainMode(0);
    solidtest::OcctSolidsTest::TearDown();
  }
  // The face of the body whose box is flat at the body's top.
  static CBiFace TopFace(const CBiBody& b) {
    const double top = b.precise_bbox().maxpnt.z;
    for (int i = 0; i < b.n_faces(); ++i) {
      const CBiBBox f = b.face_n(i).precise_bbox();
      if (std::fabs(f.minpnt.z - top) < 1e-7 && std::fabs(f.maxpnt.z - top) < 1e-7) return b.face_n(i);
    }
    return CBiFace();
  }
  static Tags FaceEdges(const CBiFace& f) {
    Tags t;
    for (int i = 0; i < f.n_edges(); ++i) t.insert(f.edge_n(i).entity());
    return t;
  }
  static Tags Listed(int32_t solid, const CBiBody& b) {
    Tags t;
    for (int i = 0; i < b.n_edges(); ++i)
      if (GetSolidSelectList().Contains(solid, b.edge_n(i).entity())) t.insert(b.edge_n(i).entity());
    return t;
  }
  // The pick: the edge is selected, then its chain.
  static void Pick(int32_t solid, UBiEntity edge, bool toggle = false) {
    SelectSolidEdge(solid, edge, toggle, false);
    SelectEdgeChain(edge, solid, toggle, false);
  }
  // A block with the vertical edges whose x is at its +x side (or all four) rounded.
  static CBiId RoundedBlock(double r, bool allFour) {
    const CBiId block = BiPrimitiveBlock({0, 0, 0}, {1, 1, 1});
    const CBiBody b(block);
    for (int i = 0; i < b.n_edges(); ++i) {
      const CBiBBox e = b.edge_n(i).precise_bbox();
      const bool vertical = e.maxpnt.z - e.minpnt.z > 0.9;
      if (vertical && (allFour || (e.minpnt.x > 0.9 && e.minpnt.y > 0.9))) CBiEdge(b.edge_n(i)).select();
    }
    const CBiId made = BiRound(block, r);
    EXPECT_NE(made, CBiId{});
    return made;
  }
  static CBiEdge EdgeWhere(const CBiBody& b, bool (*pred)(const CBiBBox&)) {
    for (int i = 0; i < b.n_edges(); ++i)
      if (pred(b.edge_n(i).precise_bbox())) return b.edge_n(i);
    return CBiEdge();
  }
};

TEST_F(EdgeChainOcctTest, TheTangentLoopAroundARoundedTopIsSelectedOnceFromOneEdge) {
  const int32_t s = Add(RoundedBlock(0.2, true), "rounded");
  const CBiBody b(GetSolidBiId(s));
  ASSERT_EQ(b.check(), 0);
  const Tags loop = FaceEdges(TopFace(b));
  ASSERT_EQ(loop.size(), 8u) << "four sides and four arcs bound the top";
  // With the toggle each edge flips once per selection: a walk that came round twice, or went
  // back the other way, would take edges out again.
  Pick(s, *loop.begin(), true);
  EXPECT_EQ(Listed(s, b), loop);
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListEdge), 8);
  // The same pick again toggles the whole loop out.
  Pick(s, *loop.begin(), true);
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListEdge), 0);
}

TEST_F(EdgeChainOcctTest, AnOpenChainGoesBothWaysAndStopsAtSharpCorners) {
  const int32_t s = Add(RoundedBlock(0.2, false), "one round");
  const CBiBody b(GetSolidBiId(s));
  ASSERT_EQ(b.check(), 0);
  const CBiFace top = TopFace(b);
  // The arc on top: the one top edge that is neither along x nor along y.
  CBiEdge arc;
  for (int i = 0; i < top.n_edges(); ++i) {
    const CBiBBox e = top.edge_n(i).precise_bbox();
    if (e.maxpnt.x - e.minpnt.x > 1e-6 && e.maxpnt.y - e.minpnt.y > 1e-6) arc = top.edge_n(i);
  }
  ASSERT_TRUE(arc.is());
  // The chain: the arc and the two sides tangent to it, the edges of the top meeting it.
  Tags want{arc.entity()};
  for (int k = 0; k < 2; ++k) {
    const CBiVertex v = arc.vertex_n(k);
    for (int i = 0; i < v.n_edges(); ++i)
      if (FaceEdges(top).count(v.edge_n(i).entity())) want.insert(v.edge_n(i).entity());
  }
  ASSERT_EQ(want.size(), 3u);
  Pick(s, arc.entity());
  EXPECT_EQ(Listed(s, b), want);

  // At a sharp corner of a plain block three faces meet and nothing continues within 25 degrees.
  GetSolidSelectList().ClearQuiet();
  const int32_t p = Add(BiPrimitiveBlock({3, 0, 0}, {4, 1, 1}), "plain");
  const CBiBody pb(GetSolidBiId(p));
  const CBiEdge edge = TopFace(pb).edge_n(0);
  Pick(p, edge.entity());
  EXPECT_EQ(Listed(p, pb), Tags{edge.entity()});
}

TEST_F(EdgeChainOcctTest, FlatModeTakesTheLevelEdgesAroundTheTopOfABlock) {
  const int32_t s = Add(BiPrimitiveBlock({0, 0, 0}, {1, 2, 3}), "block");
  const CBiBody b(GetSolidBiId(s));
  const CBiFace top = TopFace(b);
  SetEdgeChainMode(1);
  // At each top corner a level edge and an upright one meet: the level one is taken.
  Pick(s, top.edge_n(0).entity());
  EXPECT_EQ(Listed(s, b), FaceEdges(top));
  // From an upright edge the flat walk runs round the level edges at the upright's vertex 0
  // and comes back to a chained edge there: a closed chain, so the other end is not walked.
  GetSolidSelectList().ClearQuiet();
  const CBiEdge upright = EdgeWhere(b, [](const CBiBBox& e) { return e.maxpnt.z - e.minpnt.z > 2.9; });
  ASSERT_TRUE(upright.is());
  Pick(s, upright.entity());
  const double z0 = upright.vertex_n(0).point().z;
  Tags ring{upright.entity()};
  for (int i = 0; i < b.n_edges(); ++i) {
    const CBiBBox e = b.edge_n(i).precise_bbox();
    if (std::fabs(e.minpnt.z - z0) < 1e-6 && std::fabs(e.maxpnt.z - z0) < 1e-6) ring.insert(b.edge_n(i).entity());
  }
  EXPECT_EQ(ring.size(), 5u);
  EXPECT_EQ(Listed(s, b), ring);
}

TEST_F(EdgeChainOcctTest, ABoundaryEdgeOfASheetSelectsItsLoop) {
  const int32_t s = Add(BiShapePlane({0, 0, 0}, CBiUnitVector(0, 0, 1), CBiVector(1, 0, 0), 1), "sheet");
  const CBiBody b(GetSolidBiId(s));
  ASSERT_EQ(b.n_edges(), 4);
  Tags all;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(b.edge_n(i).is_boundary());
    all.insert(b.edge_n(i).entity());
  }
  // Already listed edges come out under the toggle; the rest go in.
  SelectSolidEdge(s, b.edge_n(2).entity(), false, false);
  Pick(s, b.edge_n(0).entity(), true);
  EXPECT_EQ(Listed(s, b), (Tags{b.edge_n(0).entity(), b.edge_n(1).entity(), b.edge_n(3).entity()}));
  GetSolidSelectList().ClearQuiet();
  Pick(s, b.edge_n(1).entity());
  EXPECT_EQ(Listed(s, b), all);
}

TEST_F(EdgeChainOcctTest, ALongChainIsWalkedStepByStep) {
  // A prism over a regular polygon of many sides: each top edge turns by 360/n degrees from
  // the last, well within the tangent limit, so the smooth walk goes all the way round.
  constexpr int kSides = 1500;
  ASSERT_EQ(BiShapeListBegin(), 0);
  ASSERT_EQ(BiShapeBegin(), 0);
  auto corner = [](int i) {
    const double a = 2 * M_PI * i / kSides;
    return CBiPoint{std::cos(a), std::sin(a), 0};
  };
  for (int i = 0; i < kSides; ++i) ASSERT_EQ(BiShapeEdgeLine(corner(i), corner((i + 1) % kSides)), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
  ASSERT_EQ(BiShapeListEnd(), 0);
  const int32_t s = Add(BiShapeExtrude(1, CBiVector(0, 0, 0.5), 0, 1), "prism");
  const CBiBody b(GetSolidBiId(s));
  ASSERT_EQ(b.n_edges(), 3 * kSides);
  const Tags top = FaceEdges(TopFace(b));
  ASSERT_EQ(top.size(), size_t(kSides));
  Pick(s, *top.begin());
  EXPECT_EQ(Listed(s, b), top);
}

TEST_F(EdgeChainOcctTest, TheOpenedPartsEdgeRecordSetsTheChainMode) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;  // the part's 'edge' 1; empty: none
    int32_t mode;
    int32_t stored;  // the part's value afterwards
  };
  auto le = [](int32_t v) {
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
  };
  const Case cases[] = {
      {"value 2", le(2), 1, 2},
      {"value 1", le(1), 0, 1},
      {"short record", {2, 0}, 0, 1},
      {"no record", {}, 0, 1},  // given the default, 1 while the defaults hold none
  };
  for (const Case& c : cases) {
    SetEdgeChainMode(c.bytes.empty() ? 1 : 1 - c.mode);  // the other mode, so a change shows
    if (Handle h = GetDocRes(FourCC("edge"), 1, true)) {
      RemoveResource(h);
      DisposeHandle(h);
    }
    if (!c.bytes.empty()) {
      Handle h = NewHandle(Size(c.bytes.size()));
      std::memcpy(*h, c.bytes.data(), c.bytes.size());
      AddDocResCk(h, FourCC("edge"), 1, "EdgeSelDefaults");
    }
    SetPartChanged(false);
    ASSERT_TRUE(RunPartFlowStep("SyncEdgeSelDefaults", false)) << c.what;
    EXPECT_EQ(GetEdgeChainMode(), c.mode) << c.what;
    Handle h = GetDocRes(FourCC("edge"), 1, true);
    ASSERT_NE(h, nullptr) << c.what;
    ASSERT_EQ(GetHandleSize(h), 4) << c.what;
    int32_t v = 0;
    std::memcpy(&v, *h, 4);
    EXPECT_EQ(v, c.stored) << c.what;
    EXPECT_EQ(GetEdgeSelDefault(), c.stored) << c.what << ": the defaults follow the part";
    EXPECT_EQ(IsPartChanged(), c.bytes.size() != 4) << c.what;
  }
  // Opening a saved part runs the step: its stored 2 turns flat mode on.
  Handle h = GetDocRes(FourCC("edge"), 1, true);
  ASSERT_NE(h, nullptr);
  const int32_t two = 2;
  std::memcpy(*h, &two, 4);
  ChangedResource(h);
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  SetEdgeChainMode(0);
  ASSERT_TRUE(Open("cut.ekvx"));
  EXPECT_EQ(GetEdgeChainMode(), 1);
  EXPECT_EQ(GetEdgeSelDefault(), 2);
}

}  // namespace
