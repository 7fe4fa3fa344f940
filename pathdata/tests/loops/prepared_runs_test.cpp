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

// Long slanting teeth close together, as the spikes of a many-sided star lie: the box of one tooth
// holds dozens of others, and the collector passes over the ones the probe cannot meet by
// rectangles along the teeth. Probes across the teeth, along one, through and a hair beside a
// tip, tangent to an arc tip and just below it, and from a tooth's side must meet exactly what the
// loop read without that help meets (every element tested).
// A closed comb of 60 teeth along `along`, every fifth with a round tip, from origin: the
// teeth of one lie in the box of dozens of others.
std::vector<CFeature> Comb(const TPt3d& along, double pitch, double length, const TPt3d& origin = {0, 0, 0}) {
  const double pi = 3.14159265358979323846;
  const TPt3d across{-along.y, along.x, 0};
  std::vector<CFeature> loop;
  TPt3d at = origin;
  for (int k = 0; k < 60; ++k) {
    const TPt3d tip = at + length * along + 0.5 * pitch * across;
    const TPt3d back = at + pitch * across;
    if (k % 5 == 4) {
      // A round tip: up, a half circle over the tip, down.
      const TPt3d up = tip - 0.25 * pitch * across, down = tip + 0.25 * pitch * across;
      loop.push_back(Line(at, up));
      const double a0 = std::atan2(-across.y, -across.x) * 180 / pi;
      loop.push_back(Arc(tip, 0.25 * pitch, a0, a0 + 180, 1));
      loop.push_back(Line(down, back));
    } else {
      loop.push_back(Line(at, tip));
      loop.push_back(Line(tip, back));
    }
    at = back;
  }
  const TPt3d far = at + (-2.0) * along;
  loop.push_back(Line(at, far));
  loop.push_back(Line(far, origin + (-2.0) * along));
  loop.push_back(Line(origin + (-2.0) * along, origin));
  return loop;
}

TEST_F(PreparedRuns, SlantingTeethAnswerAsTheWholeLoop) {
  XAccuracyScope tol(0.001);
  const double pi = 3.14159265358979323846;
  const TPt3d along{std::cos(pi / 6), std::sin(pi / 6), 0}, across{-along.y, along.x, 0};
  const double pitch = 0.05, length = 4;
  Add(Comb(along, pitch, length));
  const CPreparedLoop prepared(path_, 0, path_.count() - 1, kTol);
  const TPt3d tip0 = length * along + 0.5 * pitch * across;
  const TPt3d tip3 = 3 * pitch * across + length * along + 0.5 * pitch * across;
  const TPt3d arcTop = 4 * pitch * across + length * along + 0.5 * pitch * across + 0.25 * pitch * along;
  std::vector<CFeature> probes{
      Line(TPt3d{0, 0, 0} + 2.0 * along + (-1.0) * across, TPt3d{0, 0, 0} + 2.0 * along + 4.0 * across),
      Line(TPt3d{0, 0, 0} + 0.5 * along + 1.0 * across, TPt3d{0, 0, 0} + 3.9 * along + 1.5 * across),
      Line(0.25 * tip0, 0.75 * tip0),
      Line(tip3 + (-1.0) * across, tip3),
      Line(tip3 + 1e-4 * along + (-1.0) * across, tip3 + 1e-4 * along + 1.0 * across),
      Line(tip3 + 0.4e-6 * along + (-1.0) * across, tip3 + 0.4e-6 * along + 1.0 * across),
      Line(arcTop + (-1.0) * across, arcTop + 1.0 * across),
      Line(arcTop + (-0.05 * pitch) * along + (-1.0) * across, arcTop + (-0.05 * pitch) * along + 1.0 * across),
      Arc(arcTop + 1.0 * along, 1.0, 0, 360, 1),
      Line(TPt3d{0, 0, 0} + 1.0 * along + 0.5 * pitch * across, TPt3d{0, 0, 0} + 1.0 * along + 7.5 * pitch * across),
  };
  int met = 0;
  for (size_t k = 0; k < probes.size(); ++k) {
    FeaturePair got, want;
    for (FeaturePair* p : {&got, &want}) {
      p->helical_z = 1;
      p->record_overlap_start = 1;
      p->commit_last_vertex = 1;
      p->probe = probes[k];
    }
    prepared.collect(nullptr, got);
    CPathReader whole(&path_, 0, path_.count() - 1);
    CollectLoopIntersectionsTol(whole, nullptr, want, nullptr, kTol);
    ExpectSameHits(got, want, "probe " + std::to_string(k));
    met += !want.hits.empty();
  }
  // The probes do meet the teeth (all but the two tangent touches, which are no crossings): the
  // comparison is not of empty lists.
  EXPECT_GE(met, 8);
}

