#include "app/toolkit_wiring.h"

#include "app/dialog_events.h"
#include "app/event_pending.h"
#include "app/hook_chain.h"
#include "app/journal.h"
#include "app/script_wiring.h"
#include "app/startup_hooks.h"
#include "app/toolbox_setup.h"
#include "app/update_brackets.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "plugins/host/custom_menus.h"
#include "plugins/script/script_player.h"
#include "services/run_mode.h"
#include "services/ticks.h"
#include "services/usage_stats.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/draw/control_def_proc.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/taborder/tab_order.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wdef/shaped_window_defs.h"
#include "toolkit/wdef/window_def_procs.h"
#include "toolkit/wind/cwind.h"
#include "ui/framework/list_defs.h"
#include "ui/framework/process_tab_group.h"

namespace {

constexpr int16_t kUsageDialogs = 9;  // the usage-statistics category of "Open Dialog"
constexpr int16_t kPromptWindow = 11;
constexpr int16_t kPromptDepthItem = 9;
constexpr int16_t kPromptSecondItem = 13;

int16_t gLastActivated = kNoWindow;
double gPromptItem9 = 0;
double gPromptItem13 = 0;

void (*gPrevZoom)(int16_t, Point, int16_t) = nullptr;
bool (*gPrevItemOn)(int16_t, int16_t) = nullptr;
void (*gPrevToggleItem)(int16_t, int16_t, bool) = nullptr;
bool (*gPrevItemRect)(int16_t, int16_t, Rect*) = nullptr;

// The object of a window in the table, null for none (and for "no window").
CWind* ObjectOf(int16_t n) { return n >= 0 && n < kNoWindow ? WindowObjectOf(n) : nullptr; }

int16_t NumberOf(WindowPtr w) { return w ? GetWindowNumber(w) : kNoWindow; }

// The windows 80 and 81 hand nothing on: their items are read when their module asks.
void NoItemHook(int16_t, int16_t) {}

bool ItemRectOf(int16_t w, int16_t item, Rect* r) {
  if (!TKItemRec(w, item)) return false;
  *r = TKGetItemRecRect(w, item);
  return true;
}

bool ItemRectHook(int16_t n, int16_t item, Rect* r) {
  return ItemRectOf(n, item, r) || (gPrevItemRect && gPrevItemRect(n, item, r));
}

// A dialog with toolkit records answers from them; a window still on the shell's own item
// state answers through the hook that was there before.
bool ItemOnHook(int16_t n, int16_t item) {
  if (TKItemRec(n, item)) return TKGetItemValue(n, item) != 0;
  return gPrevItemOn && gPrevItemOn(n, item);
}

void ToggleItemHook(int16_t n, int16_t item, bool textPicture) {
  if (TKItemRec(n, item)) {
    TKSetItemValue(n, item, TKGetItemValue(n, item) != 0 ? 0 : 1, true);
    return;
  }
  if (gPrevToggleItem) gPrevToggleItem(n, item, textPicture);
}

}  // namespace

// ---- Window 11 ---------------------------------------------------------------------------

double GetPromptFieldValue(int16_t item) {
  if (item == kPromptDepthItem) return gPromptItem9;
  if (item == kPromptSecondItem) return gPromptItem13;
  return 0;
}

void SetPromptFieldValue(int16_t item, double value) {
  if (item == kPromptDepthItem) gPromptItem9 = value;
  if (item == kPromptSecondItem) gPromptItem13 = value;
}

void ItemRealHook(int16_t item) {
  if (gPaletteToolState != 3 && gPaletteToolState != 15) return;
  if (item != kPromptDepthItem && item != kPromptSecondItem) return;
  SetPromptFieldValue(item, GetItemReal(kPromptWindow, item, true));
}

// ---- Routing -----------------------------------------------------------------------------

int16_t LastActivatedWindow() { return gLastActivated; }

void RouteItemHit(int16_t n, int16_t item, EventRecord& event) {
  WindowPtr w = GetWindowOfNumber(n);
  if (!w) return;
  DoDialogItemHit(&event, n, item);
  // A hit that closed its window (or put another one in its place) stores nothing.
  if (GetWindowOfNumber(n) != w) return;
  StoreItemByWindow(n, item);
}

