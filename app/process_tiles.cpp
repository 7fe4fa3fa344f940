/*
 * Turns clicks, drags and drops on the process list into changes of its processes.
 * HandleTileListItem takes a hit, sets the port and hands tile items to the list's click handler;
 * ProcessTileClick then selects, moves, copies or opens. DropOnProcessTile is the common path for
 * tools and kind tiles: it pushes the undo state, readies the row, lets DropTool or DropKind
 * change it, then refreshes markers, palette and build page. The multiple drops of tools and kinds
 * call it once per row, over the selection or over consecutive rows.
 */
#include "app/process_tiles.h"

#include "solids/profiles/profile_commands.h"

#include <string>
#include <vector>

#include "app/cam_palette.h"
#include "app/redo_all.h"
#include "app/tile_clicks.h"
#include "app/tile_drawing.h"
#include "app/tile_moves.h"
#include "app/window_clicks.h"
#include "app/window_helpers.h"
#include "document/op_info.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "document/processes/process_named_values.h"
#include "document/undo_registry.h"
#include "machine/interop/interop_services.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/callback_lists.h"
#include "services/plugin_registries.h"
#include "ui/dialogs/cam_pal.h"
#include "ui/dialogs/context_menu.h"
#include "ui/framework/tile_dialogs.h"
#include "ui/framework/tile_listeners.h"
#include "ui/processdlg/proc_popups.h"
#include "ui/processdlg/tab_marks.h"

