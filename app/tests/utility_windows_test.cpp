// The item handlers of the transfer, protocol, preference, scale and playback windows and the
// workgroup list's menu, over the headless items of their windows.
#include "app/current_context.h"
#include "app/tests/shell_window_fixture.h"
#include "app/utility_windows.h"
#include "ui/framework/shell_updates.h"
#include "platform/menus.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_values.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using shelltest::ShellWindowTest;

// Drives the item handlers of the utility windows directly by item number and judges them by two
// things: the hook calls they make and the state left in the items. Hooks installed by the fixture
// or by a test append a line to this shared list, so comparing the whole list checks the calls,
// their arguments and their order together. SetUp empties it before each test, and a test with
// several steps clears it between them. Tests that need more hooks copy the installed set, add to
// it and install it again before calling a handler.
std::vector<std::string> gCalls;
int gRetitles = 0;

void Note(const std::string& s) { gCalls.push_back(s); }

class UtilityWindows : public ShellWindowTest {
 protected:
  // Builds everything the handlers look up: a language file with the few strings and the menu they
  // use, the windows 43 and 44 with their items, and recording hooks. The file has to be open and
  // set as the text file before a handler runs, since button titles such as "Send" are read from
  // it.
  void SetUp() override {
    ShellWindowTest::SetUp();
    gCalls.clear();
    // String numbers count from 1 while these vectors count from 0, so list0[12] is string 13 of
    // list 0 and list911[39] is string 40 of list 911. The unset entries stay empty and just hold
    // the positions.
    std::vector<std::string> list0(15), list911(40);
    list0[12] = "Stop";
    list0[13] = "Send";
    list0[14] = "Receive";
    list911[39] = "Do this in every workgroup?";
    const std::string path = program_ + "strings.LOC";
    // The protocol pop-ups' menu.
    MenuRecord protocols;
    protocols.menuID = kProtocolMenu;
    protocols.title = "Protocols";
    for (const char* name : {"Fadal", "Haas"}) protocols.items.push_back(MenuItemRecord{name});
    kvtest::MakeResFile(path, {{FourCC("STR#"), 0, kvtest::StrList(list0)},
                               {FourCC("STR#"), 911, kvtest::StrList(list911)},
                               {FourCC("MENU"), kProtocolMenu, EncodeMenu(protocols)}});
    ref_ = openresfile(path.c_str(), fsRdPerm);
    ASSERT_GT(ref_, 0);
    refnums.lumStrRefNum = ref_;
    // The transfer window: sending NC files. Button 1, the direction pair 2 and 3, the picture
    // of the file kind 4, the file's name 5, the protocol pop-up 6, the file kinds 8 and 9.
    std::vector<DitlItem> transfer = kvtest::TestItems(12);
    transfer[0] = kvtest::TestItem(ctrlItem + btnCtrl, Rect{}, "Start");
    transfer[4] = kvtest::TestItem(statText);
    kvtest::OpenTestDialog(43, transfer);
    TKInitTextButton(true, 43, 1, 0);
    // The second argument is the starting state: item 2 (send) begins chosen and item 3 (receive)
    // not, in step with the "Send" title given to button 1 below.
    TKInitPictureCOCO(true, true, 43, 2, 0, false);
    TKInitPictureCOCO(true, false, 43, 3, 0, false);
    TKInitPictureCOCO(true, false, 43, 4, 0, false);
    TKInitStaticText(true, 43, 5, 0);
    // Value 2 picks the second entry of the protocol menu, "Haas", which is the name the transfer
    // tests expect to be loaded.
    TKInitPopUp(true, kProtocolMenu, 2, 43, 6, 0, true);
    Radios(43, {8, 9}, 8);
    TKSetItemTitle(43, 1, "Send");
    // The protocol window showing "Haas": its name in the edit item 2.
    std::vector<DitlItem> protocol = kvtest::TestItems(70);
    protocol[1] = kvtest::TestItem(editText);
    kvtest::OpenTestDialog(44, protocol);
    // The pop-up and the edit item must start with the same name. The handlers take the stored
    // name from the pop-up and the new one from the edit item, so a difference between them counts
    // as a rename.
    TKInitPopUp(true, kProtocolMenu, 2, 44, 1, 0, true);
    TKInitEditText(true, 44, 2, 0, kTKCheckNone, 0);
    TKSetItemTitle(44, 2, "Haas");
    Radios(44, {6, 7, 8}, 6);
    Radios(44, {39, 40, 41, 42, 43, 44}, 39);
    // The preference, scale and defaults windows whose items the tests set up.
    for (int16_t w : {16, 51, 88, 95, 104}) OpenDialog(w, 30);
    // The load and transfer hooks are left unset here. A start button pressed with this set does
    // nothing, which the start button's test checks before it adds them.
    CommProtocolHooks p;
    p.storeProtocol = [](const CommProtocolRec& r, bool) {
      Note("store " + r.Name());
      return true;
    };
    p.replaceProtocol = [](const std::string& old, const CommProtocolRec& r, bool rename) {
      Note("replace " + old + " with " + r.Name() + (rename ? " renaming" : ""));
      return true;
    };
    SetCommProtocolHooks(p);
    UtilityWindowHooks u;
    u.fillProtocolPopup44 = [](const std::string& name) { Note("pop-up 44 at " + name); };
    u.fillProtocolPopup43 = [] { Note("pop-up 43"); };
    u.allowCommButtonOnPostDialog = [] { Note("post dialog button"); };
    u.changedDefaults = [](int16_t w) { Note("defaults " + std::to_string(w)); };
    SetUtilityWindowHooks(u);
  }
  // Runs even when SetUp stopped at its assertion, hence the check of ref_ before closing. The
  // hooks, the last transfer file and the text file number are global and would otherwise carry
  // over into the next test.
  void TearDown() override {
    SetCommProtocolHooks({});
    SetUtilityWindowHooks({});
    SetCurrentContextHooks({});
    LastTransferFile() = TransferFile{};
    refnums.lumStrRefNum = -1;
    if (ref_ > 0) CloseResFile(ref_);
    ShellWindowTest::TearDown();
  }
  int16_t ref_ = -1;
  static constexpr int16_t kProtocolMenu = 900;
  // A radio group of the items (the group number its first item); `on` is the one on.
  static void Radios(int16_t window, std::initializer_list<int16_t> items, int16_t on) {
    for (int16_t item : items) TKInitRadio(true, *items.begin(), item == on, window, item, 0);
  }
  static std::string Title(int16_t window, int16_t item) {
    char text[256] = {};
    TKGetItemText(window, item, text);
    return text;
  }
  // The normal picture of a picture switch.
  static int16_t Picture(int16_t window, int16_t item) {
    // The kind is checked before the picture data is read; a missing item or one of another kind
    // gives -1, which matches none of the expected picture numbers.
    const DlogItemRec* r = TKItemRec(window, item);
    return r && r->kind == kTKPictureCOCO ? r->data.pictCOCO.normalPict : -1;
  }
};

