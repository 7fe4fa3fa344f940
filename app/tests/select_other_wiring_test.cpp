// Select Other and tool-path picking as the program wires them: a click in the geometry window
// passes its modifiers to the submenu before it goes on, and the operation menu over a picked tool
// path reaches the operations list's commands on the picked operation.
#include "app/event_pending.h"
#include "app/op_tile_commands.h"
#include "app/select_other_wiring.h"
#include "document/op_kinds.h"
#include "geometry/select_list.h"
#include "platform/events.h"
#include "platform/windows.h"
#include "solids/windows/solid_context_menus.h"
#include "toolpaths/holes/hole_tables.h"
#include "ui/framework/toolpath_pick.h"
#include "ui/tests/framework/select_other_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int16_t> gClicks;
std::vector<int16_t> gEdited;

class SelectOtherWiring : public pickstest::PickTest {
 protected:
  void SetUp() override {
    PickTest::SetUp();
    if (HasFatalFailure()) return;
    savedEvents_ = GetEventPendingHooks();
    savedOpHooks_ = GetOpTileCommandHooks();
    ClearWindowClickRegistries();
    savedSolidMenus_ = GetSolidMenuHooks();
    SetSolidMenuHooks(SolidMenuHooks{});
    WireSelectOther();
    // What handles the clicks after the pick memory's reset.
    for (int16_t n : {int16_t(3), int16_t(9)})
      RegisterContentClickHandler(n, [](EventRecord*, int16_t w) {
        gClicks.push_back(w);
        return true;
      });
    gClicks.clear();
    gEdited.clear();
  }
  void TearDown() override {
    SetSolidMenuHooks(savedSolidMenus_);
    SetEventPendingHooks(savedEvents_);
    ClearWindowClickRegistries();
    SetOpTileCommandHooks(savedOpHooks_);
    SetToolpathMenuHooks(ToolpathMenuHooks{});
    SetPickedOp(-1);
    SetOpMenuTarget(-1);
    PickTest::TearDown();
  }
  static EventRecord Click(int16_t modifiers) {
    EventRecord e{};
    e.what = mouseDown;
    e.where = pickstest::kOriginGlobal;
    e.modifiers = uint16_t(modifiers);
    return e;
  }
  EventPendingHooks savedEvents_;
  OpTileCommandHooks savedOpHooks_;
  SolidMenuHooks savedSolidMenus_;
};

TEST_F(SelectOtherWiring, AClickInTheGeometryWindowKeepsTheCurrentPickOnlyWithTheControlKey) {
  LineThroughOrigin(0, 1);
  const GeoRef circle = CircleThroughOrigin(2);
  MenuHandle menu = NewContextMenu(0);
  auto choose = [&] {
    ASSERT_TRUE(BuildSelectOtherMenu(pickstest::kOriginGlobal, menu));
    ASSERT_TRUE(HandleSelectOtherChoice(SubmenuOf(menu, CountMItems(menu)), 2));
    ASSERT_EQ(GetSelectOtherPick().geo, circle);
  };
  choose();
  EventRecord control = Click(controlKey);
  RunContentClickHandlers(&control, 9);
  EXPECT_EQ(GetSelectOtherPick().geo, circle);
  EXPECT_TRUE(IsSelectOtherControlClick());
  EXPECT_TRUE(GetSelectOtherGroups().empty()) << "every click disposes the submenus";
  // A click in another window leaves it alone; a plain click in window 9 forgets it.
  choose();
  EventRecord plain = Click(0);
  RunContentClickHandlers(&plain, 3);
  EXPECT_EQ(GetSelectOtherPick().geo, circle);
  RunContentClickHandlers(&plain, 9);
  EXPECT_EQ(GetSelectOtherPick().kind, 0);
  EXPECT_FALSE(IsSelectOtherControlClick());
  // The click goes on to what handled clicks before.
  EXPECT_EQ(gClicks, (std::vector<int16_t>{9, 3, 9}));
}

