// The buttons that follow the selection, on a new part with the list command palette, the
// transform pages and the CAM palette open as small test dialogs: the delete button by front
// window and selection, the transform pages' Apply buttons by their table, the Do-It titles, the
// posting button, and the coordinate system a feature's user attribute chooses.
#include "app/selection_buttons.h"

#include "app/cam_palette.h"
#include "app/context/delete_geometry.h"
#include "toolkit/dlog/cdlog.h"
#include "app/tests/delete_fixture.h"
#include "app/utility_windows.h"
#include "ui/dialogs/small_dialogs.h"
#include "platform/resources.h"
#include "toolkit/table/window_table.h"
#include "app/tests/test_dialog.h"
#include "document/op_info.h"
#include "document/processes.h"
#include "geometry/entity_access.h"
#include "platform/in_win_dialog.h"
#include "services/plugin_registries.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace deltest {
namespace {

// Drives the button updaters against small check-box dialogs and compares an item's enabled state,
// its title or a recorded call with what a table of cases expects. The table tests first set a
// button to the opposite of the wanted state, so an updater that does nothing fails. The program
// state behind a case is global: front window, tool state (40 idle, 34 a tool running), the
// selection lists and the hook tables. SetUp therefore copies the hook tables that wiring
// overwrites, and TearDown puts them back. Hook lambdas capture nothing and talk to the tests
// through file-level vectors.
class SelectionButtonsTest : public DeletionPart {
 protected:
  void SetUp() override {
    DeletionPart::SetUp();
    // The tables are copied after the base class has set up and restored before it tears down, so
    // whatever the base installs is part of the copy.
    savedButtons_ = GetSelectionButtonHooks();
    savedTable_ = GetWindowTableHooks();
    savedUtility_ = GetUtilityWindowHooks();
    savedDeleted_ = GetDeleteGeometryHooks();
    savedDoc_ = GetPartDocHooks();
    SetSelectionButtonHooks({});
    gPaletteToolState = 40;
  }
  void TearDown() override {
    // Dialogs close before the hooks are restored. The window check allows for a test that has
    // already closed one of its dialogs itself.
    for (int16_t n : opened_)
      if (GetWindowOfNumber(n)) TKCloseDialog(n);
    opened_.clear();
    gPaletteToolState = 40;
    SetSelectionButtonHooks(savedButtons_);
    SetWindowTableHooks(savedTable_);
    SetUtilityWindowHooks(savedUtility_);
    SetDeleteGeometryHooks(savedDeleted_);
    SetPartDocHooks(savedDoc_);
    // The last pressed Do-It item and the refresh handlers registered by name are not in the saved
    // tables, so they are reset by hand. A handler left behind would still answer UndoRefresh in a
    // later test.
    SetLastDoItItem(1);
    SetUndoRefreshHandler("UpdateDeleteButton", nullptr);
    SetUndoRefreshHandler("UpdateCAMPaletteItems", nullptr);
    DeletionPart::TearDown();
  }
  // A dialog in slot n whose items 1 .. count are check boxes, all off and item 1 disabled.
  void OpenChecks(int16_t n, int16_t count) {
    ASSERT_NE(kvtest::OpenTestDialog(n, kvtest::TestItems(count, uint8_t(ctrlItem + chkCtrl))), nullptr);
    // Item 1 stands for the button under test; the other items are enabled boxes that a case can
    // switch on as the page's options.
    for (int16_t i = 1; i <= count; ++i) TKInitCheck(i != 1, 0, n, i, 0);
    opened_.push_back(n);
  }
  // Items not listed keep their value, so a dialog that stays open over several cases must have
  // its boxes switched off first.
  static void SetOn(int16_t n, const std::vector<int16_t>& items) {
    for (int16_t i : items) TKSetItemValue(n, i, 1, false);
  }
  // Adds to the selection and does not replace it, so a case that needs an exact selection clears
  // the list before calling this.
  void SelectALine() {
    const GeoRef line = LineIn(cs1_, 0, 0, 1, 1);
    GetGeoSelectList().Add(line, false);
    ASSERT_GT(GetGeoSelectList().Count(), 0);
  }