TEST_F(UtilityWindows, ChoosingTheOtherDirectionRetitlesTheStartButtonOnce) {
  HandleCommItem(3);
  EXPECT_EQ(Title(43, 1), "Receive");
  EXPECT_TRUE(TKGetItemValue(43, 3) != 0 && TKGetItemValue(43, 2) == 0);
  HandleCommItem(2);
  EXPECT_EQ(Title(43, 1), "Send");
  // A marker title that the handler would not write itself: choosing direction 2 again must leave
  // the button alone, and comparing with "Send" could not tell a rewrite from no write.
  TKSetItemTitle(43, 1, "unchanged");
  HandleCommItem(2);  // already chosen
  EXPECT_EQ(Title(43, 1), "unchanged");
  // The file kind is independent of the direction: items 8 and 9 form a radio group, and the
  // picture in item 4 follows it, 186 for item 9 and 182 for item 8.
  HandleCommItem(9);
  EXPECT_EQ(Picture(43, 4), 186);
  EXPECT_EQ(TKGetRadioGroupChoice(43, 8), 9);
  HandleCommItem(8);
  EXPECT_EQ(Picture(43, 4), 182);
}

TEST_F(UtilityWindows, TheStartButtonNeedsTheTableAndRunsTheChosenTransfer) {
  // Static so that the hook, a lambda without captures, can write to it.
  static std::string titleDuring;
  CommProtocolHooks p = GetCommProtocolHooks();
  p.transfer = [](int32_t kind, const TransferFile& f, const CommProtocolRec& r) {
    // The title is read while the transfer is running, the one moment at which the button shows
    // "Stop"; after the handler returns it is back to the direction's own title.
    titleDuring = Title(43, 1);
    Note("transfer " + std::to_string(kind) + " " + f.name + " with " + r.Name());
    return true;
  };
  SetCommProtocolHooks(p);
  LastTransferFile().name = "part.nc";
  HandleCommItem(1);  // the protocol table is not open: nothing
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(Title(43, 1), "Send");
  // Returns a record bearing the name asked for, so the name in the transfer's line shows which
  // protocol the handler took from the pop-up.
  p.loadProtocol = [](const std::string& name, CommProtocolRec* r) {
    r->SetName(name);
    return true;
  };
  SetCommProtocolHooks(p);
  struct Case {
    int16_t direction, files;
    std::string call, title;
  };
  // The transfer kind is 0 for sending or 2 for receiving, plus 1 when file kind 9 is chosen.
  // Direction 3 with files 9 gives 2 + 1 = 3.
  const Case cases[] = {{2, 8, "transfer 0 part.nc with Haas", "Send"},
                        {2, 9, "transfer 1 part.nc with Haas", "Send"},
                        {3, 8, "transfer 2 part.nc with Haas", "Receive"},
                        {3, 9, "transfer 3 part.nc with Haas", "Receive"}};
  // The window keeps its choices from one case to the next, so each case sets both direction and
  // file kind before pressing the button.
  for (const Case& c : cases) {
    gCalls.clear();
    HandleCommItem(c.direction);
    HandleCommItem(c.files);
    HandleCommItem(1);
    EXPECT_EQ(gCalls, (std::vector<std::string>{c.call}));
    EXPECT_EQ(titleDuring, "Stop");
    EXPECT_EQ(Title(43, 1), c.title);
  }
}

