// The dialog layer: the calculator reading of numeric fields, the calculator keys, the keys a
// dialog types or passes on to the key commands, the focus kept by a bad value across windows,
// refused clicks, and item hits routed to the window's own handler. Events go through the event
// loop's DispatchEvent to headless dialogs made from small item lists.
#include "app/dialog_events.h"

#include "app/event_loop.h"
#include "app/event_pending.h"
#include "app/globals.h"
#include "app/tests/event_clicks.h"
#include "app/window_helpers.h"
#include "app/tests/test_dialog.h"
#include "app/toolkit_wiring.h"
#include "app/window_table.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/events.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/callback_lists.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kvtest::OpenTestDialog;
using kvtest::TestItem;

// The expected log lines below spell these numbers out, as in "notice 20.3" or "after 21", so a
// change here must be made in those strings too.
constexpr int16_t kDialog = 20;
constexpr int16_t kOther = 21;
constexpr uint8_t kFormat5 = 1, kFormat4 = 4;  // number formats of 5 and 4 decimals

// ---- The calculator reading -------------------------------------------------------------------

struct CalcCase {
  const char* text;
  // Decimals that pi is rounded to before the arithmetic: at 3, "2*P" is 3.142 * 2 = 6.284, where
  // rounding afterwards would give 6.283.
  int16_t decimals;
  // What the parser returns: true when an operation or a minutes form was worked out. A plain
  // number gives false and still delivers its value, so "5" is false with 5, and "5*" is false
  // with 5 because the second operand is missing.
  bool evaluated;
  double value;
};

// Builds a Pascal string: the length goes into byte 0, the characters follow, and no terminator is
// written. The text may have at most 255 characters, since the length is one byte and the copy is
// bounded by nothing but s.
Str255* PStr(const std::string& s, Str255& out) {
  out[0] = uint8_t(s.size());
  std::memcpy(out + 1, s.data(), s.size());
  return &out;
}

TEST(ParseCalcExpression, ReadsOperatorsMinutesAndPi) {
  // One operation is read from the left and the rest is ignored, so "2+3*4" gives 5. Colon parts
  // are sixtieths: "1:30:36" is 1 + 30/60 + 36/3600 = 1.51. The sign covers the whole figure even
  // when the part before the colon is 0, so "-0:30" is -0.5, and "5*-1:30" is 5 * -1.5 = -7.5.
  const CalcCase cases[] = {
      {"2+3", 5, true, 5},          {"5*4", 5, true, 20},         {"5x4", 5, true, 20},
      {"5X4", 5, true, 20},         {"7-10", 5, true, -3},        {"9/2", 5, true, 4.5},
      {"9/0", 5, true, 9},          // a divisor of 0 leaves the first operand
      {"9/0.00004", 5, true, 9},    {"5/-2", 5, true, -2.5},      // a negative divisor divides
      {"12:30", 5, true, 12.5},     {"-12:30", 5, true, -12.5},   {"-0:30", 5, true, -0.5},
      {"1:30:36", 5, true, 1.51},   {"12:30:", 5, true, 12.5},    {"5*-1:30", 5, true, -7.5},
      {"5*1:30", 5, true, 7.5},     {"p/2", 4, true, 1.5708},     {"2*P", 3, true, 6.284},
      {"P", 2, false, 3.14},         {" p*2", 2, true, 6.28},        {"2+3*4", 5, true, 5},        {"1e3+1", 5, true, 1001},
      {"0x10", 5, true, 0},         // "x" multiplies: no hexadecimal
      {"5", 5, false, 5},           {"5*", 5, false, 5},          {"5+", 5, false, 5},
      {"12:", 5, false, 12},        {"2e", 5, false, 2},          {"2,5", 5, false, 2},
      {"", 5, false, 0},            {"abc", 5, false, 0},         {"-", 5, false, 0},
      {"inf", 5, false, 0},
  };
  for (const CalcCase& c : cases) {
    Str255 text;
    PStr(c.text, text);
    // Starts at a number no row expects, so the rows that expect 0 show that the parser writes its
    // result even when it returns false.
    double value = 99;
    EXPECT_EQ(ParseCalcExpression(text, &value, c.decimals), c.evaluated) << c.text;
    EXPECT_NEAR(value, c.value, 1e-9) << c.text;
  }
  // A text of 255 digits is a number too large for most, read without harm.
  Str255 longText;
  // 255 is the longest text the length byte can state. The number is just under 1e255, which a
  // double still holds, so the check below asks for a large finite size rather than an exact
  // value.
  PStr(std::string(255, '9'), longText);
  double value = 0;
  EXPECT_FALSE(ParseCalcExpression(longText, &value, 5));
  EXPECT_GT(value, 1e250);
  // The variable still holds the huge number from the call before, so the 0 checked next must have
  // been written by this call.
  EXPECT_FALSE(ParseCalcExpression(nullptr, &value, 5));
  EXPECT_EQ(value, 0);
}

// ---- Headless dialogs --------------------------------------------------------------------------

std::vector<std::string> gSeen;
// The hooks, handlers and drawing procedures of these tests capture nothing, so they report
// through this one shared log. Tests compare it as a whole, which checks the order of the calls as
// well as their presence; they clear it just before the step they examine.
void Note(const std::string& s) { gSeen.push_back(s); }

// One dialog's 'DLOG' and 'DITL' under id in a test's own resource file.
void AddDialog(ScratchResFile& res, int16_t id, const char* title, const DitlRecord& ditl) {
  DlogRecord d;
  d.bounds = {100, 100, 300, 400};
  d.procID = movableDBoxProc;
  d.visible = true;
  // The DLOG names its item list by this number. Both resources are added under the same id below,
  // and the dialog would not find its items if the two differed.
  d.itemsID = id;
  d.title = title;
  res.Add("DLOG", id, EncodeDlog(d));
  res.Add("DITL", id, EncodeDitl(ditl));
}

