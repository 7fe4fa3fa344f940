// The shell's routing of window events to the window objects of the window table, and the
// window table's closes through the objects: events are dispatched by the event loop's own
// DispatchEvent to dialogs and plain windows made from small test resources.
#include "app/toolkit_wiring.h"

#include "app/event_loop.h"
#include "app/event_pending.h"
#include "app/startup_hooks.h"
#include "app/toolbox_setup.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "app/tests/event_clicks.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/draw/control_def_proc.h"
#include "toolkit/wdef/shaped_window_defs.h"
#include "toolkit/wdef/window_def_procs.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/taborder/tab_order.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The first three are ids of resources that SetUp writes into a scratch file; the last two are
// window numbers, the places in the window table where the probe objects register.
constexpr int16_t kDlog = 820;
constexpr int16_t kWind = 821;
constexpr int16_t kEditDlog = 822;
constexpr int16_t kDialogNumber = 60;
constexpr int16_t kPlainNumber = 61;

// The probes write each call they receive here as text, so one comparison checks which operations
// ran, with what arguments and in what order.
std::vector<std::string> gSeen;
bool gMayClose = true;

void Note(const std::string& s) { gSeen.push_back(s); }

// Stands in for a real dialog and logs what is routed to it. Its destructor logs too, which is how
// a test sees that a close deleted the object. CanClose answers from gMayClose, so a test can
// refuse a close and then allow it.
class ProbeDialog : public CDlog {
 public:
  explicit ProbeDialog(int16_t n = kDialogNumber, int16_t id = kDlog) : CDlog(id, n, false) {}
  ~ProbeDialog() override { Note("destroyed"); }
  void ItemHit(int16_t item, EventRecord&) override { Note("hit " + std::to_string(item)); }
  int16_t StoreItem(int16_t item) override {
    Note("store " + std::to_string(item));
    return 1;
  }
  bool Key(char c, EventRecord&) override {
    Note("key " + std::to_string(int(uint8_t(c))));
    return false;
  }
  int CanClose() override { return gMayClose ? 1 : 0; }
};

// A window with no dialog items: each overridden operation only logs, so nothing is really
// dragged, resized or redrawn when a test calls the routing functions.
class ProbeWindow : public CWind {
 public:
  ProbeWindow() : CWind(kWind, kPlainNumber, false, false) {}
  bool Click(EventRecord&) override {
    Note("click");
    return true;
  }
  bool Key(char c, EventRecord&) override {
    Note("plain key " + std::to_string(int(uint8_t(c))));
    return true;
  }
  void Update() override { Note("update"); }
  void Drag(Point) override { Note("drag"); }
  void Grow(EventRecord&) override { Note("grow"); }
  void Zoom(int16_t part, Point) override { Note("zoom " + std::to_string(part)); }
};

// Builds OK as item 1, Cancel as item 2 and static texts from item 3 on, in rows 18 apart: item 3
// starts at 10 and item 13 at 10 + 18 * 10 = 190. A count below 3 gives just the two buttons.
// Rectangles are top, left, bottom, right, so the tests' Point{170, 230}, vertical first, falls on
// OK and Point{170, 130} on Cancel.
DitlRecord Items(int count) {
  DitlRecord d;
  d.items.push_back({0, {160, 200, 180, 260}, uint8_t(ctrlItem + btnCtrl), "OK"});
  d.items.push_back({0, {160, 100, 180, 160}, uint8_t(ctrlItem + btnCtrl), "Cancel"});
  for (int i = 3; i <= count; ++i)
    d.items.push_back({0, {int16_t(10 + 18 * (i - 3)), 10, int16_t(26 + 18 * (i - 3)), 90}, statText, "t"});
  return d;
}