TEST_F(UtilityWindows, ChoosingAFileEnablesTheStartButtonWithAProtocolFile) {
  UtilityWindowHooks u = GetUtilityWindowHooks();
  // The flag tells which file kind is wanted. File kind 8 is on from SetUp, so the handler asks
  // with true and the name "part.nc" ends up in item 5.
  u.chooseSendFile = [](bool nc, TransferFile* f) {
    f->good = true;
    f->name = nc ? "part.nc" : "part.kvx";
    return true;
  };
  SetUtilityWindowHooks(u);
  HandleCommItem(4);
  EXPECT_EQ(Title(43, 5), "part.nc");
  EXPECT_FALSE(TKIsItemEnabled(43, 1));  // no "Protocol.txt" yet
  // The temporary stream is destroyed at the end of the statement, so the text is written out and
  // the file closed before the handler looks at its size.
  std::ofstream(user_ + "Protocol.txt") << "short";  // the system-files folder
  HandleCommItem(4);
  EXPECT_FALSE(TKIsItemEnabled(43, 1));  // 30 bytes or fewer
  // Opening the stream again empties the file first, so it holds exactly 31 bytes, the smallest
  // size that enables the button, and not 5 + 31.
  std::ofstream(user_ + "Protocol.txt") << std::string(31, 'p');
  HandleCommItem(4);
  EXPECT_TRUE(TKIsItemEnabled(43, 1));
}

