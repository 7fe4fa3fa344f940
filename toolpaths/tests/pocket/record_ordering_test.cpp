// Island footprints and the links between overlapping records of consecutive batches, and the
// renumbering of a run's operations by shape stack.
#include "toolpaths/pocket/record_ordering.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/opcreate/process_geometry.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "toolpaths/pocket/offset_tables.h"
#include "toolpaths/pocket/pass_finishing.h"
#include "toolpaths/pocket/record_merging.h"
#include "toolpaths/tests/holes/holes_test_support.h"
#include "toolpaths/tests/pocket/engine_env.h"

namespace {

constexpr double kRadius = pockettest::PocketEngineEnv::kToolRadius;

// A square of half-size h around (cx, cy), as the closed outer shape of a new region at z 0.
std::shared_ptr<CPathRgn> Square(double cx, double cy, double h) {
  auto r = std::make_shared<CPathRgn>(1, 0.0);
  CBox3d box;
  box.max = {cx + h, cy + h, 0};
  box.min = {cx - h, cy - h, 0};
  r->add_box_shape(box, 0, true);
  return r;
}

class Footprints : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    env_ = std::make_unique<pockettest::PocketEngineEnv>();
  }
  void TearDown() override {
    env_.reset();
    ResetPathTables();
  }
  std::unique_ptr<pockettest::PocketEngineEnv> env_;
  static trEntryHole WithSlot(std::shared_ptr<CPathRgn> r) {
    trEntryHole h;
    h.regions[0] = std::move(r);
    h.ComputeFootprint(trOpInfo{}, 1);
    return h;
  }
};

// The footprint of a square is the square grown by the radius and shrunk back by half of it.
TEST_F(Footprints, AnOuterShapeGrowsByHalfTheRadius) {
  trEntryHole h = WithSlot(Square(0, 0, 5));
  ASSERT_TRUE(h.island);
  ASSERT_GT(h.island->shape_count(), 0);
  const CBox3d box = h.island->bbox();
  EXPECT_NEAR(box.max.x, 5 + kRadius / 2, 1e-6);
  EXPECT_NEAR(box.min.y, -5 - kRadius / 2, 1e-6);
}

// Without an outer shape in slot 0 (only an island) the footprint is empty, and the record takes
// part in no overlap.
TEST_F(Footprints, NoOuterShapeGivesAnEmptyFootprintThatLinksNothing) {
  auto island = std::make_shared<CPathRgn>(1, 0.0);
  CBox3d box;
  box.max = {2, 2, 0};
  box.min = {-2, -2, 0};
  island->add_box_shape(box, 0, false);
  trPassList list;
  list.push_back(WithSlot(island));
  list.push_back(WithSlot(Square(0, 0, 5)));
  ASSERT_TRUE(list[0].island);
  EXPECT_EQ(list[0].island->shape_count(), 0);
  LinkOverlappingPassRecords(list, 0, 1);
  EXPECT_TRUE(list[0].successors.empty());
  EXPECT_TRUE(list[1].predecessors.empty());
}

// Records of the earlier batch link to those of the later one whose footprints meet: across an
// overlap, across a touch within the tolerance, not across a gap.
TEST_F(Footprints, OverlappingFootprintsLinkEarlierToLater) {
  const XAccuracyScope part_units(UnitTolerance());  // as a part sets it
  struct Case {
    const char* what;
    double dx;
    bool linked;
  };
  const double reach = 2 * (5 + kRadius / 2);
  const Case cases[] = {
      {"overlap", 8, true},
      {"touch", reach + 0.5 * UnitTolerance(), true},
      {"gap", reach + 0.1, false},
  };
  for (const Case& c : cases) {
    trPassList list;
    list.push_back(WithSlot(Square(0, 0, 5)));
    list.back().top = -1;
    list.back().predecessors.insert({0.5, 7});
    list.push_back(WithSlot(Square(c.dx, 0, 5)));
    list.back().top = -2;
    LinkOverlappingPassRecords(list, 0, 1);
    EXPECT_DOUBLE_EQ(list[0].top, 0.5) << c.what;  // raised to its highest predecessor
    EXPECT_EQ(list[0].successors.size(), c.linked ? 1u : 0u) << c.what;
    ASSERT_EQ(list[1].predecessors.size(), c.linked ? 1u : 0u) << c.what;
    if (c.linked) {
      EXPECT_EQ(list[1].predecessors.begin()->index, 0);
      EXPECT_DOUBLE_EQ(list[1].predecessors.begin()->height, 0.5);
      EXPECT_EQ(list[0].successors.begin()->index, 1);
    }
  }
}