// Gives each test an empty window table, freshly wired hooks and its own resource file. Windows
// and objects made by a test belong to the window table from then on, and TearDown frees them from
// there, which is why the tests don't delete their probes.
class ToolkitWiringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    FlushEvents(everyEvent, 0);
    ZMKXFlushWinEvents(everyEvent);
    SetMouseState(Point{0, 0}, false);
    ClearWindowTable();
    savedToolkit_ = GetToolkitHooks();
    savedTable_ = GetWindowTableHooks();
    savedEvents_ = GetEventPendingHooks();
    savedHelpers_ = GetWindowHelperHooks();
    // The hooks are emptied before WireToolkit runs, because it keeps the item calls it finds as
    // the fallback for windows without toolkit records.
    SetWindowTableHooks({});
    SetEventPendingHooks({});
    ClearWindowItemHandlers();
    WireToolkit();
    // Cleared for each test, since probes deleted by the previous TearDown have logged
    // "destroyed".
    gSeen.clear();
    gMayClose = true;
    savedToolState_ = gPaletteToolState;
    res_ = std::make_unique<ScratchResFile>();
    file_ = res_->Ref();
    ASSERT_GT(file_, 0);
    DlogRecord d;
    d.bounds = {100, 100, 300, 400};
    d.procID = movableDBoxProc;
    d.visible = true;
    d.itemsID = kDlog;
    d.title = "Dialog";
    Add("DLOG", kDlog, EncodeDlog(d));
    Add("DITL", kDlog, EncodeDitl(Items(13)));
    // A dialog of three edit fields (items 3 to 5) beside OK and Cancel.
    DitlRecord edits = Items(2);
    for (int i = 0; i < 3; ++i)
      edits.items.push_back({0, {int16_t(10 + 24 * i), 10, int16_t(26 + 24 * i), 90}, editText, "1"});
    // The same dialog record is written a second time with only its item list changed, so both
    // dialogs have the same bounds and the button points hold for either.
    d.itemsID = kEditDlog;
    Add("DLOG", kEditDlog, EncodeDlog(d));
    Add("DITL", kEditDlog, EncodeDitl(edits));
    WindRecord w;
    w.bounds = {350, 100, 450, 300};
    w.procID = documentProc;
    w.visible = true;
    w.title = "Plain";
    Add("WIND", kWind, EncodeWind(w));
  }
  void TearDown() override {
    DisposeTabOrder(kDialogNumber);
    SetKeyModifiers(0);
    // The object goes first and the slot is read after it, so the disposal below meets only what
    // the slot still holds, such as a window made without an object. The item records are freed
    // before ClearWindowTable empties the slots.
    for (int16_t n = 0; n < kNoWindow; ++n) {
      if (CWind* object = WindowObjectOf(n)) delete object;
      WindowSlotRec* slot = WindowSlotOf(n);
      if (slot->window) DisposeWindow(slot->window);
      if (slot->itemRecords) DisposeHandle(slot->itemRecords);
    }
    ClearWindowTable();
    ClearWindowItemHandlers();
    ClearLiveWindowFlags();
    SetToolkitHooks(savedToolkit_);
    SetWindowTableHooks(savedTable_);
    SetEventPendingHooks(savedEvents_);
    SetWindowHelperHooks(savedHelpers_);
    gPaletteToolState = savedToolState_;
    InitWindows();
    FlushEvents(everyEvent, 0);
    ZMKXFlushWinEvents(everyEvent);
    res_.reset();
  }
  // The array type admits only a four-letter literal with its closing null; a type of another
  // length does not compile.
  void Add(const char (&type)[5], int16_t id, const std::vector<uint8_t>& bytes) { res_->Add(type, id, bytes); }
  static EventRecord Event(EventKind what, intptr_t message, Point where = {0, 0}) {
    EventRecord e{};
    e.what = what;
    e.message = message;
    e.where = where;
    return e;
  }
  // Dispatches the window events new windows report, then the event.
  static void Dispatch(EventRecord e) {
    EventRecord pending;
    // The probe's Update draws nothing and validates nothing, so the count of 64 keeps an update
    // that is reported again and again from holding the test here.
    for (int i = 0; i < 64 && GetNextEvent(updateMask | activMask, &pending); ++i) DispatchEvent(&pending);
    DispatchEvent(&e);
  }

  ToolkitHooks savedToolkit_;
  WindowTableHooks savedTable_;
  EventPendingHooks savedEvents_;
  WindowHelperHooks savedHelpers_;
  int32_t savedToolState_ = 40;
  std::unique_ptr<ScratchResFile> res_;
  int16_t file_ = -1;
};

TEST_F(ToolkitWiringTest, AClickOnAnItemGoesToItemHitThenToTheStore) {
  // Not deleted by the test: TearDown finds the object through its window number.
  auto* d = new ProbeDialog;
  SelectWindow(d->GetWindow());
  clicktest::ClickAt(WindowLocalToGlobal(d->GetWindow(), Point{170, 130}));  // Cancel
  EXPECT_EQ(gSeen, (std::vector<std::string>{"hit 2", "store 2"}));
  gSeen.clear();
  clicktest::ClickAt(WindowLocalToGlobal(d->GetWindow(), Point{5, 295}));  // no item
  EXPECT_TRUE(gSeen.empty());
}

