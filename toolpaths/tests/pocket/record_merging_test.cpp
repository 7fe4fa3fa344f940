// Fewer, longer pass records: identical passes paired one to one down the levels, records of one
// region merged, chains of identical records folded into their head with the retracts rebuilt at
// the chain's clearance, and later records appended to the operations of earlier ones.
#include "toolpaths/pocket/record_merging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "document/op_info.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/path_utils.h"
#include "toolpaths/tests/pocket/feature_makers.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/pocket/pass_finishing.h"

namespace {

using pockettest::CodeFeature;
using pockettest::MoveFeature;

CFeature Move(int32_t type, TPt3d a, TPt3d b) { return MoveFeature(type, a, b); }
CFeature Code(int32_t code) { return CodeFeature(code); }

// A pass of lines through the points, at height z.
std::vector<CFeature> Pass(std::vector<std::pair<double, double>> pts, double z, int32_t type = kFeatLine) {
  std::vector<CFeature> out;
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    out.push_back(Move(type, {pts[i].first, pts[i].second, z}, {pts[i + 1].first, pts[i + 1].second, z}));
  return out;
}

trEntryHole Record(int32_t index, const std::vector<CFeature>& features) {
  trEntryHole r;
  r.index = index;
  EXPECT_TRUE(r.path.open(2, -1));
  for (const CFeature& f : features) r.path.append(f);
  return r;
}

int CountCode(CPath& p, int32_t code) {
  int n = 0;
  for (const CFeature& f : ReadElements(p)) n += f.type == kFeatCTool && f.u.ctool.code == code ? 1 : 0;
  return n;
}

int CountMotion(CPath& p) {
  int n = 0;
  for (const CFeature& f : ReadElements(p)) n += IsPathMotionType(f.type) ? 1 : 0;
  return n;
}

void Link(trPassList& list, int32_t upper, int32_t lower) {
  list[size_t(upper)].successors.insert({0.0, lower});
  list[size_t(lower)].predecessors.insert({0.0, upper});
}

class RecordMerging : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    saved_ = GetRetractSettings();
  }
  void TearDown() override {
    SetRetractSettings(saved_);
    ResetPathTables();
  }
  RetractSettings saved_;
};

const std::vector<std::pair<double, double>> kSquare = {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}};

