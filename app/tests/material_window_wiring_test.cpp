// The machining calculator as the shell wires it, over the program's own dialogs: the material
// database's user-interface entries 0 and 4 open, close and ask for window 23 (dialog 28, its
// items set up), and the pocket tab set opened while a plug-in's material database is active
// enables the calculator's items.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "toolkit/items/list_items.h"
#include "toolkit/handle_array.h"
#include "platform/menus.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/item_real.h"
#include "platform/events.h"
#include "platform/lists.h"
#include "geometry/machine_def_seam.h"
#include "tools/material/material_records.h"
#include "tools/tests/tool_test_support.h"
#include <string>
#include "app/dialog_events.h"
#include "app/material_wiring.h"
#include "toolkit/toolkit_hooks.h"
#include "app/pocket_dialog_wiring.h"
#include "app/window_open_commands.h"
#include "app/window_table.h"
#include "document/processes.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "services/material_db_callbacks.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "tools/material/material_callbacks.h"
#include "tools/material/material_db.h"
#include "tools/tests/material/material_test_home.h"
#include "ui/dialogs/machining_calculator.h"
#include "ui/framework/process_tab_group.h"
#include "ui/framework/shell_updates.h"
#include "ui/processdlg/pocket_dialog.h"
#include "app/tests/program_dialog_fixture.h"

namespace {

// A plug-in's user-interface entry: the database counts as custom once one entry is its own.
int32_t PluginWindowEntry(int32_t, void*, int32_t) { return 0; }

// The calculator's items that follow the database's enabling.
constexpr int16_t kMaterialItems[] = {3, 4, 19, 13, 16, 14, 17};

class MaterialWindowWiring : public programdlgtest::ProgramDialogTest {
 protected:
  void SetUp() override {
    ProgramDialogTest::SetUp();
    if (HasFatalFailure()) return;
    home_.Open("kvmatwin");
    if (HasFatalFailure()) return;
    savedOpen_ = GetWindowOpenCommandHooks();
    savedTable_ = GetWindowTableHooks();
    CloseMaterialDB();
    ClearMaterialDBCallbacks();
    ForgetCustomMaterialDBState();
    InstallDefaultMaterialCallbacks();
    WireMaterialDatabase();
    MakeTool(1, 0, 0.25);
    WirePocketDialog();
  }
  // The tab set's pages and windows, and the calculator's, taken down.
  static void CloseWindows() {
    for (int16_t w : {132, 133, 134, 135, 136, 369, 371, 131, 46, 23}) {
      if (CDlog* d = DialogObjectOf(w)) delete d;
      else if (WindowPtr win = GetWindowOfNumber(w)) {
        DisposeWindow(win);
        gWindowTable[w].window = nullptr;
      }
    }
  }
  void TearDown() override {
    CloseWindows();
    ClearWindowTable();
    ResetPocketTabPages();
    SetPocketDialogHooks({});
    SetProcessTypeTabHandlers(2, nullptr, nullptr);
    SetMaterialWindowProcs({});
    SetWindowOpenCommandHooks(savedOpen_);
    SetWindowTableHooks(savedTable_);
    ClearMaterialDBCallbacks();
    ForgetCustomMaterialDBState();
    InstallDefaultMaterialCallbacks();
    CloseMaterialDB();
    home_.Close();
    ProgramDialogTest::TearDown();
  }
  static bool Enabled(int16_t item) { return TKIsItemEnabled(kCalculatorWindow, item); }
  static void OpenPocketTabs() {
    MakeCurrent(1, Mill(2), 1);
    ASSERT_TRUE(NewDlogWindow(kPocketDialogId, kProcessMainWindow));
    ASSERT_TRUE(OpenPocketProcessTabs(1, 0));
  }

