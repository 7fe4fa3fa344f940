#include "pathdata/offsets/offset_loops.h"

#include "pathdata/offsets/offset_calls.h"
#include "services/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/readers/readers_reverse.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/tests/readers_test_support.h"
#include "pathdata/tests/star_path.h"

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

struct Seg {
  TPt3d a, b;
  int elem;  // position of the element in the chain
};

double Orient(const TPt3d& a, const TPt3d& b, const TPt3d& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Pairs of elements of a closed chain that cross each other, arcs taken as 16 chords. Neighbouring
// elements (first and last too) share an end and are not compared.
int CountSelfCrossings(const std::vector<CFeature>& chain) {
  std::vector<Seg> segs;
  for (int e = 0; e < int(chain.size()); ++e) {
    const CFeature& f = chain[e];
    const int parts = f.type == kFeatCircle ? 16 : 1;
    TPt3d prev = f.start();
    for (int k = 1; k <= parts; ++k) {
      TPt3d q = f.end();
      if (k < parts) {
        EXPECT_TRUE(f.eval(double(k) / parts, &q, nullptr));
      }
      segs.push_back({prev, q, e});
      prev = q;
    }
  }
  std::sort(segs.begin(), segs.end(),
            [](const Seg& x, const Seg& y) { return std::min(x.a.x, x.b.x) < std::min(y.a.x, y.b.x); });
  const int n = int(chain.size());
  int crossings = 0;
  for (size_t i = 0; i < segs.size(); ++i) {
    const double hi = std::max(segs[i].a.x, segs[i].b.x);
    for (size_t j = i + 1; j < segs.size() && std::min(segs[j].a.x, segs[j].b.x) <= hi; ++j) {
      const Seg &s = segs[i], &t = segs[j];
      const int d = std::abs(s.elem - t.elem);
      if (d <= 1 || d == n - 1) continue;
      const double o1 = Orient(s.a, s.b, t.a), o2 = Orient(s.a, s.b, t.b);
      const double o3 = Orient(t.a, t.b, s.a), o4 = Orient(t.a, t.b, s.b);
      if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)))
        ++crossings;
    }
  }
  return crossings;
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
    return PathElements(out_);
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