bool RouteKeyDown(EventRecord* event) {
  if (!event) return false;
  WindowPtr front = FrontWindow();
  if (!front || IsDialog(front)) return false;  // a dialog's keys went through the dialog layer
  CWind* object = ObjectOf(NumberOf(front));
  return object && object->Key(char(event->message & charCodeMask), *event);
}

void RouteContentClick(EventRecord* event, int16_t n) {
  if (CWind* object = ObjectOf(n); object && event) {
    object->Click(*event);
  }
}

void RouteDragWindow(WindowPtr w, int16_t n, Point where) {
  // The process dialog drags its tab pages along.
  if (IsTabGroupMain(n) && w) {
    const Rect desk = (**GetGrayRgn()).rgnBBox;
    DragTabGroup(n, where, &desk);
    return;
  }
  if (CWind* object = ObjectOf(n)) {
    object->Drag(where);
  }
}

void RouteGrowWindow(WindowPtr w, int16_t n, Point where) {
  if (CWind* object = ObjectOf(n)) {
    EventRecord event{};
    event.what = mouseDown;
    event.where = where;
    event.when = CurrentTicks();
    object->Grow(event);
  }
}

void RouteZoomWindow(int16_t n, Point where, int16_t part) {
  if (CWind* object = ObjectOf(n)) {
    object->Zoom(part, where);
    return;
  }
  if (gPrevZoom) gPrevZoom(n, where, part);
}

void RouteUpdate(WindowPtr w) {
  const int16_t n = IsValidWindowPtr(w) ? NumberOf(w) : kNoWindow;
  CWind* object = ObjectOf(n);
  if (!object) {
    if (IsValidWindowPtr(w)) {
      BeginUpdate(w);
      EndUpdate(w);
    }
    return;
  }
  UpdateBracket(n, true);
  BeginUpdate(w);
  // The dialog layer has drawn a dialog's items already when the update came through it.
  if (IsDialog(w) && !TakeDialogItemsDrawn(w)) DrawDialog(w);
  object->Update();
  EndUpdate(w);
  UpdateBracket(n, false);
}

void RouteActivate(WindowPtr w) {
  const int16_t n = NumberOf(w);
  if (n != kNoWindow) gLastActivated = n;
  // A tab page in front keeps the process window highlighted with it.
  if (IsTabWindow(n)) HiliteTabGroupMain(n);
}

// ---- Wiring ------------------------------------------------------------------------------

