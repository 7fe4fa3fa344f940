// A path read once into primitives and probed on runs of its elements must answer exactly as a
// path reader over each run does, also after elements were changed in the path and refreshed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/tests/readers_test_support.h"

using namespace readtest;

namespace {

constexpr double kTol = 1e-6;

class PreparedRuns : public PathFixture {
 protected:
  // A five-pointed star drawn in one stroke (it crosses itself five times), one side an arc, and
  // a control element between two sides that the collector passes over.
  void Star() {
    std::vector<TPt3d> p;
    for (int k = 0; k < 5; ++k) {
      const double a = (90 + 144 * k) * 3.14159265358979323846 / 180;
      p.push_back({10 * std::cos(a), 10 * std::sin(a), 0});
    }
    const TPt3d mid = 0.5 * (p[2] + p[3]);
    const double half = std::hypot(p[3].x - p[2].x, p[3].y - p[2].y) / 2;
    const double a2 = std::atan2(p[2].y - mid.y, p[2].x - mid.x) * 180 / 3.14159265358979323846;
    Add({Line(p[0], p[1]), Line(p[1], p[2]), Control(1), Arc(mid, half, a2, a2 + 180, 1), Line(p[3], p[4]),
         Line(p[4], p[0])});
  }

  static void ExpectSameHits(const FeaturePair& got, const FeaturePair& want, const std::string& what) {
    ASSERT_EQ(got.hits.size(), want.hits.size()) << what;
    for (size_t i = 0; i < got.hits.size(); ++i) {
      const LoopHit &g = got.hits[i], &w = want.hits[i];
      EXPECT_EQ(+g.index, +w.index) << what << " hit " << i;
      EXPECT_EQ(+g.place, +w.place) << what << " hit " << i;
      EXPECT_EQ(+g.probe_place, +w.probe_place) << what << " hit " << i;
      EXPECT_EQ(+g.overlap, +w.overlap) << what << " hit " << i;
      EXPECT_EQ(+g.tangent, +w.tangent) << what << " hit " << i;
      EXPECT_DOUBLE_EQ(+g.distance, +w.distance) << what << " hit " << i;
      ExpectPt(g.pt(), w.pt(), 0);
    }
    EXPECT_EQ(+got.start_on_loop, +want.start_on_loop) << what;
    EXPECT_EQ(+got.carried.valid, +want.carried.valid) << what;
    if (got.carried.valid && want.carried.valid) {
      EXPECT_EQ(+got.carried.hit.index, +want.carried.hit.index) << what;
    }
  }

  // Every element of the path probes every run [from, last] and [from, from] after it, both ways.
  void ExpectRunsAnswerAsReaders(const CPreparedLoop& prepared) {
    const int32_t last = path_.count() - 1;
    for (int32_t t = 0; t < last; ++t) {
      for (int32_t to : {t + 1, last}) {
        FeaturePair got, want;
        for (FeaturePair* p : {&got, &want}) {
          p->helical_z = 1;
          p->record_overlap_start = 1;
          p->commit_last_vertex = 1;
          ASSERT_TRUE(path_.get(t, p->probe));
        }
        prepared.collect_range(t + 1, to, got);
        CPathReader rest(&path_, t + 1, to);
        CollectLoopIntersectionsTol(rest, nullptr, want, nullptr, kTol);
        ExpectSameHits(got, want, "probe " + std::to_string(t) + " run to " + std::to_string(to));
      }
    }
  }
};

TEST_F(PreparedRuns, RunsAnswerAsReadersOverThem) {
  XAccuracyScope tol(0.001);
  Star();
  const CPreparedLoop prepared(path_, 0, path_.count() - 1, kTol);
  ExpectRunsAnswerAsReaders(prepared);
  // The star crosses itself: some probe must have met a later side at all.
  FeaturePair pair;
  ASSERT_TRUE(path_.get(0, pair.probe));
  prepared.collect_range(1, path_.count() - 1, pair);
  EXPECT_FALSE(pair.hits.empty());
}

TEST_F(PreparedRuns, RefreshedElementsAreSeenAsThePathHoldsThem) {
  XAccuracyScope tol(0.001);
  Star();
  CPreparedLoop prepared(path_, 0, path_.count() - 1, kTol);
  struct Step {
    const char* what;
    int32_t index;
    CFeature feature;
  };
  CFeature moved_end, moved_start, point;
  ASSERT_TRUE(path_.get(0, moved_end));
  ASSERT_TRUE(path_.get(1, moved_start));
  const TPt3d shifted = moved_end.end() + TPt3d{0.5, -0.25, 0};
  moved_end.set_end(shifted);
  moved_start.set_start(shifted);
  point.set_type(kFeatPoint);
  point.set_start({1, 1, 0});
  point.set_end({1, 1, 0});
  CFeature side4;
  ASSERT_TRUE(path_.get(4, side4));
  const std::vector<Step> steps{
      {"a joint moved", 0, moved_end},
      {"the joint's other side", 1, moved_start},
      {"a side turned into a point", 4, point},
      {"the side back", 4, side4},
      {"the control element turned into a side", 2, Line(moved_start.end(), moved_start.end() + TPt3d{1, 1, 0})},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    path_.put(s.index, s.feature);
    prepared.refresh(s.index, s.feature);
    ExpectRunsAnswerAsReaders(prepared);
  }
}

}  // namespace
