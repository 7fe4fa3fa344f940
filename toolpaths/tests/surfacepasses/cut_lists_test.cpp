/*
 * Exercises the store for cuts, which are line pieces in (u, z) with u running along a plane's
 * line and z the height. InitCutBuffers must allocate the slot pool first. OpenCutList then takes
 * a slot, AddCuts drops, turns and trims the incoming cuts (and splits them in curve mode) into
 * that slot's items, and CloseCutList gives the slot back. Sorting, live ranges, copying and the
 * interval tree work on the stored items, so they see a cut as intake left it and not as it was
 * passed in. Crossings grow separately, in an array the caller holds.
 */
#include "toolpaths/surfacepasses/cut_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/bezier.h"
#include "toolpaths/surfacepasses/interval_tree.h"

namespace {

// Value-initialising the cut zeroes its normals, so a test that needs normals sets them itself.
// Face 3 is the value later checks look for to see that intake carries the face through.
VSCut Cut(double u0, double z0, double u1, double z1, uint32_t attr = 0) {
  VSCut c{};
  c.face = 3;
  c.attr = attr;
  c.u0 = u0, c.z0 = z0, c.u1 = u1, c.z1 = z1;
  return c;
}

VSToleranceSet Tolerances(double a, double b, double c, double d) {
  VSToleranceSet t;
  t.tol[0] = a, t.tol[1] = b, t.tol[2] = c, t.tol[3] = d;
  return t;
}

// Each test starts from a freshly allocated pool, so the first list it opens gets slot 0. Lists
// have to be closed inside the test, before TearDown frees the blocks their items lie in.
class CutLists : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(InitCutBuffers(), 0); }
  void TearDown() override { FreeCutBuffers(); }
  // The line starts at the origin and runs along +X, so u equals x. The list is returned by value
  // and stays tied to its slot by index.
  VSCutList Open(int32_t curve = 0, int32_t axis = 0) {
    VSCutList l;
    const double p[3] = {0, 0, 0}, d[3] = {1, 0, 0};
    OpenCutList(&l, p, d, curve, axis);
    return l;
  }
  VSToleranceSet tol_ = Tolerances(0.01, 0.01, 0.01, 0.01);
};

// Bernstein form of a cubic in (u, z).
void Bez(const Ctrl* b, double t, double* u, double* z) {
  const double s = 1 - t;
  const double w[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
  *u = *z = 0;
  // Reads x as u and y as z and ignores the other members of Ctrl, so it holds only for control
  // points of equal weight.
  for (int i = 0; i < 4; ++i) *u += w[i] * b[i].x, *z += w[i] * b[i].y;
}

}  // namespace

TEST_F(CutLists, ThePoolHasTenSlotsOf5000ItemsAndACrossingArrayOf1000) {
  // With 5000 items to a slot and 1000 crossings, these totals pin the sizes at 80 bytes an item
  // and 24 bytes a crossing. A member added to either struct shows up here.
  EXPECT_EQ(sizeof(VSCutItem) * kCutSlotItems, 400000u);
  EXPECT_EQ(sizeof(VSCrossing) * kCrossingEntries, 24000u);
  for (int32_t i = 0; i < kCutSlotCount; ++i) {
    EXPECT_EQ(CutSlotCapacity(i), 5000) << i;
    EXPECT_TRUE(CutSlotFree(i)) << i;
  }
  EXPECT_EQ(CrossingCapacity(), 1000);
  EXPECT_NE(CrossingArray(), nullptr);
  FreeCutBuffers();
  EXPECT_EQ(CutSlotCapacity(0), 0);
  EXPECT_EQ(CrossingCapacity(), 0);
  // The pool was freed by hand above to see the capacities fall to 0. Allocating it again leaves
  // TearDown the same state as after the other tests.
  ASSERT_EQ(InitCutBuffers(), 0);
}

