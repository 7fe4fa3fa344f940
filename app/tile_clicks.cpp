#include "app/tile_clicks.h"

#include "app/cam_palette.h"
#include "app/journal.h"
#include "app/process_tiles.h"
#include "app/redo_all.h"
#include "app/script_wiring.h"
#include "app/tile_drawing.h"
#include "app/tile_lists.h"
#include "app/tile_moves.h"
#include "app/window_clicks.h"
#include "app/utility_windows.h"
#include "app/window_helpers.h"
#include "app/window_openers.h"
#include "app/window_table.h"
#include "document/op_kinds.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "document/undo_registry.h"
#include "services/alerts.h"
#include "services/plugin_registries.h"
#include "tools/part/tool_dlg_bridge.h"
#include "tools/part/tool_events.h"
#include "tools/part/tool_table.h"
#include "document/op_tile_list_state.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/callback_lists.h"
#include "services/ticks.h"
#include "machine/def/mach_queries.h"
#include "platform/resources.h"
#include "toolkit/draw/item_drawing.h"
#include "toolkit/items/item_values.h"
#include "ui/framework/tile_listeners.h"
#include "ui/framework/tooltips.h"
#include "ui/framework/tile_moves.h"

namespace {

bool Exists(const TileList& l, int16_t i) { return l.exists && i >= 1 && i <= l.count && l.exists(i) != 0; }
bool Selected(const TileList& l, int16_t i) { return (GetTileFlags(l, i) & kTileSelected) != 0; }

void DrawNeighbours(const TileList& l) {
  if (GetTileListHooks().drawTileListNeighbours) GetTileListHooks().drawTileListNeighbours(l.window);
}

// The selected tile under the press is dragged: the tile item under the release, -1 none. A
// drop on the process list gives that list's process in *process (0 none).
int32_t DragFrom(TileList& l, int16_t index, const EventRecord* event, int16_t* process = nullptr) {
  bool otherList = false, region = false;
  int32_t other = -1;
  const int32_t target = DragTiles(l, event->where, index, &otherList, &region, &other);
  if (process) {
    const TileList& processes = GetTileList(5);
    *process = 0;
    if (otherList && other > 0)
      *process = region ? TileRowToIndex(processes, int16_t(other - 2), true) : TileRowToIndex(processes, int16_t(other), false);
  }
  return target;
}

bool IsTileItem(const TileList& l, int32_t item) { return item >= l.firstItem && item <= l.lastItem; }

// The shared part of both clicks: selection, drag and the move inside the list. True when the
// tiles moved.
bool ClickAndDrag(TileList& l, int16_t item, EventRecord* event, bool extend, bool toggle,
                  int16_t* process = nullptr) {
  const int16_t index = TileRowToIndex(l, item, false);
  ClickTileRow(l, item, toggle, extend);
  if (!Selected(l, index)) return false;
  const int32_t target = DragFrom(l, index, event, process);
  if (process && *process > 0) return false;
  if (target == item || target < 0) {
    if (target == item && !extend && !toggle) {
      // No movement: the click chose this tile alone.
      DeselectAllTiles(l);
      ClickTileRow(l, item, false, false);
    }
    return false;
  }
  if (!IsTileItem(l, target)) return false;
  TileList copy = l;
  const bool moved = l.window == 3
                         ? MoveOpTiles(copy, item, int16_t(target), false, false, false, event->modifiers)
                         : MoveSelectedTiles(copy, l, item, int16_t(target), false);
  // The drop row is shown: only a row the move pushed out of view scrolls the list.
  const int16_t landed = TileRowToIndex(l, int16_t(target), false);
  if (moved && !IsTileVisible(l, landed)) ScrollTileList(l.window, landed);
  return moved;
}

constexpr int16_t kShellAlerts = 911;
constexpr int16_t kToolRepairFailedAlert = 87;
constexpr int32_t kContextEvent = 21;

int16_t ParentOrSelf(int16_t op) {
  const OpKindHooks& k = GetOpKindHooks();
  const int16_t parent = k.isChildOp ? k.isChildOp(op) : 0;
  return parent > 0 ? parent : op;
}

// The plug-ins hear the operation's context click (event 21); true when a custom operation's
// callback took it.
bool PluginTakesOpContextClick(int16_t op) {
  OpCallEventCallbacks(kContextEvent, op, 0, nullptr);
  OpCallEventCallbacks(kContextEvent, op, 0, nullptr);
  int32_t answer = 0;
  if (OpCustomTypeEvent("", kContextEvent, op, 0, &answer) && answer != 0) return true;
  if (op < 1 || GetOpStatus(op) == 0) return false;
  trOpInfo info{};
  GetOpInfo(&info, op);
  const std::string name = info.customName();
  answer = 0;
  return !name.empty() && OpCustomTypeEvent(name.c_str(), kContextEvent, op, 0, &answer) && answer != 0;
}

}  // namespace

