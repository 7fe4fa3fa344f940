// The open-window commands over the toolkit's dialog opener and a program file with their
// dialog resources: each opens its window once and runs its set-up, brings an open one forward
// without setting it up again, and opens nothing when its dialog or its subsystem is missing.
// Menu command 76 opens the communication window.
#include "app/window_open_commands.h"

#include "app/menu_commands.h"
#include "app/menu_tables.h"
#include "app/tests/shell_window_fixture.h"
#include "display/geowindow/display_options.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "toolkit/toolkit_hooks.h"
#include "platform/resource_records.h"
#include "services/log.h"
#include "services/res_access.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using apptest::MakeResFile;
using apptest::Res;
using apptest::TableBytes;
using shelltest::ShellWindowTest;

// The hooks are lambdas without captures, so they record into globals. Each entry is a short text,
// which lets a test compare both the calls and their order in one step.
std::vector<std::string> gCalls;
void Note(const std::string& s) { gCalls.push_back(s); }
std::vector<std::string> gLog;

// The title given here becomes the window's caption. SetUp passes the resource's own number, so a
// caption of "24" shows that the window was made from DLOG 24.
std::vector<uint8_t> DlogBytes(const std::string& title) {
  DlogRecord r;
  r.bounds = {80, 80, 180, 280};
  r.visible = true;
  r.itemsID = 500;
  r.title = title;
  return EncodeDlog(r);
}

// One item list with a single OK button serves every dialog, since each DLOG made above names item
// list 500.
std::vector<uint8_t> DitlBytes() {
  DitlRecord r;
  DitlItem it;
  it.rect = {10, 10, 30, 90};
  it.kind = ctrlItem + btnCtrl;
  it.data = "OK";
  r.items.push_back(it);
  return EncodeDitl(r);
}

// Opens a resource file made for the test as the program file and records each hook call as text.
// The hooks for the material database, the prompt window and the monitor preferences are left
// unset, so a test can check what happens without them before it adds its own.
class WindowOpenCommands : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    gCalls.clear();
    gLog.clear();
    KvSetLogSink([](bool, const std::string& line) { gLog.push_back(line); });
    std::vector<Res> res = {{FourCC("DITL"), 500, DitlBytes()}};
    for (int16_t dlog : {24, 25, 26, 28, 38, 63, 66, 67, 151, 152}) res.push_back({FourCC("DLOG"), dlog, DlogBytes(std::to_string(dlog))});
    // The file has to be written before it can be opened. Its reference number goes into the
    // program's own slot, where the openers look and against which the tests compare a window's
    // recorded file.
    MakeResFile(root_ + "app.rsc", res);
    refnums.appRefNum = openresfile((root_ + "app.rsc").c_str(), fsRdPerm);
    ASSERT_GT(refnums.appRefNum, 0);
    // The recording hooks are set after the wiring, so they are the ones in force when a test
    // begins.
    WireWindowOpenCommands();
    WindowOpenCommandHooks h;
    h.setUpComWindow = [] { Note("set up 43"); };
    h.setUpComSetUpWindow = [] { Note("set up 44"); };
    h.setUpDlogPrefWindow = [] { Note("set up 88"); };
    h.setUpConWallsWindow = [] { Note("set up 90"); };
    h.setUpConPocWallsWindow = [] { Note("set up 94"); };
    h.setUpHelixWindow = [] { Note("set up 63"); };
    h.setUpMaterialWindow = [] { Note("set up 23"); };
    h.fillMaterialList = [] { Note("material list"); };
    h.showCurrentMaterial = [] { Note("current material"); };
    h.fillFontMenu = [](int16_t flag) { Note("fonts " + std::to_string(flag)); };
    h.notifyParamGeoContexts = [](int32_t id) { Note("contexts " + std::to_string(id)); };
    h.clearEngravingPending = [] { Note("engraving done"); };
    h.makeCadPalette = [] { Note("make CAD palette"); };
    h.refreshCadSelectionItems = [] { Note("CAD items"); };
    h.updateWorkgroupCaption = [] { Note("caption"); };
    h.makeDigitizerCalib = [] { Note("make calibration"); };
    h.updateMenu4Items = [] { Note("menu 4"); };
    SetWindowOpenCommandHooks(h);
  }
  void TearDown() override {
    // The log sink and the hooks are process-wide and must not keep writing into this test's
    // lists. The reference numbers go back to -1 because the files they named are closed.
    KvSetLogSink(nullptr);
    SetWindowOpenCommandHooks({});
    SetToolkitHooks({});
    zmk_close_all_resfiles();
    refnums.appRefNum = refnums.lumStrRefNum = -1;
    ShellWindowTest::TearDown();
  }
  // GetWTitle fills a Pascal string: the length is in byte 0 and the text starts at byte 1 without
  // a closing zero, so the length has to be passed on explicitly.
  static std::string Title(int16_t window) {
    Str255 t{};
    GetWTitle(GetWindowOfNumber(window), t);
    return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
  }
};

