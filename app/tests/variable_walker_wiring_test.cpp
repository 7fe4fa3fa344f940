// The Variable Walker and the Formula window in the program: opened by window number from the
// program's dialogs, typed into through the key dispatch, evaluated with the macro language's
// evaluator, read by name by the shape spreadsheet, and closed through the window table.
#include "app/event_pending.h"
#include "app/key_commands.h"
#include "app/tests/shell_window_fixture.h"
#include "app/variable_walker_wiring.h"
#include "app/window_openers.h"
#include "platform/events.h"
#include "platform/lists.h"
#include "platform/resources.h"
#include "platform/textedit.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "toolkit/items/edit_font.h"
#include "toolkit/items/list_items.h"
#include "ui/framework/variable_walker.h"
#include "ui/spreadsheet/cell_references.h"

#include <string>

namespace {

bool Dark(int16_t h, int16_t v) {
  RGBColor c{};
  GetCPixel(h, v, &c);
  return c.red < 0x4000 && c.green < 0x4000 && c.blue < 0x4000;
}
int DarkPixels(const Rect& r) {
  int n = 0;
  for (int16_t v = r.top; v < r.bottom; ++v)
    for (int16_t h = r.left; h < r.right; ++h) n += Dark(h, v) ? 1 : 0;
  return n;
}
Rect Inset3(Rect r) {
  InsetRect(&r, 3, 3);
  --r.bottom;
  return r;
}

class VariableWalkerWiring : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    UseProgramDialogs();
    saved_ = GetEventPendingHooks();
    savedOpeners_ = GetWindowOpenerHooks();
    savedCells_ = GetSpreadCellHooks();
    WireKeyCommands();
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
  static Rect CellRect(int16_t window, int16_t item, int16_t row, int16_t column) {
    Rect r{};
    LRect(&r, Cell{row, column}, TKGetItemList(window, item));
    return r;
  }
  static std::string TEText(TEHandle te) { return std::string(*(**te).hText, size_t((**te).teLength)); }
  static void Idle() { RunIdleStep("IdleTextCaret"); }
  // Point p of the window's port in global coordinates.
  static Point Global(int16_t window, Point p) {
    GrafPtr saved = GetQDPort();
    SetPort(GetWindowOfNumber(window));
    LocalToGlobal(&p);
    SetPort(saved);
    return p;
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
  auto clickAt = [&](Point p) {
    click.where = p;
    SetMouseState(p, false);  // the list follows the mouse until the release
    RunContentClickHandlers(&click, kVariableWalkerWindow);
  };
  clickAt(w1);
  EXPECT_EQ(VariableWalkerSelection().row, 0);
  EXPECT_EQ(VariableWalkerSelection().column, 1);
  EXPECT_EQ(VariableWalkerEditText(), "2.5");
  EXPECT_FALSE(IsFormulaWindowOpen());
  clickAt(h1);
  EXPECT_EQ(VariableWalkerSelection().row, 1);
  EXPECT_EQ(VariableWalkerSelection().column, 1);
  ASSERT_TRUE(IsFormulaWindowOpen()) << "moving the edit onto a formula value shows its formula";
  EXPECT_EQ(FormulaEditText(), "=W*2");
  // A click inside the cell being edited goes to its text: the edit stays where it is and the
  // Formula window is not asked for again.
  CloseWindowByNumber(kFormulaWindow);
  const std::string edited = VariableWalkerEditText();
  clickAt(h1);
  EXPECT_EQ(VariableWalkerSelection().row, 1);
  EXPECT_EQ(VariableWalkerSelection().column, 1);
  EXPECT_EQ(VariableWalkerEditText(), edited);
  EXPECT_FALSE(IsFormulaWindowOpen());
  ShowFormula(1, 1);
  ASSERT_TRUE(IsFormulaWindowOpen());
  clickAt(w1);
  EXPECT_EQ(VariableWalkerSelection().row, 0);
  EXPECT_EQ(VariableWalkerEditText(), "2.5");
  EXPECT_FALSE(IsFormulaWindowOpen()) << "a plain value closes the Formula window";
  EXPECT_EQ(GetVariableWalkerActiveState(), 3);
  // Closed through the window table, the walker's values are gone for the spreadsheet.
  CloseWindowByNumber(kFormulaWindow);
  EXPECT_FALSE(IsFormulaWindowOpen());
  CloseWindowByNumber(kVariableWalkerWindow);
  EXPECT_FALSE(IsVariableWalkerOpen());
  EXPECT_FALSE(LookupSpreadVariable("W", value));
}

// The edit record lies over the edited cell and keeps what is typed until the edit is committed;
// it moves with the selection to the next cell.
TEST_F(VariableWalkerWiring, TheEditRecordLiesOverTheEditedCellAndHoldsItsText) {
  const int16_t prompts = openresfile(KV_PROGRAM_DIR "/../Res/prompt.rsc", fsRdPerm);
  ASSERT_GT(prompts, 0);
  const int16_t savedPrompts = refnums.promptRefNum;
  refnums.promptRefNum = prompts;
  OpenWindowByNumber(kVariableWalkerWindow);
  refnums.promptRefNum = savedPrompts;
  CloseResFile(prompts);
  ASSERT_TRUE(IsOpen(kVariableWalkerWindow));
  int16_t font = -1, size = -1;
  GetDlogEditFont(kVariableWalkerWindow, &font, &size);
  EXPECT_EQ(font, 0) << "font record 9";
  EXPECT_EQ(size, 10);
  TEHandle te = VariableWalkerTE();
  ASSERT_NE(te, nullptr);
  EXPECT_EQ((**te).txFont, 3);
  EXPECT_EQ((**te).txSize, 9);
  EXPECT_EQ((**te).lineHeight, 13);
  EXPECT_EQ((**te).fontAscent, 9);
  EXPECT_EQ((**te).inPort, reinterpret_cast<GrafPtr>(GetWindowOfNumber(kVariableWalkerWindow)));
  const Rect name = Inset3(CellRect(kVariableWalkerWindow, 2, 0, 0));
  EXPECT_TRUE(EqualRect(&(**te).viewRect, &name));
  EXPECT_TRUE(EqualRect(&(**te).destRect, &name));
  EXPECT_NE((**te).active, 0);
  Keys("ab");
  EXPECT_EQ(TEText(te), "AB") << "typed into the record, upper case";
  EXPECT_EQ((**te).selStart, 2);
  EXPECT_EQ((**te).selEnd, 2);
  EXPECT_EQ(ListCell(kVariableWalkerWindow, 2, 0, 0), " ") << "the cell gets the text when the edit ends";
  Key(8);
  EXPECT_EQ(TEText(te), "A");
  Key('\t');
  EXPECT_EQ(ListCell(kVariableWalkerWindow, 2, 0, 0), "A");
  ASSERT_EQ(VariableWalkerTE(), te) << "one record for the window";
  const Rect value = Inset3(CellRect(kVariableWalkerWindow, 2, 0, 1));
  EXPECT_TRUE(EqualRect(&(**te).viewRect, &value));
  EXPECT_EQ(TEText(te), "");
  // Committing leaves the record inactive over an empty rectangle.
  VariableWalkerEndEdit();
  EXPECT_EQ((**te).active, 0);
  EXPECT_TRUE(EmptyRect(&(**te).viewRect));
  CloseWindowByNumber(kVariableWalkerWindow);
  EXPECT_EQ(VariableWalkerTE(), nullptr) << "the close disposes it";
}

// At idle time the caret of the front window's edited cell is inverted, once per caret time.
TEST_F(VariableWalkerWiring, TheCaretOfTheFrontWindowBlinksAtIdle) {
  OpenWindowByNumber(kVariableWalkerWindow);
  ASSERT_TRUE(IsOpen(kVariableWalkerWindow));
  Keys("w");
  TEHandle te = VariableWalkerTE();
  ASSERT_NE(te, nullptr);
  SetPort(GetWindowOfNumber(kVariableWalkerWindow));
  const Point at = TEGetPoint((**te).selStart, te);
  const int16_t h = at.h, v = int16_t(at.v + 5);
  const bool before = Dark(h, v);
  EXPECT_EQ((**te).caretState, 0);
  Idle();
  EXPECT_EQ((**te).caretState, 1);
  EXPECT_NE(Dark(h, v), before) << "the caret's line is inverted";
  Idle();
  EXPECT_EQ((**te).caretState, 1) << "not again within the caret time";
  // With the Formula window in front its record blinks, the walker's does not.
  Keys("\t=");
  ASSERT_TRUE(IsOpen(kFormulaWindow));
  ASSERT_EQ(GetWindowNumber(FrontWindow()), kFormulaWindow);
  TEHandle formula = FormulaTE();
  ASSERT_NE(formula, nullptr);
  const int16_t walkerState = (**VariableWalkerTE()).caretState;
  const int16_t formulaState = (**formula).caretState;
  (**formula).caretTick = 0;
  (**VariableWalkerTE()).caretTick = 0;
  Idle();
  EXPECT_NE((**formula).caretState, formulaState);
  EXPECT_EQ((**VariableWalkerTE()).caretState, walkerState);
}

// The update event erases the port, draws the list within the update region and the edited
// text over its cell.
TEST_F(VariableWalkerWiring, TheUpdateDrawsTheListAndTheEditedCellWithinTheUpdateRegion) {
  OpenWindowByNumber(kVariableWalkerWindow);
  ASSERT_TRUE(IsOpen(kVariableWalkerWindow));
  WindowPtr w = GetWindowOfNumber(kVariableWalkerWindow);
  Keys("www\t777");  // the name committed, the value in the edit
  SetPort(w);
  const Rect all = w->portRect;
  const Rect name = CellRect(kVariableWalkerWindow, 2, 0, 0);
  const Rect value = Inset3(CellRect(kVariableWalkerWindow, 2, 0, 1));
  ASSERT_FALSE(EmptyRect(&name));
  BeginUpdate(w);  // what typing invalidated is let go
  EndUpdate(w);
  RGBColor black{0, 0, 0};
  RGBForeColor(&black);
  PaintRect(&all);
  // Only the value cell needs drawing: the name cell stays as it was painted.
  InvalRect(&value);
  DoUpdate(w);
  SetPort(w);
  EXPECT_EQ(DarkPixels(name), (name.bottom - name.top) * (name.right - name.left)) << "outside the update region";
  const int valueArea = (value.bottom - value.top) * (value.right - value.left);
  const int valueDark = DarkPixels(value);
  EXPECT_GT(valueDark, 0) << "the edited text is drawn";
  EXPECT_LT(valueDark, valueArea / 2) << "over an erased cell";
  RgnHandle left = NewRgn();
  GetWindowUpdateRgn(w, left);
  EXPECT_TRUE(EmptyRgn(left));
  DisposeRgn(left);
  // The whole port: the committed name is drawn by the list, the rest erased.
  PaintRect(&all);
  InvalRect(&all);
  DoUpdate(w);
  SetPort(w);
  const int nameDark = DarkPixels(name);
  EXPECT_GT(nameDark, 0);
  EXPECT_LT(nameDark, (name.bottom - name.top) * (name.right - name.left) / 2);
  EXPECT_FALSE(Dark(int16_t(all.right - 30), int16_t(all.bottom - 30))) << "erased";
}

// The walker's clip leaves out the bottom 14 pixels except the grow box.
TEST_F(VariableWalkerWiring, TheClipLeavesOutTheBottomStripButTheGrowBox) {
  OpenWindowByNumber(kVariableWalkerWindow);
  WindowPtr w = GetWindowOfNumber(kVariableWalkerWindow);
  ASSERT_NE(w, nullptr);
  const Rect r = w->portRect;
  struct Case {
    int16_t h, v;
    bool in;
  } cases[] = {
      {int16_t(r.left + 5), int16_t(r.bottom - 15), true},   {int16_t(r.left + 5), int16_t(r.bottom - 14), false},
      {int16_t(r.left + 5), int16_t(r.bottom - 1), false},   {int16_t(r.right - 17), int16_t(r.bottom - 5), false},
      {int16_t(r.right - 16), int16_t(r.bottom - 16), true}, {int16_t(r.right - 1), int16_t(r.bottom - 1), true},
      {int16_t(r.right - 1), int16_t(r.top), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << "," << c.v);
    EXPECT_EQ(PtInRgn(Point{c.v, c.h}, w->clipRgn), c.in);
  }
}

// A click inside the Formula window's edited cell places the caret in its text.
TEST_F(VariableWalkerWiring, AClickInTheFormulaEditPlacesTheCaret) {
  OpenWindowByNumber(kVariableWalkerWindow);
  Keys("h\t=");
  ASSERT_TRUE(IsOpen(kFormulaWindow));
  Keys("=2*3");
  TEHandle te = FormulaTE();
  ASSERT_NE(te, nullptr);
  ASSERT_EQ(TEText(te), "=2*3");
  EXPECT_EQ((**te).selStart, 4);
  const Rect view = (**te).viewRect;
  const Point at = Global(kFormulaWindow, Point{int16_t(view.top + 4), int16_t(view.left)});
  SetMouseState(at, false);
  EventRecord click{};
  click.what = mouseDown;
  click.where = at;
  RunContentClickHandlers(&click, kFormulaWindow);
  EXPECT_EQ(FormulaEditText(), "=2*3") << "still edited";
  EXPECT_EQ((**te).selStart, 0);
  EXPECT_EQ((**te).selEnd, 0);
  Key(13);
  EXPECT_EQ(ListCell(kVariableWalkerWindow, 2, 0, 1), "=6");
}

}  // namespace

