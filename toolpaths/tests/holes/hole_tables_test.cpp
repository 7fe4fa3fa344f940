// The hole feature and hole group tables: numbering, validity, listing, groups, deletion and the
// bottom point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/select_list.h"
#include "geometry/tests/geo_fixture.h"
#include "geometry/workgroups.h"
#include "toolpaths/holes/hole_services.h"
#include "toolpaths/holes/hole_tables.h"

namespace {

// A hole feature on circle `circle` of workgroup wg, in use, with one segment.
int32_t AddCircleHole(int32_t circle, int32_t wg) {
  const int32_t h = NewHoleFeature(false);
  HoleFeatureRec* r = GetHoleRec(h);
  r->status = 1;
  r->ownerKind = 1;
  r->geoKey = circle * 20 + 2;
  r->workgroup = wg;
  r->segments.push_back(HoleSegment{1, 1, 0, 8, 8, 0, 10});
  return h;
}

class HoleTables : public geotest::GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    if (HasFatalFailure()) return;
    ResetHoleTables();
    SetHoleDisplayHooks(HoleDisplayHooks{[] { return solidsOn; }, [] { return true; }});
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    ASSERT_GT(wg_, 0);
  }
  void TearDown() override {
    GetGeoSelectList().Clear(false);
    ResetHoleTables();
    SetHoleDisplayHooks(HoleDisplayHooks{});
    GeoTest::TearDown();
  }
  static inline bool solidsOn = true;
  int16_t wg_ = -1;
};

TEST(HoleTablesEmpty, AnEmptyTableAnswersNoneAndZero) {
  ResetHoleTables();
  EXPECT_EQ(HoleCount(), 0);
  EXPECT_EQ(HoleGroupCount(), 0);
  EXPECT_EQ(FirstHoleFeature(), -1);
  EXPECT_EQ(LastHoleFeature(), -1);
  EXPECT_EQ(LastValidHole(), -1);
  EXPECT_EQ(FirstSelectedHole(), -1);
  EXPECT_EQ(NumListedHoles(), 0);
  EXPECT_EQ(NumSelectedHoles(), 0);
  EXPECT_EQ(NumVisibleHoles(), 0);
  EXPECT_EQ(SelectAllHoles(), -1);
  EXPECT_EQ(DeselectAllHoles(), -1);
  EXPECT_EQ(SetHoleSelected(1, true), -1);
  EXPECT_FALSE(DeleteHoleFeatureNumber(1));
  EXPECT_FALSE(DoesHoleFeatureExist(0));  // the placeholder is no hole feature
  EXPECT_TRUE(ListHoleGroups().empty());
  EXPECT_EQ(DeleteHoleGroup(1, false), -1);
}

TEST(HoleTablesEmpty, ANewRecordHasItsDefaults) {
  ResetHoleTables();
  const int32_t h = NewHoleFeature(false);
  ASSERT_EQ(h, 1);
  const HoleFeatureRec* r = GetHoleRec(h);
  EXPECT_EQ(r->status, 0);
  EXPECT_FALSE(DoesHoleFeatureExist(h));  // status 0 is not in use yet
  EXPECT_EQ(r->importKind, -1);
  EXPECT_EQ(r->solid, -1);
  EXPECT_EQ(r->csNumber, -1);
  EXPECT_EQ(r->isInch, 1);
  EXPECT_EQ(r->axis[2], 1.0);
  EXPECT_EQ(r->bottomType, 0);
  EXPECT_EQ(r->importMark, 0);
}

TEST(HoleTablesEmpty, ReuseTakesTheLowestDeletedEntryButNeverTheLast) {
  struct Case {
    std::vector<int32_t> deleted;  // of three entries
    int32_t expected;
  };
  const Case cases[] = {
      {{3}, 4},        // only the last one is deleted: a new entry
      {{2, 3}, 2},     // the lowest below the last
      {{1, 2}, 1},
      {{}, 4},
  };
  for (const Case& c : cases) {
    ResetHoleTables();
    for (int i = 0; i < 3; ++i) GetHoleRec(NewHoleFeature(false))->status = 1;
    for (int32_t d : c.deleted) RemoveHoleFeature(d);
    EXPECT_EQ(NewHoleFeature(true), c.expected) << c.deleted.size();
    const int32_t appended = NewHoleFeature(false);
    EXPECT_EQ(appended, HoleCount());
  }
}