TEST_F(CutLists, SlotsAreTakenInOrderAndAnEleventhListCannotStore) {
  VSCutList lists[kCutSlotCount];
  for (int32_t i = 0; i < kCutSlotCount; ++i) {
    lists[i] = Open();
    EXPECT_EQ(lists[i].slot, i);
    EXPECT_FALSE(CutSlotFree(i));
  }
  VSCutList extra = Open();
  EXPECT_EQ(extra.slot, -1);
  EXPECT_EQ(extra.status, -5262);
  const VSCut c = Cut(0, 0, 1, 1);
  // A list without a slot keeps its status, and AddCuts hands that status back and stores nothing,
  // so a caller that ignored the failed open still learns of it here.
  EXPECT_EQ(AddCuts(&extra, 1, &c, -1, nullptr, tol_), -5262);
  EXPECT_EQ(extra.count, 0);
  CloseCutList(&lists[3]);
  EXPECT_TRUE(CutSlotFree(3));
  VSCutList again = Open();
  // The search finds the one free slot in the middle of the pool, so a slot number says nothing
  // about the order in which lists were opened.
  EXPECT_EQ(again.slot, 3);
  for (VSCutList& l : lists) CloseCutList(&l);
  CloseCutList(&again);
}

TEST_F(CutLists, IntakeDropsTurnsClipsAndTrimsByTheTable) {
  struct Case {
    const char* name;
    VSCut cut;
    bool clip;
    double lo, hi;
    bool kept;
    double u0, z0, u1, z1;  // the stored item
  };
  const double f = 1;  // the floor
  // The floor test has a slack between 0.5e-10 and 2e-10: an end 2e-10 too low, with the other end
  // just on the floor, leaves nothing above it and the cut goes. Touching the clip range at one
  // point does not count as overlap. In the case clipped on both sides the slope is (6 - 2) / 8 =
  // 0.5, so z is 2.5 at u = 0 and 5 at u = 5.
  const Case cases[] = {
      {"on the floor", Cut(0, 1, 2, 1), false, 0, 0, true, 0, 1, 2, 1},
      {"2e-10 below at one end, on the floor at the other", Cut(0, 1 - 2e-10, 2, 1), false, 0, 0, false, 0, 0, 0, 0},
      {"0.5e-10 below at one end", Cut(0, 1 - 0.5e-10, 2, 1), false, 0, 0, true, 0, 1 - 0.5e-10, 2, 1},
      {"wholly below", Cut(0, 0, 2, 0.5), false, 0, 0, false, 0, 0, 0, 0},
      {"u extent within 1e-10", Cut(0, 1, 1e-10, 5), false, 0, 0, false, 0, 0, 0, 0},
      {"right to left", Cut(4, 3, 2, 5), false, 0, 0, true, 2, 5, 4, 3},
      // Crosses the floor: z = 0 + x, the floor at u = 1 (independent line formula).
      {"through the floor, rising", Cut(0, 0, 3, 3), false, 0, 0, true, 1, 1, 3, 3},
      {"through the floor, falling", Cut(0, 3, 3, 0), false, 0, 0, true, 0, 3, 2, 1},
      {"touches the clip range at its end", Cut(-2, 2, 0, 2), true, 0, 5, false, 0, 0, 0, 0},
      {"touches the clip range at its start", Cut(5, 2, 6, 2), true, 0, 5, false, 0, 0, 0, 0},
      {"clipped on both sides", Cut(-1, 2, 7, 6), true, 0, 5, true, 0, 2.5, 5, 5},
      {"inside the clip range", Cut(1, 2, 2, 3), true, 0, 5, true, 1, 2, 2, 3},
  };
  for (const Case& c : cases) {
    VSCutList l = Open();
    const double range[2] = {c.lo, c.hi};
    ASSERT_EQ(AddCuts(&l, 1, &c.cut, f, c.clip ? range : nullptr, tol_), 0) << c.name;
    // Stops the test on a wrong count, because items[0] is read next and holds nothing of this
    // case when the cut was dropped.
    ASSERT_EQ(l.count, c.kept ? 1 : 0) << c.name;
    if (c.kept) {
      const VSCutItem& it = l.items[0];
      EXPECT_NEAR(it.cut.u0, c.u0, 1e-12) << c.name;
      EXPECT_NEAR(it.cut.z0, c.z0, 1e-12) << c.name;
      EXPECT_NEAR(it.cut.u1, c.u1, 1e-12) << c.name;
      EXPECT_NEAR(it.cut.z1, c.z1, 1e-12) << c.name;
      EXPECT_EQ(it.cut.face, 3) << c.name;
      // The parameters span the stored piece: a clipped or trimmed cut starts again at 0 to 1 and
      // does not keep its fractions of the original cut.
      EXPECT_EQ(it.t0, 0) << c.name;
      EXPECT_EQ(it.t1, 1) << c.name;
    }
    CloseCutList(&l);
  }
}