  materialtest::TestHome home_;
  WindowOpenCommandHooks savedOpen_;
  WindowTableHooks savedTable_;
};

TEST_F(MaterialWindowWiring, EntryZeroOpensTheCalculatorSetUpAndEntryFourSaysItIsOpen) {
  EXPECT_EQ(CallMaterialDBCallback(4, nullptr, 0), 0);
  EXPECT_EQ(CallMaterialDBCallback(0, nullptr, 0), 1) << "the calculator shows";
  ASSERT_NE(GetWindowOfNumber(kCalculatorWindow), nullptr) << "dialog 28";
  EXPECT_EQ(CallMaterialDBCallback(4, nullptr, 0), 1);
  EXPECT_TRUE(MaterialWindowShowing());
  struct Kind {
    int16_t item;
    int32_t kind;
  };
  const Kind kinds[] = {
      {1, kTKTextButton}, {3, kTKTextButton}, {19, kTKTextButton}, {13, kTKNumericEditText},
      {16, kTKNumericEditText}, {28, kTKNumericEditText}, {24, kTKEditText}, {5, kTKList},
      {7, kTKList}, {9, kTKList}, {6, kTKGeneric}, {27, kTKGeneric},
  };
  for (const Kind& k : kinds) {
    const DlogItemRec* rec = TKItemRec(kCalculatorWindow, k.item);
    ASSERT_NE(rec, nullptr) << k.item;
    const int32_t kind = rec->kind;  // the record is packed
    EXPECT_EQ(kind, k.kind) << k.item;
  }
  // Shown again: the same window comes forward.
  WindowPtr first = GetWindowOfNumber(kCalculatorWindow);
  EXPECT_EQ(CallMaterialDBCallback(0, nullptr, 0), 1);
  EXPECT_EQ(GetWindowOfNumber(kCalculatorWindow), first);
  EXPECT_EQ(CallMaterialDBCallback(0, nullptr, 1), 0);
  EXPECT_EQ(GetWindowOfNumber(kCalculatorWindow), nullptr) << "flag 1 closes it";
  EXPECT_EQ(CallMaterialDBCallback(4, nullptr, 0), 0);
}

TEST_F(MaterialWindowWiring, WithoutADatabaseTheCalculatorDoesNotOpen) {
  WindowOpenCommandHooks open = GetWindowOpenCommandHooks();
  open.loadMaterialDatabase = [](bool) { return false; };
  SetWindowOpenCommandHooks(open);
  EXPECT_EQ(CallMaterialDBCallback(0, nullptr, 0), 0) << "the switch that asked goes back off";
  EXPECT_EQ(GetWindowOfNumber(kCalculatorWindow), nullptr);
}

TEST_F(MaterialWindowWiring, ThePocketTabSetEnablesTheCalculatorsItemsOnlyForAPluginsDatabase) {
  for (const bool plugin : {false, true}) {
    SCOPED_TRACE(plugin ? "a plug-in's database" : "the program's database");
    ForgetCustomMaterialDBState();
    if (plugin) SetMaterialUICallback(3, PluginWindowEntry);
    ASSERT_TRUE(OpenMaterialWindow());
    EnableMaterialItems(false);
    for (int16_t item : kMaterialItems) ASSERT_FALSE(Enabled(item)) << item;
    OpenPocketTabs();
    if (HasFatalFailure()) return;
    for (int16_t item : kMaterialItems) EXPECT_EQ(Enabled(item), plugin) << item;
    CloseWindows();
  }
}

// A row chosen in the calculator's lists, through the window's item handler: the feed item (17)
// is labelled for the row's class (per tooth for the milling classes, per revolution for the
// others, as the row list marks them), item 14 for the part's surface speed unit; the row's
// values go into items 13 and 16 only while a process dialog can take them; item 22 shows the
// row's comment and item 24 the alloy's note.
class CalculatorRows : public MaterialWindowWiring {
 protected:
  void SetUp() override {
    MaterialWindowWiring::SetUp();
    ForgetCalculatorSelection();
    // The calculator's list and editor hooks, as the shell fills them.
    savedToolkit_ = GetToolkitHooks();
    WireDialogEvents();
  }
  void TearDown() override {
    SetCalculatorWindowHooks({});
    SetToolkitHooks(savedToolkit_);
    ClearQueuedMouseStates();
    ForgetCalculatorSelection();
    SetMachineDefHooks({});
    tooltest::SetPart(true, true);
    MaterialWindowWiring::TearDown();
  }
  struct RowCase {
    const char* kind;  // the row's class, "%2d"
    const char* comment;
  };
  // One family with one alloy of the given rows; the lists hold them as the database does.
  void MakeRows(std::initializer_list<RowCase> rows) {
    ASSERT_NE(MaterialDB(), nullptr);
    family_ = AddFamily("Steel");
    ASSERT_GE(family_, 0);
    alloy_ = AddAlloy(family_, "1018");
    ASSERT_GE(alloy_, 0);
    ASSERT_TRUE(SetAlloyComment(family_, alloy_, "Cold drawn bar"));
    for (const RowCase& r : rows) {
      CuttingDataRow row{};
      SetFieldText(row.hardness, sizeof row.hardness, "120 BHN");
      SetFieldText(row.kind, sizeof row.kind, r.kind);
      SetFieldText(row.toolMaterial, sizeof row.toolMaterial, " 2");
      FormatFixedNumber(0.25, row.depth, sizeof row.depth);
      FormatFixedNumber(0.5, row.diameter, sizeof row.diameter);
      FormatFixedNumber(300, row.speed, sizeof row.speed);
      FormatFixedNumber(0.004, row.chipLoad, sizeof row.chipLoad);
      row.commentFlag = r.comment[0] != 0 ? 1 : 0;
      ASSERT_GE(AddCuttingDataRow(family_, alloy_, row, r.comment), 0);
    }
    Fill(5, CountFamilies());
    Fill(7, CountAlloys(family_));
    Fill(9, CountRows(family_, alloy_));
  }
  static void Fill(int16_t list, int16_t rows) {
    TKListDeleteAllRows(kCalculatorWindow, list);
    for (int16_t r = 0; r < rows; ++r) {
      TKListAddRow(kCalculatorWindow, list, r);
      TKListSetCellText("row", kCalculatorWindow, list, r, 0);
    }
  }
  // A click on a row of list 5, 7 or 9, pressed and let go there, handed to the window's handler.
  static void ClickRow(int16_t list, int16_t row) {
    ListHandle h = TKGetItemList(kCalculatorWindow, list);
    ASSERT_NE(h, nullptr) << list;
    const Rect view = (**h).rView;
    const Point cell = (**h).cellSize;
    Point p{int16_t(view.top + cell.v * row + cell.v / 2), int16_t(view.left + 10)};
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(GetWindowOfNumber(kCalculatorWindow));
    LocalToGlobal(&p);
    SetPort(saved);
    QueueMouseState(p, true);
    QueueMouseState(p, false);
    HandleCalculatorItem(list, p);
    // The button is up again for what follows, whatever the list's tracking left unread.
    ClearQueuedMouseStates();
    SetMouseState(p, false);
  }
  static std::string Text(int16_t item) {
    char t[256] = {};
    TKGetItemText(kCalculatorWindow, item, t);
    return t;
  }
  // The database keeps its rows in an order of its own: the row of a class, found by its kind.
  int16_t RowOf(const char* kind) const {
    for (int16_t r = 0; r < CountRows(family_, alloy_); ++r) {
      CuttingDataRow row{};
      if (GetCuttingDataRow(family_, alloy_, r, &row) && FieldText(row.kind, sizeof row.kind) == kind) return r;
    }
    ADD_FAILURE() << "no row of kind " << kind;
    return 0;
  }
  int16_t family_ = -1, alloy_ = -1;
  ToolkitHooks savedToolkit_;
};

TEST_F(CalculatorRows, TheFeedLabelFollowsTheRowsClassUnitsAndMachine) {
  struct Case {
    bool inch, lathe;
    const char* kind;  // the row's class: 3 contour, 2 drill, 8 tap, 9 turn
    const char* speedLabel;
    const char* feedLabel;
  };
  const Case cases[] = {
      {true, false, " 3", "Surface speed (ft/min)", "Chip load (in/tooth)"},
      {true, false, " 2", "Surface speed (ft/min)", "Feed (in/rev)"},
      {true, false, " 8", "Surface speed (ft/min)", "Chip load (in/tooth)"},  // the tap is a class of the other units
      {true, false, " 9", "Surface speed (ft/min)", "Feed (in/rev)"},
      {false, false, " 3", "Surface speed (m/min)", "Chip load (mm/tooth)"},
      {false, false, " 2", "Surface speed (m/min)", "Feed (mm/rev)"},
      {true, true, " 3", "Surface speed (ft/min)", "Chip load (in/tooth)"},  // milled with a live tool
      {true, true, " 8", "Surface speed (ft/min)", "Feed (in/rev)"},
      {false, true, " 9", "Surface speed (m/min)", "Feed (mm/rev)"},
  };
  ASSERT_EQ(CallMaterialDBCallback(0, nullptr, 0), 1);
  MakeRows({{" 3", "Climb"}, {" 2", ""}, {" 8", ""}, {" 9", ""}});
  if (HasFatalFailure()) return;
  ClickRow(5, family_);
  ClickRow(7, alloy_);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.inch ? "inch " : "metric ") + (c.lathe ? "lathe" : "mill") + " class " + c.kind);
    tooltest::SetPart(true, c.inch);
    MachineDefHooks m;
    if (c.lathe) m.isLathePart = [] { return true; };
    SetMachineDefHooks(m);
    const int16_t row = RowOf(c.kind);
    ClickRow(9, row);
    ASSERT_EQ(CalculatorSelection().row, row);
    EXPECT_EQ(Text(14), c.speedLabel);
    EXPECT_EQ(Text(17), c.feedLabel);
    EXPECT_FALSE(TKIsItemVisible(kCalculatorWindow, 20));
    EXPECT_FALSE(TKIsItemVisible(kCalculatorWindow, 21));
    EXPECT_EQ(Text(22), std::string(c.kind) == " 3" ? "Climb" : "") << "the row's comment";
  }
  SetMachineDefHooks({});
}