// Records that start on no stock shape go in nearest-start order from the top-left corner of their
// starts' box; the records before the first index stay where they are.
TEST(RecordOrder, PlainRecordsInNearestOrderFromTheCorner) {
  ResetPathTables();
  trPockShapes set;
  ASSERT_TRUE(set.open_path());
  trPassList list;
  const TPt3d starts[] = {{50, 50, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}, {12, 12, 0}};
  for (const TPt3d& p : starts) {
    trEntryHole r;
    r.start = p;
    list.push_back(r);
  }
  OrderPassRecordsWithStockGroups(list, 1, 0, set);
  const double xs[] = {50, 0, 0, 10, 12}, ys[] = {50, 10, 0, 0, 12};
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_DOUBLE_EQ(list[i].start.x, xs[i]) << i;
    EXPECT_DOUBLE_EQ(list[i].start.y, ys[i]) << i;
  }
  EXPECT_EQ(list[3].index, 3);
  set.clear();
  ResetPathTables();
}

// Footprints that meet only in full circles (a round island over a round island) do not link.
TEST_F(Footprints, AnOverlapOfFullCirclesLinksNothing) {
  const XAccuracyScope part_units(UnitTolerance());
  auto circles = [](double r) {
    auto region = std::make_shared<CPathRgn>(1, 0.0);
    region->ensure_path();
    for (int k = 0; k < 2; ++k) {
      CFeature f;
      f.set_type(kFeatCircle);
      f.init_attributes();
      f.set_start({r, 0, 0});
      f.set_end({r, 0, 0});
      f.u.std_feat.feat_type.acircle.radius = r;
      f.u.std_feat.feat_type.acircle.direction = 1;
      SetFeatureCentre(f, {0, 0, 0});
      region->path()->append(f);
    }
    region->add_range(true, true, 0, 1);
    return region;
  };
  trPassList list(2);
  list[0].island = circles(2);
  list[1].island = circles(2);
  LinkOverlappingPassRecords(list, 0, 1);
  EXPECT_TRUE(list[0].successors.empty());
  EXPECT_TRUE(list[1].predecessors.empty());
}

TEST(CutDepths, SelectDepthsBetweenKeepsTheOpenUpperAndTheToleratedLower) {
  const double t = xAccuracy;
  const std::vector<CutDepth> depths = {{0.0, 1}, {-1.0, 1}, {-1.5, 0}, {-2.0 - t / 2, 1}, {-3.0, 1}};
  std::vector<double> out;
  SelectDepthsBetween(depths, out, 0.0, -2.0);
  EXPECT_EQ(out, (std::vector<double>{-1.0, -2.0 - t / 2}));
}

// Repeat indices cycle through the period when the count is a multiple of it; otherwise the path
// is left as it was.
TEST(RepeatIndex, StampedOnlyWhenThePeriodDividesTheCount) {
  ResetPathTables();
  struct Case {
    int32_t count, period;
    bool stamped;
  };
  const Case cases[] = {{9, 3, true}, {10, 3, false}, {4, 1, true}, {4, 0, false}, {0, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count * 100 + c.period);
    CPath path;
    ASSERT_TRUE(path.open(2, -1));
    for (int32_t i = 0; i < c.count; ++i) {
      CFeature f;
      f.set_type(kFeatLine);
      f.init_attributes();
      f.set_start({double(i), 0, 0});
      f.set_end({double(i + 1), 0, 0});
      f.head[0] = 7;
      path.append(f);
    }
    EXPECT_EQ(StampRepeatIndex(path, c.period), c.stamped);
    CFeature f;
    for (int32_t i = 0; i < c.count; ++i) {
      ASSERT_TRUE(path.get(i, f));
      EXPECT_EQ(int(FeatureRepeatIndex(f)), c.stamped ? int(i % c.period) : 7) << i;
      EXPECT_EQ(f.start().x, double(i)) << i;
    }
    path.close();
  }
  ResetPathTables();
}

std::vector<std::pair<int32_t, int32_t>> gMoves;

