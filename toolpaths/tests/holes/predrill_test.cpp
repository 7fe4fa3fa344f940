// Pre-drilled entry holes: thinning and ordering the entries, the drilling operations built from
// them and the plunges of the milling operations moved onto the holes.
#include "toolpaths/holes/predrill.h"

#include <cmath>

#include <memory>

#include "document/op_queries.h"
#include "geometry/plane_geom.h"
#include "toolpaths/holes/hole_fields.h"
#include "toolpaths/tests/holes/holes_test_support.h"

namespace {

using holetest::HolePartTest;

// A small entry record of the tests' own, reached through the accessors.
struct TestEntry {
  bool used = true;
  CPath path;
  int32_t shape = -1;
  int16_t opKey = -1;
  int16_t groupKey = 0;
  TPt3d point{0, 0, 0};
  double ox = 0, oy = 0;  // ordering copy
  std::vector<TestEntry> kids;
};

// A view over a list of those records; a child list gets a view of its own.
class EntryView : public PreDrillEntries {
 public:
  explicit EntryView(std::vector<TestEntry>* v) : v_(v) {}
  int32_t count() const override { return int32_t(v_->size()); }
  bool used(int32_t i) const override { return at(i).used; }
  void setUsed(int32_t i, bool u) override { at(i).used = u; }
  CPath* path(int32_t i) override { return &at(i).path; }
  int32_t shapeIndex(int32_t i) const override { return at(i).shape; }
  int16_t opKey(int32_t i) const override { return at(i).opKey; }
  int16_t groupKey(int32_t i) const override { return at(i).groupKey; }
  TPt3d entryPoint(int32_t i) const override { return at(i).point; }
  TPt3d orderPoint(int32_t i) const override { return {at(i).ox, at(i).oy, 0}; }
  void swap(int32_t i, int32_t j) override { std::swap(at(i), at(j)); }
  PreDrillEntries* children(int32_t i) override {
    if (at(i).kids.empty()) return nullptr;
    kidViews_.push_back(std::make_unique<EntryView>(&at(i).kids));
    return kidViews_.back().get();
  }

 private:
  TestEntry& at(int32_t i) const { return (*v_)[size_t(i)]; }
  std::vector<TestEntry>* v_;
  std::vector<std::unique_ptr<EntryView>> kidViews_;
};

class TestEntries : public EntryView {
 public:
  TestEntries() : EntryView(&list) {}
  std::vector<TestEntry> list;

  TestEntry& Add(double x, double y, double z, int16_t key = -1, int16_t group = 0) {
    TestEntry e;
    e.point = {x, y, z};
    e.ox = x;
    e.oy = y;
    e.opKey = key;
    e.groupKey = group;
    list.push_back(std::move(e));
    return list.back();
  }
};

class PreDrill : public HolePartTest {
 protected:
  void SetUp() override {
    HolePartTest::SetUp();
    SetPreDrillEnabled(true);
    SetPreDrillOverlap(0);
    SetPreDrillRadius(0.25);
  }
  void TearDown() override {
    SetPreDrillEnabled(false);
    SetPreDrillOverlap(0);
    SetPreDrillRadius(0);
    HolePartTest::TearDown();
  }

  // A drilling operation: bottom -1, built from entries and/or from geometry, drill cycle.
  int16_t DrillOp(int16_t process, bool fromEntries, bool fromGeometry, int32_t cycle = 1) {
    trOpInfo info = MillInfo(0);
    info.set(OpInfoDrill::kCycle, cycle);
    info.set(OpInfoMill::kBottomZ, -1.0);
    info.set(OpInfoPreDrill::kFromEntries, uint8_t(fromEntries));
    info.set(OpInfoPreDrill::kFromGeometry, uint8_t(fromGeometry));
    info.set(OpInfoPreDrill::kDepthOffset, -0.125);
    MakeProcess(process, info);
    return NewOpFromProcess(process, CProcGeoID{});
  }

  // A pocket operation whose toolpath is the given moves.
  int16_t MillOp(int16_t process, const std::vector<CFeature>& moves) {
    MakeProcess(process, MillInfo(2));
    const int16_t op = NewOpFromProcess(process, CProcGeoID{});
    if (op <= 0) return op;
    WritePath(op, kOpPathToolpath, moves);
    return op;
  }

  static void WritePath(int16_t op, int32_t kind, const std::vector<CFeature>& moves) {
    CPath p;
    ASSERT_TRUE(p.open_ex(kind, GetOpDataIndex(op), false, 1, 0));
    for (const CFeature& f : moves) p.append(f);
    p.set_discard(false);
    ASSERT_TRUE(p.close());
  }