namespace {

constexpr int16_t kProcessWindow = 5;
constexpr int16_t kShellAlerts = 911;
constexpr int16_t kToolNotReadyAlert = 57;
constexpr int16_t kNoToolMovesAlert = 93;
constexpr int32_t kDropUndo = 7;
constexpr int32_t kCloseDialogEvent = 27;
constexpr int32_t kNoKind = 5;
constexpr int32_t kLatheUtilityTile = 5;

ProcessTileHooks gHooks;

TileList& Processes() { return GetTileList(kProcessWindow); }

// The hole wizard's build page follows which processes are complete and which tiles selected.
void RefreshBuildPage() {
  if (const auto refresh = GetWindowClickHooks().refreshBuildPage) refresh();
}

// The palette's machine: the open palette's, else the state kept without one.
bool PaletteLathe() {
  if (CCAMPal* p = CurrentCAMPal()) return p->IsLathe();
  return GetCAMPalette().machineType == 1;
}

void SendProcessEvent(int32_t event, int16_t process) {
  OpCallEventCallbacks(event, process, 0, nullptr);
  OpCustomTypeEvent("", event, process, 0, nullptr);
  // An empty row (status 0) has had the general notices by now and stops here, before its op info
  // is read for a custom name.
  if (GetProcessStatus(process) == 0) return;
  const std::string name = ProcessOpInfo(process).customName();
  if (!name.empty()) OpCustomTypeEvent(name.c_str(), event, process, 0, nullptr);
}

// The process's row selected alone, and the plug-ins told that a process selection changed.
void SelectAlone(int16_t process) {
  TileList& l = Processes();
  DeselectAllTiles(l);
  ClickTileRow(l, TileIndexToRow(l, process, false), false, false);
  int32_t one = 1;
  CallSelectionCallbacks(2, &one);
}

// Takes away the custom name and the custom data, but leaves the extended data block.
// ClearCustomBlocks does the reverse for the name: it clears both data blocks and leaves the name
// alone. DropKind may call both for one drop.
void ClearCustomType(int16_t process) {
  trOpInfo info = ProcessOpInfo(process);
  if (!info.customName().empty()) {
    info.setCustomName("");
    SetProcessOpInfo(process, info);
  }
  SetProcessCustomData(process, 0, nullptr);
}

void ClearCustomBlocks(int16_t process) {
  SetProcessCustomData(process, 0, nullptr);
  SetProcessCustomDataExBlock(process, 0, nullptr);
}

bool MarkersApply() {
  const auto apply = GetProcMarkerHooks().utilMarkersApply;
  return apply && apply();
}

// The tool drop: the process gets the tool; a process with a kind opens its dialog.
void DropTool(int16_t tool, int16_t process) {
  // Read before SetProcessTool, which would hide whether the process had a tool. The answer picks
  // the dialog mode: a process with a kind but no tool and no custom name opens in mode 0 (new
  // defaults), one that already had a tool in mode 1.
  const bool hadTool = GetProcessTool(process) > 0;
  SetProcessTool(process, tool);
  const int32_t kind = GetMProcessType(process);
  if (kind == kNoKind) {
    SelectAlone(process);
    return;
  }
  SetProcessStatus(process, 2);
  const int16_t mode = HasProcessCustomName(process) || hadTool ? 1 : 0;
  OpenProcessDialog(process, mode, int16_t(kind));
}

// The kind drop; false when the process's tool is not ready.
bool DropKind(int16_t tile, int16_t process) {
  const bool lathe = PaletteLathe();
  const int32_t kind = KindOfProcessTile(tile, lathe);
  int32_t oldKind = GetMProcessType(process);
  const int32_t machine = lathe ? 1 : 0;
  const int16_t tool = GetProcessTool(process);
  // Tested before this function changes the process, so the refusal leaves its kind and machine
  // type as they were. Lathe drops skip the test, and so do processes without a tool.
  if (!lathe && tool > 0 && GetToolStatus(tool) == 1) {
    OK_Alert(kShellAlerts, kToolNotReadyAlert);
    return false;
  }
  if (GetProcessMachineType(process) != machine) {
    SetProcessMachineType(process, machine);
    // A kind from another machine type does not count as an old kind. For example, a mill process
    // of kind 1 that gets a lathe tile is treated as having none: its custom blocks are not
    // cleared below and the dialog opens in mode 0 instead of 2.
    oldKind = kNoKind;
  }
  const bool custom = HasProcessCustomName(process);
  SetProcessType(process, kind, custom);
  if (custom) ClearCustomType(process);
  // The blocks go only on a real change of kind. Dropping kind 2 on a process of kind 2 keeps
  // them, though the dialog still opens in mode 2.
  if (oldKind != kNoKind && oldKind != kind) ClearCustomBlocks(process);
  const int16_t mode = oldKind == kNoKind ? 0 : 2;
  if (!lathe) {
    // Without a tool a mill process gets its kind but no dialog; a later tool drop finds that kind
    // in DropTool and opens the dialog then.
    if (tool <= 0) {
      SelectAlone(process);
      return true;
    }
    SetProcessStatus(process, 2);
    OpenProcessDialog(process, mode, int16_t(oldKind));
    return true;
  }
  // The utility tile is the one lathe kind that goes on to its dialog without a tool. The others
  // wait at status 1, selected alone, until a tool is dropped.
  if (tool <= 0 && tile != kLatheUtilityTile) {
    SetProcessStatus(process, 1);
    SelectAlone(process);
    ClearCustomType(process);
    return true;
  }
  SetProcessStatus(process, 2);
  OpenProcessDialog(process, mode, int16_t(oldKind));
  return true;
}

// Every selected process from 99 down to 1, the batch flag raised but for the lowest one.
// The selection is read before the walk: a drop may select its process alone.
template <class Apply>
void WalkSelectedProcesses(Apply apply) {
  std::vector<int16_t> selected;
  for (int16_t n = kMaxProcesses; n >= 1; --n)
    if (GetProcessFlag(n) & kTileSelected) selected.push_back(n);
  if (selected.empty()) return;
  SetProcessBatch(1);
  for (const int16_t n : selected) {
    // The list was filled from the top down, so its last entry is the lowest process. With 2, 5
    // and 9 selected the order is 9, 5, 2, and the flag falls just before 2 is handled.
    if (n == selected.back()) SetProcessBatch(0);
    apply(n);
  }
  SetProcessBatch(0);
  InvalWindow(kProcessWindow);
}

}  // namespace

void SetProcessTileHooks(const ProcessTileHooks& hooks) { gHooks = hooks; }
const ProcessTileHooks& GetProcessTileHooks() { return gHooks; }

void TileListContextMenu(Point where, int16_t window, bool selection) {
  if (gHooks.contextMenu) gHooks.contextMenu(where, window, selection);
  else DoContextMenu(where, window, selection, 0);
}