std::vector<std::pair<int16_t, int16_t>> gHandled;

TEST_F(ToolkitWiringTest, AWindowWithoutAnObjectGoesToItsRegisteredHandler) {
  gHandled.clear();
  WindowItemHandler h;
  h.storeItem = [](int16_t w, int16_t item) { gHandled.emplace_back(w, item); };
  RegisterWindowItemHandler(kDialogNumber, h);
  // Made straight from the resource and put into the slot by hand, so the window has a number but
  // no object, and the click has to go to the handler registered for that number.
  WindowPtr w = GetNewDialog(kDlog, nullptr, kFirstWindowOfClass());
  ASSERT_NE(w, nullptr);
  WindowSlotOf(kDialogNumber)->window = w;
  SelectWindow(w);
  clicktest::ClickAt(WindowLocalToGlobal(w, Point{170, 230}));  // OK
  EXPECT_EQ(gHandled, (std::vector<std::pair<int16_t, int16_t>>{{kDialogNumber, 1}}));
}

TEST_F(ToolkitWiringTest, DefaultKeysPressTheDefaultItemOrGoOnToKey) {
  auto* d = new ProbeDialog;
  SelectWindow(d->GetWindow());
  d->SetDefaultItem(1);
  // Item 1 never set up: disabled, so Return is not a press, and the dialog manager's own
  // default button is not pressed behind the object.
  Dispatch(Event(keyDown, 13));
  EXPECT_EQ(gSeen, (std::vector<std::string>{"key 13"}));
  gSeen.clear();
  // Only the record's enabled flag changes between the two Return keys, so it alone decides
  // between a press of the default item and a plain key. The press logs "hit 1" with no store
  // after it, unlike a click.
  TKItemRec(kDialogNumber, 1)->enabled = 1;
  Dispatch(Event(keyDown, 13));
  EXPECT_EQ(gSeen, (std::vector<std::string>{"hit 1"}));
  gSeen.clear();
  Dispatch(Event(keyDown, 'x'));
  EXPECT_EQ(gSeen, (std::vector<std::string>{"key 120"}));
}

TEST_F(ToolkitWiringTest, APlainWindowsEventsReachItsOperations) {
  auto* w = new ProbeWindow;
  WindowPtr win = w->GetWindow();
  ASSERT_NE(win, nullptr);
  SelectWindow(win);
  EventRecord pending;
  // The update and activate events are used up first, so that the list compared below holds only
  // the operations called from here on.
  for (int i = 0; i < 64 && GetNextEvent(updateMask | activMask, &pending); ++i) DispatchEvent(&pending);
  EXPECT_EQ(LastActivatedWindow(), kPlainNumber);
  ASSERT_FALSE(gSeen.empty());
  EXPECT_EQ(gSeen.back(), "update");  // the new window's update
  gSeen.clear();
  EventRecord click = Event(mouseDown, 0, WindowLocalToGlobal(win, Point{50, 50}));
  // The routing functions are called directly with points that suit them: inside the content, in
  // the title bar above it (vertical -5) and near the bottom right corner of the 100 by 200
  // content. The key alone goes through the dispatcher.
  DoContentClick(&click, kPlainNumber);
  DoDragWindow(win, kPlainNumber, WindowLocalToGlobal(win, Point{-5, 50}));
  DoGrowWindow(win, kPlainNumber, WindowLocalToGlobal(win, Point{95, 195}));
  ZoomRegistryWindow(kPlainNumber, WindowLocalToGlobal(win, Point{-5, 190}), inZoomOut);
  Dispatch(Event(keyDown, 'k'));
  EXPECT_EQ(gSeen, (std::vector<std::string>{"click", "drag", "grow", "zoom 8", "plain key 107"}));
  gSeen.clear();
  // A window without an object reaches none of them.
  EventRecord other = Event(mouseDown, 0, Point{1, 1});
  // Window 70 has no object, and the drag has no window pointer either; both calls must return
  // without reaching a probe.
  DoContentClick(&other, 70);
  DoDragWindow(nullptr, 70, Point{1, 1});
  EXPECT_TRUE(gSeen.empty());
}

