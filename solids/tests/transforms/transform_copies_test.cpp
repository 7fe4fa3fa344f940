// Rows of transformed copies on the test kit's modeller (whose unions of blocks that line up are
// exact blocks). Oracles: positions of the copies by hand, the chain walked through its joins,
// volumes and boxes in closed form, and the undo manager's own replay.
#include "solids/transforms/transform_copies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "solids/bi/testkit/testkit.h"
#include "solids/tests/transforms/xform_fixture.h"
#include "solids/transforms/transform_records.h"
#include "solids/transforms/transform_step.h"

namespace {

// Polled through the startup hook, whose lambda captures nothing, so the condition has to sit in a
// global; null means that no stop is asked for.
bool (*gStopWhen)() = nullptr;

class TransformCopies : public xformtest::XformTest {
 protected:
  void SetUp() override {
    XformTest::SetUp();
    // AStopKeepsTheCopiesMadeSoFar leaves its condition set, so without this reset a later test
    // with three or more lines would stop in the middle of its run.
    gStopWhen = nullptr;
    SolidStartupHooks startup;
    startup.checkUserAbort = [](int16_t) { return gStopWhen && gStopWhen(); };
    SetSolidStartupHooks(startup);
  }
  // Slots count from 1 up to and including the slot count, and a deleted entity leaves an invalid
  // slot that has to be skipped. Static, so the captureless stop condition can call it too.
  static std::vector<GeoRef> LiveOfKind(int32_t type) {
    std::vector<GeoRef> out;
    for (int32_t s = 1; s <= GetGeoSlotCount(type); ++s) {
      const GeoRef r = MakeGeoRef(s, type);
      if (IsValidGeo(r)) out.push_back(r);
    }
    return out;
  }
};

using xformtest::RefText;

TranslateRecord Move(double x, double y, double z) { return WriteTranslate({x, y, z, 0}); }

TEST_F(TransformCopies, NoCopyRunsNoStepAndLeavesNoUndo) {
  const GeoRef l = Line({0, 0, 0}, {1, 0, 0});
  Select({l});
  const TranslateRecord rec = Move(1, 0, 0);
  // Checked before the run as well, so that the same check afterwards proves the run added no undo
  // step, not that one was missing all along.
  EXPECT_FALSE(CanUndo());
  EXPECT_FALSE(RunTransformWithCopies(kXformTranslate, 0, true, rec.data()));
  EXPECT_FALSE(CanUndo());
  EXPECT_EQ(LiveOfKind(kGeoLine).size(), 1u);
  ExpectPt(Start(l, cs_), {0, 0, 0});
}

TEST_F(TransformCopies, EachCopyIsMovedOnceMoreThanTheOneBefore) {
  const GeoRef l = Line({0, 0, 0}, {1, 0, 0});
  Select({l});
  const TranslateRecord rec = Move(0, 2, 0);
  // The run answers true once every copy is made and false for zero copies or a stop, the reverse
  // of the single steps such as TranslateSelection, which answer true for a stop.
  EXPECT_TRUE(RunTransformWithCopies(kXformTranslate, 3, true, rec.data()));
  std::multiset<double> ys;
  for (const GeoRef& r : LiveOfKind(kGeoLine)) ys.insert(Start(r, cs_).y);
  // Copy k is moved k times, so y = 0 + 2k gives 2, 4 and 6. A multiset keeps duplicates, so a
  // copy left unmoved on its predecessor would show up as a repeated value.
  EXPECT_EQ(ys, (std::multiset<double>{0, 2, 4, 6}));
  ExpectPt(Start(l, cs_), {0, 0, 0});  // the source stays
  UndoLastStep();
  EXPECT_EQ(LiveOfKind(kGeoLine).size(), 1u) << "one undo step takes every copy";
}

TEST_F(TransformCopies, RotatedCopiesOfAnArcCloseIntoOneRing) {
  // An arc of 45 degrees about the origin with its two end points, turned 45 degrees seven times.
  const double c = std::cos(M_PI / 4), s = std::sin(M_PI / 4);
  trCircle rec{};
  rec.radius = 1;
  rec.dir = 1;
  for (GeoRef& g : rec.cref) g = kNoGeoRef;
  const GeoRef arc = MakeGeoRef(CreateCircle(wg_, rec, false), kGeoCircle);
  const GeoRef a = Point(1, 0), b = Point(c, s);
  // Each end point is joined to the arc and then given its references, so that the chain is
  // complete before it is copied; the assertion below guards that precondition.
  JoinEntityToPoint(a, arc, false);
  JoinEntityToPoint(b, arc, false);
  SetPointRefs(a, arc);
  SetPointRefs(b, arc);
  ASSERT_TRUE(GeoIsConnected(arc));
  Select({arc, a, b});
  const RotateRecord turn = WriteRotate({0, 0, 1, 45, 0});
  // Seven copies and the source make 8 arcs of 45 degrees, a full 360. The last copy ends at (1,
  // 0), where the source starts, so the run must also join the last copy to the source and not
  // just neighbouring copies.
  EXPECT_TRUE(RunTransformWithCopies(kXformRotate, 7, true, turn.data()));
  const std::vector<GeoRef> arcs = LiveOfKind(kGeoCircle), points = LiveOfKind(kGeoPoint);
  EXPECT_EQ(arcs.size(), 8u);
  EXPECT_EQ(points.size(), 8u) << "each meeting of two arcs keeps one point";
  for (const GeoRef& p : points) {
    // A point has two connection sides. Both must hold arcs, and different ones: a point joined
    // twice to the same arc would pass a mere check of the types.
    const GeoRef r1 = GetGeoConnect(p, 1), r2 = GetGeoConnect(p, 2);
    EXPECT_TRUE(r1.type == kGeoCircle && r2.type == kGeoCircle && r1 != r2) << RefText(p);
  }
  std::vector<GeoRef> chain;
  CollectChain(arc, chain);
  // 8 arcs and 8 points. A row left open at one meeting would need a ninth point there.
  EXPECT_EQ(chain.size(), 16u) << "one closed chain of every arc and point";
}

TEST_F(TransformCopies, OneCopyOfAChainJoinsItToTheSource) {
  const GeoRef l = Line({0, 0, 0}, {1, 0, 0});
  const GeoRef a = EndPoint(l, 0, 0), b = EndPoint(l, 1, 0);
  Select({l, a, b});
  const TranslateRecord rec = Move(1, 0, 0);
  EXPECT_TRUE(RunTransformWithCopies(kXformTranslate, 1, true, rec.data()));
  // The source's end (1, 0) and the image of its start, (0, 0) + (1, 0), coincide and become one
  // point, so 3 remain of the 4. With the two lines the chain then has 5 members.
  EXPECT_EQ(LiveOfKind(kGeoPoint).size(), 3u);
  std::vector<GeoRef> chain;
  CollectChain(l, chain);
  EXPECT_EQ(chain.size(), 5u);
}

TEST_F(TransformCopies, EachSolidIsUnitedWithItsCopies) {
  for (bool replace : {true, false}) {
    SCOPED_TRACE(replace);
    GetSolidSelectList().ClearQuiet();
    const int32_t a = Box("a", {0, 0, 0}, {1, 1, 1});
    const int32_t b = Box("b", {0, 5, 0}, {1, 6, 1});
    const std::vector<int32_t> before = LiveSolids();
    SelectSolids({a, b});
    // Steps of half a block make neighbours overlap: the x ranges 0 to 1, 0.5 to 1.5, 1 to 2 and
    // 1.5 to 2.5 unite into 0 to 2.5, a volume of 2.5. Box b differs just in y, so the same
    // numbers hold for both rows.
    const TranslateRecord rec = Move(0.5, 0, 0);
    EXPECT_TRUE(RunTransformWithCopies(kXformTranslate, 3, replace, rec.data()));
    std::vector<int32_t> made;
    // With replace off the sources stay live beside the unions, so they are filtered out to leave
    // the two results in either round.
    for (int32_t n : LiveSolids())
      if (n != a && n != b) made.push_back(n);
    ASSERT_EQ(made.size(), 2u);
    for (int32_t n : made) {
      EXPECT_NEAR(Volume(n), 2.5, 1e-9);
      EXPECT_NEAR(BoxOf(n).min.x, 0, 1e-9);
      EXPECT_NEAR(BoxOf(n).max.x, 2.5, 1e-9);
      SolidRec r;
      ASSERT_TRUE(GetSolidRec(r, n));
      EXPECT_EQ(r.opKind, kOpTranslateCopies);
      EXPECT_EQ(r.copyCount, 3);
    }
    // Status 0 marks a live solid and 3 a source that its result has replaced.
    EXPECT_EQ(GetSolidStatus(a), replace ? 3 : 0);
    EXPECT_EQ(GetSolidStatus(b), replace ? 3 : 0);
    EXPECT_EQ(LiveSolids().size(), replace ? 2u : 4u) << "the copies' records are gone";
    EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), 0);
    UndoLastStep();
    EXPECT_EQ(LiveSolids(), before) << "one undo step restores the table";
    // The undo has made both boxes live again. Left so, they would be counted among the solids
    // made in the second round.
    for (int32_t n : before) SetSolidStatus(n, 3);  // out of the next round's way
  }
}

