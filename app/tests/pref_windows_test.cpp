// The kept values of the print window (51) and the display preferences window (95): shown
// when the window opens, stored when it closes, and the close's store for every window closed
// without a dialog object except the text list windows.
#include "app/cut_part_playback.h"
#include "app/menu_commands.h"
#include "app/menu_tables.h"
#include "app/pref_windows_wiring.h"
#include "app/tests/shell_window_fixture.h"
#include "app/utility_windows.h"
#include "toolkit/items/dlog_item_rec.h"
#include "app/tests/test_dialog.h"
#include "app/window_table.h"
#include "app/window_openers.h"
#include "document/partio/defaults_store.h"
#include "document/partio/part_document.h"
#include "document/prefs/print_prefs.h"
#include "pathdata/regions/part_mach_pref.h"
#include "platform/port_services.h"
#include "platform/settings.h"
#include "services/text_files.h"
#include "document/prefs/window_state_prefs.h"
#include "toolkit/dlog/dlog_defaults_registry.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "ui/prefs/graphics_prefs_window.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using shelltest::ShellWindowTest;

// Window numbers in the order their store functions ran. It lives outside the fixture so the
// captureless lambda registered below can reach it, and SetUp empties it because it outlasts a
// single test.
std::vector<int> gStored;

class PrefWindowsTest : public ShellWindowTest {
 protected:
  // The user defaults are switched to a new resource file under root_, so stored records can be
  // read back from a file that starts out without them. The file has to be created before it can
  // be opened for writing.
  void SetUp() override {
    ShellWindowTest::SetUp();
    const std::string path = root_ + "user_prefs.rsc";
    createresfile(path.c_str());
    user_ = openresfile(path.c_str(), fsRdWrPerm);
    ASSERT_GT(user_, 0);
    savedUser_ = refnums.userDefaultsRefNum;
    refnums.userDefaultsRefNum = user_;
    ResetPrintSettings();
    gStored.clear();
    // Taken before the wiring, so that TearDown puts back the openers as they were without it.
    savedOpeners_ = GetWindowOpenerHooks();
    WirePrefWindows();
  }
  // The flush comes first, while refnums still names the test's open file. The old reference
  // number is put back before that file is closed, so refnums does not go on naming a closed one.
  void TearDown() override {
    FlushDefaults();
    ClearDlogDefaultsRegistry();
    SetUtilityWindowHooks({});
    SetWindowOpenerHooks(savedOpeners_);
    SetCutPartPlaybackHooks({});
    SetMachiningPrefLoader(nullptr);
    SetPartMachiningPrefLoader(nullptr);
    RegisterPartFlowStep("ApplyPartMachiningPref", nullptr);
    ResetPrintSettings();
    refnums.userDefaultsRefNum = savedUser_;
    CloseResFile(user_);
    ShellWindowTest::TearDown();
  }
  // The first item of the list doubles as the group number given to each radio: {6, 7} makes group
  // 6. The list must therefore not be empty.
  static void Radios(int16_t window, std::initializer_list<int16_t> items, int16_t on) {
    for (int16_t item : items) TKInitRadio(true, *items.begin(), item == on, window, item, 0);
  }
  // Reads 'EngV' 51 from the test's own file and returns a copy of its bytes, so a later store
  // cannot alter a result already taken. A record that is not there gives an empty vector.
  std::vector<uint8_t> PrintRecord() const {
    Handle h = Get1ResInFile(user_, FourCC("EngV"), 51, true);
    if (!h || !*h) return {};
    return std::vector<uint8_t>(*h, *h + GetHandleSize(h));
  }
  // Window 95 with its radios 1 to 3, edit items 4, 5 and 16 and checks 8, 14, 18, 19, 20.
  static void OpenDisplayPrefs() {
    // Dialog items count from 1 and the vector from 0, hence the i - 1 wherever items are
    // replaced.
    std::vector<DitlItem> items = kvtest::TestItems(20);
    for (int i : {4, 5, 16}) items[size_t(i - 1)] = kvtest::TestItem(editText);
    kvtest::OpenTestDialog(95, items);
    Radios(95, {1, 2, 3}, 1);
    for (int16_t i : {4, 5, 16}) TKInitEditText(true, 95, i, 0, kTKCheckNone, 0);
    for (int16_t i : {8, 14, 18, 19, 20}) TKInitCheck(true, 0, 95, i, 0);
  }

