// Contour geometry between toolpaths and region sets: open chains closed into strips, chains of
// a toolpath into regions by level, region sets compared, and level loop records linked and
// attached across levels.
#include <gtest/gtest.h>

#include "document/opcreate/proc_geo_sources.h"
#include "geometry/plane_geom.h"
#include "pathdata/regions/path_region_pending.h"
#include "toolpaths/contour/contour_regions.h"
#include "toolpaths/contour/level_groups.h"
#include "toolpaths/pocket/region_offset.h"
#include "pathdata/tests/readers_test_support.h"
#include "toolpaths/tests/contour/solid_contour_support.h"

using namespace solidtest;

namespace {

class ContourRegions : public SolidContourTest {
 protected:
  // The strip test ends in metric units, and the setting is not tied to the fixture, so inches are
  // restored for the tests that follow.
  void TearDown() override {
    SetPartUnits(true);
    SolidContourTest::TearDown();
  }
};

TEST_F(ContourRegions, AnOpenLineBecomesAClosedStripOfItsOwnLineAndThreeMarkedFeatures) {
  struct C {
    bool inches;
    double width;
  };
  // Both widths are the same physical size: 0.001 inch is 0.0254 mm. The op is made after the
  // units are switched, in each round.
  for (const C& c : {C{true, 0.001}, C{false, 0.0254}}) {
    SCOPED_TRACE(c.inches ? "inch" : "metric");
    SetPartUnits(c.inches);
    const int16_t op = MakeOp(SolidInfo());
    Temp chain;
    chain.p.append(LineF({0, 0, 0}, {10, 0, 0}));
    ASSERT_TRUE(CloseOpenChainAsStrip(chain.p, op));
    ASSERT_EQ(chain.p.count(), 4);
    CFeature f[4];
    for (int i = 0; i < 4; ++i) chain.p.get(i, f[i]);
    // The marks tell the added sides from the chain's own line. For a line from (0, 0) to (10, 0)
    // the added ones are the step across at x 10, the way back and the step across at x 0.
    EXPECT_FALSE(FeatureIsMarked(f[0]));
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(FeatureIsMarked(f[i])) << i;
    // The strip is closed and one width wide.
    EXPECT_NEAR(std::fabs(f[2].start().y), c.width, 1e-9);
    EXPECT_NEAR(f[2].start().x, 10, 1e-9);
    EXPECT_NEAR(f[2].end().x, 0, 1e-9);
    EXPECT_NEAR(f[3].end().x, 0, 1e-9);
    EXPECT_NEAR(f[3].end().y, 0, 1e-9);
    // A closed chain stays as it is.
    Temp closed;
    for (const CFeature& g : SquareFeatures(0, 0, 1, 0)) closed.p.append(g);
    // False here means that nothing was added, which the unchanged count of 4 confirms.
    EXPECT_FALSE(CloseOpenChainAsStrip(closed.p, op));
    EXPECT_EQ(closed.p.count(), 4);
  }
}

TEST_F(ContourRegions, ChainsGiveOneRegionPerLevelAndAReturnToALevelStartsANewRegion) {
  std::vector<CFeature> path;
  // Writes one chain as a toolpath has it: a square between the compensation codes, then a retract
  // up to Z 5 between its own markers. The retract is a move too, but it must not end up in a
  // shape or open a region at another level.
  auto chain = [&](double z, double x) {
    path.push_back(Marker(EndEntryCT));
    path.push_back(Marker(CRCOnCT));
    for (const CFeature& f : SquareFeatures(x, 0, 2, z)) path.push_back(f);
    path.push_back(Marker(CRCOffCT));
    path.push_back(Marker(RetractStartCT));
    path.push_back(LineF({x, 0, z}, {x, 0, 5}));  // the retract move
    path.push_back(Marker(RetractEndCT));
  };
  // The two chains at 0 share a region because nothing lies between them. The one at -1 ends that
  // region, so the last chain, though back at 0, opens a new one.
  chain(0, 0);
  chain(0, 5);
  chain(-1, 0);
  chain(0, 10);
  // A spring pass adds no shape.
  path.push_back(Marker(SpringStartCT));
  // This square follows the last chain at the same Z. If it were taken in, that region would have
  // two shapes instead of one.
  for (const CFeature& f : SquareFeatures(50, 0, 2, 0)) path.push_back(f);
  path.push_back(Marker(SpringEndCT));
  const int16_t op = MakeOp(SolidInfo());
  WriteOpPath(op, path);
  CRgnContainer* set = NewSet();
  OpPathToRegionSet(op, set);
  ASSERT_EQ(RgnContainerCount(set), 3);
  std::vector<std::pair<double, int32_t>> regions;
  for (auto& r : set->regions) regions.push_back({r->z(), r->shape_count()});
  // The set is ordered by level and not by time of cutting: the second region at 0 was cut after
  // the one at -1 but stands before it. Among equal heights the earlier one, with two shapes,
  // comes first.
  EXPECT_EQ(regions, (std::vector<std::pair<double, int32_t>>{{0, 2}, {0, 1}, {-1, 1}}));
  CloseRgnPath(&set);
}

TEST_F(ContourRegions, RegionSetsAreEqualOnlyWhenEveryShapeOfTheFirstIsMatched) {
  CRgnContainer* a = NewSet();
  CRgnContainer* same = NewSet();
  CRgnContainer* moved = NewSet();
  CRgnContainer* fewer = NewSet();
  AddRegion(a, 0, {SquareFeatures(0, 0, 2, 0), SquareFeatures(5, 0, 2, 0)});
  AddRegion(same, 0, {SquareFeatures(0, 0, 2, 0), SquareFeatures(5, 0, 2, 0)});
  // Same Z, same number of shapes, but the second shape is elsewhere: its match count is 0.
  AddRegion(moved, 0, {SquareFeatures(0, 0, 2, 0), SquareFeatures(6, 0, 2, 0)});
  AddRegion(fewer, 0, {SquareFeatures(0, 0, 2, 0)});
  EXPECT_TRUE(RegionSetsEqual(a, same));
  EXPECT_FALSE(RegionSetsEqual(a, moved));
  // Here the counts differ, two shapes against one, while in the moved set they agree and only the
  // position tells the sets apart.
  EXPECT_FALSE(RegionSetsEqual(a, fewer));
  // Two absent sets count as equal.
  EXPECT_TRUE(RegionSetsEqual(nullptr, nullptr));
  // CloseRgnPath takes the address of the pointer, hence the loop over addresses.
  for (CRgnContainer** s : {&a, &same, &moved, &fewer}) CloseRgnPath(s);
}

TEST_F(ContourRegions, LevelsAreListedAndTheFirstRegionReplicatedAtThem) {
  CRgnContainer* set = NewSet();
  AddRegion(set, 0, {SquareFeatures(0, 0, 2, 0)});
  AddRegion(set, -3, {SquareFeatures(9, 9, 1, -3)});
  // The given levels replace what the set held: afterwards neither 0 nor -3 is listed, and the
  // order is that of the argument.
  ReplicateRegionAtLevels({-1, -2, -5}, set);
  std::vector<double> zs;
  ListRegionZs(zs, set);
  EXPECT_EQ(zs, (std::vector<double>{-1, -2, -5}));
  for (auto& r : set->regions) {
    ASSERT_EQ(r->shape_count(), 1);
    CFeature f;
    r->path()->get(r->shapes()[0].first, f);
    // An x of 0 shows that the copy was made from the region at 0, since the square placed at (9,
    // 9) cannot start there. The next check shows that the features were moved in Z as well, not
    // just the region's own height.
    EXPECT_NEAR(f.start().x, 0, 1e-9);
    EXPECT_NEAR(f.start().z, r->z(), 1e-9);
  }
  CloseRgnPath(&set);
}

// An open record whose net and whole loop are the given closed loop.
LevelLoopRecord OpenRecord(const std::vector<TPt3d>& pts, double z) {
  std::vector<CFeature> loop;
  for (size_t i = 0; i < pts.size(); ++i) {
    // The modulo joins the last point back to the first, so the points are given without repeating
    // one.
    TPt3d a = pts[i], b = pts[(i + 1) % pts.size()];
    a.z = b.z = z;
    loop.push_back(LineF(a, b));
  }
  LevelLoopRecord r;
  // The record counts as open although its loop is closed. All three regions get the same loop, so
  // a result does not depend on which of them is read.
  r.closed = 0;
  for (CPathRgn* region : {&r.regionA, &r.regionB, &r.regionC}) {
    region->reset(1, z);
    region->begin_shape(true, true);
    for (const CFeature& f : loop) region->add(f);
    region->end_shape();
  }
  return r;
}

TEST_F(ContourRegions, ANewLoopOverlappingTwoPreviousLoopsButMeetingNeitherGoesToTheLaterOne) {
  LevelRecords previous;
  // This one lies far off at 50 to 52 and is the control that must get no child.
  previous.push_back(OpenRecord({{50, 50, 0}, {52, 50, 0}, {52, 52, 0}, {50, 52, 0}}, 0));
  // Two L-shaped loops whose boxes cover the new loop while their areas stay clear of it.
  previous.push_back(OpenRecord({{0, 0, 0}, {10, 0, 0}, {10, 2, 0}, {2, 2, 0}, {2, 10, 0}, {0, 10, 0}}, 0));
  previous.push_back(OpenRecord({{12, 12, 0}, {3, 12, 0}, {3, 10, 0}, {10, 10, 0}, {10, 3, 0}, {12, 3, 0}}, 0));
  LevelRecords fresh;
  // The new square covers 5 to 7 both ways. The first L has arms 2 wide along x 0 and y 0 within a
  // box of 0 to 10; the second has arms from 10 to 12 within a box of 3 to 12. Both boxes hold the
  // square, yet neither area touches it.
  fresh.push_back(OpenRecord({{5, 5, -1}, {7, 5, -1}, {7, 7, -1}, {5, 7, -1}}, -1));
  // The overlap test answers true for boxes alone. These checks come first because without two
  // candidates the result below would say nothing about which of them wins.
  ASSERT_TRUE(LevelRecordsOverlap(previous[1], fresh[0]));
  ASSERT_TRUE(LevelRecordsOverlap(previous[2], fresh[0]));
  ASSERT_FALSE(LevelRecordsOverlap(previous[0], fresh[0]));
  AttachLevelLoops(1, previous, fresh);
  EXPECT_EQ(previous[0].children.size(), 0u);
  EXPECT_EQ(previous[1].children.size(), 0u);
  EXPECT_EQ(previous[2].children.size(), 1u);
}

TEST_F(ContourRegions, LinksJoinOverlappingRecordsOfOneClassificationAcrossLevels) {
  LevelRecords previous, fresh;
  previous.push_back(OpenRecord({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, 0));
  previous.push_back(OpenRecord({{20, 0, 0}, {24, 0, 0}, {24, 4, 0}, {20, 4, 0}}, 0));
  // This square spans 1 to 5 and meets the first previous one, 0 to 4, in the part from 1 to 4.
  fresh.push_back(OpenRecord({{1, 1, -1}, {5, 1, -1}, {5, 5, -1}, {1, 5, -1}}, -1));
  // Clockwise: another classification, never linked to the counter-clockwise ones.
  fresh.push_back(OpenRecord({{21, 1, -1}, {21, 5, -1}, {25, 5, -1}, {25, 1, -1}}, -1));
  LinkLevelLoops(1, 10, previous, fresh);
  // Records are numbered from the given 10, the previous level first: 10 and 11, then 12 and 13
  // for the fresh ones. Each side of a link stores the other's number, so 12 stands here and 10
  // there.
  EXPECT_EQ(previous[0].links, (std::vector<int32_t>{12}));
  EXPECT_EQ(fresh[0].links, (std::vector<int32_t>{10}));
  // The second pair also overlaps, from 21 to 24 in x, so the opposite turning sense is what keeps
  // these lists empty.
  EXPECT_TRUE(previous[1].links.empty());
  EXPECT_TRUE(fresh[1].links.empty());
}

class LevelGroups : public SolidContourTest {
 protected:
  void SetUp() override {
    SolidContourTest::SetUp();
    InstallRegionEngineHooks();
  }
  void TearDown() override {
    // The hooks are shared by the whole program, so what SetUp installed is taken out before the
    // base class is torn down.
    RegionEngineHooks::Get().offsetRegion = nullptr;
    RegionEngineHooks::Get().cleanLoopPath = nullptr;
    SolidContourTest::TearDown();
  }
  // The Z levels of the motion in op's toolpath, from the top down.
  static std::vector<double> Levels(int16_t op) {
    std::vector<double> zs;
    for (const CFeature& f : OpPath(op))
      if (IsReaderMotion(f) && (zs.empty() || std::fabs(zs.back() - f.start().z) > 1e-9)) zs.push_back(f.start().z);
    return zs;
  }
};

TEST_F(LevelGroups, AnUnflaggedLevelTakesTheFlaggedLevelsMetSinceThePreviousOne) {
  // F1, U1, F2, F3, U2 from the top, each level's loop elsewhere so that no two link.
  const std::vector<double> levels = {-1, -2, -3, -4, -5};
  // An unflagged level closes a group: -1 is flagged and waits, -2 takes it, then -3 and -4 wait
  // until -5 takes both. That makes two ops out of five levels.
  const std::vector<bool> flags = {true, false, true, true, false};
  CRgnContainer* p = NewSet();
  for (size_t i = 0; i < levels.size(); ++i) AddRegion(p, levels[i], {SquareFeatures(100.0 * double(i), 0, 2, levels[i])});
  trOpInfo info = SolidInfo();
  info.set(OC::kOpPerChain, uint8_t(1));
  MakeProcess(1, info);
  ContourRegionSets sets;
  std::vector<int16_t> slots, ops;
  ASSERT_EQ(CreateLevelContourOps(1, p, nullptr, sets, levels, flags, slots), 0);
  OpSlotsToOpList(slots, ops);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(Levels(ops[0]), (std::vector<double>{-1, -2}));
  EXPECT_EQ(Levels(ops[1]), (std::vector<double>{-3, -4, -5}));
  CloseRgnPath(&p);
}

TEST_F(LevelGroups, NothingToWorkOnOrFlagsThatDoNotMatchTheLevelsGive5265) {
  MakeProcess(1, SolidInfo());
  ContourRegionSets sets;
  std::vector<int16_t> slots;
  EXPECT_EQ(CreateLevelContourOps(1, nullptr, nullptr, sets, {-1}, {true}, slots), -5265);
  CRgnContainer* p = NewSet();
  AddRegion(p, -1, {SquareFeatures(0, 0, 2, -1)});
  // Two levels come with a single flag, so the lists cannot be paired and the call gives the same
  // code as a missing set. In both cases no slot is added.
  EXPECT_EQ(CreateLevelContourOps(1, p, nullptr, sets, {-1, -2}, {true}, slots), -5265);
  EXPECT_TRUE(slots.empty());
  CloseRgnPath(&p);
}

TEST_F(LevelGroups, ALoopWithoutCheckEdgesIsOneClosedRecordPerShapeAndAnOpenPieceKeepsItsWholeLoop) {
  trOpInfo info = SolidInfo();
  CPathRgn level(1, 0);
  for (const auto& s : {SquareFeatures(0, 0, 4, 0), SquareFeatures(10, 0, 4, 0)}) {
    level.begin_shape(true, true);
    for (const CFeature& f : s) level.add(f);
    level.end_shape();
  }
  LevelRecords out;
  BuildLevelLoopRecords(level, info, 3, nullptr, nullptr, out);
  ASSERT_EQ(out.size(), 2u);
  for (LevelLoopRecord& r : out) EXPECT_EQ(r.closed, 1);
  // A check edge on one side cuts the loop open; the record still holds the whole loop as B.
  std::vector<CFeature> edged = SquareFeatures(0, 0, 4, 0);
  edged[2].set_nibble(0, 4, false);
  CPathRgn cut(1, 0);
  cut.begin_shape(true, true);
  for (const CFeature& f : edged) cut.add(f);
  cut.end_shape();
  LevelRecords pieces;
  BuildLevelLoopRecords(cut, info, 3, nullptr, nullptr, pieces);
  // With the third side taken out, the other three still form one piece, because the fourth side
  // runs on into the first across the loop's start.
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].closed, 0);
  const CPathShape& b = pieces[0].regionB.shapes()[0];
  // The last index is inclusive, hence the plus one: four sides in the whole loop, three in the
  // net piece.
  EXPECT_EQ(b.last - b.first + 1, 4);
  const CPathShape& c = pieces[0].regionC.shapes()[0];
  EXPECT_EQ(c.last - c.first + 1, 3);
}

