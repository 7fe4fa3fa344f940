// The Variable Walker and the Formula window in the program: opened by window number from the
// program's dialogs, typed into through the key dispatch, evaluated with the macro language's
// evaluator, read by name by the shape spreadsheet, and closed through the window table.
#include "app/event_pending.h"
#include "app/tests/shell_window_fixture.h"
#include "app/variable_walker_wiring.h"
#include "app/window_openers.h"
#include "platform/events.h"
#include "platform/lists.h"
#include "toolkit/items/list_items.h"
#include "ui/framework/variable_walker.h"
#include "ui/spreadsheet/cell_references.h"

#include <string>

namespace {

class VariableWalkerWiring : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    UseProgramDialogs();
    saved_ = GetEventPendingHooks();
    savedOpeners_ = GetWindowOpenerHooks();
    savedCells_ = GetSpreadCellHooks();
    WireVariableWalker();
  }
  void TearDown() override {
    if (IsOpen(kFormulaWindow)) CloseWindowByNumber(kFormulaWindow);
    if (IsOpen(kVariableWalkerWindow)) CloseWindowByNumber(kVariableWalkerWindow);
    SetEventPendingHooks(saved_);
    SetWindowOpenerHooks(savedOpeners_);
    SetSpreadCellHooks(savedCells_);
    SetVariableWalkerHooks(VariableWalkerHooks{});
    ReleaseProgramDialogs();
    ShellWindowTest::TearDown();
  }
  static void Key(char c) {
    EventRecord e{};
    e.what = keyDown;
    e.message = uint8_t(c);
    ASSERT_NE(GetEventPendingHooks().doKeyDown, nullptr);
    GetEventPendingHooks().doKeyDown(&e);
  }
  static void Keys(const std::string& s) {
    for (char c : s) Key(c);
  }
  static std::string ListCell(int16_t window, int16_t item, int16_t row, int16_t column) {
    ListHandle list = TKGetItemList(window, item);
    if (!list) return "<no list>";
    char buf[256];
    int16_t len = sizeof buf;
    LGetCell(buf, &len, Cell{row, column}, list);
    return std::string(buf, size_t(len));
  }
  EventPendingHooks saved_;
  WindowOpenerHooks savedOpeners_;
  SpreadCellHooks savedCells_;
};

TEST_F(VariableWalkerWiring, TypedVariablesAndFormulasReachTheListsAndTheSpreadsheet) {
  OpenWindowByNumber(kVariableWalkerWindow);
  ASSERT_TRUE(IsOpen(kVariableWalkerWindow)) << "made from its dialog resource";
  ASSERT_EQ(GetWindowNumber(FrontWindow()), kVariableWalkerWindow);
  EXPECT_EQ(ListCell(kVariableWalkerWindow, 2, 0, 0), " ");
  Keys("w\t2.50000\t");
  EXPECT_EQ(ListCell(kVariableWalkerWindow, 2, 0, 0), "W");
  EXPECT_EQ(ListCell(kVariableWalkerWindow, 2, 0, 1), "2.5");
  Key(3);  // Enter: a new row, the caret in its name
  EXPECT_EQ(VariableWalkerRowCount(), 2);
  Keys("h\t=");
  ASSERT_TRUE(IsOpen(kFormulaWindow)) << "an empty value cell's = opens the Formula window";
  ASSERT_EQ(GetWindowNumber(FrontWindow()), kFormulaWindow);
  Keys("=w*2");
  Key(13);
  EXPECT_EQ(ListCell(kVariableWalkerWindow, 2, 1, 1), "=5");
  char value[256];
  ASSERT_TRUE(LookupSpreadVariable("H", value));
  EXPECT_STREQ(value, "5");
  // Clicks in the walker's list: a formula value shows its formula, a plain one closes the
  // Formula window. Cells are 109 by 20 from the list's top left.
  ListHandle list = TKGetItemList(kVariableWalkerWindow, 2);
  ASSERT_NE(list, nullptr);
  const Rect view = (*list)->rView;
  auto global = [&](int16_t row, int16_t column) {
    Point p{int16_t(view.top + 20 * row + 10), int16_t(view.left + 109 * column + 50)};
    GrafPtr saved = GetQDPort();
    SetPort(GetWindowOfNumber(kVariableWalkerWindow));
    LocalToGlobal(&p);
    SetPort(saved);
    return p;
  };
  const Point h1 = global(1, 1), w1 = global(0, 1);
  CloseWindowByNumber(kFormulaWindow);
  EventRecord click{};
  click.what = mouseDown;
  click.where = h1;
  SetMouseState(h1, false);  // the list follows the mouse until the release
  GetEventPendingHooks().doContentClick(&click, kVariableWalkerWindow);
  EXPECT_EQ(VariableWalkerSelection().row, 1);
  EXPECT_EQ(VariableWalkerSelection().column, 1);
  ASSERT_TRUE(IsFormulaWindowOpen());
  EXPECT_EQ(FormulaEditText(), "=W*2");
  click.where = w1;
  SetMouseState(w1, false);
  GetEventPendingHooks().doContentClick(&click, kVariableWalkerWindow);
  EXPECT_EQ(VariableWalkerSelection().row, 0);
  EXPECT_EQ(VariableWalkerEditText(), "2.5");
  EXPECT_FALSE(IsFormulaWindowOpen());
  EXPECT_EQ(GetVariableWalkerActiveState(), 3);
  // Closed through the window table, the walker's values are gone for the spreadsheet.
  CloseWindowByNumber(kFormulaWindow);
  EXPECT_FALSE(IsFormulaWindowOpen());
  CloseWindowByNumber(kVariableWalkerWindow);
  EXPECT_FALSE(IsVariableWalkerOpen());
  EXPECT_FALSE(LookupSpreadVariable("W", value));
}

}  // namespace