  int16_t user_ = -1, savedUser_ = -1;
  WindowOpenerHooks savedOpeners_;
};

TEST_F(PrefWindowsTest, ThePrintWindowShowsItsRecordAndTheCloseStoresTheLiveSettings) {
  // The radios start on 1, 6 and 12, none of which matches the defaults. The checks after
  // ShowDlogDefaults can pass only if it really moved them.
  OpenDialog(51, 30);
  Radios(51, {1, 2, 3}, 1);
  Radios(51, {6, 7}, 6);
  Radios(51, {11, 12}, 12);
  TKInitPopUp(true, 0, 4, 51, 10, 0, true);
  TKInitPictureCOCO(true, false, 51, 13, 0, false);
  TKInitPictureCOCO(true, false, 51, 14, 0, false);

  ShowDlogDefaults(51);  // made with the defaults: 1, 1, 5, 4, 65, 1
  // The record is 19 bytes, low byte first: four 32-bit numbers (1, 1, 5, 4), one 16-bit number
  // (65) and one byte (1).
  EXPECT_EQ(PrintRecord(),
            (std::vector<uint8_t>{1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 4, 0, 0, 0, 65, 0, 1}));
  // A radio stands at a fixed offset from its setting: geometry 1 is item 2, solid 1 is item 7,
  // and 5 in the third group is item 11. The picture setting 1 is item 13.
  EXPECT_EQ(TKGetItemValue(51, 2), 1);
  EXPECT_EQ(TKGetItemValue(51, 1), 0);
  EXPECT_EQ(TKGetItemValue(51, 7), 1);
  EXPECT_EQ(TKGetItemValue(51, 11), 1);
  EXPECT_EQ(TKGetItemValue(51, 12), 0);
  EXPECT_EQ(TKGetItemValue(51, 13), 1);

  HandlePrintPrefsItem(3);   // geometry setting 2
  HandlePrintPrefsItem(6);   // solid setting 0
  HandlePrintPrefsItem(12);  // 6
  HandlePrintPrefsItem(14);  // picture 0
  EXPECT_EQ(GetGeometryPrintSetting(), 2);
  // Nothing calls ChangedDefaults here, so the new bytes in the record can come only from the
  // close itself.
  CloseWindowByNumber(51);
  EXPECT_FALSE(IsOpen(51));
  EXPECT_EQ(PrintRecord(),
            (std::vector<uint8_t>{2, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 4, 0, 0, 0, 65, 0, 0}));
  // Closed, the window stores nothing more.
  SetGeometryPrintSetting(0);
  // The live setting is now 0 but the record must still begin with 2: a store asked for a closed
  // window has to leave the record alone.
  ChangedDefaults(51);
  EXPECT_EQ(PrintRecord()[0], 2);
}

TEST_F(PrefWindowsTest, EveryWindowClosedWithoutADialogObjectStoresExceptTheTextLists) {
  // All five windows get a store function, the text lists 53, 54 and 55 among them. Their absence
  // from gStored is thus the close's decision and not the result of a missing entry.
  for (int16_t w : {53, 54, 55, 56, 120})
    RegisterDlogDefaults(w, {nullptr, [](int16_t n) { gStored.push_back(n); }});
  for (int16_t w : {53, 54, 55, 56, 120}) {
    Open(w);
    CloseWindowByNumber(w);
    EXPECT_FALSE(IsOpen(w)) << w;
  }
  EXPECT_EQ(gStored, (std::vector<int>{56, 120}));
  // A window without an entry closes and keeps nothing.
  OpenDialog(57, 5);
  CloseWindowByNumber(57);
  EXPECT_EQ(gStored.size(), 2u);
}