void OpenOpFromTile(int16_t op) {
  if (op < 1 || GetOpStatus(op) == 0) return;
  const bool pluginLoaded = LoadOpProcessGroup(op);
  OpenOperationDialog(op);
  // A group the plug-in loaded itself left the palette buttons as they were; a load of our own
  // has already brought them up to date.
  if (pluginLoaded) RefreshPaletteButtons();
  for (int16_t w : {int16_t(69), int16_t(70), int16_t(71), int16_t(131), int16_t(208), int16_t(214)})
    CloseWindowByNumber(w);
  SelectProcessOfOp(op);
}

void OpenToolDialogForRow(int16_t item) {
  TileList& l = GetTileList(4);
  const int16_t tool = TileRowToIndex(l, item, false);
  if (tool < 1 || tool > l.count) return;
  if (GetToolTableStatus(tool) == 0) {
    // An empty row gets a new tool, made as the tool dialog makes one.
    PushUndoState(3);
    if (NewToolFromLastUsed(tool) < 0) return;
    SetToolStatus(tool, 2);
  }
  // The tool's plug-ins hear of the opening before the row is selected, and may take it.
  if (CallToolCallBacks(0, tool, nullptr) != 0) return;
  DeselectAllTiles(l);
  ClickTileRow(l, item, false, false);
  int32_t zero = 0;
  CallSelectionCallbacks(1, &zero);
  UpdateCurToolFromSel();
  if (!RepairToolErrors(tool)) {
    SendToolDialogMessage(kToolDlgClose, 0, nullptr);
    SetDialogToolNumber(0);
    OK_Alert(kShellAlerts, kToolRepairFailedAlert);
    return;
  }
  OpenToolTile(tool, true);
}

bool OpTileClick(int16_t item, EventRecord* event) {
  if (!event) return false;
  TileList& l = GetTileList(3);
  const bool extend = EventHasPrimaryModifier(event);
  const bool toggle = EventHasSecondaryModifier(event);
  const int16_t index = TileRowToIndex(l, item, false);
  if (extend && IsDoubleClick(*event)) {
    // The primary modifier's double click on an empty row closes the gap; on a tile it opens an
    // empty row before that tile.
    NotifySelectionListeners(ListKindToNotifyCode(3), 2, index, 0, nullptr);
    if (Exists(l, index)) InsertEmptyTile(l, index);
    else RemoveEmptyTileRow(l, index);
    UpdateCurOpFromSel();
    if (GetTileListHooks().updateSyncWindow) GetTileListHooks().updateSyncWindow();
    return true;
  }
  const bool context = (event->modifiers & controlKey) != 0;
  if (!extend && IsDoubleClick(*event) && Exists(l, index)) {
    const int16_t op = ParentOrSelf(index);
    NotifySelectionListeners(ListKindToNotifyCode(3), 2, op, 0, nullptr);
    OpenOpFromTile(op);
    SetTileDragFlag(0);
    if (GetTileListHooks().updateSyncWindow) GetTileListHooks().updateSyncWindow();
    return true;
  }
  NotifySelectionListeners(ListKindToNotifyCode(3), 3, index, context ? 1 : 0, nullptr);
  if (context && (extend || toggle) && FindFirstSelectedOpTile() > 0) {
    TileListContextMenu(event->where, 3, true);
    return true;
  }
  if (Exists(l, index)) {
    if (context) ClickTileRow(l, item, toggle, extend);
    else ClickAndDrag(l, item, event, extend, toggle);
    UpdateCurOpFromSel();
    OpSelectionChanged(GetCurrentOp());
    if (context && !PluginTakesOpContextClick(index)) TileListContextMenu(event->where, 3, false);
  } else if (context) {
    TileListContextMenu(event->where, 3, false);
  } else if (!extend && !toggle) {
    DeselectAllTiles(l);
    DrawNeighbours(l);
    SetCurrentOp(0);
    OpSelectionChanged(0);
    SetOpListInsertion(2, index);  // the mark on the empty slot
  }
  int32_t list = 2;  // the operation list
  CallSelectionCallbacks(3, &list);
  if (GetTileListHooks().updateSyncWindow) GetTileListHooks().updateSyncWindow();
  return true;
}