class DialogEventsTest : public ::testing::Test {
 protected:
  // The order matters: the toolbox and the window table are emptied first, the hooks in place are
  // saved, then cleared and wired afresh, and the recording hooks are laid over the wired ones
  // last. Wiring after that point could replace the recorders.
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    FlushEvents(everyEvent, 0);
    ZMKXFlushWinEvents(everyEvent);
    ClearWindowTable();
    // The three hook sets outlive a test, so they are copied before anything below overwrites
    // them; TearDown puts these copies back.
    savedToolkit_ = GetToolkitHooks();
    savedTable_ = GetWindowTableHooks();
    savedEvents_ = GetEventPendingHooks();
    SetWindowTableHooks({});
    SetEventPendingHooks({});
    ClearWindowItemHandlers();
    ClearDialogItemHitHandlers();
    ResetEditFocusRecord();
    WireToolkit();
    WireDialogEvents();
    // What the dialog layer passes on, and what it hands on and reports as hits.
    EventPendingHooks events = GetEventPendingHooks();
    // Replaces one member of the set the wiring installed and leaves the others working. The mask
    // keeps the character byte and drops the key code above it, so a message of 0x7B1C is noted as
    // "passed 28".
    events.doKeyDown = [](EventRecord* e) {
      Note("passed " + std::to_string(int(uint8_t(e->message & charCodeMask))));
      return false;
    };
    SetEventPendingHooks(events);
    ToolkitHooks tk = GetToolkitHooks();
    // Notes a refused entry in the log, where the focus and second-window tests look for
    // "rejected".
    tk.editValueRejected = [](int16_t, int16_t, int32_t, const char*) { Note("rejected"); };
    SetToolkitHooks(tk);
    gSeen.clear();
  }
  void TearDown() override {
    SetKeyModifiers(0);
    for (int16_t n = 0; n < kNoWindow; ++n) {
      // Dialog objects that a test made with new and left in the table are deleted here. The slot
      // is looked at after that, so what is disposed of below is just what the destructor left
      // behind.
      if (CWind* object = WindowObjectOf(n)) delete object;
      WindowSlotRec* slot = WindowSlotOf(n);
      if (slot->window) DisposeWindow(slot->window);
      if (slot->itemRecords) DisposeHandle(slot->itemRecords);
    }
    ClearWindowTable();
    ClearWindowItemHandlers();
    ClearDialogItemHitHandlers();
    ResetEditFocusRecord();
    // The saved hooks return after the windows are gone, so closing them still runs with the hooks
    // they were opened under.
    SetToolkitHooks(savedToolkit_);
    SetWindowTableHooks(savedTable_);
    SetEventPendingHooks(savedEvents_);
    InitWindows();
    FlushEvents(everyEvent, 0);
    ZMKXFlushWinEvents(everyEvent);
  }

  // A dialog of an OK button (item 1), a static text (2) and edit fields 3 and 4 of the given
  // kinds at (global) bounds, in front; its hits and notices are recorded by window number.
  static WindowPtr OpenFields(int16_t n, int32_t kind3, int32_t kind4 = kTKNumericEditText,
                              uint8_t format = kFormat5, Rect bounds = Rect{100, 100, 300, 400}) {
    // Rectangles are top, left, bottom, right in the window's own coordinates. The click tests aim
    // at v 170, h 230, the middle of this button, so moving it means changing them as well.
    std::vector<DitlItem> items = {
        TestItem(uint8_t(ctrlItem + btnCtrl), Rect{160, 200, 180, 260}, "OK"),
        TestItem(statText, Rect{10, 100, 26, 200}, "label"),
        TestItem(editText, Rect{10, 10, 26, 90}, ""),
        TestItem(editText, Rect{40, 10, 56, 90}, ""),
    };
    WindowPtr w = OpenTestDialog(n, items, bounds);
    if (!w) return w;
    TKInitButton(true, n, 1, 0);
    int16_t item = 3;
    // The item number starts at 3 and rises with the loop, so the first kind goes to item 3 and
    // the second to item 4.
    for (int32_t kind : {kind3, kind4}) {
      // The literal 4 handed to the numeric field is its check code, which demands a value of at
      // least 0. The tests of refused entries rely on it when they set "-2".
      if (kind == kTKNumericEditText)
        TKInitNumericEditText(true, n, item, 0, 4, 0, format, 0, 0, nullptr, nullptr, nullptr);
      else if (kind == kTKMultiLineEditText)
        TKInitMultiLineEditText(true, n, item, 0, 0, 0);
      else if (kind == kTKDisplayOnlyText)
        TKInitDisplayOnlyText(true, n, item, 0, 0);
      else
        TKInitEditText(true, n, item, 0, 0, 0);
      ++item;
    }
    WindowItemHandler h;
    // A "notice" is the stored-item call and a "hit" is the item-hit call registered below. They
    // are logged under different words because their order differs: typing gives the hit first, a
    // function key gives the notice first.
    h.storeItem = [](int16_t w, int16_t item) { Note("notice " + std::to_string(w) + "." + std::to_string(item)); };
    RegisterWindowItemHandler(n, h);
    RegisterDialogItemHitHandler(n, [](EventRecord*, int16_t w, int16_t item) {
      Note("hit " + std::to_string(w) + "." + std::to_string(item));
    });
    // Comes last so that the dialog is the front window when the test sends its keys and clicks.
    SelectWindow(w);
    return w;
  }
  // The text is set before the selection, because from and to are offsets into the new text. Equal
  // offsets place the insertion point; a range is replaced by the next typed character, as "9"
  // selected from 0 to 1 becomes "3" when 3 is typed.
  static void SetField(int16_t n, int16_t item, const std::string& text, int16_t from, int16_t to) {
    TKSetItemText(n, item, text.c_str());
    SelectDialogItemText(GetWindowOfNumber(n), item, from, to);
  }
  static std::string Text(int16_t n, int16_t item) {
    // Room for 255 characters and the terminator.
    char buffer[256];
    TKGetItemText(n, item, buffer);
    return buffer;
  }
  // Reads the number stored in the item's record, which can differ from the text on show until the
  // entry is evaluated. It reads the numeric part of the record, so the item must be a numeric
  // field.
  static double Value(int16_t n, int16_t item) { return TKItemRec(n, item)->data.numeric.value; }
  // Hands the event straight to the dispatcher without passing through the queue, so all its
  // effects are in the log when this returns. The character sits in the low byte of the message.
  static void Key(intptr_t message, EventModifiers modifiers = 0) {
    EventRecord e{};
    e.what = keyDown;
    e.message = message;
    e.modifiers = modifiers;
    DispatchEvent(&e);
  }
  // The dialog record counts its edit field from 0 while item numbers start at 1, so a dialog with
  // no current field, where the record holds -1, gives 0.
  static int16_t EditField(WindowPtr w) { return int16_t(reinterpret_cast<DialogPeek>(w)->editField + 1); }

  ToolkitHooks savedToolkit_;
  WindowTableHooks savedTable_;
  EventPendingHooks savedEvents_;
};

