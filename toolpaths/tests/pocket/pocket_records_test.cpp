#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "toolpaths/pocket/pocket_lookups.h"
#include "toolpaths/pocket/pocket_records.h"

namespace {

struct Rec {
  int32_t value = -1;  // the default value of a new element
};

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
  InsertRecords(a, 0, 1);
  EXPECT_EQ(a[0].value, -1);
  EXPECT_EQ(a[1].value, 0);
  InsertRecords(a, 99, 0);
  EXPECT_EQ(a.count, 7);
}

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
  EXPECT_EQ(ParamOfPoint({3, 5, 0}, Line({1, 1, 0}, {1, 1, 0})), 0);
  CFeature marker;
  MakeCToolFeature(15, {0, 0, 0}, marker);
  EXPECT_EQ(ParamOfPoint({3, 5, 0}, marker), 0);
  CFeature arc;
  arc.set_type(kFeatCircle);
  arc.init_attributes();
  arc.set_start({1, 0, 0});
  arc.set_end({-1, 0, 0});
  arc.u.std_feat.feat_type.acircle.radius = 1;
  arc.u.std_feat.feat_type.acircle.direction = 1;
  SetFeatureCentre(arc, {0, 0, 0});
  EXPECT_NEAR(ParamOfPoint({0, 7, 0}, arc), 0.5, 1e-9);  // moved onto the circle first
}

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
  EXPECT_TRUE(NibbleEquals(marker, 1, 3));
  EXPECT_TRUE(IsTinyFeature(Line({0, 0, 0}, {0.0001 * xAccuracy, 0, 0})));
  EXPECT_TRUE(PointProjectsOnFeature(f, 7, {0.5, 0, 0}));
  EXPECT_FALSE(PointProjectsOnFeature(f, 7, {0.5, 1, 0}));
}

}  // namespace