bool HandleTileListItem(int16_t window, int16_t item, EventRecord* event) {
  // The event is needed by both branches below, for its modifiers or for the tile click, so a null
  // one is refused before the port is touched.
  if (!event || window < 3 || window > 5) return false;
  WindowPtr w = GetWindowOfNumber(window);
  if (!w) return false;
  TileList& l = GetTileList(window);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  bool taken = true;
  if (item == 1 || item == 2) {
    // A control-click on an arrow asks for the list's context menu, not a scroll.
    if (event->modifiers & controlKey) TileListContextMenu(event->where, window, false);
    else TrackScrollArrow(l, item);
  } else if (l.firstItem > 0 && item >= l.firstItem && item <= l.lastItem) {
    if (window == 3) OpTileClick(item, event);
    else if (window == 4) ToolTileClick(item, event);
    else ProcessTileClick(item, event);
  } else {
    taken = false;
  }
  SetPort(saved);
  // Whatever the click changed in the lists, the build page shows it: the selections the lists
  // keep in their own stores, and process states changed without a notice, reach it only here.
  if (window != 4) RefreshBuildPage();
  return taken;
}

void HandleOpListItem(int16_t item, EventRecord* event) { HandleTileListItem(3, item, event); }
void HandleToolListItem(int16_t item, EventRecord* event) { HandleTileListItem(4, item, event); }
bool HandleProcessListItem(int16_t item, EventRecord* event) { return HandleTileListItem(kProcessWindow, item, event); }

int32_t KindOfProcessTile(int16_t tile, bool lathe) {
  if (tile < 1 || tile > 5) return -1;
  if (lathe) return tile - 1;
  // Indexed by the tile itself, so slot 0 is never read. Tiles 4 and 5 are out of step: 4 gives
  // kind 4 and 5 gives kind 3, whereas on a lathe tile 4 gives kind 3.
  static constexpr int32_t kMill[6] = {-1, 0, 1, 2, 4, 3};
  return kMill[tile];
}

bool DropOnProcessTile(int32_t sourceWindow, int16_t source, int16_t process, bool insert) {
  if (process < 1 || process > kMaxProcesses) return false;
  if (sourceWindow != kToolTileSource && sourceWindow != kKindTileSource) return false;
  if (sourceWindow == kKindTileSource && KindOfProcessTile(source, PaletteLathe()) < 0) return false;
  // Taken before the drop changes anything, because the comparison with markersNow decides whether
  // the markers are built, released or left alone.
  const bool markersBefore = MarkersApply();
  PushUndoState(kDropUndo);
  if (insert && !OpenGapAt(Processes(), process, true)) return false;
  if (GetLastDialogProcess() == process) SendProcessEvent(kCloseDialogEvent, process);
  // A process of machine type 2 is first turned into a plain one for the palette's machine, with
  // no kind. DropKind then finds the machine type matching and no old kind, so it uses mode 0;
  // DropTool finds no kind and only selects the row.
  if (GetProcessMachineType(process) == 2) {
    if (GetProcessStatus(process) == 0) NewProcessSlot(process);
    SetProcessStatus(process, 1);
    SetProcessMachineType(process, PaletteLathe() ? 1 : 0);
    SetProcessType(process, kNoKind, true);
  }
  bool done = true;
  if (sourceWindow == kToolTileSource) DropTool(source, process);
  else done = DropKind(source, process);
  // Markers that apply now are built and shown; markers that no longer apply are hidden and their
  // table freed.
  const bool markersNow = MarkersApply();
  if (markersNow && !markersBefore) {
    if (const auto rebuild = GetProcMarkerHooks().rebuildUtilMarkers) rebuild();
  } else if (markersBefore && !markersNow) {
    if (const auto release = GetProcMarkerHooks().releaseUtilMarkers) release();
  }
  // The profile markers follow the processes (whether they are in use depends on them).
  RefreshProfilerMarkers(true);
  if (const auto update = GetTileListHooks().updateCAMPaletteItems) update();
  UpdateProcDlogItems();
  // A drop may complete a process without a notice (the tool or the kind it lacked): the build
  // page shows it at once, not at the next click in a list.
  RefreshBuildPage();
  return done;
}

bool CanDropToolOnProcessRow(int16_t process) {
  if (process < 1 || process > kMaxProcesses) return false;
  // An empty row, or a process without a custom name, takes a tool without further questions.
  if (GetProcessStatus(process) == 0 || !HasProcessCustomName(process)) return true;
  if (GetProcessNamedBool(process, "MovesTool")) return true;
  OK_Alert(kShellAlerts, kNoToolMovesAlert);
  return false;
}

void OpenProcessDialogByIndex(int16_t process) {
  if (GetProcessStatus(process) != 2) return;
  NotifySelectionListeners(ListKindToNotifyCode(kProcessWindow), 2, process, 0, nullptr);
  OpenProcessDialog(process, 3, int16_t(GetMProcessType(process)));
}

