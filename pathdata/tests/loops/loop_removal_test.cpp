/*
 * Builds small paths in memory, runs them through the reader searches, the reader copies, the loop
 * cutter and the resegmenter, and compares what comes out with positions worked out by hand. In
 * the cutting tests a source goes into path_, CutPathLoops writes the kept pieces to out_, and the
 * ends of each piece are checked; RemovePathLoops is run against a separate target path. The
 * source hooks, gLines and the two abort polling variables are global, so they must be set before
 * a cut, and the fixtures' teardown puts the hooks and polling back for the next test. Closed cuts
 * are tested twice against source geometry, once through fake line lookups and once through line
 * entities in a temporary document.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "geometry/coord_systems.h"
#include "geometry/entity_creation.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/tests/curve_fixture.h"
#include "pathdata/tests/element_fixtures.h"
#include "pathdata/tests/loop_test_support.h"
#include "pathdata/tests/wg_test_support.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "pathdata/tests/readers_test_support.h"

namespace {

using looptest::Line;
using looptest::VecLoop;

// The context must point to a double that outlives the search. The comparison is strict, so an
// element that ends exactly at the limit does not match.
bool EndsRightOf(const CFeature& f, void* context) {
  return f.end().x > *static_cast<double*>(context);
}

// Measures the straight distance from start to end, so an arc would count by its chord and not by
// its arc length.
class LongerThan : public FeaturePredicate {
 public:
  explicit LongerThan(double d) : d_(d) {}
  bool test(const CFeature& f) override {
    return std::hypot(f.end().x - f.start().x, f.end().y - f.start().y) > d_;
  }

 private:
  double d_;
};

TEST(FindFirstTest, PositionsCountFromTheReadersStart) {
  // Indices start at 100 in the reader: the answer is a position, not a reader index.
  VecLoop loop({Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {3, 0, 0}), Line({3, 0, 0}, {2, 0, 0})});
  struct Case {
    double limit;
    int32_t first_true;
    int32_t first_false;
  };
  // The elements end at x = 1, 3 and 2. With limit 1.5 the first end to the right is element 1 and
  // the first that is not is element 0; with 0.5 all three match, so the search for a false one
  // gives -1, and with 5.0 it is the other way round.
  for (const Case& c : {Case{0.5, 0, -1}, Case{1.5, 1, 0}, Case{2.5, 1, 0}, Case{5.0, -1, 0}}) {
    double limit = c.limit;
    EXPECT_EQ(FindFirstTrue(loop, EndsRightOf, &limit), c.first_true) << c.limit;
    EXPECT_EQ(FindFirstFalse(loop, EndsRightOf, &limit), c.first_false) << c.limit;
  }
  // The lengths are 1, 2 and 1, so the middle element is the one above 1.5.
  LongerThan longer(1.5);
  EXPECT_EQ(FindFirstMatch(loop, longer), 1);
  LongerThan none(10);
  EXPECT_EQ(FindFirstMatch(loop, none), -1);
}

// Both searches must report -1: an empty reader must not count as a failed condition at position
// 0.
TEST(FindFirstTest, EmptyReaderHasNoMatch) {
  VecLoop empty({});
  double limit = -1;
  EXPECT_EQ(FindFirstTrue(empty, EndsRightOf, &limit), -1);
  EXPECT_EQ(FindFirstFalse(empty, EndsRightOf, &limit), -1);
}

class CopyReaderTest : public readtest::PathFixture {};

TEST_F(CopyReaderTest, AppendsEveryElementAfterWhatIsThere) {
  // One element is already in path_, so the two copied ones land at positions 1 and 2 and the
  // count becomes 3.
  AddLines(1);
  VecLoop loop({Line({5, 0, 0}, {6, 0, 0}), Line({6, 0, 0}, {6, 2, 0})});
  loop.next();  // the copy starts from the reader's start wherever it stands
  CopyReaderToPath(loop, path_);
  ASSERT_EQ(path_.count(), 3);
  CFeature f;
  ASSERT_TRUE(path_.get(1, f));
  EXPECT_EQ(f.start().x, 5);
  ASSERT_TRUE(path_.get(2, f));
  EXPECT_EQ(f.end().y, 2);
  // Copying from an empty reader must leave the existing elements alone, not clear the path.
  VecLoop empty({});
  CopyReaderToPath(empty, path_);
  EXPECT_EQ(path_.count(), 3);
}

}  // namespace

// ---- Cutting loops ----

namespace {

using readtest::Move;

constexpr double kEps = 1e-9;

struct Seg {
  TPt3d s, e;
};

// Works on its own copy of the element and replaces just the source reference, so geometry and
// attributes stay as the caller built them.
CFeature From(CFeature f, int32_t slot, int32_t type = kGeoLine) {
  f.u.std_feat.ref = GeoRef{slot, type};
  return f;
}
// A negative slot leaves the reference that readtest::Line set, which lets geometry-only tests
// ignore sources.
CFeature L(TPt3d a, TPt3d b, int32_t slot = -1) {
  return slot < 0 ? readtest::Line(a, b) : From(readtest::Line(a, b), slot);
}
// An arc from s to e about c (1 counter-clockwise), taken from the entity in the slot when one is given.
CFeature ArcSE(TPt3d s, TPt3d e, TPt3d c, int dir, int32_t slot = -1, int32_t type = kGeoCircle) {
  const CFeature f = elemfix::ArcAbout(s, e, c, dir);
  return slot < 0 ? f : From(f, slot, type);
}

// Compares x and y of both ends; z, element type and source reference are not looked at, so tests
// that care about those check them separately. The ASSERTs leave this helper alone and not the
// calling test, so a table loop goes on to its next row after a wrong count.
void ExpectSegs(CPath& p, const std::vector<Seg>& want, const char* name) {
  ASSERT_EQ(p.count(), int32_t(want.size())) << name;
  CFeature f;
  for (int32_t k = 0; k < p.count(); ++k) {
    ASSERT_TRUE(p.get(k, f));
    EXPECT_NEAR(f.start().x, want[size_t(k)].s.x, kEps) << name << " element " << k;
    EXPECT_NEAR(f.start().y, want[size_t(k)].s.y, kEps) << name << " element " << k;
    EXPECT_NEAR(f.end().x, want[size_t(k)].e.x, kEps) << name << " element " << k;
    EXPECT_NEAR(f.end().y, want[size_t(k)].e.y, kEps) << name << " element " << k;
  }
}

// Gives the expected result for a path that must come through uncut. An arc is reduced to its two
// ends.
std::vector<Seg> SegsOf(const std::vector<CFeature>& fs) {
  std::vector<Seg> s;
  for (const CFeature& f : fs) s.push_back({f.start(), f.end()});
  return s;
}

// Holds an open output path beside the inherited path_ and isolates the cutter from global state.
// The hooks start out empty here, so a test that wants source geometry to decide must install its
// own before cutting.
class LoopCutTest : public readtest::PathFixture {
 protected:
  void SetUp() override {
    readtest::PathFixture::SetUp();
    ASSERT_TRUE(out_.open(2, -1));
    SetLoopSourceHooks(LoopSourceHooks{});
    // Polling for a user stop is off during the tests, so a stray event can't end a cut early. The
    // stop test switches it on again itself.
    gPollAbort = 0;
  }
  void TearDown() override {
    SetLoopSourceHooks(DefaultLoopSourceHooks());
    gPollAbort = 1;
    gNextAbortPollTick = 0;
    out_.close();
    readtest::PathFixture::TearDown();
  }
  // Replaces the whole source, so one test can load several in turn. out_ is not touched; tests
  // that cut more than once clear it themselves.
  void Source(const std::vector<CFeature>& fs) {
    path_.clear();
    Add(fs);
  }
  CPath out_;
};

// The closed offset of a shape that starts in the middle of line 1: line 1's second piece opens
// the path and its first piece, which crosses the opening piece near the start, closes it.
std::vector<CFeature> ClosureOffset() {
  // The fifth element climbs from (-1, -1) to (3, 1) and passes y = 0 halfway, so it crosses the
  // first line at (1, 0). Taken as closed this is kept; taken as open the path is cut there.
  return {L({0, 0, 0}, {10, 0, 0}, 1),  L({10, 0, 0}, {10, 5, 0}, 2),
          L({10, 5, 0}, {-2, 5, 0}, 3), L({-2, 5, 0}, {-1, -1, 0}, 4),
          L({-1, -1, 0}, {3, 1, 0}, 1), L({3, 1, 0}, {0, 0, 0}, 1)};
}

TEST_F(LoopCutTest, CutsTheLoopsOfOffsets) {
  struct Case {
    const char* name;
    std::vector<CFeature> source;
    bool closed;
    std::vector<Seg> want;
  };
  // Where the numbers come from: in the overshoot row the line from (10, 2) to (8, -2) passes y =
  // 0 halfway, at x = 9, so the first line is shortened to (9, 0) and the short second one
  // disappears. In the figure-eight the diagonals meet at (2, 2). Where the crossing is exactly an
  // element's end, as at (4, 0), the result goes on with the element after it, so no zero-length
  // piece is left behind.
  const std::vector<Case> cases = {
      {"no loop: copied as it is",
       {L({0, 0, 0}, {4, 0, 0}), L({4, 0, 0}, {4, 4, 0}), L({4, 4, 0}, {0, 4, 0})},
       false,
       {{{0, 0, 0}, {4, 0, 0}}, {{4, 0, 0}, {4, 4, 0}}, {{4, 4, 0}, {0, 4, 0}}}},
      {"straight corner overshoot",
       {L({0, 0, 0}, {10, 0, 0}), L({10, 0, 0}, {10, 2, 0}), L({10, 2, 0}, {8, -2, 0}),
        L({8, -2, 0}, {14, -2, 0})},
       false,
       {{{0, 0, 0}, {9, 0, 0}}, {{9, 0, 0}, {8, -2, 0}}, {{8, -2, 0}, {14, -2, 0}}}},
      {"small self-loop at a concave corner",
       {L({0, 0, 0}, {6, 0, 0}), ArcSE({6, 0, 0}, {5, 1, 0}, {5, 0, 0}, 1),
        L({5, 1, 0}, {5, -5, 0})},
       false,
       {{{0, 0, 0}, {5, 0, 0}}, {{5, 0, 0}, {5, -5, 0}}}},
      {"crossing at an element's end starts the next element",
       {L({0, 0, 0}, {10, 0, 0}), L({10, 0, 0}, {10, 2, 0}), L({10, 2, 0}, {4, 2, 0}),
        L({4, 2, 0}, {4, 0, 0}), L({4, 0, 0}, {4, -3, 0}), L({4, -3, 0}, {9, -3, 0})},
       false,
       {{{0, 0, 0}, {4, 0, 0}}, {{4, 0, 0}, {4, -3, 0}}, {{4, -3, 0}, {9, -3, 0}}}},
      {"figure-eight loses its loop",
       {L({0, 0, 0}, {4, 4, 0}, 1), L({4, 4, 0}, {4, 0, 0}, 2), L({4, 0, 0}, {0, 4, 0}, 3),
        L({0, 4, 0}, {0, 0, 0}, 4)},
       true,
       {{{0, 0, 0}, {2, 2, 0}}, {{2, 2, 0}, {0, 4, 0}}, {{0, 4, 0}, {0, 0, 0}}}},
      {"closure of a closed offset is kept", ClosureOffset(), true, SegsOf(ClosureOffset())},
      {"closed: a crossing at the end of the search bound starts the next element",
       {L({0, 0, 0}, {10, 0, 0}, 1), L({10, 0, 0}, {10, 3, 0}, 2), L({10, 3, 0}, {5, 3, 0}, 3),
        L({5, 3, 0}, {5, 0, 0}, 4), L({5, 0, 0}, {5, -2, 0}, 1), L({5, -2, 0}, {0, 0, 0}, 1)},
       true,
       {{{0, 0, 0}, {5, 0, 0}}, {{5, 0, 0}, {5, -2, 0}}, {{5, -2, 0}, {0, 0, 0}}}},

      {"the same path taken as open is cut at the closure", ClosureOffset(), false,
       {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {3, 1, 0}}, {{3, 1, 0}, {0, 0, 0}}}},
  };
  for (const Case& c : cases) {
    Source(c.source);
    out_.clear();
    // Starts as true so that the check below proves the call itself resets it.
    bool noted = true;
    // The three flags are, in order: path is closed, skip crossings at joints of straight
    // elements, and stamp source indices into the references.
    EXPECT_TRUE(CutPathLoops(path_, out_, c.closed, false, false, &noted)) << c.name;
    EXPECT_FALSE(noted) << c.name;
    ExpectSegs(out_, c.want, c.name);
  }
}

// The circle has radius 5 about the origin, and (3, 4) lies on it since 9 + 16 = 25. The third
// element ends there, so the output is the shortened arc followed by the fourth element whole.
TEST_F(LoopCutTest, CutEndsKeepTheirElementKinds) {
  // The corner loop's first piece is an arc: it ends on the circle where the line crosses it.
  Source({ArcSE({0, 5, 0}, {5, 0, 0}, {0, 0, 0}, 0), L({5, 0, 0}, {5, 4, 0}),
          L({5, 4, 0}, {3, 4, 0}), L({3, 4, 0}, {3, -2, 0})});
  ASSERT_TRUE(CutPathLoops(path_, out_, false, false, false, nullptr));
  ASSERT_EQ(out_.count(), 2);
  CFeature a, b;
  ASSERT_TRUE(out_.get(0, a));
  ASSERT_TRUE(out_.get(1, b));
  EXPECT_EQ(int32_t(a.type), kFeatCircle);
  EXPECT_NEAR(a.end().x, 3, kEps);
  EXPECT_NEAR(a.end().y, 4, kEps);
  EXPECT_NEAR(a.u.std_feat.feat_type.acircle.radius, 5, kEps);
  EXPECT_EQ(int32_t(b.type), kFeatLine);
  EXPECT_NEAR(b.start().y, 4, kEps);
  EXPECT_NEAR(b.end().y, -2, kEps);
}

TEST_F(LoopCutTest, SplinesAreCutOnTheCurve) {
  CFeature arch;
  arch.set_geom(curvetest::Arch());  // x = 3t, y = 3t(1 - t)
  ASSERT_EQ(int32_t(arch.type), kFeatSpline);
  // The third element runs up the line x = 1 through the arch at (1, 2/3).
  Source({arch, L({3, 0, 0}, {3, -1, 0}), L({3, -1, 0}, {1, -1, 0}), L({1, -1, 0}, {1, 2, 0})});
  ASSERT_TRUE(CutPathLoops(path_, out_, false, false, false, nullptr));
  ASSERT_EQ(out_.count(), 2);
  CFeature a, b;
  ASSERT_TRUE(out_.get(0, a));
  ASSERT_TRUE(out_.get(1, b));
  EXPECT_EQ(int32_t(a.type), kFeatSpline);
  EXPECT_NEAR(a.start().x, 0, 1e-9);
  // Curves are crossed on their chords within ten times the tolerance; both pieces meet there.
  const double chord = 10 * xAccuracy;
  EXPECT_NEAR(a.end().x, 1, chord);
  EXPECT_NEAR(a.end().y, 2.0 / 3, chord);
  // The crossing itself may be off by the chord tolerance, but both pieces must use the same
  // point, so the join is held to a far tighter limit than its position.
  EXPECT_NEAR(b.start().x, a.end().x, 1e-12);
  EXPECT_NEAR(b.start().y, a.end().y, 1e-12);
  TPt3d mid;
  ASSERT_TRUE(LoopElementEval(a, 0.5, &mid, nullptr));
  EXPECT_NEAR(mid.x, 0.5, chord);  // the kept piece is the start of the arch
  // The middle of the kept piece is t = 1/6 on the arch: y = 3 * 1/6 * 5/6, the same as 0.5 * 2.5
  // / 3, about 0.417. A piece taken from the other side of the cut would fail here.
  EXPECT_NEAR(mid.y, 0.5 * 2.5 / 3, chord);
  EXPECT_NEAR(b.end().y, 2, 1e-12);
}

TEST_F(LoopCutTest, JointsOfStraightElementsAreNoCrossings) {
  // A spike: the second line runs back down over the joint of the first two.
  const std::vector<CFeature> spike = {L({0, 0, 0}, {4, 0, 0}), L({4, 0, 0}, {4, 2, 0}),
                                       L({4, 2, 0}, {4, -2, 0}), L({4, -2, 0}, {8, -2, 0})};
  Source(spike);
  // With the joint check on, the contact at (4, 0) is ignored and all four elements survive; with
  // it off, the up-and-down stretch above (4, 0) is removed as a loop.
  ASSERT_TRUE(CutPathLoops(path_, out_, false, true, false, nullptr));
  ExpectSegs(out_, SegsOf(spike), "joint check on");
  out_.clear();
  ASSERT_TRUE(CutPathLoops(path_, out_, false, false, false, nullptr));
  ExpectSegs(out_, {{{0, 0, 0}, {4, 0, 0}}, {{4, 0, 0}, {4, -2, 0}}, {{4, -2, 0}, {8, -2, 0}}},
             "joint check off");
  // A special element at the joint makes it a crossing again.
  std::vector<CFeature> marked = spike;
  marked[1].u.std_feat.state = kFeatInverted;
  Source(marked);
  out_.clear();
  ASSERT_TRUE(CutPathLoops(path_, out_, false, true, false, nullptr));
  // Three elements instead of four shows the cut was made although the joint check is on.
  EXPECT_EQ(out_.count(), 3);
}

TEST_F(LoopCutTest, LastElementTouches) {
  // The loop ends exactly where the last element starts.
  const std::vector<CFeature> head = {L({0, 0, 0}, {10, 0, 0}), L({10, 0, 0}, {10, 3, 0}),
                                      L({10, 3, 0}, {5, 3, 0}), L({5, 3, 0}, {5, 0, 0})};
  // Both paths share the loop that closes at (5, 0) and differ just in the last element, which
  // shows that its kind decides between a cut and no cut.
  std::vector<CFeature> with_line = head, with_circle = head;
  with_line.push_back(L({5, 0, 0}, {5, -3, 0}));
  // A circle starting on the crossing is the closing arc of the path: not a loop.
  with_circle.push_back(ArcSE({5, 0, 0}, {6, -1, 0}, {5, -1, 0}, 0));
  Source(with_line);
  ASSERT_TRUE(CutPathLoops(path_, out_, false, false, false, nullptr));
  ExpectSegs(out_, {{{0, 0, 0}, {5, 0, 0}}, {{5, 0, 0}, {5, -3, 0}}}, "last line");
  Source(with_circle);
  out_.clear();
  ASSERT_TRUE(CutPathLoops(path_, out_, false, false, false, nullptr));
  // Four head elements plus the circle: nothing was removed.
  EXPECT_EQ(out_.count(), 5);
  // A crossing at the last element's end is never cut.
  Source({L({0, 0, 0}, {10, 0, 0}), L({10, 0, 0}, {10, 3, 0}), L({10, 3, 0}, {5, 0, 0})});
  out_.clear();
  ASSERT_TRUE(CutPathLoops(path_, out_, false, false, false, nullptr));
  EXPECT_EQ(out_.count(), 3);
}

TEST_F(LoopCutTest, IndexStampAndCurveParameters) {
  // Line pieces of a circle and of a curve carry their curve parameters at 56 and 60.
  CFeature first = From(L({0, 0, 0}, {10, 0, 0}), 7, kGeoCircle);
  first.u.std_feat.feat_type.aspan.t0 = 0.2f;
  first.u.std_feat.feat_type.aspan.t1 = 0.6f;
  CFeature third = From(L({8, 2, 0}, {8, -6, 0}), 9, kGeoCurve);
  third.u.std_feat.feat_type.aspan.t0 = 0.0f;
  third.u.std_feat.feat_type.aspan.t1 = 1.0f;
  // The third element falls from y = 2 to y = -6 and crosses the first at (8, 0). That is 0.8
  // along the first, so its t1 becomes 0.2 + 0.4 * 0.8 = 0.52, and 2 / 8 = 0.25 along the third,
  // which becomes its new t0. The outer parameters 0.2 and 1.0 must not change.
  Source({first, L({10, 0, 0}, {8, 2, 0}), third});
  ASSERT_TRUE(CutPathLoops(path_, out_, false, false, true, nullptr));
  ASSERT_EQ(out_.count(), 2);
  CFeature a, b;
  ASSERT_TRUE(out_.get(0, a));
  ASSERT_TRUE(out_.get(1, b));
  EXPECT_NEAR(a.end().x, 8, kEps);
  EXPECT_NEAR(a.u.std_feat.feat_type.aspan.t0, 0.2f, 1e-6);
  EXPECT_NEAR(a.u.std_feat.feat_type.aspan.t1, 0.2 + 0.4 * 0.8, 1e-6);
  EXPECT_NEAR(b.u.std_feat.feat_type.aspan.t0, 0.25, 1e-6);
  EXPECT_NEAR(b.u.std_feat.feat_type.aspan.t1, 1.0, 1e-6);
  // The source slots became the elements' indices in the source; the types stay.
  EXPECT_EQ(int32_t(a.u.std_feat.ref.slot), 0);
  // The index counts in the source and not in the output: the element dropped in between keeps its
  // number, so the second output element carries 2 and not 1.
  EXPECT_EQ(int32_t(b.u.std_feat.ref.slot), 2);
  EXPECT_EQ(int32_t(b.u.std_feat.ref.type), kGeoCurve);
}

TEST_F(LoopCutTest, ControlsBetweenElementsStay) {
  // Without a loop every element comes through, controls included, also at the path's end.
  Source({L({0, 0, 0}, {4, 0, 0}), readtest::Control(XYFeedCT), L({4, 0, 0}, {4, 4, 0}),
          L({4, 4, 0}, {0, 4, 0}), readtest::Control(FeedPctCT)});
  ASSERT_TRUE(CutPathLoops(path_, out_, false, false, false, nullptr));
  const std::vector<int32_t> kinds = {kFeatLine, kFeatCTool, kFeatLine, kFeatLine, kFeatCTool};
  ASSERT_EQ(out_.count(), int32_t(kinds.size()));
  for (int32_t k = 0; k < out_.count(); ++k) EXPECT_EQ(out_.type_at(k), kinds[size_t(k)]) << k;
  // A loop across a control drops it with the loop.
  Source({L({0, 0, 0}, {10, 0, 0}), L({10, 0, 0}, {10, 2, 0}), readtest::Control(XYFeedCT),
          L({10, 2, 0}, {8, -2, 0})});
  out_.clear();
  ASSERT_TRUE(CutPathLoops(path_, out_, false, false, false, nullptr));
  ExpectSegs(out_, {{{0, 0, 0}, {9, 0, 0}}, {{9, 0, 0}, {8, -2, 0}}}, "loop across a control");
}

TEST_F(LoopCutTest, EmptySourceSucceeds) {
  // Succeeds with every flag set and without a place for the note, so callers need not test for an
  // empty path first.
  ASSERT_TRUE(CutPathLoops(path_, out_, true, true, true, nullptr));
  EXPECT_EQ(out_.count(), 0);
}

// ---- Source checks: line entities by slot, every other entity inside its span ----

std::vector<Seg> gLines;

// Slots count from 1, so slot 1 is gLines[0]. Any reference that is not a line, or whose slot has
// no entry, gets 0; with a single entry in gLines, just the first element of ArcClosedPath has a
// source.
int FakeLocate(TPt3d& p, const GeoRef& ref) {
  if (ref.type != kGeoLine || ref.slot < 1 || size_t(ref.slot) > gLines.size()) return 0;
  const Seg& s = gLines[size_t(ref.slot - 1)];
  return LocateOnSegment(trLineGeo{s.s, s.e}, p);
}
// Projects the point on the line, giving 0 at its start and 1 at its end, and values outside that
// range beyond them. For a source from (0, 0) to (6, 0) the point (8, 0) gives 48 / 36 = 1.33. The
// entry must have a length, since the square of it is the divisor; a slot without an entry throws
// from at().
double FakeParam(const GeoRef& ref, const TPt3d& p) {
  const Seg& s = gLines.at(size_t(ref.slot - 1));
  const double dx = s.e.x - s.s.x, dy = s.e.y - s.s.y;
  return ((p.x - s.s.x) * dx + (p.y - s.s.y) * dy) / (dx * dx + dy * dy);
}
// The parameter is ignored because a line has the same direction everywhere. The vector is not
// scaled to unit length.
bool FakeDirection(const GeoRef& ref, double, TPt3d& dir) {
  const Seg& s = gLines.at(size_t(ref.slot - 1));
  dir = s.e - s.s;
  return true;
}

// Closed: a line from entity 1, then entities 2 and 3, and a last arc (entity 4) that comes back
// over the first line, crossing it at (8, 0).
std::vector<CFeature> ArcClosedPath() {
  // The arc has its centre at (4, 1) and a squared radius of 17, which its two ends and (8, 0) all
  // satisfy. Running counter-clockwise from (5, -3), it passes (8, 0) on the way to (0, 0).
  return {L({0, 0, 0}, {10, 0, 0}, 1), L({10, 0, 0}, {10, -3, 0}, 2),
          L({10, -3, 0}, {5, -3, 0}, 3), ArcSE({5, -3, 0}, {0, 0, 0}, {4, 1, 0}, 1, 4)};
}

TEST_F(LoopCutTest, SourceGeometryDecidesCrossingsWithTheLastElementOfAClosedPath) {
  SetLoopSourceHooks(LoopSourceHooks{FakeLocate, FakeParam, FakeDirection});
  const std::vector<Seg> cut = {{{0, 0, 0}, {8, 0, 0}}, {{8, 0, 0}, {0, 0, 0}}};
  const std::vector<Seg> whole = SegsOf(ArcClosedPath());
  struct Case {
    const char* name;
    Seg line1;  // the first element's source line
    bool taken;
  };
  // The path element runs toward +x and is crossed at (8, 0). Outside the source line, the
  // crossing is taken when it lies ahead of that line in the element's running direction, and
  // refused when it lies behind. So a line from (6, 0) to (0, 0) accepts it although the parameter
  // is -1/3, while one from (12, 0) to (9, 0) refuses it at 4/3. A crossing exactly on the
  // source's start is refused too.
  for (const Case& c : {Case{"inside the source line", {{0, 0, 0}, {10, 0, 0}}, true},
                        Case{"beyond its end, running along it", {{0, 0, 0}, {6, 0, 0}}, true},
                        Case{"before its start, running along it", {{9, 0, 0}, {12, 0, 0}}, false},
                        Case{"at its start", {{8, 0, 0}, {12, 0, 0}}, false},
                        Case{"beyond its end, running against it", {{12, 0, 0}, {9, 0, 0}}, false},
                        Case{"before its start, running against it", {{6, 0, 0}, {0, 0, 0}}, true}}) {
    gLines = {c.line1};
    Source(ArcClosedPath());
    out_.clear();
    bool noted = false;
    ASSERT_TRUE(CutPathLoops(path_, out_, true, false, false, &noted)) << c.name;
    // The note reports a refused crossing, so it is the exact opposite of a cut in this table.
    EXPECT_EQ(noted, !c.taken) << c.name;
    ExpectSegs(out_, c.taken ? cut : whole, c.name);
    // An open path does not ask the source.
    out_.clear();
    // The same geometry and the same source, taken as open, is cut in every row, even where the
    // closed run refused.
    ASSERT_TRUE(CutPathLoops(path_, out_, false, false, false, &noted)) << c.name;
    EXPECT_FALSE(noted) << c.name;
    ExpectSegs(out_, cut, c.name);
  }
}

// The same decisions against real line entities of a part, through the shape layer.
class LoopCutOnGeometry : public ::testing::Test {
 protected:
  // The document must be open before the work group is read, since CreateLine later puts its
  // entities in that group. The operation coordinate system is saved first because it is global
  // and is set to the current one for the test.
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv-loopcut-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    // mkdtemp replaces the X characters in tmpl in place, so the directory name can be taken from
    // it just after that call.
    dir_ = tmpl + "/";
    ASSERT_TRUE(wgtest::OpenDocument(dir_));
    wg_ = GetCurWG();
    ASSERT_GE(wg_, 1);
    saved_cs_ = GetCurOpCS();
    SetCurOpCS(uint16_t(GetCurCS()));
    ASSERT_TRUE(src_.open(2, -1));
    ASSERT_TRUE(out_.open(2, -1));
    SetLoopSourceHooks(DefaultLoopSourceHooks());
    gPollAbort = 0;
  }
  // Closes the paths and then the document before deleting the directory they were opened with.
  // The error_code overload keeps a failed delete from throwing out of the teardown.
  void TearDown() override {
    gPollAbort = 1;
    out_.close();
    src_.close();
    SetCurOpCS(saved_cs_);
    wgtest::CloseDocument();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Makes a line in the current work group from the x and y of the segment and returns a reference
  // to it. The caller checks that the slot is above 0 before using it.
  GeoRef LineEntity(const Seg& s) {
    trLine l{};
    l.start[0] = s.s.x;
    l.start[1] = s.s.y;
    l.end[0] = s.e.x;
    l.end[1] = s.e.y;
    for (GeoRef& r : l.cref) r = kNoGeoRef;
    return MakeGeoRef(CreateLine(wg_, l, false, false), kGeoLine);
  }
  std::string dir_;
  int16_t wg_ = -1;
  uint16_t saved_cs_ = 0;
  CPath src_, out_;
};

TEST_F(LoopCutOnGeometry, ClosedCutAsksTheSourceLine) {
  struct Case {
    Seg line1;
    bool taken;
  };
  for (const Case& c : {Case{{{0, 0, 0}, {10, 0, 0}}, true}, Case{{{9, 0, 0}, {12, 0, 0}}, false},
                        Case{{{0, 0, 0}, {6, 0, 0}}, true}}) {
    const GeoRef r = LineEntity(c.line1);
    ASSERT_GT(r.slot, 0);
    std::vector<CFeature> fs = ArcClosedPath();
    // The slots set by ArcClosedPath are made-up numbers that could name some entity of this
    // document, so they are wiped before the first element gets its actual line.
    for (CFeature& f : fs) f.u.std_feat.ref = kNoGeoRef;
    fs[0].u.std_feat.ref = r;
    src_.clear();
    for (const CFeature& f : fs) src_.append(f);
    out_.clear();
    bool noted = false;
    ASSERT_TRUE(CutPathLoops(src_, out_, true, false, false, &noted));
    EXPECT_EQ(noted, !c.taken) << c.line1.s.x;
    // Two elements are the shortened line and the rest of the arc; four are the untouched path.
    EXPECT_EQ(out_.count(), c.taken ? 2 : 4) << c.line1.s.x;
  }
}

TEST_F(LoopCutTest, RemoveRedoesAClosedCutAsOpenWhenItNotedAndMadeASpecialElement) {
  SetLoopSourceHooks(LoopSourceHooks{FakeLocate, FakeParam, FakeDirection});
  gLines = {{{9, 0, 0}, {12, 0, 0}}};  // the crossing lies before line 1's start: noted
  std::vector<CFeature> plain = ArcClosedPath(), special = ArcClosedPath();
  // Both fields together make the element special, as the ASSERTs below confirm. The two paths are
  // otherwise equal, so a different result can come from this mark alone.
  special[1].u.std_feat.generated = 1;
  special[1].u.std_feat.corner = kCornerInside;
  ASSERT_TRUE(IsLoopSpecialFeature(special[1]));
  ASSERT_FALSE(IsLoopSpecialFeature(plain[1]));

  Source(plain);
  CPath target;
  ASSERT_TRUE(target.open(2, -1));
  RemovePathLoops(path_, target, true, false, false);
  // The closed cut refused the crossing, and without a special element that result stands. With
  // one, the path is cut again as open and loses its loop at (8, 0).
  EXPECT_EQ(target.count(), 4);

  Source(special);
  target.clear();
  RemovePathLoops(path_, target, true, false, false);
  ExpectSegs(target, {{{0, 0, 0}, {8, 0, 0}}, {{8, 0, 0}, {0, 0, 0}}}, "redone open");
  target.close();
}

TEST_F(LoopCutTest, RemoveExchangesWithAnEmptyTargetAndAppendsToAFullOne) {
  Source({L({0, 0, 0}, {10, 0, 0}), L({10, 0, 0}, {10, 2, 0}), L({10, 2, 0}, {8, -2, 0}),
          L({8, -2, 0}, {14, -2, 0})});
  CPath target;
  ASSERT_TRUE(target.open(2, -1));
  RemovePathLoops(path_, target, false, true, false);
  EXPECT_EQ(target.count(), 3);
  RemovePathLoops(path_, target, false, true, false);
  // The second run adds its three elements behind the first three, so position 3 is again the
  // first line, shortened to x = 9.
  ASSERT_EQ(target.count(), 6);
  CFeature f;
  ASSERT_TRUE(target.get(3, f));
  EXPECT_NEAR(f.end().x, 9, kEps);
  EXPECT_EQ(path_.count(), 4);  // the source is left as it was
  // A target holding only a control keeps it in front of the result.
  target.clear();
  target.append(readtest::Control(XYFeedCT));
  RemovePathLoops(path_, target, false, true, false);
  ASSERT_EQ(target.count(), 4);
  EXPECT_EQ(target.type_at(0), kFeatCTool);
  EXPECT_EQ(target.type_at(1), kFeatLine);
  target.close();
}

// Queues a Command-period key press, the usual Mac stop. The message holds the character in its
// low byte and the key code in the byte above. Older events are flushed first so that none stands
// before it.
void QueueStop() {
  FlushEvents(everyEvent, 0);
  ASSERT_EQ(PostEventRecord(EventRecord{keyDown, intptr_t('.') | (0x2F << 8), 1, Point{0, 0}, cmdKey}),
            noErr);
}

TEST_F(LoopCutTest, AStopLeavesTheTargetAsItWas) {
  Source({L({0, 0, 0}, {10, 0, 0}), L({10, 0, 0}, {10, 2, 0}), L({10, 2, 0}, {8, -2, 0})});
  CPath target;
  ASSERT_TRUE(target.open(2, -1));
  target.append(L({-5, 0, 0}, {0, 0, 0}));
  gPollAbort = 1;
  // A tick of zero makes the next poll due at once; otherwise such a short cut could finish before
  // the queue is looked at.
  gNextAbortPollTick = 0;
  QueueStop();
  EXPECT_FALSE(CutPathLoops(path_, out_, false, false, false, nullptr));
  // The stop and the tick are set up again because the first cut has used both.
  gNextAbortPollTick = 0;
  QueueStop();
  RemovePathLoops(path_, target, false, false, false);
  // The one element put there before is all that remains: no part of an interrupted cut may reach
  // the target.
  EXPECT_EQ(target.count(), 1);
  // Clears whatever is left in the queue, so that a stop not yet read can't reach a later test.
  FlushEvents(everyEvent, 0);
  QDShutdown();  // the event layer opened the main device
  target.close();
}

// ---- Copies and resegmenting ----

TEST_F(LoopCutTest, MarkedCopySetsFieldOneFromTheMoveClass) {
  struct Case {
    int move_class;  // -1: no attributes
    bool mark;
    int field1;
  };
  // An element without the mark gets 1 for move classes 0 and 2 and 2 for the other rows,
  // including one without attributes. With the mark the result is 2 even for classes 0 and 2.
  const std::vector<Case> cases = {{0, false, 1}, {2, false, 1}, {1, false, 2}, {3, false, 2},
                                   {-1, false, 2}, {0, true, 2},  {2, true, 2}};
  std::vector<CFeature> fs;
  for (const Case& c : cases) {
    CFeature f = L({0, 0, 0}, {1, 0, 0});
    if (c.move_class >= 0) {
      f.init_attributes();
      ASSERT_TRUE(f.set_nibble(0, c.move_class, true));
      // A bystander value: it must still be 5 after the copy, which shows that setting field 1
      // leaves its neighbours alone.
      ASSERT_TRUE(f.set_nibble(3, 5, true));
    } else {
      f.u.std_feat.attr = -1;
    }
    fs.push_back(f);
  }
  for (size_t k = 0; k < cases.size(); ++k) {
    looptest::VecLoop one({fs[k]});
    out_.clear();
    CopyReaderToPathMarked(one, out_, cases[k].mark);
    ASSERT_EQ(out_.count(), 1);
    CFeature f;
    ASSERT_TRUE(out_.get(0, f));
    EXPECT_EQ(f.nibble(1), cases[k].field1) << k;
    if (cases[k].move_class >= 0) {
      EXPECT_EQ(f.nibble(0), cases[k].move_class) << k;
      EXPECT_EQ(f.nibble(3), 5) << k;
    }
  }
}

TEST_F(LoopCutTest, ResegmentTurnsSplinesIntoLinesWithinTheTolerance) {
  CFeature arch;
  arch.set_geom(curvetest::Arch());  // (0, 0) to (3, 0) through a peak of 0.75
  ASSERT_EQ(int32_t(arch.type), kFeatSpline);
  Source({arch, L({3, 0, 0}, {3, -1, 0})});
  ASSERT_TRUE(ResegmentPath(path_, 0.01));
  // One of the elements is the straight line, so more than three means the arch became at least
  // three lines.
  ASSERT_GT(path_.count(), 3);
  CFeature f;
  double peak = 0;
  // Follows the end of the previous element. Starting at the origin also checks that the first
  // line begins where the arch did, and any gap between two lines shows up as a mismatch.
  TPt3d at{0, 0, 0};
  for (int32_t k = 0; k < path_.count(); ++k) {
    ASSERT_TRUE(path_.get(k, f));
    EXPECT_EQ(int32_t(f.type), kFeatLine) << k;
    EXPECT_NEAR(f.start().x, at.x, 1e-9) << k;
    EXPECT_NEAR(f.start().y, at.y, 1e-9) << k;
    at = f.end();
    peak = std::max(peak, f.end().y);
  }
  EXPECT_NEAR(at.y, -1, 1e-12);
  // The top of the arch is at t = 0.5, where y = 3 * 0.5 * 0.5 = 0.75. The highest line end must
  // come within the tolerance passed to ResegmentPath.
  EXPECT_NEAR(peak, 0.75, 0.01);

  // This path was never opened, and the call must report failure for it.
  CPath closed;
  EXPECT_FALSE(ResegmentPath(closed, 0.01));
}

}  // namespace
