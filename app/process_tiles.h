#pragma once
// The process list (window 5) at work: what a drop on a process row does (a tool from the tool
// list, window 4, gives the process its tool; a kind tile of the CAM palette, window 13, makes a
// process of that kind or changes the kind of the one there), the drop applied to every selected
// process with the option key, the tools dropped in a row from the tool list, and the clicks on
// the process tiles (selection, drag, double click opening the dialog of the process).
//
// Every drop is one undo step (kind 7). The dialog a drop ends with opens through the opener of
// the process's machine kind (OpenProcessDialog, app/redo_all.h) in the mode that fits: 0 new
// defaults, 1 tool assigned, 2 kind changed, 3 opened as it stands.
#include "app/tile_lists.h"
#include "platform/events.h"

#include <cstdint>

constexpr int32_t kToolTileSource = 4;      // the tool list: the source is a tool number
constexpr int32_t kKindTileSource = 13;     // the CAM palette: the source is a kind tile 1 to 5

// The kind of a kind tile (1 to 5) for a mill or a lathe palette; -1 for any other tile. Mill:
// 1 drill (0), 2 contour (1), 3 pocket (2), 4 surface (4), 5 thread mill (3); lathe: tile n is
// kind n - 1 (contour, rough, thread, drill, utility).
int32_t KindOfProcessTile(int16_t tile, bool lathe);

// A drop on process n (1 to 99) of a tool (sourceWindow 4, source the tool number) or a kind tile
// (13, source the tile). With insert an empty row is opened at n first (the processes from n on
// move down one); a full list refuses that silently. False when nothing was dropped (n outside
// the list, a full list, an unknown source, a kind dropped on a process whose tool is not ready:
// text 57 of string list 911).
bool DropOnProcessTile(int32_t sourceWindow, int16_t source, int16_t process, bool insert);
// Whether the process of a row may take a tool: it must be a process number from 1 to 99, and a
// custom process only when its custom data declares "MovesTool" (otherwise text 93 of string
// list 911 is alerted).
bool CanDropToolOnProcessRow(int16_t process);

// The process's dialog in mode 3, for a selected process only; the selection listeners hear of
// it (list code 1, action 2).
void OpenProcessDialogByIndex(int16_t process);

// A custom palette tile (item -100 - k) dropped on a process: without multi the target row is
// selected alone and the custom process is assigned to it; with multi to every selected process
// from 99 down to 1 (index 0 is the list's parking slot and never a process), the process-batch
// flag raised until the lowest one.
void DropOnSelectedProcesses(int16_t customItem, int16_t process, bool insert, bool multi);
// The same walk for a tool or a kind tile (DropOnProcessTile on each selected process, no insert).
void DropTileOnProcesses(int32_t sourceWindow, int16_t source, int16_t process, bool insert, bool multi);

// The selected tools dropped on the process list from process `first`: with multi (the option
// key alone, some process selected) the first selected tool goes to every selected process;
// otherwise each selected tool in turn goes to the next process from `first` while that stays at
// 99 or below and may take a tool. A tool whose status is not 2 stops the walk (text 57 of string
// list 911). When no process got status 2 the processes dropped on are selected; otherwise the
// dialog of the first one that did opens. Inside one undo group. The count of processes dropped on.
int16_t DropSelectedToolsOnProcesses(int16_t first, bool multi);

// The option-key drag of process tiles: a copy of every selected complete process (status 2)
// lands, in their order, from index on; an occupied row is opened first (the processes from
// there on move one row on), and a full list stops the copies there. One undo step; the copies
// are selected. The number of copies made.
int32_t CopySelectedProcessesTo(int16_t index);
// A click on a process tile (item 3 and up) of window 5: a double click opens the process's
// dialog (mode 3), or with the primary modifier closes an empty row or opens one before a
// process; a click selects by the
// modifiers and drags the selected processes to another row; a plain click on an empty row
// clears the selection; the option key copies the dragged processes instead. True when taken.
bool ProcessTileClick(int16_t item, EventRecord* event);

// The item handlers of the list windows 3 (operations), 4 (tools) and 5 (processes), for a hit
// the dialog layer reports (a control-click) and for the lists' own content clicks alike: items 1
// and 2 scroll the list by their arrow, or with the control key open the window's context menu;
// the tile items go to the list's tile click. After a click in window 3 or 5 the build page
// (WindowClickHooks::refreshBuildPage) shows what it changed. True when the item was the list's.
bool HandleTileListItem(int16_t window, int16_t item, EventRecord* event);
void HandleOpListItem(int16_t item, EventRecord* event);
void HandleToolListItem(int16_t item, EventRecord* event);
bool HandleProcessListItem(int16_t item, EventRecord* event);

// The context menu a control-click on a list tile asks for. Empty: DoContextMenu of the window.
struct ProcessTileHooks {
  // selection: a context click with a selection modifier while some process is selected.
  void (*contextMenu)(Point where, int16_t window, bool selection) = nullptr;
};
void SetProcessTileHooks(const ProcessTileHooks& hooks);
const ProcessTileHooks& GetProcessTileHooks();
// The context menu of list window 3, 4 or 5 at a global point, through the hook above.
void TileListContextMenu(Point where, int16_t window, bool selection);