// Each command runs twice. The first run must make the window from the listed DLOG and call
// exactly one set-up hook; the second, with another window in front, must only raise the same
// window.
TEST_F(WindowOpenCommands, EachOpensItsDialogOnceAndBringsItForwardAfterwards) {
  struct Case {
    void (*command)();
    int16_t window, dlog;
  };
  const Case cases[] = {
      {&OpenComWindow, 43, 24},     {&OpenComSetUpWindow, 44, 25}, {&OpenDlogPrefWindow, 88, 152},
      {&OpenConWallsWindow, 90, 66}, {&OpenConPocWallsWindow, 94, 67}, {&OpenHelixWindow, 63, 38},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    gCalls.clear();
    c.command();
    ASSERT_TRUE(IsOpen(c.window));
    EXPECT_TRUE(IsDialog(GetWindowOfNumber(c.window)));
    EXPECT_EQ(Title(c.window), std::to_string(c.dlog));
    EXPECT_EQ(gWindowTable[c.window].resourceId, c.dlog);
    EXPECT_EQ(gWindowTable[c.window].resFile, refnums.appRefNum);
    EXPECT_EQ(gCalls, std::vector<std::string>{"set up " + std::to_string(c.window)});
    WindowPtr made = GetWindowOfNumber(c.window);
    // Window 300 takes the front both in the window list and in the slot record. Without it the
    // checks after the second command would pass even if nothing had been raised.
    Open(300);
    SetFrontWindowSlot(300);
    gCalls.clear();
    c.command();
    EXPECT_TRUE(gCalls.empty()) << "an open window is not set up again";
    EXPECT_EQ(GetWindowOfNumber(c.window), made);
    EXPECT_EQ(FrontWindow(), made);
    EXPECT_EQ(GetFrontWindowSlot(), c.window);
    // Closed so that the next case can open window 300 anew.
    CloseWindowByNumber(300);
  }
}

TEST_F(WindowOpenCommands, AMissingDialogOpensNothingAndRunsNoSetUp) {
  // The program file is exchanged for a valid one without resources, so the opener fails on the
  // missing dialog and not on a missing file. The table entry must keep -1, which shows that no
  // resource was recorded for a window that was never made.
  zmk_close_all_resfiles();
  MakeResFile(root_ + "empty.rsc", {});
  refnums.appRefNum = openresfile((root_ + "empty.rsc").c_str(), fsRdPerm);
  OpenComWindow();
  EXPECT_FALSE(IsOpen(43));
  EXPECT_TRUE(gCalls.empty());
  ASSERT_FALSE(gLog.empty());
  EXPECT_NE(gLog.back().find("'DLOG' 24"), std::string::npos) << gLog.back();
  EXPECT_EQ(gWindowTable[43].resourceId, -1);
}