TEST_F(CutLists, ACutTurnedLeftToRightKeepsItsNormalsAtTheirPoints) {
  VSCutList l = Open(0, 1);  // tool axes: the normals are kept
  // Given from u = 4 down to u = 2, so intake has to swap the ends. Each normal must move with its
  // point, or the first normal would describe the surface at the far end.
  VSCut c = Cut(4, 3, 2, 5, 0x1234);
  c.n0[0] = 0.6f, c.n0[1] = 0.8f;
  c.n1[0] = -0.8f, c.n1[1] = 0.6f;
  ASSERT_EQ(AddCuts(&l, 1, &c, -100, nullptr, tol_), 0);
  ASSERT_EQ(l.count, 1);
  const VSCut& s = l.items[0].cut;
  EXPECT_EQ(s.u0, 2);
  EXPECT_EQ(s.u1, 4);
  EXPECT_EQ(s.attr, 0x1234u);
  EXPECT_FLOAT_EQ(s.n0[0], -0.8f);  // the normal that was at u = 2
  EXPECT_FLOAT_EQ(s.n0[1], 0.6f);
  EXPECT_FLOAT_EQ(s.n1[0], 0.6f);
  EXPECT_FLOAT_EQ(s.n1[1], 0.8f);
  CloseCutList(&l);
  // Without tool axes or curves the normals are zero.
  VSCutList plain = Open();
  ASSERT_EQ(AddCuts(&plain, 1, &c, -100, nullptr, tol_), 0);
  EXPECT_EQ(plain.items[0].cut.n0[0], 0);
  EXPECT_EQ(plain.items[0].cut.n1[1], 0);
  CloseCutList(&plain);
}

TEST(CutIntake, TheAttributeWordChoosesTheCurveTolerance) {
  struct Case {
    uint32_t attr;
    int32_t index;
  };
  // The result is a zero-based index, so index 2 is what other tests call tolerance 3. With a zero
  // low byte, byte 1 of 2, 3 or 4 gives 1, 2 or 3, while 0 and 5 fall back to 0. A low byte can
  // shift the choice: 0x0200 gives 1 but 0x0201 gives 2. Bits above the low sixteen have no
  // effect, as 0xFF0300 shows.
  const Case cases[] = {{0x0000, 0}, {0x0200, 1}, {0x0300, 2}, {0x0400, 3}, {0x0500, 0},
                        {0x0201, 2}, {0x0301, 0}, {0x0003, 0}, {0x0203, 2}, {0xFF0300, 2}};
  for (const Case& c : cases) EXPECT_EQ(CutToleranceIndex(c.attr), c.index) << std::hex << c.attr;
}

