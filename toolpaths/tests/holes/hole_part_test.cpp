// The hole features go with the part: saved as its custom data item, dropped when it closes and
// read back when it opens again, under the same numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/tests/partio/partio_fixture.h"
#include "document/undo/hole_undo_hooks.h"
#include "geometry/geo_commands.h"
#include "geometry/geo_services.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/table/solid_table.h"
#include "toolpaths/holes/hole_block.h"
#include "toolpaths/holes/hole_install.h"
#include "toolpaths/holes/hole_tables.h"

namespace {

// Fixture that runs the hole tables behind a real part flow. The base class tears down first,
// while the hooks are still installed; then each hook set is replaced by an empty one and the
// tables are emptied, so nothing reaches the next test.
class HolePart : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so the failure has to
    // be checked here before anything is installed.
    if (HasFatalFailure()) return;
    InstallHoleFeatureTables();
  }
  void TearDown() override {
    PartFlowTest::TearDown();
    SetGeoServiceHooks(GeoServiceHooks{});
    SetGeoCommandHooks(GeoCommandHooks{});
    SetSolidTableHooks(SolidTableHooks{});
    SetHoleUndoHooks(HoleUndoHooks{});
    SetHoleFeatureHooks(HoleFeatureHooks{});
    ResetHoleTables();
  }
};

// Three hole features on circles 1, 2 and 3 (numbers 1, 3 and 4; 2 deleted) in two groups, the
// second one hidden.
void MakeHoles() {
  // Number h gets geoKey h * 20 + 2, so 1, 3 and 4 carry 22, 62 and 82. Status, unit, angle and
  // diameter vary with i so that records mixed up on reading would show.
  for (int32_t i = 0; i < 4; ++i) {
    HoleFeatureRec& r = *GetHoleRec(NewHoleFeature(false));
    r.status = 1 + i % 3;
    r.ownerKind = 1;
    r.geoKey = (i + 1) * 20 + 2;
    r.workgroup = 1;
    r.isInch = i % 2;
    r.tipAngle = 90 + i;
    r.bottomType = 1;
    r.topPoint[0] = 10.0 * i;
    r.segments = {HoleSegment{1, 2, 0, 6 + i, 6 + i, 0, 5}};
    // Runs last because it works from the top point, segment, tip angle and bottom type set above.
    // For i = 0 the depth is 5 plus a tip of 3 / tan(45°) = 3, which is 8 in all.
    UpdateHoleBottomPoint(r);
  }
  // Deleting from the middle leaves a gap, so the round trip has to keep entry 2 in place instead
  // of closing up the numbers.
  RemoveHoleFeature(2);
  int32_t a = 0, b = 0;
  ASSERT_EQ(CreateHoleGroup("Through", &a), 0);
  ASSERT_EQ(CreateHoleGroup("Blind", &b), 0);
  const int32_t inA[] = {1, 3};
  const int32_t inB[] = {4};
  AddHolesToGroup(a, inA, 2);
  AddHolesToGroup(b, inB, 1);
  SetHoleGroupShown(b, false);
}

TEST_F(HolePart, SavedClosedAndOpenedTheHoleFeaturesComeBackUnderTheirNumbers) {
  ASSERT_TRUE(NewPart("holes.ekvx"));
  MakeHoles();
  // These are copies because closing the part empties the tables. Entry 0 is the placeholder,
  // which is why a hole or group number indexes them directly further down.
  const std::vector<HoleFeatureRec> holes = HoleFeatureTable();
  const std::vector<HoleGroupRec> groups = HoleGroupTable();
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(HoleCount(), 0);  // the close dropped them
  ASSERT_TRUE(Open("holes.ekvx"));
  // The count takes in the deleted entry 2, which comes back with status 4, while the list below
  // leaves it out.
  ASSERT_EQ(HoleCount(), 4);
  EXPECT_EQ(ListHoleFeatures(), (std::vector<int32_t>{1, 3, 4}));
  EXPECT_EQ(GetHoleRec(2)->status, 4);
  for (int32_t h : {1, 3, 4}) {
    const HoleFeatureRec& r = *GetHoleRec(h);
    const HoleFeatureRec& was = holes[size_t(h)];
    EXPECT_EQ(r.status, was.status) << h;
    EXPECT_EQ(r.geoKey, was.geoKey) << h;
    EXPECT_EQ(r.isInch, was.isInch) << h;
    EXPECT_EQ(r.tipAngle, was.tipAngle) << h;
    // A byte comparison allows no tolerance, so the bottom point has to survive the save with
    // every bit intact.
    EXPECT_EQ(std::memcmp(r.bottomPoint, was.bottomPoint, sizeof r.bottomPoint), 0) << h;
    ASSERT_EQ(r.segments.size(), 1u);
    EXPECT_EQ(r.segments[0].segStyle, 2);
    EXPECT_EQ(r.segments[0].endDiameter, was.segments[0].endDiameter);
  }
  ASSERT_EQ(HoleGroupCount(), 2);
  for (int32_t g : {1, 2}) {
    EXPECT_STREQ(GetHoleGroupRec(g)->name, groups[size_t(g)].name);
    EXPECT_EQ(GetHoleGroupRec(g)->shown, groups[size_t(g)].shown);
    EXPECT_EQ(GetHoleGroupRec(g)->holes, groups[size_t(g)].holes);
  }
  // The part file holds the block as its custom data item.
  std::vector<uint8_t> item;
  ASSERT_TRUE(GetPartCustomData(kHoleCustomDataName, item));
  // Emptying the tables first means the hole features listed below can only have come from the
  // item's bytes.
  ResetHoleTables();
  ASSERT_EQ(ReadHoleBlock(item.data(), item.size()), 0);
  EXPECT_EQ(ListHoleFeatures(), (std::vector<int32_t>{1, 3, 4}));
}