TEST_F(WindowOpenCommands, TheWindowTableOpensItsDialogsThroughTheToolkit) {
  const WindowTableHooks& table = GetWindowTableHooks();
  ASSERT_NE(table.openDialogWindow, nullptr);
  // The arguments are the dialog's number and then the window's: DLOG 26 goes into window 70. DLOG
  // 999 is not in the file, so the second call returns false and window 71 stays closed.
  EXPECT_TRUE(table.openDialogWindow(26, 70));
  ASSERT_TRUE(IsOpen(70));
  EXPECT_EQ(gWindowTable[70].resourceId, 26);
  EXPECT_EQ(gWindowTable[70].kindTag, 0x444C4F47);
  EXPECT_FALSE(table.openDialogWindow(999, 71));
  EXPECT_FALSE(IsOpen(71));
  // The communication window's toggle opens it from DLOG 24 and closes it again.
  ShowCommunication();
  EXPECT_TRUE(IsOpen(43));
  ShowCommunication();
  EXPECT_FALSE(IsOpen(43));
}

TEST_F(WindowOpenCommands, MenuCommand76OpensTheCommunicationWindow) {
  // The table gives command 76 to the first item of menu 2, which is why choosing File's item 1
  // below reaches the communication window. The language file has to be open before the tables are
  // loaded from it.
  MakeResFile(root_ + "lang.rsc", {{FourCC("MEFU"), 2, TableBytes({76, 0})}});
  refnums.lumStrRefNum = openresfile((root_ + "lang.rsc").c_str(), fsRdPerm);
  LoadMenuCommandTables();
  MenuHandle m = newmenu(2, "File");
  appendmenu(m, "Communication");
  InsertMenu(m, 0);
  EXPECT_FALSE(DoMenuCommand((2 << 16) | 1, false, false, false));
  EXPECT_TRUE(IsOpen(43));
  EXPECT_EQ(gWindowTable[43].resourceId, 24);
  EXPECT_EQ(gCalls, std::vector<std::string>{"set up 43"});
  // The menu leaves the menu bar before its handle is disposed, so the bar never refers to a freed
  // menu.
  DeleteMenu(2);
  DisposeMenu(m);
}

// The window depends on a loader hook and is tried in four states: no loader, a loader that fails,
// one that succeeds, and a window that is already open. The first two must leave window 23 closed.
TEST_F(WindowOpenCommands, TheMaterialWindowNeedsItsDatabase) {
  EXPECT_FALSE(OpenMaterialWindow()) << "no database loader: nothing opens";
  EXPECT_FALSE(IsOpen(23));
  // Static, because a lambda without captures can read it and the test can change the loader's
  // answer between calls.
  static bool loads = false;
  // Starts from the hooks in force, so adding the loader keeps the recording hooks that SetUp
  // installed.
  WindowOpenCommandHooks h = GetWindowOpenCommandHooks();
  h.loadMaterialDatabase = [](bool alert) {
    Note(std::string("load") + (alert ? " with alert" : ""));
    return loads;
  };
  SetWindowOpenCommandHooks(h);
  WindowTableHooks t = GetWindowTableHooks();
  t.updateDeleteButton = [] { Note("delete button"); };
  SetWindowTableHooks(t);
  gCalls.clear();
  EXPECT_FALSE(OpenMaterialWindow());
  EXPECT_FALSE(IsOpen(23));
  EXPECT_EQ(gCalls, std::vector<std::string>{"load with alert"});
  loads = true;
  gCalls.clear();
  EXPECT_TRUE(OpenMaterialWindow());
  ASSERT_TRUE(IsOpen(23));
  EXPECT_EQ(gWindowTable[23].resourceId, 28);
  EXPECT_TRUE(GetWindowOfNumber(23)->visible);
  // The order matters: the database is loaded first, then the window is set up, and the list is
  // filled before the current material is shown in it.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"load with alert", "set up 23", "material list", "current material",
                                              "delete button"}));
  gCalls.clear();
  // The window is still open here. The loader is asked again, but the set-up and the filling of
  // the list are not repeated.
  EXPECT_TRUE(OpenMaterialWindow());
  EXPECT_EQ(gCalls, std::vector<std::string>{"load with alert"});
}

