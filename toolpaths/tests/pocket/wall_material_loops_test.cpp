// The first loop of a pocket boundary made of part walls and material edges: the failing and
// retried calls leave nothing behind, and a loop with nothing to offset is copied as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "geometry/plane_geom.h"
#include "pathdata/pocketgraph/wall_runs.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "platform/toolbox_util.h"
#include "services/log.h"
#include "toolpaths/pocket/wall_material_loops.h"

using namespace graphfix;

namespace {

std::vector<std::string>& Logged() {
  static std::vector<std::string> lines;
  return lines;
}

trOpInfo Record(double plain_allowance, double side_one_allowance) {
  trOpInfo info;
  std::memset(&info, 0, sizeof info);
  info.set(OpInfoField<double>{3119}, plain_allowance);
  info.set(OpInfoField<double>{3334}, side_one_allowance);
  return info;
}

class WallMaterialLoopsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Logged().clear();
    KvSetLogSink([](bool, const std::string& line) { Logged().push_back(line); });
  }
  void TearDown() override { KvSetLogSink(nullptr); }

  // The source: a leading feature, then the rectangle (0,0)-(4,3) at indices 1 to 4 with the
  // given sides marked as material; one group whose boundary record (side flag `side`) covers it.
  void MakeSource(const std::vector<int>& marked, int32_t side) {
    source.append({Line({-1, 0, 0}, {0, 0, 0})});
    std::vector<CFeature> r = RectLoop(0, 0, 4, 3, true);
    for (int s : marked) r[size_t(s)].set_nibble(0, 1, true);
    source.append(r);
    records.push_back(ShapeOver({1, 4}, side));
    group.number = 7;
    group.tag = 11;
    group.loops = {0};
    // The output already holds the loops of earlier groups.
    out.append({Line({20, 0, 0}, {21, 0, 0})});
  }

  TempPath source, out;
  trShapeList records;
  trLoopGroup group;
};

TEST_F(WallMaterialLoopsTest, BoundaryWithoutWallsOrMaterialFailsBothTriesAndLeavesNothing) {
  // Without a marked feature there are no runs; with every feature marked there is no wall to
  // build a band around.
  for (const std::vector<int>& marked : {std::vector<int>{}, std::vector<int>{0, 1, 2, 3}}) {
    SCOPED_TRACE(marked.size());
    TempPath src, dst;
    source.path.swap(src.path);
    out.path.swap(dst.path);
    records.clear();
    MakeSource(marked, 0);
    const trOpInfo info = Record(0.1, 0.2);
    EXPECT_FALSE(BuildWallMaterialLoops(0, {group}, records, source.path, out.path, info, 0, 0.5, true));
    EXPECT_FALSE(BuildWallMaterialLoops(0, {group}, records, source.path, out.path, info, 0, 0.5, false));
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(out.path.count(), 1);
  }
}

