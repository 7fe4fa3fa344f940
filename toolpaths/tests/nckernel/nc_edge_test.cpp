// Edges: chains of end points grown segment by segment at either end, silhouette points that
// move the tail or turn the fan, thinning of collinear and narrow end points, list ownership
// and the way out when the heap refuses.
#include "toolpaths/nckernel/nc_edge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "toolpaths/tests/nckernel/kernel_edge_fixture.h"

namespace {

using namespace edgetest;

// Heap edges, as the builders take them.
NC_Edge* NewEdge() {
  // The block must come from NC_Malloc, because NC_Edge_FreeList later hands it back to the same
  // heap. NC_Edge_Init has to run before any other call, since raw memory holds no usable head,
  // tail or next pointer.
  auto* e = static_cast<NC_Edge*>(NC_Malloc(int32_t(sizeof(NC_Edge)), 28, NC_CurrentMemTable));
  NC_Edge_Init(e);
  return e;
}

// Fixture for tests on one list of edges. Whatever hangs on list_ is released in TearDown, so a
// test that makes an edge with NewEdge must put it there itself, while Piece does so on its own.
class Edges : public KernelEdgeTest {
 protected:
  void SetUp() override {
    KernelEdgeTest::SetUp();
    tool_ = MakeCutter(kCutters[0]);
  }
  // The order matters: the list is freed first, so that the count of held blocks must read zero
  // before the base class takes its set-up down.
  void TearDown() override {
    NC_Edge_FreeList(&list_);
    EXPECT_EQ(Held(), 0u) << "the list gave back every edge and end point";
    KernelEdgeTest::TearDown();
  }
  // Builds a straight edge with the same fan at both ends. The default normals are unit vectors
  // (0.6, 0.8) leaning to either side of z, like a roof along x.
  NC_Edge* Piece(P3 a, P3 b, int32_t id, P3 na = {0, -0.6, 0.8}, P3 nb = {0, 0.6, 0.8}) {
    NC_Edge* e = NewEdge();
    // The edge joins the list before it is constructed, so TearDown can reach it whatever happens
    // afterwards.
    if (list_) NC_Edge_AppendList(list_, e);
    else list_ = e;
    const double p0[3] = {a.x, a.y, a.z}, p1[3] = {b.x, b.y, b.z}, A[3] = {na.x, na.y, na.z}, B[3] = {nb.x, nb.y, nb.z};
    NC_Edge_Constructor_2(e, NC_EdgeCrease, p0, A, B, p1, A, B, *tool_, id);
    return e;
  }
  // Passes back the result of NC_Edge_addSegment: 1 when the segment was attached, 0 when neither
  // of its ends was close enough.
  int32_t Add(NC_Edge* e, P3 a, P3 b, double tol, int32_t id, P3 na = {0, -0.6, 0.8}, P3 nb = {0, 0.6, 0.8}) {
    const double p0[3] = {a.x, a.y, a.z}, p1[3] = {b.x, b.y, b.z}, A[3] = {na.x, na.y, na.z}, B[3] = {nb.x, nb.y, nb.z};
    return NC_Edge_addSegment(e, NC_EdgeCrease, p0, A, B, p1, A, B, *tool_, tol, id);
  }
  // Walks the next pointers instead of trusting endCount, so a test can hold the two against each
  // other.
  static std::vector<P3> Points(const NC_Edge* e) {
    std::vector<P3> out;
    for (const NC_EndPoint* p = e->head; p; p = p->next) out.push_back(At(p->point));
    return out;
  }
  std::shared_ptr<NC_Tool> tool_;
  NC_Edge* list_ = nullptr;
};

TEST_F(Edges, AConstructedEdgeIsOnePieceWithTheEdgesId) {
  NC_Edge* e = Piece({0, 0, 0}, {1, 0, 0}, 12);
  EXPECT_EQ(e->endCount, 2);
  EXPECT_EQ(e->id, 12);
  EXPECT_EQ(e->head->id, 12);
  EXPECT_EQ(e->tail, e->head->next);
  // These counts are taken before the second constructor call below, which would otherwise add its
  // own blocks to them.
  EXPECT_EQ(TakenUnder(NC_Tag_EdgeConstructor), 2) << "two records";
  EXPECT_EQ(TakenUnder(NC_Tag_EndPointSet2), 4) << "each with its two arrays";
  const P3 tipA = TipOf(kCutters[0], {0, 0, 0}, {0, -0.6, 0.8});
  // Both normals have z = 0.8, so the two tips share one height and either gives zMax. The box is
  // also that of the tips: ymin is 0.25 * -0.6 = -0.15, although the points lie at y = 0.
  EXPECT_NEAR(e->zMax, tipA.z, 1e-12);
  EXPECT_NEAR(e->box.xmax, 1, 1e-12);
  EXPECT_NEAR(e->box.ymin, -0.15, 1e-12);
  const double z[3] = {0, 0, 1};
  // Constructing again over a filled edge must also give back the earlier end points, or the held
  // count in TearDown would not be zero.
  NC_Edge_Constructor(e, NC_EdgeSilhouette, z, z, z, z, z, z, *tool_, 4);
  EXPECT_EQ(e->head->id, NC_EndPointNoId) << "the first constructor leaves the end points without id";
  EXPECT_EQ(e->kind, NC_EdgeSilhouette);
}

// Segments offered to the chain (0,0,0)-(1,0,0) with tol 0.5, which takes a point exactly
// tol away from neither end.
TEST_F(Edges, SegmentsJoinAtTheNearerEndWithTheFanTheRightWayRound) {
  // atHead tells which end grows, added is the segment's far point, and reversed says that its two
  // normals change places. That happens when the chain runs through the segment against its own
  // direction: (0,0,0) to (-1,0,0) joins at the head, the chain then runs from -1 to 0, and the
  // new head starts with the normal (0, 0.6, 0.8).
  struct Case {
    const char* name;
    P3 a, b;
    int32_t result;
    bool atHead;
    P3 added;
    bool reversed;
  };
  const Case cases[] = {
      {"start at the head", {0, 0, 0}, {-1, 0, 0}, 1, true, {-1, 0, 0}, true},
      {"end at the tail", {2, 0, 0}, {1, 0, 0}, 1, false, {2, 0, 0}, true},
      {"start at the tail", {1, 0, 0}, {2, 0, 0}, 1, false, {2, 0, 0}, false},
      {"end at the head", {-1, 0, 0}, {0, 0, 0}, 1, true, {-1, 0, 0}, false},
      {"exactly tol off", {0, 0.5, 0}, {1, 0.5, 0}, 0, false, {}, false},
      {"nowhere near", {5, 5, 0}, {6, 5, 0}, 0, false, {}, false},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh chain. Piece starts a new list only when list_ is null, so this
    // relies on the free clearing the pointer, and on it accepting the null list of the first
    // round.
    NC_Edge_FreeList(&list_);
    NC_Edge* e = Piece({0, 0, 0}, {1, 0, 0}, 1);
    EXPECT_EQ(Add(e, c.a, c.b, 0.5, 9), c.result) << c.name;
    // A refused segment must leave the chain as it was, and there is no new end point to look at.
    if (!c.result) {
      EXPECT_EQ(e->endCount, 2) << c.name;
      continue;
    }
    EXPECT_EQ(e->endCount, 3) << c.name;
    const NC_EndPoint* n = c.atHead ? e->head : e->tail;
    EXPECT_LT(Dist(At(n->point), c.added), 1e-15) << c.name;
    const P3 first = At(n->normals);
    EXPECT_LT(Dist(first, c.reversed ? P3{0, 0.6, 0.8} : P3{0, -0.6, 0.8}), 1e-15) << c.name;
    EXPECT_EQ(n->id, 9);
    // The piece's id sits in the end point where it starts.
    if (!c.atHead) {
      EXPECT_EQ(NC_Edge_Before(e, e->tail)->id, 9) << c.name;
    }
    // The normals have no x part, so the tips share the x of their points and the box must reach
    // the added one.
    EXPECT_LE(e->box.xmin, std::min(0.0, c.added.x) + 1e-12);
    EXPECT_GE(e->box.xmax, std::max(1.0, c.added.x) - 1e-12);
  }
}

TEST_F(Edges, EqualDistancesToHeadAndTailAttachAtTheHead) {
  // The start at 0.0005 is equally far from the head at 0 and the tail at 0.001, and both are
  // within the tolerance 0.01. The tie goes to the head, so the segment's far end becomes the new
  // head.
  NC_Edge* e = Piece({0, 0, 0}, {0.001, 0, 0}, 1);
  ASSERT_EQ(Add(e, {0.0005, 0, 0}, {0.0005, 1, 0}, 0.01, 2), 1);
  EXPECT_LT(Dist(At(e->head->point), {0.0005, 1, 0}), 1e-15);
  EXPECT_EQ(e->endCount, 3);
}

TEST_F(Edges, AnEmptyEdgeTakesTheSegmentAsAWhole) {
  NC_Edge* e = NewEdge();
  list_ = e;
  EXPECT_EQ(Add(e, {0, 0, 0}, {0, 2, 0}, 0.01, 3), 1);
  EXPECT_EQ(e->endCount, 2);
  // An empty edge takes both records under the tag of addSegment, not under that of the
  // constructor.
  EXPECT_EQ(TakenUnder(NC_Tag_EdgeAddSegment), 2);
  EXPECT_NEAR(e->box.ymax, 2 + 0.25 * 0.6, 1e-12) << "the box of the tips";
  EXPECT_EQ(e->tail->next, nullptr);
}

TEST_F(Edges, SimplifyingDropsCollinearMiddlePointsOfOnePieceOnly) {
  struct Case {
    std::vector<int32_t> ids;  // the pieces' ids, from the head
    P3 bend;                   // where the third point lies
    size_t kept;
  };
  const Case cases[] = {
      {{5, 5}, {2, 0, 0}, 2},        // collinear, same id: the middle goes
      {{5, 6}, {2, 0, 0}, 3},        // different ids: all stay
      {{5, 5}, {2, 0.5, 0}, 3},      // a bend: all stay
      {{5, 5, 5}, {2, 0, 0}, 3},     // four in a row: only one middle point per pass
  };
  for (const Case& c : cases) {
    NC_Edge_FreeList(&list_);
    NC_Edge* e = Piece({0, 0, 0}, {1, 0, 0}, c.ids[0]);
    P3 last = {1, 0, 0};
    // The second piece ends at the bend and later ones go on by 1 in x. For ids {5, 5, 5} the
    // points lie at x = 0, 1, 2, 3, and one pass leaves three of them.
    for (size_t k = 1; k < c.ids.size(); ++k) {
      const P3 next = k == 1 ? c.bend : P3{last.x + 1, last.y, 0};
      ASSERT_EQ(Add(e, last, next, NC_ZeroTol, c.ids[k]), 1);
      last = next;
    }
    NC_Edge_Simplify(e, NC_ZeroTol);
    EXPECT_EQ(Points(e).size(), c.kept);
    // Unlinking an end point must lower the stored count as well as shorten the chain.
    EXPECT_EQ(size_t(e->endCount), c.kept);
  }
}

TEST_F(Edges, NarrowEdgesAreEmptied) {
  const P3 up = {0, 0, 1}, wideA = {0.6, 0, 0.8}, wideB = {-0.6, 0, 0.8}, flatA = {1, 0, 0}, flatB = {0, 1, 0};
  struct Case {
    const char* name;
    P3 a0, b0, a1, b1;  // the fans of the two end points
    bool emptied;
  };
  // One wide fan is enough to keep an edge, unless that fan is flat, with both normals at z = 0,
  // and its neighbour is collapsed.
  const Case cases[] = {
      {"every fan collapsed", up, up, wideA, wideA, true},
      {"one wide fan, not flat", up, up, wideA, wideB, false},
      {"a collapsed fan next to a flat one", up, up, flatA, flatB, true},
      {"two wide fans", wideA, wideB, wideA, wideB, false},
  };
  for (const Case& c : cases) {
    NC_Edge_FreeList(&list_);
    NC_Edge* e = NewEdge();
    list_ = e;
    const double p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0};
    const double a0[3] = {c.a0.x, c.a0.y, c.a0.z}, b0[3] = {c.b0.x, c.b0.y, c.b0.z};
    const double a1[3] = {c.a1.x, c.a1.y, c.a1.z}, b1[3] = {c.b1.x, c.b1.y, c.b1.z};
    NC_Edge_addSegment(e, 1, p0, a0, b0, p1, a1, b1, *tool_, 0.01, 1);
    NC_Edge_DropNarrow(e, NC_ZeroTol, NC_PointTolAbs);
    // Emptying removes the end points but not the edge, which stays in list_ for TearDown to free.
    EXPECT_EQ(e->endCount == 0, c.emptied) << c.name;
    EXPECT_EQ(e->head == nullptr, c.emptied) << c.name;
  }
}