void DropOnSelectedProcesses(int16_t customItem, int16_t process, bool insert, bool multi) {
  if (!multi) {
    if (process < 1 || process > kMaxProcesses) return;
    InvalTile(Processes(), process, false, false);
    DeselectAllTiles(Processes());
    ClickTileRow(Processes(), TileIndexToRow(Processes(), process, false), false, false);
    AssignCustomProcess(customItem, process, insert);
  } else {
    WalkSelectedProcesses([customItem](int16_t n) { AssignCustomProcess(customItem, n, false); });
  }
  // The tile's owner may have completed the processes it made.
  RefreshBuildPage();
}

void DropTileOnProcesses(int32_t sourceWindow, int16_t source, int16_t process, bool insert, bool multi) {
  if (!multi) {
    DropOnProcessTile(sourceWindow, source, process, insert);
    return;
  }
  WalkSelectedProcesses([sourceWindow, source](int16_t n) { DropOnProcessTile(sourceWindow, source, n, false); });
}

int16_t DropSelectedToolsOnProcesses(int16_t first, bool multi) {
  if (first < 1 || first > kMaxProcesses) return 0;
  TileList& tools = GetTileList(4);
  BeginMultipleUndo();
  int16_t dropped = 0;
  if (multi) {
    int16_t tool = 0;
    // The second condition ends the search at the first selected tool; later ones are ignored when
    // one tool goes to many processes.
    for (int16_t t = 1; t <= tools.count && tool == 0; ++t)
      if (GetTileFlags(tools, t) & kTileSelected) tool = t;
    if (tool > 0)
      WalkSelectedProcesses([tool, &dropped](int16_t n) {
        if (CanDropToolOnProcessRow(n) && DropOnProcessTile(kToolTileSource, tool, n, false)) ++dropped;
      });
    EndMultipleUndo();
    return dropped;
  }
  // The processes in use before the walk: a process the drop gives status 2 is a new one.
  bool hadStatus2[kMaxProcesses + 1] = {};
  // Must be filled before the first drop, since the drops themselves raise processes to status 2
  // and the search for the dialog to open compares against it.
  for (int16_t n = 1; n <= kMaxProcesses; ++n) hadStatus2[n] = GetProcessStatus(n) == 2;
  // Dialogs stay closed during the walk, so that the drops do not each open one. The caller's
  // setting is put back afterwards, not simply switched off.
  const bool saved = DialogsSuppressed();
  SetDialogSuppression(true);
  int16_t process = first;
  // Each selected tool uses up one row, even if its drop returns false. With first 4 and tools 2,
  // 5 and 7 selected, the rows are 4, 5 and 6 and process ends at 7, so the rows reached are first
  // up to but not including process. With first 98, the third tool finds no row left.
  for (int16_t t = 1; t <= tools.count && process <= kMaxProcesses; ++t) {
    if (!(GetTileFlags(tools, t) & kTileSelected)) continue;
    if (!CanDropToolOnProcessRow(process)) break;
    if (GetToolStatus(t) != 2) {
      OK_Alert(kShellAlerts, kToolNotReadyAlert);
      InvalTile(Processes(), process, false, false);
      break;
    }
    if (DropOnProcessTile(kToolTileSource, t, process, false)) ++dropped;
    ++process;
  }
  SetDialogSuppression(saved);
  EndMultipleUndo();
  int16_t opened = 0;
  for (int16_t n = first; n < process && opened == 0; ++n)
    if (!hadStatus2[n] && GetProcessStatus(n) == 2) opened = n;
  if (opened > 0) {
    OpenProcessDialogByIndex(opened);
  } else if (dropped > 0) {
    // Every process the drop reached is selected, so the selection shows what it made.
    TileList& l = Processes();
    DeselectAllTiles(l);
    for (int16_t n = first; n < process; ++n) SelectTile(l, n, false, n != first);
  }
  return dropped;
}

