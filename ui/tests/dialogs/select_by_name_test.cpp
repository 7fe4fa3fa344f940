// The select-by-name dialog over solids of the test kit: the pattern against the names with and
// without case and whole-name matching, hidden and stashed solids, deselect mode, the alert of
// no match and the values kept in the window's defaults.
#include "ui/dialogs/select_by_name.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dialogs.h"
#include "platform/os.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/table_fixture.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"

namespace {

// Count the calls of the refresh and stash hooks. SetUp zeroes both, and the pattern test zeroes
// gStashShown again for each of its rows.
int gRefreshes = 0, gStashShown = 0;

TEST(SolidNameMatchesTest, CaseAndWholeName) {
  struct Case {
    const char* name;
    const char* pattern;
    bool whole, caseSensitive, matches;
  };
  // Without the case switch "bracket none" matches NONE; with it, it does not. Whole-name matching
  // refuses "NONE 2" because of its tail, and an empty pattern matches an empty name.
  const Case cases[] = {
      {"Bracket NONE 2", "NONE", false, false, true}, {"bracket none", "NONE", false, false, true},
      {"bracket none", "NONE", false, true, false},   {"NONE", "NONE", true, true, true},
      {"NONE 2", "NONE", true, true, false},          {"none", "NONE", true, false, true},
      {"Plate", "NONE", false, false, false},         {"", "", true, true, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SolidNameMatches(c.name, c.pattern, c.whole, c.caseSensitive), c.matches) << c.name << " / " << c.pattern;
}

// Builds six solids whose names differ in case, in extra words, and in being hidden or stashed,
// and drives the dialog from the program's own resource files. Results are compared as six flags
// in the order of creation.
class SelectByName : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    // An ASSERT that fails inside the base SetUp returns from that function alone, so the failure
    // has to be asked for here before its table is used.
    if (HasFatalFailure()) return;
    InitDialogs(nullptr);
    const char* names[] = {"Bracket NONE", "plate none", "NONE", "Hidden none", "Stashed NONE", "Base"};
    for (int i = 0; i < 6; ++i) solids_[i] = AddBlock(names[i]);
    // Bit 0x08 is what makes this solid count as hidden: selecting skips it, while deselecting
    // still takes it out.
    GetSolidRecPtr(solids_[3])->attributes |= 0x08;
    GetSolidRecPtr(solids_[4])->stashed = 1;
    // Starts from an empty selection, whatever adding the blocks did to it.
    GetSolidSelectList().Clear(false);
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0);
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0);
    saved_ = refnums;
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    UseResFile(language_);
    gRefreshes = gStashShown = 0;
    SelectByNameHooks h;
    h.refreshPaletteButtons = [] { ++gRefreshes; };
    // Reports the stash view as closed, so selecting a stashed solid has to call showStash, which
    // the second counter records.
    h.stashViewShown = [] { return false; };
    h.showStash = [] { ++gStashShown; };
    SetSelectByNameHooks(h);
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    // The dialog goes first, while the hooks and both resource files are still there, because
    // deleting it also stores its values.
    if (CDlog* d = DialogObjectOf(kSelectByNameWindow)) delete d;
    SetSelectByNameHooks(SelectByNameHooks{});
    GetSolidSelectList().Clear(false);
    // The document's number is carried across the restore, so the base TearDown finds the present
    // one and not the one saved in SetUp.
    const int16_t doc = refnums.docRefNum;
    refnums = saved_;
    refnums.docRefNum = doc;
    // The numbers start at -1, so a file that failed to open is not closed.
    if (language_ > 0) CloseResFile(language_);
    if (program_ > 0) CloseResFile(program_);
    SolidTableTest::TearDown();
  }
  CName* Open(bool select) {
    EXPECT_TRUE(OpenSelectByName(select));
    // The cast yields null when the open dialog is of another class, which the callers test before
    // pressing anything.
    return dynamic_cast<CName*>(DialogObjectOf(kSelectByNameWindow));
  }
  // Fills in all three items and then calls ItemHit directly with an empty event, so no click
  // position or event loop is involved.
  static void Press(CName* d, const char* pattern, bool whole, bool caseSensitive) {
    TKSetItemText(kSelectByNameWindow, kByNameField, pattern);
    TKSetItemValue(kSelectByNameWindow, kByNameWhole, whole ? 1 : 0, false);
    TKSetItemValue(kSelectByNameWindow, kByNameCase, caseSensitive ? 1 : 0, false);
    EventRecord e{};
    d->ItemHit(kByNameButton, e);
  }
  std::vector<bool> Selected() const {
    std::vector<bool> out;
    for (int32_t s : solids_) out.push_back(GetSolidSelectList().HasBody(s));
    return out;
  }
  int32_t solids_[6] = {};
  RefNums saved_;
  int16_t program_ = -1, language_ = -1;
};