  static CFeature Move(int32_t type, TPt3d a, TPt3d b) {
    CFeature f;
    f.set_type(type);
    f.set_start(a);
    f.set_end(b);
    return f;
  }
};

void ExpectPt(const TPt3d& p, double x, double y, double z) {
  EXPECT_NEAR(p.x, x, 1e-12);
  EXPECT_NEAR(p.y, y, 1e-12);
  EXPECT_NEAR(p.z, z, 1e-12);
}

TEST_F(PreDrill, MinimumHoleDistanceFollowsOverlapAndRadius) {
  EXPECT_DOUBLE_EQ(PreDrillMinDistance(), 0.5);
  SetPreDrillOverlap(50);
  EXPECT_DOUBLE_EQ(PreDrillMinDistance(), 0.25);
}

TEST_F(PreDrill, ThinningKeepsTheDeeperOfTwoCloseEntries) {
  struct Case {
    double gap;
    bool shallowStays;
  } cases[] = {{0.4, false}, {0.6, true}, {0.5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    TestEntries e;
    e.Add(0, 0, -0.5);     // shallow first in list order
    e.Add(c.gap, 0, -1);   // deeper
    ThinEntries(e);
    EXPECT_EQ(e.list[0].used, c.shallowStays);
    EXPECT_TRUE(e.list[1].used);
  }
}

TEST_F(PreDrill, ThinningIgnoresEntriesAlreadyDropped) {
  TestEntries e;
  e.Add(0, 0, -2).used = false;  // deepest, but dropped: it thins nothing
  e.Add(0.3, 0, -0.5);
  ThinEntries(e);
  EXPECT_TRUE(e.list[1].used);
}

TEST_F(PreDrill, EntriesAreOrderedNearestNeighbourFromTheTopLeftCorner) {
  TestEntries e;
  e.Add(5, 0, 0, 1);
  e.Add(1, 4, 0, 2);
  e.Add(0, 1, 0, 3).used = false;  // unused: keeps its place
  e.Add(0, 5, 0, 4);
  e.Add(4, 0.5, 0, 5);
  OrderEntries(0, e, 0, true);
  const int16_t want[] = {4, 2, 3, 5, 1};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(e.list[i].opKey, want[i]) << i;

  // Bottom-right corner starts at (5, 0).
  TestEntries b;
  b.Add(0, 5, 0, 1);
  b.Add(5, 0.5, 0, 2);
  b.Add(2, 2, 0, 3);
  OrderEntries(0, b, 1, false);
  EXPECT_EQ(b.list[0].opKey, 2);
  EXPECT_EQ(b.list[1].opKey, 3);
  EXPECT_EQ(b.list[2].opKey, 1);
}

TEST_F(PreDrill, OrderingWithoutPointsChangesNothing) {
  TestEntries e;
  e.Add(3, 0, 0, 1).used = false;
  e.Add(0, 3, 0, 2).used = false;
  OrderEntries(0, e, 0, true);
  EXPECT_EQ(e.list[0].opKey, 1);
  EXPECT_EQ(e.list[1].opKey, 2);
}

TEST_F(PreDrill, RecordFlagsAreReadFromMillDrillingRecordsOnly) {
  struct Case {
    int32_t kind;
    uint8_t entries, geometry;
    bool fromEntries, fromGeometry, entriesOnly;
  } cases[] = {
      {0, 1, 0, true, false, true},
      {0, 1, 1, true, true, false},
      {0, 0, 1, false, true, false},
      {2, 1, 1, false, false, false},  // a pocket record: the bytes mean something else
  };
  for (const Case& c : cases) {
    trOpInfo info = MillInfo(c.kind);
    info.set(OpInfoPreDrill::kFromEntries, c.entries);
    info.set(OpInfoPreDrill::kFromGeometry, c.geometry);
    EXPECT_EQ(IsPreDrillFromEntries(info), c.fromEntries);
    EXPECT_EQ(IsPreDrillFromGeometry(info), c.fromGeometry);
    EXPECT_EQ(IsPreDrillFromEntriesOnly(info), c.entriesOnly);
  }
}

TEST_F(PreDrill, OperationKeysNameExistingOperations) {
  const int16_t op = DrillOp(1, true, false);
  ASSERT_GT(op, 0);
  EXPECT_EQ(GetOpNumberFromKey(op), op);
  EXPECT_EQ(GetOpNumberFromKey(int16_t(op + 1)), 0);
  EXPECT_EQ(GetOpNumberFromKey(-1), 0);
}

TEST_F(PreDrill, PatternIsWrittenFromUsedEntriesAndChildren) {
  const int16_t op = DrillOp(1, true, false);
  ASSERT_GT(op, 0);
  TestEntries e;
  e.Add(1, 2, -0.3);
  e.Add(3, 2, -0.3).used = false;
  TestEntry& parent = e.Add(5, 5, -0.3);
  TestEntry kid;
  kid.point = {6, 6, -0.4};
  parent.kids.push_back(std::move(kid));
  ASSERT_TRUE(BuildPreDrillFromEntries(op, e));
  const auto pattern = OpPath(op, kOpPathPatternSource);
  ASSERT_EQ(pattern.size(), 3u);
  // The operation's bottom plus the depth offset, the operation depth being off.
  ExpectPt(pattern[0].start(), 1, 2, -1.125);
  ExpectPt(pattern[1].start(), 5, 5, -1.125);
  ExpectPt(pattern[2].start(), 6, 6, -1.125);
  EXPECT_EQ(OpPath(op, kOpPathToolpath).size(), 3u);
}

TEST_F(PreDrill, OperationDepthTakesTheEntryPointWhenTheMillingOpGivesNone) {
  const int16_t op = DrillOp(1, true, false);
  trOpInfo info{};
  GetOpInfo(&info, op);
  info.set(OpInfoPreDrill::kUseOpDepth, uint8_t(1));
  SetOpInfo(op, info);
  TestEntries e;
  e.Add(1, 2, -0.3);
  ASSERT_TRUE(BuildPreDrillFromEntries(op, e));
  const auto pattern = OpPath(op, kOpPathPatternSource);
  ASSERT_EQ(pattern.size(), 1u);
  ExpectPt(pattern[0].start(), 1, 2, -0.425);
}

TEST_F(PreDrill, NoUsedEntryFailsTheBuild) {
  const int16_t op = DrillOp(1, true, false);
  TestEntries e;
  e.Add(1, 2, -0.3).used = false;
  EXPECT_FALSE(BuildPreDrillFromEntries(op, e));
  EXPECT_TRUE(OpPath(op, kOpPathPatternSource).empty());
}

TEST_F(PreDrill, PairsAreBuiltOrMarkedFailed) {
  const int16_t fromEntries = DrillOp(1, true, false);
  const int16_t boring = DrillOp(2, true, false, 12);
  const int16_t geometry = DrillOp(3, false, true);
  ASSERT_GT(geometry, 0);
  for (int16_t op : {boring, geometry}) WritePath(op, kOpPathPatternSource, {Move(kFeatPoint, {0, 0, 0}, {0, 0, 0})});

  TestEntries e;
  e.Add(1, 1, -0.2);
  BuildPreDrillOps({{fromEntries, fromEntries}, {boring, boring}, {0, geometry}}, &e);
  EXPECT_EQ(GetOpStatus(fromEntries), 2);
  EXPECT_EQ(OpPath(fromEntries, kOpPathPatternSource).size(), 1u);
  // A boring operation without a hole diameter leaves the tool no room, and points from process
  // geometry are not available yet: both fail.
  for (int16_t op : {boring, geometry}) {
    EXPECT_EQ(GetOpStatus(op), 1) << op;
    EXPECT_TRUE(OpPath(op, kOpPathPatternSource).empty()) << op;
    EXPECT_TRUE(OpPath(op, kOpPathToolpath).empty()) << op;
  }
}

TEST_F(PreDrill, BoringFromEntriesBoresEachUsedEntryToItsDepth) {
  const int16_t op = DrillOp(1, true, false, 13);
  trOpInfo info{};
  GetOpInfo(&info, op);
  info.set(OpInfoDrill::kBoreHoleDiameter, 0.5);
  info.set(OpInfoDrill::kBoreZStep, 0.5);
  info.set(OpInfoPreDrill::kUseOpDepth, uint8_t(1));  // each entry's own depth
  SetOpInfo(op, info);
  struct Case {
    const char* what;
    double z2;
    size_t points;  // alike holes share one bore over their points; others are bored in turn
    double lowest;  // the deepest entry and the depth offset
  };
  const Case cases[] = {{"alike", -0.2, 2, -0.325}, {"deeper", -0.6, 1, -0.725}};
  for (const Case& c : cases) {
    TestEntries e;
    e.Add(1, 1, -0.2);
    e.Add(3, 1, c.z2);
    e.Add(5, 1, -0.9).used = false;
    ASSERT_TRUE(CreateBoringOpFromEntries(op, e)) << c.what;
    EXPECT_EQ(GetOpStatus(op), 2) << c.what;
    EXPECT_EQ(OpPath(op, kOpPathPatternSource).size(), c.points) << c.what;
    double lowest = 0;
    for (const CFeature& f : OpPath(op, kOpPathToolpath)) lowest = std::min(lowest, f.end().z);
    EXPECT_NEAR(lowest, c.lowest, 1e-12) << c.what;
  }
  TestEntries none;
  EXPECT_FALSE(CreateBoringOpFromEntries(op, none));
}

TEST_F(PreDrill, WithoutEntriesAnOperationBuiltFromEntriesFails) {
  const int16_t op = DrillOp(1, true, false);
  TestEntries e;
  e.Add(1, 1, -0.2);
  ASSERT_TRUE(BuildPreDrillFromEntries(op, e));
  TestEntries none;
  BuildPreDrillOps({{op, op}}, &none);
  EXPECT_EQ(GetOpStatus(op), 1);
  EXPECT_TRUE(OpPath(op, kOpPathPatternSource).empty());
  EXPECT_TRUE(OpPath(op, kOpPathToolpath).empty());
}

TEST_F(PreDrill, PlungeNearAHoleMovesOntoTheHole) {
  const int16_t h = MillOp(1, {Move(kFeatRapid, {0.05, 0, 1}, {0.05, 0, 0.1}),
                              Move(kFeatLine, {0.05, 0, 0.1}, {0.05, 0, -0.5}),
                              Move(kFeatLine, {0.05, 0, -0.5}, {2, 0, -0.5})});
  ASSERT_GT(h, 0);
  TestEntries e;
  e.Add(0, 0, -0.5, h);
  MoveEntriesToHoles(e);
  const auto path = OpPath(h, kOpPathToolpath);
  ASSERT_EQ(path.size(), 5u);
  // The rapid is carried over the hole at its own height, then comes down over it.
  EXPECT_EQ(int32_t(path[0].type), kFeatRapid);
  ExpectPt(path[0].start(), 0.05, 0, 1);
  ExpectPt(path[0].end(), 0, 0, 1);
  ExpectPt(path[1].start(), 0, 0, 1);
  ExpectPt(path[1].end(), 0, 0, 0.1);
  // The plunge goes down the hole, then 0.05 at its bottom to where it was.
  EXPECT_EQ(int32_t(path[2].type), kFeatLine);
  ExpectPt(path[2].start(), 0, 0, 0.1);
  ExpectPt(path[2].end(), 0, 0, -0.5);
  ExpectPt(path[3].start(), 0, 0, -0.5);
  ExpectPt(path[3].end(), 0.05, 0, -0.5);
  ExpectPt(path[4].start(), 0.05, 0, -0.5);
  ExpectPt(path[4].end(), 2, 0, -0.5);
}

TEST_F(PreDrill, PathWithoutEntriesNearItsPlungesIsUnchanged) {
  const std::vector<CFeature> moves = {Move(kFeatRapid, {3, 3, 1}, {3, 3, 0.1}),
                                       Move(kFeatLine, {3, 3, 0.1}, {3, 3, -0.5}),
                                       Move(kFeatLine, {3, 3, -0.5}, {4, 3, -0.5})};
  const int16_t h = MillOp(1, moves);
  TestEntries e;
  e.Add(0, 0, -0.5, h);
  e.Add(3.2, 3, -0.5, h).used = false;  // near, but dropped
  MoveEntriesToHoles(e);
  const auto path = OpPath(h, kOpPathToolpath);
  ASSERT_EQ(path.size(), moves.size());
  for (size_t i = 0; i < moves.size(); ++i) {
    EXPECT_EQ(int32_t(path[i].type), int32_t(moves[i].type));
    ExpectPt(path[i].start(), moves[i].start().x, moves[i].start().y, moves[i].start().z);
    ExpectPt(path[i].end(), moves[i].end().x, moves[i].end().y, moves[i].end().z);
  }
}

TEST_F(PreDrill, SlopedEntryGetsALeadFromTheHole) {
  // A ramp starting 0.1 from the hole: a line from the hole to the ramp's start comes first.
  const int16_t h = MillOp(1, {Move(kFeatLine, {0.1, 0, 0}, {1, 0, -0.5})});
  TestEntries e;
  e.Add(0, 0, -0.5, h);
  MoveEntriesToHoles(e);
  const auto path = OpPath(h, kOpPathToolpath);
  ASSERT_EQ(path.size(), 2u);
  ExpectPt(path[0].start(), 0, 0, 0);
  ExpectPt(path[0].end(), 0.1, 0, 0);
  ExpectPt(path[1].start(), 0.1, 0, 0);
  ExpectPt(path[1].end(), 1, 0, -0.5);
}

TEST_F(PreDrill, EntryWithoutKeyUsesTheKeyOfItsGroupsFirstEntry) {
  const int16_t h = MillOp(1, {Move(kFeatLine, {0.1, 0, 0}, {0.1, 0, -0.5})});
  TestEntries e;
  e.Add(9, 9, -0.5, h, 3);   // first of group 3: owns the operation
  e.Add(0, 0, -0.5, -1, 3);  // no key: takes group 3's
  MoveEntriesToHoles(e);
  const auto path = OpPath(h, kOpPathToolpath);
  ASSERT_EQ(path.size(), 2u);
  ExpectPt(path[0].start(), 0, 0, 0);
  ExpectPt(path[0].end(), 0, 0, -0.5);
}

TEST_F(PreDrill, ClosingEntryPathsClosesChildrenToo) {
  TestEntries e;
  TestEntry& parent = e.Add(0, 0, 0);
  ASSERT_TRUE(parent.path.open(2, -1));
  TestEntry kid;
  ASSERT_TRUE(kid.path.open(2, -1));
  parent.kids.push_back(std::move(kid));
  CloseEntryPaths(e);
  EXPECT_FALSE(e.list[0].path.is_open());
  EXPECT_FALSE(e.list[0].kids[0].path.is_open());
}

}  // namespace

namespace {

TEST_F(PreDrill, BoringCyclePatternPointsSitAtZeroZ) {
  const int16_t op = DrillOp(1, true, false, 13);
  TestEntries e;
  e.Add(1, 2, -0.3);
  e.Add(4, 2, -0.3);
  ASSERT_TRUE(BuildPreDrillFromEntries(op, e));
  const auto pattern = OpPath(op, kOpPathPatternSource);
  ASSERT_EQ(pattern.size(), 2u);
  ExpectPt(pattern[0].start(), 1, 2, 0);
  ExpectPt(pattern[1].start(), 4, 2, 0);
}

TEST_F(PreDrill, OnlyTheFirstPlungeOfAnEntryZoneMovesUnlessAnEntryMarkerRearmsIt) {
  struct Case {
    bool marker;
    double secondStartX;  // of the second plunge after the moves
  } cases[] = {{false, 3.05}, {true, 3.0}};
  int16_t process = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    std::vector<CFeature> moves = {Move(kFeatLine, {0.05, 0, 0.1}, {0.05, 0, -0.5}),
                                   Move(kFeatLine, {0.05, 0, -0.5}, {3.05, 0, -0.5})};
    if (c.marker) {
      CFeature m;
      MakeCToolFeature(StartEntryCT, TPt3d{0, 0, 0}, m);
      moves.push_back(m);
    }
    moves.push_back(Move(kFeatLine, {3.05, 0, -0.5}, {3.05, 0, -1}));
    const int16_t h = MillOp(process++, moves);
    ASSERT_GT(h, 0);
    TestEntries e;
    e.Add(0, 0, -0.5, h);
    e.Add(3, 0, -1, h);
    MoveEntriesToHoles(e);
    const auto path = OpPath(h, kOpPathToolpath);
    // The first plunge always moves; the second only when re-armed.
    ASSERT_EQ(path.size(), moves.size() + (c.marker ? 2u : 1u));
    ExpectPt(path[0].start(), 0, 0, 0.1);
    const CFeature& lastPlunge = path[path.size() - (c.marker ? 2 : 1)];
    EXPECT_NEAR(lastPlunge.start().x, c.secondStartX, 1e-12);
  }
}

TEST_F(PreDrill, ARapidAfterARedirectedRapidOnlyEndsOverTheHole) {
  const int16_t h = MillOp(1, {Move(kFeatRapid, {0.1, 0, 2}, {0.1, 0, 1}),
                              Move(kFeatRapid, {0.1, 0, 1}, {0.1, 0, 0.1})});
  TestEntries e;
  e.Add(0, 0, -0.5, h);
  MoveEntriesToHoles(e);
  const auto path = OpPath(h, kOpPathToolpath);
  // First: over to the hole at Z 2, then down; the second is not carried over again and goes
  // on from where the first now ends.
  ASSERT_EQ(path.size(), 3u);
  ExpectPt(path[0].end(), 0, 0, 2);
  ExpectPt(path[1].start(), 0, 0, 2);
  ExpectPt(path[1].end(), 0, 0, 1);
  ExpectPt(path[2].start(), 0, 0, 1);
  ExpectPt(path[2].end(), 0, 0, 0.1);
}

}  // namespace