bool ToolTileClick(int16_t item, EventRecord* event) {
  if (!event) return false;
  TileList& l = GetTileList(4);
  const bool extend = EventHasPrimaryModifier(event);
  const bool toggle = EventHasSecondaryModifier(event);
  const int16_t index = TileRowToIndex(l, item, false);
  if (extend && IsDoubleClick(*event)) {
    NotifySelectionListeners(ListKindToNotifyCode(4), 2, index, 0, nullptr);
    if (Exists(l, index)) InsertEmptyTile(l, index);  // it tells the tool consumers itself
    else if (RemoveEmptyTileRow(l, index) && GetTileMoveHooks().refreshToolConsumers)
      GetTileMoveHooks().refreshToolConsumers();
    UpdateCurToolFromSel();
    if (GetTileListHooks().updateSyncWindow) GetTileListHooks().updateSyncWindow();
    return true;
  }
  const bool context = (event->modifiers & controlKey) != 0;
  if (!extend && IsDoubleClick(*event)) {
    NotifySelectionListeners(ListKindToNotifyCode(4), 2, index, 0, nullptr);
    OpenToolDialogForRow(item);
    SetTileDragFlag(0);
    return true;
  }
  NotifySelectionListeners(ListKindToNotifyCode(4), 3, index, context ? 1 : 0, nullptr);
  if (context && (extend || toggle) && GetCurToolFromSel() > 0) {
    TileListContextMenu(event->where, 4, true);
    return true;
  }
  if (Exists(l, index) && context) {
    ClickTileRow(l, item, toggle, extend);
  } else if (Exists(l, index)) {
    int16_t process = 0;
    if (ClickAndDrag(l, item, event, extend, toggle, &process) && GetTileMoveHooks().refreshToolConsumers)
      GetTileMoveHooks().refreshToolConsumers();
    if (process > 0) {
      // Dropped on the process list: with the option key alone the first selected tool goes to
      // every selected process, otherwise the selected tools to the processes from the drop on.
      const bool optionAlone = (event->modifiers & (optionKey | cmdKey)) == optionKey;
      DropSelectedToolsOnProcesses(process, optionAlone && FirstSelectedProcess() != -1);
    }
  } else if (!extend && !toggle) {
    DeselectAllTiles(l);
    DrawNeighbours(l);
  }
  UpdateCurToolFromSel();
  int32_t list = 0;  // the tool list
  CallSelectionCallbacks(1, &list);
  if (context) TileListContextMenu(event->where, 4, false);
  return true;
}

// ---- The scroll arrows ----------------------------------------------------------------------------