TEST_F(DialogEventsTest, TypingAnExpressionAndReturnEvaluatesIt) {
  ASSERT_NE(OpenFields(kDialog, kTKNumericEditText), nullptr);
  SetField(kDialog, 3, "", 0, 0);
  // The "+" follows a single operand, so there is nothing to work out yet and the three characters
  // stay as typed. The "*" below finds a complete 2+3, turns it into 5 and is then typed after it.
  for (char c : std::string("2+3")) Key(uint8_t(c));
  EXPECT_EQ(Text(kDialog, 3), "2+3");
  Key('*');
  EXPECT_EQ(Text(kDialog, 3), "5*");
  Key('4');
  // Drops the hits and notices of the typed characters, so that the log compared below belongs to
  // the Return alone.
  gSeen.clear();
  Key('\r');
  EXPECT_EQ(Text(kDialog, 3), "20");
  EXPECT_EQ(Value(kDialog, 3), 20);
  // The Return is not typed: it is handed on once and goes on to the key commands.
  EXPECT_EQ(gSeen, (std::vector<std::string>{"notice 20.3", "passed 13"}));
}

struct KeyCase {
  const char* text;
  int16_t from, to;  // the selection before the key
  intptr_t key;
  EventModifiers modifiers;
  uint8_t format;
  const char* after;
  double value;  // NAN: the record is not looked at
  // The expected log. A bare "passed" stands for the row's own key and is completed in the loop,
  // which lets the function keys share one list.
  std::vector<std::string> seen;
};

TEST_F(DialogEventsTest, CalculatorKeysOfANumericItem) {
  // An ordinary key reports the field's hit and then its notice, and the key commands do not hear
  // of it. A function key reports in the opposite order and is also passed on.
  const std::vector<std::string> typed = {"hit 20.3", "notice 20.3"};
  const std::vector<std::string> function = {"notice 20.3", "hit 20.3", "passed"};
  const KeyCase cases[] = {
      {"2+3", 3, 3, '*', 0, kFormat5, "5*", 5, typed},
      {"2+3", 3, 3, '+', 0, kFormat5, "5+", 5, typed},
      {"8/2", 3, 3, '/', 0, kFormat5, "4/", 4, typed},
      {"7", 1, 1, '-', 0, kFormat5, "7-", 7, typed},
      {"", 0, 0, '-', 0, kFormat5, "-", NAN, typed},  // a sign
      {"5*", 2, 2, '-', 0, kFormat5, "5*-", NAN, typed},
      {"2", 1, 1, ',', 0, kFormat5, "2.", NAN, typed},
      {"9", 0, 1, '3', 0, kFormat5, "3", NAN, typed},
      {"12", 2, 2, ':', 0, kFormat5, "12:", NAN, typed},
      {"5", 1, 1, '\b', 0, kFormat5, "", NAN, typed},
      {"", 0, 0, 'p', 0, kFormat5, "p", NAN, typed},
      {"5*4", 3, 3, 3, 0, kFormat5, "20", 20, {"notice 20.3", "passed 3"}},
      {"5*4", 3, 3, ' ', 0, kFormat5, "20", 20, {"notice 20.3", "passed 32"}},
      {"5*4", 3, 3, '=', 0, kFormat5, "20", 20, {"notice 20.3", "passed 61"}},
      {"12:30", 5, 5, '\r', 0, kFormat5, "12.5", 12.5, {"notice 20.3", "passed 13"}},
      {"p/2", 3, 3, '\r', 0, kFormat4, "1.5708", 1.5708, {"notice 20.3", "passed 13"}},
      {"1", 1, 1, 'A', 0, kFormat5, "45", 45, function},
      {"60", 2, 2, 'c', 0, kFormat5, "0.5", 0.5, function},
      {"30", 2, 2, 'S', 0, kFormat5, "0.5", 0.5, function},
      {"45", 2, 2, 't', 0, kFormat5, "1", 1, function},
      {"16", 2, 2, 'R', 0, kFormat5, "4", 4, function},
      {"-4", 2, 2, 'r', 0, kFormat5, "-4", -4, function},  // a negative value stays
      {"25.4", 4, 4, 'I', 0, kFormat5, "1", 1, function},
      {"2", 1, 1, 'm', 0, kFormat5, "50.8", 50.8, function},
      {"5", 1, 1, 'b', 0, kFormat5, "5", NAN, {"beep", "passed 98"}},
      {"5", 1, 1, 'q', cmdKey, kFormat5, "5", NAN, {"passed 113"}},
      {"5", 1, 1, 0, 0, kFormat5, "5", NAN, {"passed 0"}},
  };
  for (const KeyCase& c : cases) {
    // A new dialog for each row keeps the record value, selection and focus of one row from
    // reaching the next. It is closed at the end of the pass, so the number is free again.
    ASSERT_NE(OpenFields(kDialog, kTKNumericEditText, kTKNumericEditText, c.format), nullptr);
    SetField(kDialog, 3, c.text, c.from, c.to);
    gSeen.clear();
    const int32_t beeps = GetSysBeepCount();
    Key(c.key, c.modifiers);
    // The beep is found by comparing counts, not logged as it sounds, and is put at the front by
    // convention. The row therefore shows that it beeped, not when.
    if (GetSysBeepCount() != beeps) gSeen.insert(gSeen.begin(), "beep");
    std::vector<std::string> expected = c.seen;
    // A function key's passed-on character is its own.
    for (std::string& s : expected)
      if (s == "passed") s = "passed " + std::to_string(int(c.key));
    EXPECT_EQ(Text(kDialog, 3), c.after) << c.text << " + " << int(c.key);
    // NAN marks rows without a value to compare, and it has to be tested for with isnan because it
    // compares unequal even to itself. The tolerance absorbs the rounding of the trigonometric
    // results.
    if (!std::isnan(c.value)) EXPECT_NEAR(Value(kDialog, 3), c.value, 1e-9) << c.text << " + " << int(c.key);
    EXPECT_EQ(gSeen, expected) << c.text << " + " << int(c.key);
    CloseWindowSlot(kDialog);
  }
}