TEST_F(PrefWindowsTest, TheDisplayPreferencesKeepTheWindowStateInTheSettingsStore) {
  const char* key = "Software\\Marsk\\Korvanex_6_0";
  OpenDisplayPrefs();
  TKSetRadioInGroup(95, 3, 1);
  // Sizes are cut to whole numbers, not rounded: 1024.9 is stored as 1024. The 600.2 below would
  // give 600 either way.
  SetItemRealValue(95, 4, 1024.9);
  SetItemRealValue(95, 5, 600.2);
  TKSetItemValue(95, 14, 1, false);
  SetItemRealValue(95, 16, 7);
  ChangedDefaults(95);
  // The fallback -1 is none of the expected values, so a value that was never written cannot pass
  // for a stored one.
  EXPECT_EQ(SettingsReadInt(key, "ShowMode", -1), 3);
  EXPECT_EQ(SettingsReadInt(key, "SizeX", -1), 1024);
  EXPECT_EQ(SettingsReadInt(key, "SizeY", -1), 600);
  EXPECT_EQ(SettingsReadInt(key, "CaptionOn", -1), 0);
  // Check 14 is kept as user metric 0 and the number in item 16 as user metric 4, apart from the
  // settings key.
  EXPECT_EQ(ZMKXGetUserMetric(0, -1), 1);
  EXPECT_EQ(ZMKXGetUserMetric(4, -1), 7);

  // Mode 2 with the caption: the size stays as stored.
  TKSetRadioInGroup(95, 2, 1);
  TKSetItemValue(95, 8, 1, false);
  // This 300 must not reach the store, since the size is written in mode 3 only; SizeX is still
  // 1024 after the close.
  SetItemRealValue(95, 4, 300);
  CloseWindowByNumber(95);
  EXPECT_EQ(SettingsReadInt(key, "ShowMode", -1), 2);
  EXPECT_EQ(SettingsReadInt(key, "CaptionOn", -1), 1);
  EXPECT_EQ(SettingsReadInt(key, "SizeX", -1), 1024);

  // Shown again: the stored state, the size fields enabled only in mode 3, the caption only in 2.
  OpenDisplayPrefs();
  ShowDlogDefaults(95);
  EXPECT_EQ(TKGetItemValue(95, 2), 1);
  EXPECT_EQ(TKGetItemValue(95, 1), 0);
  EXPECT_EQ(TKGetItemValue(95, 8), 1);
  EXPECT_DOUBLE_EQ(GetItemReal(95, 4), 1024);
  EXPECT_FALSE(TKIsItemEnabled(95, 4));
  EXPECT_TRUE(TKIsItemEnabled(95, 8));
  EXPECT_EQ(TKGetItemValue(95, 14), 1);
  ZMKXSetUserMetric(0, 1);
  ZMKXSetUserMetric(4, 0);
  CloseWindowByNumber(95);
}