TEST_F(ToolkitWiringTest, TheWindowCloserAsksCanCloseAndDeletesTheObject) {
  auto* d = new ProbeDialog;
  WindowPtr w = d->GetWindow();
  gMayClose = false;
  // A refused close leaves the window, the slot and the object as they were, so the same number
  // can be closed again below.
  CloseWindowByNumber(kDialogNumber);
  EXPECT_EQ(GetWindowOfNumber(kDialogNumber), w);
  EXPECT_EQ(WindowObjectOf(kDialogNumber), d);
  EXPECT_TRUE(gSeen.empty());
  gMayClose = true;
  // This deletes the object, so d and w must not be dereferenced after it; the last check only
  // looks up the pointer's value among the valid windows.
  CloseWindowByNumber(kDialogNumber);
  EXPECT_EQ(gSeen, std::vector<std::string>{"destroyed"});
  EXPECT_EQ(GetWindowOfNumber(kDialogNumber), nullptr);
  EXPECT_EQ(WindowSlotOf(kDialogNumber)->ownerObject, nullptr);
  EXPECT_FALSE(GetLiveWindowFlag(kDialogNumber));
  EXPECT_FALSE(IsValidWindowPtr(w));

  // A plain window without an object is closed and its slot emptied.
  const Rect r{10, 10, 50, 50};
  WindowPtr plain = NewCWindow(nullptr, &r, nullptr, true, documentProc, kFirstWindowOfClass(), false, 0);
  WindowSlotOf(62)->window = plain;
  CloseWindowByNumber(62);
  EXPECT_EQ(GetWindowOfNumber(62), nullptr);
  EXPECT_FALSE(IsValidWindowPtr(plain));
}

TEST_F(ToolkitWiringTest, TheTablesItemCallsUseTheToolkitsRecords) {
  static std::vector<int> prevAsked;
  prevAsked.clear();
  // What was there before answers for windows without toolkit records.
  WindowTableHooks table = GetWindowTableHooks();
  SetWindowTableHooks({});
  WindowTableHooks before;
  before.itemOn = [](int16_t w, int16_t item) {
    prevAsked.push_back(w * 100 + item);
    return true;
  };
  // WireToolkit runs a second time so that it takes up this itemOn as its fallback. The fallback
  // logs window * 100 + item, so window 90 with item 3 appears as 9003.
  SetWindowTableHooks(before);
  WireToolkit();
  auto* d = new ProbeDialog;
  DlogItemRec* r = TKItemRec(kDialogNumber, 5);
  // The item is static text in the dialog's resource; the toolkit record's kind is what makes it a
  // check box for the hooks.
  r->kind = kTKCheck;
  r->data.check.value = 1;
  const WindowTableHooks& hooks = GetWindowTableHooks();
  EXPECT_TRUE(hooks.itemOn(kDialogNumber, 5));
  hooks.toggleItem(kDialogNumber, 5, false);
  EXPECT_EQ(TKItemRec(kDialogNumber, 5)->data.check.value, 0);
  EXPECT_FALSE(hooks.itemOn(kDialogNumber, 5));
  EXPECT_TRUE(prevAsked.empty());
  EXPECT_TRUE(hooks.itemOn(90, 3));  // no records there
  EXPECT_EQ(prevAsked, std::vector<int>{9003});
  Rect rect{};
  TKItemRec(kDialogNumber, 4)->rect = Rect{1, 2, 3, 4};
  ASSERT_TRUE(hooks.itemRect(kDialogNumber, 4, &rect));
  EXPECT_EQ(rect.left, 2);
  EXPECT_EQ(rect.bottom, 3);
  // A click through the hook goes the same way as a real one: ItemHit first, then StoreItem.
  hooks.clickItem(kDialogNumber, 7);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"hit 7", "store 7"}));
  (void)d;
  (void)table;
}

TEST_F(ToolkitWiringTest, ThePromptWindowHandsItsValuesOnInItsPointStates) {
  // Window 11 without an object: its items reach ItemRealHook.
  WindowPtr w = GetNewDialog(kDlog, nullptr, kFirstWindowOfClass());
  ASSERT_NE(w, nullptr);
  WindowSlotOf(11)->window = w;
  // No object sets up this window's records, so the test does it. The last item, 13, comes from
  // the dialog's item list.
  TKInitItemRecords(11);
  ASSERT_EQ(TKGetLastItem(11), 13);
  // The values are 4.5, 6.5 and 2.5. In tool states 3 and 15 items 9 and 13 are handed on and item
  // 5 is not; in state 40 storing item 9 leaves the prompt value at 0.
  for (int16_t item : {int16_t(9), int16_t(13), int16_t(5)}) {
    DlogItemRec* r = TKItemRec(11, item);
    r->kind = kTKNumericEditText;
    r->data.numeric.value = item * 0.5;
  }
  SetPromptFieldValue(9, 0);
  SetPromptFieldValue(13, 0);
  gPaletteToolState = 40;
  StoreItemByWindow(11, 9);
  EXPECT_EQ(GetPromptFieldValue(9), 0);
  for (int32_t state : {3, 15}) {
    // Reset for each state, so a value handed on in state 3 can't pass for one from state 15.
    SetPromptFieldValue(9, 0);
    SetPromptFieldValue(13, 0);
    gPaletteToolState = state;
    StoreItemByWindow(11, 9);
    StoreItemByWindow(11, 13);
    StoreItemByWindow(11, 5);
    EXPECT_EQ(GetPromptFieldValue(9), 4.5) << state;
    EXPECT_EQ(GetPromptFieldValue(13), 6.5) << state;
    EXPECT_EQ(GetPromptFieldValue(5), 0) << state;
  }
  // Windows 80 and 81 have their handlers, which take nothing on.
  EXPECT_TRUE(HasWindowItemHandler(80));
  EXPECT_TRUE(HasWindowItemHandler(81));
}