struct FilterCase {
  // The number matters as well as the kind of field: a plain field passes Return on in window 20
  // but not in 96, and a space is typed in 20 but passed on in 11.
  int16_t window;
  int32_t kind;  // of the current edit item 3
  bool readOnly;
  intptr_t key;
  EventModifiers modifiers;
  int typed;  // 1 typed, 0 not; -1: the dialog manager has it (its Return presses the default)
  int passedAs;  // the character DoKeyDown receives; -1: it receives nothing
};

TEST_F(DialogEventsTest, TheKeyFilterTypesOrPassesOn) {
  constexpr int32_t kText = kTKEditText, kMulti = kTKMultiLineEditText, kNum = kTKNumericEditText;
  const FilterCase cases[] = {
      {kDialog, kText, false, 'a', 0, true, -1},
      {kDialog, kText, false, '1', 0, true, -1},
      {kDialog, kText, false, '1', cmdKey, false, '1'},  // command-digits are the key commands'
      {kDialog, kText, false, '.', cmdKey, false, '.'},
      {kDialog, kText, false, '\r', 0, false, 13},
      {kDialog, kText, false, 3, 0, false, 13},  // Enter arrives as Return
      {kDialog, kMulti, false, '\r', 0, -1, -1},
      {96, kText, false, '\r', 0, -1, -1},
      {kDialog, kText, false, 27, 0, false, 27},
      {kDialog, kText, false, 202, 0, false, 202},
      {kDialog, kText, false, ' ', 0, true, -1},
      {11, kText, false, ' ', 0, false, 32},
      {kDialog, kText, false, 127, 0, false, 127},
      {kDialog, kText, false, '\t', 0, true, -1},  // no order of its own: the next field
      {kDialog, kText, true, 'a', 0, false, 'a'},  // a read-only field is passed by
      {kDialog, kTKDisplayOnlyText, false, 'a', 0, false, 'a'},
      {kDialog, kNum, false, '7', 0, true, -1},
      {kDialog, kNum, false, 'k', 0, false, 'k'},
      {kDialog, kText, false, 0x7B1C, cmdKey, false, 0x1C},  // command-arrows turn to the view
      {kDialog, kText, false, 0, 0, false, 0},
  };
  for (const FilterCase& c : cases) {
    WindowPtr w = OpenFields(c.window, c.kind);
    ASSERT_NE(w, nullptr);
    SetField(c.window, 3, "", 0, 0);
    // Set after the field was made current, so the row tests a current field that has become
    // read-only, not one that could never be selected.
    if (c.readOnly) ZMKXSetDialogItemReadOnlyFlag(w, 3, true);
    const std::string before = Text(c.window, 3);
    const int16_t field = EditField(w);
    gSeen.clear();
    Key(c.key, c.modifiers);
    // A key counts as typed if it changed the text or moved to another field. The second half is
    // for Tab, which leaves the text alone and moves from item 3 to item 4.
    const bool typed = Text(c.window, 3) != before || EditField(w) != field;
    const std::string label = std::to_string(c.window) + " kind " + std::to_string(c.kind) + " key " +
                              std::to_string(int(c.key));
    if (c.typed >= 0) EXPECT_EQ(typed, c.typed == 1) << label;
    const std::string passed = c.passedAs < 0 ? "" : "passed " + std::to_string(c.passedAs);
    bool sawPassed = false;
    // Looks for anything passed on, whatever the character. A row expecting nothing must fail on
    // any such entry, while the other rows look for one exact entry.
    for (const std::string& s : gSeen) sawPassed = sawPassed || s.rfind("passed", 0) == 0;
    if (c.passedAs < 0) EXPECT_FALSE(sawPassed) << label;
    else EXPECT_NE(std::find(gSeen.begin(), gSeen.end(), passed), gSeen.end()) << label;
    CloseWindowSlot(c.window);
    // Handlers are registered by window number and the rows use several windows, so the recording
    // ones are taken off with the window they were opened for.
    UnregisterWindowItemHandler(c.window);
    RegisterDialogItemHitHandler(c.window, nullptr);
  }
}