TEST_F(CutLists, InCurveModeACutBecomesCubicPiecesWithinATenthOfItsTolerance) {
  // A quarter of the circle of radius 1 about (0, 0): normals radial, (along, up, across).
  VSCut c = Cut(-1, 0, 0, 1, 0x0300);  // low byte 0, byte 1 = 3: tolerance 3
  c.n0[0] = -1, c.n0[1] = 0;
  c.n1[0] = 0, c.n1[1] = 1;
  // Only the third tolerance is tight. Picking any other would allow a deviation of 0.05 instead
  // of 0.0002 and fail the chord check below.
  const VSToleranceSet tols = Tolerances(0.5, 0.5, 0.002, 0.5);
  VSCutList l = Open(1, 0);
  ASSERT_EQ(AddCuts(&l, 1, &c, -100, nullptr, tols), 0);
  ASSERT_GT(l.count, 1);
  // The whole cubic the cut became, built here from its end tangents: across the normals,
  // each a third of the chord long.
  const double a = std::sqrt(2.0) / 3;
  // The chord from (-1, 0) to (0, 1) is sqrt(2) long, so a is about 0.471. The start normal (-1,
  // 0) gives the tangent (0, 1) and the second point (-1, a); the end normal (0, 1) gives the
  // tangent (1, 0) and the third point (-a, 1).
  const Ctrl whole[4] = {{-1, 0, 0, 1}, {-1, a, 0, 1}, {-a, 1, 0, 1}, {0, 1, 0, 1}};
  double pu = -1, pz = 0;
  for (int32_t i = 0; i < l.count; ++i) {
    const VSCut& p = l.items[i].cut;
    EXPECT_NEAR(p.u0, pu, 1e-12) << i;  // the pieces follow on
    EXPECT_NEAR(p.z0, pz, 1e-12) << i;
    EXPECT_LT(p.u0, p.u1) << i;
    pu = p.u1, pz = p.z1;
    // Each piece's chord stays within 0.1 x tolerance 3 of the whole curve between its ends.
    double best0 = 1e9, best1 = 1e9, tA = 0, tB = 0;
    // Finds the parameters of the piece's two ends by sampling. Neighbouring samples lie about
    // 4e-4 apart, which is why the ends are only held to 1e-3.
    for (int k = 0; k <= 4000; ++k) {
      double u, z;
      Bez(whole, k / 4000.0, &u, &z);
      const double d0 = std::hypot(u - p.u0, z - p.z0), d1 = std::hypot(u - p.u1, z - p.z1);
      if (d0 < best0) best0 = d0, tA = k / 4000.0;
      if (d1 < best1) best1 = d1, tB = k / 4000.0;
    }
    EXPECT_LT(best0, 1e-3) << i;  // the ends lie on the curve
    EXPECT_LT(best1, 1e-3) << i;
    for (int k = 1; k < 50; ++k) {
      double u, z;
      Bez(whole, tA + (tB - tA) * k / 50.0, &u, &z);
      const double du = p.u1 - p.u0, dz = p.z1 - p.z0;
      // The cross product of the offset and the chord, divided by the chord's length, is the
      // perpendicular distance. The extra 1e-6 in the bound allows for the sampled end parameters.
      const double off = std::fabs((u - p.u0) * dz - (z - p.z0) * du) / std::hypot(du, dz);
      EXPECT_LE(off, 0.1 * 0.002 + 1e-6) << i << " " << k;
    }
    // Normals: unit, in the plane of the two cut normals, across the curve's tangent at the
    // piece's start (the derivative of the whole cubic, written out here), on the outer side.
    double t = tA;
    for (int it = 0; it < 40; ++it) {  // the nearest parameter, refined by bisection of the spacing
      double u0, z0, u1, z1;
      Bez(whole, std::max(0.0, t - 1e-7), &u0, &z0);
      Bez(whole, std::min(1.0, t + 1e-7), &u1, &z1);
      const double g = (u1 - u0) * ((u0 + u1) / 2 - p.u0) + (z1 - z0) * ((z0 + z1) / 2 - p.z0);
      // A projection step: g is the remaining offset along the short curve step, and dividing by
      // that step squared and multiplying by its parameter width 2e-7 turns it into a change of t.
      // The 1e-300 keeps a zero step from dividing by zero.
      t -= g / (std::pow(u1 - u0, 2) + std::pow(z1 - z0, 2) + 1e-300) * 2e-7;
      t = std::clamp(t, 0.0, 1.0);
    }
    const double s1 = 1 - t;
    const double tu = 3 * (s1 * s1 * (whole[1].x - whole[0].x) + 2 * s1 * t * (whole[2].x - whole[1].x) +
                           t * t * (whole[3].x - whole[2].x));
    const double tz = 3 * (s1 * s1 * (whole[1].y - whole[0].y) + 2 * s1 * t * (whole[2].y - whole[1].y) +
                           t * t * (whole[3].y - whole[2].y));
    EXPECT_NEAR(std::hypot(p.n0[0], p.n0[1], p.n0[2]), 1, 1e-6);
    EXPECT_NEAR(p.n0[2], 0, 1e-6);
    EXPECT_NEAR((p.n0[0] * tu + p.n0[1] * tz) / std::hypot(tu, tz), 0, 1e-5) << i;
    // The tangent check alone would also accept a normal pointing inward. On a unit circle the
    // position is the outward direction, so a product near 1 rules that out.
    EXPECT_GT(p.n0[0] * p.u0 + p.n0[1] * p.z0, 0.9) << i;  // away from the centre
  }
  EXPECT_NEAR(pu, 0, 1e-12);
  EXPECT_NEAR(pz, 1, 1e-12);
  // A coarser tolerance (tolerance 1, chosen by byte 1 = 5) gives fewer pieces.
  VSCutList coarse = Open(1, 0);
  VSCut c1 = c;
  c1.attr = 0x0500;
  // The attribute selects 0.5 in place of 0.002, so the allowed deviation grows from 0.0002 to
  // 0.05.
  ASSERT_EQ(AddCuts(&coarse, 1, &c1, -100, nullptr, tols), 0);
  EXPECT_LT(coarse.count, l.count);
  CloseCutList(&coarse);
  CloseCutList(&l);
}

