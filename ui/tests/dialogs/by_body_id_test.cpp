// The select-by-body-id dialog made from the program's file over a part with three block solids
// of the test modeller: the button's text by mode, the id typed as its leading digits, selecting
// and deselecting by body id (hidden and deleted solids left out as the modes say), the alert for
// an id no solid has with the selection unchanged, the id kept as the default, and the help
// indexes.
#include "ui/dialogs/by_body_id.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dialogs.h"
#include "platform/os.h"
#include "services/res_access.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"

namespace {

// Counts the calls of the refreshPaletteButtons hook. It sits outside the test class so that a
// lambda without captures can reach it, and SetUp zeroes it because it outlives each test.
int gRefreshes = 0;

class ByBodyId : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so the failure has to be
    // asked for here; otherwise this one would go on to add blocks to a table that was never made.
    if (HasFatalFailure()) return;
    InitDialogs(nullptr);
    for (int i = 0; i < 3; ++i) solids_[i] = AddBlock("b");
    GetSolidSelectList().Clear(false);
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0);
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0);
    // Taken before the two file numbers are replaced, so TearDown can put the earlier ones back.
    saved_ = refnums;
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    UseResFile(language_);
    gRefreshes = 0;
    ByBodyIdHooks h;
    h.refreshPaletteButtons = [] { ++gRefreshes; };
    SetByBodyIdHooks(h);
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    // The dialog goes before its hooks are cleared and its resource files closed. A test that
    // opened none, or deleted its own, gives null here.
    if (CDlog* d = DialogObjectOf(kByBodyIdWindow)) delete d;
    SetByBodyIdHooks(ByBodyIdHooks{});
    GetSolidSelectList().Clear(false);
    // saved_ dates from SetUp, so its document number may be out of date by now. The current one
    // is carried over the restore, and the base TearDown then sees the number as the test left it.
    const int16_t doc = refnums.docRefNum;
    refnums = saved_;
    refnums.docRefNum = doc;
    if (language_ > 0) CloseResFile(language_);
    if (program_ > 0) CloseResFile(program_);
    SolidTableTest::TearDown();
  }
  static int32_t Id(int32_t solid) { return int32_t(uint32_t(GetSolidRecPtr(solid)->bodyId)); }
  CByBodyID* Open(int32_t mode) {
    EXPECT_TRUE(OpenByBodyID(mode));
    return static_cast<CByBodyID*>(DialogObjectOf(kByBodyIdWindow));
  }
  // Works the dialog without a mouse: the text goes straight into the field and the button's item
  // is hit with a zeroed event.
  void Press(CByBodyID* d, const std::string& typed) {
    TKSetItemText(kByBodyIdWindow, kByBodyIdField, typed.c_str());
    EventRecord e{};
    d->ItemHit(kByBodyIdButton, e);
  }
  static bool Selected(int32_t solid) { return GetSolidSelectList().HasBody(solid); }
  int32_t solids_[3] = {};
  RefNums saved_;
  int16_t program_ = -1, language_ = -1;
};

TEST_F(ByBodyId, TheButtonSelectsOrDeselectsTheSolidsOfTheTypedId) {
  ASSERT_NE(Id(solids_[0]), Id(solids_[1]));
  CByBodyID* d = Open(1);
  ASSERT_NE(d, nullptr);
  char text[256] = {};
  TKGetItemText(kByBodyIdWindow, kByBodyIdButton, text);
  EXPECT_STREQ(text, "Select");
  // Leading digits count: "12abc" is 12.
  Press(d, std::to_string(Id(solids_[1])) + "abc");
  EXPECT_FALSE(Selected(solids_[0]));
  EXPECT_TRUE(Selected(solids_[1]));
  EXPECT_EQ(gRefreshes, 1);
  EXPECT_TRUE(OSKMessageBoxLog().empty());

  // The first dialog has not been deleted at this point, so d is fetched again instead of relying
  // on the old pointer.
  d = Open(0);
  TKGetItemText(kByBodyIdWindow, kByBodyIdButton, text);
  EXPECT_STREQ(text, "Deselect");
  EXPECT_EQ(d->Mode(), 0);
  Press(d, std::to_string(Id(solids_[1])));
  EXPECT_FALSE(Selected(solids_[1]));
  EXPECT_EQ(gRefreshes, 2);
}

TEST_F(ByBodyId, AnIdNoSolidHasAlertsAndKeepsTheSelection) {
  GetSolidSelectList().AddBody(solids_[2], false);
  CByBodyID* d = Open(1);
  for (const char* typed : {"abc", "999999"}) {  // "abc" looks for body 0
    SCOPED_TRACE(typed);
    OSKClearMessageBoxLog();
    Press(d, typed);
    ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
    EXPECT_NE(OSKMessageBoxLog()[0].text.find("body id"), std::string::npos) << OSKMessageBoxLog()[0].text;
    EXPECT_TRUE(Selected(solids_[2]));
    EXPECT_FALSE(Selected(solids_[0]));
  }
  // Neither of the two failed presses counts as a change, so the palette buttons are not
  // refreshed.
  EXPECT_EQ(gRefreshes, 0);
}

TEST_F(ByBodyId, HiddenSolidsAreNotSelectedButAreDeselected) {
  GetSolidSelectList().AddBody(solids_[0], false);
  // Bit 0x08 makes the solid hidden. It was put in the selection beforehand, so deselecting has
  // something to find and returns 1, while selecting passes it over and returns 0.
  GetSolidRecPtr(solids_[0])->attributes |= 0x08;
  EXPECT_EQ(SelectSolidByBodyId(Id(solids_[0])), 0);
  EXPECT_EQ(DeselectSolidByBodyId(Id(solids_[0])), 1);
  EXPECT_FALSE(Selected(solids_[0]));
  SetSolidStatus(solids_[1], 2);  // deleted
  EXPECT_EQ(SelectSolidByBodyId(Id(solids_[1])), 0);
  EXPECT_EQ(DeselectSolidByBodyId(Id(solids_[1])), 0);
}

TEST_F(ByBodyId, TheIdIsKeptAndTheHelpIndexes) {
  CByBodyID* d = Open(1);
  EXPECT_EQ(d->GetHelpIndex(1, 7), 23401);
  EXPECT_EQ(d->GetHelpIndex(2, 7), 23402);
  EXPECT_EQ(d->GetHelpIndex(3, 7), -1);
  TKSetItemText(kByBodyIdWindow, kByBodyIdField, "4711");
  // The button is never pressed: closing the dialog is the only step between typing 4711 and
  // finding it in the next dialog's field.
  delete d;
  Open(1);
  char text[256] = {};
  TKGetItemText(kByBodyIdWindow, kByBodyIdField, text);
  EXPECT_STREQ(text, "4711");
}

}  // namespace