// The key rows: 8 before the key is handled and 9 after it, typed into a field or passed on as
// a command key, each with the window, the modifier word and the key record (character, 3 for a
// press and 5 for a repeat).
int32_t KeyRow(int32_t row, int32_t window, int32_t modifiers, void* data) {
  const auto* k = static_cast<const EventKindKey*>(data);
  // The entry reads row, window, modifiers, character, kind: "8 20 1 97 3" is row 8 for window 20,
  // no modifier, the letter a, a first press.
  Note(std::to_string(row) + " " + std::to_string(window) + " " + std::to_string(modifiers) + " " +
       std::to_string(k->character) + " " + std::to_string(k->kind));
  return 0;
}
// A callback is not told which row it was called for, so each row has its own thin function that
// adds the number.
int32_t KeyRow8(int32_t w, int32_t m, void* d, void*) { return KeyRow(8, w, m, d); }
int32_t KeyRow9(int32_t w, int32_t m, void* d, void*) { return KeyRow(9, w, m, d); }

TEST_F(DialogEventsTest, AKeyRaisesRowEightBeforeAndRowNineAfterItsHandling) {
  ClearCallbackLists();
  ASSERT_EQ(qv_SetEventCallBack(8, KeyRow8), 0);
  ASSERT_EQ(qv_SetEventCallBack(9, KeyRow9), 0);
  WindowPtr w = OpenFields(kDialog, kTKEditText);
  ASSERT_NE(w, nullptr);
  SetField(kDialog, 3, "", 0, 0);
  struct Case {
    int16_t what;
    char key;
    EventModifiers modifiers;
    std::vector<std::string> seen;
  };
  // The modifier word has 1 as its base: Shift adds 16 and makes 17, Command adds 8 and makes 9.
  // Both rows must report the same word, character and kind for one key.
  const Case cases[] = {
      // Typed into the field: the field's hit and notice come between the rows.
      {keyDown, 'a', 0, {"8 20 1 97 3", "hit 20.3", "notice 20.3", "9 20 1 97 3"}},
      {autoKey, 'b', shiftKey, {"8 20 17 98 5", "hit 20.3", "notice 20.3", "9 20 17 98 5"}},
      // A command key is passed on to the key commands, and row 9 still follows.
      {keyDown, '1', cmdKey, {"8 20 9 49 3", "passed 49", "9 20 9 49 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.key));
    gSeen.clear();
    EventRecord e{};
    e.what = c.what;
    e.message = uint8_t(c.key);
    e.modifiers = c.modifiers;
    DispatchEvent(&e);
    EXPECT_EQ(gSeen, c.seen);
  }
  // The field is not emptied between the cases, so it collects both typed letters; the command-1
  // has left no trace in it.
  EXPECT_EQ(Text(kDialog, 3), "ab");
  // The fixture does not clear the callback lists, so without this the two recorders would still
  // be registered when later tests send keys.
  ClearCallbackLists();
}

// What the window's key handler returns next: -1 lets the key go on to the fields, 0 skips the
// fields and passes it to the key commands, 1 ends its handling. It is a global because the
// handler captures nothing.
int gWindowKeyAnswer = -1;

TEST_F(DialogEventsTest, AWindowsOwnKeyHandlerDecidesBeforeItsFields) {
  WindowPtr w = OpenFields(kDialog, kTKEditText);
  ASSERT_NE(w, nullptr);
  RegisterDialogKeyHandler(kDialog, [](EventRecord* e, int16_t, bool command, bool control) {
    Note("own " + std::to_string(int(uint8_t(e->message & charCodeMask))) + (command ? " command" : "") +
         (control ? " control" : ""));
    return gWindowKeyAnswer;
  });
  const struct {
    int answer;
    EventModifiers modifiers;
    const char* text;
    std::vector<std::string> seen;
  } cases[] = {
      {-1, 0, "a", {"own 97", "hit 20.3", "notice 20.3"}},  // noted, then typed
      {0, 0, "", {"own 97", "passed 97"}},
      {1, controlKey, "", {"own 97 control"}},  // consumed
  };
  for (const auto& c : cases) {
    SetField(kDialog, 3, "", 0, 0);
    gWindowKeyAnswer = c.answer;
    gSeen.clear();
    Key('a', c.modifiers);
    EXPECT_EQ(Text(kDialog, 3), c.text) << c.answer;
    EXPECT_EQ(gSeen, c.seen) << c.answer;
  }
  // Key handlers are not among those the fixture clears by name, so the test removes its own.
  ClearDialogKeyHandlers();
}

TEST_F(DialogEventsTest, KeysForADialogOutsideTheTableAreTypedIntoIt) {
  DitlRecord ditl;
  ditl.items = {TestItem(editText, Rect{10, 10, 26, 90}, "")};
  const std::vector<uint8_t> bytes = EncodeDitl(ditl);
  Handle h = nullptr;
  ASSERT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
  const Rect bounds{100, 100, 200, 200};
  WindowPtr loose = NewDialog(nullptr, &bounds, reinterpret_cast<ConstStr255Param>("\x01w"), true, documentProc,
                              kFirstWindowOfClass(), true, 0, h);
  ASSERT_NE(loose, nullptr);
  SelectWindow(loose);
  SelectDialogItemText(loose, 1, 0, 0);
  // The dialog has no slot and no item records, so its field is plain text: the "*" is simply
  // typed and nothing is evaluated. The zero character and the Return are not typed but passed on,
  // which leaves "4*".
  for (intptr_t key : {intptr_t('4'), intptr_t('*'), intptr_t(0), intptr_t('\r')}) Key(key);
  int16_t type = 0;
  Handle text = nullptr;
  Rect box{};
  GetDialogItem(loose, 1, &type, &text, &box);
  Str255 shown{};
  GetDialogItemText(text, shown);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(shown + 1), shown[0]), "4*");
  EXPECT_EQ(gSeen, (std::vector<std::string>{"passed 0", "passed 13"}));
  // TearDown walks the window table and would not find this dialog. Disposing of it also releases
  // the item list handed to NewDialog.
  DisposeDialog(loose);
}

// ---- The focus and refused clicks --------------------------------------------------------------

