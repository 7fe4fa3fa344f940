// The CS and workgroup pop-ups over a part's real CS list and workgroup table: their entries,
// the "new" entry, and what each choice does (the current entry changes nothing).
#include "ui/framework/cs_wg_popups.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/cs_edit.h"
#include "geometry/geo_services.h"
#include "geometry/tests/cs_fixture.h"
#include "geometry/workgroups.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "toolkit/table/window_table.h"

namespace {

using namespace cstest;

// Checks the pop-ups from both sides: tests read back the entries of a built menu, then pass entry
// numbers to the choose functions or queue a choice for the track functions. The hooks that SetUp
// installs capture nothing, so they write to the globals here: gUndo counts undo states per kind,
// and gTold keeps hook calls in the order they came. SetUp empties both, so counts and order
// belong to one test. The CS list and workgroup table are loaded last, once the language file and
// hooks are in place.
std::map<int32_t, int> gUndo;
std::vector<std::string> gTold;

class CSWGPopUps : public CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    InitGraf();
    InitWindows();
    ClearWindowTable();
    // Saved before the assertion below can end SetUp early: TearDown still runs then and writes
    // this value back.
    savedLang_ = refnums.lumStrRefNum;
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0);
    refnums.lumStrRefNum = language_;
    gUndo.clear();
    gTold.clear();
    // Reading the current hooks first changes the undo hook alone and leaves the others as they
    // were.
    GeoServiceHooks geo = GetGeoServiceHooks();
    geo.pushUndoState = [](int32_t kind) { ++gUndo[kind]; };
    SetGeoServiceHooks(geo);
    CSWGPopUpHooks h;
    // Records the workgroup that is current at the moment of the call, which shows whether the
    // reset comes before or after the switch.
    h.resetPaletteState = [] { gTold.push_back("reset palette " + std::to_string(GetCurWG())); };
    h.refreshGeoWindow = [] { gTold.push_back("geo"); };
    h.tellWGSummary = [] { gTold.push_back("summary"); };
    SetCSWGPopUpHooks(h);
    LoadCSList();
    ASSERT_TRUE(LoadWorkgroupTable());
  }
  void TearDown() override {
    // Empty hooks replace the recording ones before anything else is torn down; the base fixture
    // goes last, as it was set up first.
    SetCSWGPopUpHooks(CSWGPopUpHooks{});
    ClearWindowTable();
    QDShutdown();
    refnums.lumStrRefNum = savedLang_;
    CSTest::TearDown();
  }
  static std::vector<std::string> Entries(MenuHandle m) {
    std::vector<std::string> out;
    // Menu items count from 1, so the last one is CountMItems itself.
    for (int16_t i = 1; i <= CountMItems(m); ++i) {
      char t[256] = {};
      getmenuitemtext(m, i, t);
      out.push_back(t);
    }
    return out;
  }
  int16_t language_ = -1, savedLang_ = -1;
};

TEST_F(CSWGPopUps, TheCSMenuListsEveryCSThenANewOneInItalics) {
  const int16_t a = NewCSFromMatrix(Rot({0, 0, 1}, 20, {}), 1, "Side: A");
  // In AppendMenu text "<B" is a style code for bold, so this name would come back shortened if it
  // were not set literally.
  const int16_t b = NewCSFromMatrix(Rot({0, 0, 1}, 40, {}), 1, "Top<B");
  MenuHandle m = BuildCSPopUpMenu();
  std::vector<std::string> want;
  for (int16_t i = 0; i < GetCSListCount(); ++i) want.push_back(GetCSNameString(GetCSListEntry(i), false));
  want.push_back("New Coordinate System");
  EXPECT_EQ(Entries(m), want);
  EXPECT_NE(std::find(want.begin(), want.end(), GetCSNameString(a, false)), want.end());
  EXPECT_NE(std::find(want.begin(), want.end(), GetCSNameString(b, false)), want.end()) << "names are taken literally";
  int16_t style = 0;
  GetItemStyle(m, CountMItems(m), &style);
  EXPECT_EQ(style, italic);
  GetItemStyle(m, 1, &style);
  EXPECT_EQ(style, 0);
  DisposeMenu(m);
}