// Window numbers and dialog numbers are separate: DLOG 63 makes window 96, while window 63 is made
// from DLOG 38. Opening fills the fonts and informs the contexts; closing calls none of the
// recorded hooks.
TEST_F(WindowOpenCommands, TheEngravingWindowTogglesWithItsFonts) {
  ToggleEngravWindow();
  ASSERT_TRUE(IsOpen(96));
  EXPECT_EQ(gWindowTable[96].resourceId, 63);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"fonts 0", "contexts 0", "engraving done"}));
  gCalls.clear();
  ToggleEngravWindow();
  EXPECT_FALSE(IsOpen(96));
  EXPECT_TRUE(gCalls.empty());
}

// With no palette open the command only calls the hook that makes one. That hook just records
// here, so the test opens windows 10 and 11 itself, both hidden, and the second command has to
// show them.
TEST_F(WindowOpenCommands, TheCADPaletteIsMadeOrShownWithItsPromptWindow) {
  OpenCADPalette();
  EXPECT_EQ(gCalls, std::vector<std::string>{"make CAD palette"});
  WindowPtr palette = Open(10, Rect{100, 100, 200, 160}, documentProc, false);
  WindowPtr prompt = Open(11, Rect{300, 100, 340, 300}, documentProc, false);
  // The palette's table entry names its prompt window, which is how the command finds the window
  // to show along with it.
  gWindowTable[10].secondWindow = prompt;
  static std::vector<std::string> placed;
  WindowOpenCommandHooks h = GetWindowOpenCommandHooks();
  h.promptsShown = [] { return true; };
  h.placePromptWindow = [](int16_t w, bool show) { Note("place prompt by " + std::to_string(w) + (show ? " shown" : "")); };
  SetWindowOpenCommandHooks(h);
  gCalls.clear();
  // Clearing the front slot first means that the 10 found at the end was set by the command and
  // not by opening the windows above.
  SetFrontWindowSlot(kNoWindow);
  OpenCADPalette();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"CAD items", "caption", "place prompt by 10 shown"}));
  EXPECT_TRUE(palette->visible);
  EXPECT_TRUE(prompt->visible);
  EXPECT_EQ(FrontWindow(), palette);
  EXPECT_EQ(GetFrontWindowSlot(), 10) << "selecting the palette makes it the front slot";
}

// The calibration window is made entirely by its hook, so the recorded call is all there is to
// see. The monitor preferences open DLOG 151 in window 95 only once the dialog hook is present and
// returns true.
TEST_F(WindowOpenCommands, DialogObjectsThatOpenThemselvesAndTheMonitorPreferences) {
  OpenDigitizerCalibWindow();
  EXPECT_EQ(gCalls, std::vector<std::string>{"make calibration"});
  OpenMonitorPrefWindow();
  EXPECT_FALSE(IsOpen(95)) << "without the native preferences dialog nothing opens";
  WindowOpenCommandHooks h = GetWindowOpenCommandHooks();
  h.makeWindowPrefsDialog = [] { return true; };
  SetWindowOpenCommandHooks(h);
  OpenMonitorPrefWindow();
  ASSERT_TRUE(IsOpen(95));
  EXPECT_EQ(gWindowTable[95].resourceId, 151);
}

// The starting state is read and not assumed, and two flips bring it back, so the setting is left
// as it was found. Each flip must update menu 4 once.
TEST_F(WindowOpenCommands, DisplayBarItem23FlipsAndMenu4Follows) {
  const bool was = IsDisplayBarItem23On();
  ToggleDisplayBarItem23();
  EXPECT_EQ(IsDisplayBarItem23On(), !was);
  ToggleDisplayBarItem23();
  EXPECT_EQ(IsDisplayBarItem23On(), was);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"menu 4", "menu 4"}));
}

}  // namespace