TEST_F(CalculatorRows, TheRowsValuesGoToItsItemsWhileAProcessDialogCanTakeThem) {
  ASSERT_EQ(CallMaterialDBCallback(0, nullptr, 0), 1);
  MakeRows({{" 3", ""}, {" 4", ""}});
  if (HasFatalFailure()) return;
  SetItemReal(kCalculatorWindow, 13, 1);
  SetItemReal(kCalculatorWindow, 16, 2);
  ClickRow(5, family_);
  EXPECT_FALSE(TKIsItemVisible(kCalculatorWindow, 24)) << "no alloy chosen: no note";
  ClickRow(7, alloy_);
  EXPECT_TRUE(TKIsItemVisible(kCalculatorWindow, 24));
  EXPECT_EQ(Text(24), "Cold drawn bar");
  ClickRow(9, 0);
  EXPECT_DOUBLE_EQ(GetItemReal(kCalculatorWindow, 13), 1) << "no process dialog is open";
  EXPECT_DOUBLE_EQ(GetItemReal(kCalculatorWindow, 16), 2);
  OpenPocketTabs();
  if (HasFatalFailure()) return;
  ClickRow(9, 1);
  EXPECT_DOUBLE_EQ(GetItemReal(kCalculatorWindow, 13), 300);
  EXPECT_DOUBLE_EQ(GetItemReal(kCalculatorWindow, 16), 0.004);
  // A metric part: 300 ft/min is 91.44 m/min, 0.004 in 0.1016 mm, both kept to their decimals.
  tooltest::SetPart(true, false);
  ClickRow(9, 0);
  EXPECT_NEAR(GetItemReal(kCalculatorWindow, 13), 91.44, 1e-9);
  EXPECT_NEAR(GetItemReal(kCalculatorWindow, 16), 0.1016, 1e-9);
  tooltest::SetPart(true, true);
  // Another family leaves no alloy chosen: the note goes.
  // The families keep their names in order: Brass comes before Steel.
  const int16_t brass = AddFamily("Brass");
  ASSERT_GE(brass, 0);
  ASSERT_EQ(FindFamily("Brass"), brass);
  Fill(5, CountFamilies());
  ClickRow(5, brass);
  EXPECT_EQ(CalculatorSelection().alloy, -1);
  EXPECT_FALSE(TKIsItemVisible(kCalculatorWindow, 24));
}