TEST_F(SelectByName, OpensWithTheInitialDefaults) {
  CName* d = Open(true);
  ASSERT_NE(d, nullptr);
  char t[256] = {};
  TKGetItemTextN(kSelectByNameWindow, kByNameField, t, 256);
  EXPECT_STREQ(t, "NONE");
  // Both switches are on at first, so an untouched dialog takes just solids named exactly NONE.
  EXPECT_NE(TKGetItemValue(kSelectByNameWindow, kByNameWhole), 0);
  EXPECT_NE(TKGetItemValue(kSelectByNameWindow, kByNameCase), 0);
  TKGetItemTextN(kSelectByNameWindow, kByNameButton, t, 256);
  char select[256] = {};
  getlocalresstr(select, 5, 22);
  EXPECT_STREQ(t, select);
  EXPECT_EQ(d->GetDefaultItem(), kByNameButton);
}

TEST_F(SelectByName, PatternsSelectTheMatchingVisibleSolids) {
  struct Case {
    const char* pattern;
    bool whole, caseSensitive;
    std::vector<bool> selected;
    int stash;
  };
  // Traced with case but not whole name: "Bracket NONE", "NONE" and "Stashed NONE" contain the
  // pattern, "plate none" differs in case. The stash is shown once in the rows that select the
  // stashed solid, and not at all in the others.
  const Case cases[] = {
      // Neither switch: every upper-cased name containing NONE, the hidden one left out.
      {"NONE", false, false, {true, true, true, false, true, false}, 1},
      {"NONE", true, true, {false, false, true, false, false, false}, 0},
      {"NONE", false, true, {true, false, true, false, true, false}, 1},
      {"plate none", true, false, {false, true, false, false, false, false}, 0},
  };
  for (const Case& c : cases) {
    // Selecting adds to what is there, so a row would otherwise inherit the solids of the one
    // before.
    GetSolidSelectList().Clear(false);
    gStashShown = 0;
    CName* d = Open(true);
    ASSERT_NE(d, nullptr);
    Press(d, c.pattern, c.whole, c.caseSensitive);
    EXPECT_EQ(Selected(), c.selected) << c.pattern << " " << c.whole << c.caseSensitive;
    EXPECT_EQ(gStashShown, c.stash) << c.pattern;
  }
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  // One refresh for each of the four rows; this counter is not reset inside the loop.
  EXPECT_EQ(gRefreshes, 4);
}

TEST_F(SelectByName, DeselectTakesHiddenSolidsOutToo) {
  for (int32_t s : solids_) GetSolidSelectList().AddBody(s, false);
  CName* d = Open(false);
  ASSERT_NE(d, nullptr);
  Press(d, "none", false, false);
  // Five names contain "none" when case is ignored, the hidden and the stashed one included, so
  // "Base" alone remains.
  EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false, false, false, true}));
}

TEST_F(SelectByName, NoMatchAlertsAndKeepsTheSelection) {
  GetSolidSelectList().AddBody(solids_[5], false);
  CName* d = Open(true);
  Press(d, "Flange", false, false);
  EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false, false, false, true}));
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  char text[256] = {};
  getlocalresstr(text, 911, 52);
  // Every string contains the empty string, so the find below would succeed even if the alert's
  // text could not be read.
  EXPECT_NE(std::string(text), "");
  EXPECT_NE(OSKMessageBoxLog()[0].text.find(text), std::string::npos);
  // Nothing changed, so the palette buttons are not refreshed.
  EXPECT_EQ(gRefreshes, 0);
}

TEST_F(SelectByName, ValuesAreKeptForTheNextOne) {
  CName* d = Open(true);
  TKSetItemText(kSelectByNameWindow, kByNameField, "plate");
  EventRecord e{};
  d->ItemHit(kByNameWhole, e);  // toggles the check box off
  EXPECT_EQ(TKGetItemValue(kSelectByNameWindow, kByNameWhole), 0);
  // Deleting the dialog is what stores its values, so the next one must be opened after this.
  delete d;
  // Opened in the other mode: select and deselect share one set of values. The case switch was
  // left alone and is still on.
  d = Open(false);
  ASSERT_NE(d, nullptr);
  char t[256] = {};
  TKGetItemTextN(kSelectByNameWindow, kByNameField, t, 256);
  EXPECT_STREQ(t, "plate");
  EXPECT_EQ(TKGetItemValue(kSelectByNameWindow, kByNameWhole), 0);
  EXPECT_NE(TKGetItemValue(kSelectByNameWindow, kByNameCase), 0);
}

}  // namespace