TEST_F(SelectOtherWiring, TheOperationMenuRunsTheListsCommandsOnThePickedOperation) {
  EXPECT_NE(GetPickSearch(0x400), nullptr) << "tool paths are among the pick searches";
  OpTileCommandHooks ops;
  ops.editOp = [](int16_t op) { gEdited.push_back(op); };
  SetOpTileCommandHooks(ops);
  EXPECT_FALSE(ToolpathMenuChoice(4));
  SetPickedOp(12);
  EXPECT_TRUE(ToolpathMenuChoice(4));  // "Op Data..."
  EXPECT_EQ(gEdited, std::vector<int16_t>{12});
}

TEST_F(SelectOtherWiring, AHoleFeatureChosenFromTheSubmenuIsSelectedAloneOrAdded) {
  ResetHoleTables();
  auto hole = [] {
    const int32_t h = NewHoleFeature(false);
    HoleFeatureRec* r = GetHoleRec(h);
    r->status = 1;
    r->ownerKind = 1;
    r->geoKey = h * 20 + kGeoCircle;
    r->workgroup = GetCurWG();
    return h;
  };
  const int32_t a = hole(), b = hole();
  const auto pick = [](int32_t h) { return MakeEntityPick(GeoRef{h, kGeoHole}, kPickKindHole); };
  struct Step {
    int32_t hole;
    bool secondary;  // keeps what was selected
    std::vector<int32_t> selected;
  } steps[] = {{a, false, {a}}, {b, false, {b}}, {a, true, {a, b}}, {a, true, {a, b}}};
  for (const Step& s : steps) {
    ResetSelectOther(false, false, s.secondary, false);
    SelectPick(pick(s.hole));
    EXPECT_EQ(ListSelectedHoleFeatures(), s.selected) << s.hole;
    EXPECT_EQ(GetGeoSelectList().CountOfKind(kGeoHole), int32_t(s.selected.size())) << s.hole;
  }
  GetGeoSelectList().Clear(false);
  ResetHoleTables();
}

// The solid and edge menus end with the things under a click in the geometry window, and a
// choice among them selects it there; a menu raised where another window covers the point
// lists nothing of the geometry window.
TEST_F(SelectOtherWiring, TheSolidMenusOfAGeometryWindowClickEndWithSelectOther) {
  LineThroughOrigin(0, 1);
  const GeoRef circle = CircleThroughOrigin(2);
  const SolidMenuHooks& hooks = GetSolidMenuHooks();
  ASSERT_NE(hooks.appendPickEntries, nullptr);
  ASSERT_NE(hooks.choosePickEntry, nullptr);
  WindowPtr hit = nullptr;
  ASSERT_EQ(FindWindow(pickstest::kOriginGlobal, &hit), inContent);
  ASSERT_EQ(hit, window_);
  MenuHandle menu = NewContextMenu(3);
  hooks.appendPickEntries(menu, pickstest::kOriginGlobal);
  ASSERT_EQ(CountMItems(menu), 5) << "a separator and the submenu after the menu's own entries";
  const int16_t sub = SubmenuOf(menu, 5);
  ASSERT_NE(sub, 0);
  EXPECT_FALSE(hooks.choosePickEntry(kSolidMenuId, 2)) << "the menu's own entries stay the menu's";
  EXPECT_TRUE(hooks.choosePickEntry(sub, 2));
  EXPECT_EQ(GetSelectOtherPick().geo, circle);
  EXPECT_TRUE(GetGeoSelectList().Contains(circle));

  // Another window over the click: the menu keeps only its own entries.
  Rect over{int16_t(pickstest::kOriginGlobal.v - 20), int16_t(pickstest::kOriginGlobal.h - 20),
            int16_t(pickstest::kOriginGlobal.v + 20), int16_t(pickstest::kOriginGlobal.h + 20)};
  WindowPtr cover = NewCWindow(nullptr, &over, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
  ASSERT_NE(cover, nullptr);
  MenuHandle covered = NewContextMenu(3);
  hooks.appendPickEntries(covered, pickstest::kOriginGlobal);
  EXPECT_EQ(CountMItems(covered), 3);
  DisposeWindow(cover);
}

}  // namespace