// A Tab in a dialog with its own order follows the order and reaches the edit item it lands on;
// a bad value in the current field keeps the click out and the default item unpressed.
class EditDialog : public CDlog {
 public:
  // Items 3 to 5 become numeric fields with check code 4, which refuses values below 0. Setting up
  // the button gives item 1 its record, so Return can press it once it is the default item.
  EditDialog() : CDlog(kEditDlog, kDialogNumber, false) {
    for (int16_t item = 3; item <= 5; ++item)
      TKInitNumericEditText(true, kDialogNumber, item, 0, 4, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    TKInitButton(true, kDialogNumber, 1, 0);
  }
  void ItemHit(int16_t item, EventRecord&) override { Note("hit " + std::to_string(item)); }
};

// The dialog record counts its edit field from 0 and items count from 1. With no edit field it
// holds -1, so the result is then 0.
int16_t EditFieldOf(WindowPtr w) { return int16_t(reinterpret_cast<DialogPeek>(w)->editField + 1); }

TEST_F(ToolkitWiringTest, TabFollowsTheWindowsOwnOrder) {
  auto* d = new EditDialog;
  SelectWindow(d->GetWindow());
  // The order is 5, 3, 4. Plain item order would also lead from 4 to 5 and back, so the empty log
  // at the end is what tells the two ways apart: without an order of its own the dialog would
  // report a hit.
  for (int16_t item : {int16_t(5), int16_t(3), int16_t(4)}) AppendTabOrderItem(kDialogNumber, item);
  SelectDialogItemText(d->GetWindow(), 4, 0, 32767);
  ASSERT_EQ(EditFieldOf(d->GetWindow()), 4);
  Dispatch(Event(keyDown, '\t'));
  EXPECT_EQ(EditFieldOf(d->GetWindow()), 5);  // 4 is last in the order: Tab wraps to 5
  // Shift-Tab: the order reads the shift key as the keyboard holds it.
  SetKeyModifiers(shiftKey);
  EventRecord back = Event(keyDown, '\t');
  back.modifiers = shiftKey;
  Dispatch(back);
  SetKeyModifiers(0);
  EXPECT_EQ(EditFieldOf(d->GetWindow()), 4);
  EXPECT_TRUE(gSeen.empty());  // the order moved the focus; no item was hit
}

TEST_F(ToolkitWiringTest, WithoutItsOwnOrderATabIsAHitOfTheEditItemItLandsOn) {
  auto* d = new EditDialog;
  SelectWindow(d->GetWindow());
  SelectDialogItemText(d->GetWindow(), 3, 0, 32767);
  // No order was appended for this window, so the Tab goes on by item number from 3 to 4 and the
  // dialog hears of it as a hit.
  Dispatch(Event(keyDown, '\t'));
  EXPECT_EQ(EditFieldOf(d->GetWindow()), 4);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"hit 4"}));
}

TEST_F(ToolkitWiringTest, ABadValueInTheCurrentFieldRefusesClicksAndTheDefaultItem) {
  auto* d = new EditDialog;
  SelectWindow(d->GetWindow());
  d->SetDefaultItem(1);
  SelectDialogItemText(d->GetWindow(), 3, 0, 32767);
  TKSetItemText(kDialogNumber, 3, "-2");  // check code 4: at least 0
  // With -2 in field 3 neither Return nor the click on OK gets through, and the field keeps the
  // focus. Once the text is 2, the same Return presses item 1.
  Dispatch(Event(keyDown, 13));
  EXPECT_TRUE(gSeen.empty());
  clicktest::ClickAt(WindowLocalToGlobal(d->GetWindow(), Point{170, 230}));  // OK
  EXPECT_TRUE(gSeen.empty());
  EXPECT_EQ(EditFieldOf(d->GetWindow()), 3);
  TKSetItemText(kDialogNumber, 3, "2");
  Dispatch(Event(keyDown, 13));
  EXPECT_EQ(gSeen, (std::vector<std::string>{"hit 1"}));
}


