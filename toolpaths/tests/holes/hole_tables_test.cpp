// The hole feature and hole group tables: numbering, validity, listing, groups, deletion and the
// bottom point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/entity_creation.h"
#include "geometry/machine_cs.h"
#include "geometry/entity_access.h"
#include "geometry/select_list.h"
#include "geometry/tests/geo_fixture.h"
#include "geometry/workgroups.h"
#include "document/undo/hole_undo_hooks.h"
#include "geometry/geo_commands.h"
#include "geometry/geo_services.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/table/solid_table.h"
#include "toolpaths/holes/hole_install.h"
#include "toolpaths/holes/hole_services.h"
#include "toolpaths/holes/hole_tables.h"

namespace {

// A hole feature on circle `circle` of workgroup wg, in use, with one segment.
int32_t AddCircleHole(int32_t circle, int32_t wg) {
  // Passing false appends an entry even when a deleted one could be reused, so successive calls
  // give rising numbers.
  const int32_t h = NewHoleFeature(false);
  HoleFeatureRec* r = GetHoleRec(h);
  r->status = 1;
  r->ownerKind = 1;
  // The key packs the index and the entity kind into one number: circle 4 gives 82. The workgroup
  // is not part of it and is stored separately.
  r->geoKey = circle * 20 + 2;
  r->workgroup = wg;
  r->segments.push_back(HoleSegment{1, 1, 0, 8, 8, 0, 10});
  return h;
}

// Fixture with a loaded workgroup table, empty hole tables and display hooks that report both
// solids and hole features as shown. Tests create their holes in wg_, the current workgroup, and
// TearDown clears the geometry selection as well because selected holes are entered there too.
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

// Queries for a number answer -1 and counts answer 0. Select-all and deselect-all also answer -1
// here, where a table with holes in it answers 0.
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

// With true, NewHoleFeature looks for a deleted entry below the last one and appends if it finds
// none. With 1 and 2 deleted it returns 1; with only 3 deleted it returns 4.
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
    // An appended entry's number equals the count, since HoleCount includes deleted entries. After
    // 2 was reused the count is still 3, so this call gives 4 and the count becomes 4.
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
  // Select-all passes over the deleted b, so two of the three entries end up selected. The
  // geometry selection list has to agree with the flags in the records, which the Contains checks
  // confirm.
  EXPECT_EQ(SelectAllHoles(), 0);
  EXPECT_EQ(NumSelectedHoles(), 2);
  EXPECT_TRUE(GetGeoSelectList().Contains(GeoRef{a, kGeoHole}));
  EXPECT_FALSE(GetGeoSelectList().Contains(GeoRef{b, kGeoHole}));
  EXPECT_EQ(DeselectAllHoles(), 0);
  EXPECT_EQ(NumSelectedHoles(), 0);
  EXPECT_FALSE(GetGeoSelectList().Contains(GeoRef{a, kGeoHole}));
}

// Listed and shown are separate questions: a hidden workgroup changes only the second. Here
// displayState 1 hides the workgroup and 0 shows it again.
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

// One hidden group is enough to hide a hole. The hole a is in both groups and disappears, b is
// only in the shown one and stays, and both still count as listed.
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

// The deletion has to clean up both directions: the number leaves each group's hole list, and the
// deleted hole no longer reports any groups.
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

// Passing true deletes the member holes along with the group; c is in no group and survives. A
// group that is already deleted answers -2, while a number beyond the table answers -1.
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
  // Unlike NewHoleFeature(false), creating a group takes over a deleted entry. The name and the
  // shown state checked below must be the new group's own.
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
  // Although a stands twice in the list, the group counts once for it. The number is both returned
  // and written to n.
  EXPECT_EQ(GetHoleNumGroups(a, &n, true), 1);
  EXPECT_EQ(n, 1);
  int32_t drop[] = {a, b};
  // Each number passed removes one occurrence, the first. From {a, b, a, c}, dropping a and b
  // leaves {a, c}, and the caller's array is unchanged.
  ASSERT_EQ(RemoveHolesFromGroup(g, drop, 2), 0);
  EXPECT_EQ(GetHoleGroupRec(g)->holes, (std::vector<int32_t>{a, c}));  // the first a went
  EXPECT_EQ(drop[0], a);
  EXPECT_EQ(drop[1], b);
  int32_t count = 0;
  EXPECT_EQ(GetGroupNumHoles(g, &count), 2);
  ASSERT_EQ(ClearHoleGroup(g), 0);
  // An empty group is still a group, but removing from it answers -2 and asking for its list
  // answers -1.
  EXPECT_EQ(RemoveHolesFromGroup(g, drop, 2), -2);
  std::vector<int32_t> list;
  EXPECT_EQ(GetGroupHoleList(g, list), -1);
}

