// The Select Other submenu over a workgroup whose entities overlap at the world origin: which
// menus are made for how many picks, the choice and the current pick, the preview through raised
// menu-tracking reports and the selections put back, and the submenu ids running out.
#include "ui/tests/framework/select_other_fixture.h"

#include "geometry/select_list.h"
#include "solids/selection/solid_list.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <set>

namespace pickstest {
namespace {

// Three hole features at the origin, through the hole owner's search slot.
bool ThreeHoles(Point, PickList& list) {
  // The picks only carry ids 1 to 3: no hole is made in the workgroup, and the click point is
  // ignored, so the search gives the same three wherever it runs.
  for (int32_t id = 1; id <= 3; ++id) list.Add(MakeEntityPick(GeoRef{id, kGeoHole}, kPickKindHole));
  return true;
}

class SelectOtherTest : public PickTest {
 protected:
  std::vector<GeoRef> Selected() {
    std::vector<GeoRef> out;
    GetGeoSelectList().CollectAll(out);
    return out;
  }
};

// The rows stand on both sides of each threshold. One line under the click is not enough for a
// submenu, two things are. 3 + 9 + 9 = 21 picks still go into one flat list, while 4 + 9 + 9 = 22
// are split into a submenu for each kind.
TEST_F(SelectOtherTest, TheNumberOfThingsUnderTheClickDecidesTheSubmenu) {
  struct Case {
    int points, lines, circles;
    bool holes;
    int picks;  // 0: no Select Other item
    std::vector<std::string> top;  // the Select Other submenu's items
  } cases[] = {
      {0, 0, 0, false, 0, {}},
      {0, 1, 0, false, 0, {}},
      {0, 1, 1, false, 2, {"Line 1", "Circle 1"}},
      {3, 9, 9, false, 21, {}},
      {4, 9, 9, false, 22, {"Point", "Line", "Circle"}},
      {9, 9, 9, true, 30, {"Line", "Circle", "Hole", "Point"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picks);
    // The framework has already run SetUp for the test, so each row ends that state first and
    // starts another; the framework's closing TearDown then matches the last row's SetUp. A fresh
    // workgroup lets the labels count from slot 1 again.
    TearDown();
    SetUp();
    Overlap(c.points, c.lines, c.circles);
    // Set after the TearDown above, which empties this search slot. Its three holes and the 27
    // drawn entities make the 30 picks.
    if (c.holes) SetPickSearch(0x1000, ThreeHoles);
    MenuHandle menu = NewContextMenu(2);
    const bool added = BuildSelectOtherMenu(kOriginGlobal, menu);
    EXPECT_EQ(added, c.picks > 0);
    if (!c.picks) {
      EXPECT_EQ(CountMItems(menu), 2);
      EXPECT_TRUE(GetSelectOtherGroups().empty());
      continue;
    }
    // A separator, then the hierarchical item titled by string 42.
    ASSERT_EQ(CountMItems(menu), 4);
    EXPECT_EQ(ItemText(menu, 3), "-");
    EXPECT_EQ(ItemText(menu, 4), "Select Other");
    const int16_t id = SubmenuOf(menu, 4);
    EXPECT_EQ(id, 7000);
    MenuHandle sub = GetMenuHandle(id);
    ASSERT_NE(sub, nullptr);
    const std::vector<std::string> items = Items(sub);
    if (c.picks <= 21) {
      ASSERT_EQ(int(items.size()), c.picks);
      if (!c.top.empty()) EXPECT_EQ(items, c.top);
      // List order: points, lines, circles, each by slot.
      EXPECT_EQ(items.front(), c.points ? "Point 1" : "Line 1");
      EXPECT_EQ(items.back(), "Circle " + std::to_string(c.circles));
      for (int16_t i = 1; i <= CountMItems(sub); ++i) EXPECT_EQ(SubmenuOf(sub, i), 0);
      EXPECT_EQ(GetSelectOtherGroups().size(), 1u);
      continue;
    }
    // Groups in ascending kind place (points 0, lines 1, circles 2, holes 13).
    std::vector<std::string> expected = {"Point", "Line", "Circle"};
    if (c.holes) expected.push_back("Hole");
    EXPECT_EQ(items, expected);
    // Seeded with the parent's id, so an insertion fails when a group repeats that one as well as
    // when two groups share an id.
    std::set<int16_t> ids{id};
    for (int16_t i = 1; i <= CountMItems(sub); ++i) {
      const int16_t g = SubmenuOf(sub, i);
      ASSERT_GE(g, 7001);
      ASSERT_LT(g, 8000);
      EXPECT_TRUE(ids.insert(g).second) << "each group its own id";
      MenuHandle group = GetMenuHandle(g);
      ASSERT_NE(group, nullptr);
      const std::vector<std::string> listed = Items(group);
      const int full = expected[size_t(i - 1)] == "Point" ? c.points : expected[size_t(i - 1)] == "Hole" ? 3 : 9;
      if (full > 8) {
        ASSERT_EQ(listed.size(), 9u);
        EXPECT_EQ(listed.back(), "...");
        EXPECT_FALSE(IsMenuItemEnabled(group, 9));
        EXPECT_EQ(listed[7], expected[size_t(i - 1)] + " 8");
      } else {
        EXPECT_EQ(int(listed.size()), full);
      }
    }
    // One more than the kinds, for the submenu that holds the groups: 22 picks give 3 + 1 = 4, and
    // 30 picks with holes give 4 + 1 = 5.
    EXPECT_EQ(GetSelectOtherGroups().size(), expected.size() + 1);
  }
}

TEST_F(SelectOtherTest, AChoiceSelectsItsPickWhichIsCheckedTheNextTime) {
  const GeoRef line = LineThroughOrigin(0, 1);
  const GeoRef circle = CircleThroughOrigin(2);
  // Starts 40 pixels from the click on both axes at 8 pixels per unit, so it is not among the
  // picks. Selected beforehand, it shows whether the choice replaces the selection or adds to it.
  const GeoRef other = Line(5, 5, 6, 6);
  GetGeoSelectList().Add(other, false);
  MenuHandle menu = NewContextMenu(0);
  ASSERT_TRUE(BuildSelectOtherMenu(kOriginGlobal, menu));
  ASSERT_EQ(CountMItems(menu), 1) << "no separator in an empty menu";
  const int16_t id = SubmenuOf(menu, 1);
  MenuHandle sub = GetMenuHandle(id);
  EXPECT_FALSE(Checked(sub, 1));
  EXPECT_FALSE(Checked(sub, 2));
  EXPECT_NE(GetMenuTrackingDelegate(), nullptr);

  EXPECT_FALSE(HandleSelectOtherChoice(311, 2)) << "another menu";
  ASSERT_TRUE(HandleSelectOtherChoice(id, 2));
  EXPECT_EQ(GetMenuTrackingDelegate(), nullptr);
  // Menu items count from 1 and the picks from 0, so item 2, the circle, is pick 1.
  EXPECT_EQ(GetSelectOtherPickIndex(), 1);
  EXPECT_EQ(GetSelectOtherPick().geo, circle);
  EXPECT_EQ(Selected(), std::vector<GeoRef>{circle}) << "the pick replaces the selection";

  // The next control-click keeps the current pick; its entry carries the check mark.
  ResetSelectOther(false, true, false, false);
  EXPECT_EQ(GetSelectOtherPick().geo, circle);
  ASSERT_TRUE(BuildSelectOtherMenu(kOriginGlobal, menu));
  sub = GetMenuHandle(SubmenuOf(menu, CountMItems(menu)));
  ASSERT_NE(sub, nullptr);
  EXPECT_FALSE(Checked(sub, 1));
  EXPECT_TRUE(Checked(sub, 2));
  EXPECT_EQ(GetSelectOtherPickIndex(), -1);

  // A click without the control key forgets it.
  ResetSelectOther(false, false, false, false);
  EXPECT_EQ(GetSelectOtherPick().kind, 0);
  EXPECT_TRUE(GetSelectOtherGroups().empty());
  EXPECT_EQ(GetMenuHandle(id), nullptr) << "the submenus are disposed";
  (void)line;
}

TEST_F(SelectOtherTest, AChoiceBeyondTheGroupsPicksForgetsTheCurrentPickAndSelectsNothing) {
  LineThroughOrigin(0, 1);
  const GeoRef circle = CircleThroughOrigin(2);
  MenuHandle menu = NewContextMenu(1);
  ASSERT_TRUE(BuildSelectOtherMenu(kOriginGlobal, menu));
  const int16_t id = SubmenuOf(menu, 3);
  ASSERT_TRUE(HandleSelectOtherChoice(id, 2));
  ASSERT_EQ(GetSelectOtherPick().geo, circle);
  ResetSelectOther(false, true, false, false);
  ASSERT_TRUE(BuildSelectOtherMenu(kOriginGlobal, menu));
  // The first choice left the circle selected; without clearing it, the check for an empty
  // selection at the end could not tell the two choices apart.
  GetGeoSelectList().Clear(false);
  // The submenu has two picks, so item 3 lies past its end. The id is still one of Select Other's,
  // which is why the choice counts as handled although there is no pick behind it.
  EXPECT_TRUE(HandleSelectOtherChoice(SubmenuOf(menu, CountMItems(menu)), 3)) << "handled all the same";
  EXPECT_EQ(GetSelectOtherPick().kind, 0);
  EXPECT_EQ(GetSelectOtherPickIndex(), -1);
  EXPECT_TRUE(Selected().empty());
}

TEST_F(SelectOtherTest, MovingThroughTheSubmenuPreviewsAndClosingItPutsTheSelectionsBack) {
  const GeoRef line = LineThroughOrigin(0, 1);
  const GeoRef circle = CircleThroughOrigin(2);
  // Selected before the menu opens: a line elsewhere and a dimension away from the click.
  const GeoRef far = Line(5, 5, 6, 6);
  // Six units from the origin is 48 pixels, so these points stay out of the picks, and the submenu
  // holds the line as item 1 and the circle as item 2.
  const GeoRef a = Point3(-4, -6), b = Point3(4, -6);
  CDimension d;
  ASSERT_TRUE(d.Create(&a, &b, nullptr, 2));
  CAnnotationList annots(GetWGAnnotations(wg_));
  ASSERT_EQ(annots.AddDimension(d), 0);
  const GeoRef dim{1, kGeoDimension};
  InstallAnnotationServices();
  GetGeoSelectList().Add(far, false);
  // A dimension's selection is not kept in the geometry list: with it selected, Selected() below
  // still gives just the line elsewhere. That is why it is asked for through IsGeoSelected.
  SetGeoSelected(dim, true, false);
  ASSERT_TRUE(IsGeoSelected(dim, false));
  const int solidsBefore = GetSolidSelectList().Count(0);

  MenuHandle menu = NewContextMenu(0);
  ASSERT_TRUE(BuildSelectOtherMenu(kOriginGlobal, menu));
  const int16_t id = SubmenuOf(menu, 1);

  // A highlight before tracking begins, or in another menu, previews nothing.
  RaiseMenuTrackingItem(id, 1);
  EXPECT_FALSE(IsSelectOtherPreviewing());
  RaiseMenuTrackingPhase(kMenuTrackingBegins);
  EXPECT_TRUE(IsSelectOtherTracking());
  RaiseMenuTrackingItem(311, 1);
  EXPECT_FALSE(IsSelectOtherPreviewing());
  EXPECT_EQ(Selected(), (std::vector<GeoRef>{far}));

  RaiseMenuTrackingItem(id, 1);
  EXPECT_TRUE(IsSelectOtherPreviewing());
  EXPECT_EQ(Selected(), std::vector<GeoRef>{line});
  EXPECT_FALSE(IsGeoSelected(dim, false));
  // Moving on swaps one preview for the next. What is put back must be the selection from before
  // the first one; if the line's preview were saved in its turn, the line would come back at the
  // end.
  RaiseMenuTrackingItem(id, 2);
  EXPECT_EQ(Selected(), std::vector<GeoRef>{circle});
  EXPECT_TRUE(IsGeoSelected(circle, false));
  EXPECT_FALSE(IsGeoSelected(line, false));

  RaiseMenuTrackingPhase(kMenuTrackingEnds);
  EXPECT_FALSE(IsSelectOtherPreviewing());
  EXPECT_FALSE(IsSelectOtherTracking());
  EXPECT_EQ(Selected(), std::vector<GeoRef>{far});
  EXPECT_TRUE(IsGeoSelected(far, false));
  EXPECT_FALSE(IsGeoSelected(circle, false));
  EXPECT_TRUE(IsGeoSelected(dim, false));
  EXPECT_EQ(GetSolidSelectList().Count(0), solidsBefore);
  EXPECT_EQ(GetMenuTrackingDelegate(), nullptr);
  EXPECT_EQ(GetSelectOtherPick().kind, 0) << "no choice made";
}

TEST_F(SelectOtherTest, AChoiceDuringThePreviewIsNotUndoneWhenTrackingEnds) {
  LineThroughOrigin(0, 1);
  const GeoRef circle = CircleThroughOrigin(2);
  const GeoRef far = Line(5, 5, 6, 6);
  GetGeoSelectList().Add(far, false);
  MenuHandle menu = NewContextMenu(0);
  ASSERT_TRUE(BuildSelectOtherMenu(kOriginGlobal, menu));
  const int16_t id = SubmenuOf(menu, 1);
  RaiseMenuTrackingPhase(kMenuTrackingBegins);
  RaiseMenuTrackingItem(id, 1);
  RaiseMenuTrackingItem(id, 2);
  // By now a preview is showing and the older selection is waiting to be put back. The choice has
  // to come before the report that tracking ends: it removes the callback that would otherwise
  // restore that selection over the chosen circle.
  ASSERT_TRUE(HandleSelectOtherChoice(id, 2));
  RaiseMenuTrackingPhase(kMenuTrackingEnds);  // the callback is gone: nothing is put back
  EXPECT_EQ(Selected(), std::vector<GeoRef>{circle});
}

TEST_F(SelectOtherTest, WithoutFreeSubmenuIdsNoItemIsAddedAndNoGroupStays) {
  // Every id taken: nothing at all.
  Overlap(0, 1, 1);
  for (int16_t id = 7000; id < 8000; ++id) {
    MenuHandle m = newmenu(id, "taken");
    ZMKInsertMenu(m, hierMenu);
    menus_.push_back(m);
  }
  MenuHandle menu = NewContextMenu(2);
  EXPECT_FALSE(BuildSelectOtherMenu(kOriginGlobal, menu));
  EXPECT_EQ(CountMItems(menu), 2);
  EXPECT_EQ(FindFreeSelectOtherMenuId(), 0);

  // 22 picks want four ids; with two free the groups made are disposed with the submenu.
  TearDown();
  SetUp();
  Overlap(4, 9, 9);
  // Leaves 7000 and 7001 free: enough for the submenu and one group, while three kinds need 1 + 3
  // = 4 ids.
  for (int16_t id = 7002; id < 8000; ++id) {
    MenuHandle m = newmenu(id, "taken");
    ZMKInsertMenu(m, hierMenu);
    menus_.push_back(m);
  }
  menu = NewContextMenu(2);
  EXPECT_FALSE(BuildSelectOtherMenu(kOriginGlobal, menu));
  EXPECT_EQ(CountMItems(menu), 2);
  EXPECT_TRUE(GetSelectOtherGroups().empty());
  EXPECT_EQ(GetMenuHandle(7000), nullptr);
  EXPECT_EQ(GetMenuHandle(7001), nullptr);
  EXPECT_EQ(GetMenuTrackingDelegate(), nullptr);
}

TEST_F(SelectOtherTest, AnAnnotationMenuIsEmptiedBeforeTheBuild) {
  MenuHandle menu = NewContextMenu(3);
  MarkAnnotationContextMenu();
  // Nothing is drawn at the origin, so there is nothing to list, yet the three entries go: the
  // emptying does not wait for picks to be found.
  EXPECT_FALSE(BuildSelectOtherMenu(kOriginGlobal, menu));
  EXPECT_EQ(CountMItems(menu), 0);
  // The mark is used up: the next menu keeps its items.
  appendmenu(menu, "Again");
  Overlap(0, 1, 1);
  EXPECT_TRUE(BuildSelectOtherMenu(kOriginGlobal, menu));
  EXPECT_EQ(Items(menu), (std::vector<std::string>{"Again", "-", "Select Other"}));
}

TEST_F(SelectOtherTest, AToolPathPickIsForgottenWhileTheCamPaletteIsClosed) {
  // A tool-path pick from the tool-path search slot beside a line.
  SetPickSearch(0x400, [](Point, PickList& list) {
    // The pick has no entity behind it; its text comes from the two owner numbers, "Tool Path 4
    // 1". The line beside it is needed because a single pick makes no submenu.
    PickRec p;
    p.kind = kPickKindToolPath;
    p.ownerA = 4;
    p.ownerB = 1;
    return list.Add(p);
  });
  LineThroughOrigin(0, 1);
  MenuHandle menu = NewContextMenu(0);
  ASSERT_TRUE(BuildSelectOtherMenu(kOriginGlobal, menu));
  MenuHandle sub = GetMenuHandle(SubmenuOf(menu, 1));
  EXPECT_EQ(Items(sub), (std::vector<std::string>{"Line 1", "Tool Path 4 1"}));
  GetGeoSelectList().Clear(false);
  ASSERT_TRUE(HandleSelectOtherChoice(SubmenuOf(menu, 1), 2));
  EXPECT_EQ(GetSelectOtherPick().kind, kPickKindToolPath);
  EXPECT_TRUE(Selected().empty()) << "a tool path is only remembered";
  // Static so that the hook below, a lambda without captures, can read it and see later changes.
  static bool camPalOpen = true;
  SelectOtherHooks h;
  h.isCAMPalOpen = [] { return camPalOpen; };
  SetSelectOtherHooks(h);
  ResetSelectOther(false, true, false, false);
  EXPECT_EQ(GetSelectOtherPick().kind, kPickKindToolPath);
  // The same reset with the same arguments now forgets the pick: for a tool path, the request to
  // keep it counts only while the palette is open.
  camPalOpen = false;
  ResetSelectOther(false, true, false, false);
  EXPECT_EQ(GetSelectOtherPick().kind, 0);
}

TEST_F(SelectOtherTest, PickItemsAreFormattedByKind) {
  // The entity reference gets kind 0, so text and place must come from the pick's own kind. The
  // other numbers matter to some kinds: the wire prints its sub id in hex (0x2af as "2af"), and
  // the two path kinds print their owners and no id.
  auto pick = [](int32_t kind, int32_t id, int32_t sub, int32_t a, int32_t b) {
    PickRec p = MakeEntityPick(GeoRef{id, 0}, kind);
    p.subId = sub;
    p.ownerA = a;
    p.ownerB = b;
    return p;
  };
  struct Case {
    PickRec pick;
    std::string text;
    int32_t place;
  } cases[] = {
      {pick(kPickKindPoint, 7, 0, -1, -1), "Point 7", 0},
      {pick(kPickKindCurve, 2, 0, -1, -1), "Curve 2", 3},
      {pick(kPickKindDimension, 3, 0, -1, -1), "Dimen 3", 4},
      {pick(kPickKindText, 4, 0, -1, -1), "Text 4", 5},
      {pick(kPickKindWire, 5, 0x2af, -1, -1), "Wire 5 2af", 9},
      {pick(kPickKindToolPath, -1, 0, 12, 0), "Tool Path 12 0", 10},
      {pick(kPickKindProfilePath, -1, 0, 3, 1), "Prof Path 3 1", 11},
      {pick(kPickKindHole, 6, 0, -1, -1), "Hole 6", 13},
      {pick(0x8000, 6, 0, -1, -1), "Point 6", 0},  // an unknown kind takes place 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char buf[256] = "unchanged";
    EXPECT_EQ(PickKindNameIndex(c.pick), c.place);
    EXPECT_EQ(std::string(FormatPickItem(c.pick, buf, sizeof buf)), c.text);
  }
  char small[6] = "";
  EXPECT_STREQ(FormatPickItem(pick(kPickKindLine, 1234, 0, -1, -1), small, sizeof small), "Line ");
}

TEST_F(SelectOtherTest, AFormatOfTheWrongShapeTakesOnlyThePicksOwnValues) {
  // The language's formats come from a resource: conversions beyond the kind's values read nothing.
  const int16_t saved = CurResFile();
  CloseResFile(gTextFileRefs.uiText);
  // One file per process: the shards of this executable run side by side.
  const std::string table = ::testing::TempDir() + "kv-pick-formats-" + std::to_string(getpid()) + ".rsc";
  std::remove(table.c_str());
  createresfile(table.c_str());
  gTextFileRefs.uiText = openresfile(table.c_str(), fsRdWrPerm);
  ASSERT_GT(gTextFileRefs.uiText, 0);
  // A point supplies one value, its id 9. The first %d takes it, the second %d and the %x find
  // none left and print 0, %s and %n print nothing, and the bar ends the entry. The blanks around
  // the empty conversions stay, hence the double spaces in the result.
  const std::string text = "Point %s %d %d %n %x|";
  Handle h = NewHandle(Size(text.size()));
  std::memcpy(*h, text.data(), text.size());
  addresource(h, FourCC("TEXT"), 40, "");
  UseResFile(saved);
  char buf[64] = "";
  EXPECT_STREQ(FormatPickItem(MakeEntityPick(GeoRef{9, 0}, kPickKindPoint), buf, sizeof buf), "Point  9 0  0");
  // Closed before it is removed: the fixture's own close would write the changed file back.
  CloseResFile(gTextFileRefs.uiText);
  // At -1 TearDown skips its own close, which would otherwise be given a reference that is already
  // closed.
  gTextFileRefs.uiText = -1;
  std::remove(table.c_str());
}

}  // namespace
}  // namespace pickstest
