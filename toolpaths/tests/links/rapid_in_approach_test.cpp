/*
 * Checks that a rapid-in approach, a vertical line between the C15 and C16 markers, is put into a
 * copy of a path directly before its first motion element. The source is filled through the
 * fixture's path_, AddRapidInApproach writes to a separate open target, and the result is compared
 * as a string of kinds and then point by point. A source without motion is copied as it is, and
 * whatever the target already holds stays in front.
 */
#include "toolpaths/links/rapid_in_approach.h"

#include <gtest/gtest.h>

#include <vector>

#include "pathdata/tests/readers_test_support.h"
#include "toolpaths/links/tool_bracket.h"
#include "toolpaths/tests/links/links_test_support.h"

using namespace readtest;
using namespace linktest;

namespace {

class RapidInApproach : public PathFixture {
 protected:
  static void ExpectPt(const TPt3d& a, const TPt3d& b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
  }
};

struct ApproachCase {
  const char* what;
  std::vector<CFeature> source;
  double distance;
  const char* kinds;    // of the target
  // Counted in the target, so the C15 marker sits at entry - 1 and the C16 marker at entry + 1.
  int entry;            // index of the approach LINE in the target, -1 when none
  TPt3d from, to;       // its ends
};

TEST_F(RapidInApproach, GoesJustBeforeTheFirstMotionElement) {
  // The approach starts the given distance above the first motion's start: -1 + 2.5 = 1.5 in the
  // first case. The arc of radius 2 about (0, 0, -2) starts at 90 degrees, hence at (0, 2, -2).
  const ApproachCase cases[] = {
      {"markers stay ahead of the approach",
       {Control(ToolRPMCT), Control(DummyFeature), Line({1, 2, -1}, {4, 2, -1}), Line({4, 2, -1}, {4, 5, -1})},
       2.5, "C4 C10 C15 L C16 L L", 3, {1, 2, 1.5}, {1, 2, -1}},
      {"motion first",
       {Line({0, 0, 3}, {1, 0, 3}), Control(DummyFeature)},
       0.75, "C15 L C16 L C10", 1, {0, 0, 3.75}, {0, 0, 3}},
      {"an arc's start",
       {Control(ToolRPMCT), Arc({0, 0, -2}, 2, 90, 180, 1)},
       1.0, "C4 C15 L C16 ?", 2, {0, 2, -1}, {0, 2, -2}},
      {"a rapid is a motion element too",
       {Move(kFeatRapid, {5, 5, 10}, {5, 5, 1}), Line({5, 5, 1}, {6, 5, 1})},
       0.5, "C15 L C16 R L", 1, {5, 5, 10.5}, {5, 5, 10}},
      {"no motion: copied unchanged", {Control(ToolRPMCT), Control(DummyFeature)}, 2.0, "C4 C10", -1, {}, {}},
      {"empty source", {}, 2.0, "", -1, {}, {}},
  };
  for (const ApproachCase& c : cases) {
    SCOPED_TRACE(c.what);
    // path_ is shared by all the cases, so it is emptied before each source is added.
    path_.clear();
    Add(c.source);
    CPath out;
    ASSERT_TRUE(out.open(2, -2));
    AddRapidInApproach(c.distance, path_, out);
    EXPECT_EQ(Kinds(out), c.kinds);
    EXPECT_EQ(path_.count(), int32_t(c.source.size()));  // the source is only read
    if (c.entry >= 0) {
      const auto e = Elements(out);
      ASSERT_GT(int(e.size()), c.entry);
      ExpectPt(e[c.entry].start(), c.from);
      ExpectPt(e[c.entry].end(), c.to);
      // The moves after the approach are the source's own, in order and unchanged.
      const auto s = Elements(path_);
      for (size_t i = 0, j = 0; i < s.size(); ++i, ++j) {
        // Skips the three inserted elements once. With entry 3, source elements 0 and 1 match
        // target 0 and 1, then j goes from 2 to 5 and source 2 and 3 match 5 and 6.
        if (int(j) == c.entry - 1) j += 3;
        ASSERT_LT(j, e.size());
        EXPECT_EQ(int32_t(e[j].type), int32_t(s[i].type));
        ExpectPt(e[j].start(), s[i].start());
        ExpectPt(e[j].end(), s[i].end());
      }
    }
    out.close();
  }
}

// The held line ends at z 9 and the approach starts at z 1; no move is added to join them.
TEST_F(RapidInApproach, AppendsAfterWhatTheTargetHolds) {
  Add({Line({1, 1, 0}, {2, 1, 0})});
  CPath out;
  ASSERT_TRUE(out.open(2, -2));
  AppendCToolMarker(out, ToolRPMCT);
  out.append(Line({0, 0, 9}, {1, 1, 9}));
  AddRapidInApproach(1.0, path_, out);
  EXPECT_EQ(Kinds(out), "C4 L C15 L C16 L");
  const auto e = Elements(out);
  ExpectPt(e[3].start(), {1, 1, 1});
  ExpectPt(e[3].end(), {1, 1, 0});
  out.close();
}

}  // namespace
