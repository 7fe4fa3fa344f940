// The transfer window (43) and the protocol settings window (44) opened from the program's own
// dialogs 24 and 25 by their open-window commands and set up: the kind of every item the set-ups
// name, the protocol table's names in the pop-ups, the first protocol shown in window 44, and
// the blanks and delays before any protocol exists.
#include "app/comm_settings_window.h"

#include "app/comm_protocols.h"
#include "app/event_pending.h"
#include "app/tests/shell_window_fixture.h"
#include "app/utility_windows.h"
#include "app/window_open_commands.h"
#include "app/window_table.h"
#include "plugins/script/dialogs_tour.h"
#include "platform/menus.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "post/transfer/protocol_table.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using NCTransfer::ProtocolRecord;

// Opens windows 43 and 44 from the program's own dialogs and compares their items with the
// protocol table. SetUp points the string lists at the language file, keeps copies of three hook
// sets and only then wires the settings window and installs the table, so the copies hold the
// earlier state that TearDown puts back. The tests load or leave closed the table, store
// protocols, open a window and read it through Text, PopUpEntries and ExpectKinds. The last one
// also follows the protocols to the text file on disk.
class CommWindowSetUps : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    UseProgramDialogs();
    // Taken before the ASSERT below, because TearDown runs even when SetUp stops there and then
    // needs this value.
    savedLang_ = refnums.lumStrRefNum;
    lang_ = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
    ASSERT_GT(lang_, 0);
    refnums.lumStrRefNum = lang_;
    savedOpen_ = GetWindowOpenCommandHooks();
    savedUtility_ = GetUtilityWindowHooks();
    savedTable_ = GetWindowTableHooks();
    WireCommSettingsWindow();
    InstallCommProtocolTable();
  }
  void TearDown() override {
    NCTransfer::CloseProtocolTable();
    SetCommProtocolHooks({});
    SetWindowOpenCommandHooks(savedOpen_);
    SetUtilityWindowHooks(savedUtility_);
    SetWindowTableHooks(savedTable_);
    // The tour step is not part of the three saved hook sets, so it is cleared by its name.
    RegisterTourStep("CommunicationDialog", nullptr);
    // The reference goes back before the file is closed, so it does not name a closed file.
    refnums.lumStrRefNum = savedLang_;
    if (lang_ > 0) CloseResFile(lang_);
    ReleaseProgramDialogs();
    ShellWindowTest::TearDown();
  }

  static std::string Text(int16_t w, int16_t item) {
    char t[256] = {};
    TKGetItemText(w, item, t);
    return t;
  }
  // Menu items count from 1, and each text is a Pascal string: for "FADAL" t[0] is 5 and the
  // letters start at t + 1. A missing menu and a menu without items both give an empty list.
  static std::vector<std::string> PopUpEntries(int16_t w, int16_t item) {
    std::vector<std::string> out;
    MenuHandle m = TKGetPopUpMenu(w, item);
    if (!m) return out;
    for (int16_t i = 1; i <= CountMItems(m); ++i) {
      Str255 t{};
      GetMenuItemText(m, i, t);
      out.emplace_back(reinterpret_cast<const char*>(t + 1), t[0]);
    }
    return out;
  }
  // The line delay is fixed at 7, so it can be told from the character delay passed in; fields not
  // set here keep the record's defaults. A failed ASSERT leaves only this helper, and the calling
  // test goes on.
  static void Store(const std::string& name, int32_t baud, int32_t lineEndKind, int32_t charDelay) {
    ProtocolRecord r;
    NCTransfer::SetProtocolName(r, name);
    r.baud = baud;
    r.lineEndKind = lineEndKind;
    r.charDelay = charDelay;
    r.lineDelay = 7;
    ASSERT_TRUE(NCTransfer::SaveProtocol(r, false)) << name;
  }

  struct KindCase {
    int16_t item;
    int32_t kind;
  };
  static void ExpectKinds(int16_t w, const std::vector<KindCase>& cases) {
    // EXPECT rather than ASSERT, so one run names every item of the wrong kind.
    for (const KindCase& c : cases) EXPECT_EQ(TKGetItemKind(w, c.item), c.kind) << "window " << w << " item " << c.item;
  }

  int16_t lang_ = -1, savedLang_ = -1;
  WindowOpenCommandHooks savedOpen_;
  UtilityWindowHooks savedUtility_;
  WindowTableHooks savedTable_;
};