TEST_F(HoleTables, ListsAndSelectionFollowValidity) {
  const int32_t a = AddCircleHole(1, wg_);
  const int32_t b = AddCircleHole(2, wg_);
  const int32_t c = AddCircleHole(3, wg_);
  RemoveHoleFeature(b);
  EXPECT_EQ(ListHoleFeatures(), (std::vector<int32_t>{a, c}));
  EXPECT_EQ(FirstHoleFeature(), a);
  EXPECT_EQ(LastHoleFeature(), c);
  EXPECT_EQ(SetHoleSelected(c, true), 0);
  EXPECT_EQ(SetHoleSelected(b, true), 0);  // in range: answers 0 but a deleted one stays out
  EXPECT_EQ(ListSelectedHoleFeatures(), std::vector<int32_t>{c});
  EXPECT_EQ(FirstSelectedHole(), c);
  EXPECT_EQ(SelectAllHoles(), 0);
  EXPECT_EQ(NumSelectedHoles(), 2);
  EXPECT_TRUE(GetGeoSelectList().Contains(GeoRef{a, kGeoHole}));
  EXPECT_FALSE(GetGeoSelectList().Contains(GeoRef{b, kGeoHole}));
  EXPECT_EQ(DeselectAllHoles(), 0);
  EXPECT_EQ(NumSelectedHoles(), 0);
  EXPECT_FALSE(GetGeoSelectList().Contains(GeoRef{a, kGeoHole}));
}

TEST_F(HoleTables, AHiddenWorkgroupHidesItsHoleFeaturesButKeepsThemListed) {
  const int32_t a = AddCircleHole(1, wg_);
  EXPECT_TRUE(IsHoleFeatureVisible(a));
  GetWGRec(wg_)->displayState = 1;
  EXPECT_FALSE(IsHoleShown(a));
  EXPECT_TRUE(IsHoleListed(a));
  EXPECT_TRUE(ListVisibleHoleFeatures().empty());
  GetWGRec(wg_)->displayState = 0;
  // A hole feature owned by nothing yet is not shown.
  GetHoleRec(a)->ownerKind = 0;
  EXPECT_FALSE(IsHoleShown(a));
}

TEST_F(HoleTables, AHiddenGroupHidesItsMembersEvenWhenAShownGroupListsThem) {
  const int32_t a = AddCircleHole(1, wg_);
  const int32_t b = AddCircleHole(2, wg_);
  int32_t shown = 0, hidden = 0;
  ASSERT_EQ(CreateHoleGroup("Shown", &shown), 0);
  ASSERT_EQ(CreateHoleGroup("Hidden", &hidden), 0);
  const int32_t both[] = {a, b};
  ASSERT_EQ(AddHolesToGroup(shown, both, 2), 0);
  ASSERT_EQ(AddHolesToGroup(hidden, &a, 1), 0);
  ASSERT_EQ(SetHoleGroupShown(hidden, false), 0);
  EXPECT_FALSE(IsHoleFeatureVisible(a));
  EXPECT_TRUE(IsHoleFeatureVisible(b));
  EXPECT_EQ(ListVisibleHoleFeatures(), std::vector<int32_t>{b});
  EXPECT_EQ(NumListedHoles(), 2);
}

TEST_F(HoleTables, DeletingAHoleFeatureRemovesItFromEveryGroup) {
  const int32_t a = AddCircleHole(1, wg_);
  const int32_t b = AddCircleHole(2, wg_);
  int32_t g1 = 0, g2 = 0;
  CreateHoleGroup("One", &g1);
  CreateHoleGroup("Two", &g2);
  const int32_t ab[] = {a, b};
  AddHolesToGroup(g1, ab, 2);
  AddHolesToGroup(g2, &a, 1);
  ASSERT_TRUE(DeleteHoleFeatureNumber(a));
  EXPECT_TRUE(DoesHoleFeatureExist(b));
  EXPECT_FALSE(DoesHoleFeatureExist(a));
  EXPECT_EQ(GetHoleGroupRec(g1)->holes, std::vector<int32_t>{b});
  EXPECT_TRUE(GetHoleGroupRec(g2)->holes.empty());
  EXPECT_TRUE(GroupsOfHole(a).empty());
}

