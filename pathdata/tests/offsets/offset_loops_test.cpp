#include "pathdata/offsets/offset_loops.h"

#include "pathdata/offsets/offset_calls.h"
#include "services/log.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/tests/readers_test_support.h"

using namespace readtest;

namespace {

CFeature Src(TPt3d a, TPt3d b, int32_t source, bool bridge = false) {
  CFeature f = Line(a, b);
  f.u.std_feat.ref.slot = source;
  f.u.std_feat.generated = bridge ? 1 : 0;
  return f;
}

void ExpectPt(const TPt3d& a, const TPt3d& b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
}

class OffsetLoops : public PathFixture {
 protected:
  void SetUp() override {
    PathFixture::SetUp();
    ASSERT_TRUE(out_.open(2, -2));
  }
  void TearDown() override {
    out_.close();
    PathFixture::TearDown();
  }
  std::vector<CFeature> Out() {
    std::vector<CFeature> got;
    CFeature f;
    for (int32_t i = 0; i < out_.count(); ++i) {
      out_.get(i, f);
      got.push_back(f);
    }
    return got;
  }
  XAccuracyScope tol_{1e-6};
  CPath out_;
};

TEST_F(OffsetLoops, WithoutBridgesThePathIsKept) {
  Add({Src({0, 0, 0}, {1, 0, 0}, 0), Control(DummyFeature), Src({1, 0, 0}, {1, 1, 0}, 1)});
  EXPECT_FALSE(HasBridgeLine(path_));
  ASSERT_TRUE(RemoveOffsetLoops(path_, true, false, out_));
  const auto got = Out();
  ASSERT_EQ(got.size(), 3u);
  ExpectPt(got[2].end(), {1, 1, 0});
}

TEST_F(OffsetLoops, FigureEightBetweenTwoBridges) {
  Add({Src({0, 0, 0}, {4, 0, 0}, 0), Src({4, 0, 0}, {4, 1, 0}, 0, true), Src({4, 1, 0}, {2, -1, 0}, 1),
       Src({2, -1, 0}, {2, -3, 0}, 2), Src({2, -3, 0}, {1, -3, 0}, 2, true), Src({1, -3, 0}, {3, -2, 0}, 3)});
  ASSERT_TRUE(HasBridgeLine(path_));
  ASSERT_TRUE(TrimLoopsAtBridges(path_, true, true, out_));
  const auto got = Out();
  ASSERT_EQ(got.size(), 4u);
  ExpectPt(got[0].end(), {3, 0, 0});
  ExpectPt(got[1].start(), {3, 0, 0});
  ExpectPt(got[2].end(), {2, -2.5, 0});
  ExpectPt(got[3].start(), {2, -2.5, 0});
  ExpectPt(got[3].end(), {3, -2, 0});
  for (const CFeature& f : got) EXPECT_EQ(+f.u.std_feat.generated, 0);
}

TEST_F(OffsetLoops, CrossingsRunningBackwardsThrow) {
  Add({Src({0, 0, 0}, {4, 0, 0}, 0), Src({4, 0, 0}, {4, 1, 0}, 0, true), Src({4, 1, 0}, {2, -1, 0}, 1),
       Src({2, -1, 0}, {2, -2, 0}, 1, true), Src({2, -2, 0}, {4.5, 2, 0}, 2)});
  EXPECT_THROW(TrimLoopsAtBridges(path_, true, false, out_), TrimException);
  try {
    RemoveOffsetLoops(path_, true, false, out_);
    FAIL();
  } catch (const TrimException& e) {
    EXPECT_STREQ(e.what(), "invalid hits");
  }
  EXPECT_EQ(out_.count(), 0);  // nothing written into out
}

TEST_F(OffsetLoops, ABridgeFirstIsCutThroughARotation) {
  // The loop cut of the figure above, closed, and started at its bridge.
  Add({Src({4, 0, 0}, {4, 1, 0}, 1, true), Src({4, 1, 0}, {2, -1, 0}, 2), Src({2, -1, 0}, {2, -3, 0}, 3),
       Src({2, -3, 0}, {0, -3, 0}, 4), Src({0, -3, 0}, {0, 0, 0}, 5), Src({0, 0, 0}, {4, 0, 0}, 0)});
  EXPECT_FALSE(TrimLoopsAtBridges(path_, true, false, out_));
  ASSERT_TRUE(RemoveOffsetLoops(path_, true, true, out_));
  const auto got = Out();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(+got[0].u.std_feat.ref.slot, 0);  // rotated back to the lowest source index
  ExpectPt(got[0].start(), {0, 0, 0});
  ExpectPt(got[0].end(), {3, 0, 0});
  ExpectPt(got[1].start(), {3, 0, 0});
  ExpectPt(got.back().end(), {0, 0, 0});
}

TEST_F(OffsetLoops, RotatingCleanerTakesTheFirstRotationKeepingEnough) {
  AddLines(10);
  static int calls;
  calls = 0;
  auto& hook = RegionEngineHooks::Get().cleanLoopPath;
  auto saved = hook;
  hook = [](CPath& from, CPath& to, int32_t) {
    ++calls;
    CFeature f;
    const int keep = calls < 3 ? 3 : 4;  // 35 % of 10 is 3: four elements are needed
    for (int i = 0; i < keep; ++i) to.append(from.get(i, f) ? f : f);
  };
  CleanPathRotating(path_, out_, true, 1, 1);
  hook = saved;
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(out_.count(), 4);
}

TEST_F(OffsetLoops, OffsetCallBodyWithoutBridges) {
  static std::vector<std::string> lines;
  lines.clear();
  KvSetLogSink([](bool, const std::string& l) { lines.push_back(l); });
  // A plain outward offset of a square has no bridges: nothing to cut, nothing logged.
  Add({Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {1, 1, 0}), Line({1, 1, 0}, {0, 1, 0}), Line({0, 1, 0}, {0, 0, 0})});
  CPathReader r(&path_);
  const OffsetSettings s = MakeOffsetSettings(-0.25, 0, 0, 1, 0, 0, 0);
  EXPECT_EQ(OffsetPathRemovingLoops(r, out_, s), OffsetLoopResult::NoBridges);
  KvSetLogSink(nullptr);
  EXPECT_EQ(out_.count(), 8);  // four sides and four corner arcs outside
  EXPECT_TRUE(lines.empty());
}

}  // namespace