TEST_F(OffsetLoops, ALoopAcrossTheStartIsCutLikeAnyOther) {
  // The figure above started inside its bridge loop, on the diagonal at (3.5, 0.5): searched from
  // the start, the bridge finds no crossing after it and the loop would be kept. Cut by winding
  // (the source ran clockwise), the loop goes and the result starts at the crossing (3, 0).
  Add({Src({3.5, 0.5, 0}, {2, -1, 0}, 2), Src({2, -1, 0}, {2, -3, 0}, 3), Src({2, -3, 0}, {0, -3, 0}, 4),
       Src({0, -3, 0}, {0, 0, 0}, 5), Src({0, 0, 0}, {4, 0, 0}, 0), Src({4, 0, 0}, {4, 1, 0}, 1, true),
       Src({4, 1, 0}, {3.5, 0.5, 0}, 2)});
  ASSERT_TRUE(RemoveOffsetLoops(path_, true, false, out_, 0));
  const auto got = Out();
  ASSERT_EQ(got.size(), 5u);
  ExpectPt(got[0].start(), {3, 0, 0});
  ExpectPt(got[0].end(), {2, -1, 0});
  ExpectPt(got[3].end(), {0, 0, 0});
  ExpectPt(got[4].start(), {0, 0, 0});
  ExpectPt(got[4].end(), {3, 0, 0});
  for (const CFeature& f : got) EXPECT_EQ(+f.u.std_feat.generated, 0);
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

TEST_F(OffsetLoops, PreparedBeforeRangeGivesTheWholeCollection) {
  // The before range of a bridge read once must answer every probe exactly as a collection over
  // the whole range does: the same hits, in the same order, with the same places and indices.
  AppendStarPath(400, path_);
  std::mt19937 rng(28);
  std::uniform_real_distribution<double> ang(0, 0.5), rad(96, 102), flag(0, 1);
  int probes = 0, hits = 0, vertexHits = 0;
  for (double tol : {0.00127e-3, 0.00127, 0.05}) {
    XAccuracyScope scope(1.0);  // the tolerance is given per call, whatever xAccuracy is
    CPathReader range(&path_, 7, 120);
    CReverseReader before(range, true);
    const CPreparedLoop prepared(before, tol);
    auto compare = [&](FeaturePair& whole, FeaturePair& once) {
      CollectLoopIntersectionsTol(before, nullptr, whole, nullptr, tol);
      prepared.collect(nullptr, once);
      ++probes;
      ASSERT_EQ(whole.hits.size(), once.hits.size());
      for (size_t i = 0; i < whole.hits.size(); ++i) {
        EXPECT_EQ(std::memcmp(&whole.hits[i], &once.hits[i], sizeof(LoopHit)), 0) << "hit " << i;
        vertexHits += whole.hits[i].place == 2;
      }
      hits += int(whole.hits.size());
      EXPECT_EQ(whole.start_on_loop, once.start_on_loop);
      EXPECT_EQ(whole.overlap_seen, once.overlap_seen);
      EXPECT_EQ(whole.carried.valid, once.carried.valid);
      if (whole.carried.valid && once.carried.valid) {
        EXPECT_EQ(std::memcmp(&whole.carried.hit, &once.carried.hit, sizeof(LoopHit)), 0);
      }
    };
    CFeature f;
    for (int32_t i = 0; i < path_.count(); i += 3) {
      // The star's own elements, which touch the range at shared vertices and run along it.
      ASSERT_TRUE(path_.get(i, f));
      FeaturePair whole, once;
      whole.probe = once.probe = f;
      whole.commit_last_vertex = once.commit_last_vertex = i % 2;
      compare(whole, once);
    }
    for (int k = 0; k < 300; ++k) {
      // Lines across the spikes of the range, and arcs through it.
      const double a0 = ang(rng), a1 = a0 + 0.05 * (flag(rng) - 0.5), r0 = rad(rng), r1 = rad(rng);
      FeaturePair whole, once;
      if (k % 3 == 0) {
        whole.probe = Arc({0, 0, 0}, r0, a0 * 57.29577951308232, a1 * 57.29577951308232, k % 2);
      } else {
        whole.set_line_probe({r0 * std::cos(a0), r0 * std::sin(a0), 0}, {r1 * std::cos(a1), r1 * std::sin(a1), 0});
      }
      once.probe = whole.probe;
      whole.record_overlap_start = once.record_overlap_start = flag(rng) < 0.5;
      compare(whole, once);
    }
  }
  EXPECT_GT(probes, 500);
  EXPECT_GT(hits, 300);
  EXPECT_GT(vertexHits, 50);
}

TEST_F(OffsetLoops, LargeStarInwardFinishesClosedWithoutLoops) {
  // Every spike of a 1,600-element star closes with a bridge; the loops are cut out in the time
  // of one pass, and the result is one closed chain that crosses itself nowhere.
  XAccuracyScope mm(0.00127);
  AppendStarPath(1600, path_);
  CPathReader r(&path_);
  CPath uncut;
  ASSERT_TRUE(uncut.open(2, -1));
  OffsetSettings s = MakeOffsetSettings(0.5, 0, 0, 1, 1, 0, 0);
  {
    CPathReader again(&path_);
    StampPathCopyWith(again, uncut, s, CNullStamper());
  }
  ASSERT_TRUE(HasBridgeLine(uncut));
  std::vector<CFeature> before;
  CFeature f;
  for (int32_t i = 0; i < uncut.count(); ++i) before.push_back(uncut.get(i, f) ? f : f);
  uncut.close();
  EXPECT_GT(CountSelfCrossings(before), 100);  // the uncut offset loops at every spike

  ASSERT_EQ(OffsetPathRemovingLoops(r, out_, s), OffsetLoopResult::LoopsRemoved);
  const auto got = Out();
  ASSERT_GT(got.size(), 800u);
  EXPECT_LT(got.size(), before.size());
  for (size_t i = 0; i < got.size(); ++i) {
    const TPt3d e = got[i].end(), n = got[(i + 1) % got.size()].start();
    ASSERT_NEAR(e.x, n.x, 1e-6) << i;
    ASSERT_NEAR(e.y, n.y, 1e-6) << i;
  }
  EXPECT_EQ(CountSelfCrossings(got), 0);
}

}  // namespace