TEST_F(PrefWindowsTest, TheWindowStateKeyIsNamedByTheProgramsStringTable) {
  const int16_t saved = gTextFileRefs.uiText;
  // The program's own table, then one that names another key.
  const int16_t own = openresfile(KV_PROGRAM_DIR "/uitext.rsc", fsRdPerm);
  ASSERT_GT(own, 0);
  gTextFileRefs.uiText = own;
  // The key is a fixed beginning followed by the text of 'TEXT' 104 in the open string table.
  EXPECT_EQ(WindowStateKey(), "Software\\Marsk\\Korvanex_6_0");
  CloseResFile(own);
  const std::string path = root_ + "other_uitext.rsc";
  const std::string name = "Other_7";
  // The resource holds just the characters of the name, with neither a length byte nor a closing
  // zero.
  kvtest::MakeResFile(path, {{FourCC("TEXT"), 104, std::vector<uint8_t>(name.begin(), name.end())}});
  const int16_t other = openresfile(path.c_str(), fsRdPerm);
  ASSERT_GT(other, 0);
  gTextFileRefs.uiText = other;
  EXPECT_EQ(WindowStateKey(), "Software\\Marsk\\Other_7");
  OpenDisplayPrefs();
  TKSetRadioInGroup(95, 2, 1);
  ChangedDefaults(95);
  // The table was changed after the windows were wired, so this also shows that the key is worked
  // out when the store happens.
  EXPECT_EQ(SettingsReadInt("Software\\Marsk\\Other_7", "ShowMode", -1), 2);
  CloseResFile(other);
  gTextFileRefs.uiText = saved;
}

TEST_F(PrefWindowsTest, PreferencesGraphicsOpensTheGraphicsPreferencesWindow) {
  const RefNums saved = refnums;
  const int16_t program = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
  const int16_t language = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
  ASSERT_GT(program, 0);
  ASSERT_GT(language, 0);
  refnums.appRefNum = program;
  refnums.lumStrRefNum = language;
  LoadMenuCommandTables();
  // The item is looked up by its command, so the test does not depend on its place in the menu.
  const int16_t item = CommandToMenuItem(16, kOpenGraphicsPrefsCommand);
  EXPECT_GT(item, 0) << "Preferences > Graphics...";
  // The menu number goes in the high 16 bits and the item in the low 16.
  DoMenuCommand((16 << 16) | item, false, false, false);
  EXPECT_TRUE(IsOpen(kGraphicsPrefsWindow));
  EXPECT_EQ(TKGetItemValue(kGraphicsPrefsWindow, 15), 1);  // filled from the record
  if (IsOpen(kGraphicsPrefsWindow)) TKCloseDialog(kGraphicsPrefsWindow);
  DisposeMenuCommandTables();
  CloseResFile(program);
  CloseResFile(language);
  // The user defaults number is carried over as it stands now, while the other reference numbers
  // return to their saved values.
  const int16_t user = refnums.userDefaultsRefNum;
  refnums = saved;
  refnums.userDefaultsRefNum = user;
}

// Windows 51, 67 and 104 opened by their commands get the items their set-ups name. The
// program's resources hold no dialogs 130, 133 and 136 yet: the dialog opener makes stand-ins
// with as many items of the toolbox kinds the set-ups turn into toolkit items.
bool OpenStandIn(int16_t dlog, int16_t window) {
  std::vector<DitlItem> items;
  if (dlog == 130) {
    items = kvtest::TestItems(16, userItem);
    for (int i : {1, 2, 3, 6, 7, 11, 12}) items[size_t(i - 1)] = kvtest::TestItem(ctrlItem + radCtrl);
    // The captions start only 10 wide, which lets the test see that the set-up widened them.
    for (int i : {5, 9, 16}) items[size_t(i - 1)] = kvtest::TestItem(statText, Rect{0, 0, 16, 10}, "Caption text");
  } else if (dlog == 133) {
    items = kvtest::TestItems(33, userItem);
    for (int i = 1; i <= 31; i += 3) items[size_t(i - 1)] = kvtest::TestItem(editText, Rect{}, "t" + std::to_string(i));
    for (int i : {24, 27, 30, 33}) items[size_t(i - 1)] = kvtest::TestItem(statText);
  } else if (dlog == 136) {
    items = kvtest::TestItems(24, userItem);
    // Items 2 to 24 all become checks first; the texts then replace 11, 13, 19 and 23, so the two
    // steps cannot change places. Item 13 is left empty on purpose for the user text check.
    for (int i = 2; i <= 24; ++i) items[size_t(i - 1)] = kvtest::TestItem(ctrlItem + chkCtrl);
    const std::pair<int, const char*> texts[] = {{1, "Keep"}, {11, "these"}, {13, ""}, {19, "four"}, {23, "lines"}};
    for (const auto& [i, t] : texts) items[size_t(i - 1)] = kvtest::TestItem(statText, Rect{}, t);
  } else {
    return false;
  }
  return kvtest::OpenTestDialog(window, items) != nullptr;
}