TEST_F(TransformCopies, AFailedUnionRevertsTheWholeRun) {
  // The kit unites only blocks that line up: diagonal copies cannot be joined.
  const int32_t a = Box("a", {0, 0, 0}, {1, 1, 1});
  const GeoRef l = Line({0, 0, 0}, {1, 0, 0});
  Select({l});
  SelectSolids({a});
  // Blocks shifted by (0.5, 0.5) overlap, but their union is no block, so the kit's union fails.
  // The line's copies need no union, yet they must go back together with the solids'.
  const TranslateRecord rec = Move(0.5, 0.5, 0);
  RunTransformWithCopies(kXformTranslate, 2, true, rec.data());
  EXPECT_EQ(LiveSolids(), std::vector<int32_t>{a});
  EXPECT_EQ(LiveOfKind(kGeoLine).size(), 1u);
  ExpectPt(Start(l, cs_), {0, 0, 0});
}

TEST_F(TransformCopies, CopiesOfAFacetBodyAreNotUnited) {
  bi::SetTestKitFacetBlocks(true);
  const int32_t a = Box("a", {0, 0, 0}, {1, 1, 1});
  // The switch acts on blocks made while it is on, so it is turned off again right after the one
  // facet block.
  bi::SetTestKitFacetBlocks(false);
  ASSERT_TRUE(IsFacetSolid(a));
  SelectSolids({a});
  const TranslateRecord rec = Move(0.5, 0, 0);
  EXPECT_TRUE(RunTransformWithCopies(kXformTranslate, 2, true, rec.data()));
  const std::vector<int32_t> live = LiveSolids();
  // These blocks line up and would unite if they were not facet bodies. The source stays live
  // although the run was asked to replace it.
  EXPECT_EQ(live.size(), 3u);  // the source and two moved copies, each on its own
  for (int32_t n : live) {
    SolidRec r;
    ASSERT_TRUE(GetSolidRec(r, n));
    EXPECT_NE(r.opKind, kOpTranslateCopies);
  }
}

