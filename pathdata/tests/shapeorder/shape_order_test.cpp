/*
 * Runs the reordering of a contour toolpath as a whole: passes are stored as the operation's
 * toolpath, ReorderContourShapes rewrites it in place, and ReadWritten splits the result into
 * shapes with their control codes. By level, shapes keep their level order; by column, shapes that
 * lie over each other are cut downwards as one stack. The split into levels is also tested by
 * itself on scratch paths. Options reach the code through global hooks, so a test must install
 * them before it reorders. Failure and a user stop must leave the stored path as it was.
 */
#include "pathdata/shapeorder/shape_order.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/tests/shapeorder/shape_order_support.h"
#include "platform/events.h"
#include "platform/quickdraw.h"

namespace {

using namespace ordertest;

// Accuracy, operation hooks and abort polling are global, so the fixture sets them up and undoes
// them. Tests start with by_column 0, which is ordering by level; those for columns install their
// own options.
class ShapeOrder : public readtest::PathDocFixture {
 protected:
  void SetUp() override {
    PathDocFixture::SetUp();
    if (HasFatalFailure()) return;
    saved_accuracy_ = xAccuracy;
    xAccuracy = 0.001;
    gPollAbort = 0;
    InstallOpHooks(OpOptions{});
  }
  void TearDown() override {
    SetOpAccessHooks(OpAccessHooks{});
    gPollAbort = 1;
    // The stop test turns polling on and changes the tick, so both are put back here for whatever
    // test runs next.
    gNextAbortPollTick = 0;
    xAccuracy = saved_accuracy_;
    PathDocFixture::TearDown();
  }
  // The operation's toolpath (kind 0, slot 1) written with these passes.
  void StoreToolpath(const std::vector<std::vector<CFeature>>& passes) {
    CPath p;
    // An ASSERT in a helper ends only the helper; the test itself goes on.
    ASSERT_TRUE(p.open_ex(0, 1, false, 1, 0));
    // Clearing first lets a test store one toolpath after another in the same slot without the old
    // passes staying in front.
    p.clear();
    WriteContour(p, passes);
    p.close();
  }
  // Stores the elements just as given, without the entry record and jump pairs that WriteContour
  // adds.
  void StoreRaw(const std::vector<CFeature>& elements) {
    CPath p;
    ASSERT_TRUE(p.open_ex(0, 1, false, 1, 0));
    p.clear();
    for (const CFeature& f : elements) p.append(f);
    p.close();
  }
  WrittenPath ReadToolpath(std::vector<CFeature>* raw = nullptr) {
    CPath p;
    // EXPECT and not ASSERT, because a function that returns a value cannot use the fatal form.
    EXPECT_TRUE(p.open(0, 1));
    WrittenPath w = ReadWritten(p);
    if (raw) *raw = readtest::PathElements(p);
    p.close();
    return w;
  }
  // Leaves the path open for the caller, who must call CloseToolpath before the toolpath is stored
  // or reordered again.
  CPath* OpenToolpath() {
    open_.open(0, 1);
    return &open_;
  }
  void CloseToolpath() { open_.close(); }
  CPath open_;
  double saved_accuracy_ = 0.001;
};

TEST_F(ShapeOrder, ByLevelWritesEveryShapeBehindItsPairAndCutsNonSmoothShapesInTheMiddle) {
  StoreToolpath({Square(0, 0, 4, 0), Circle(20, 0, 2, 0), Square(0, 0, 4, -1)});
  ASSERT_EQ(ReorderContourShapes(1), 0);
  const WrittenPath w = ReadToolpath();
  EXPECT_EQ(w.codes, (std::vector<int32_t>{EndEntryCT, NextShapeJmpStart, EndJump, NextShapeJmpStart, EndJump,
                                           NextShapeJmpStart, EndJump, RetractJmpStart, EndJump}));
  ASSERT_EQ(w.shapes.size(), 3u);
  // The square: second half of its first side, three sides, first half of the first side.
  const std::vector<CFeature>& sq = w.shapes[0].elements;
  ASSERT_EQ(sq.size(), 5u);
  readtest::ExpectPt(sq[0].start(), {2, 0, 0});
  readtest::ExpectPt(sq[0].end(), {4, 0, 0});
  readtest::ExpectPt(sq[3].end(), {0, 0, 0});
  readtest::ExpectPt(sq[4].start(), {0, 0, 0});
  readtest::ExpectPt(sq[4].end(), {2, 0, 0});
  // The full circle is a smooth closed loop: written as it was.
  ASSERT_EQ(w.shapes[1].elements.size(), 1u);
  EXPECT_EQ(int32_t(w.shapes[1].elements[0].type), kFeatCircle);
  readtest::ExpectPt(w.shapes[1].elements[0].start(), {22, 0, 0});
  // The lower square was stored last and comes out last.
  EXPECT_NEAR(w.shapes[2].z(), -1, 1e-12);
}

TEST_F(ShapeOrder, NothingToOrderLeavesTheToolpathAsItWas) {
  // There is no EndJump here, so the line does not count as a shape behind a jump pair and nothing
  // is found to order.
  const std::vector<CFeature> raw = {Control(EndEntryCT), Line({0, 0, 0}, {1, 0, 0}), Control(RetractJmpStart)};
  StoreRaw(raw);
  EXPECT_EQ(ReorderContourShapes(1), -5501);
  std::vector<CFeature> after;
  ReadToolpath(&after);
  ASSERT_EQ(after.size(), raw.size());
  readtest::ExpectPt(after[1].end(), {1, 0, 0});
}

TEST_F(ShapeOrder, LevelsSplitByAccuracyAndMergeNearbyRegions) {
  struct Case {
    const char* name;
    std::vector<double> zs;
    std::vector<int> shapes_per_level;
  };
  // With 0.001, levels at 0 and -0.001 are one and at 0 and -0.0015 are two. In the last case the
  // third pass, at 0.00001, goes back to the first level although the one at -2 came in between,
  // which gives {2, 1}.
  const double acc = 0.001;
  const std::vector<Case> cases = {
      {"exactly the accuracy apart: one level", {0, -acc}, {2}},
      {"more than the accuracy: two levels", {0, -1.5 * acc}, {1, 1}},
      {"a later pass near an earlier level joins it", {0, -2, 0.01 * acc}, {2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPath src;
    ASSERT_TRUE(src.open(2, -1));
    std::vector<std::vector<CFeature>> passes;
    // The squares stand 10 apart and are 4 wide, so they never overlap and only z decides the
    // grouping.
    for (size_t i = 0; i < c.zs.size(); ++i) passes.push_back(Square(10.0 * double(i), 0, 4, c.zs[i]));
    WriteContour(src, passes);
    // OpenRgnPath fills in this pointer, and CloseRgnPath, given its address, ends the use of the
    // set; the regions are read between the two.
    CRgnContainer* set = nullptr;
    OpenRgnPath(&set, 2, -1, 1, true);
    SplitContourPath(src, PathBufParams(), *set);
    std::vector<int> got;
    for (auto& r : set->regions) got.push_back(r->shape_count());
    EXPECT_EQ(got, c.shapes_per_level);
    for (auto& r : set->regions)
      for (const CPathShape& s : r->shapes()) {
        EXPECT_TRUE(s.closed);
        EXPECT_TRUE(s.outer);  // counter-clockwise squares run with their regions
      }
    CloseRgnPath(&set);
    src.close();
  }
}

TEST_F(ShapeOrder, OpenAndClockwiseShapesAreFlaggedWhenSplit) {
  CPath src;
  ASSERT_TRUE(src.open(2, -1));
  std::vector<CFeature> cw = Square(0, 0, 4, 0);
  for (CFeature& f : cw) f.reverse();
  // Both reversals are needed. Turning the elements round alone would leave each one ending where
  // the one before it starts, and the loop would not join up.
  std::reverse(cw.begin(), cw.end());
  WriteContour(src, {cw, OpenPass(10, 0, 0)});
  CRgnContainer* set = nullptr;
  OpenRgnPath(&set, 2, -1, 1, true);
  SplitContourPath(src, PathBufParams(), *set);
  ASSERT_EQ(set->regions.size(), 1u);
  const auto& shapes = set->regions[0]->shapes();
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_TRUE(shapes[0].closed);
  EXPECT_FALSE(shapes[0].outer);
  EXPECT_FALSE(shapes[1].closed);
  // Direction 0 is the result for the clockwise loop, in line with its outer flag being false.
  EXPECT_EQ(ShapeDirection(ShapeID{set->regions[0].get(), 0}), 0);
  CloseRgnPath(&set);
  src.close();
}

// Two islands per level over three levels, written level by level; by column each island's
// stack is cut top to bottom before the other. Shapes that run against the cut side stack when
// the lower one lies inside the upper one, the others when the upper lies inside the lower.
TEST_F(ShapeOrder, ByColumnCutsEachStackTopToBottom) {
  for (int32_t side : {0, 1}) {
    SCOPED_TRACE(side);
    InstallOpHooks(OpOptions{1, side});
    std::vector<std::vector<CFeature>> passes;
    for (int k = 0; k < 3; ++k) {
      // For side 0 the squares shrink downwards, with sides 4, 3 and 2; for side 1 they grow, with
      // 2, 3 and 4. The centres stay in line either way, so a column can be recognised by its x.
      const double inset = 0.5 * (side == 0 ? k : 2 - k);
      passes.push_back(Square(inset, inset, 4 - 2 * inset, -double(k)));
      passes.push_back(Square(20 + inset, inset, 4 - 2 * inset, -double(k)));
    }
    StoreToolpath(passes);
    ASSERT_EQ(ReorderContourShapes(1), 0);
    const WrittenPath w = ReadToolpath();
    EXPECT_TRUE(w.pairs_ok);
    ASSERT_EQ(w.shapes.size(), 6u);
    for (int col = 0; col < 2; ++col) {
      // Which island comes first is left open; the test takes the column's x from its first shape
      // and holds the next two to it.
      const double x = w.shapes[size_t(3 * col)].centre().x;
      for (int k = 0; k < 3; ++k) {
        const WrittenShape& s = w.shapes[size_t(3 * col + k)];
        EXPECT_NEAR(s.z(), -double(k), 1e-12);
        EXPECT_NEAR(s.centre().x, x, 1e-9);
        EXPECT_EQ(s.code, k == 0 ? NextShapeJmpStart : NextLevJmpStart);
      }
    }
    EXPECT_NE(w.shapes[0].centre().x, w.shapes[3].centre().x);
    // Each following level starts straight under the end of the one above (on the normal).
    for (size_t k = 1; k < 6; ++k) {
      // Shape 3 opens the second column, so it has no shape above it to line up with.
      if (k == 3) continue;
      const TPt3d above = w.shapes[k - 1].elements.back().end();
      const TPt3d start = w.shapes[k].elements.front().start();
      EXPECT_TRUE(std::fabs(above.x - start.x) < 1e-6 || std::fabs(above.y - start.y) < 1e-6) << k;
      // Neighbouring levels differ by an inset of 0.5, which is therefore the distance along the
      // normal from one outline to the next.
      EXPECT_NEAR(std::hypot(above.x - start.x, above.y - start.y), 0.5, 1e-6) << k;
    }
  }
}

TEST_F(ShapeOrder, ByColumnWritesOpenShapesUnchangedInColumnsOfTheirOwn) {
  InstallOpHooks(OpOptions{1, 0});
  StoreToolpath({OpenPass(0, 0, 0), Square(20, 0, 4, 0), Square(20.5, 0.5, 3, -1)});
  ASSERT_EQ(ReorderContourShapes(1), 0);
  const WrittenPath w = ReadToolpath();
  ASSERT_EQ(w.shapes.size(), 3u);
  int open_seen = 0;
  for (const WrittenShape& s : w.shapes) {
    // The open pass is centred on x = 1.5 and the squares on 22, so this finds it wherever its
    // column was placed in the order.
    if (s.centre().x < 10) {
      ++open_seen;
      EXPECT_EQ(s.code, NextShapeJmpStart);
      ASSERT_EQ(s.elements.size(), 2u);
      readtest::ExpectPt(s.elements[0].start(), {0, 0, 0});
    }
  }
  EXPECT_EQ(open_seen, 1);
}

// A rectangle pass, counter-clockwise.
std::vector<CFeature> Rect(double x0, double y0, double x1, double y1, double z) {
  return {Line({x0, y0, z}, {x1, y0, z}), Line({x1, y0, z}, {x1, y1, z}), Line({x1, y1, z}, {x0, y1, z}),
          Line({x0, y1, z}, {x0, y0, z})};
}

// Three levels (A0; A1, B1; A2, B2): A1 and B1 are the two halves inside A0, A2 and B2 two
// strips across both halves. Walking down, B1 and B2 are both queued and B2 comes up again from
// B1's walk; also with strips that cross each other. Every shape is still cut once. For the
// other cut side the stack is upside down.
TEST_F(ShapeOrder, ShapesQueuedTwiceAreStillCutOnce) {
  for (int k = 0; k < 4; ++k) {
    const int32_t side = k % 2;
    const bool overlap = k >= 2;
    SCOPED_TRACE(k);
    InstallOpHooks(OpOptions{1, side});
    // For side 1 level 0 lies at -2 and level 2 at 0, so the large rectangle is at the bottom and
    // the strips are on top.
    auto z = [&](int level) { return side == 0 ? -double(level) : double(level) - 2; };
    // With 4 the strips cover y 0.2 to 4 and 6 to 9.8 and stay apart; with 6 they cover 0.2 to 6
    // and 4 to 9.8 and share the band from 4 to 6.
    const double band = overlap ? 6 : 4;  // the strips cross each other
    StoreToolpath({Rect(0, 0, 10, 10, z(0)), Rect(0.5, 0.5, 4.5, 9.5, z(1)), Rect(5.5, 0.5, 9.5, 9.5, z(1)),
                   Rect(0.2, 0.2, 9.8, band, z(2)), Rect(0.2, 10 - band, 9.8, 9.8, z(2))});
    ASSERT_EQ(ReorderContourShapes(1), 0);
    const WrittenPath w = ReadWritten(*OpenToolpath());
    EXPECT_TRUE(w.pairs_ok);
    std::map<std::pair<long, long>, int> seen;
    for (const WrittenShape& s : w.shapes) {
      const TPt3d c = s.centre();
      // A shape is known by the centre of its box, which stays the same when its start moves. x
      // and y are packed into one number: y is below 10, so y * 100 stays under 10000 and cannot
      // run into x. A centre at (5, 2.1) gives 5000210.
      ++seen[{std::lround(c.x * 100) * 10000 + std::lround(c.y * 100), std::lround(c.z * 100)}];
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(w.shapes.size(), 5u);
    for (const auto& [key, n] : seen) EXPECT_EQ(n, 1) << key.first << " " << key.second;
    CloseToolpath();
  }
}

TEST_F(ShapeOrder, AShapeThatVanishesAndReappearsStartsANewColumn) {
  InstallOpHooks(OpOptions{1, 0});
  // The first and last squares are alike, but the level between them has nothing at that place.
  // The stack is broken there, so the last one must not be written as the next level of the first.
  StoreToolpath({Square(0, 0, 4, 0), Square(20, 0, 4, -1), Square(0, 0, 4, -2)});
  ASSERT_EQ(ReorderContourShapes(1), 0);
  const WrittenPath w = ReadToolpath();
  ASSERT_EQ(w.shapes.size(), 3u);
  for (const WrittenShape& s : w.shapes) EXPECT_EQ(s.code, NextShapeJmpStart);
}

TEST_F(ShapeOrder, UserStopKeepsTheToolpath) {
  InstallOpHooks(OpOptions{1, 0});
  StoreToolpath({Square(0, 0, 4, 0), Square(0.5, 0.5, 3, -1)});
  std::vector<CFeature> before;
  ReadToolpath(&before);
  gPollAbort = 1;
  // Zero makes the next poll due at once, so the stop is not missed because the short job ends
  // before the poll.
  gNextAbortPollTick = 0;
  // Older events are dropped first, so the posted key is the one the poll finds.
  FlushEvents(everyEvent, 0);
  // Command-period as a Toolbox key event: the message holds the character in its low byte and the
  // key code in the byte above.
  ASSERT_EQ(PostEventRecord(EventRecord{keyDown, intptr_t('.') | (0x2F << 8), 1, Point{0, 0}, cmdKey}), noErr);
  const int16_t status = ReorderContourShapes(1);
  // The status is 16 bits and signed, so 60280 comes back as -5256; the cast makes the two
  // comparable.
  EXPECT_EQ(uint16_t(status), 60280);
  std::vector<CFeature> after;
  ReadToolpath(&after);
  EXPECT_EQ(after.size(), before.size());
  // Removes the key if it is still queued, so that it cannot stop a later test.
  FlushEvents(everyEvent, 0);
  QDShutdown();
}

// Random stacks of rectangles: every shape written once, each behind one jump pair, and every
// column (a 27 shape followed by its 25 shapes) runs downwards.
TEST_F(ShapeOrder, RandomStacksWriteEveryShapeOnceAndColumnsRunDown) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> shift(-0.6, 0.6);
  for (int trial = 0; trial < 12; ++trial) {
    SCOPED_TRACE(trial);
    InstallOpHooks(OpOptions{1, trial % 2});
    const int levels = 2 + trial % 4;
    const int islands = 1 + trial % 3;
    std::vector<std::vector<CFeature>> passes;
    size_t total = 0;
    for (int l = 0; l < levels; ++l)
      for (int i = 0; i < islands; ++i) {
        // Gaps break some stacks, so columns that start below the top level are covered too. Since
        // passes are left out, total counts those really stored.
        if ((l + i + trial) % 5 == 4) continue;  // vanishes on some levels
        // Islands are 8 apart and reach from -0.6 to at most 4.2 around their place, so neighbours
        // never touch, while the levels of one island may cross each other.
        passes.push_back(Square(8.0 * i + shift(rng), shift(rng), 3 + shift(rng), -double(l)));
        ++total;
      }
    StoreToolpath(passes);
    ASSERT_EQ(ReorderContourShapes(1), 0);
    const WrittenPath w = ReadToolpath();
    EXPECT_TRUE(w.pairs_ok);
    ASSERT_EQ(w.shapes.size(), total);
    std::map<std::pair<long, long>, int> seen;
    for (size_t k = 0; k < w.shapes.size(); ++k) {
      const WrittenShape& s = w.shapes[k];
      const TPt3d c = s.centre();
      ++seen[{std::lround(c.x * 1000), std::lround(c.z * 1000)}];
      // The code tells whether a shape continues a column. If it does, there must be a shape
      // before it and that one must lie strictly higher; a new column may start at any height.
      if (s.code == NextLevJmpStart) {
        ASSERT_GT(k, 0u);
        EXPECT_LT(s.z(), w.shapes[k - 1].z());
      } else {
        EXPECT_TRUE(s.code == NextShapeJmpStart || s.code == ForceRetractCT);
      }
    }
    // As many different keys as shapes, with the total already checked, means that none was lost
    // in exchange for a double.
    EXPECT_EQ(seen.size(), total);
  }
}

}  // namespace
