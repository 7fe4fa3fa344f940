/*
 * Checks the moves that link one cut to the next: the retract over the clearance plane, the
 * approach shapes, the jump to a following path and the entry from above. Each test empties or
 * fills the fixture's path_, calls one link function and compares the listing of kinds, then the
 * end points. The retract heights come from settings shared by the whole program, which the tests
 * change through setters before a link is made. Control markers bracket entries and jumps, so
 * their place in the sequence is checked along with the motion.
 */
#include "toolpaths/links/retract_links.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "geometry/plane_geom.h"
#include "pathdata/tests/readers_test_support.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/links/tool_bracket.h"
#include "toolpaths/tests/links/links_test_support.h"

using namespace readtest;
using namespace linktest;

namespace {

// Saves the shared retract settings and restores them, since most link tests here would otherwise
// leave their mode and heights behind for other tests.
class RetractLinks : public PathFixture {
 protected:
  void SetUp() override {
    PathFixture::SetUp();
    saved_ = GetRetractSettings();
  }
  void TearDown() override {
    SetRetractSettings(saved_);
    PathFixture::TearDown();
  }
  static void ExpectPt(const TPt3d& a, const TPt3d& b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
  }
  RetractSettings saved_;
};

TEST_F(RetractLinks, SameXYGoesUpToClearanceAndDownJustAboveTheTarget) {
  SetRetractMode(1);
  // The height is the higher of the minimum, -5, and the target plus the increment, -1 + 0.1 =
  // -0.9. The last 0.1 is then a bracketed line and not a rapid.
  SetRetractHeights(-5.0, 0.1);  // below to.z: the increment decides
  SetClearanceZ(10.0);
  EXPECT_EQ(MakeRetractRapid(path_, {1, 2, 0}, {1, 2, -1}, 0, 0, false, nullptr), 0);
  // No crossing rapid: the corner over `from` and the one over `to` are the same point.
  EXPECT_EQ(Kinds(path_), "C48 R R C15 L C16 C49");
  const auto e = Elements(path_);
  ExpectPt(e[1].start(), {1, 2, 0});
  ExpectPt(e[1].end(), {1, 2, 10});
  ExpectPt(e[2].end(), {1, 2, -0.9});
  ExpectPt(e[4].start(), {1, 2, -0.9});
  ExpectPt(e[4].end(), {1, 2, -1});
}

// The height the link comes down to over `to` = (5, 0, 0), coming from (0, 0, 0).
struct HeightCase {
  const char* what;
  int mode;
  // In mode 1 the link comes down to the larger of minRetract and to.z + increment, but no higher
  // than clearance. A minimum of 20 under a clearance of 3 gives 3, and the down move disappears
  // because the crossing already runs there.
  double minRetract, increment, clearance;
  // When false, a null record is passed. With the mode off the heights are ignored, and without a
  // record the rapid goes right down to the target.
  bool withInfo;
  double rapidDist;
  double downTo;        // z of the last rapid's end
  const char* kinds;
};

TEST_F(RetractLinks, RetractHeightRules) {
  const HeightCase cases[] = {
      {"minimum above the target", 1, 2.0, 0.1, 10.0, false, 0.0, 2.0, "C48 R R R C15 L C16 C49"},
      {"clearance caps the height", 1, 20.0, 0.1, 3.0, false, 0.0, 3.0, "C48 R R C15 L C16 C49"},
      {"height at the target: no entry move", 1, -1.0, 0.0, 10.0, false, 0.0, 0.0, "C48 R R R C49"},
      {"mode off with a rapid-in distance", 0, 2.0, 0.1, 10.0, true, 0.25, 0.25, "C48 R R R C15 L C16 C49"},
      {"mode off without a record", 0, 2.0, 0.1, 10.0, false, 0.0, 0.0, "C48 R R R C49"},
  };
  for (const HeightCase& c : cases) {
    SCOPED_TRACE(c.what);
    path_.clear();
    SetRetractMode(c.mode);
    SetRetractHeights(c.minRetract, c.increment);
    SetClearanceZ(c.clearance);
    // The rapid-in flag is left off on purpose of the case: with the mode off, the distance of
    // 0.25 alone sets the height here, whereas GetRapidDist also wants the flag.
    const trOpInfo info = ContourInfo(10, 1, 0.5, 1, false, c.rapidDist);
    MakeRetractRapid(path_, {0, 0, 0}, {5, 0, 0}, 0, 0, false, c.withInfo ? &info : nullptr);
    EXPECT_EQ(Kinds(path_), c.kinds);
    const auto e = Elements(path_);
    // Points into e, which therefore has to be a named copy that lives until the check. The last
    // rapid is the down move, or the crossing when the clearance caps the height.
    const CFeature* lastRapid = nullptr;
    for (const CFeature& f : e)
      if (f.type == kFeatRapid) lastRapid = &f;
    ASSERT_NE(lastRapid, nullptr);
    ExpectPt(lastRapid->end(), {5, 0, c.downTo});
    TPt3d end;  // the link always ends at the target
    ASSERT_TRUE(path_.last_point(&end, nullptr));
    ExpectPt(end, {5, 0, 0});
  }
}

// Kind 1 goes across and then down, kinds 2 and 3 down and then across; 1 and 2 bracket the
// downward line, 3 does not. A leg of no length is left out. Kind 4 is one direct rapid and kind 5
// one direct line, which is dropped when only z differs. Kind 9 adds nothing.
TEST_F(RetractLinks, ApproachShapes) {
  struct Case {
    int kind;
    TPt3d from, to;
    const char* kinds;
    TPt3d corner;  // end of the first move, when there is one
  };
  const Case cases[] = {
      {1, {0, 0, 2}, {3, 0, 0}, "L C15 L C16", {3, 0, 2}},
      {1, {3, 0, 2}, {3, 0, 0}, "C15 L C16", {3, 0, 0}},
      {2, {0, 0, 2}, {3, 0, 0}, "C15 L C16 L", {0, 0, 0}},
      {3, {0, 0, 2}, {3, 0, 0}, "L L", {0, 0, 0}},
      {3, {3, 0, 2}, {3, 0, 0}, "L", {3, 0, 0}},
      {4, {0, 0, 2}, {3, 0, 0}, "R", {3, 0, 0}},
      {5, {0, 0, 2}, {3, 0, 0}, "L", {3, 0, 0}},
      {5, {3, 0, 2}, {3, 0, 0}, "", {}},
      {9, {0, 0, 2}, {3, 0, 0}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    path_.clear();
    ApproachMove(c.kind, path_, c.from, c.to, false);
    EXPECT_EQ(Kinds(path_), c.kinds);
    TPt3d first, last;
    // Rows that expect no moves have no first point, so their empty corner is never compared.
    if (path_.first_point(&first, nullptr)) {
      const auto e = Elements(path_);
      for (const CFeature& f : e)
        if (f.type != kFeatCTool) {
          ExpectPt(f.end(), c.corner);
          break;
        }
      ASSERT_TRUE(path_.last_point(&last, nullptr));
      ExpectPt(first, c.from);
      ExpectPt(last, c.to);
    }
  }
}

// The shape flag changes the start marker for kind 5 only; kinds 1 and 2 get NextLevJmpStart even
// with it set. The appended path is one line, so EndJump is always the element before the last.
TEST_F(RetractLinks, JumpBracketsTheApproachAndAppendsTheNextPath) {
  struct Case {
    int kind;
    bool shape;
    int32_t start;
  };
  const Case cases[] = {{5, true, NextShapeJmpStart}, {1, true, NextLevJmpStart},
                        {2, true, NextLevJmpStart}, {5, false, NextLevJmpStart}};
  CPath next;
  ASSERT_TRUE(next.open(2, -2));
  next.append(Line({4, 0, 0}, {5, 0, 0}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    path_.clear();
    path_.append(Line({0, 0, 0}, {1, 0, 0}));
    JumpToPath(path_, next, c.kind, c.shape);
    const auto e = Elements(path_);
    ASSERT_GE(e.size(), 4u);
    EXPECT_EQ(+e[1].type, int32_t(kFeatCTool));
    EXPECT_EQ(+e[1].u.ctool.code, c.start);
    EXPECT_EQ(+e[e.size() - 2].u.ctool.code, int32_t(EndJump));
    ExpectPt(e.back().start(), {4, 0, 0});
  }
  // Nothing at all when the path joined on has no motion.
  CPath empty;
  ASSERT_TRUE(empty.open(2, -3));
  path_.clear();
  path_.append(Line({0, 0, 0}, {1, 0, 0}));
  JumpToPath(path_, empty, 5, false);
  // The count of 1 also shows that no start marker was left behind without its end.
  EXPECT_EQ(path_.count(), 1);
  // A path without motion yet takes the moves as they are, without a jump: they are not lost.
  JumpToPath(empty, next, 5, true);
  // A single element means neither jump marker was written.
  const auto joined = Elements(empty);
  ASSERT_EQ(joined.size(), 1u);
  ExpectPt(joined[0].start(), {4, 0, 0});
  next.close();
  empty.close();
}

TEST_F(RetractLinks, BracketClosesWhenTheMovesAreLeftByAnException) {
  try {
    // The constructor writes the start marker and the destructor the end marker. Leaving the try
    // block by the exception destroys the bracket before the handler runs, so C16 still follows
    // the line.
    CToolBracket bracket(path_, StartEntryCT, EndEntryCT);
    path_.append(Line({0, 0, 1}, {0, 0, 0}));
    throw std::runtime_error("stop");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Kinds(path_), "C15 L C16");
}

TEST_F(RetractLinks, RapidDistanceNeedsRapidInAndADistance) {
  double d = -1;
  EXPECT_TRUE(GetRapidDist(ContourInfo(5, 1, 0.5, 1, true, 0.3), &d));
  EXPECT_DOUBLE_EQ(d, 0.3);
  EXPECT_FALSE(GetRapidDist(ContourInfo(5, 1, 0.5, 1, false, 0.3), &d));
  // The earlier call left 0.3 in d, so 0 proves that a refusal clears the output as well as
  // returning false.
  EXPECT_EQ(d, 0.0);
  EXPECT_FALSE(GetRapidDist(ContourInfo(5, 1, 0.5, 1, true, 0.0), &d));
  trOpInfo lathe = ContourInfo(5, 1, 0.5, 1, true, 0.3);
  lathe.setMachineType(1);
  // Flag and distance are both set here; the machine type alone makes it fail.
  EXPECT_FALSE(GetRapidDist(lathe, &d));

  EXPECT_FALSE(AddEntryFromAbove(ContourInfo(5, 1, 0.5, 1, false, 0.3), {1, 1, 0}, path_, false));
  // A refused entry leaves no empty bracket in the path.
  EXPECT_EQ(path_.count(), 0);
  EXPECT_TRUE(AddEntryFromAbove(ContourInfo(5, 1, 0.5, 1, true, 0.3), {1, 1, 0}, path_, false));
  EXPECT_EQ(Kinds(path_), "C15 L C16");
  ExpectPt(Elements(path_)[1].start(), {1, 1, 0.3});
}

TEST_F(RetractLinks, EntryFromAboveGoesBeforeTheFirstMove) {
  Add({Control(ToolRPMCT), Line({1, 0, 0}, {2, 0, 0}), Control(DummyFeature), Line({2, 0, 0}, {3, 0, 0})});
  CPath out;
  ASSERT_TRUE(out.open(2, -2));
  PrependEntryFromAbove(0.5, path_, out);
  EXPECT_EQ(Kinds(out), "C4 C15 L C16 L C10 L");
  ExpectPt(Elements(out)[2].start(), {1, 0, 0.5});
  ExpectPt(Elements(out)[2].end(), {1, 0, 0});
  out.close();
}

}  // namespace