TEST_F(WallMaterialLoopsTest, NothingToOffsetCopiesTheLoopWithOneRecord) {
  struct Case {
    const char* name;
    std::vector<int> marked;
    int32_t side;
    double distance, plain_allowance, side_one_allowance;
  };
  // The distance plus the allowance of the group's side stays below the tolerance, whatever the
  // marks: the side flag picks the allowance at 3334, others the one at 3119.
  const Case cases[] = {
      {"plain walls", {}, 0, 0.0, 0.0, 1.0},
      {"one material side", {1}, 0, 0.5, -0.5, 1.0},
      {"side one uses its own allowance", {0, 2}, 1, 0.5, 1.0, -0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempPath src, dst;
    source.path.swap(src.path);
    out.path.swap(dst.path);
    records.clear();
    MakeSource(c.marked, c.side);
    const trOpInfo info = Record(c.plain_allowance, c.side_one_allowance);
    ASSERT_TRUE(BuildWallMaterialLoops(0, {group}, records, source.path, out.path, info, 0, c.distance, true));
    ASSERT_EQ(out.path.count(), 5);
    for (int32_t i = 1; i <= 4; ++i) {
      CFeature copied, original;
      ASSERT_TRUE(out.path.get(i, copied));
      ASSERT_TRUE(source.path.get(i, original));
      EXPECT_EQ(copied.u.std_feat.ref.slot, i);
      EXPECT_EQ(copied.start().x, original.start().x);
      EXPECT_EQ(copied.start().y, original.start().y);
    }
    ASSERT_EQ(records.size(), 2u);
    const trShape& r = *records[1];
    EXPECT_EQ(r.wall_class, 3);
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(r.last, 4);
    EXPECT_EQ(r.flag, 0);
    EXPECT_EQ(r.walk_group, 0);
    EXPECT_EQ(r.selection_index, 7);
    EXPECT_EQ(r.pass_record, 11);
    EXPECT_TRUE(r.nesting_parity == 0 || r.nesting_parity == 1);
    EXPECT_TRUE(r.centroid_valid);
    EXPECT_NEAR(r.centroid.x, 2.0, 1e-9);
    EXPECT_NEAR(r.centroid.y, 1.5, 1e-9);
  }
}

TEST_F(WallMaterialLoopsTest, RecordSideFollowsTheWalkingDirection) {
  // The rectangle runs counter-clockwise. With direction choice 0 and no spindle the walking
  // direction is counter-clockwise too, so the record keeps the group's side flag; choice 1
  // walks the other way and inverts it. A side-one group inverts the walking direction.
  struct Case {
    int32_t choice, side, expected;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{0, 1, 0}, Case{1, 1, 1}}) {
    TempPath src, dst;
    source.path.swap(src.path);
    out.path.swap(dst.path);
    records.clear();
    MakeSource({}, c.side);
    trOpInfo info = Record(0, 0);
    info.set(OpInfoField<int32_t>{3342}, c.choice);
    ASSERT_TRUE(BuildWallMaterialLoops(0, {group}, records, source.path, out.path, info, 0, 0.0, true));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]->nesting_parity, c.expected) << c.choice << " " << c.side;
  }
}

TEST_F(WallMaterialLoopsTest, BadGroupOrRecordFails) {
  MakeSource({1}, 0);
  const trOpInfo info = Record(0, 0);
  trLoopGroup empty;
  trLoopGroup dangling;
  dangling.loops = {5};
  EXPECT_FALSE(BuildWallMaterialLoops(1, {group}, records, source.path, out.path, info, 0, 0.0, true));
  EXPECT_FALSE(BuildWallMaterialLoops(0, {empty}, records, source.path, out.path, info, 0, 0.0, true));
  EXPECT_FALSE(BuildWallMaterialLoops(0, {dangling}, records, source.path, out.path, info, 0, 0.0, true));
  EXPECT_EQ(records.size(), 1u);
  EXPECT_EQ(out.path.count(), 1);
}

TEST_F(WallMaterialLoopsTest, BandsAroundWallRunsCoverTheWallDistance) {
  // Wall runs of the rectangle (0,0)-(4,3) at indices 1 to 4, with a wall distance of 1: the band
  // is the run swept by a disc of radius 1 (sharp corners), whichever side the offset starts on
  // (for a group of side flag 0 the side value is the inverse of the walking direction).
  struct Case {
    const char* name;
    RangePair run;
    int32_t s;
    double area;
  };
  const double pi = 3.14159265358979;
  const Case cases[] = {
      {"one side", {1, 1}, 0, 8 + pi},
      {"one side, other side value", {1, 1}, 1, 8 + pi},
      {"run wrapping over the range end", {4, 1}, 0, 14 + pi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempPath src, bands;
    source.path.swap(src.path);
    MakeSource({}, 0);
    std::vector<RangePair> ranges;
    ASSERT_TRUE(BuildWallBand(source.path, {1, 4}, c.run, 1.0, c.s, true, 0, c.s ? 0 : 1, bands.path, ranges));
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].first, 0);
    EXPECT_EQ(ranges[0].last, bands.path.count() - 1);
    EXPECT_NEAR(std::fabs(SignedArea(bands.path, ranges[0].first, ranges[0].last)), c.area, 0.02);
    // The caps are the generated arcs around the run's ends.
    int caps = 0;
    for (int32_t i = 0; i < bands.path.count(); ++i) {
      CFeature f;
      ASSERT_TRUE(bands.path.get(i, f));
      if (f.u.std_feat.ref.slot == -30) {
        ++caps;
        EXPECT_EQ(int32_t(f.type), kFeatCircle);
        EXPECT_EQ(f.u.std_feat.generated, 1);
      }
    }
    EXPECT_EQ(caps, 2);
  }
}

