// The solid and edge context menus run headless through their pop-up in window 123: the menu as
// prepared for a solid, and the choices queued to the pop-up.
#include "solids/windows/solid_context_menus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/partio/part_document.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "solids/modeller/edge_chain_select.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/tests/windows/palette_fixture.h"
#include "solids/windows/body_bag.h"
#include "toolkit/table/window_table.h"

namespace {

struct MenuSeen {
  int16_t count = 0;
  std::vector<std::string> texts;
  std::vector<bool> enabled;  // index entry - 1
  std::vector<bool> checked;
};

struct Record {
  MenuSeen menu;
  MenuSeen types;
  MenuSeen addFaces;
  std::vector<int32_t> shown;  // solids shown in the properties window
  int multiOpened = 0;
  bool attrib = false;
  bool faceItem = false;
};
Record* gRec = nullptr;

MenuSeen Look(MenuHandle m) {
  MenuSeen s;
  if (!m) return s;
  s.count = CountMenuItems(m);
  for (int16_t k = 1; k <= s.count; ++k) {
    Str255 t{};
    GetMenuItemText(m, k, t);
    s.texts.emplace_back(reinterpret_cast<const char*>(t + 1), t[0]);
    s.enabled.push_back(IsMenuItemEnabled(m, k));
    int16_t mark = 0;
    GetItemMark(m, k, &mark);
    s.checked.push_back(mark != 0);
  }
  return s;
}

class SolidMenusTest : public solidtest::PaletteTest {
 protected:
  void SetUp() override {
    PaletteTest::SetUp();
    ClearBagRows();
    gRec = &rec_;
    SolidMenuHooks h;
    h.displayBarItem4On = [] { return gRec->faceItem; };
    h.attribMgrAvailable = [] { return gRec->attrib; };
    h.showSolidProperties = [](int32_t s) { gRec->shown.push_back(s); };
    h.openMultiProperties = [] { ++gRec->multiOpened; };
    // The menu as it is about to pop up, read at the last step before tracking.
    h.appendPickEntries = [](MenuHandle m, Point) {
      gRec->menu = Look(m);
      gRec->types = Look(GetMenuHandle(kSolidTypeMenuId));
      gRec->addFaces = Look(GetMenuHandle(kFacePickAddMenuId));
    };
    SetSolidMenuHooks(h);
    a_ = AddBlock("a");
    b_ = AddBlock("b");
    c_ = AddBlock("c");
  }
  void TearDown() override {
    SetSolidMenuHooks(SolidMenuHooks{});
    ClearBagRows();
    gRec = nullptr;
    PaletteTest::TearDown();
  }
  // The menu popped up at a point with a choice queued (entry 0: nothing chosen).
  void Run(int32_t solid, int16_t menu = 0, int16_t entry = 0) {
    if (entry > 0) PostMenuChoice(menu, entry);
    SolidContextMenu(Point{200, 300}, solid, 0);
    EXPECT_EQ(GetWindowOfNumber(kSolidMenuWindow), nullptr);  // the host lives only while shown
  }
  static bool Bagged(int32_t s) { return GetSolidRecPtr(s)->stashed != 0; }