TEST_F(LevelGroups, ANetThatWouldTurnBackAtAFlaggedArcFollowsTheBoundaryInstead) {
  CRgnContainer* m = NewSet();
  // The boundary is the rectangle from -3 to 5 in x and 0 to 2 in y. The level's loop shares its
  // right part but ends on the left in an arc between (0, 0) and (0, 2).
  AddRegion(m, 0, {{LineF({-3, 0, 0}, {-3, 2, 0}), LineF({-3, 2, 0}, {5, 2, 0}), LineF({5, 2, 0}, {5, 0, 0}),
                    LineF({5, 0, 0}, {-3, 0, 0})}}, 0);
  // The arc has radius 1 about (-3, 1), so it runs from (-3, 0) to (-3, 2), the two left corners
  // of the boundary.
  CFeature v = readtest::Arc({-3, 1, 0}, 1, -90, 90, 1);
  v.u.std_feat.generated = 1;
  CRgnContainer* set1 = NewSet();
  AddRegion(set1, 0, {{v}});
  // The same arc three units further right. It closes the level's loop, and its changed nibble
  // keeps it out of the net, as the three remaining features below show.
  CFeature a = readtest::Arc({0, 1, 0}, 1, -90, 90, 1);
  a.set_nibble(0, 1, false);
  a.u.std_feat.ref.slot = 0;
  CFeature b = LineF({0, 2, 0}, {5, 2, 0}), c = LineF({5, 2, 0}, {5, 0, 0}), d = LineF({5, 0, 0}, {0, 0, 0});
  b.u.std_feat.ref.slot = 1;
  c.u.std_feat.ref.slot = 2;
  d.u.std_feat.ref.slot = 3;
  CPathRgn level(1, 0);
  level.begin_shape(true, true);
  for (const CFeature& f : {a, b, c, d}) level.add(f);
  level.end_shape();
  // Level and boundary are the same in both rounds, so the difference in the net comes from the
  // flagged set alone.
  for (bool withSet1 : {true, false}) {
    SCOPED_TRACE(withSet1 ? "with the flagged levels" : "without them");
    LevelRecords out;
    BuildLevelLoopRecords(level, SolidInfo(), 3, m, withSet1 ? set1 : nullptr, out);
    ASSERT_EQ(out.size(), 1u);
    CPathRgn& net = out[0].regionC;
    const CPathShape& s = net.shapes()[0];
    CFeature first, last;
    net.path()->get(s.first, first);
    net.path()->get(s.last, last);
    // Without the set the net is the three lines from (0, 2) round to (0, 0). With it both ends
    // move out to x -3, where the flagged arc stands, and the net has two features more.
    EXPECT_NEAR(first.start().x, withSet1 ? -3 : 0, 1e-6);
    EXPECT_NEAR(last.end().x, withSet1 ? -3 : 0, 1e-6);
    EXPECT_EQ(s.last - s.first + 1, withSet1 ? 5 : 3);
  }
  CloseRgnPath(&m);
  CloseRgnPath(&set1);
}

}  // namespace
