/*
 * Checks the walks that visit the geometry of one type and change the selection list: which slots
 * they visit, which entities they let in, and what a toggle does to entities already selected. The
 * fixture loads a workgroup table, the tests put points in its current workgroup, and each result
 * is read back from the selection list. That list is shared by all tests, so the fixture empties
 * it before and after each one.
 */
#include "geometry/selection_walks.h"

#include "geometry/annotation_list.h"
#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "geo_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using geotest::GeoTest;
using geotest::NewTestPoint;

class SelectionWalks : public GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    // A failed load ends SetUp here with wg_ still -1, and the test body is then not run.
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    Sel().SetLive(0);  // no drawing: the walks' list operations only
    Sel().Clear(false);
  }
  // The list outlives the fixture, so its live state goes back to 1 for whatever test runs next.
  void TearDown() override {
    Sel().Clear(false);
    Sel().SetLive(1);
    GeoTest::TearDown();
  }
  static CSelectList& Sel() { return GetGeoSelectList(); }
  // Sorted, so the expectations do not depend on the order in which a walk added the entities.
  std::vector<int32_t> SelectedSlots(int32_t type) {
    std::vector<GeoRef> refs;
    Sel().CollectOfKind(type, refs);
    std::vector<int32_t> slots;
    for (const GeoRef& r : refs) slots.push_back(r.slot);
    std::sort(slots.begin(), slots.end());
    return slots;
  }
  int16_t wg_ = -1;
};

TEST_F(SelectionWalks, RangesRunOverSlotsFromOneAndAnnotationsFromZero) {
  for (int i = 0; i < 3; ++i) NewTestPoint(wg_, i, 0);
  std::vector<GeoRef> seen;
  bool draw = false;
  // The predicate records each visit and answers false, so the walk selects nothing.
  SelectGeoOfTypeIf(kGeoPoint, draw, [&](const GeoRef& r) {
    seen.push_back(r);
    return false;
  });
  const int32_t slots = GetGeoSlotCount(kGeoPoint);
  ASSERT_GE(slots, 3);
  ASSERT_EQ(int32_t(seen.size()), slots);
  EXPECT_EQ(seen.front().slot, 1);
  EXPECT_EQ(seen.back().slot, slots);
  EXPECT_EQ(seen.front().type, kGeoPoint);
  // The end is one past the last slot: with 3 slots the range runs from 1 to 4, and 4 is not
  // visited.
  EXPECT_EQ(GeoSlotRangeEnd(kGeoPoint, wg_).slot, slots + 1);
  EXPECT_EQ(GetCurWG(), wg_);
  EXPECT_EQ(GeoSlotRangeBegin(kGeoLine).slot, 1);

  // No annotations: nothing visited, no list call.
  for (int32_t type : {int32_t(kGeoDimension), int32_t(kGeoText), int32_t(kGeoLine)}) {
    seen.clear();
    SelectGeoOfTypeIf(type, draw, [&](const GeoRef& r) {
      seen.push_back(r);
      return true;
    });
    EXPECT_TRUE(seen.empty()) << type;
  }
  // The predicate above accepts whatever it is offered, so an empty list confirms that nothing was
  // offered.
  EXPECT_EQ(Sel().Count(), 0);

  AnnotationList* list = GetWGAnnotations(wg_);
  ASSERT_NE(list, nullptr);
  uint8_t dim[kDimensionRecSize] = {};
  list->AddDimension(dim);
  list->AddDimension(dim);
  seen.clear();
  SelectGeoOfTypeIf(kGeoDimension, draw, [&](const GeoRef& r) {
    seen.push_back(r);
    return false;
  });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].slot, 0);
  EXPECT_EQ(seen[1].slot, 1);
  // With no texts, begin and end are both 0, which makes the range empty.
  EXPECT_EQ(GeoTypeRangeBegin(kGeoText).slot, 0);
  EXPECT_EQ(GeoTypeRangeEnd(kGeoText, wg_).slot, 0);
}