TEST_F(Edges, ASilhouettePointCloseToTheTailMovesIt) {
  NC_Edge* e = NewEdge();
  list_ = e;
  const double p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0};
  const double na[3] = {0, -1, 0}, nb[3] = {0, -0.6, 0.8};
  NC_Edge_Constructor_2(e, NC_EdgeSilhouette, p0, na, nb, p1, na, nb, *tool_, 1);
  // At P the normals have turned by 0.1 radians about z: more than the cosine limit, under the
  // angle tolerance 0.2.
  const double s = std::sin(0.1), c = std::cos(0.1);
  const double p[3] = {1.5, 0, 0}, q[3] = {2, 0, 0};
  // These are na and nb turned counter-clockwise about z by the same angle: (0, -1, 0) becomes
  // (sin 0.1, -cos 0.1, 0).
  const double pa[3] = {s, -c, 0}, pb[3] = {0.6 * s, -0.6 * c, 0.8};
  NC_Edge_AddSilPoint(e, p, pa, pb, q, pa, pb, 0.2, 0.001, *tool_, false, 1);
  EXPECT_EQ(e->endCount, 3) << "the tail moved to P, then Q was added";
  const NC_EndPoint* moved = NC_Edge_Before(e, e->tail);
  ASSERT_NE(moved, nullptr);
  // The namespace must be written out, because the fixture's own Add hides the vector sum. The
  // mean normal has turned by 0.05, half the way to pa.
  EXPECT_LT(Dist(At(moved->normals), Unit(edgetest::Add(At(na), At(pa)))), 1e-12) << "the mean of the two normals";
  EXPECT_LT(Dist(At(moved->point), At(p)), 1e-15);
  EXPECT_LT(Dist(At(e->tail->point), At(q)), 1e-15);

  // A turn of 0.5 radians counter-clockwise turns the fan at P in steps before Q.
  NC_Edge_FreeList(&list_);
  e = NewEdge();
  list_ = e;
  NC_Edge_Constructor_2(e, NC_EdgeSilhouette, p0, na, nb, p1, na, nb, *tool_, 1);
  const double S = std::sin(0.5), C = std::cos(0.5);
  const double ra[3] = {S, -C, 0}, rb[3] = {0.6 * S, -0.6 * C, 0.8};
  NC_Edge_AddSilPoint(e, p, ra, rb, q, ra, rb, 0.2, 0.001, *tool_, false, 1);
  const double step = std::acos(1 - 0.9 * 0.001 / tool_->Reach());
  // With reach 0.25 the step is acos(0.9964), about 0.0849. Then 0.5 / 0.0849 + 0.5 is about 6.39,
  // which rounds to k = 6, so the edge ends with 2 + 6 + 1 = 9 end points.
  const int32_t k = int32_t(std::max(2.0, 0.5 / step + 0.5) + 0.5);
  EXPECT_EQ(e->endCount, 2 + k + 1) << "k steps at P and Q";
  // Starts past the head and the old tail, which stays at (1,0,0) this time, and stops before Q.
  for (const NC_EndPoint* t = e->head->next->next; t != e->tail; t = t->next) EXPECT_LT(Dist(At(t->point), At(p)), 1e-15);
}

