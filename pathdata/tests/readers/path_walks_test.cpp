// The walks over a path reader: where they start, what they hand over, and the copy at one
// height, element kind by element kind.
#include <gtest/gtest.h>

#include <vector>

#include "pathdata/readers/path_walks.h"
#include "pathdata/elements/feature.h"
#include "pathdata/tests/readers_test_support.h"

namespace {

using readtest::Arc;
using readtest::ExpectPt;
using readtest::Line;
using readtest::Move;

class PathWalks : public readtest::PathFixture {
 protected:
  void SetUp() override {
    readtest::PathFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(target_.open(2, -1));
  }
  void TearDown() override {
    target_.close();
    readtest::PathFixture::TearDown();
  }
  CPath target_;
};

TEST_F(PathWalks, EachFeatureFromWhereTheReaderStands) {
  AddLines(5);
  std::vector<int32_t> seen;
  CPathReader fresh(&path_);
  ForEachPathFeature(fresh, [&](CFeature& f) { seen.push_back(f.u.std_feat.ref.slot); });
  EXPECT_EQ(seen, (std::vector<int32_t>{100, 101, 102, 103, 104}));
  EXPECT_TRUE(fresh.at_end());
  // A reader moved on starts there; one over a range stops at its end.
  seen.clear();
  CPathReader moved(&path_);
  moved.next();
  moved.next();
  ForEachPathFeature(moved, [&](CFeature& f) { seen.push_back(f.u.std_feat.ref.slot); });
  EXPECT_EQ(seen, (std::vector<int32_t>{102, 103, 104}));
  seen.clear();
  CPathReader range(&path_, 1, 2);
  ForEachPathFeature(range, [&](CFeature& f) { seen.push_back(f.u.std_feat.ref.slot); });
  EXPECT_EQ(seen, (std::vector<int32_t>{101, 102}));
}

TEST_F(PathWalks, AReaderWithoutFeaturesLeavesTheTargetAsItWas) {
  target_.append(Line({0, 0, 1}, {1, 1, 1}));
  CPathReader empty(&path_);
  CopyPathAtHeight(empty, 9, target_);
  ASSERT_EQ(target_.count(), 1);
  CFeature f;
  ASSERT_TRUE(target_.get(0, f));
  ExpectPt(f.start(), {0, 0, 1});
  ExpectPt(f.end(), {1, 1, 1});
  // A reader already at its end, too.
  AddLines(2);
  CPathReader done(&path_);
  done.next();
  done.next();
  CopyPathAtHeight(done, 9, target_);
  EXPECT_EQ(target_.count(), 1);
}

// Each element as it should come out at height 4.5: only Z changes, an arc keeps its centre's X
// and Y, its radius and its direction.
TEST_F(PathWalks, CopyAtHeightChangesOnlyZ) {
  struct Case {
    CFeature in;
    TPt3d start, end;
  } cases[] = {
      {Line({1, 2, 3}, {4, 5, -6}), {1, 2, 4.5}, {4, 5, 4.5}},
      {Move(kFeatRapid, {0, 0, 10}, {7, -1, 10}), {0, 0, 4.5}, {7, -1, 4.5}},
      {Move(kFeatPoint, {2, 3, 1}, {2, 3, 1}), {2, 3, 4.5}, {2, 3, 4.5}},
      {Arc({1, 2, -3}, 2, 0, 90, 1), {3, 2, 4.5}, {1, 4, 4.5}},
      {Arc({-1, 0, 8}, 1, 180, 90, 0), {-2, 0, 4.5}, {-1, 1, 4.5}},
  };
  for (const Case& c : cases) path_.append(c.in);
  CPathReader r(&path_);
  CopyPathAtHeight(r, 4.5, target_);
  ASSERT_EQ(target_.count(), int32_t(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    CFeature f;
    ASSERT_TRUE(target_.get(int32_t(i), f));
    EXPECT_EQ(int32_t(f.type), int32_t(cases[i].in.type));
    ExpectPt(f.start(), cases[i].start, 1e-9);
    ExpectPt(f.end(), cases[i].end, 1e-9);
    if (f.type == kFeatCircle) {
      const FeatCircle a = cases[i].in.u.std_feat.feat_type.acircle, b = f.u.std_feat.feat_type.acircle;
      EXPECT_DOUBLE_EQ(b.centre[0], a.centre[0]);
      EXPECT_DOUBLE_EQ(b.centre[1], a.centre[1]);
      EXPECT_DOUBLE_EQ(b.centre[2], 4.5);
      EXPECT_DOUBLE_EQ(b.radius, a.radius);
      EXPECT_EQ(int32_t(b.direction), int32_t(a.direction));
    }
  }
  // The source is untouched.
  CFeature src;
  ASSERT_TRUE(path_.get(0, src));
  ExpectPt(src.start(), {1, 2, 3});
}

}  // namespace