TEST_F(SelectionWalks, EachWalkTakesTheEntitiesItsRuleAllows) {
  // 1 plain, 2 hidden, 3 deleted, 4 of CS 2, 5 hidden of CS 2.
  for (int i = 0; i < 5; ++i) NewTestPoint(wg_, i, 0);
  SetGeoHidden(wg_, MakeGeoRef(2, kGeoPoint), true);
  MarkGeoDeleted(MakeGeoRef(3, kGeoPoint));
  SetGeoCS(MakeGeoRef(4, kGeoPoint), 2);
  SetGeoCS(MakeGeoRef(5, kGeoPoint), 2);
  SetGeoHidden(wg_, MakeGeoRef(5, kGeoPoint), true);
  const int16_t cs1 = GetGeoCS(MakeGeoRef(1, kGeoPoint));
  // If the default CS were 2, the two CS cases below could not be told apart.
  ASSERT_NE(cs1, 2);

  class OddSlots : public WindowPickTest {
   public:
    // Accepts slots 1, 3 and 5, so it also hits the deleted point and a hidden one.
    bool Hits(const GeoRef& r) const override { return r.slot <= 5 && r.slot % 2 == 1; }
  };
  bool draw = false;
  // The plain walk leaves out only the deleted 3. The CS walks also leave out the hidden 2 and 5.
  // The window walk takes whatever Hits accepts, 3 and 5 included.
  struct Case {
    const char* name;
    std::function<void()> walk;
    std::vector<int32_t> selected;
  } cases[] = {
      {"all", [&] { SelectAllGeoOfType(kGeoPoint, draw); }, {1, 2, 4, 5}},
      {"in CS 2", [&] { SelectGeoOfTypeInCS(kGeoPoint, draw, 2); }, {4}},
      {"in the first CS", [&] { SelectGeoOfTypeInCS(kGeoPoint, draw, cs1); }, {1}},
      {"in a window", [&] { SelectGeoOfTypeInWindow(kGeoPoint, draw, OddSlots{}); }, {1, 3, 5}},
      {"if", [&] { SelectGeoOfTypeIf(kGeoPoint, draw, [](const GeoRef& r) { return r.slot == 4 || r.slot == 5; }); }, {4, 5}},
  };
  for (const Case& c : cases) {
    Sel().Clear(false);
    c.walk();
    EXPECT_EQ(SelectedSlots(kGeoPoint), c.selected) << c.name;
  }
  // The if-walk adds without a parameter.
  double param = 0;
  // Slot 4 is still selected from the last case, so false means it has no parameter, not that it
  // is absent.
  EXPECT_FALSE(Sel().GetParam(MakeGeoRef(4, kGeoPoint), &param));
}

TEST_F(SelectionWalks, ToggleTakesOutWhatIsInAndPutsInWhatIsNot) {
  for (int i = 0; i < 4; ++i) NewTestPoint(wg_, i, 0);
  Sel().Clear(false);
  Sel().AddWithParam(MakeGeoRef(1, kGeoPoint), 0.5, false);
  Sel().Add(MakeGeoRef(4, kGeoPoint), false);
  double before = 0;
  // Shows that the parameter is there at first, so its absence at the end is the toggle's doing.
  ASSERT_TRUE(Sel().GetParam(MakeGeoRef(1, kGeoPoint), &before));
  bool draw = false;
  const auto firstThree = [](const GeoRef& r) { return r.slot <= 3; };
  // Slot 1 goes out, 2 and 3 come in, and 4 fails the predicate and stays. The second toggle
  // reverses this.
  ToggleGeoOfTypeIf(kGeoPoint, draw, firstThree);
  EXPECT_EQ(SelectedSlots(kGeoPoint), (std::vector<int32_t>{2, 3, 4}));
  ToggleGeoOfTypeIf(kGeoPoint, draw, firstThree);
  EXPECT_EQ(SelectedSlots(kGeoPoint), (std::vector<int32_t>{1, 4}));
  double param = 0;
  EXPECT_FALSE(Sel().GetParam(MakeGeoRef(1, kGeoPoint), &param));  // back without its parameter
}

}  // namespace