TEST_F(UtilityWindows, TypingSavesNothingTheNextRadioSavesUnderThePopUpsName) {
  // Changes the edit item alone; the pop-up still stands at "Haas", and that difference is what
  // the later save reports as a rename.
  TKSetItemTitle(44, 2, "Haas 2");  // typed
  HandleCommSettingsItem(2);
  HandleCommSettingsItem(45);
  EXPECT_TRUE(gCalls.empty());
  HandleCommSettingsItem(7);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"replace Haas with Haas 2 renaming"}));
  EXPECT_EQ(TKGetRadioGroupChoice(44, 6), 7);
  gCalls.clear();
  // Item 45 is usable just while radio 44 is the chosen one of its group. Both radio changes also
  // save, which accounts for the two calls counted below.
  HandleCommSettingsItem(44);
  EXPECT_TRUE(TKIsItemEnabled(44, 45));
  HandleCommSettingsItem(41);
  EXPECT_FALSE(TKIsItemEnabled(44, 45));
  EXPECT_EQ(gCalls.size(), 2u);
  gCalls.clear();
  // The replace hook here leaves the menu as it was, so the pop-up still reads "Haas" and its name
  // overwrites the typed "Haas 2".
  HandleCommSettingsItem(1);  // the pop-up shows its protocol; nothing is saved
  EXPECT_EQ(Title(44, 2), "Haas");
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(UtilityWindows, StoringUnderAForbiddenNameChangesNothing) {
  // Each name holds one refused character: an opening parenthesis, a caret, an exclamation mark, a
  // less-than sign or a slash. The classic Menu Manager reads these as item markup when names are
  // appended to a menu.
  for (const char* name : {"Haas(2)", "a^b", "x!", "<in", "a/b"}) {
    TKSetItemTitle(44, 2, name);
    HandleCommSettingsItem(4);
    EXPECT_TRUE(gCalls.empty()) << name;
    HandleCommSettingsItem(7);  // nor does the save after a radio
    EXPECT_TRUE(gCalls.empty()) << name;
  }
  TKSetItemTitle(44, 2, "Mill 2");
  // Turned off first so that finding it enabled below shows that storing a protocol did it.
  TKEnableItem(43, 1, false);
  HandleCommSettingsItem(4);
  // The order matters: the protocol is stored before the pop-ups are refilled, so that the refill
  // can list it, and window 44's pop-up is placed at the new name.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"store Mill 2", "pop-up 44 at Mill 2", "pop-up 43",
                                              "post dialog button"}));
  EXPECT_TRUE(TKIsItemEnabled(43, 1));
}

TEST_F(UtilityWindows, DefaultsOnlyWindows) {
  TKInitCheck(true, 0, 104, 11, 0);
  TKInitCheck(true, 0, 104, 12, 0);
  // Items 11, 25 and 1 leave everything alone, though item 11 is a check as item 12 is. Item 12
  // flips from 0 to 1 and reports the changed defaults.
  HandleWindow104Item(11);
  HandleWindow104Item(25);
  HandleWindow104Item(1);
  EXPECT_EQ(TKGetItemValue(104, 11), 0);
  EXPECT_TRUE(gCalls.empty());
  HandleWindow104Item(12);
  EXPECT_EQ(TKGetItemValue(104, 12), 1);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"defaults 104"}));
  gCalls.clear();
  // The two hits together give a single report. Window 67 is not among those SetUp opens, so its
  // handler is called here without a window prepared for it.
  HandleWindow67Item(2);
  HandleWindow67Item(1);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"defaults 67"}));
}

TEST_F(UtilityWindows, GeneralDisplayAndPrintPreferences) {
  UtilityWindowHooks u = GetUtilityWindowHooks();
  u.setKeyPref = [](bool on) { Note(on ? "keys on" : "keys off"); };
  u.refreshModifierLabels = [] { Note("labels"); };
  u.setGeometryPrintSetting = [](int32_t v) { Note("geometry " + std::to_string(v)); };
  u.setPrintPopUpSetting = [](int32_t v) { Note("pop-up " + std::to_string(v)); };
  u.setPrintPictureSetting = [](int32_t v) { Note("picture " + std::to_string(v)); };
  SetUtilityWindowHooks(u);
  Radios(88, {1, 2}, 1);
  TKInitCheck(true, 0, 88, 17, 0);
  // The setting is passed on before the defaults are reported, for the radio and the check alike,
  // so whoever stores the defaults finds the new value in force.
  HandleGeneralPrefsItem(2);
  HandleGeneralPrefsItem(17);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"keys off", "defaults 88", "labels", "defaults 88"}));
  EXPECT_EQ(TKGetItemValue(88, 17), 1);
  gCalls.clear();
  // Radios 3 and 2 swap which items can be used: 3 enables item 4 and disables item 8, while 2
  // disables item 5 and enables item 8.
  HandleDisplayPrefsItem(3);
  EXPECT_TRUE(TKIsItemEnabled(95, 4));
  EXPECT_FALSE(TKIsItemEnabled(95, 8));
  HandleDisplayPrefsItem(2);
  EXPECT_FALSE(TKIsItemEnabled(95, 5));
  EXPECT_TRUE(TKIsItemEnabled(95, 8));
  EXPECT_TRUE(gCalls.empty());  // taken when the defaults are stored
  Radios(51, {1, 2, 3}, 1);
  // The value sent is the item number less one: item 3 gives "geometry 2".
  HandlePrintPrefsItem(3);
  // The pop-up stands at 4. The first hit passes that on and the second, with the value unchanged,
  // adds no call, so "pop-up 4" appears once in the list.
  TKInitPopUp(true, 0, 4, 51, 10, 0, true);
  HandlePrintPrefsItem(10);
  HandlePrintPrefsItem(10);  // the same value: nothing
  TKInitPictureCOCO(true, true, 51, 13, 0, false);
  TKInitPictureCOCO(true, false, 51, 14, 0, false);
  HandlePrintPrefsItem(13);  // already chosen
  HandlePrintPrefsItem(14);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"geometry 2", "pop-up 4", "picture 0"}));
}