namespace {

constexpr uint32_t kArrowRepeatDelay = 15;  // ticks before a held arrow scrolls again
constexpr uint32_t kArrowRepeatEvery = 10;
constexpr int16_t kListInset = 19;           // the arrows' band at the top and the bottom

Point MouseNow(int16_t window) {
  Point p{};
  WindowPtr w = GetWindowOfNumber(window);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  if (w) SetPort(w);
  GetMouse(&p);
  LocalToGlobal(&p);
  SetPort(saved);
  return p;
}

// One tile on: the list area is the window's content less the arrows' bands.
void ScrollOneTile(TileList& l, bool down) {
  WindowPtr w = GetWindowOfNumber(int16_t(l.window));
  Rect area = w ? w->portRect : Rect{};
  area.top = int16_t(area.top + kListInset);
  area.bottom = int16_t(area.bottom - kListInset);
  // The strip the rows uncover is filled from the edge window's image of the tile coming in.
  const Rect top = TileListEdgeRect(l, 0), bottom = TileListEdgeRect(l, 1);
  if (down)
    ScrollTileListDown(l, area, top, bottom);
  else
    ScrollTileListUp(l, area, top, bottom);
}

// The arrow's picture button drawn normal or pressed, as the toolkit draws it.
void DrawArrow(int16_t window, int16_t arrow, bool pressed) {
  TKSetItemValue(window, arrow, pressed ? 1 : 0, false);
  TKDrawPictButton(window, arrow);
}

// The page picture in the arrow's item while the list moves a page at a time.
void DrawPageArrow(int16_t window, int16_t arrow) {
  const int16_t up = NeedsToolPosIDs() ? 155 : 147;
  Handle pic = GetResource(FourCC("PICT"), arrow == 1 ? up : int16_t(up + 1));
  WindowPtr w = GetWindowOfNumber(window);
  Rect r{};
  if (!pic || !w || !TKGetItemRect(window, arrow, &r)) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  DrawPicture(reinterpret_cast<PicHandle>(pic), &r);
  SetPort(saved);
}

// One look at the mouse: a tile on the arrow, a page beyond it, nothing elsewhere.
void ArrowStep(TileList& l, int16_t arrow) {
  if (l.window == 3) EraseInsertionBeforeScroll(arrow);
  const auto window = int16_t(l.window);
  const Point at = MouseNow(window);
  const Rect r = GetItemGlobalRect(window, arrow);
  const bool down = arrow == 2;
  if (PtInRect(at, &r)) {
    // The list redraws its window as it moves: the arrow's look is drawn over it afterwards.
    l.pressedArrow = arrow;
    ScrollOneTile(l, down);
    DrawArrow(window, arrow, true);
  } else if (IsPastArrow(l, arrow, at)) {
    l.pressedArrow = -1;
    if (down)
      PageTileListDown(l);
    else
      PageTileListUp(l);
    DrawPageArrow(window, arrow);
  } else {
    l.pressedArrow = -1;
    DrawArrow(window, arrow, false);
  }
}

}  // namespace

bool IsPastArrow(const TileList& l, int16_t arrow, Point global) {
  const Rect r = GetItemGlobalRect(int16_t(l.window), arrow);
  if (EmptyRect(&r)) return false;
  return arrow == 1 ? global.v < r.top : arrow == 2 && global.v >= r.bottom;
}

void TrackScrollArrow(TileList& l, int16_t arrow) {
  if (arrow != 1 && arrow != 2) return;
  const auto window = int16_t(l.window);
  Point released{-32768, -32768};
  ArrowStep(l, arrow);
  uint32_t last = CurrentTicks();
  bool down = ScriptStillDown(&released, window);
  while (down && CurrentTicks() - last < kArrowRepeatDelay) down = ScriptStillDown(&released, window);
  if (down) {
    last = CurrentTicks();
    ArrowStep(l, arrow);
  }
  while (down) {
    down = ScriptStillDown(&released, window);
    if (down && CurrentTicks() - last >= kArrowRepeatEvery) {
      last = CurrentTicks();
      ArrowStep(l, arrow);
    }
  }
  if (IsJournalRecording()) RecordScrollList(l.window, l.firstVisible);
  l.pressedArrow = -1;
  // The rows were drawn as they moved: nothing of the content waits for the next update.
  if (WindowPtr w = GetWindowOfNumber(window)) {
    Rect content = w->portRect;
    ValidWindowRect(w, &content);
  }
  DrawArrow(window, arrow, false);
  // The edge windows show the tiles beside the range the list stopped at.
  DrawNeighbours(l);
}

bool TileListKey(int16_t window, char c, EventRecord& event) {
  constexpr intptr_t kUpArrow = 0x7E1E, kDownArrow = 0x7D1F;
  constexpr uint8_t kPageUp = 0x0B, kPageDown = 0x0C;
  if (window < 3 || window > 5) return false;
  if (event.modifiers & (cmdKey | optionKey | shiftKey | controlKey)) return false;
  const auto ch = uint8_t(c);
  if (event.message == kUpArrow || event.message == kDownArrow)
    ScrollTileListBy(window, false, event.message == kDownArrow);
  else if (ch == kPageUp || ch == kPageDown)
    ScrollTileListBy(window, true, ch == kPageDown);
  else
    return false;
  return true;
}

void ScrollTileListBy(int16_t window, bool page, bool down) {
  if (window < 3 || window > 5) return;
  CloseTooltip();
  TileList& l = GetTileList(window);
  if (!page) ScrollOneTile(l, down);
  else if (down) PageTileListDown(l);
  else PageTileListUp(l);
}