TEST_F(CSWGPopUps, TheCSMenuTableFollowsTheMenuAndAnUnknownCSAnswersTheFirstEntry) {
  const int16_t a = NewCSFromMatrix(Rot({0, 0, 1}, 20, {}), 1, "A");
  const int16_t b = NewCSFromMatrix(Rot({0, 0, 1}, 40, {}), 1, "B");
  MenuHandle m = BuildCSPopUpMenu();
  // The table has no slot for the last entry, so an index into it must be checked against its own
  // size and not the menu's.
  ASSERT_EQ(int(CSMenuList().size()), CountMItems(m) - 1) << "every entry but the new one";
  for (const int16_t cs : {a, b}) {
    const int16_t entry = CS2MenuCS(cs);
    char t[256] = {};
    getmenuitemtext(m, entry, t);
    EXPECT_EQ(std::string(t), GetCSNameString(cs, false));
  }
  DisposeMenu(m);
  EXPECT_EQ(CS2MenuCS(int16_t(b + 50)), 1);
  // Deleting nothing but rebuilding keeps the order of the CS list.
  FillCSMenuList();
  for (int16_t i = 0; i < GetCSListCount(); ++i) EXPECT_EQ(CSMenuList()[size_t(i)], GetCSListEntry(i));
}

TEST_F(CSWGPopUps, CSChoices) {
  const int16_t a = NewCSFromMatrix(Rot({0, 0, 1}, 20, {}), 1, "A");
  ASSERT_TRUE(SetCurCS(a, false));
  const int16_t count = GetCSListCount();
  events.clear();
  // The current CS again: nothing at all.
  ChooseCSPopUpEntry(int16_t(CSNumberToListIndex(a) + 1));
  EXPECT_EQ(GetCurCS(), a);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(gUndo.empty());
  // Another: it becomes current with its events, the list index follows.
  ChooseCSPopUpEntry(1);
  EXPECT_EQ(GetCurCS(), GetCSListEntry(0));
  EXPECT_EQ(GetCurCSListIndex(), 0);
  EXPECT_FALSE(events.empty());
  // The last: a new CS after an undo state of kind 11.
  ChooseCSPopUpEntry(int16_t(count + 1));
  EXPECT_EQ(GetCSListCount(), count + 1);
  EXPECT_EQ(gUndo[kUndoCSCopy], 1);
  // Outside the menu: nothing.
  ChooseCSPopUpEntry(int16_t(count + 5));
  EXPECT_EQ(GetCSListCount(), count + 1);
}

TEST_F(CSWGPopUps, TrackingTakesTheQueuedChoice) {
  const int16_t a = NewCSFromMatrix(Rot({0, 0, 1}, 20, {}), 1, "A");
  ASSERT_TRUE(SetCurCS(1, false));
  PostMenuChoice(kCSPopUpMenuID, int16_t(CSNumberToListIndex(a) + 1));
  TrackCSPopUp(122, 10);
  EXPECT_EQ(GetCurCS(), a);
  // A choice of another menu is none.
  PostMenuChoice(999, 1);
  TrackCSPopUp(122, 10);
  EXPECT_EQ(GetCurCS(), a);
}

TEST_F(CSWGPopUps, WorkgroupChoices) {
  int16_t index = 0;
  const int16_t two = NewWorkgroup(&index);
  MenuHandle m = BuildWGPopUpMenu();
  EXPECT_EQ(Entries(m), (std::vector<std::string>{GetWGNameString(1, false, false), GetWGNameString(two, false, false),
                                                  "New Workgroup"}));
  DisposeMenu(m);
  ASSERT_EQ(GetCurWG(), 1);
  ChooseWGPopUpEntry(1);
  EXPECT_TRUE(gTold.empty()) << "the current workgroup again";
  ChooseWGPopUpEntry(2);
  EXPECT_EQ(GetCurWG(), two);
  // The palette is reset while workgroup 1 is still current; the window and summary are told
  // afterwards.
  EXPECT_EQ(gTold, (std::vector<std::string>{"reset palette 1", "geo", "summary"}));
  // With two workgroups the new entry is the third, and choosing it brings the list to three.
  ChooseWGPopUpEntry(3);
  EXPECT_EQ(GetWGListCount(), 3);
  EXPECT_EQ(gUndo[9], 1);
  PostMenuChoice(kWGPopUpMenuID, 1);
  TrackWGPopUp(8, 3);
  EXPECT_EQ(GetCurWG(), 1);
}

}  // namespace