TEST_F(PrefWindowsTest, TheCommandsWindowsGetTheItemsOfTheirSetUps) {
  WindowTableHooks table = GetWindowTableHooks();
  table.openDialogWindow = OpenStandIn;
  SetWindowTableHooks(table);
  struct Kinds {
    int16_t window;
    std::vector<int16_t> items;
    int32_t kind;
  };
  const Kinds kinds[] = {
      {51, {1, 2, 3, 6, 7, 11, 12}, kTKRadio},
      {51, {13, 14}, kTKPictureButton},
      {51, {4, 8, 15}, kTKStaticFrame},
      {51, {10}, kTKPopUp},
      {51, {5, 9, 16}, kTKStaticText},
      {67, {1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31}, kTKEditText},
      {67, {24, 27, 30, 33}, kTKStaticText},
      {104, {2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 15, 16, 17, 18, 20, 21, 22, 24}, kTKCheck},
      {104, {23}, kTKUserText},
  };
  OpenWindow51();
  OpenWindow67();
  OpenWindow104();
  for (int16_t w : {51, 67, 104}) ASSERT_TRUE(IsOpen(w)) << w;
  for (const Kinds& k : kinds)
    for (int16_t item : k.items) {
      const DlogItemRec* rec = TKItemRec(k.window, item);
      ASSERT_NE(rec, nullptr) << k.window << "/" << item;
      const int32_t kind = rec->kind;
      EXPECT_EQ(kind, k.kind) << k.window << "/" << item;
    }
  // Window 51: the stored settings (the defaults 1, 1, 5 and the first picture), 103 high, the
  // captions as wide as their texts.
  EXPECT_EQ(TKGetItemValue(51, 2), 1);
  EXPECT_EQ(TKGetItemValue(51, 7), 1);
  EXPECT_EQ(TKGetItemValue(51, 11), 1);
  EXPECT_EQ(TKGetItemValue(51, 13), 1);
  EXPECT_EQ(TKGetItemValue(51, 14), 0);
  const Rect port = GetWindowOfNumber(51)->portRect;
  EXPECT_EQ(port.bottom - port.top, 103);
  {
    int16_t type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(GetWindowOfNumber(51), 5, &type, &h, &box);
    EXPECT_GT(box.right - box.left, 10) << "widened to its text";
  }
  // Its hits reach the live settings through the items the set-up made.
  HandlePrintPrefsItem(14);
  EXPECT_EQ(TKGetItemValue(51, 13), 0);
  EXPECT_EQ(GetPrintPictureSetting(), 0);
  // Window 67: the first text selected.
  EXPECT_EQ(reinterpret_cast<DialogPeek>(GetWindowOfNumber(67))->editField, 0);
  // Window 104: the user text shows the four texts there are, one a line; a check flips.
  const DlogItemRec* user = TKItemRec(104, 23);
  ASSERT_NE(user, nullptr);
  const TextStyleBlock style = user->data.userText.style;
  // The text is a Pascal string: its length is in byte 0 and the characters follow. The empty item
  // 13 adds no blank line, and item 23's own text comes last.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(style.text + 1), style.text[0]), "Keep\rthese\rfour\rlines");
  EXPECT_EQ(TKGetItemValue(104, 2), 0);
  HandleWindow104Item(2);
  EXPECT_EQ(TKGetItemValue(104, 2), 1);
  for (int16_t w : {51, 67, 104}) CloseWindowByNumber(w);
}

}  // namespace