TEST_F(CommWindowSetUps, TheTransferWindowGetsItsItemsAndListsTheProtocols) {
  ASSERT_TRUE(NCTransfer::LoadProtocolTable());
  Store("FADAL", 6, 0, 0);
  Store("HAAS", 10, 5, 3);
  OpenComWindow();
  ASSERT_TRUE(IsOpen(43));
  ExpectKinds(43, {{1, kTKTextButton},   {2, kTKPictureButton}, {3, kTKPictureButton}, {4, kTKButton},
                   {5, kTKStaticText},   {6, kTKPopUp},         {7, kTKStaticFrame},   {8, kTKRadio},
                   {9, kTKRadio},        {10, kTKStaticFrame},  {11, kTKStaticText},   {12, kTKStaticFrame}});
  char send[256] = {};
  getlocalresstr(send, 0, 14);
  // Without this check an empty text on both sides would pass the comparison of the button's
  // title.
  ASSERT_NE(send[0], 0) << "text 14 of string list 0";
  EXPECT_EQ(Text(43, 1), send);
  EXPECT_EQ(TKGetItemValue(43, 2), 1) << "sending";
  EXPECT_EQ(TKGetItemValue(43, 3), 0);
  EXPECT_EQ(TKGetItemValue(43, 8), 1) << "NC programs";
  EXPECT_EQ(TKGetItemValue(43, 9), 0);
  EXPECT_EQ(PopUpEntries(43, 6), (std::vector<std::string>{"FADAL", "HAAS"}));
  EXPECT_EQ(TKGetPopUpValue(43, 6), NCTransfer::GetDefaultProtocolIndex());
  EXPECT_EQ(Text(43, 5), " ") << "no transfer file yet";
  EXPECT_TRUE(GetWindowOfNumber(43)->visible);
}

TEST_F(CommWindowSetUps, TheSettingsWindowShowsTheFirstProtocolOfItsPopUp) {
  ASSERT_TRUE(NCTransfer::LoadProtocolTable());
  // HAAS is stored before FADAL so that the order of storing differs from the alphabetical one;
  // the pop-up is expected to keep the order of storing.
  Store("HAAS", 10, 5, 3);
  Store("FADAL", 2, 1, 0);
  OpenComSetUpWindow();
  ASSERT_TRUE(IsOpen(44));
  std::vector<KindCase> kinds = {{1, kTKPopUp},      {2, kTKEditText},  {4, kTKTextButton}, {5, kTKTextButton},
                                 {45, kTKEditText},  {49, kTKEditText}, {51, kTKEditText},  {63, kTKNumericEditText},
                                 {67, kTKNumericEditText}};
  for (int16_t i : {53, 54, 65, 66, 18, 23, 27, 32, 38, 48, 62, 56, 70}) kinds.push_back({i, kTKStaticText});
  for (int16_t i : {17, 22, 26, 31, 37, 61, 47, 55, 69}) kinds.push_back({i, kTKStaticFrame});
  // The first and last radio of each of the seven groups stand for the whole range.
  for (int16_t i : {6, 16, 19, 21, 24, 25, 28, 30, 33, 36, 39, 44, 57, 60}) kinds.push_back({i, kTKRadio});
  ExpectKinds(44, kinds);
  EXPECT_EQ(PopUpEntries(44, 1), (std::vector<std::string>{"HAAS", "FADAL"}));
  // The pop-up's first entry, not the last one stored.
  EXPECT_EQ(Text(44, 2), "HAAS");
  // Baud choice 10 lands on item 6 + 10 = 16, and line end choice 5 on item 39 + 5 = 44.
  EXPECT_EQ(TKGetItemValue(44, 16), 1) << "baud choice 10";
  EXPECT_EQ(TKGetItemValue(44, 6), 0);
  EXPECT_EQ(TKGetItemValue(44, 44), 1) << "line end of its own codes";
  EXPECT_TRUE(TKIsItemEnabled(44, 45)) << "the codes' field goes with radio 44";
  EXPECT_DOUBLE_EQ(GetItemReal(44, 67), 3);
  EXPECT_DOUBLE_EQ(GetItemReal(44, 63), 7);
  EXPECT_TRUE(GetWindowOfNumber(44)->visible);

  // A save lists the table again, at the name saved.
  UtilityWindowHooks u = GetUtilityWindowHooks();
  ASSERT_NE(u.fillProtocolPopup44, nullptr);
  // This goes straight to the table while the window is open, so the pop-up has to be filled again
  // to list it.
  Store("OKUMA", 6, 0, 0);
  u.fillProtocolPopup44("OKUMA");
  EXPECT_EQ(PopUpEntries(44, 1), (std::vector<std::string>{"HAAS", "FADAL", "OKUMA"}));
  // Pop-up values count from 1, so the third entry has value 3.
  EXPECT_EQ(TKGetPopUpValue(44, 1), 3);
}