int32_t CopySelectedProcessesTo(int16_t index) {
  TileList& l = Processes();
  if (index < 1 || index > kMaxProcesses) return 0;
  std::vector<int16_t> sources;
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessStatus(n) == 2 && (GetTileFlags(l, n) & kTileSelected)) sources.push_back(n);
  if (sources.empty()) return 0;
  PushUndoState(TileListUndoKind(l));
  std::vector<int16_t> copies;
  int16_t at = index;
  // Taken by reference because the shift below may move this very source. With sources 3 and 5
  // copied to an occupied row 4, the gap turns 5 into 6; process 3 is copied to 4, and if row 5 is
  // occupied too, the next gap turns 6 into 7 before that one is copied to 5.
  for (int16_t& source : sources) {
    if (at > kMaxProcesses) break;
    if (GetProcessStatus(at) != 0) {
      if (!OpenGapAt(l, at, true)) break;  // the list is full
      // The tiles from the gap on moved one row on, the sources still to copy among them.
      for (int16_t& s : sources)
        if (s >= at) ++s;
    }
    if (CopyProcess(source, at) != 0) break;
    copies.push_back(at);
    ++at;
  }
  if (!copies.empty()) {
    DeselectAllTiles(l);
    for (int16_t n : copies) SelectTile(l, n, false, n != copies.front());
    InvalWindow(kProcessWindow);
    if (const auto refresh = GetTileListHooks().updateCAMPaletteItems) refresh();
  }
  return int32_t(copies.size());
}

bool ProcessTileClick(int16_t item, EventRecord* event) {
  if (!event) return false;
  TileList& l = Processes();
  const int16_t process = TileRowToIndex(l, item, false);
  const bool extend = EventHasPrimaryModifier(event);
  const bool toggle = EventHasSecondaryModifier(event);
  const bool context = (event->modifiers & controlKey) != 0;
  const int32_t code = ListKindToNotifyCode(kProcessWindow);
  // Handled before any selection or drag. With the primary modifier an occupied row gets an empty
  // one opened before it and an empty row is closed; without it an empty row does nothing further.
  if (IsDoubleClick(*event)) {
    NotifySelectionListeners(code, 2, process, 0, nullptr);
    if (extend && GetProcessStatus(process) != 0) InsertEmptyTile(l, process);
    else if (extend) RemoveEmptyTileRow(l, process);
    else if (GetProcessStatus(process) != 0) OpenProcessDialog(process, 3, int16_t(GetMProcessType(process)));
    SetTileDragFlag(0);
    return true;
  }
  NotifySelectionListeners(code, 3, process, context ? 1 : 0, nullptr);
  // Returns before the click can alter the selection, so the menu applies to the processes already
  // selected.
  if (context && (extend || toggle) && FirstSelectedProcess() != -1) {
    TileListContextMenu(event->where, kProcessWindow, true);
    return true;
  }
  int32_t one = 1;
  CallSelectionCallbacks(2, &one);
  if (GetProcessStatus(process) != 0) {
    ClickTileRow(l, item, toggle, extend);
    // Asked again after the click, since a toggle may just have deselected this tile, and then
    // there is nothing to drag.
    if (!context && (GetTileFlags(l, process) & kTileSelected)) {
      bool otherList = false, region = false;
      const int32_t target = DragTiles(l, event->where, process, &otherList, &region);
      const bool copy = (event->modifiers & optionKey) != 0;
      if (copy && target >= l.firstItem && target <= l.lastItem) {
        if (CopySelectedProcessesTo(TileRowToIndex(l, int16_t(target), false)) > 0)
          TileMoveToFollow(kProcessWindow, TileRowToIndex(l, int16_t(target), false));
      } else if (target == item && !extend && !toggle) {
        // Released on its own row without modifiers, the press was a plain click: a selection of
        // several tiles shrinks to this one. It waits until after the drag, so that pressing on
        // one of several selected tiles can still move them all.
        DeselectAllTiles(l);
        ClickTileRow(l, item, false, false);
      } else if (target >= l.firstItem && target <= l.lastItem && target != item) {
        // The move gets a copy of the list as it stood beforehand, along with the live list.
        TileList copy = l;
        if (MoveSelectedTiles(copy, l, item, int16_t(target), false)) {
          TileMoveToFollow(kProcessWindow, TileRowToIndex(l, int16_t(target), false));
          if (InterOpSvc::GetMachFlowCount() >= 2) InvalWindow(kProcessWindow);
        }
      }
    }
  } else if (!extend && !toggle) {
    // A plain click on an empty row clears the selection; with either modifier the selection
    // stays.
    DeselectAllTiles(l);
    if (const auto draw = GetTileListHooks().drawTileListNeighbours) draw(kProcessWindow);
  }
  if (context) TileListContextMenu(event->where, kProcessWindow, false);
  return true;
}
