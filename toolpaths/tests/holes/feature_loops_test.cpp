// The reader loops of the operation creators.
#include "toolpaths/holes/feature_loops.h"

#include <gtest/gtest.h>

#include "pathdata/tests/readers_test_support.h"

namespace {

using readtest::Control;
using readtest::Line;
using readtest::Move;

// Runs the feature search, collect and rewrite loops over short paths built in the fixture's path_
// and read through a CPathReader. Searches answer with an index into the path, or -1, and move the
// reader, so successive calls on one reader depend on each other.
class FeatureLoops : public readtest::PathFixture {};

TEST_F(FeatureLoops, EndingAtSkipsRapidsAndMatchesInXYOnly) {
  Add({Move(kFeatRapid, {0, 0, 5}, {1, 1, 5}), Line({1, 1, 5}, {2, 0, 0}),
       Line({2, 0, 0}, {1, 1, -3})});
  // The x asked for is 5e-11 off and the line ends at z -3, yet it matches: the compare has a
  // small tolerance and ignores z.
  CPathReader r(&path_);
  EXPECT_EQ(FindFeatureEndingAt(r, 1.0 + 5e-11, 1.0), 2);  // the rapid ending there is passed over
}

TEST_F(FeatureLoops, EndingAtAnswersMinusOneWhenOnlyARapidEndsThere) {
  for (int32_t t : {kFeatRapid, kFeatRapidABC, kFeatRapidIJK}) {
    // The path is shared by the loop's passes, so the previous pair must go first.
    path_.clear();
    Add({Line({0, 0, 0}, {3, 0, 0}), Move(t, {3, 0, 0}, {4, 4, 0})});
    CPathReader r(&path_);
    EXPECT_EQ(FindFeatureEndingAt(r, 4, 4), -1) << t;
    EXPECT_EQ(FindFeatureEndingAt(r, 4 + 1e-9, 4), -1);
  }
}

TEST_F(FeatureLoops, SearchesStartAtTheReadersPosition) {
  Add({Control(RLevelCT), Line({0, 0, 0}, {1, 0, 0}), Control(RLevelCT), Line({1, 0, 0}, {2, 0, 0})});
  CPathReader r(&path_);
  EXPECT_EQ(FindFeatureOfType(r, kFeatCTool), 0);
  // A search includes the feature the reader stands on, so without this step the match at 0 would
  // be found again.
  r.next();
  EXPECT_EQ(FindFeatureOfType(r, kFeatCTool), 2);
  r.next();
  EXPECT_EQ(FindFeatureOfType(r, kFeatCTool), -1);
  EXPECT_TRUE(r.at_end());
}

TEST_F(FeatureLoops, StartPointsAreAppendedInReaderOrder) {
  Add({Line({0, 0, 1}, {1, 0, 1}), Line({1, 0, 1}, {1, 2, 0})});
  std::vector<TPt3d> pts{{9, 9, 9}};
  CPathReader r(&path_);
  // Only the second line is left to collect, and its start is added behind the point already in
  // the vector.
  r.seek(1);
  CollectStartPoints(r, pts);
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_EQ(pts[1].x, 1);
  EXPECT_EQ(pts[1].z, 1);
}

TEST_F(FeatureLoops, RewritingPointsLeavesMarkersAndCountAlone) {
  CFeature marker;
  MakeCToolFeature(RLevelCT, {0, 0, 0}, marker);
  // Distinct level values reveal a write to the marker when they are read back below.
  marker.u.ctool.level[0] = 2.5;
  marker.u.ctool.level[1] = 3.5;
  Add({marker, Move(kFeatPoint, {1, 1, -1}, {1, 1, -1}), Move(kFeatPoint, {2, 1, -1}, {2, 1, -1})});
  CPathReader r(&path_);
  int calls = 0;
  RewriteFeaturesOfType(
      r, kFeatPoint,
      [](CFeature& f, void* user, int32_t parameter) {
        // The counter comes back through the user pointer, and the -4 arrives as the parameter
        // that replaces z.
        ++*static_cast<int*>(user);
        f.set_start({f.start().x, f.start().y, double(parameter)});
      },
      &calls, -4);
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(path_.count(), 3);
  CFeature f;
  path_.get(0, f);
  EXPECT_EQ(int32_t(f.type), kFeatCTool);
  EXPECT_EQ(double(f.u.ctool.level[0]), 2.5);
  EXPECT_EQ(double(f.u.ctool.level[1]), 3.5);
  // Reading the point again from the path shows that the callback's change was stored there.
  path_.get(2, f);
  EXPECT_EQ(f.start().z, -4.0);
}

}  // namespace