// With an empty table the blank name's protocol is the table's default settings.
TEST_F(CommWindowSetUps, WithoutProtocolsTheSettingsWindowShowsTheDefaultsUnderABlankName) {
  ASSERT_TRUE(NCTransfer::LoadProtocolTable());
  OpenComSetUpWindow();
  ASSERT_TRUE(IsOpen(44));
  EXPECT_TRUE(PopUpEntries(44, 1).empty());
  // The fields hold a single blank, not an empty text.
  for (int16_t i : {2, 45, 49, 51}) EXPECT_EQ(Text(44, i), " ") << i;
  // The expected choices come from a newly built record, so the test follows the table's defaults
  // if they change.
  const ProtocolRecord d;
  struct Group {
    int16_t first;
    int32_t choice;
  };
  const Group groups[] = {{6, d.baud},      {19, d.parity},   {24, d.dataBits}, {28, d.stopBits},
                          {33, d.handshake}, {39, d.lineEndKind}, {57, d.port}};
  for (const Group& g : groups) EXPECT_EQ(TKGetItemValue(44, int16_t(g.first + g.choice)), 1) << g.first;
  // Were the default the first radio, the loop above could not tell a filled group from one left
  // at its first item.
  EXPECT_EQ(TKGetItemValue(44, 6), 0) << "the default baud rate is not the group's first";
  EXPECT_DOUBLE_EQ(GetItemReal(44, 63), d.lineDelay);
  EXPECT_DOUBLE_EQ(GetItemReal(44, 67), d.charDelay);
  EXPECT_FALSE(TKIsItemEnabled(44, 45)) << "radio 44 is not chosen";
}

// Each window opens the protocol table unless the other one is open and holds it already.
TEST_F(CommWindowSetUps, EachWindowOpensTheTableUnlessTheOtherIsOpen) {
  ASSERT_FALSE(NCTransfer::ProtocolTableIsOpen());
  OpenComWindow();
  EXPECT_TRUE(NCTransfer::ProtocolTableIsOpen());
  // Closing the table by hand while window 43 stays open makes the rule visible: window 44 finds
  // the other window open and does not load the table itself. Once both windows are closed,
  // opening 44 alone loads it.
  NCTransfer::CloseProtocolTable();
  OpenComSetUpWindow();
  ASSERT_TRUE(IsOpen(44));
  EXPECT_FALSE(NCTransfer::ProtocolTableIsOpen()) << "window 43 is open";
  CloseWindowByNumber(43);
  CloseWindowByNumber(44);
  OpenComSetUpWindow();
  EXPECT_TRUE(NCTransfer::ProtocolTableIsOpen());
}