// The first save writes the item and the second has to take it away again. Only the holes are
// deleted, not the two groups, so groups alone do not keep the item, and none are there after
// opening.
TEST_F(HolePart, APartWithoutValidHoleFeaturesDropsTheItem) {
  ASSERT_TRUE(NewPart("none.ekvx"));
  MakeHoles();
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  for (int32_t h : {1, 3, 4}) RemoveHoleFeature(h);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  ASSERT_TRUE(Open("none.ekvx"));
  std::vector<uint8_t> item;
  EXPECT_FALSE(GetPartCustomData(kHoleCustomDataName, item));
  EXPECT_EQ(HoleCount(), 0);
  EXPECT_EQ(HoleGroupCount(), 0);
}

}  // namespace

#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"

namespace {

// Fixture for hole features that lie on faces of a solid. The selection and the hole tables are
// emptied before the base class tears down, as both refer to its solids.
class HoleFaces : public solidtest::SolidTableTest {
 protected:
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    ResetHoleTables();
    SolidTableTest::TearDown();
  }
};

// Selecting a hole feature on a solid selects its faces; a face the body no longer has (an id it
// never had) leaves the hole feature when it is next selected.
TEST_F(HoleFaces, SelectingAHoleFeatureSelectsTheFacesItsSolidStillHas) {
  const int32_t solid = AddBlock("block");
  ASSERT_GT(solid, 0);
  const CBiBody body(GetSolidBiId(solid));
  ASSERT_GE(body.n_faces(), 2);
  const CBiId f0 = body.face_n(0).id(), f1 = body.face_n(1).id();
  // Starting from empty tables makes the new hole feature number 1, the number used as a literal
  // below.
  ResetHoleTables();
  HoleFeatureRec& r = *GetHoleRec(NewHoleFeature(false));
  r.status = 1;
  r.ownerKind = 2;
  r.solid = solid;
  // The id that matches no face stands between two real ones, so the test also shows that the
  // remaining references keep their order. The handles start at 0 and are filled in by the
  // selection.
  r.faces = {HoleFaceRef{int64_t(uint64_t(f0)), 0}, HoleFaceRef{987654321, 0}, HoleFaceRef{int64_t(uint64_t(f1)), 0}};
  CSolidList& sel = GetSolidSelectList();
  ASSERT_EQ(SetHoleSelected(1, true), 0);
  // Three references became two: the unmatched one was erased and f1 moved from index 2 to index
  // 1.
  ASSERT_EQ(GetHoleRec(1)->faces.size(), 2u);
  EXPECT_EQ(GetHoleRec(1)->faces[1].persistentId, int64_t(uint64_t(f1)));
  const UBiEntity t0 = UBiEntity(GetHoleRec(1)->faces[0].handle);
  const UBiEntity t1 = UBiEntity(GetHoleRec(1)->faces[1].handle);
  EXPECT_EQ(t0, body.face_n(0).entity());
  EXPECT_TRUE(sel.Contains(solid, t0));
  EXPECT_TRUE(sel.Contains(solid, t1));
  EXPECT_EQ(sel.Count(kSolidListFace), 2);
  ASSERT_EQ(SetHoleSelected(1, false), 0);
  EXPECT_FALSE(sel.Contains(solid, t0));
  EXPECT_EQ(sel.Count(kSolidListFace), 0);
  EXPECT_FALSE(IsHoleSelected(1));
}

}  // namespace