TEST(HoleTablesEmpty, GroupOperationsRefuseBadNumbersAndNames) {
  ResetHoleTables();
  int32_t g = -5;
  EXPECT_EQ(CreateHoleGroup("", &g), -1);
  // A refused creation leaves the output number untouched, which the odd starting value of -5
  // makes visible.
  EXPECT_EQ(g, -5);
  // A name of 63 characters is the longest accepted, because with its terminating zero it fills
  // the 64 bytes callers provide. One character more is refused both on creation and on renaming.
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
  // The segment has diameter 8 and depth 10. A cone of 118 degrees adds the radius divided by the
  // tangent of half the angle: 4 / tan(59°) = 2.4034, giving 12.4034. Type 5 adds the plain
  // radius, giving 14, and types 2 and 4 add nothing.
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
  // With a segment now present, the zero axis is the only thing left that can stop the update. The
  // marker value 7 shows that the point was not written.
  r.segments.push_back(HoleSegment{});
  r.axis[2] = 0;
  UpdateHoleBottomPoint(r);
  EXPECT_EQ(r.bottomPoint[2], 7);
}

// Two holes share circle 4 in the current workgroup, and one call removes just the lower numbered.
// The call takes an index and a kind but no workgroup, so the hole in the neighbouring workgroup
// shows that the match is still limited to one.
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

// What the tables ask of the areas above them, counted.
struct Asked {
  int shown = 0, eyes = 0, processes = 0;
};
Asked gAsked;
bool gItem23 = false;

// The hooks capture nothing and keep their state in the globals above, so a test has to reset
// gAsked, and gItem23 where it matters, before it counts. Showing the hole features also sets
// gItem23, so a later query sees them as shown.
HoleDisplayHooks CountingHooks() {
  HoleDisplayHooks h;
  h.solidsShown = [] { return true; };
  h.holeFeaturesShown = [] { return gItem23; };
  h.showHoleFeatures = [] {
    ++gAsked.shown;
    gItem23 = true;
  };
  h.updateGroupEyes = [] { ++gAsked.eyes; };
  h.updateProcessesFromSelection = [] { ++gAsked.processes; };
  return h;
}

TEST_F(HoleTables, SelectingEveryHoleFeatureAtOnceUpdatesTheProcesses) {
  SetHoleDisplayHooks(CountingHooks());
  gAsked = {};
  EXPECT_EQ(SelectAllHoles(), -1);  // an empty table changes nothing and tells nobody
  EXPECT_EQ(DeselectAllHoles(), -1);
  EXPECT_EQ(gAsked.processes, 0);
  const int32_t a = AddCircleHole(1, wg_);
  const int32_t b = AddCircleHole(2, wg_);
  struct Step {
    void (*run)(int32_t);
    std::vector<int32_t> selected;  // afterwards
    int32_t inList;                 // hole feature entries of the geometry selection
  } steps[] = {
      {[](int32_t) { SelectAllHoles(); }, {a, b}, 2},
      {[](int32_t) { DeselectAllHoles(); }, {}, 0},
      {[](int32_t h) { ToggleHoleSelection(h); }, {a}, 1},
      {[](int32_t h) { ToggleHoleSelection(h); }, {}, 0},
  };
  int expected = 0;
  for (const Step& s : steps) {
    s.run(a);
    // Exactly one request per operation, however many holes it changes: selecting both holes at
    // once raises the counter by one, not two.
    EXPECT_EQ(gAsked.processes, ++expected);
    EXPECT_EQ(ListSelectedHoleFeatures(), s.selected);
    EXPECT_EQ(GetGeoSelectList().CountOfKind(kGeoHole), s.inList);
  }
  SetHoleSelected(b, true);  // one hole feature's flag alone: its caller refreshes
  EXPECT_EQ(gAsked.processes, expected);
}