TEST_F(UtilityWindows, ScaleWindow) {
  static bool replaced = false;
  UtilityWindowHooks u = GetUtilityWindowHooks();
  u.scaleSelection = [](bool replace) { replaced = replace; };
  SetUtilityWindowHooks(u);
  // These hooks belong to another part of the shell and are not reset in this fixture's TearDown,
  // so the test puts them back itself at its end.
  const ShellUpdateHooks savedShell = GetShellUpdateHooks();
  ShellUpdateHooks shell;
  shell.partOpen = [] { return true; };
  shell.geometryOrSolidsSelected = [] { return true; };
  SetShellUpdateHooks(shell);
  Radios(16, {2, 3}, 3);
  // A radio hit is handled without an event; the modifiers matter just for button 1. It enables
  // item 4, disables item 6 and reports no defaults, so both "defaults 16" lines below come from
  // the button.
  HandleScaleItem(2, nullptr);
  EXPECT_TRUE(TKIsItemEnabled(16, 4));
  EXPECT_FALSE(TKIsItemEnabled(16, 6));
  EXPECT_TRUE(TKIsItemEnabled(16, 1));
  // A cleared event has no modifier held, which means replacing the selection. With the option key
  // the same button passes false. The flag starts false, so the first check needs the hook to have
  // run.
  EventRecord e{};
  HandleScaleItem(1, &e);
  EXPECT_TRUE(replaced);
  e.modifiers = optionKey;
  HandleScaleItem(1, &e);
  EXPECT_FALSE(replaced);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"defaults 16", "defaults 16"}));
  SetShellUpdateHooks(savedShell);
}

