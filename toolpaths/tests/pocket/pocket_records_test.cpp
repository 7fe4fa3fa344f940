/*
 * Exercises small building blocks of pocketing one at a time: a growable record array, point and
 * feature lookups, entry settings read from an operation record, a progress scope, and helpers
 * that walk a shape set. The early tests use plain values and expect exact results. The last ones
 * share a fixture that builds two closed squares in one path, and each shape finds its sides there
 * through its first and last index. The path tables and the draw hooks are global state, so the
 * fixture resets the tables around each test and the drawing test puts default hooks back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "document/op_info.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "platform/util.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/pocket/pocket_lookups.h"
#include "toolpaths/pocket/pocket_records.h"

namespace {

struct Rec {
  int32_t value = -1;  // the default value of a new element
};

// Builds the array by hand, without InsertRecords, so a case can start from a capacity that growth
// would not give, such as 39. Used elements hold their own index and spare ones stay at -1. The
// count must not exceed the capacity, and with capacity 0 no block exists.
RecordArray<Rec> Filled(int32_t capacity, int32_t count) {
  RecordArray<Rec> a;
  if (capacity > 0) {
    a.block.reset(new Rec[size_t(capacity)]);
    a.capacity = capacity;
  }
  for (int32_t i = 0; i < count; ++i) a.block[size_t(i)].value = i;
  a.count = count;
  return a;
}

// A new capacity is doubled up from 16, not from the old capacity: 39 with 40 needed gives 64, not
// 78. An exact fit, 40 for 40, keeps the block.
TEST(PocketRecords, GrowthDoublesFromTheQuantum) {
  struct Case {
    int32_t capacity;
    int32_t count;
    int32_t insert;
    int32_t want;
  };
  const Case cases[] = {
      {0, 0, 40, 64}, {16, 10, 30, 64}, {32, 30, 10, 64}, {39, 0, 40, 64}, {40, 0, 40, 40}, {100, 0, 40, 100},
      {0, 0, 1, 16},
  };
  for (const Case& c : cases) {
    RecordArray<Rec> a = Filled(c.capacity, c.count);
    InsertRecords(a, a.count, c.insert);
    EXPECT_EQ(a.capacity, c.want) << c.capacity << "/" << c.count << "+" << c.insert;
    EXPECT_EQ(a.count, c.count + c.insert);
    for (int32_t i = 0; i < c.count; ++i) EXPECT_EQ(a[i].value, i);
    EXPECT_EQ(LastRecord(a).value, -1);
  }
}

TEST(PocketRecords, InsertMovesUpDefaultsAndCopies) {
  RecordArray<Rec> a = Filled(16, 4);
  const Rec src[2] = {{100}, {101}};
  InsertRecords(a, 1, 2, src);
  std::vector<int32_t> got;
  for (int32_t i = 0; i < a.count; ++i) got.push_back(a[i].value);
  EXPECT_EQ(got, (std::vector<int32_t>{0, 100, 101, 1, 2, 3}));
  // Slot 0 held the value 0 before the move, so the gap has to be reset to the default and not
  // merely vacated.
  InsertRecords(a, 0, 1);
  EXPECT_EQ(a[0].value, -1);
  EXPECT_EQ(a[1].value, 0);
  // Inserting nothing changes nothing, even at an index past the end: 4 + 2 + 1 records remain 7.
  InsertRecords(a, 99, 0);
  EXPECT_EQ(a.count, 7);
}

// Flag 0 is a quarter turn to the left in XY with z kept; flag 1 gives the exact opposite vector,
// z included.
TEST(PocketRecords, TurnVectorAndSamePoint) {
  const TPt3d v = TurnVector({1, 2, 3}, 0);
  EXPECT_EQ(v.x, -2);
  EXPECT_EQ(v.y, 1);
  EXPECT_EQ(v.z, 3);
  const TPt3d w = TurnVector({1, 2, 3}, 1);
  EXPECT_EQ(w.x, 2);
  EXPECT_EQ(w.y, -1);
  EXPECT_EQ(w.z, -3);
  const double t = xAccuracy;
  // Z is ignored: the points lie 5 apart in height and still count as the same.
  EXPECT_TRUE(SamePointXY({0, 0, 0}, {0.0001 * t, 0, 5}));
  EXPECT_FALSE(SamePointXY({0, 0, 0}, {0, 0.001 * t, 0}));
}

CFeature Line(TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}

TEST(PocketLookups, ParamOfPoint) {
  EXPECT_DOUBLE_EQ(ParamOfPoint({3, 5, 0}, Line({0, 0, 0}, {4, 0, 0})), 0.75);
  // A line without length has no direction to project on, so the answer is 0.
  EXPECT_EQ(ParamOfPoint({3, 5, 0}, Line({1, 1, 0}, {1, 1, 0})), 0);
  CFeature marker;
  MakeCToolFeature(15, {0, 0, 0}, marker);
  EXPECT_EQ(ParamOfPoint({3, 5, 0}, marker), 0);
  CFeature arc;
  // A half circle from (1,0) over the top to (-1,0). The point (0,7) lies at 90 of its 180
  // degrees, hence 0.5.
  arc.set_type(kFeatCircle);
  arc.init_attributes();
  arc.set_start({1, 0, 0});
  arc.set_end({-1, 0, 0});
  arc.u.std_feat.feat_type.acircle.radius = 1;
  arc.u.std_feat.feat_type.acircle.direction = 1;
  SetFeatureCentre(arc, {0, 0, 0});
  EXPECT_NEAR(ParamOfPoint({0, 7, 0}, arc), 0.5, 1e-9);  // moved onto the circle first
}

// One feature is changed step by step, so the order of the checks matters: each relies on the
// slot, flag and nibble set above it.
TEST(PocketLookups, Predicates) {
  CFeature f = Line({0, 0, 0}, {1, 0, 0});
  EXPECT_TRUE(IsUnsourcedMotion(f));
  f.u.std_feat.ref.slot = 7;
  EXPECT_TRUE(IsSourcedFrom(f, 7));
  EXPECT_TRUE(IsSourceAtMost(f, 7));
  EXPECT_FALSE(IsSourceAtMost(f, 6));
  f.u.std_feat.generated = 1;
  EXPECT_FALSE(IsSourcedFromWithFlag(f, 7, false));
  EXPECT_TRUE(IsSourcedFromWithFlag(f, 7, true));
  EXPECT_TRUE(IsCutAllowedMotion(f));
  f.set_nibble(1, 2, true);
  EXPECT_FALSE(IsCutAllowedMotion(f));
  f.set_nibble(1, 3, true);
  EXPECT_TRUE(IsNotToCutMotion(f));
  EXPECT_TRUE(NibbleEquals(f, 1, 3));
  CFeature rapid = f;
  rapid.set_type(kFeatRapid);
  EXPECT_FALSE(IsCuttingMotion(rapid));
  EXPECT_TRUE(IsCuttingMotion(f));
  CFeature marker;
  MakeCToolFeature(15, {0, 0, 0}, marker);
  EXPECT_TRUE(IsNotMotion(marker));
  // The marker matches although nothing here gives it a nibble.
  EXPECT_TRUE(NibbleEquals(marker, 1, 3));
  EXPECT_TRUE(IsTinyFeature(Line({0, 0, 0}, {0.0001 * xAccuracy, 0, 0})));
  EXPECT_TRUE(PointProjectsOnFeature(f, 7, {0.5, 0, 0}));
  // The foot of this point falls within the line, but the point itself is 1 away, so it is
  // refused.
  EXPECT_FALSE(PointProjectsOnFeature(f, 7, {0.5, 1, 0}));
}

// Kind 2 yields the stored clearance, kind 3 does so with style 1 but not 2, and kinds 1 and 4
// yield 0 although they count as entries.
TEST(PocketRecordAccess, EntryClearanceByEntryKindAndStyle) {
  struct Case {
    int32_t kind;
    int32_t style;
    double want;
  };
  const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 5, 0.25}, {3, 1, 0.25}, {3, 2, 0}, {4, 0, 0}};
  trOpInfo info;
  std::fill(std::begin(info.bytes), std::end(info.bytes), uint8_t(0));
  info.set(OpInfoField<double>{3736}, 0.25);
  for (const Case& c : cases) {
    info.set(OpInfoField<int32_t>{3346}, c.kind);
    info.set(OpInfoField<int32_t>{3708}, c.style);
    EXPECT_EQ(GetEntryClearance(info), c.want) << c.kind << "/" << c.style;
    EXPECT_EQ(HasPocketEntry(info), c.kind != 0);
  }
  info.setMachineType(0);
  info.setKind(2);
  info.set(OpInfoField<int32_t>{3213}, 1);
  EXPECT_TRUE(IsMillPocketOpenMode1(info));
  info.set(OpInfoField<int32_t>{3213}, 3);
  EXPECT_FALSE(IsMillPocketOpenMode1(info));
}

// The inner braces end the scope before the last check, so its destructor has to take back both
// pushes.
TEST(PocketRecords, ProgressScopePopsWhatItPushed) {
  CUtProgress progress(10);
  const int32_t depth = progress.depth();
  {
    ProgressLevelScope scope(&progress);
    scope.Push(0.5);
    scope.Push(0.25);
    EXPECT_EQ(progress.depth(), depth + 2);
    EXPECT_EQ(scope.pushed(), 2);
  }
  EXPECT_EQ(progress.depth(), depth);
}

int g_drawn = 0;
// Counts calls only; a test must zero the counter first, as the fixture does not.
void CountDraw(const CFeature&, int, int) { ++g_drawn; }

// A shape set with one cut square and one square whose second side runs in air.
class PocketEngineShapes : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    ASSERT_TRUE(set_.open_path());
    for (int k = 0; k < 2; ++k) {
      trShape& s = AppendDefaultRegion(set_.shapes);
      // The first index is read before the sides are appended and the last one after, giving 0 to
      // 3 and 4 to 7.
      s.first = set_.path.count();
      const double x = 10.0 * k;
      const TPt3d c[4] = {{x, 0, 0}, {x + 5, 0, 0}, {x + 5, 5, 0}, {x, 5, 0}};
      for (int j = 0; j < 4; ++j) {
        CFeature f = Line(c[j], c[(j + 1) % 4]);
        // Only feature 5, the side from (15,0) to (15,5), gets nibble value 2.
        f.set_nibble(1, k == 1 && j == 1 ? 2 : 1, true);
        set_.path.append(f);
      }
      s.last = set_.path.count() - 1;
    }
    set_.close_level();
    std::fill(std::begin(info_.bytes), std::end(info_.bytes), uint8_t(0));
  }
  void TearDown() override {
    set_.clear();
    ResetPathTables();
  }
  trPockShapes set_;
  trOpInfo info_;
};

// With zeroed settings neither applies even to the fully cut square. Once both fields are set, the
// second square is still refused for its one side in air.
TEST_F(PocketEngineShapes, OverlapAndSpringPassesSkipShapesWithMovesInAir) {
  EXPECT_FALSE(ShapeHasClassTwoFeature(set_, 0));
  EXPECT_TRUE(ShapeHasClassTwoFeature(set_, 1));
  EXPECT_FALSE(OverlapApplies(info_, set_, 0));
  EXPECT_FALSE(SpringPassesApply(info_, set_, 0));
  info_.set(OpInfoField<double>{3358}, 0.5);
  info_.set(OpInfoField<int16_t>{3374}, int16_t(2));
  EXPECT_TRUE(OverlapApplies(info_, set_, 0));
  EXPECT_TRUE(SpringPassesApply(info_, set_, 0));
  EXPECT_FALSE(OverlapApplies(info_, set_, 1));
  EXPECT_FALSE(SpringPassesApply(info_, set_, 1));
}

TEST_F(PocketEngineShapes, StampRangeNumbersTheCopy) {
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  // The range covers just the second square, so the copies are numbered 10 to 13 whatever their
  // source index; copy 1 is source feature 5, starting at x = 15.
  CPathReader r(&set_.path, 4, 7);
  CIndexIncStamper stamper(0);
  StampRange(r, out, 10, stamper);
  ASSERT_EQ(out.count(), 4);
  CFeature f;
  for (int32_t i = 0; i < 4; ++i) {
    out.get(i, f);
    EXPECT_EQ(f.u.std_feat.ref.slot, 10 + i);
  }
  out.get(1, f);
  EXPECT_NEAR(f.start().x, 15, 1e-9);
  out.close();
}

TEST_F(PocketEngineShapes, DrawLastLevelDrawsEveryLoopFeature) {
  g_drawn = 0;
  PathDrawHooks hooks;
  hooks.drawPathFeature = CountDraw;
  SetPathDrawHooks(hooks);
  DrawLastLevel(set_);
  // Two squares of four sides give 8, the side in air included; drawing one shape again adds 4.
  EXPECT_EQ(g_drawn, 8);
  DrawShape(set_.shape(1), set_.path);
  EXPECT_EQ(g_drawn, 12);
  SetPathDrawHooks(PathDrawHooks{});
}

}  // namespace