TEST_F(ToolkitWiringTest, TheDefinitionProceduresAreRegisteredAtTheirStartUpStep) {
  // Everything the step should register is emptied first, so what is found afterwards was put
  // there by the step.
  SetCdefProc(0, nullptr);
  for (int16_t k = 0; k < 16; ++k) SetWdefProc(k, nullptr);
  TKSetGlobalsBlock(nullptr);
  ASSERT_TRUE(IsAppStepRegistered("TKDefinitionProcs"));
  EXPECT_TRUE(RunAppStep("TKDefinitionProcs"));
  EXPECT_EQ(GetCdefProc(0), &ControlDefProc0);
  // The index is the definition number; the null at 1 stands for the number the step leaves
  // unregistered.
  const WindowDefProcPtr frames[] = {WindowDefProc0, nullptr, WindowDefProc2, WindowDefProc3, WindowDefProc4,
                                     WindowDefProc5, WindowDefProc6, WindowDefProc7, WindowDefProc8, WindowDefProc9};
  for (int16_t k = 0; k < 10; ++k) EXPECT_EQ(GetWdefProc(k), frames[k]) << k;
  EXPECT_EQ(GetWdefProc(1), nullptr) << "definition 1 keeps the built-in frame";
  EXPECT_EQ(TKGetGlobalsBlock(), &gTKGlobals);
  // The definitions are process-wide and TearDown does not reset them, so they are cleared here
  // for the tests that follow.
  SetCdefProc(0, nullptr);
  for (int16_t k = 0; k < 16; ++k) SetWdefProc(k, nullptr);
  TKSetGlobalsBlock(nullptr);
}

}  // namespace

namespace {

TEST_F(ToolkitWiringTest, TheProcessWindowsDragMovesItsTabPagesWithIt) {
  const Rect r{100, 100, 300, 400};
  WindowPtr main = NewCWindow(nullptr, &r, reinterpret_cast<ConstStr255Param>("\0"), true, documentProc,
                              kFirstWindowOfClass(), false, 0);
  const Rect p{0, 0, 50, 50};
  WindowPtr page = NewCWindow(nullptr, &p, reinterpret_cast<ConstStr255Param>("\0"), true, plainDBox,
                              kFirstWindowOfClass(), false, 0);
  // The windows are placed by hand as number 131, the process window, and 133, one of its tab
  // pages, with no objects behind them.
  gWindowTable[131].window = main;
  gWindowTable[133].window = page;
  const Point start{90, 200};
  // The mouse goes from (90, 200) to (110, 230) with the button down and is then released: 20 down
  // and 30 right. The window's content origin moves from (100, 100) to (120, 130), and the page,
  // which began at (0, 0), lands at (123, 130).
  QueueMouseState(start, true);
  QueueMouseState(Point{110, 230}, true);
  QueueMouseState(Point{110, 230}, false);
  DoDragWindow(main, 131, start);
  ClearQueuedMouseStates();
  EXPECT_EQ(WindowLocalToGlobal(main, Point{0, 0}).v, 120);
  EXPECT_EQ(WindowLocalToGlobal(main, Point{0, 0}).h, 130);
  // No process dialog object: the page goes to the content origin plus (3, 0).
  EXPECT_EQ(WindowLocalToGlobal(page, Point{0, 0}).v, 123);
  EXPECT_EQ(WindowLocalToGlobal(page, Point{0, 0}).h, 130);

  // Activating a page keeps the process window highlighted; deactivating it takes that away.
  HiliteWindow(main, false);
  DoActivate(page);
  EXPECT_TRUE(main->hilited);
  ASSERT_TRUE(IsTabGroupMember(133));
  DeactivateTabGroupMember(133);
  EXPECT_FALSE(main->hilited);
  EXPECT_FALSE(IsTabGroupMember(96));
  // The slots are emptied before the windows are disposed of, otherwise TearDown would find the
  // freed pointers there and dispose of them again.
  gWindowTable[131].window = gWindowTable[133].window = nullptr;
  DisposeWindow(page);
  DisposeWindow(main);
}

}  // namespace