TEST_F(UtilityWindows, PlaybackPaletteOrderOfCalls) {
  static bool playing = false;
  // The play hook keeps the flag that isPlaying answers from, so the handler sees the effect of
  // its own stop and play calls, and each step below starts from the state the previous one left.
  UtilityWindowHooks u = GetUtilityWindowHooks();
  u.commitPlaybackChanges = [] { Note("commit"); };
  u.setPlaying = [](bool on) {
    playing = on;
    Note(on ? "play" : "stop");
  };
  u.isPlaying = [] { return playing; };
  u.setPlaybackPosition = [] { Note("position"); };
  u.stepToNextMove = [] { Note("next move"); };
  u.trackGenButton = [](int16_t, int16_t item) { return int32_t(item == 9 ? 2 : 1); };
  u.setToolDisplayMode = [](int32_t v) { Note("tool mode " + std::to_string(v)); };
  u.refreshGeoWindow = [](int32_t) { Note("geometry"); };
  SetUtilityWindowHooks(u);
  playing = true;
  // Stepping to the next move during play commits pending changes, stops, steps and then resumes.
  // The closing "play" sets the flag again, which the hit on item 4 below relies on.
  HandlePlaybackItem(5, Point{});
  EXPECT_EQ(gCalls, (std::vector<std::string>{"commit", "stop", "next move", "play"}));
  gCalls.clear();
  HandlePlaybackItem(4, Point{});  // playing: stops where it is
  EXPECT_EQ(gCalls, (std::vector<std::string>{"stop", "position"}));
  gCalls.clear();
  // The tracked button returns 2 for item 9. That value becomes the tool display mode, and the
  // geometry window is redrawn after it is set.
  HandlePlaybackItem(9, Point{});
  EXPECT_EQ(gCalls, (std::vector<std::string>{"commit", "tool mode 2", "geometry"}));
  gCalls.clear();
  HandlePlaybackItem(7, Point{});
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(UtilityWindows, TheWorkgroupMenuAndTheWholeWorkgroupCommands) {
  CurrentContextHooks c;
  c.refreshWGListWindow = [] { Note("refresh list"); };
  c.deleteWorkgroup = [](int16_t, bool reset, bool silent) {
    Note(std::string("delete") + (reset ? " reset" : "") + (silent ? " silent" : ""));
  };
  // Yields two workgroups whatever kinds are asked for; the number of kinds is recorded, so the
  // list shows that the command passes three.
  c.collectWorkgroups = [](const std::vector<int32_t>& kinds) {
    Note("collect " + std::to_string(kinds.size()) + " kinds");
    return std::vector<int16_t>{3, 5};
  };
  c.enterWorkgroup = [](int16_t wg, bool select) { Note("enter " + std::to_string(wg) + (select ? " selected" : "")); };
  c.restoreWorkgroup = [](int16_t) { Note("restore"); };
  SetCurrentContextHooks(c);
  UtilityWindowHooks u = GetUtilityWindowHooks();
  u.duplicateGeometry = [](int16_t from, int16_t to) { Note("duplicate " + std::to_string(from) + ">" + std::to_string(to)); };
  u.openTransformPage = [](int32_t page) { Note("page " + std::to_string(page)); };
  SetUtilityWindowHooks(u);
  // Five choices give four calls. The transform commands open the page numbered five below their
  // item: 8 gives page 3 and 12 gives page 7. Item 2, chosen last, adds nothing.
  HandleWGListMenu(3);
  HandleWGListMenu(4);
  HandleWGListMenu(8);
  HandleWGListMenu(12);
  HandleWGListMenu(2);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"refresh list", "delete reset", "page 3", "page 7"}));
  gCalls.clear();
  HandleWGListMenu(6);  // the question's default answer is Cancel: nothing
  EXPECT_TRUE(gCalls.empty());
  ASSERT_FALSE(OSKMessageBoxLog().empty());
  EXPECT_EQ(OSKMessageBoxLog().back().text, "Do this in every workgroup?");
  // Queues the answer for the next message box, so the same command is confirmed this time.
  OSKQueueMessageBoxAnswer(1);
  HandleWGListMenu(6);
  // Each collected workgroup is entered before its geometry is duplicated into itself, and the
  // earlier workgroup is restored once, after the last one.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"collect 3 kinds", "enter 3 selected", "duplicate 3>3",
                                              "enter 5 selected", "duplicate 5>5", "restore"}));
}

}  // namespace

namespace {

// The texts and the menu the handlers read, as the build compiles them into the language file.
TEST(UtilityWindowResources, TheLanguageFileHoldsTheTextsAndTheWorkgroupMenu) {
  const std::string path = std::string(KV_PROGRAM_DIR) + "/../Res/english.LOC";
  const int16_t ref = openresfile(path.c_str(), fsRdPerm);
  ASSERT_GT(ref, 0) << path;
  // getlocalresstr finds its texts through this number. There is no fixture here, so the test sets
  // it and puts it back to -1 before closing the file.
  refnums.lumStrRefNum = ref;
  auto text = [](int16_t list, int16_t index) {
    char buf[256] = {};
    getlocalresstr(buf, list, index);
    return std::string(buf);
  };
  // The same string numbers that the fixture fills in its small file, which ties the handler tests
  // to the texts the program ships.
  EXPECT_EQ(text(0, 13), "Stop");
  EXPECT_EQ(text(0, 14), "Send");
  EXPECT_EQ(text(0, 15), "Receive");
  EXPECT_EQ(text(0, 8), "No section drawn for this tool");  // the earlier texts stay
  EXPECT_EQ(text(5, 22), "Select");
  EXPECT_EQ(text(5, 23), "Deselect");
  EXPECT_FALSE(text(911, 40).empty());
  // Makes the language file the current one, so that GetMenu looks there first.
  UseResFile(ref);
  MenuHandle menu = GetMenu(303);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(CountMItems(menu), 17);
  DisposeMenu(menu);
  refnums.lumStrRefNum = -1;
  CloseResFile(ref);
}

}  // namespace