TEST_F(RecordMerging, IdenticalPassesIgnoreZButTellTypesAndPointsApart) {
  struct Case {
    const char* what;
    std::vector<CFeature> other;
    bool identical;
  };
  std::vector<CFeature> rapid_swapped = Pass(kSquare, 0);
  rapid_swapped[2].set_type(kFeatRapid);
  std::vector<CFeature> moved = Pass(kSquare, 0);
  moved[1].set_end({4, 3.01, 0});
  std::vector<CFeature> with_code = Pass(kSquare, -2);
  with_code.insert(with_code.begin(), Code(CRCOnCT));
  std::vector<CFeature> base_code = Pass(kSquare, 0);
  base_code.insert(base_code.begin(), Code(CRCOffCT));
  const Case cases[] = {
      {"only Z differs", Pass(kSquare, -1.5), true},
      {"a line became a rapid", rapid_swapped, false},
      {"one end moved in Y", moved, false},
      {"one feature fewer", Pass({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, 0), false},
  };
  for (const Case& c : cases) {
    trPassList list;
    list.push_back(Record(0, Pass(kSquare, 0)));
    list.push_back(Record(1, c.other));
    EXPECT_EQ(IdenticalPassPaths(list, 0, 1), c.identical) << c.what;
  }
  // Control codes are compared by type only: two different codes at the same place agree.
  trPassList list;
  list.push_back(Record(0, base_code));
  list.push_back(Record(1, with_code));
  EXPECT_TRUE(IdenticalPassPaths(list, 0, 1));
}

// Record 0 has two successors below it: 1 differs, 2 repeats its passes; 2 also hangs under 3.
// The pair 0-2 is made one to one and the other links are dropped.
TEST_F(RecordMerging, IdenticalSuccessorIsPairedOneToOne) {
  trPassList list;
  list.push_back(Record(0, Pass(kSquare, 0)));
  list.push_back(Record(1, Pass({{0, 0}, {2, 0}}, -1)));
  list.push_back(Record(2, Pass(kSquare, -1)));
  list.push_back(Record(3, Pass({{5, 5}, {6, 6}}, 0)));
  list[0].successors.insert({-1.0, 1});
  list[0].successors.insert({-1.0, 2});
  list[1].predecessors.insert({0.0, 0});
  list[2].predecessors.insert({0.0, 3});
  list[2].predecessors.insert({0.0, 0});
  list[3].successors.insert({-1.0, 2});
  PairIdenticalLevelRecords(list);
  ASSERT_EQ(list[0].successors.size(), 1u);
  EXPECT_EQ(list[0].successors.begin()->index, 2);
  ASSERT_EQ(list[2].predecessors.size(), 1u);
  EXPECT_EQ(list[2].predecessors.begin()->index, 0);
  // A record whose only successor differs keeps its link.
  EXPECT_EQ(list[3].successors.size(), 1u);
}

// Three records of region 5, one of region 7, and two pieces split from region 1: the records of
// one region merge into the first in list order with one jump per join, and the pieces merge
// under their split source.
TEST_F(RecordMerging, RecordsOfOneRegionOrOfPiecesOfOneRegionMerge) {
  trPockShapes set;
  ASSERT_TRUE(set.open_path());
  for (int k = 0; k < 4; ++k) AppendDefaultRegion(set.shapes);
  set.shape(2).piece = set.shape(3).piece = 1;
  set.shape(2).split_source = set.shape(3).split_source = 1;
  trPassList list;
  const int32_t regions[] = {5, 2, 5, 7, 3, 5};
  for (int32_t i = 0; i < 6; ++i) {
    list.push_back(Record(i, Pass({{double(i), 0}, {double(i), 1}}, 0)));
    list.back().region = regions[i];
  }
  trOpInfo info{};
  MergeRecordsPerRegion(set, info, list);
  ASSERT_EQ(list.size(), 3u);
  // Kept in list order: the first record of region 5, the first piece, region 7.
  EXPECT_EQ(list[0].region, 5);
  EXPECT_EQ(list[1].region, 1);
  EXPECT_EQ(list[2].region, 7);
  EXPECT_EQ(CountCode(list[0].path, NextShapeJmpStart), 2);
  EXPECT_EQ(CountCode(list[1].path, NextShapeJmpStart), 1);
  EXPECT_EQ(CountCode(list[2].path, NextShapeJmpStart), 0);
  // The passes of records 2 and 5 follow record 0's own, in list order.
  std::vector<double> xs;
  for (const CFeature& f : ReadElements(list[0].path))
    if (f.type == kFeatLine && f.start().y == 0 && f.end().y == 1) xs.push_back(f.start().x);
  EXPECT_EQ(xs, (std::vector<double>{0, 2, 5}));
  set.clear();
}

// Links between levels follow the merge: two records of region 5 over two of region 6 and one of
// region 7, linked wherever they overlap. The survivors take over the merged records' links once
// each, and after the compaction every link and every record's own index names the records at
// their new places; a link to a removed record is gone.
TEST_F(RecordMerging, LinksBetweenLevelsFollowTheMergedRecords) {
  trPockShapes set;
  ASSERT_TRUE(set.open_path());
  trPassList list;
  const int32_t regions[] = {5, 5, 6, 6, 7, 8};
  for (int32_t i = 0; i < 6; ++i) {
    list.push_back(Record(i, Pass({{double(i), 0}, {double(i), 1}}, i < 2 ? 0 : -1)));
    list.back().region = regions[i];
  }
  list[5].done = 1;  // handled before the merge
  Link(list, 0, 2);
  Link(list, 0, 3);
  Link(list, 1, 2);
  Link(list, 1, 3);
  Link(list, 1, 4);
  Link(list, 1, 5);
  trOpInfo info{};
  MergeRecordsPerRegion(set, info, list);
  ASSERT_EQ(list.size(), 3u);
  auto indices = [](const trEntrySet& links) {
    std::vector<int32_t> out;
    for (const trEntryNode& e : links) out.push_back(e.index);
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(list[0].region, 5);
  EXPECT_EQ(list[1].region, 6);
  EXPECT_EQ(list[2].region, 7);
  EXPECT_EQ(indices(list[0].successors), (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(list[0].predecessors.empty());
  EXPECT_EQ(indices(list[1].predecessors), (std::vector<int32_t>{0}));
  EXPECT_EQ(indices(list[2].predecessors), (std::vector<int32_t>{0}));
  EXPECT_TRUE(list[1].successors.empty());
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(list[size_t(i)].index, i);
  set.clear();
}

// A record already chained or merged elsewhere (marked done) takes no passes: the first live
// record of its region does, and the marked one is removed with nothing of the others in it.
TEST_F(RecordMerging, AMarkedRecordTakesNoPassesOfItsRegion) {
  trPockShapes set;
  ASSERT_TRUE(set.open_path());
  trPassList list;
  for (int32_t i = 0; i < 3; ++i) {
    list.push_back(Record(i, Pass({{double(i), 0}, {double(i), 1}}, 0)));
    list.back().region = 5;
  }
  list[0].done = 1;
  trOpInfo info{};
  MergeRecordsPerRegion(set, info, list);
  ASSERT_EQ(list.size(), 1u);
  std::vector<double> xs;
  for (const CFeature& f : ReadElements(list[0].path))
    if (f.type == kFeatLine && f.start().y == 0 && f.end().y == 1) xs.push_back(f.start().x);
  EXPECT_EQ(xs, (std::vector<double>{1, 2}));
  set.clear();
}

// A chain of three identical records, each one level lower: the head counts three depth cuts,
// the others are marked, the retract inside the head is rebuilt at the clearance the chain's own
// heights give, the control code after the retract stays and the program's clearance is kept.
TEST_F(RecordMerging, AChainOfThreeFoldsIntoItsHeadAndRebuildsTheRetract) {
  SetClearanceZ(2.5);
  SetRetractHeights(0.1, 0);
  trPassList list;
  for (int32_t i = 0; i < 3; ++i) {
    const double z = -1.0 * i;
    std::vector<CFeature> f = Pass({{0, 0}, {4, 0}}, z);
    // An old retract block: up, across, down, then a code before the next cut.
    f.push_back(Code(RetractStartCT));
    f.push_back(Move(kFeatRapid, {4, 0, z}, {4, 0, 9}));
    f.push_back(Move(kFeatRapid, {4, 0, 9}, {4, 3, 9}));
    f.push_back(Move(kFeatRapid, {4, 3, 9}, {4, 3, z}));
    f.push_back(Code(RetractEndCT));
    f.push_back(Code(CRCOnCT));
    f.push_back(Move(kFeatLine, {4, 3, z}, {0, 3, z}));
    list.push_back(Record(i, f));
    list.back().depth_cuts = 1;
    list.back().clearance = 1.0;
    list.back().regions[0] = std::make_shared<CPathRgn>(0, z);
    list.back().regions[1] = std::make_shared<CPathRgn>(0, z - 0.5);
  }
  Link(list, 0, 1);
  Link(list, 1, 2);
  const auto tail_region = list[2].regions[0];
  ChainLevelRecords(list);
  EXPECT_EQ(list[0].depth_cuts, 3);
  EXPECT_EQ(list[0].done, 0);
  EXPECT_EQ(list[1].done, 1);
  EXPECT_EQ(list[2].done, 1);
  // c = head z + head clearance - tail z.
  EXPECT_DOUBLE_EQ(list[0].clearance, 0 + 1.0 + 2.0);
  EXPECT_DOUBLE_EQ(GetClearanceZ(), 2.5);
  // The region slots of head and tail are exchanged.
  EXPECT_EQ(list[0].regions[0], tail_region);
  EXPECT_DOUBLE_EQ(list[0].regions[1]->z(), -2.5);
  const std::vector<CFeature> out = ReadElements(list[0].path);
  double top = -1e9;
  bool old_rapid = false;
  for (const CFeature& f : out) {
    if (!IsPathMotionType(f.type)) continue;
    top = std::max({top, f.start().z, f.end().z});
    old_rapid |= f.end().z == 9;
  }
  EXPECT_FALSE(old_rapid);
  EXPECT_NEAR(top, 3.0, 1e-9);  // the new retract climbs to the chain's clearance
  EXPECT_EQ(CountCode(list[0].path, CRCOnCT), 1);
  // The link ends where the next cut starts and the code follows it.
  int32_t code_at = -1;
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i].type == kFeatCTool && out[i].u.ctool.code == CRCOnCT) code_at = int32_t(i);
  ASSERT_GT(code_at, 0);
  TPt3d last_before{};
  for (int32_t i = code_at - 1; i >= 0; --i)
    if (IsPathMotionType(out[size_t(i)].type)) {
      last_before = out[size_t(i)].end();
      break;
    }
  EXPECT_NEAR(last_before.x, 4, 1e-9);
  EXPECT_NEAR(last_before.y, 3, 1e-9);
}

// A successor whose passes differ ends the chain: the head keeps its count and its link is cut.
TEST_F(RecordMerging, ASuccessorThatDiffersEndsTheChain) {
  trPassList list;
  list.push_back(Record(0, Pass(kSquare, 0)));
  list.push_back(Record(1, Pass({{0, 0}, {1, 0}}, -1)));
  list[0].depth_cuts = 1;
  Link(list, 0, 1);
  ChainLevelRecords(list);
  EXPECT_EQ(list[0].depth_cuts, 1);
  EXPECT_TRUE(list[0].successors.empty());
  EXPECT_EQ(list[1].done, 0);
}

// New records of a later level go to the operations of the earlier ones: with merge all to the
// first earlier record with a path, without it by group key; a new record no earlier one takes
// keeps its own passes and is handed back for an operation of its own.
TEST_F(RecordMerging, LaterRecordsJoinEarlierOperationsOrAreHandedBack) {
  struct Case {
    bool merge;
    std::vector<int32_t> into;  // for each new record: the earlier record whose path it joined, -1 none
    std::vector<int32_t> unplaced;
  };
  const Case cases[] = {{true, {0, 0, 0}, {}}, {false, {0, 1, -1}, {4}}};
  for (const Case& c : cases) {
    trPassList list;
    const int32_t groups[] = {1, 2, 1, 2, 3};
    for (int32_t i = 0; i < 5; ++i) {
      list.push_back(Record(i, Pass({{double(i), 0}, {double(i), 1}}, i < 2 ? 0 : -1)));
      list.back().group = groups[i];
      list.back().op_slot = i < 2 ? uint16_t(10 + i) : 0xFFFF;
    }
    const CPath first_own = list[4].path;
    std::vector<int32_t> unplaced;
    AppendLevelRecordsToOps(c.merge, 0, 0, 2, list, unplaced);
    EXPECT_EQ(unplaced, c.unplaced) << c.merge;
    for (int32_t d = 2; d < 5; ++d) {
      const int32_t into = c.into[size_t(d - 2)];
      if (into < 0) {
        EXPECT_EQ(list[size_t(d)].op_slot, 0xFFFF);
        EXPECT_EQ(CountMotion(list[size_t(d)].path), 1);  // its own pass is kept
        continue;
      }
      EXPECT_EQ(list[size_t(d)].op_slot, 10 + into) << c.merge << " " << d;
      EXPECT_EQ(list[size_t(d)].path.count(), list[size_t(into)].path.count());
    }
    int32_t expected_jumps[2] = {0, 0};
    for (int32_t into : c.into)
      if (into >= 0) ++expected_jumps[into];
    for (int32_t t = 0; t < 2; ++t) {
      const int32_t jumps = CountCode(list[size_t(t)].path, NextShapeJmpStart) +
                            CountCode(list[size_t(t)].path, NextLevJmpStart);
      EXPECT_EQ(jumps, expected_jumps[t]) << c.merge << " " << t;
    }
  }
}

// A group with one region: the level's records of the group merge into the first, the records
// built on the re-generated regions follow, and the survivor takes a copy of the group's region.
// A group without records in the level's list is left out.
TEST_F(RecordMerging, TrimRecordsJoinTheLevelsRecordsOfTheirGroup) {
  trPockShapes trim;
  ASSERT_TRUE(trim.open_path());
  trPassList a, b;
  a.push_back(Record(0, Pass({{0, 0}, {0, 1}}, 0)));
  a.push_back(Record(1, Pass({{5, 0}, {5, 1}}, 0)));
  a.push_back(Record(2, Pass({{1, 0}, {1, 1}}, 0)));
  a[0].group = a[2].group = 5;
  a[1].group = 6;
  b.push_back(Record(0, Pass({{2, 0}, {2, 1}}, -1)));
  b.push_back(Record(1, Pass({{9, 0}, {9, 1}}, -1)));
  b[0].group = 5;
  b[1].group = 8;
  auto region = std::make_shared<CPathRgn>(1, -1.0);
  const std::vector<std::shared_ptr<CPathRgn>> regions = {region, region};
  RecordGroupMap groups = {{5, {0}}, {8, {1}}}, a_map, b_map;
  GroupRecordsByKey(0, a, a_map);
  GroupRecordsByKey(0, b, b_map);
  trPockShapes level;
  MergeTrimPassRecords(0, a, b, level, trim, regions, groups, a_map, b_map, 1, trOpInfo{});
  EXPECT_TRUE(groups.empty());
  ASSERT_EQ(a.size(), 2u);
  std::vector<double> xs;
  for (const CFeature& f : ReadElements(a[0].path))
    if (f.type == kFeatLine && f.end().y == 1 && f.start().y == 0) xs.push_back(f.start().x);
  EXPECT_EQ(xs, (std::vector<double>{0, 1, 2}));
  ASSERT_TRUE(a[0].regions[0]);
  EXPECT_NE(a[0].regions[0], region);  // a copy of the group's region
  EXPECT_DOUBLE_EQ(a[0].regions[0]->z(), -1.0);
  EXPECT_EQ(a[1].group, 6);
  EXPECT_EQ(a[1].regions[0], nullptr);
  trim.clear();
}

// Without a Trim region of plain walls on level 1 nothing is generated again: the records stay.
TEST_F(RecordMerging, NoTrimRegionOfPlainWallsRegeneratesNothing) {
  trPockShapes set;
  ASSERT_TRUE(set.open_path());
  for (int k = 0; k < 3; ++k) AppendDefaultRegion(set.shapes);
  set.levels = {{0, 0}, {1, 2}};
  set.shape(1).region_method = 1;
  set.shape(1).wall_class = 1;  // a Trim region, but on the stock
  set.shape(2).wall_class = 2;  // plain walls, but offset
  trPassList list;
  list.push_back(Record(0, Pass(kSquare, 0)));
  list.push_back(Record(1, Pass(kSquare, -1)));
  CPath boundary;
  ASSERT_TRUE(boundary.open(2, -1));
  RegenerateTrimPasses(0, list, set, set.shapes, boundary, 1.0, 0.0, trOpInfo{}, 1, 0, 0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(CountCode(list[0].path, NextShapeJmpStart), 0);
  EXPECT_EQ(list[0].regions[0], nullptr);
  EXPECT_EQ(boundary.count(), 0);
  boundary.close();
  set.clear();
}

}  // namespace