TEST_F(HoleTables, DeletingAGroupWithItsHolesHandsItsNumberToTheNextGroup) {
  const int32_t a = AddCircleHole(1, wg_);
  const int32_t b = AddCircleHole(2, wg_);
  const int32_t c = AddCircleHole(3, wg_);
  int32_t g1 = 0, g2 = 0;
  CreateHoleGroup("One", &g1);
  CreateHoleGroup("Two", &g2);
  const int32_t ab[] = {a, b};
  AddHolesToGroup(g1, ab, 2);
  EXPECT_EQ(DeleteHoleGroup(g1, true), 0);
  EXPECT_EQ(DeleteHoleGroup(g1, true), -2);
  EXPECT_EQ(DeleteHoleGroup(7, false), -1);
  EXPECT_FALSE(DoesHoleFeatureExist(a));
  EXPECT_FALSE(DoesHoleFeatureExist(b));
  EXPECT_TRUE(DoesHoleFeatureExist(c));
  EXPECT_EQ(ListHoleGroups(), std::vector<int32_t>{g2});
  int32_t again = 0;
  ASSERT_EQ(CreateHoleGroup("Three", &again), 0);
  EXPECT_EQ(again, g1);
  char name[64];
  ASSERT_EQ(GetHoleGroupName(again, name), 0);
  EXPECT_STREQ(name, "Three");
  bool shown = false;
  ASSERT_EQ(GetHoleGroupShown(again, &shown), 0);
  EXPECT_TRUE(shown);
}

TEST_F(HoleTables, GroupMembershipKeepsDuplicatesAndOrder) {
  const int32_t a = AddCircleHole(1, wg_);
  const int32_t b = AddCircleHole(2, wg_);
  const int32_t c = AddCircleHole(3, wg_);
  int32_t g = 0;
  CreateHoleGroup("G", &g);
  const int32_t add[] = {a, b, a, c, 99};  // 99 is no hole feature and is left out
  ASSERT_EQ(AddHolesToGroup(g, add, 5), 0);
  EXPECT_EQ(GetHoleGroupRec(g)->holes, (std::vector<int32_t>{a, b, a, c}));
  EXPECT_EQ(GroupsOfHole(a), std::vector<int32_t>{g});
  int32_t n = 0;
  EXPECT_EQ(GetHoleNumGroups(a, &n, true), 1);
  EXPECT_EQ(n, 1);
  int32_t drop[] = {a, b};
  ASSERT_EQ(RemoveHolesFromGroup(g, drop, 2), 0);
  EXPECT_EQ(GetHoleGroupRec(g)->holes, (std::vector<int32_t>{a, c}));  // the first a went
  EXPECT_EQ(drop[0], a);
  EXPECT_EQ(drop[1], b);
  int32_t count = 0;
  EXPECT_EQ(GetGroupNumHoles(g, &count), 2);
  ASSERT_EQ(ClearHoleGroup(g), 0);
  EXPECT_EQ(RemoveHolesFromGroup(g, drop, 2), -2);
  std::vector<int32_t> list;
  EXPECT_EQ(GetGroupHoleList(g, list), -1);
}