class ShapeStacks : public holetest::HolePartTest {
 protected:
  void SetUp() override {
    HolePartTest::SetUp();
    OpServiceHooks hooks;
    hooks.callEventCallbacks = [](int32_t event, int32_t a, int32_t b, int32_t*) {
      if (event == 29) gMoves.push_back({a, b});
      return false;
    };
    SetOpServiceHooks(hooks);
    gMoves.clear();
    MakeProcess(1, MillInfo(2));
  }
  // One operation per group key, numbered 1, 2, ... in order; their records.
  trPassList Ops(const std::vector<int32_t>& groups) {
    trPassList list;
    for (int32_t g : groups) {
      const int16_t op = NewOpFromProcess(1, CProcGeoID{});
      EXPECT_GT(op, 0);
      trEntryHole r;
      r.group = g;
      r.op_slot = uint16_t(GetOpDataIndex(op));
      slots_.push_back(r.op_slot);
      list.push_back(r);
    }
    return list;
  }
  // The operation numbers of the slots in their original order.
  std::vector<int16_t> Numbers() const {
    std::vector<int16_t> out;
    for (uint16_t s : slots_) out.push_back(OpNumberOfSlot(s));
    return out;
  }
  std::vector<uint16_t> slots_;
};

TEST_F(ShapeStacks, OperationsAlreadyInGroupOrderStay) {
  trPassList list = Ops({1, 1, 2, 3});
  SequenceOpsByShapeStack(list);
  EXPECT_TRUE(gMoves.empty());
  EXPECT_EQ(Numbers(), (std::vector<int16_t>{1, 2, 3, 4}));
}

// Two operations that swap move three times, through number 0.
TEST_F(ShapeStacks, ATwoCycleMovesThreeTimesThroughZero) {
  trPassList list = Ops({2, 1});
  SequenceOpsByShapeStack(list);
  EXPECT_EQ(gMoves, (std::vector<std::pair<int32_t, int32_t>>{{2, 0}, {1, 2}, {0, 1}}));
  EXPECT_EQ(Numbers(), (std::vector<int16_t>{2, 1}));
}

// Groups 2, 1, 1 and a record without an operation: the group-1 operations come first in their
// former order; the record without an operation takes no part.
TEST_F(ShapeStacks, OperationsFollowTheirGroupKeys) {
  trPassList list = Ops({2, 1, 1});
  trEntryHole none;
  none.group = 0;
  list.push_back(none);
  SequenceOpsByShapeStack(list);
  EXPECT_EQ(Numbers(), (std::vector<int16_t>{3, 1, 2}));
}

}  // namespace

namespace {

// The walked regions of a group's records, grown by the tool radius, against candidate regions:
// a candidate within the radius takes the record, one beyond it does not, records of another
// group take part in nothing, and the loop's own turn does not matter (an island's ring turns
// against the region's outer loops and must still grow).
int CountNextShapeJumps(CPath& p) {
  int n = 0;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i)
    if (p.get(i, f) && f.type == kFeatCTool && f.u.ctool.code == NextShapeJmpStart) ++n;
  return n;
}

class PassOverlaps : public holetest::HolePartTest {
 protected:
  void SetUp() override {
    HolePartTest::SetUp();
    MakeProcess(1, MillInfo(2));
    env_ = std::make_unique<pockettest::PocketEngineEnv>();
  }
  void TearDown() override {
    env_.reset();
    HolePartTest::TearDown();
  }
  std::unique_ptr<pockettest::PocketEngineEnv> env_;
};

TEST_F(PassOverlaps, GrownWalkedRegionsMeetTheCandidatesWithinTheRadius) {
  for (const bool ccw : {true, false}) {
    SCOPED_TRACE(ccw);
    trPockShapes set;
    ASSERT_TRUE(set.open_path());
    trShape& s = AppendDefaultRegion(set.shapes);
    s.first = 0;
    for (const CFeature& f : graphfix::RectLoop(0, 0, 4, 4, ccw)) set.path.append(f);
    s.last = set.path.count() - 1;
    set.close_level();
    trPassList list(2);
    list[0].group = 7;
    list[0].level_regions = {0};
    list[1].group = 8;  // another group walking the same region
    list[1].level_regions = {0};
    // 0.5 right of the square (within the radius), 1.5 above it (beyond), and one around it.
    const std::vector<std::shared_ptr<CPathRgn>> candidates = {Square(5.5, 2, 1), Square(2, 7.5, 2),
                                                               Square(2, 2, 3)};
    std::map<int32_t, std::vector<int32_t>> overlaps;
    CollectPassOverlaps(set.path, 0, list, 7, {0, 1, 2}, candidates, 1, set, overlaps);
    const std::map<int32_t, std::vector<int32_t>> want = {{0, {0}}, {2, {0}}};
    EXPECT_EQ(overlaps, want);
    set.clear();
  }
}