TEST_F(HoleTables, TheGroupRefreshShowsHoleFeaturesAndTheGroupsOfSelectedOnes) {
  SetHoleDisplayHooks(CountingHooks());
  gAsked = {};
  // Starting from false gives the refresh something to switch on; the counter below shows that it
  // asks once.
  gItem23 = false;
  const int32_t a = AddCircleHole(1, wg_);
  const int32_t b = AddCircleHole(2, wg_);
  int32_t withSelected = 0, without = 0, deleted = 0;
  CreateHoleGroup("with", &withSelected);
  CreateHoleGroup("without", &without);
  CreateHoleGroup("deleted", &deleted);
  AddHolesToGroup(withSelected, &b, 1);
  AddHolesToGroup(withSelected, &a, 1);
  AddHolesToGroup(without, &a, 1);
  AddHolesToGroup(deleted, &b, 1);
  // Hiding both groups first means that any group found shown after the refresh was shown by it.
  // The deleted group also lists b, and must not appear among b's groups afterwards.
  for (int32_t g : {withSelected, without}) SetHoleGroupShown(g, false);
  DeleteHoleGroup(deleted, false);
  SetHoleSelected(b, true);
  EXPECT_FALSE(IsHoleFeatureVisible(b));
  RefreshHoleGroupDisplay();
  EXPECT_EQ(gAsked.shown, 1);
  EXPECT_TRUE(gItem23);
  EXPECT_EQ(gAsked.eyes, 1);
  bool shown = false;
  GetHoleGroupShown(withSelected, &shown);
  EXPECT_TRUE(shown);
  GetHoleGroupShown(without, &shown);
  EXPECT_FALSE(shown);  // it lists no selected hole feature
  EXPECT_TRUE(IsHoleFeatureVisible(b));
  EXPECT_FALSE(IsHoleFeatureVisible(a));  // still in the hidden group
  // Every hole feature's groups were recomputed, the deleted group left out.
  EXPECT_EQ(GetHoleRec(a)->groups, (std::vector<int32_t>{withSelected, without}));
  EXPECT_EQ(GetHoleRec(b)->groups, std::vector<int32_t>{withSelected});
}

// A coordinate system of work piece 1 turned a quarter about Z with its origin at (10, 0, 5) of
// the part: its (x, y, z) is the part's (10 - y, x, 5 + z).
int16_t QuarterTurnCS() {
  LoadCSList();
  ClearCSMatrixCache();
  trMatrix m;
  m.m[0][0] = 0, m.m[0][1] = -1, m.m[0][3] = 10;
  m.m[1][0] = 1, m.m[1][1] = 0;
  m.m[2][3] = 5;
  ClassifyMatrix(m);
  return NewCSFromMatrix(m, 1, "Quarter");
}