TEST_F(DialogEventsTest, ABadValueKeepsTheFocusAcrossTwoWindows) {
  WindowPtr a = OpenFields(kDialog, kTKNumericEditText);
  // Placed to the right of the first dialog, from 450 where that one ends at 400, so the two do
  // not overlap.
  WindowPtr b = OpenFields(kOther, kTKNumericEditText, kTKNumericEditText, kFormat5, Rect{100, 450, 300, 750});
  ASSERT_TRUE(a && b);
  SetField(kDialog, 3, "2", 0, 1);
  SetField(kOther, 3, "3", 0, 1);
  // Out of the prompt window's record the first hit takes the focus.
  EXPECT_TRUE(AcceptEditItemChange(kDialog, 3));
  int16_t fw = 0, fi = 0;
  GetEditFocusRecord(&fw, &fi);
  EXPECT_EQ(fw, kDialog);
  EXPECT_EQ(fi, 3);
  // A bad value (check code 4: at least 0) in the recorded field keeps it.
  TKSetItemText(kDialog, 3, "-2");
  gSeen.clear();
  // The request concerns another window, yet it is the recorded field, item 3 of window 20, that
  // is checked. Its -2 is refused, so the record stays where it was.
  EXPECT_FALSE(AcceptEditItemChange(kOther, 4));
  EXPECT_EQ(gSeen, std::vector<std::string>{"rejected"});
  GetEditFocusRecord(&fw, &fi);
  EXPECT_EQ(fw, kDialog);
  // Its own current item is the way to put it right.
  EXPECT_TRUE(AcceptEditItemChange(kDialog, 3));
  TKSetItemText(kDialog, 3, "2");
  // Makes item 4 the current field of the second dialog before the change is asked for. With the
  // first field mended to "2", the record can now move to it.
  SelectDialogItemText(b, 4, 0, 0);
  EXPECT_TRUE(AcceptEditItemChange(kOther, 4));
  GetEditFocusRecord(&fw, &fi);
  EXPECT_EQ(fw, kOther);
  EXPECT_EQ(fi, 4);
  // A record whose window went validates nothing.
  CloseWindowSlot(kOther);
  // The record still names the closed window 21 at this point. The change is accepted without a
  // check, and the record moves back to window 20.
  EXPECT_TRUE(AcceptEditItemChange(kDialog, 4));
  GetEditFocusRecord(&fw, &fi);
  EXPECT_EQ(fw, kDialog);
}

TEST_F(DialogEventsTest, AClickIsSwallowedWhileTheCurrentFieldIsBadButInThePromptAndPickingWindows) {
  // The same bad entry swallows the click in window 20 but not in 11 or 15, and the good entry in
  // window 20 shows that the click itself lands on the button.
  const struct {
    int16_t window;
    const char* text;
    bool swallowed;
  } cases[] = {{kDialog, "-2", true}, {kDialog, "2", false}, {11, "-2", false}, {15, "-2", false}};
  for (const auto& c : cases) {
    WindowPtr w = OpenFields(c.window, kTKNumericEditText);
    ASSERT_NE(w, nullptr);
    ResetEditFocusRecord();
    SetField(c.window, 3, c.text, 0, 0);
    gSeen.clear();
    clicktest::ClickAt(WindowLocalToGlobal(w, Point{170, 230}));  // OK
    const std::string hit = "hit " + std::to_string(c.window) + ".1";
    const bool sawHit = std::find(gSeen.begin(), gSeen.end(), hit) != gSeen.end();
    EXPECT_EQ(sawHit, !c.swallowed) << c.window << " " << c.text;
    // Holds in all the rows: a click on the button leaves the current field alone, whether it was
    // swallowed or not.
    EXPECT_EQ(EditField(w), 3) << c.window;
    CloseWindowSlot(c.window);
  }
}

// A click in a slot's second window (a prompt palette) is refused like any other while the
// front window's current field holds an entry its check refuses; with a good entry it reaches
// the second-window route.
TEST_F(DialogEventsTest, AClickInASlotsSecondWindowIsRefusedWhileTheFrontFieldIsBad) {
  // Lies below the dialog, which ends at v 300, so the click at v 340, h 200 can fall in this
  // window alone.
  const Rect r{320, 100, 360, 400};
  WindowPtr second = NewCWindow(nullptr, &r, reinterpret_cast<ConstStr255Param>("\x01p"), true, documentProc,
                                kFirstWindowOfClass(), false, 0);
  ASSERT_NE(second, nullptr);
  WindowPtr w = OpenFields(kDialog, kTKNumericEditText);
  ASSERT_NE(w, nullptr);
  // Slot 13 gets a second window and no main one. That is enough for the click to be traced back
  // to the slot number that the route below reports.
  WindowSlotOf(13)->secondWindow = second;
  EventPendingHooks events = GetEventPendingHooks();
  events.secondWindowEvent = [](EventRecord*, int16_t slot) {
    Note("routed " + std::to_string(slot));
    return true;
  };
  SetEventPendingHooks(events);
  const struct {
    const char* text;
    std::vector<std::string> seen;
  } cases[] = {{"-2", {"rejected"}}, {"2", {"routed 13"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SelectWindow(w);
    ResetEditFocusRecord();
    SetField(kDialog, 3, c.text, 0, 0);
    gSeen.clear();
    EventRecord e{};
    e.what = mouseDown;
    e.where = Point{340, 200};
    DispatchEvent(&e);
    EXPECT_EQ(gSeen, c.seen);
    EXPECT_EQ(EditField(w), 3);
  }
  // The slot must let go of the window before it is disposed of, or it would keep a pointer to a
  // window that no longer exists.
  WindowSlotOf(13)->secondWindow = nullptr;
  DisposeWindow(second);
}

// ---- Item hits ---------------------------------------------------------------------------------

class HitDialog : public CDlog {
 public:
  explicit HitDialog(int16_t dlogId) : CDlog(dlogId, kOther, false) {}
  // Logs under a word of its own, so the test can tell the object's answer from that of a handler
  // registered for the same window.
  void ItemHit(int16_t item, EventRecord&) override { Note("object " + std::to_string(item)); }
};

TEST_F(DialogEventsTest, AnItemHitReachesTheObjectFirstThenTheWindowsHandler) {
  RegisterDialogItemHitHandler(kDialog, [](EventRecord*, int16_t w, int16_t item) {
    Note("handler " + std::to_string(w) + "." + std::to_string(item));
  });
  EventRecord e{};
  // Items count from 1, so 0 and negative numbers name no item and must not reach the handler.
  for (int16_t item : {int16_t(0), int16_t(-1)}) DoDialogItemHit(&e, kDialog, item);
  EXPECT_TRUE(gSeen.empty());
  DoDialogItemHit(&e, kDialog, 2);
  // The event is optional: a hit without one still reaches the handler.
  DoDialogItemHit(nullptr, kDialog, 5);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"handler 20.2", "handler 20.5"}));
  gSeen.clear();
  // A window without either, and a number outside the table, do nothing.
  DoDialogItemHit(&e, 30, 1);
  DoDialogItemHit(&e, kNoWindow, 1);
  DoDialogItemHit(&e, -3, 1);
  EXPECT_TRUE(gSeen.empty());

  // A dialog object takes the hit before the window's handler.
  DitlRecord ditl;
  ditl.items.push_back({0, {160, 200, 180, 260}, uint8_t(ctrlItem + btnCtrl), "OK"});
  ScratchResFile res;
  ASSERT_GT(res.Ref(), 0);
  AddDialog(res, 830, "Hits", ditl);
  // Not deleted here. The object belongs to window number 21, and TearDown finds it in the table
  // and deletes it.
  auto* object = new HitDialog(830);
  ASSERT_TRUE(object->HasWindow());
  // Registered to show that it stays silent: the log below holds the object's entry and no
  // "table".
  RegisterDialogItemHitHandler(kOther, [](EventRecord*, int16_t, int16_t) { Note("table"); });
  DoDialogItemHit(&e, kOther, 1);
  EXPECT_EQ(gSeen, std::vector<std::string>{"object 1"});
}