TEST_F(Edges, ListsChainAndAnswerNeighbours) {
  NC_Edge* a = Piece({0, 0, 0}, {1, 0, 0}, 1);
  NC_Edge* b = Piece({0, 1, 0}, {1, 1, 0}, 2);
  EXPECT_EQ(a->next, b);
  NC_Edge* c = NewEdge();
  NC_Edge_InsertAfter(a, c);
  EXPECT_EQ(a->next, c);
  EXPECT_EQ(c->next, b);
  EXPECT_EQ(NC_Edge_After(a, a->head), a->tail);
  EXPECT_EQ(NC_Edge_After(a, a->tail), nullptr);
  EXPECT_EQ(NC_Edge_Before(a, a->tail), a->head);
  EXPECT_EQ(NC_Edge_Before(a, b->tail), nullptr) << "not in the chain";
  // The reset runs down the list from a: b, two places further on, loses its end points too.
  NC_Edge_ResetList(a);
  EXPECT_EQ(a->head, nullptr);
  EXPECT_EQ(a->next, c) << "resetting keeps the list";
  EXPECT_EQ(b->endCount, 0);
}

TEST_F(Edges, RefusedBlocksLeaveNothingHeld) {
  const int walked = WalkRefusals([&] {
    NC_Edge* head = nullptr;
    // Frees the list on any way out of the body, including an exception, and also when head is
    // still null because the first block was refused.
    struct Guard {
      NC_Edge** l;
      ~Guard() { NC_Edge_FreeList(l); }
    } guard{&head};
    head = NewEdge();
    const double p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {2, 0, 0}, q[3] = {3, 0, 0};
    // ra is turned from na by about 0.56 radians counter-clockwise, well over the 0.05 passed
    // below, which is the situation that gives a stepped fan in the silhouette test above.
    const double na[3] = {0, -1, 0}, nb[3] = {0, -0.6, 0.8}, ra[3] = {0.5, -0.8, 0}, rb[3] = {0.3, -0.5, 0.8};
    NC_Edge_Constructor_2(head, NC_EdgeSilhouette, p0, na, nb, p1, na, nb, *tool_, 1);
    NC_Edge_addSegment(head, 3, p1, na, nb, p2, na, nb, *tool_, 0.01, 2);
    NC_Edge_AddSilPoint(head, p2, ra, rb, q, ra, rb, 0.05, 0.01, *tool_, false, 3);
    NC_Edge* more = NewEdge();
    // Linked in before it is filled, so the guard can reach it if a later block is refused.
    NC_Edge_InsertAfter(head, more);
    NC_Edge_addSegment(more, 1, p0, na, nb, p2, na, nb, *tool_, 0.01, 2);
    NC_Edge_Simplify(head, NC_ZeroTol);
  });
  // A lower bound, so that a walk ending early fails. The first edge and its constructor alone
  // take seven blocks: the edge, two records and four arrays.
  EXPECT_GE(walked, 12);
}

}  // namespace