TEST_F(CutLists, The5001stItemDoublesThePlanesBuffer) {
  VSCutList l = Open();
  std::vector<VSCut> cuts;
  for (int i = 0; i < 5001; ++i) cuts.push_back(Cut(i, i * 0.5, i + 1, i * 0.5 + 1));
  // Fills the slot to its last place, which must not grow it yet. The next single cut makes it
  // double from 5000 to 10000.
  ASSERT_EQ(AddCuts(&l, 5000, cuts.data(), -1, nullptr, tol_), 0);
  EXPECT_EQ(CutSlotCapacity(l.slot), 5000);
  ASSERT_EQ(AddCuts(&l, 1, &cuts[5000], -1, nullptr, tol_), 0);
  EXPECT_EQ(CutSlotCapacity(l.slot), 10000);
  ASSERT_EQ(l.count, 5001);
  // Looks at both sides of the old end, since growing may move the block and the earlier items
  // have to come along. Each item is known by its u0, which equals its index.
  for (int i : {0, 2500, 4999, 5000}) {
    EXPECT_EQ(l.items[i].cut.u0, i);
    EXPECT_EQ(l.items[i].cut.z1, i * 0.5 + 1);
  }
  // The grown block stays with the slot for the next list.
  CloseCutList(&l);
  VSCutList next = Open();
  EXPECT_EQ(next.slot, 0);
  EXPECT_EQ(CutSlotCapacity(next.slot), 10000);
  CloseCutList(&next);
}

TEST_F(CutLists, IndexedIntakeFilesEveryStoredItemInTheTree) {
  IntervalNode* tree = nullptr;
  ASSERT_EQ(NewIntervalNode(&tree, 0, 0), 0);
  ASSERT_EQ(SubdivideIntervalNode(tree, 8), 0);
  ResetIntervalTree(tree, 0, 10);
  VSCutList l = Open();
  const VSCut cuts[] = {Cut(1, 1, 2, 1), Cut(3, 0, 3, 1), Cut(9, 2, 4, 2), Cut(-5, 2, 20, 2)};
  ASSERT_EQ(AddCutsIndexed(&l, 4, cuts, 0, nullptr, tol_, tree), 0);
  ASSERT_EQ(l.count, 3);  // the vertical one is dropped
  IdList out;
  IdListInit(&out, 10);
  // The tree holds indices of stored items, not of input cuts: with the vertical cut dropped, item
  // 0 is [1, 2], item 1 is [4, 9] after turning, and item 2 is [-5, 20].
  EXPECT_EQ(QueryIntervals(tree, nullptr, l, &out), 3);
  out.count = 0;
  const double range[2] = {4.5, 5};
  QueryIntervals(tree, range, l, &out);
  std::vector<int32_t> got(out.ids, out.ids + out.count);
  // Sorted before comparing, so the test does not depend on the order in which the tree is walked.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<int32_t>{1, 2}));  // [4, 9] and [-5, 20], filed at the top
  IdListRelease(&out);
  FreeIntervalTree(tree);
  CloseCutList(&l);
}