// Preferences > Communications... (command 33 of menu 16) opens window 44 set up.
TEST_F(CommWindowSetUps, ThePreferencesCommandOpensTheSettingsWindow) {
  ASSERT_TRUE(NCTransfer::LoadProtocolTable());
  Store("FADAL", 6, 0, 0);
  // Makes sure that the window found afterwards was opened by the command.
  ASSERT_FALSE(IsOpen(44));
  RunPendingMenuCommand("MenuCommand", 33);
  ASSERT_TRUE(IsOpen(44));
  EXPECT_EQ(Text(44, 2), "FADAL");
}

// The protocols typed into window 44 reach "Protocol.txt" when the last of the two
// communication windows closes, and a session that changed nothing leaves the file as it was.
// The file's run of commas would come out single in a rewrite.
TEST_F(CommWindowSetUps, TheLastCommunicationWindowToCloseWritesTheProtocolsBack) {
  // A session that starts with the text file alone: no working table left by an earlier one.
  NCTransfer::CloseProtocolTable();
  char working[4096] = {};
  ASSERT_EQ(qv_GetFolderPath(8, working, sizeof working), 0);
  std::error_code ec;
  // The error code overload does not throw, so a file that is absent does no harm. The name is
  // joined straight to the folder path, which therefore has to end in a separator.
  std::filesystem::remove(std::string(working) + "Protocol", ec);
  const std::string path = NCTransfer::ProtocolFilePath();
  ASSERT_FALSE(path.empty());
  const std::string original = "PROTOCOL,5,1,1,1\r\nHAAS,7,0,1,0,1,1,1,0,3,13+10,,18,20,0,2\r\n";
  // Reads the file anew at each call, in binary so that the line ends compare byte for byte.
  auto fileText = [&] {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  // The temporary stream closes at the end of the statement, so the bytes are written before the
  // window opens and reads them.
  std::ofstream(path, std::ios::binary) << original;
  ASSERT_TRUE(HasTourStep("CommunicationDialog"));
  RunTourStep("CommunicationDialog");
  ASSERT_TRUE(IsOpen(43)) << "dialog 24 in window 43";
  EXPECT_EQ(PopUpEntries(43, 6), (std::vector<std::string>{"HAAS"}));
  OpenComSetUpWindow();
  ASSERT_TRUE(IsOpen(44));
  TKSetItemTitle(44, 2, "OKUMA");
  // Saving under a changed name adds a protocol: HAAS stays in the list and OKUMA comes after it.
  HandleCommSettingsItem(4);  // Save
  EXPECT_EQ(PopUpEntries(44, 1), (std::vector<std::string>{"HAAS", "OKUMA"}));

  CloseWindowByNumber(44);
  EXPECT_TRUE(NCTransfer::ProtocolTableIsOpen()) << "window 43 still shows the protocols";
  // Closing the first of the two windows must not write, even though a protocol has been added by
  // now.
  EXPECT_EQ(fileText(), original);
  CloseWindowByNumber(43);
  EXPECT_FALSE(NCTransfer::ProtocolTableIsOpen());
  const std::string written = fileText();
  // The line end in front of the name makes sure that OKUMA starts a line of its own.
  EXPECT_NE(written.find("\r\nOKUMA,"), std::string::npos) << written;
  // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
  // test. The header's fourth field goes from 1 to 2 with the second protocol.
  EXPECT_EQ(written.rfind("PROTOCOL,5,1,2,1\r\n", 0), 0u) << written;

  // Opened and closed again without an edit: the file keeps whatever bytes it holds.
  std::ofstream(path, std::ios::binary) << original;
  RunTourStep("CommunicationDialog");
  ASSERT_TRUE(IsOpen(43));
  // The text file names HAAS alone again, yet both protocols are listed, so the working table left
  // by the first session is preferred to the text.
  EXPECT_EQ(PopUpEntries(43, 6), (std::vector<std::string>{"HAAS", "OKUMA"})) << "the working table";
  CloseWindowByNumber(43);
  EXPECT_FALSE(NCTransfer::ProtocolTableIsOpen());
  // The table still holds OKUMA, which the file lacks, and the file is left alone because this
  // session changed nothing.
  EXPECT_EQ(fileText(), original);
}

}  // namespace