TEST_F(WallMaterialLoopsTest, BandOfARunOutsideItsLoopFails) {
  MakeSource({}, 0);
  TempPath bands;
  std::vector<RangePair> ranges;
  EXPECT_FALSE(BuildWallBand(source.path, {1, 4}, {0, 1}, 1.0, 0, true, 0, 1, bands.path, ranges));
  EXPECT_FALSE(BuildWallBand(source.path, {1, 4}, {2, 5}, 1.0, 0, true, 0, 1, bands.path, ranges));
  EXPECT_TRUE(ranges.empty());
  EXPECT_EQ(bands.path.count(), 0);
}

std::vector<CFeature> WithState(std::vector<CFeature> f, int32_t state) {
  for (CFeature& e : f) e.u.std_feat.state = state;
  return f;
}

TEST_F(WallMaterialLoopsTest, KeptLoopsMeetTheBoundaryOnlyOnMaterial) {
  // The boundary (0,0)-(4,3) with its right side (index 2) material; walking counter-clockwise.
  struct Case {
    const char* name;
    std::vector<CFeature> loop;
    int32_t g;
    bool kept;
  };
  const Case cases[] = {
      {"crosses the material side", RectLoop(1, 1, 5, 2, true), 0, true},
      {"crosses a wall", RectLoop(-1, 1, 2, 2, true), 0, false},
      {"crosses a wall and the material side", RectLoop(-1, 1, 5, 2, true), 0, false},
      {"inside, no crossing", RectLoop(1, 1, 2, 2, true), 0, true},
      {"against the walking direction", WithState(RectLoop(1, 1, 2, 2, false), 1), 0, false},
      {"against it, side-one group, live element", WithState(RectLoop(1, 1, 2, 2, false), 1), 1, true},
      {"against it, side-one group, only caps", WithState(RectLoop(1, 1, 2, 2, false), 3), 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempPath src, dst, loops;
    source.path.swap(src.path);
    out.path.swap(dst.path);
    records.clear();
    MakeSource({1}, c.g);
    const auto range = loops.append(c.loop);
    KeepMaterialLoops(loops.path, {{range.first, range.second}}, source.path, {1, 4}, c.g, 1, 0, group, records,
                      out.path);
    ASSERT_EQ(records.size(), c.kept ? 2u : 1u);
    EXPECT_EQ(out.path.count(), c.kept ? 5 : 1);
    if (!c.kept) continue;
    EXPECT_EQ(records[1]->wall_class, 3);
    EXPECT_EQ(records[1]->first, 1);
    EXPECT_EQ(records[1]->last, 4);
    EXPECT_EQ(records[1]->selection_index, 7);
  }
}

TEST_F(WallMaterialLoopsTest, MergingCrossingLoops) {
  struct Case {
    const char* name;
    std::vector<std::vector<CFeature>> loops;
    size_t count;
    double area;
  };
  const Case cases[] = {
      {"apart", {RectLoop(0, 0, 2, 2, true), RectLoop(3, 0, 5, 2, true)}, 2, 8},
      {"same orientation: united", {RectLoop(0, 0, 4, 2, true), RectLoop(2, 1, 6, 3, true)}, 1, 14},
      // Two loops lying against each other along part of a side cross nowhere, yet bound one
      // area: left apart, the pocket would leave material along the side they share.
      {"along a side: united", {RectLoop(0, 0, 2, 2, true), RectLoop(2, 0.5, 4, 1.5, true)}, 1, 6},
      {"three in a chain", {RectLoop(0, 0, 2, 2, true), RectLoop(4, 0, 6, 2, true), RectLoop(1, 1, 5, 1.5, true)}, 1, 9},
      {"other orientation: cut out of the one along the walk",
       {RectLoop(0, 0, 4, 2, true), RectLoop(2, -1, 3, 3, false)}, 2, 6},
      {"other orientation first in the list", {RectLoop(2, -1, 3, 3, false), RectLoop(0, 0, 4, 2, true)}, 2, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempPath loops;
    std::vector<RangePair> ranges;
    for (const auto& l : c.loops) {
      const auto r = loops.append(l);
      ranges.push_back({r.first, r.second});
    }
    MergeLoops(loops.path, ranges, 1);
    ASSERT_EQ(ranges.size(), c.count);
    double area = 0;
    for (const RangePair& r : ranges) area += std::fabs(SignedArea(loops.path, r.first, r.last));
    EXPECT_NEAR(area, c.area, 1e-6);
    EXPECT_EQ(ranges.back().last, loops.path.count() - 1);
  }
}

TEST_F(WallMaterialLoopsTest, StripLiesJustOutsideTheMaterialRun) {
  // The right side of the rectangle (0,0)-(4,3), going up, is material; the moved positions lie
  // inside (side value 1), so the strip reaches distance - h outside and a small offset inside.
  // h is the record's fraction itself without a tool, kept within [tolerance, distance - tolerance].
  struct Case {
    double fraction, outer_x, within;
  };
  const double small = PartUnitsInches() ? 0.005 : 0.127;
  for (const Case& c : {Case{0.25, 4.75, 1e-6}, Case{5.0, 4.0 + xAccuracy, 2e-4}, Case{0.0, 5.0 - xAccuracy, 1e-6}}) {
    SCOPED_TRACE(c.fraction);
    TempPath src, strips;
    source.path.swap(src.path);
    MakeSource({1}, 0);
    trOpInfo info = Record(0, 0);
    info.set(OpInfoField<double>{3350}, c.fraction);
    std::vector<RangePair> ranges;
    BuildMaterialStrips(source.path, {1, 4}, {{2, 2}}, 1.0, 1, true, 0, 0, info, 0, strips.path, ranges);
    ASSERT_EQ(ranges.size(), 1u);
    CBox3d box;
    ASSERT_TRUE(strips.path.bbox_2d(box, ranges[0].first, ranges[0].last));
    // (a strip thinner than the cleaner's tolerance may lose its outer sliver)
    EXPECT_NEAR(box.max.x, c.outer_x, c.within);
    EXPECT_NEAR(box.min.x, 4.0 - small, 1e-6);
    EXPECT_NEAR(box.min.y, 0.0, 1e-6);
    EXPECT_NEAR(box.max.y, 3.0, 1e-6);
    EXPECT_NEAR(std::fabs(SignedArea(strips.path, ranges[0].first, ranges[0].last)), 3.0 * (c.outer_x - 4.0 + small),
                3.0 * c.within);
  }
}

TEST_F(WallMaterialLoopsTest, StripFeaturesCrossBandsIntoOpenHits) {
  // Band: the square (0,0)-(2,2). Strip: the rectangle (1,0.5)-(3,1.5) crossing its right side.
  TempPath bands, strips;
  const auto band = bands.append(RectLoop(0, 0, 2, 2, true));
  std::vector<CFeature> strip = RectLoop(1, 0.5, 3, 1.5, true);
  strips.append({Line({9, 9, 0}, {9, 8, 0})});
  const auto range = strips.append(strip);
  std::vector<StripBandHit> hits;
  CollectStripBandHits(strips.path, {{range.first, range.second}}, bands.path, {{band.first, band.second}}, hits);
  ASSERT_EQ(hits.size(), 2u);
  const double expected[2][2] = {{2, 0.5}, {2, 1.5}};
  const int32_t strip_features[2] = {1, 3};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(hits[i].point[0], expected[i][0], 1e-9);
    EXPECT_NEAR(hits[i].point[1], expected[i][1], 1e-9);
    EXPECT_EQ(hits[i].strip_feature, strip_features[i]);
    EXPECT_EQ(hits[i].band_feature, 1);
    EXPECT_EQ(hits[i].band, 0);
    EXPECT_EQ(hits[i].strip, 0);
    EXPECT_EQ(hits[i].open, 1);
  }
  EXPECT_FALSE(HitsTouch(hits));
  hits[1].point[1] = 0.5 + 0.5 * xAccuracy;
  EXPECT_TRUE(HitsTouch(hits));

  // A connecting line of the strip takes no hit.
  CFeature top;
  ASSERT_TRUE(strips.path.get(3, top));
  top.u.std_feat.ref.slot = -40;
  top.u.std_feat.ref.type = 11;
  strips.path.put(3, top);
  CollectStripBandHits(strips.path, {{range.first, range.second}}, bands.path, {{band.first, band.second}}, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].strip_feature, 1);
}

}  // namespace