  SelectionButtonHooks savedButtons_;
  WindowTableHooks savedTable_;
  UtilityWindowHooks savedUtility_;
  DeleteGeometryHooks savedDeleted_;
  PartDocHooks savedDoc_;
  // Window numbers for TearDown to close. OpenChecks fills it; a test that opens a dialog directly
  // has to add the number itself.
  std::vector<int16_t> opened_;
};

// Window 8 is the list palette and its item 1 the delete button. One operation, one tool, one
// process and one line are the things a case can select, and the front window decides which of
// them counts.
TEST_F(SelectionButtonsTest, TheDeleteButtonFollowsTheFrontWindowAndItsSelection) {
  OpenChecks(8, 1);
  MakeOp(1, cs1_);
  ClearToolListFlags();
  ClearProcessList();
  InitProcessList();
  NewProcessSlot(4);
  SetProcessStatus(4, 1);
  struct Case {
    const char* what;
    int16_t front;
    bool selectOp, selectTool, selectLine;
    int32_t toolState;
    bool enabled;
    // The default lets rows leave out the last value; the row with a selected process is the only
    // one that gives it.
    bool selectProcess = false;
  };
  // Rows work in pairs. With window 3 in front and operation 1 selected, state 40 enables the
  // button and 34 disables it, so a running tool outweighs the selection. With window 4 in front
  // the same operation does nothing, because that list looks at tools. Windows 52 and 23 need no
  // selection, while 201 stays off even with an operation selected.
  const Case cases[] = {
      {"operation list, nothing selected", 3, false, false, false, 40, false},
      {"operation list, an operation selected", 3, true, false, false, 40, true},
      {"operation list, selected, a tool running", 3, true, false, false, 34, false},
      {"tool list, nothing selected", 4, false, false, false, 40, false},
      {"tool list, a tool selected", 4, false, true, false, 40, true},
      {"tool list, only an operation selected", 4, true, false, false, 40, false},
      {"process list, nothing selected", 5, true, true, false, 40, false},
      {"process list, a process selected", 5, false, false, false, 40, true, true},
      {"workgroup list with two workgroups", 52, false, false, false, 40, true},
      {"the calculator's materials", 23, false, false, false, 40, true},
      {"the chart without its object", 201, true, false, false, 40, false},
      {"geometry, nothing selected", 374, false, false, false, 40, false},
      {"geometry, a line selected", 374, false, false, true, 40, true},
      {"geometry, an operation selected only", 374, true, false, false, 40, false},
      {"geometry, a line selected, a tool running", 374, false, false, true, 34, false},
  };
  for (const Case& c : cases) {
    // Every source of selection is set or cleared for each case, so nothing selected by an earlier
    // row can enable the button in a later one.
    SetOpTileSelected(1, c.selectOp);
    SetToolListFlags(1, c.selectTool ? 2 : 0);
    SetProcessFlag(4, c.selectProcess ? kTileSelected : 0);
    GetGeoSelectList().Clear(false);
    if (c.selectLine) SelectALine();
    gFrontWorkWindow = c.front;
    gPaletteToolState = c.toolState;
    TKEnableItem(8, 1, !c.enabled);  // the opposite of what is wanted: the call must set it
    UpdateDeleteButton();
    EXPECT_EQ(TKIsItemEnabled(8, 1), c.enabled) << c.what;
  }
  // Through the window table's hook and the undo swap's refresh by name, as the shell calls it.
  WireSelectionButtons();
  // The last row left a running tool and the geometry window in front; either would spoil the
  // wired calls below.
  gPaletteToolState = 40;
  gFrontWorkWindow = 3;
  SetOpTileSelected(1, true);
  TKEnableItem(8, 1, false);
  GetWindowTableHooks().updateDeleteButton();
  EXPECT_TRUE(TKIsItemEnabled(8, 1));
  // The hook had to enable the button and the named refresh has to disable it, so each route must
  // really reach the updater to pass.
  SetOpTileSelected(1, false);
  UndoRefresh("UpdateDeleteButton");
  EXPECT_FALSE(TKIsItemEnabled(8, 1));
  // With no part open only the calculator's list may delete.
  const int16_t doc = refnums.docRefNum;
  // Zero stands for no open part. Window 3 is still in front with operation 1 selected, which
  // enabled the button a few lines above, so the missing part alone turns it off.
  refnums.docRefNum = 0;
  SetOpTileSelected(1, true);
  UpdateDeleteButton();
  EXPECT_FALSE(TKIsItemEnabled(8, 1));
  gFrontWorkWindow = 23;
  UpdateDeleteButton();
  EXPECT_TRUE(TKIsItemEnabled(8, 1));
  // The checks since the number was cleared are all EXPECTs, which carry on after a failure, so
  // this line is reached either way.
  refnums.docRefNum = doc;
}

TEST_F(SelectionButtonsTest, WithoutTheListPaletteNothingIsTouched) {
  // Window 23 enables the button without any selection, so here only the missing palette can stop
  // the update.
  gFrontWorkWindow = 23;
  UpdateDeleteButton();  // window 8 is not open: no item record is made or written
  EXPECT_EQ(GetWindowOfNumber(8), nullptr);
  EXPECT_FALSE(TKIsItemEnabled(8, 1));
}

TEST_F(SelectionButtonsTest, TheTransformPagesApplyByTheirTable) {
  struct Case {
    const char* what;
    int16_t window;
    std::vector<int16_t> on;
    bool line, freeOpen;
    int32_t toolState;
    bool item1;
  };
  // The items that count differ by page: item 14 alone enables page 33 but not page 34, which
  // wants 16. Page 33 also needs an axis for selected geometry: a line alone gives false, a line
  // with item 4 gives true. Page 32 gives way to the free page when that is open. A window outside
  // the table, such as 40, follows the selection alone.
  const Case cases[] = {
      {"32 with item 5 on and nothing selected", 32, {5}, false, false, 40, true},
      {"32 with nothing on or selected", 32, {}, false, false, 40, false},
      {"32 with a line selected", 32, {}, true, false, 40, true},
      {"32 with a line while the free page is open", 32, {}, true, true, 40, false},
      {"32 with a line while a tool runs", 32, {}, true, false, 34, false},
      {"33 with a line and no axis chosen", 33, {}, true, false, 40, false},
      {"33 with a line and axis 4 chosen", 33, {4}, true, false, 40, true},
      {"33 with item 14 on and nothing selected", 33, {14}, false, false, 40, true},
      {"34 with item 16 on", 34, {16}, false, false, 40, true},
      {"34 with item 14 on only", 34, {14}, false, false, 40, false},
      {"35 with a line", 35, {}, true, false, 40, true},
      {"35 with item 13 on", 35, {13}, false, false, 40, true},
      {"36 with item 14 on", 36, {14}, false, false, 40, true},
      {"36 with item 13 on only", 36, {13}, false, false, 40, false},
      {"another window with a line", 40, {}, true, false, 40, true},
      {"another window with nothing", 40, {}, false, false, 40, false},
  };
  for (const Case& c : cases) {
    // A fresh dialog for each row starts with its boxes off, and sixteen items reach the highest
    // number the table uses. It is closed at the end of the row because the next row may open the
    // same window number.
    OpenChecks(c.window, 16);
    // Being open is what matters for the free page; none of its boxes is switched on.
    if (c.freeOpen) OpenChecks(31, 10);
    SetOn(c.window, c.on);
    GetGeoSelectList().Clear(false);
    if (c.line) SelectALine();
    gPaletteToolState = c.toolState;
    TKEnableItem(c.window, 1, !c.item1);
    UpdateSelectionButtons(c.window);
    EXPECT_EQ(TKIsItemEnabled(c.window, 1), c.item1) << c.what;
    for (int16_t n : opened_) TKCloseDialog(n);
    opened_.clear();
  }
  UpdateSelectionButtons(32);  // not open: nothing
}

TEST_F(SelectionButtonsTest, TheFreeTransformPageEnablesItsTwoButtons) {
  struct Case {
    const char* what;
    std::vector<int16_t> on;
    bool line;
    bool item1, item6;
  };
  // Item 10 counts as a choice and enables both buttons without a selection. Item 6 is itself one
  // of the two buttons, so its own value must not count: on with nothing selected gives false for
  // both, and with a line the line decides.
  const Case cases[] = {
      {"nothing", {}, false, false, false},
      {"a line", {}, true, true, true},
      {"item 10 on, nothing selected", {10}, false, true, true},
      {"item 6 on, nothing selected", {6}, false, false, false},
      {"item 6 on, a line", {6}, true, true, true},
  };
  OpenChecks(31, 10);
  for (const Case& c : cases) {
    // This dialog stays open for all rows, so boxes left on by the row before are switched off.
    // Item 1 is left out because no row switches it on.
    for (int16_t i = 2; i <= 10; ++i) TKSetItemValue(31, i, 0, false);
    SetOn(31, c.on);
    GetGeoSelectList().Clear(false);
    if (c.line) SelectALine();
    TKEnableItem(31, 1, !c.item1);
    TKEnableItem(31, 6, !c.item6);
    // Goes through the general refresh and not by window number, so it also shows that the refresh
    // finds page 31 when it is open.
    UpdateSelectionPalettes();
    EXPECT_EQ(TKIsItemEnabled(31, 1), c.item1) << c.what;
    EXPECT_EQ(TKIsItemEnabled(31, 6), c.item6) << c.what;
  }
}

TEST_F(SelectionButtonsTest, TheDoItTitlesComeFromTheirStringLists) {
  // A page whose item 1 is a text button: "Apply" while idle, "Stop" while busy.
  ASSERT_NE(kvtest::OpenTestDialog(33, kvtest::TestItems(2, uint8_t(ctrlItem + btnCtrl))), nullptr);
  opened_.push_back(33);
  TKInitTextButton(true, 33, 1, 0);
  // The buffer starts zeroed, so an item that yields no text compares as an empty string.
  auto title = [](int16_t w, int16_t item) {
    char text[256] = {};
    TKGetItemText(w, item, text);
    return std::string(text);
  };
  ShowDoItBusy(33);
  EXPECT_EQ(title(33, 1), "Stop");
  ShowDoItIdle(33);
  EXPECT_EQ(title(33, 1), "Apply");
  // The CAM palette titles its last pressed Do-It item (item 1 until one is pressed).
  ASSERT_NE(kvtest::OpenTestDialog(13, kvtest::TestItems(2, uint8_t(ctrlItem + btnCtrl))), nullptr);
  opened_.push_back(13);
  TKInitButton(true, 13, 1, 0);
  TKInitButton(true, 13, 2, 0);
  // Item 2 goes first so that the check after the loop can see it keep "Apply in place" while item
  // 1 changes. The busy title is the same for both items; the idle title depends on the item.
  for (int16_t item : {int16_t(2), int16_t(1)}) {
    SetLastDoItItem(item);
    ShowDoItBusy(13);
    EXPECT_EQ(title(13, item), "Working...");
    ShowDoItIdle(13);
    EXPECT_EQ(title(13, item), item == 2 ? "Apply in place" : "Apply");
  }
  EXPECT_EQ(title(13, 2), "Apply in place");  // the other item kept its title
  ShowDoItIdle(36);  // not open: nothing
}

TEST_F(SelectionButtonsTest, ThePostingButtonNeedsASelectedOperation) {
  ASSERT_NE(kvtest::OpenTestDialog(2, kvtest::TestItems(7, uint8_t(ctrlItem + chkCtrl))), nullptr);
  opened_.push_back(2);
  TKInitPictureCOCO(true, true, 2, 7, 0, false);
  // The item must start switched on, or the check that the update turns it off would prove
  // nothing.
  ASSERT_NE(TKGetItemValue(2, 7), 0);
  UpdatePostButton();  // no operation: the posting item goes off and is disabled
  EXPECT_EQ(TKGetItemValue(2, 7), 0);
  EXPECT_FALSE(TKIsItemEnabled(2, 7));
  MakeOp(1, cs1_);  // status 2
  UpdatePostButton();
  EXPECT_TRUE(TKIsItemEnabled(2, 7));
  EXPECT_EQ(TKGetItemValue(2, 7), 0);  // enabling does not switch it on
}

// ---- The coordinate system of a feature's attribute ----------------------------------------------

std::vector<int32_t> gFeatures;
// The hooks read these vectors when they are called, so a case changes the answer by assigning
// them and the hooks need setting only once.
std::vector<FeatureUserAttr> gAttrs;
std::vector<GlobalAttrDef> gDefs;

// Writes a label straight into the record's bytes: the mode at block + 53, then UTF-16 text from
// block + 2105, low byte first. For block 492 the mode starts at byte 545, and the F of "Fixture"
// puts 0x46 at 2597 and 0 at 2598. No terminator is written, so the record should start out
// zeroed. The mode is copied with memcpy because its offset need not be aligned.
void PutLabel(trOpInfo& info, size_t block, const std::u16string& label) {
  auto* bytes = reinterpret_cast<uint8_t*>(&info);
  const int32_t mode = 2;
  std::memcpy(bytes + block + 53, &mode, 4);
  for (size_t i = 0; i < label.size(); ++i) {
    bytes[block + 2105 + 2 * i] = uint8_t(label[i] & 0xFF);
    bytes[block + 2105 + 2 * i + 1] = uint8_t(label[i] >> 8);
  }
}

TEST_F(SelectionButtonsTest, AFeaturesAttributeChoosesTheCurrentCS) {
  ClearProcessList();
  InitProcessList();
  NewProcessSlot(1);
  SetProcessStatus(1, 2);
  SetProcessTool(1, 1);  // a selected process needs a tool of the part
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(1);
  PutLabel(info, 492, u"Fixture");
  SetProcessOpInfo(1, info);  // false: no custom type answered the change
  // Most rows below expect no change, which a missing or unselected process would also produce.
  // These checks rule that out before the table runs.
  ASSERT_EQ(GetMProcessType(1), 1);
  ASSERT_EQ(GetProcessStatus(1), 2);
  SelectionButtonHooks hooks;
  hooks.selectedAttrFeatures = [] { return gFeatures; };
  hooks.featureUserAttrs = [](int32_t) { return gAttrs; };
  // Definitions are returned for mask 4 only, so a lookup with another mask finds none and the
  // matching row fails.
  hooks.globalAttrs = [](int32_t mask) { return mask == 4 ? gDefs : std::vector<GlobalAttrDef>{}; };
  SetSelectionButtonHooks(hooks);
  // Four bytes, lowest first: 900 becomes 132, 3, 0, 0.
  auto value = [](int32_t v) {
    return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  };
  struct Case {
    const char* what;
    std::vector<int32_t> features;
    FeatureUserAttr attr;
    GlobalAttrDef def;
    bool chosen;
  };
  // The first row matches although its label is "FIXTURE", so labels compare without regard to
  // case; the "setup" row shows that names do not. The other rows each break one condition. The
  // three-byte value would still read as a small CS number, so it is the length that must reject
  // it.
  const Case cases[] = {
      {"one feature, matching name and label", {7}, {3, "Setup", value(cs2_)}, {"Setup", u"FIXTURE"}, true},
      {"two features", {7, 8}, {3, "Setup", value(cs2_)}, {"Setup", u"Fixture"}, false},
      {"no feature", {}, {3, "Setup", value(cs2_)}, {"Setup", u"Fixture"}, false},
      {"another label", {7}, {3, "Setup", value(cs2_)}, {"Setup", u"Clamp"}, false},
      {"a name of another case", {7}, {3, "setup", value(cs2_)}, {"Setup", u"Fixture"}, false},
      {"an attribute of another type", {7}, {2, "Setup", value(cs2_)}, {"Setup", u"Fixture"}, false},
      {"a value of three bytes", {7}, {3, "Setup", {uint8_t(cs2_), 0, 0}}, {"Setup", u"Fixture"}, false},
      {"no such CS", {7}, {3, "Setup", value(900)}, {"Setup", u"Fixture"}, false},
  };
  for (const Case& c : cases) {
    // Both systems go back to cs1_ for each row; otherwise the cs2_ chosen by the first row would
    // remain and make the rows that expect no change fail.
    SetCurOpCS(uint16_t(cs1_));
    SetCurPathCS(uint16_t(cs1_));
    gFeatures = c.features;
    gAttrs = {c.attr};
    gDefs = {c.def};
    SetCSFromFeatureAttribute();
    const uint16_t want = uint16_t(c.chosen ? cs2_ : cs1_);
    EXPECT_EQ(GetCurOpCS(), want) << c.what;
    EXPECT_EQ(GetCurPathCS(), want) << c.what;
  }
  // A process that is not selected is not asked.
  SetProcessStatus(1, 1);
  SetCurOpCS(uint16_t(cs1_));
  gFeatures = {7};
  gAttrs = {{3, "Setup", value(cs2_)}};
  gDefs = {{"Setup", u"Fixture"}};
  SetCSFromFeatureAttribute();
  EXPECT_EQ(GetCurOpCS(), uint16_t(cs1_));
}

// ---- The pages with a dialog object and the seams the wiring fills ------------------------------

std::vector<std::string> gObjectCalls;

// Writes each call with its window number into one shared list, so the order across pages can be
// checked too. The pages differ only by number, which therefore decides whether a page gets a
// value or a plain refresh.
class RecordingPage : public CDlog {
 public:
  explicit RecordingPage(int16_t n) : CDlog(12003, n, false) {}
  void Slot23(int value) override { gObjectCalls.push_back(std::to_string(GetWindowNumber()) + " " + std::to_string(value)); }
  void Refresh() override { gObjectCalls.push_back(std::to_string(GetWindowNumber()) + " refresh"); }
};

TEST_F(SelectionButtonsTest, PagesWithAnObjectAreToldWhetherAnythingIsSelected) {
  const int16_t savedApp = refnums.appRefNum;
  const int16_t main = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
  ASSERT_GT(main, 0);
  refnums.appRefNum = main;
  gObjectCalls.clear();
  auto* a = new RecordingPage(220);
  auto* b = new RecordingPage(221);
  auto* spline = new RecordingPage(26);
  ASSERT_TRUE(a->HasWindow() && b->HasWindow() && spline->HasWindow());
  UpdateSelectionPalettes();
  SelectALine();
  UpdateSelectionPalettes();
  gPaletteToolState = 34;
  UpdateSelectionButtons(221);
  // The first refresh runs with nothing selected and gives 0, the second with a line and gives 1;
  // window 26 gets a refresh without a value. The last entry is 0 although the line is still
  // selected, because a tool is running by then.
  const std::vector<std::string> want = {"220 0", "221 0", "26 refresh", "220 1", "221 1", "26 refresh", "221 0"};
  EXPECT_EQ(gObjectCalls, want);
  delete a;
  delete b;
  delete spline;
  CloseResFile(main);
  refnums.appRefNum = savedApp;
}

TEST_F(SelectionButtonsTest, TheWiringFillsItsSeamsOnceHoweverOftenItRuns) {
  OpenChecks(8, 1);
  OpenChecks(32, 5);
  MakeOp(1, cs1_);
  WireSelectionButtons();
  WireSelectionButtons();
  // The in-dialog flag of the part flows and the operation services is the toolbox's.
  bInWinDialog = false;
  // Set through one hook table and cleared through the other, which shows that both reach the same
  // flag.
  GetPartDocHooks().setInWinDialog(true);
  EXPECT_TRUE(bInWinDialog);
  GetOpServiceHooks().setInWinDialog(false);
  EXPECT_FALSE(bInWinDialog);
  // The utility windows' selection refresh reaches the pages.
  SelectALine();
  TKEnableItem(32, 1, false);
  GetUtilityWindowHooks().selectionRefresh();
  EXPECT_TRUE(TKIsItemEnabled(32, 1));
  // After a deletion the pages follow what is left.
  GetGeoSelectList().Clear(false);
  GetDeleteGeometryHooks().refreshSelectionPalettes();
  EXPECT_FALSE(TKIsItemEnabled(32, 1));
  // An undo swap's refresh by name runs once, wired twice or not.
  gFrontWorkWindow = 3;
  SetOpTileSelected(1, true);
  TKEnableItem(8, 1, false);
  UndoRefresh("UpdateDeleteButton");
  EXPECT_TRUE(TKIsItemEnabled(8, 1));
}

// ---- After every change of the selection ------------------------------------------------------

std::vector<std::string> gSteps;

TEST_F(SelectionButtonsTest, ASelectionChangeTellsPlugInsTheGeometryButtonsAndTheOpenTabs) {
  gSteps.clear();
  // The callback notes whether the in-dialog flag is up while it runs. The expected text wants it
  // up, and a later check wants it down again after the notification.
  AddSelectionCallback(0, [](void*, int32_t) { gSteps.push_back(bInWinDialog ? "plug-in in dialog" : "plug-in"); });
  SelectionButtonHooks hooks;
  // The request is recorded before the answer is given, so a tab that is not open appears in the
  // list as well.
  hooks.refreshProcessTab = [](ProcessTab tab) {
    gSteps.push_back("tab " + std::to_string(int(tab)));
    return tab != ProcessTab::kContourMain;  // the contour tab is not open
  };
  hooks.updateProcDlogItems = [] { gSteps.push_back("process dialogs"); };
  hooks.updateSolidPaletteItem = [] { gSteps.push_back("solid palette"); };
  SetSelectionButtonHooks(hooks);
  OpenChecks(45, 1);
  TKEnableItem(45, 1, false);
  SelectALine();
  ClearProcessList();
  InitProcessList();
  NewProcessSlot(2);
  SetProcessStatus(2, 1);
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(1);  // contour
  SetProcessOpInfo(2, info);
  ASSERT_EQ(GetMProcessType(2), 1);
  // The tabs follow the current process, which here has status 1 and so is not selected. Setting
  // the current process to 0 further down removes both tab entries.
  SetCurrentProcess(2);
  NotifySelectionChanged();
  const std::vector<std::string> want = {"plug-in in dialog", "solid palette", "tab 2", "tab 3", "process dialogs"};
  EXPECT_EQ(gSteps, want);
  EXPECT_FALSE(TKIsItemEnabled(45, 1)) << "only selected points enable window 45";
  EXPECT_FALSE(bInWinDialog);
  // The line is still selected when the point is added, so window 45 needs a point among the
  // selection, not a selection of points alone.
  trPoint pt{};
  pt.cs = cs1_;
  pt.attrSet = -1;
  const GeoRef point{CreatePoint(GetCurWG(), pt, false, false), kGeoPoint};
  GetGeoSelectList().Add(point, false);
  NotifySelectionChanged();
  EXPECT_TRUE(TKIsItemEnabled(45, 1));
  GetGeoSelectList().Clear(false);
  SetCurrentProcess(0);
  // The second notification also recorded its steps; without this they would precede the ones
  // compared next.
  gSteps.clear();
  NotifySelectionChanged();  // no process: no tab
  EXPECT_EQ(gSteps, (std::vector<std::string>{"plug-in in dialog", "solid palette", "process dialogs"}));
  EXPECT_FALSE(TKIsItemEnabled(45, 1));
  // Removes the recording callback, which would otherwise run on selection changes in later tests.
  ResetPluginRegistries();
}

// The segment-spline dialog's OK follows a selection change made while it is open: lines only
// needs a circle or a curve in the selection, and a line alone is not enough.
TEST_F(SelectionButtonsTest, ASelectionChangeReevaluatesTheSegmentSplineOK) {
  const int16_t program = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
  ASSERT_GT(program, 0);
  const int16_t savedApp = refnums.appRefNum;
  refnums.appRefNum = program;
  GetGeoSelectList().Clear(false);
  OpenSegSpline(false);
  ASSERT_NE(DialogObjectOf(kSegSplineWindow), nullptr);
  TKSetRadio(kSegSplineWindow, 6);
  RefreshSegSplineOK();
  EXPECT_FALSE(TKIsItemEnabled(kSegSplineWindow, 1));
  SelectALine();
  NotifySelectionChanged();
  EXPECT_FALSE(TKIsItemEnabled(kSegSplineWindow, 1)) << "a line is nothing to segment";
  // Start and end are the same point, one radius out along the first axis. The references are set
  // to none explicitly and not left at zero.
  trCircle c{};
  c.radius = 1;
  c.end[0] = c.start[0] = 1;
  c.cs = cs1_;
  for (GeoRef& r : c.cref) r = kNoGeoRef;
  const int16_t current = GetCurCS();
  // The circle is created while cs1_ is current, and the previous CS is put back before the
  // selection changes.
  SetCurCS(cs1_, false);
  const GeoRef circle{CreateCircle(GetCurWG(), c, false), kGeoCircle};
  SetCurCS(current, false);
  // The circle joins the line, so one suitable entity is enough even beside one that does not
  // count.
  GetGeoSelectList().Add(circle, false);
  NotifySelectionChanged();
  EXPECT_TRUE(TKIsItemEnabled(kSegSplineWindow, 1));
  GetGeoSelectList().Clear(false);
  NotifySelectionChanged();
  EXPECT_FALSE(TKIsItemEnabled(kSegSplineWindow, 1));
  // Closing the window may or may not free its object. The object is deleted only if the window
  // still reports the same pointer, which avoids deleting it twice.
  if (CDlog* d = DialogObjectOf(kSegSplineWindow)) {
    TKCloseDialog(kSegSplineWindow);
    if (DialogObjectOf(kSegSplineWindow) == d) delete d;
  }
  refnums.appRefNum = savedApp;
  CloseResFile(program);
}

}  // namespace
}  // namespace deltest
