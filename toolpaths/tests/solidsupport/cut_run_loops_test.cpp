// The loop clean-up of cut runs: a level run, a sloped run and a closed run with a small loop,
// removal against the check that leaves the path alone, the controls and plunges that pass
// through, and the joints between cleaned moves. The expected moves are worked out by hand from
// the crossing points of the fixtures; the heights from the slope of the source moves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/solidsupport/cut_run_loops.h"
#include "toolpaths/solidsupport/pass_links.h"

namespace {

CFeature Move(int32_t type, const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(type);
  f.set_start(a);
  f.set_end(b);
  return f;
}

// The packed record's fields are read by value, never bound to a reference.
int32_t TypeOf(const CFeature& f) { return f.type; }

CFeature Control(int32_t code) {
  CFeature f;
  MakeCToolFeature(code, TPt3d{0, 0, 0}, f);
  return f;
}

// A polyline of LINEs through the points.
std::vector<CFeature> Polyline(const std::vector<TPt3d>& pts) {
  std::vector<CFeature> out;
  for (size_t i = 1; i < pts.size(); ++i) out.push_back(Move(kFeatLine, pts[i - 1], pts[i]));
  return out;
}

// Five moves that run back across the first one at (5, 0): the two moves of the loop between the
// crossings go, the first and fourth are cut at the crossing.
std::vector<TPt3d> LoopedRun(double slope) {
  std::vector<TPt3d> p{{0, 0, 0}, {6, 0, 0}, {6, 1, 0}, {5, 1, 0}, {5, -2, 0}, {10, -2, 0}};
  double s = 0;  // XY length so far: the height falls by `slope` per unit of it
  for (size_t i = 1; i < p.size(); ++i) {
    s += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
    p[i].z = -slope * s;
  }
  return p;
}

void ExpectPoint(const TPt3d& got, const TPt3d& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
  EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

class CutRunLoops : public ::testing::Test {
 protected:
  void SetUp() override {
    tol_ = xAccuracy;
    xAccuracy = 0.001;
    SetGapTolerance(0.01);  // joints below 0.005 meet at their midpoint
    ASSERT_TRUE(path_.open(2, -1));
  }
  void TearDown() override {
    path_.close();
    xAccuracy = tol_;
  }
  void Add(const std::vector<CFeature>& fs) {
    for (const CFeature& f : fs) path_.append(f);
  }
  std::vector<CFeature> Elements() {
    std::vector<CFeature> out;
    CFeature f;
    for (int32_t i = 0; i < path_.count(); ++i)
      if (path_.get(i, f)) out.push_back(f);
    return out;
  }
  double tol_ = 0;
  CPath path_;
};

// The cutter the clean-up is built on stamps the source index into the first id field of each
// element it writes (the slot of its source reference), counted in the path it was given.
TEST_F(CutRunLoops, TheLoopCutterStampsTheSourceIndexInTheFirstIdField) {
  Add(Polyline(LoopedRun(0)));
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  RemovePathLoops(path_, out, false, true, true);
  ASSERT_EQ(out.count(), 3);
  const int32_t want[] = {0, 3, 4};
  CFeature f;
  for (int32_t k = 0; k < 3; ++k) {
    ASSERT_TRUE(out.get(k, f));
    const int32_t slot = f.u.std_feat.ref.slot;  // packed: read by value
    EXPECT_EQ(slot, want[k]) << k;
    EXPECT_EQ(static_cast<const void*>(&f.u.std_feat.ref.slot), static_cast<const void*>(&f.u.std_feat.ref));
  }
  out.close();
}

TEST_F(CutRunLoops, ALevelRunWithoutLoopsComesBackUnchanged) {
  const std::vector<TPt3d> pts{{0, 0, 2}, {4, 0, 2}, {4, 3, 2}, {1, 5, 2}};
  Add(Polyline(pts));
  EXPECT_FALSE(CleanPathLoops(path_, true));
  EXPECT_FALSE(CleanPathLoops(path_, false));
  const std::vector<CFeature> got = Elements();
  ASSERT_EQ(got.size(), 3u);
  for (size_t i = 0; i < got.size(); ++i) {
    ExpectPoint(got[i].start(), pts[i], "start");
    ExpectPoint(got[i].end(), pts[i + 1], "end");
  }
}

// Removal against the check: the check answers true and leaves every element as it was; the
// rewrite drops the loop of the level run and keeps the rapid, the control and the plunge.
TEST_F(CutRunLoops, ALevelLoopIsRemovedOrOnlyReported) {
  path_.append(Move(kFeatRapid, {0, 0, 10}, {0, 0, 1}));
  path_.append(Control(CRCOnCT));
  path_.append(Move(kFeatLine, {0, 0, 1}, {0, 0, 0}));
  Add(Polyline(LoopedRun(0)));
  const int32_t before = path_.count();
  ASSERT_EQ(before, 8);
  EXPECT_TRUE(CleanPathLoops(path_, true));
  ASSERT_EQ(path_.count(), before);
  std::vector<CFeature> got = Elements();
  ExpectPoint(got[4].end(), {6, 1, 0}, "untouched");

  EXPECT_TRUE(CleanPathLoops(path_, false));
  got = Elements();
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(TypeOf(got[0]), kFeatRapid);
  EXPECT_EQ(TypeOf(got[1]), kFeatCTool);
  const int32_t code = got[1].u.ctool.code;  // packed: read by value
  EXPECT_EQ(code, CRCOnCT);
  EXPECT_EQ(TypeOf(got[2]), kFeatLine);
  ExpectPoint(got[2].start(), {0, 0, 1}, "plunge");
  ExpectPoint(got[3].start(), {0, 0, 0}, "first cut");
  ExpectPoint(got[3].end(), {5, 0, 0}, "at the crossing");
  ExpectPoint(got[4].start(), {5, 0, 0}, "from the crossing");
  ExpectPoint(got[4].end(), {5, -2, 0}, "fourth move's end");
  ExpectPoint(got[5].end(), {10, -2, 0}, "last");
  // A clean path has nothing more to give.
  EXPECT_FALSE(CleanPathLoops(path_, true));
}

// A sloped run is cleaned in the plane of its first point; every kept move gets its heights from
// the move it came from, at its XY distance along it. The cut at the crossing splits the height
// between the two moves that meet there, so a joining move closes the step.
TEST_F(CutRunLoops, ASlopedRunGetsItsHeightsBackFromTheSourceMoves) {
  const double k = 0.1;
  Add(Polyline(LoopedRun(k)));
  EXPECT_TRUE(CleanPathLoops(path_, false));
  const std::vector<CFeature> got = Elements();
  // Heights along the source: the first move falls 0.5 to the crossing; the fourth starts 0.8
  // down at (5, 1) and falls 0.1 more to (5, 0).
  ASSERT_EQ(got.size(), 4u);
  ExpectPoint(got[0].start(), {0, 0, 0}, "start");
  ExpectPoint(got[0].end(), {5, 0, -0.5}, "first move at the crossing");
  EXPECT_EQ(TypeOf(got[1]), kFeatLine);
  ExpectPoint(got[1].start(), {5, 0, -0.5}, "join from");
  ExpectPoint(got[1].end(), {5, 0, -0.9}, "join to");
  ExpectPoint(got[2].start(), {5, 0, -0.9}, "fourth move at the crossing");
  ExpectPoint(got[2].end(), {5, -2, -1.1}, "fourth move's end");
  ExpectPoint(got[3].start(), {5, -2, -1.1}, "last move's start");
  ExpectPoint(got[3].end(), {10, -2, -1.6}, "last move's end");
}

// A closed run with a fish-tail loop at one corner: the loop goes, the run stays closed, and as
// its end lies below its start (it descends all the way round) a joining move closes it.
TEST_F(CutRunLoops, AClosedRunLosesItsLoopAndIsClosedAgain) {
  std::vector<TPt3d> p{{0, 0, 0}, {11, 0, 0}, {11, -1, 0}, {10, -1, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
  double s = 0;
  for (size_t i = 1; i < p.size(); ++i) {
    s += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
    p[i].z = -0.01 * s;
  }
  Add(Polyline(p));
  EXPECT_TRUE(CleanPathLoops(path_, false));
  const std::vector<CFeature> got = Elements();
  ASSERT_GE(got.size(), 4u);
  std::vector<TPt3d> corners;
  for (const CFeature& f : got)
    if (std::hypot(f.end().x - f.start().x, f.end().y - f.start().y) > 1e-9) corners.push_back(f.end());
  // The square's corners in order, the fish tail gone.
  ASSERT_EQ(corners.size(), 4u);
  const double xy[4][2] = {{10, 0}, {10, 10}, {0, 10}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(corners[size_t(i)].x, xy[i][0], 1e-9) << i;
    EXPECT_NEAR(corners[size_t(i)].y, xy[i][1], 1e-9) << i;
  }
  // Ends where it began, in Z too.
  ExpectPoint(got.back().end(), got.front().start(), "closed");
  for (const CFeature& f : got) EXPECT_LE(f.end().z, 1e-12);
}

// A closed run that starts inside one of its small loops is rotated before its loops go, and the
// kept moves past the run's end wrap to its first elements. Each kept move must take its heights
// from the source move it lies on, found here by XY alone: a move lifted by another source's
// slope lies above or below its own. The rings: the fish-tail square of the test above, begun at
// each corner, its heights rising and falling so that no two sources share a slope; and a band
// pass beside a crease over a pocket corner's rim (rounded to 0.1 micron), whose first loop makes
// the cutter start at its fourth move.
TEST_F(CutRunLoops, AClosedRunRotatedPastItsLoopLiftsEveryMoveFromItsOwnSource) {
  std::vector<std::vector<TPt3d>> rings;
  const std::vector<TPt3d> square{{0, 0, 0}, {11, 0, -0.3}, {11, -1, 0.2}, {10, -1, -0.5}, {10, 10, -0.1}, {0, 10, 0.4}};
  for (size_t start = 0; start < square.size(); ++start) {
    std::vector<TPt3d> p;
    for (size_t k = 0; k <= square.size(); ++k) p.push_back(square[(start + k) % square.size()]);
    rings.push_back(p);
  }
  rings.push_back({{-8.4383, 8.4913, -0.4252}, {-8.4913, 8.4383, -0.4252}, {-8.5671, 8.5273, -0.3013},
                   {-8.3215, 8.6010, -0.3075}, {-8.3958, 8.7180, -0.2377}, {-7.5771, 8.4294, -0.4456},
                   {-6.8866, 8.0151, -0.7705}, {-7.3371, 7.9911, -0.7909}, {-7.5356, 7.5753, -1.2397},
                   {-7.6236, 7.5486, -1.1799}, {-7.5486, 7.6236, -1.1799}, {-7.5760, 7.5358, -1.2389},
                   {-7.9918, 7.3369, -0.7899}, {-8.0151, 6.8866, -0.7705}, {-8.4294, 7.5771, -0.4456},
                   {-8.7180, 8.3958, -0.2377}, {-8.6004, 8.3242, -0.3090}, {-8.5274, 8.5676, -0.3012},
                   {-8.4383, 8.4913, -0.4252}});
  for (size_t r = 0; r < rings.size(); ++r) {
    SCOPED_TRACE(testing::Message() << "ring " << r);
    path_.clear();
    const std::vector<CFeature> source = Polyline(rings[r]);
    Add(source);
    EXPECT_TRUE(CleanPathLoops(path_, false));
    const std::vector<CFeature> got = Elements();
    double xyLength = 0;
    for (const CFeature& f : got) {
      const TPt3d a = f.start(), b = f.end();
      const double len = std::hypot(b.x - a.x, b.y - a.y);
      if (len < 1e-9) continue;  // a joining step at one XY point
      xyLength += len;
      bool found = false;
      for (const CFeature& s : source) {
        const TPt3d s0 = s.start(), s1 = s.end();
        const double sl = std::hypot(s1.x - s0.x, s1.y - s0.y);
        // Both ends on the source's XY segment, the move running the same way as the source.
        auto along = [&](const TPt3d& q) { return ((q.x - s0.x) * (s1.x - s0.x) + (q.y - s0.y) * (s1.y - s0.y)) / sl; };
        auto off = [&](const TPt3d& q) { return std::fabs((q.x - s0.x) * (s1.y - s0.y) - (q.y - s0.y) * (s1.x - s0.x)) / sl; };
        const double ta = along(a), tb = along(b);
        if (off(a) > 1e-7 || off(b) > 1e-7 || ta < -1e-7 || tb > sl + 1e-7 || tb <= ta) continue;
        found = true;
        // A joint closer than 0.005 meets at its midpoint, so an end may move by half of that.
        EXPECT_NEAR(a.z, s0.z + ta / sl * (s1.z - s0.z), 0.0025) << "start " << a.x << ", " << a.y;
        EXPECT_NEAR(b.z, s0.z + tb / sl * (s1.z - s0.z), 0.0025) << "end " << b.x << ", " << b.y;
      }
      EXPECT_TRUE(found) << "a move on no source: " << a.x << ", " << a.y << " -> " << b.x << ", " << b.y;
    }
    EXPECT_GT(xyLength, 0);
  }
}

// Two cleaned moves 0.001 apart (below half the cut tolerance of 0.01) meet at their midpoint;
// 0.02 apart a joining move of the last move's type bridges them.
TEST_F(CutRunLoops, JointsMeetAtTheMidpointOrGetAJoiningMove) {
  struct Case {
    double gap;
    int32_t count;
  } cases[] = {{0.001, 1}, {0.02, 2}};
  for (const Case& c : cases) {
    path_.clear();
    path_.append(Move(kFeatLine, {0, 0, 0}, {1, 0, 0}));
    CFeature next = Move(kFeatLine, {1 + c.gap, 0, 0}, {2, 0, 0});
    JoinToPrevious(next, path_);
    ASSERT_EQ(path_.count(), c.count) << c.gap;
    CFeature last;
    ASSERT_TRUE(path_.get(path_.count() - 1, last));
    if (c.count == 1) {
      ExpectPoint(last.end(), {1 + c.gap / 2, 0, 0}, "midpoint");
      ExpectPoint(next.start(), {1 + c.gap / 2, 0, 0}, "midpoint");
    } else {
      EXPECT_EQ(TypeOf(last), kFeatLine);
      ExpectPoint(last.start(), {1, 0, 0}, "join from");
      ExpectPoint(last.end(), {1 + c.gap, 0, 0}, "join to");
      ExpectPoint(next.start(), {1 + c.gap, 0, 0}, "kept");
    }
  }
}

TEST_F(CutRunLoops, LiftFollowsTheSourceSlopeAndAPlungeGivesTheMean) {
  CFeature c = Move(kFeatLine, {1, 0, 0}, {3, 0, 0});
  LiftByProfile(c, Move(kFeatLine, {0, 0, 2}, {4, 0, -2}));
  EXPECT_NEAR(c.start().z, 1, 1e-12);
  EXPECT_NEAR(c.end().z, -1, 1e-12);
  LiftByProfile(c, Move(kFeatLine, {1, 0, 2}, {1, 0, -4}));
  EXPECT_NEAR(c.start().z, -1, 1e-12);
  EXPECT_NEAR(c.end().z, -1, 1e-12);
}

TEST_F(CutRunLoops, AnEmptyPathIsNoChange) {
  EXPECT_FALSE(CleanPathLoops(path_, true));
  EXPECT_FALSE(CleanPathLoops(path_, false));
  EXPECT_EQ(path_.count(), 0);
}

}  // namespace