// The lists follow the choices made in them: a family fills the alloy list with its alloys' names
// and empties the row list; an alloy fills the row list with one cell per row, the list keeping
// the alloy's rows for its drawing.
TEST_F(CalculatorRows, AChoiceInAListFillsTheListsBelowIt) {
  ASSERT_EQ(CallMaterialDBCallback(0, nullptr, 0), 1);
  MakeRows({{" 3", "Climb"}, {" 2", ""}, {" 9", ""}});
  if (HasFatalFailure()) return;
  ASSERT_GE(AddAlloy(family_, "4140"), 0);
  alloy_ = FindAlloy(family_, "1018");
  const auto cells = [](int16_t list) {
    std::vector<std::string> out;
    ListHandle h = TKGetItemList(kCalculatorWindow, list);
    if (!h) return out;
    for (int16_t r = 0; r < (**h).dataBounds.bottom; ++r) {
      char text[256] = {};
      int16_t len = 255;
      LGetCell(text, &len, Cell{r, 0}, h);
      out.emplace_back(text, size_t(len));
    }
    return out;
  };
  ClickRow(5, family_);
  std::vector<std::string> alloys;
  for (int16_t a = 0; a < CountAlloys(family_); ++a) {
    std::string name;
    ASSERT_TRUE(GetAlloyName(family_, a, &name));
    alloys.push_back(name);
  }
  ASSERT_EQ(alloys.size(), 2u);
  EXPECT_EQ(cells(7), alloys) << "list 7 holds the family's alloys";
  EXPECT_TRUE(cells(9).empty()) << "no alloy chosen: no rows";
  EXPECT_EQ(TKListGetSelection(kCalculatorWindow, 7), -1);
  ClickRow(7, alloy_);
  ASSERT_EQ(cells(9).size(), 3u);
  Handle rows = (**TKGetItemList(kCalculatorWindow, 9)).userHandle;
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(HandleArrayCount(rows), 3u);
  for (int16_t r = 0; r < 3; ++r) {
    CuttingDataRow shown{}, stored{};
    ASSERT_TRUE(HandleArrayGetItem(rows, r, &shown));
    ASSERT_TRUE(GetCuttingDataRow(family_, alloy_, r, &stored));
    EXPECT_EQ(FieldText(shown.kind, sizeof shown.kind), FieldText(stored.kind, sizeof stored.kind)) << r;
  }
  // The other alloy has no rows: the list empties.
  ClickRow(7, FindAlloy(family_, "4140"));
  EXPECT_TRUE(cells(9).empty());
  EXPECT_EQ(HandleArrayCount((**TKGetItemList(kCalculatorWindow, 9)).userHandle), 0u);
}