TEST_F(TransformCopies, AStopKeepsTheCopiesMadeSoFar) {
  const GeoRef l = Line({0, 0, 0}, {1, 0, 0});
  Select({l});
  // The stop comes as soon as the second copy exists: it stays where the first copy was.
  gStopWhen = [] { return LiveOfKind(kGeoLine).size() >= 3; };
  const TranslateRecord rec = Move(0, 1, 0);
  EXPECT_FALSE(RunTransformWithCopies(kXformTranslate, 4, true, rec.data()));
  EXPECT_EQ(LiveOfKind(kGeoLine).size(), 3u) << "the second copy exists, unmoved";
  std::multiset<double> ys;
  for (const GeoRef& r : LiveOfKind(kGeoLine)) ys.insert(Start(r, cs_).y);
  // The first copy was moved to y = 1; the second was made on top of it and the stop came before
  // its own move, hence 1 twice.
  EXPECT_EQ(ys, (std::multiset<double>{0, 1, 1}));
  UndoLastStep();
  EXPECT_EQ(LiveOfKind(kGeoLine).size(), 1u);
}

TEST_F(TransformCopies, TheCopyTableGrowsBySixteenAndAnswersZeroOutside) {
  EXPECT_EQ(GetSolidCopy(0, 0), 0);  // no table
  // Adding without a table is ignored and does not create one.
  AddSolidCopy(0, 5);
  EXPECT_EQ(SolidCopyTableCount(), 0);
  NewSolidCopyTable(2);
  NewSolidCopyTable(9);  // one table at a time
  EXPECT_EQ(SolidCopyTableCount(), 2);
  // Capacity grows when an addition finds the table full: 16 entries still fit in 16, the 17th
  // makes it 32 and the 33rd makes it 48.
  const struct {
    int n, capacity;
  } steps[] = {{1, 16}, {16, 16}, {17, 32}, {33, 48}};
  // Carried over from one row to the next, so the additions continue in the same list and entry i
  // holds 100 + i.
  int added = 0;
  for (const auto& s : steps) {
    while (added < s.n) AddSolidCopy(1, 100 + added++);
    EXPECT_EQ(GetSolidCopyCount(1), s.n);
    EXPECT_EQ(SolidCopyCapacity(1), s.capacity) << s.n;
  }
  EXPECT_EQ(GetSolidCopy(1, 0), 100);
  EXPECT_EQ(GetSolidCopy(1, 32), 132);
  // Index 33 lies within the capacity of 48 but past the 33 entries: the limit is the count, not
  // the room allotted.
  EXPECT_EQ(GetSolidCopy(1, 33), 0);
  EXPECT_EQ(GetSolidCopy(0, 0), 0);
  EXPECT_EQ(GetSolidCopy(2, 0), 0);
  DisposeSolidCopyTable();
  EXPECT_EQ(SolidCopyTableCount(), 0);
  EXPECT_EQ(GetSolidCopy(1, 0), 0);
}

}  // namespace