void WireToolkit() {
  ToolkitHooks tk = GetToolkitHooks();
  // Again at every start: a run in a process whose toolkit hooks were reset since the closer
  // was first set must still close a window with its tear-down.
  tk.closeWindowByNumber = CloseWindowByNumber;
  tk.windowFullRect = GetWindowFullRect;
  tk.uncollapseWindow = UncollapseWindow;
  tk.alignWindowTo = [](int16_t anchor, int16_t window, int16_t mode) { AlignWindowTo(anchor, window, mode != 0); };
  tk.paletteItemPictId = GetPaletteItemPictID;
  tk.isWindowCollapsed = [](int16_t n) { return GetWindowOfNumber(n) != nullptr && IsWindowCollapsed(n); };
  tk.journalWindowMove = [](int16_t n, Point) { RecordMoveWindow(n); };
  tk.saveDialogPosition = SaveDialogBounds;
  tk.saveWindowPosition = SaveWindowBounds;
  tk.isJournalRecording = IsJournalRecording;
  tk.recordJournalEvent = [](const EventRecord* e) { RecordJournalEvent(e); };
  tk.isScript = IsScript;
  tk.scriptEvent = ScriptModalEvent;
  tk.journalScriptEventFilter = JournalScriptEventFilter;
  tk.scriptPopUpChoice = ScriptPopUpChoice;
  tk.journalPopUpChoice = JournalPopUpChoice;
  tk.appendCustomMenuItems = AppendCustomMenuItems;
  tk.dispatchCustomMenuChoice = DispatchCustomMenuChoice;
  tk.usageStatistic = [](const char* what, const char* text) { RecordData(kUsageDialogs, what, text); };
  SetToolkitHooks(tk);

  InitLatinToMacTable(&gLatinToMacTable);
  // The program's own look of push buttons, check boxes and radio buttons; it reads the files
  // and glyph ports of the globals block, which the set-up fills after this step. The program's
  // lists (material rows, shape spreadsheet, workgroups, coordinate systems, work pieces) draw
  // through its own list definitions.
  RegisterAppStep("TKDefinitionProcs", [] {
    TKSetGlobalsBlock(&gTKGlobals);
    SetWdefProc(0, WindowDefProc0);
    SetWdefProc(2, WindowDefProc2);
    SetWdefProc(3, WindowDefProc3);
    SetWdefProc(4, WindowDefProc4);
    SetWdefProc(5, WindowDefProc5);
    SetWdefProc(6, WindowDefProc6);
    SetWdefProc(7, WindowDefProc7);
    SetWdefProc(8, WindowDefProc8);
    SetWdefProc(9, WindowDefProc9);
    SetCdefProc(0, ControlDefProc0);
    SetLdefProc(2, ListDefProc2);
    SetLdefProc(3, ListDefProc3);
    SetLdefProc(4, ListDefProc4);
    SetLdefProc(5, ListDefProc5);
    SetLdefProc(6, ListDefProc6);
    return true;
  });
  RegisterAppStep("ClearWindowFlags", [] {
    ClearLiveWindowFlags();
    return true;
  });

  RegisterWindowItemHandler(kPromptWindow, WindowItemHandler{[](int16_t, int16_t item) { ItemRealHook(item); }, nullptr});
  RegisterWindowItemHandler(80, WindowItemHandler{NoItemHook, nullptr});
  RegisterWindowItemHandler(81, WindowItemHandler{NoItemHook, nullptr});

  // A window's object: its veto, its deleting destructor, its items. Windows still on the
  // shell's own item state answer through the hooks that were there before.
  WindowTableHooks table = GetWindowTableHooks();
  table.mayClose = [](void* object, int16_t) { return static_cast<CWind*>(object)->CanClose() != 0; };
  table.deleteObject = [](void* object, int16_t) { delete static_cast<CWind*>(object); };
  table.closeDialog = [](int16_t n) {
    UncollapseWindow(n);
    WindowPtr w = GetWindowOfNumber(n);
    if (!w) return;
    if (IsDialog(w)) TKCloseDialog(n);
    else CloseWindowSlot(n);
  };
  table.clickItem = [](int16_t n, int16_t item) {
    EventRecord none{};
    RouteItemHit(n, item, none);
  };
  table.invalidateItem = [](int16_t n, int16_t item) {
    WindowPtr w = GetWindowOfNumber(n);
    Rect r{};
    if (w && TKGetItemRect(n, item, &r)) InvalWindowRect(w, &r);
  };
  ChainHook(table.itemRect, ItemRectHook, gPrevItemRect);
  ChainHook(table.itemOn, ItemOnHook, gPrevItemOn);
  ChainHook(table.toggleItem, ToggleItemHook, gPrevToggleItem);
  SetWindowTableHooks(table);

  WindowHelperHooks helpers = GetWindowHelperHooks();
  helpers.dialogItemPictID = [](int16_t n, int16_t item, int16_t variant) -> int16_t {
    CDlog* d = DialogObjectOf(n);
    return d ? d->GetItemPictID(item, variant) : int16_t(-1);
  };
  SetWindowHelperHooks(helpers);

  EventPendingHooks events = GetEventPendingHooks();
  // The process dialog's main window and its tab pages take part in activation as one group.
  events.isTabGroupMember = [](int16_t n) { return IsTabGroupMain(n) || IsTabWindow(n); };
  events.deactivateTabGroupMember = UnhiliteTabGroupMain;
  ChainHook(events.zoomRegistryWindow, RouteZoomWindow, gPrevZoom);
  SetEventPendingHooks(events);
}