// The editor opened on a row shows its values; what is changed in it goes into the database at
// the next Edit, the lists showing the changed row. A choice in its kind pop-up lays it out for
// the new kind.
TEST_F(CalculatorRows, TheEditorShowsTheChosenRowAndEditWritesItsChangesBack) {
  ASSERT_EQ(CallMaterialDBCallback(0, nullptr, 0), 1);
  MakeRows({{" 3", "Climb"}, {" 2", ""}});
  if (HasFatalFailure()) return;
  ClickRow(5, family_);
  ClickRow(7, alloy_);
  const int16_t row = RowOf(" 3");
  ClickRow(9, row);
  HandleCalculatorItem(2, Point{0, 0});
  constexpr int16_t e = kMaterialEditorWindow;
  ASSERT_NE(GetWindowOfNumber(e), nullptr);
  const auto editorText = [](int16_t item) {
    char t[256] = {};
    TKGetItemText(kMaterialEditorWindow, item, t);
    return std::string(t);
  };
  EXPECT_EQ(editorText(1), "Steel");
  EXPECT_EQ(editorText(4), "1018");
  EXPECT_EQ(editorText(9), "120 BHN");
  EXPECT_EQ(editorText(33), "Climb");
  EXPECT_DOUBLE_EQ(GetItemReal(e, 18), 0.25);
  EXPECT_DOUBLE_EQ(GetItemReal(e, 21), 0.5);
  EXPECT_DOUBLE_EQ(GetItemReal(e, 24), 300);
  EXPECT_DOUBLE_EQ(GetItemReal(e, 27), 0.004);
  EXPECT_EQ(TKGetPopUpValue(e, 7), 4) << "kind 3";
  EXPECT_EQ(TKGetPopUpValue(e, 15), 2);
  EXPECT_TRUE(TKIsItemEnabled(e, 24)) << "a row is edited";
  // The opening Edit wrote the row back as it was.
  ASSERT_EQ(CountRows(family_, alloy_), 2);
  // A new speed and hardness, then Edit: the row is replaced and shown.
  SetItemReal(e, 24, 350);
  TKSetItemText(e, 9, "200 BHN");
  HandleCalculatorItem(2, Point{0, 0});
  ASSERT_EQ(CountRows(family_, alloy_), 2);
  const int16_t changed = RowOf(" 3");
  CuttingDataRow stored{};
  ASSERT_TRUE(GetCuttingDataRow(family_, alloy_, changed, &stored));
  EXPECT_DOUBLE_EQ(std::atof(FieldText(stored.speed, sizeof stored.speed).c_str()), 350);
  EXPECT_EQ(FieldText(stored.hardness, sizeof stored.hardness), "200 BHN");
  EXPECT_EQ(GetRowComment(family_, alloy_, changed), "Climb");
  EXPECT_EQ(CalculatorSelection().row, changed);
  EXPECT_EQ(TKListGetSelection(kCalculatorWindow, 9), changed);
  // Kind 10 chosen in pop-up 7 (menu 17, entry 11): the speed and the chip load stay, the tool
  // diameter goes, as the kind's layout says.
  PostMenuChoice(17, 11);
  HandleMaterialEditorItem(7);
  EXPECT_EQ(TKGetPopUpValue(e, 7), 11);
  struct Item {
    int16_t item;
    bool enabled;
  };
  for (const Item& i : {Item{18, true}, Item{21, false}, Item{24, true}, Item{27, true}, Item{9, true}})
    EXPECT_EQ(TKIsItemEnabled(e, i.item), i.enabled) << i.item;
  PostMenuChoice(17, 4);
  HandleMaterialEditorItem(7);
  EXPECT_TRUE(TKIsItemEnabled(e, 21)) << "kind 3 has a tool diameter";
  // The drill row: a tool diameter and no depth.
  ClickRow(9, RowOf(" 2"));
  EXPECT_EQ(TKGetPopUpValue(e, 7), 3) << "the open editor shows the chosen row";
  EXPECT_FALSE(TKIsItemEnabled(e, 18));
  EXPECT_TRUE(TKIsItemEnabled(e, 21));
}