TEST_F(DialogEventsTest, TheShellsWindowsWithoutAnObjectHaveTheirHandlers) {
  // The test registers none of these. SetUp clears the hit handlers and then wires the program, so
  // those found here come from the wiring.
  for (int16_t n : {3, 4, 5, 16, 17, 43, 44, 51, 67, 83, 88, 95, 104, 122}) EXPECT_TRUE(HasDialogItemHitHandler(n)) << n;
  for (int16_t n : {0, 6, 30, 200}) EXPECT_FALSE(HasDialogItemHitHandler(n)) << n;
  // A click on a check box of the defaults-only window 104 flips it through its handler.
  std::vector<DitlItem> items(6, TestItem(userItem));
  // Index 4 is item 5, the number used for the check box below. The other five entries are user
  // items that just fill up the list.
  items[4] = TestItem(uint8_t(ctrlItem + chkCtrl), Rect{10, 10, 26, 120}, "switch");
  WindowPtr w = OpenTestDialog(104, items);
  ASSERT_NE(w, nullptr);
  TKInitCheck(true, 0, 104, 5, 0);
  SelectWindow(w);
  clicktest::ClickAt(WindowLocalToGlobal(w, Point{18, 20}));
  EXPECT_EQ(TKGetItemValue(104, 5), 1);
  clicktest::ClickAt(WindowLocalToGlobal(w, Point{18, 20}));
  EXPECT_EQ(TKGetItemValue(104, 5), 0);
}

TEST_F(DialogEventsTest, AFieldOfThreeHundredCharactersIsReadWithinItsRecord) {
  ASSERT_NE(OpenFields(kDialog, kTKNumericEditText), nullptr);
  TKItemRec(kDialog, 4)->data.numeric.value = 7;
  std::vector<uint8_t> neighbour(sizeof(DlogItemRec));
  std::memcpy(neighbour.data(), TKItemRec(kDialog, 4), neighbour.size());
  // 254 ones and the "+" make exactly 255 characters; the 45 twos lie beyond what is read. The
  // expression is thus left without its second operand and the value is the 254 ones, about
  // 1.1e253.
  TKSetItemText(kDialog, 3, (std::string(254, '1') + "+" + std::string(45, '2')).c_str());
  EXPECT_FALSE(EvaluateItemExpression(kDialog, 3));  // the first 255 characters end after "+"
  EXPECT_GT(Value(kDialog, 3), 1e250);
  double value = 0;
  // Unlike the evaluation above, this returns true as soon as the text holds a number, complete
  // expression or not. For "x" at the end of the test it returns false.
  EXPECT_TRUE(ReadCalcItemText(kDialog, 3, &value));
  // The record of item 4 was copied beforehand with a value of 7 in it. An unchanged copy shows
  // that reading the overlong text of item 3 did not write into it.
  EXPECT_EQ(std::memcmp(neighbour.data(), TKItemRec(kDialog, 4), neighbour.size()), 0);
  // An expression ending after its operator or its ":" reads the number before it.
  for (const char* text : {"4*", "4:"}) {
    TKSetItemText(kDialog, 3, text);
    EXPECT_FALSE(EvaluateItemExpression(kDialog, 3)) << text;
    EXPECT_EQ(Value(kDialog, 3), 4) << text;
  }
  // A text with no number keeps the record's value.
  TKSetItemText(kDialog, 3, "x");
  EXPECT_FALSE(EvaluateItemExpression(kDialog, 3));
  EXPECT_EQ(Value(kDialog, 3), 4);
  EXPECT_FALSE(ReadCalcItemText(kDialog, 3, &value));
}

// ---- Updates -----------------------------------------------------------------------------------

class ExtrasDialog : public CDlog {
 public:
  explicit ExtrasDialog(int16_t dlogId) : CDlog(dlogId, kOther, false) {}
  // Called with 1 before the dialog is drawn and with 0 afterwards; logging the argument lets the
  // test see that the calls come as a pair around the drawing.
  void Slot23(int value) override { Note("slot23 " + std::to_string(value)); }
  void Update() override { Note("update"); }
};