// The walker's list leaves the scroll bars' room along the window's right and bottom; the
// Formula window's list takes the whole window.
TEST_F(VariableWalkerWiring, TheListsAreSizedToTheirWindows) {
  OpenWindowByNumber(kVariableWalkerWindow);
  ASSERT_TRUE(IsOpen(kVariableWalkerWindow));
  ListHandle walker = TKGetItemList(kVariableWalkerWindow, 2);
  ASSERT_NE(walker, nullptr);
  const Rect port = GetWindowOfNumber(kVariableWalkerWindow)->portRect;
  const Rect view = (*walker)->rView;
  EXPECT_EQ(view.right - view.left, port.right - port.left - 16);
  EXPECT_EQ(view.bottom - view.top, port.bottom - port.top - 16);
  ShowFormula(0, 1);
  ASSERT_TRUE(IsFormulaWindowOpen());
  ListHandle formula = TKGetItemList(kFormulaWindow, 1);
  ASSERT_NE(formula, nullptr);
  const Rect fport = GetWindowOfNumber(kFormulaWindow)->portRect;
  const Rect fview = (*formula)->rView;
  EXPECT_EQ(fview.right - fview.left, fport.right - fport.left);
  EXPECT_EQ(fview.bottom - fview.top, fport.bottom - fport.top);
}