TEST_F(CutLists, ItemsSortCopyAndKeepTheirLiveRange) {
  VSCutList l = Open();
  const VSCut cuts[] = {Cut(5, 0, 6, 1), Cut(1, 2, 3, 2), Cut(5, 9, 7, 9), Cut(0, 0, 2, 4)};
  ASSERT_EQ(AddCuts(&l, 4, cuts, -1, nullptr, tol_), 0);
  SortCutList(&l);
  const double order[][2] = {{0, 0}, {1, 2}, {5, 0}, {5, 9}};  // equal u0 keep their order
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(l.items[i].cut.u0, order[i][0]);
    EXPECT_EQ(l.items[i].cut.z0, order[i][1]);
  }
  // After the sort item 0 runs from (0, 0) to (2, 4), so 0.25 lies at (0.5, 1) and 0.75 at (1.5,
  // 3). The live range narrows the item without changing the cut's own ends.
  SetCutParam(&l, kCutParamStart, 0, 0.25);
  SetCutParam(&l, kCutParamEnd, 0, 0.75);
  double u, z;
  LiveStartAt(l, 0, &u, &z);
  EXPECT_DOUBLE_EQ(u, 0.5);
  EXPECT_DOUBLE_EQ(z, 1);
  LiveEndAt(l, 0, &u, &z);
  EXPECT_DOUBLE_EQ(u, 1.5);
  EXPECT_DOUBLE_EQ(z, 3);
  const VSLivePiece p = LivePiece(l, 0);
  EXPECT_EQ(p.face, 3);
  EXPECT_EQ(p.t0, 0.25);
  EXPECT_EQ(p.u1, 1.5);
  // Measured on the whole cut and not on the live part: 1.5 of 2 is 0.75.
  EXPECT_DOUBLE_EQ(CutParamAt(l.items[0], 1.5, 3), 0.75);
  // A u extent this small counts as vertical, and a fixed huge slope stands in for the division.
  EXPECT_EQ(CutSlope(1, 0, 1 + 1e-11, 5), 3.4e38);
  EXPECT_EQ(CutSlope(0, 0, 2, 4), 2);
  VSCutItem steep{};
  steep.cut.u0 = 0, steep.cut.z0 = 0, steep.cut.u1 = 1, steep.cut.z1 = 4;
  EXPECT_DOUBLE_EQ(CutParamAt(steep, 0.5, 2), 0.5);  // by height when it changes more
  VSCutList copy;
  CopyCutList(&copy, l);
  EXPECT_EQ(copy.count, 4);
  // Slot -1 here marks a list that owns its array and holds no place in the pool, so a copy can be
  // made even when all slots are taken.
  EXPECT_EQ(copy.slot, -1);
  EXPECT_NE(copy.items, l.items);
  EXPECT_EQ(copy.items[3].cut.z0, 9);
  CloseCutList(&copy);  // frees the copy's own array
  CloseCutList(&l);
}

TEST_F(CutLists, CrossingsGrowByDoubling) {
  VSCrossing* a = nullptr;
  int32_t capacity = 0, count = 0;
  // Starting from a null array and capacity 0, the first add allocates room for 1000. Array,
  // capacity and count go in by address because growing replaces them.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(AddCrossing(&a, &capacity, &count, i, -i, i, 1), 0);
  EXPECT_EQ(capacity, 1000);
  // Pretends the array is full at its three entries, so the doubling from 3 to 6 can be seen
  // without adding a thousand.
  capacity = 3;  // full
  ASSERT_EQ(AddCrossing(&a, &capacity, &count, 7, 8, 9, 2), 0);
  EXPECT_EQ(capacity, 6);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(a[3].item, 9);
  EXPECT_EQ(a[1].z, -1);
  // The caller owns this array. FreeCutBuffers does not know of it.
  std::free(a);
}