TEST(HoleTablesEmpty, GroupOperationsRefuseBadNumbersAndNames) {
  ResetHoleTables();
  int32_t g = -5;
  EXPECT_EQ(CreateHoleGroup("", &g), -1);
  EXPECT_EQ(g, -5);
  const std::string long64(64, 'x');
  EXPECT_EQ(CreateHoleGroup(long64.c_str(), &g), -1);
  const std::string long63(63, 'y');
  ASSERT_EQ(CreateHoleGroup(long63.c_str(), &g), 0);
  EXPECT_EQ(g, 1);
  EXPECT_EQ(SetHoleGroupName(g, ""), -3);
  EXPECT_EQ(SetHoleGroupName(g, long64.c_str()), -3);
  EXPECT_EQ(SetHoleGroupName(2, "ok"), -1);
  EXPECT_EQ(SetHoleGroupEye(0, true), -1);  // the placeholder is no group
  EXPECT_EQ(AddHolesToGroup(2, nullptr, 0), -1);
  EXPECT_EQ(GetHoleNumGroups(1, nullptr, true), -1);
  char name[64];
  ASSERT_EQ(GetHoleGroupName(g, name), 0);
  EXPECT_EQ(std::string(name), long63);
}

TEST(HoleTablesEmpty, TheBottomPointLiesTheDepthAndTipAgainstTheAxis) {
  struct Case {
    int32_t bottomType;
    double tipAngle;
    double depth;
  };
  const double cone = 10 + 4 / std::tan(59 * M_PI / 180);
  const Case cases[] = {
      {1, 118, cone}, {3, 118, cone}, {5, 118, 14}, {2, 118, 10}, {4, 118, 10},
      {1, 180, 10},  // no tip for a flat angle
      {1, 0, 10},
  };
  EXPECT_NEAR(cone, 12.4034, 5e-5);
  for (const Case& c : cases) {
    HoleFeatureRec r;
    r.bottomType = c.bottomType;
    r.tipAngle = c.tipAngle;
    r.axis[0] = 0;
    r.axis[1] = 0;
    r.axis[2] = 2;  // not a unit vector: the direction counts
    r.topPoint[0] = 1;
    r.topPoint[1] = 2;
    r.topPoint[2] = 3;
    r.segments.push_back(HoleSegment{1, 1, 0, 8, 8, 0, 10});
    UpdateHoleBottomPoint(r);
    EXPECT_NEAR(r.bottomPoint[0], 1, 1e-12);
    EXPECT_NEAR(r.bottomPoint[1], 2, 1e-12);
    EXPECT_NEAR(r.bottomPoint[2], 3 - c.depth, 1e-9) << c.bottomType << " " << c.tipAngle;
  }
  // No segment, or a null axis, leaves the point as it was.
  HoleFeatureRec r;
  r.bottomPoint[2] = 7;
  r.bottomType = 1;
  UpdateHoleBottomPoint(r);
  EXPECT_EQ(r.bottomPoint[2], 7);
  r.segments.push_back(HoleSegment{});
  r.axis[2] = 0;
  UpdateHoleBottomPoint(r);
  EXPECT_EQ(r.bottomPoint[2], 7);
}

TEST_F(HoleTables, DeletingAnEntityDeletesOnlyTheFirstHoleFeatureOnIt) {
  const int32_t a = AddCircleHole(4, wg_);
  const int32_t b = AddCircleHole(4, wg_);
  const int32_t other = AddCircleHole(4, wg_ + 1);  // another workgroup's circle 4
  DeleteEntityHoles(4, kGeoCircle);
  EXPECT_FALSE(DoesHoleFeatureExist(a));
  EXPECT_TRUE(DoesHoleFeatureExist(b));
  EXPECT_TRUE(DoesHoleFeatureExist(other));
  DeleteEntityHoles(4, kGeoPoint);  // a point of the same index is another entity
  EXPECT_TRUE(DoesHoleFeatureExist(b));
}

TEST(HoleTablesEmpty, TheDrillingEndKindIsBottomTypeTwo) {
  ResetHoleTables();
  const int32_t h = NewHoleFeature(false);
  GetHoleRec(h)->status = 1;
  GetHoleRec(h)->bottomType = 2;
  EXPECT_TRUE(HoleFeatureEndKind(h));
  GetHoleRec(h)->bottomType = 1;
  EXPECT_FALSE(HoleFeatureEndKind(h));
  EXPECT_FALSE(HoleFeatureEndKind(h + 1));
}

}  // namespace