Rect gClipBox{};
bool gPortWasDialog = false;

void RecordExtras(int16_t window, bool before) {
  Note(std::string(before ? "before " : "after ") + std::to_string(window));
  // The port and clip are taken in the pass before the items, so the globals describe the state
  // the items are about to be drawn in, and the pass after them cannot overwrite it.
  if (!before) return;
  GrafPtr port = nullptr;
  GetPort(&port);
  gPortWasDialog = port == GetWindowOfNumber(window);
  // GetClip copies the clip into a region the caller provides, so one is made for it and released
  // once its bounding box is read.
  RgnHandle clip = NewRgn();
  GetClip(clip);
  gClipBox = (**clip).rgnBBox;
  DisposeRgn(clip);
}

TEST_F(DialogEventsTest, AnUpdateDrawsTheExtrasAroundTheItemsClippedToWhatItRedraws) {
  DitlRecord ditl;
  ditl.items.push_back({0, {160, 200, 180, 260}, uint8_t(ctrlItem + btnCtrl), "OK"});
  ditl.items.push_back({0, {10, 10, 40, 40}, userItem, ""});
  ScratchResFile res;
  ASSERT_GT(res.Ref(), 0);
  AddDialog(res, 831, "Extras", ditl);
  auto* object = new ExtrasDialog(831);
  ASSERT_TRUE(object->HasWindow());
  WindowPtr w = object->GetWindow();
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(w, 2, &type, &h, &box);
  // The handle of a user item is really the address of its drawing procedure. The plus sign turns
  // the lambda into a plain function pointer that can be cast to it.
  SetDialogItem(w, 2, userItem, reinterpret_cast<Handle>(+[](DialogPtr, int16_t) { Note("items"); }), &box);
  RegisterWindowExtras(kOther, RecordExtras);
  RegisterWindowExtras(kDialog, RecordExtras);  // another window's extras are not drawn
  SelectWindow(w);
  EventRecord pending;
  // Takes the update and activate events caused by opening the dialog, so the next update event is
  // the one for the area invalidated below. The limit of 64 ends the loop if events keep coming.
  for (int i = 0; i < 64 && GetNextEvent(updateMask | activMask, &pending); ++i) DispatchEvent(&pending);
  gSeen.clear();

  // Overlaps the user item, which covers 10 to 40 both ways, so its procedure has to run; the
  // button lies outside. The recorded clip must come out as exactly this rectangle.
  const Rect part{20, 30, 50, 90};
  InvalWindowRect(w, &part);
  ASSERT_TRUE(GetNextEvent(updateMask, &pending));
  GrafPtr before = nullptr;
  // Drawing switches to the dialog's port, so the port in use before is noted to check that the
  // update puts it back.
  GetPort(&before);
  DispatchEvent(&pending);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"slot23 1", "before 21", "items", "slot23 0", "after 21", "update"}));
  EXPECT_TRUE(gPortWasDialog);
  EXPECT_EQ(gClipBox.top, part.top);
  EXPECT_EQ(gClipBox.left, part.left);
  EXPECT_EQ(gClipBox.bottom, part.bottom);
  EXPECT_EQ(gClipBox.right, part.right);
  GrafPtr after = nullptr;
  GetPort(&after);
  EXPECT_EQ(after, before);
  EXPECT_FALSE(GetNextEvent(updateMask, &pending));  // the update is over

  // Just after a resume the whole dialog is drawn; the active list window's frame follows an
  // update of it.
  const int16_t savedFront = gFrontWorkWindow;
  gFrontWorkWindow = kOther;
  SetFrontWindowSlot(kOther);
  SetAppResumed(true);
  InvalWindowRect(w, &part);
  ASSERT_TRUE(GetNextEvent(updateMask, &pending));
  DispatchEvent(&pending);
  // The flag is shared by the whole program and widens the drawing to the full dialog, so it is
  // switched off as soon as the one update it was meant for is done.
  SetAppResumed(false);
  gFrontWorkWindow = savedFront;
  EXPECT_EQ(gClipBox.top, w->portRect.top);
  EXPECT_EQ(gClipBox.right, w->portRect.right);
  EXPECT_EQ(gClipBox.bottom, w->portRect.bottom);
  EXPECT_EQ(GetFramedFrontSlot(), kOther);
  // The extras are held by window number and the fixture does not remove them, so they would be
  // drawn again for windows 20 and 21 in later tests.
  ClearWindowExtras();
}

TEST_F(DialogEventsTest, AnUpdateOfADialogOutsideTheTableIsConsumed) {
  std::vector<DitlItem> items = {TestItem(statText, Rect{10, 10, 26, 90}, "t")};
  DitlRecord ditl;
  ditl.items = items;
  const std::vector<uint8_t> bytes = EncodeDitl(ditl);
  Handle h = nullptr;
  ASSERT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
  const Rect bounds{100, 100, 200, 200};
  WindowPtr loose = NewDialog(nullptr, &bounds, reinterpret_cast<ConstStr255Param>("\x01w"), true, documentProc,
                              kFirstWindowOfClass(), true, 0, h);
  ASSERT_NE(loose, nullptr);
  EventRecord e{};
  e.what = updateEvt;
  // An update event carries its window in the message. The event is built by hand, so the handler
  // is tested without the queue.
  e.message = reinterpret_cast<intptr_t>(loose);
  EXPECT_TRUE(HandleDialogEvent(&e));
  RgnHandle rgn = NewRgn();
  GetWindowUpdateRgn(loose, rgn);
  // The update region has to be empty afterwards: as long as a window has one, the event manager
  // goes on reporting an update for it.
  EXPECT_TRUE(EmptyRgn(rgn));
  DisposeRgn(rgn);
  DisposeDialog(loose);
}

}  // namespace