TEST_F(HoleTables, AHoleOnACircleHandsOutItsPointsInItsWorkPiecesXYSystem) {
  InstallHoleFeatureTables();  // the geometry services' side, below
  const int16_t cs = QuarterTurnCS();
  ASSERT_GT(cs, 0);
  // Work piece 1's XY system lies on the part's own in this part, so the part coordinates
  // above are the answer.
  const int16_t xy = WPStdCS(1, kStdXY);
  ASSERT_NE(xy, 0);
  const trMatrix* toPart = GetCSMatrix(xy);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) ASSERT_EQ(toPart->m[r][c], r == c ? 1.0 : 0.0);
  trCircle c{};
  c.radius = 0.5;
  c.centre[0] = 1;
  c.start[0] = c.end[0] = 1.5;
  c.dir = 1;
  c.cs = cs;
  const int32_t circle = CreateCircle(wg_, c, false);
  ASSERT_GT(circle, 0);
  SetGeoCS(GeoRef{circle, kGeoCircle}, cs);  // creation puts it in the current CS
  const int32_t h = AddCircleHole(circle, wg_);
  HoleFeatureRec* r = GetHoleRec(h);
  r->topPoint[0] = 1;
  UpdateHoleBottomPoint(*r);  // 10 deep along -z: (1, 0, -10)
  EXPECT_EQ(GetHoleCS(*r), cs);
  // The work piece is derived from the coordinate system of the circle the hole sits on, and the
  // call stores it in the record, which the next check reads.
  EXPECT_EQ(GetHoleWorkPiece(*r), 1);
  EXPECT_EQ(r->workPiece, 1);
  EXPECT_EQ(GetHoleWPXYCS(*r), xy);
  double top[3], bottom[3];
  int32_t out = 0;
  // The quarter turn takes the top (1, 0, 0) to (10, 1, 5) and the bottom (1, 0, -10) to (10, 1,
  // -5). The axis still runs along Z because the turn is about Z.
  ASSERT_TRUE(GetHoleAxisInWPXY(h, top, bottom, &out));
  EXPECT_EQ(out, xy);
  const double wantTop[3] = {10, 1, 5}, wantBottom[3] = {10, 1, -5};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(top[i], wantTop[i], 1e-12) << i;
    EXPECT_NEAR(bottom[i], wantBottom[i], 1e-12) << i;
  }
  // The geometry services read the same axis, in the system they ask for.
  double both[6];
  // The six values are the top point followed by the bottom point. Asked for in the circle's own
  // system, they come back unconverted.
  EXPECT_EQ(GetHoleFeaturePosInCS(h, cs, both), 0);
  // The fixture's TearDown resets only the display hooks, so the sets installed at the start of
  // this test are put back here.
  SetGeoServiceHooks(GeoServiceHooks{});
  SetGeoCommandHooks(GeoCommandHooks{});
  SetSolidTableHooks(SolidTableHooks{});
  SetHoleUndoHooks(HoleUndoHooks{});
  SetHoleFeatureHooks(HoleFeatureHooks{});
  const double wantInCS[6] = {1, 0, 0, 1, 0, -10};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(both[i], wantInCS[i], 1e-12) << i;
  RemoveHoleFeature(h);
  EXPECT_FALSE(GetHoleAxisInWPXY(h, top, bottom, &out));
}

TEST_F(HoleTables, VectorsConvertAsDirectionsOrPositions) {
  const int16_t cs = QuarterTurnCS();
  ASSERT_GT(cs, 0);
  const int16_t xy = WPStdCS(1, kStdXY);
  const int16_t unreachable = WPStdCS(2, kStdXY);  // the part has one work piece
  // Each case starts from (1, 0, 0). From xy to cs the mapping is inverted: 10 - y = 1 gives y =
  // 9, x = 0, and 5 + z = 0 gives z = -5. When either system cannot be resolved the vector stays
  // as it was.
  struct Case {
    int32_t from, to;
    bool direction;
    double want[3];
  } cases[] = {
      {cs, xy, true, {0, 1, 0}},    // turned only
      {cs, xy, false, {10, 1, 5}},  // turned and moved
      {xy, cs, false, {0, 9, -5}},
      {cs, cs, false, {1, 0, 0}},   // the same system: unchanged
      {unreachable, cs, false, {1, 0, 0}},
      {cs, 0, true, {1, 0, 0}},
  };
  for (const Case& k : cases) {
    double v[3] = {1, 0, 0};
    // Source and destination are the same array, so the conversion has to read all three
    // components before it overwrites any.
    ConvertHoleVector(k.from, k.to, v, v, k.direction);  // in place
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], k.want[i], 1e-12) << k.from << ">" << k.to << " " << i;
  }
}

// With no owner there is no entity to take a work piece from, so the answer stays at -1, and the
// XY system falls back to number 1 instead of passing on an error value.
TEST(HoleTablesEmpty, AHoleWithoutAWorkPieceUsesSystemOne) {
  ResetHoleTables();
  HoleFeatureRec* r = GetHoleRec(NewHoleFeature(false));
  EXPECT_EQ(GetHoleWorkPiece(*r), -1);  // on nothing: never computed
  EXPECT_EQ(GetHoleWPXYCS(*r), 1);
}

}  // namespace