  Record rec_;
  int32_t a_ = 0, b_ = 0, c_ = 0;
};

TEST_F(SolidMenusTest, ABaggedSolidsMenuTakesOutAndEndsAtEntry13) {
  Run(a_);
  ASSERT_EQ(rec_.menu.count, 16);
  const std::string bagText = rec_.menu.texts[0];
  BagSolid(a_, false);
  ASSERT_TRUE(Bagged(a_));
  Run(a_);
  ASSERT_EQ(rec_.menu.count, 13);
  EXPECT_EQ(rec_.menu.texts[0], "Take Solid out of Body Bag");
  EXPECT_EQ(rec_.menu.texts[1], "Take Selected Solids out of Body Bag");
  // The next menu of a solid not bagged is whole again, with its own texts.
  Run(b_);
  EXPECT_EQ(rec_.menu.count, 16);
  EXPECT_EQ(rec_.menu.texts[0], bagText);
  // Entry 1 takes the bagged solid out, and puts one in.
  Run(a_, kSolidMenuId, 1);
  EXPECT_FALSE(Bagged(a_));
  Run(b_, kSolidMenuId, 1);
  EXPECT_TRUE(Bagged(b_));
}

TEST_F(SolidMenusTest, EnablingFollowsTheSelectionTheFaceItemAndTheAttributeManager) {
  struct Case {
    bool select, faceItem, attrib;
  };
  for (const Case c : {Case{false, false, true}, Case{true, true, true}, Case{true, false, false}}) {
    GetSolidSelectList().Clear(false);
    if (c.select) GetSolidSelectList().AddBody(b_, false);
    rec_.faceItem = c.faceItem;
    rec_.attrib = c.attrib;
    Run(a_);
    ASSERT_EQ(rec_.menu.count, 16);
    const auto on = [&](int k) { return bool(rec_.menu.enabled[size_t(k - 1)]); };
    for (int k : {2, 5, 13}) EXPECT_EQ(on(k), c.select) << k;
    for (int k : {9, 10, 11, 12}) EXPECT_TRUE(on(k)) << k;
    EXPECT_EQ(on(6), c.attrib);
    EXPECT_EQ(on(7), c.attrib && c.select);
    EXPECT_EQ(on(16), c.faceItem);
    ASSERT_EQ(rec_.addFaces.count, 9);
    EXPECT_EQ(bool(rec_.addFaces.enabled[0]), c.faceItem);
  }
  // A disabled entry chosen does nothing: entry 2 with nothing selected bags nothing.
  GetSolidSelectList().Clear(false);
  Run(a_, kSolidMenuId, 2);
  EXPECT_FALSE(Bagged(a_));
  // With one selected, entry 2 bags the selection and not the clicked solid.
  GetSolidSelectList().AddBody(b_, false);
  Run(a_, kSolidMenuId, 2);
  EXPECT_TRUE(Bagged(b_));
  EXPECT_FALSE(Bagged(a_));
}

TEST_F(SolidMenusTest, PropertiesEntriesShowTheRightSolid) {
  GetSolidSelectList().AddBody(c_, false);
  Run(a_, kSolidMenuId, 5);  // one selected: that one, not the clicked one
  EXPECT_EQ(rec_.shown, std::vector<int32_t>{c_});
  Run(a_, kSolidMenuId, 4);
  EXPECT_EQ(rec_.shown.back(), a_);
  GetSolidSelectList().AddBody(b_, false);
  rec_.shown.clear();
  Run(a_, kSolidMenuId, 5);  // two: the multiple properties dialog instead
  EXPECT_TRUE(rec_.shown.empty());
  EXPECT_EQ(rec_.multiOpened, 1);
}

TEST_F(SolidMenusTest, TypeSubmenuIsCheckedAndSetsTheType) {
  GetSolidRecPtr(a_)->type = 1;
  Run(a_, kSolidTypeMenuId, 3);
  ASSERT_EQ(rec_.types.count, 5);
  EXPECT_EQ(rec_.types.checked, (std::vector<bool>{false, true, false, false, false}));
  const int32_t type = GetSolidRecPtr(a_)->type;  // the record is packed
  EXPECT_EQ(type, 2);
  Run(a_);
  EXPECT_TRUE(rec_.types.checked[2]);
}

TEST_F(SolidMenusTest, FacePickModesAndPlacementLastUntilTheNextMenu) {
  rec_.faceItem = true;
  Run(a_, kFacePickAddMenuId, 5);
  EXPECT_EQ(GetFacePickMode(), 5);
  EXPECT_TRUE(GetFaceSelectFlag());
  Run(a_, kFacePickRemoveMenuId, 2);
  EXPECT_EQ(GetFacePickMode(), 2);
  EXPECT_FALSE(GetFaceSelectFlag());
  Run(a_, kSolidMenuId, 16);
  EXPECT_TRUE(FacePlacementRequested());
  EXPECT_EQ(GetFacePickMode(), 0);
  Run(a_);
  EXPECT_FALSE(FacePlacementRequested());
  // With the face item off the submenus are disabled and their choice does nothing.
  rec_.faceItem = false;
  Run(a_, kFacePickAddMenuId, 5);
  EXPECT_EQ(GetFacePickMode(), 0);
}

TEST_F(SolidMenusTest, EdgeMenuStoresTheModeInTheDefaultsAndThePart) {
  EXPECT_EQ(GetEdgeSelDefault(), 1);  // made with 1 when missing
  SetPartChanged(false);
  PostMenuChoice(kEdgeMenuId, 3);
  EdgeContextMenu(Point{100, 100}, 0, 0);
  EXPECT_EQ(GetEdgeSelDefault(), 0);
  ASSERT_GT(refnums.docRefNum, 0);
  Handle doc = GetDocRes(FourCC("edge"), 1, true);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(GetHandleSize(doc), 4);
  int32_t stored = -1;
  std::memcpy(&stored, *doc, 4);
  EXPECT_EQ(stored, 0);
  EXPECT_TRUE(IsPartChanged());
  EXPECT_EQ(GetEdgeChainMode(), 1) << "a double click chains along the flattest edges";
  PostMenuChoice(kEdgeMenuId, 4);
  EdgeContextMenu(Point{100, 100}, 0, 0);
  EXPECT_EQ(GetEdgeSelDefault(), 1);
  std::memcpy(&stored, *GetDocRes(FourCC("edge"), 1, true), 4);
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(GetEdgeChainMode(), 0) << "a double click chains between the same two surfaces";
  EXPECT_EQ(GetWindowOfNumber(kSolidMenuWindow), nullptr);
}

}  // namespace