namespace {

TEST_F(UtilityWindows, EveryPlaybackItem) {
  static bool playing = false;
  UtilityWindowHooks u = GetUtilityWindowHooks();
  u.commitPlaybackChanges = [] { Note("commit"); };
  u.setPlaying = [](bool on) {
    playing = on;
    Note(on ? "play" : "stop");
  };
  u.isPlaying = [] { return playing; };
  u.resetRenderState = [] { Note("reset render"); };
  u.setSimBridgeStatus = [](int32_t v) { Note("bridge status " + std::to_string(v)); };
  u.setRenderCurrent = [](int32_t a, int32_t b, int32_t c) {
    Note("render current " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
  };
  u.setPlaybackPosition = [] { Note("position"); };
  u.clearPendingSteps = [] { Note("clear steps"); };
  u.stepPlayback = [] { Note("step"); };
  u.markPartChanged = [] { Note("part changed"); };
  // Returns the horizontal part of the point. Point takes the vertical value first, so the
  // Point{0, 42} used below gives 42, seen as "speed 42" for item 6.
  u.trackThrottle = [](Point where) { return int32_t(where.h); };
  u.setPlaybackSpeed = [](int32_t s) { Note("speed " + std::to_string(s)); };
  u.trackGenButton = [](int16_t, int16_t item) { return int32_t(item == 11 ? 2 : 0); };
  u.setSimulationDisplay = [](int32_t v) { Note("sim display " + std::to_string(v)); };
  u.setViewportDisplayState = [](int32_t v) { Note("display state " + std::to_string(v)); };
  u.simBridgeRefresh = [] { Note("bridge refresh"); };
  u.refreshGeoWindow = [](int32_t) { Note("geometry"); };
  SetUtilityWindowHooks(u);
  // The playback palette (window 17) with its simulation switch, item 10, and window 102, whose
  // check 23 follows it.
  OpenDialog(17, 12);
  TKInitGenButton(17, 10, 2, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
  OpenDialog(102, 30);
  TKInitCheck(true, 0, 102, 23, 0);
  struct Case {
    int16_t item;
    bool playingBefore;
    std::vector<std::string> calls;
  };
  // The row order matters for item 10: it is a switch, so its first hit sends 1 and its second 0.
  // Item 4 here starts from a stopped playback and so plays, the other half of the toggle tested
  // with the palette above. Item 2 stops without committing, unlike items 1 and 3.
  const std::vector<Case> cases = {
      {1, true, {"commit", "stop", "reset render", "bridge status 0", "render current 0 -1 0"}},
      {2, true, {"stop", "position", "clear steps"}},
      {3, false, {"commit", "stop", "position", "step"}},
      {4, false, {"play", "reset render", "clear steps", "part changed"}},
      {6, false, {"commit", "speed 42"}},
      {10, false, {"sim display 1", "geometry"}},
      {10, false, {"sim display 0", "geometry"}},
      {11, false, {"display state 2", "bridge refresh", "geometry"}},
  };
  for (const Case& c : cases) {
    gCalls.clear();
    // Set afresh for each row, because the play hook changes the flag and a row would otherwise
    // inherit the state left by the one before.
    playing = c.playingBefore;
    HandlePlaybackItem(c.item, Point{0, 42});
    EXPECT_EQ(gCalls, c.calls) << "item " << c.item;
  }
  // Item 10 was hit twice, on and off again, so the check is expected to be back at 0.
  EXPECT_EQ(TKGetItemValue(102, 23), 0);  // window 102 follows the switch
}

}  // namespace