// A group of two regions is split by where the records walked: the level's records by the
// regions of the level, the re-generated records by those of the trim set, each read from its own
// path. Here the two sets number their shapes differently; the level's record walked the square
// at (10..14, 0..4) and takes the group region there as its cut region.
TEST_F(PassOverlaps, TheLevelsRecordsAreSplitByTheLevelsOwnRegions) {
  const auto square = [](trPockShapes& set, double x0) {
    trShape& s = AppendDefaultRegion(set.shapes);
    s.first = set.path.count();
    for (const CFeature& f : graphfix::RectLoop(x0, 0, x0 + 4, 4, true)) set.path.append(f);
    s.last = set.path.count() - 1;
  };
  trPockShapes level, trim;
  ASSERT_TRUE(level.open_path());
  ASSERT_TRUE(trim.open_path());
  square(level, 20);  // shape 0, features 0..3
  square(level, 10);  // shape 1, features 4..7
  square(trim, 30);   // features 0..3
  square(trim, 0);    // features 4..7
  std::swap(trim.shapes[0], trim.shapes[1]);  // shape 0 is the square at 0, shape 1 the one at 30
  level.close_level();
  trim.close_level();
  trPassList a(1), b(1);
  a[0].group = b[0].group = 5;
  a[0].level_regions = {1};
  b[0].level_regions = {0};
  for (trEntryHole* r : {&a[0], &b[0]}) {
    ASSERT_TRUE(r->path.open(2, -1));
    for (const CFeature& f : graphfix::RectLoop(0, 0, 1, 1, true)) r->path.append(f);
  }
  const std::vector<std::shared_ptr<CPathRgn>> regions = {Square(2, 2, 2), Square(12, 2, 2)};
  RecordGroupMap groups = {{5, {0, 1}}}, a_map, b_map;
  GroupRecordsByKey(0, a, a_map);
  GroupRecordsByKey(0, b, b_map);
  MergeTrimPassRecords(0, a, b, level, trim, regions, groups, a_map, b_map, 1, trOpInfo{});
  ASSERT_EQ(a.size(), 1u);
  ASSERT_NE(a[0].regions[0], nullptr);
  const CBox3d& box = a[0].regions[0]->bbox();
  EXPECT_NEAR(box.min.x, 10, 1e-6);
  EXPECT_NEAR(box.max.x, 14, 1e-6);
  // The trim record walked the other region: it is not joined to this one.
  EXPECT_EQ(CountNextShapeJumps(a[0].path), 0);
  for (trEntryHole* r : {&a[0], &b[0]}) FreeLoopTreeNode(*r);
  level.clear();
  trim.clear();
}

}  // namespace

namespace {

// A holder of three entries whose ids name them (kind 2, profile index = entry number + 10).
class NumberedGeometry : public CProcGeo {
 public:
  int32_t count = 3;
  int32_t GetCount() const override { return count; }
  CProcGeoID& GetID(CProcGeoID& id, int32_t i) override {
    id.kind = 2;
    id.profile_index = i + 10;
    return id;
  }
};

// A region's process geometry id comes from the holder's entry of the region's number, and only
// when the holder has entries, the set has regions, the number is not negative and the region
// came from the selection (its selection index is not negative).
TEST(ProcGeoIDs, OnlyARegionFromTheSelectionAsksTheHolder) {
  trPockShapes set;
  ResetRegions(set.shapes, 3, true);
  set.shape(2).selection_index = -1;
  auto holder = std::make_shared<NumberedGeometry>();
  struct Case {
    int32_t region;
    int32_t count;
    bool has_id;
  } cases[] = {{1, 3, true}, {0, 3, true}, {2, 3, false}, {-1, 3, false}, {5, 3, false}, {1, 0, false}};
  for (const Case& c : cases) {
    holder->count = c.count;
    const CProcGeoID id = GetProcGeoID(holder, c.region, set);
    EXPECT_EQ(id.kind, c.has_id ? 2 : 0) << c.region << " " << c.count;
    if (c.has_id) EXPECT_EQ(id.profile_index, c.region + 10);
  }
  EXPECT_EQ(GetProcGeoID(nullptr, 1, set).kind, 0);
  trPockShapes empty;
  EXPECT_EQ(GetProcGeoID(holder, 1, empty).kind, 0);
}

}  // namespace