namespace {

TEST_F(TransformCopies, APartSavedAfterARunHoldsTheUnitedSolidAndItsHistory) {
  const int32_t a = Box("a", {0, 0, 0}, {1, 1, 1});
  const GeoRef l = Line({0, 0, 0}, {1, 0, 0});
  Select({l});
  SelectSolids({a});
  const TranslateRecord rec = WriteTranslate({0.5, 0, 0, 0});
  EXPECT_TRUE(RunTransformWithCopies(kXformTranslate, 3, true, rec.data()));
  const std::vector<int32_t> made = LiveSolids();
  ASSERT_EQ(made.size(), 1u);
  const int32_t result = made[0];
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  ASSERT_TRUE(Open("solids.ekvx"));
  // Solid numbers survive saving and reopening, so the number taken before the save still finds
  // the result.
  EXPECT_EQ(LiveSolids(), made);
  SolidRec r;
  ASSERT_TRUE(GetSolidRec(r, result));
  EXPECT_EQ(r.opKind, kOpTranslateCopies);
  EXPECT_EQ(r.copyCount, 3);
  // The record goes on naming the solid the run started from, although that solid was replaced.
  EXPECT_EQ(r.source, a);
  EXPECT_NEAR(Volume(result), 2.5, 1e-9);
  // The source line and its three copies.
  EXPECT_EQ(CountLiveLines(GetCurWG()), 4);
}

}  // namespace