// The elements of another comb, turned a little and shifted by part of a tooth, as one chain of
// probes (each probe's end hit carried to the next), with a probe along a tooth's side, one that
// does not move and one away from the loop's box: a run of them found together must meet exactly
// what the loop read without any help meets, probe after probe. So must a run that reads the
// probes from a path itself, keeping only their primitives.
TEST_F(PreparedRuns, ProbeRunAnswersAsTheWholeLoopProbeByProbe) {
  XAccuracyScope tol(0.001);
  const double pi = 3.14159265358979323846;
  const TPt3d along{std::cos(pi / 6), std::sin(pi / 6), 0};
  const double pitch = 0.05, length = 4;
  Add(Comb(along, pitch, length));
  const TPt3d turned{std::cos(pi / 6 + 0.02), std::sin(pi / 6 + 0.02), 0};
  const TPt3d shift{0.013, 0.31 * pitch, 0};
  std::vector<CFeature> probes = Comb(turned, pitch, length, shift);
  const TPt3d across{-along.y, along.x, 0};
  const TPt3d tip0 = length * along + 0.5 * pitch * across;
  const TPt3d onSide = 0.5 * tip0;
  probes.insert(probes.begin() + 7, Line(0.25 * tip0, 0.75 * tip0));
  // Two probes meeting on a tooth's side: the first one's end hit starts the second.
  probes.insert(probes.begin() + 12, Line(onSide + (-0.3) * across, onSide));
  probes.insert(probes.begin() + 13, Line(onSide, onSide + 0.01 * across + 0.2 * along));
  probes.insert(probes.begin() + 20, Control(1));
  probes.push_back(Line({100, 100, 0}, {101, 100, 0}));

  const CPreparedLoop prepared(path_, 0, path_.count() - 1, kTol);
  CBox3d box;
  ASSERT_TRUE(prepared.plan_box(box));
  const CProbeRun run(prepared, probes);
  ASSERT_EQ(run.size(), int(probes.size()));
  CPath probePath;
  ASSERT_TRUE(probePath.open(2, -1));
  for (const CFeature& f : probes) probePath.append(f);
  CPathReader probeReader(&probePath, 0, probePath.count() - 1);
  LoopCursor cursor;
  cursor.loop = &probeReader;
  cursor.first = 0;
  cursor.last = probePath.count() - 1;
  const CProbeRun read(prepared, cursor);
  ASSERT_EQ(read.size(), int(probes.size()));
  FeaturePair got, fromPath, want;
  for (FeaturePair* p : {&got, &fromPath, &want}) {
    p->record_overlap_start = 1;
    p->commit_last_vertex = 1;
  }
  int met = 0, carried = 0;
  for (size_t k = 0; k < probes.size(); ++k) {
    run.collect(int(k), &box, got);
    read.collect(int(k), &box, fromPath);
    want.probe = probes[k];
    CPathReader whole(&path_, 0, path_.count() - 1);
    CollectLoopIntersectionsTol(whole, &box, want, nullptr, kTol);
    ExpectSameHits(got, want, "probe " + std::to_string(k));
    ExpectSameHits(fromPath, want, "probe " + std::to_string(k) + " read from the path");
    met += !want.hits.empty();
    carried += want.start_carried;
  }
  // The combs cross tooth by tooth, and some crossings fall on a probe's end.
  EXPECT_GE(met, 40);
  EXPECT_GE(carried, 1);
  probePath.close();
}

}  // namespace