// New makes the entry the selection's level asks for before the editor opens on it: nothing
// selected, the default entry of string list 11; a family, a second family of its name with the
// default alloy and row; an alloy, a second alloy of its name holding the default row; a row, a
// copy of it without its comment. The lists are filled again with the new entry selected, and
// the editor, titled for a new entry of that level, shows it.
TEST_F(CalculatorRows, NewMakesTheEntryForTheSelectionAndTheEditorOpensOnIt) {
  struct Case {
    const char* name;
    int chosen;  // lists chosen in order: 0 none, 1 the family, 2 and its alloy, 3 and its commented row
    int16_t families, alloys, rows;  // added to the database, to Steel and to Steel's 1018
    const char* family;              // the new entry's family and alloy; nullptr: no alloy selected
    const char* alloy;
    const char* hardness;  // the selected row's; nullptr: no row selected
    const char* title;     // the editor's, for the level of what New made
  };
  const Case cases[] = {
      {"nothing selected", 0, 1, 0, 0, "Aluminium", "6061", "150 BHN", "New Row"},
      {"a family", 1, 1, 0, 0, "Steel", nullptr, nullptr, "New Family"},
      {"an alloy", 2, 0, 1, 0, "Steel", "1018", nullptr, "New Alloy"},
      {"a row", 3, 0, 0, 1, "Steel", "1018", "120 BHN", "New Row"},
  };
  ASSERT_TRUE(OpenMaterialDB());
  constexpr int16_t e = kMaterialEditorWindow;
  const auto editorText = [](int16_t item) {
    char t[256] = {};
    TKGetItemText(kMaterialEditorWindow, item, t);
    return std::string(t);
  };
  const auto cellCount = [](int16_t list) {
    ListHandle h = TKGetItemList(kCalculatorWindow, list);
    return h ? int16_t((**h).dataBounds.bottom) : int16_t(-1);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CloseWindows();
    while (CountFamilies() > 0) ASSERT_TRUE(DeleteFamily(0));
    MakeRows({{" 3", "Climb"}, {" 2", ""}});
    if (HasFatalFailure()) return;
    ASSERT_GE(AddFamily("Brass"), 0);
    family_ = FindFamily("Steel");
    alloy_ = FindAlloy(family_, "1018");
    ASSERT_EQ(CallMaterialDBCallback(0, nullptr, 0), 1);
    if (c.chosen == 0) {
      RememberCalculatorSelection({-1, -1, -1});
      for (int16_t list : {5, 7, 9}) TKListDeselectAll(kCalculatorWindow, list);
    }
    if (c.chosen >= 1) ClickRow(5, family_);
    if (c.chosen >= 2) ClickRow(7, alloy_);
    if (c.chosen >= 3) ClickRow(9, RowOf(" 3"));
    ASSERT_EQ(GetMaterialSelectionLevel(CalculatorSelection()), c.chosen == 0 ? 3 : c.chosen - 1);
    const int16_t families = CountFamilies(), alloys = CountAlloys(family_), rows = CountRows(family_, alloy_);
    ASSERT_EQ(GetWindowOfNumber(e), nullptr);

    HandleCalculatorItem(1, Point{0, 0});

    const MaterialSelection made = CalculatorSelection();
    EXPECT_EQ(CountFamilies(), families + c.families);
    ASSERT_GE(made.family, 0);
    std::string name;
    ASSERT_TRUE(GetFamilyName(made.family, &name));
    EXPECT_EQ(name, c.family);
    if (c.alloys) EXPECT_EQ(CountAlloys(made.family), alloys + 1);
    if (c.rows) EXPECT_EQ(CountRows(made.family, made.alloy), rows + 1);
    // The lists hold the database's entries again, each selecting what New made.
    EXPECT_EQ(TKListGetSelection(kCalculatorWindow, 5), made.family);
    EXPECT_EQ(cellCount(5), CountFamilies());
    EXPECT_EQ(TKListGetSelection(kCalculatorWindow, 7), made.alloy);
    EXPECT_EQ(cellCount(7), CountAlloys(made.family));
    EXPECT_EQ(TKListGetSelection(kCalculatorWindow, 9), made.row);
    if (c.alloy) {
      ASSERT_GE(made.alloy, 0);
      ASSERT_TRUE(GetAlloyName(made.family, made.alloy, &name));
      EXPECT_EQ(name, c.alloy);
      EXPECT_EQ(cellCount(9), CountRows(made.family, made.alloy));
    } else {
      // A new family: the default alloy alone, nothing of it chosen.
      EXPECT_EQ(made.alloy, -1);
      ASSERT_EQ(CountAlloys(made.family), 1);
      ASSERT_TRUE(GetAlloyName(made.family, 0, &name));
      EXPECT_EQ(name, "6061");
      EXPECT_EQ(cellCount(9), 0);
    }
    if (!c.rows) {
      // Whatever New made below the family holds one row, the default one.
      const int16_t alloy = std::max<int16_t>(made.alloy, 0);
      ASSERT_EQ(CountRows(made.family, alloy), 1);
      CuttingDataRow only{};
      ASSERT_TRUE(GetCuttingDataRow(made.family, alloy, 0, &only));
      EXPECT_EQ(FieldText(only.hardness, sizeof only.hardness), "150 BHN");
    }
    if (c.hardness) {
      ASSERT_GE(made.row, 0);
      CuttingDataRow row{};
      ASSERT_TRUE(GetCuttingDataRow(made.family, made.alloy, made.row, &row));
      EXPECT_EQ(FieldText(row.hardness, sizeof row.hardness), c.hardness);
    } else {
      EXPECT_EQ(made.row, -1);
    }
    if (c.rows) {
      // The copy of the contour row has no comment; the row it was copied from keeps its own.
      std::vector<std::string> comments;
      for (int16_t r = 0; r < CountRows(made.family, made.alloy); ++r) {
        CuttingDataRow row{};
        ASSERT_TRUE(GetCuttingDataRow(made.family, made.alloy, r, &row));
        if (FieldText(row.kind, sizeof row.kind) != " 3") continue;
        comments.push_back(GetRowComment(made.family, made.alloy, r));
        if (r == made.row) EXPECT_EQ(row.commentFlag, 0);
      }
      std::sort(comments.begin(), comments.end());
      EXPECT_EQ(comments, (std::vector<std::string>{"", "Climb"}));
    }
    // The editor is open on the new entry.
    ASSERT_NE(GetWindowOfNumber(e), nullptr);
    EXPECT_EQ(editorText(1), c.family);
    if (c.alloy) EXPECT_EQ(editorText(4), c.alloy);
    if (c.hardness) EXPECT_EQ(editorText(9), c.hardness);
    if (c.rows) EXPECT_EQ(editorText(33), "");
    Str255 title = {};
    GetWTitle(GetWindowOfNumber(e), title);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]), c.title);
  }
}