namespace {

// Features given the marker a build writes into the source reference (caps -30, connectors -40).
std::vector<CFeature> WithMarker(std::vector<CFeature> f, const std::vector<int>& which, int32_t marker) {
  for (int i : which) {
    f[size_t(i)].u.std_feat.ref.slot = marker;
    f[size_t(i)].u.std_feat.ref.type = 11;
  }
  return f;
}

TPt3d StartOf(CPath& p, int32_t i) {
  CFeature f;
  p.get(i, f);
  return f.start();
}

// Each feature of the range starts where the one before it ends, the first where the last ends.
void ExpectClosed(CPath& p, const RangePair& r) {
  CFeature f, g;
  for (int32_t i = r.first; i <= r.last; ++i) {
    ASSERT_TRUE(p.get(i, f));
    ASSERT_TRUE(p.get(i == r.last ? r.first : i + 1, g));
    EXPECT_NEAR(f.end().x, g.start().x, 1e-9) << i;
    EXPECT_NEAR(f.end().y, g.start().y, 1e-9) << i;
  }
}

double DistanceToSegment(const TPt3d& p, const TPt3d& a, const TPt3d& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

struct Walked {
  TempPath bands, strips, walked;
  std::vector<RangePair> band_ranges, strip_ranges, walked_ranges;
  std::vector<StripBandHit> hits;

  void Band(const std::vector<CFeature>& f) {
    const auto r = bands.append(f);
    band_ranges.push_back({r.first, r.second});
  }
  void Strip(const std::vector<CFeature>& f) {
    const auto r = strips.append(f);
    strip_ranges.push_back({r.first, r.second});
  }
  bool Walk() {
    CollectStripBandHits(strips.path, strip_ranges, bands.path, band_ranges, hits);
    return WalkStripsAndBands(strips.path, strip_ranges, bands.path, band_ranges, hits, 0, 1, true, walked.path,
                              walked_ranges);
  }
};

TEST_F(WallMaterialLoopsTest, WalkGoesFromHitToHitAlongStripAndBand) {
  // Band: the square (0,0)-(2,2). Strip: the rectangle (1,0.5)-(3,1.5) whose upright sides are
  // connectors, crossing the band's right side twice. Walking each loop in its own direction, equal
  // orientations trace the outline of both, opposite ones the part of the strip inside the band.
  // A band of plain wall offsets gives the same loop: following the wall from one hit meets the
  // other hit, so no wall stretch is added.
  struct Case {
    const char* name;
    bool band_ccw, strip_ccw;
    int32_t band_marker;
    double area;
  };
  const Case cases[] = {
      {"both counter-clockwise", true, true, -30, 5},     {"both clockwise", false, false, -30, -5},
      {"band ccw, strip cw", true, false, -30, -1},       {"band cw, strip ccw", false, true, -30, 1},
      {"plain band, both counter-clockwise", true, true, 0, 5}, {"plain band, band cw", false, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Walked w;
    w.Band(c.band_marker ? WithMarker(RectLoop(0, 0, 2, 2, c.band_ccw), {0, 1, 2, 3}, c.band_marker)
                         : RectLoop(0, 0, 2, 2, c.band_ccw));
    w.Strip(WithMarker(RectLoop(1, 0.5, 3, 1.5, c.strip_ccw), c.strip_ccw ? std::vector<int>{1, 3} : std::vector<int>{0, 2},
                       -40));
    ASSERT_TRUE(w.Walk());
    ASSERT_EQ(w.walked_ranges.size(), 1u);
    const RangePair r = w.walked_ranges[0];
    ExpectClosed(w.walked.path, r);
    EXPECT_NEAR(SignedArea(w.walked.path, r.first, r.last), c.area, 1e-9);
    for (const StripBandHit& h : w.hits) EXPECT_EQ(h.open, 0);
  }
}

TEST_F(WallMaterialLoopsTest, WalkStartsAtTheFirstHitAlongTheStrip) {
  // The strip's chain runs from (1,3) down to (1,1) and on to (3,1), but its range begins with the
  // second chain feature, so the hit on it, (2,1), comes first in the list. The walk starts at the
  // first hit after the connector: (1,2).
  Walked w;
  w.Band(WithMarker(RectLoop(0, 0, 2, 2, true), {0, 1, 2, 3}, -30));
  w.Strip(WithMarker({Line({1, 1, 0}, {3, 1, 0}), Line({3, 1, 0}, {3, 3, 0}), Line({3, 3, 0}, {1, 3, 0}),
                      Line({1, 3, 0}, {1, 1, 0})},
                     {1, 2}, -40));
  ASSERT_TRUE(w.Walk());
  ASSERT_EQ(w.hits.size(), 2u);
  EXPECT_NEAR(w.hits[0].point[0], 2, 1e-9);
  ASSERT_EQ(w.walked_ranges.size(), 1u);
  const TPt3d start = StartOf(w.walked.path, w.walked_ranges[0].first);
  EXPECT_NEAR(start.x, 1, 1e-9);
  EXPECT_NEAR(start.y, 2, 1e-9);
  ExpectClosed(w.walked.path, w.walked_ranges[0]);
}

TEST_F(WallMaterialLoopsTest, UncrossedBandsAndStripsWithoutConnectorsAreLoopsOfTheirOwn) {
  // Nothing crosses: the band is a loop as it is; a strip is one only when the merge left it
  // without connectors.
  struct Case {
    const char* name;
    bool connectors;
    std::vector<double> areas;
  };
  for (const Case& c : {Case{"strip with connectors", true, {4}}, Case{"strip without", false, {4, 2}}}) {
    SCOPED_TRACE(c.name);
    Walked w;
    w.Band(WithMarker(RectLoop(0, 0, 2, 2, true), {0, 1, 2, 3}, -30));
    std::vector<CFeature> strip = RectLoop(5, 0, 7, 1, true);
    w.Strip(c.connectors ? WithMarker(strip, {1, 3}, -40) : strip);
    ASSERT_TRUE(w.Walk());
    ASSERT_EQ(w.walked_ranges.size(), c.areas.size());
    for (size_t i = 0; i < c.areas.size(); ++i)
      EXPECT_NEAR(SignedArea(w.walked.path, w.walked_ranges[i].first, w.walked_ranges[i].last), c.areas[i], 1e-9);
  }
}

TEST_F(WallMaterialLoopsTest, WalkWithoutANextHitGivesUp) {
  // The strip's top side is a connector, so it crosses the band only once: from that hit there is
  // no next one along the strip.
  Walked w;
  w.Band(WithMarker(RectLoop(0, 0, 2, 2, true), {0, 1, 2, 3}, -30));
  w.Band(WithMarker(RectLoop(10, 0, 12, 2, true), {0, 1, 2, 3}, -30));
  w.Strip(WithMarker(RectLoop(1, 0.5, 3, 1.5, true), {1, 2, 3}, -40));
  const int32_t beeps = GetSysBeepCount();
  EXPECT_FALSE(w.Walk());
  EXPECT_TRUE(w.walked_ranges.empty());
  EXPECT_EQ(w.walked.path.count(), 0);
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
}

TEST_F(WallMaterialLoopsTest, FirstLoopKeepsTheWallDistanceAndReachesIntoTheMaterial) {
  // The rectangle (0,0)-(4,3), wall distance 1, h = 0.25 (the record's fraction without a tool):
  // beside the walls the loop stays 1 away; across a material side it runs 0.75 inside it, and where
  // it meets a wall it follows the wall's offset out to the material side and comes back on a
  // return 0.001 beside it, inside the loop. The boundary runs in the walking direction.
  struct Case {
    const char* name;
    bool ccw;
    int32_t choice;
    std::vector<int> marked;
    double min_x, min_y, max_x, max_y, area;
  };
  const double corner = 3 - 0.75 * std::sqrt(0.5);  // the chain's vertex is pulled in diagonally
  const Case cases[] = {
      {"top side material", true, 0, {2}, 1, 1, 3, 3, 2.5 + 2 * 0.75 * 0.001},
      {"top side material, walked clockwise", false, 1, {1}, 1, 1, 3, 3, -(2.5 + 2 * 0.75 * 0.001)},
      {"bottom and top material", true, 0, {0, 2}, 1, 0, 3, 3, 3.0 + 4 * 0.75 * 0.001},
      {"only the bottom a wall", true, 0, {1, 2, 3}, 0, 1, 4, corner, 4.1291},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempPath src, dst;
    source.path.swap(src.path);
    out.path.swap(dst.path);
    records.clear();
    source.append({Line({-1, 0, 0}, {0, 0, 0})});
    std::vector<CFeature> r = RectLoop(0, 0, 4, 3, c.ccw);
    for (int s : c.marked) r[size_t(s)].set_nibble(0, 1, true);
    source.append(r);
    records.push_back(ShapeOver({1, 4}, 0));
    group.loops = {0};
    trOpInfo info = Record(0, 0);
    info.set(OpInfoField<double>{3350}, 0.25);
    info.set(OpInfoField<int32_t>{3342}, c.choice);
    ASSERT_TRUE(BuildWallMaterialLoops(0, {group}, records, source.path, out.path, info, 0, 1.0, true));
    ASSERT_EQ(records.size(), 2u);
    const trShape& loop = *records[1];
    EXPECT_EQ(loop.wall_class, 3);
    EXPECT_EQ(loop.first, 0);
    EXPECT_EQ(loop.last, out.path.count() - 1);
    ExpectClosed(out.path, {loop.first, loop.last});
    EXPECT_NEAR(SignedArea(out.path, loop.first, loop.last), c.area, 2e-3);
    CBox3d box;
    ASSERT_TRUE(out.path.bbox_2d(box, loop.first, loop.last));
    EXPECT_NEAR(box.min.x, c.min_x, 1e-6);
    EXPECT_NEAR(box.min.y, c.min_y, 1e-6);
    EXPECT_NEAR(box.max.x, c.max_x, 1e-6);
    EXPECT_NEAR(box.max.y, c.max_y, 1e-4);
    // No point of the loop comes nearer a wall than the wall distance.
    for (int32_t i = loop.first; i <= loop.last; ++i) {
      const TPt3d p = StartOf(out.path, i);
      for (size_t s = 0; s < r.size(); ++s) {
        if (std::find(c.marked.begin(), c.marked.end(), int(s)) != c.marked.end()) continue;
        EXPECT_GE(DistanceToSegment(p, r[s].start(), r[s].end()), 1 - 1e-9) << i << " side " << s;
      }
    }
  }
}

TEST_F(WallMaterialLoopsTest, ArcMaterialSideMeetsTheWallOffset) {
  // A half disc of radius 2: the bottom line is a wall, the arc above it material. With distance
  // 0.5 and h = 0.25 the loop is the part of the disc of radius 1.75 above the wall's offset
  // y = 0.5; the wall stretches run out along y = 0.5 to the ends of the wall (x = +-2), and their
  // returns end on the arc.
  source.append({Line({-3, 0, 0}, {-2, 0, 0})});
  CFeature arc = Arc({0, 0, 0}, 2, 0, 180, 1);
  arc.set_nibble(0, 1, true);
  source.append({Line({-2, 0, 0}, {2, 0, 0}), arc});
  records.push_back(ShapeOver({1, 2}, 0));
  group.loops = {0};
  trOpInfo info = Record(0, 0);
  info.set(OpInfoField<double>{3350}, 0.25);
  ASSERT_TRUE(BuildWallMaterialLoops(0, {group}, records, source.path, out.path, info, 0, 0.5, true));
  ASSERT_EQ(records.size(), 2u);
  const RangePair r{records[1]->first, records[1]->last};
  EXPECT_EQ(r.first, 0);
  ExpectClosed(out.path, r);
  const double R = 1.75, d = 0.5, half_chord = std::sqrt(R * R - d * d);
  const double segment = R * R * std::acos(d / R) - d * half_chord;
  EXPECT_NEAR(SignedArea(out.path, r.first, r.last), segment + 2 * (2 - half_chord) * 0.001, 2e-3);
  CBox3d box;
  ASSERT_TRUE(out.path.bbox_2d(box, r.first, r.last));
  EXPECT_NEAR(box.min.x, -2, 1e-6);
  EXPECT_NEAR(box.max.x, 2, 1e-6);
  EXPECT_NEAR(box.min.y, 0.5, 1e-6);
  EXPECT_NEAR(box.max.y, R, 1e-3);
  for (int32_t i = r.first; i <= r.last; ++i) {
    const TPt3d p = StartOf(out.path, i);
    EXPECT_GE(p.y, 0.5 - 1e-9) << i;
    if (p.y > 0.5 + 0.01) EXPECT_NEAR(std::hypot(p.x, p.y), R, 1e-6) << i;
  }
}

}  // namespace