// The calculator opens on the part's material: the family list holds the database's families,
// and the part's family, alloy and row are chosen and shown in the three lists.
TEST_F(CalculatorRows, TheCalculatorOpensOnThePartsMaterial) {
  ASSERT_TRUE(OpenMaterialDB());
  MakeRows({{" 3", ""}, {" 2", "Peck"}});
  if (HasFatalFailure()) return;
  ASSERT_GE(AddFamily("Brass"), 0);
  family_ = FindFamily("Steel");
  alloy_ = FindAlloy(family_, "1018");
  SetPartMaterialNames("Steel", "1018", "120 BHN");
  ASSERT_EQ(CallMaterialDBCallback(0, nullptr, 0), 1);
  ListHandle families = TKGetItemList(kCalculatorWindow, 5);
  ASSERT_NE(families, nullptr);
  ASSERT_EQ((**families).dataBounds.bottom, CountFamilies());
  for (int16_t f = 0; f < CountFamilies(); ++f) {
    char text[256] = {};
    int16_t len = 255;
    LGetCell(text, &len, Cell{f, 0}, families);
    std::string name;
    ASSERT_TRUE(GetFamilyName(f, &name));
    EXPECT_EQ(std::string(text, size_t(len)), name) << f;
  }
  EXPECT_EQ(TKListGetSelection(kCalculatorWindow, 5), family_);
  EXPECT_EQ(TKListGetSelection(kCalculatorWindow, 7), alloy_);
  const int16_t row = TKListGetSelection(kCalculatorWindow, 9);
  ASSERT_GE(row, 0);
  CuttingDataRow chosen{};
  ASSERT_TRUE(GetCuttingDataRow(family_, alloy_, row, &chosen));
  EXPECT_EQ(FieldText(chosen.hardness, sizeof chosen.hardness), "120 BHN");
  EXPECT_EQ(CalculatorSelection().family, family_);
  EXPECT_EQ(CalculatorSelection().row, row);
  EXPECT_TRUE(TKIsItemVisible(kCalculatorWindow, 24));
  EXPECT_EQ(Text(24), "Cold drawn bar");
}

}  // namespace
