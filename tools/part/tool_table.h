#pragma once
// The part's tool table: 1,000 16-bit entries indexed by tool number (1 to 999 used), the
// status in bits 15-14 (0 no tool, 1 to 3) and the tool's cell (its slot in the tool store) in
// bits 13-0; the two lists of cells created and released in the current undo step; and the
// lathe tool shape paths kept under a cell.
#include <cstdint>
#include <vector>

class CPath;

constexpr int32_t kToolTableEntries = 1000;
constexpr int16_t kToolShapePathKind = 1;        // a tool's profile cell
constexpr int16_t kLatheToolShapePathKind = 13;  // a lathe tool's holder shape

// The entry's status bits; 0 for a number outside the table.
int32_t GetToolTableStatus(int32_t tool);
// The status as the part's users read it: an entry of status 2 whose tool is a form tool without
// a stored profile cell reads 1 (not ready to cut). 0 outside the table.
int32_t GetPartToolStatus(int32_t tool);
// Gives the operations (tool status, turret group) and the feature steppers (tool class, turret
// group, mill tool length) the table's answers.
void InstallToolTableServices();
// Puts the tool in turret group tg (the turret group the services above report); nothing for a
// number without a tool in use.
void SetToolTG(int32_t tool, int32_t tg);
// Stores a changed status and marks the table and the part changed. Out of range: nothing.
void SetToolStatus(int32_t tool, int32_t status);
// The entry's cell, -1 when its status is 0 or the number lies outside the table.
int32_t GetToolCellIndex(int32_t tool);
// The entry's cell bits whatever the status, -1 outside the table.
int32_t GetRawCellIndex(int32_t tool);
// Moves on every write of an entry (and never back), so that an answer read from the entries
// can be kept until it moves.
uint64_t ToolTableStamp();
// Gives the entry the store's lowest free slot, keeping its status; marks the table changed.
// -1 (entry unchanged) when no slot is free or the number lies outside the table.
int32_t AssignToolCellIndex(int32_t tool);
// The first tool number 1 to 999 with a non-zero status and that cell; -1 when none.
int32_t FindToolByCellIndex(int32_t cell);

// A cell made in the current step (once): a queued release of the same cell is voided.
void NoteCellCreated(int32_t cell);
// Gives a cell up: nothing when it is queued already; released at once when it was made in the
// current step (its entry voided), else queued until the step is committed.
void NoteCellReleased(int32_t cell);
// Deletes the cell's stored tool paths and removes the store's tool of that slot, at once.
// A void cell (negative) is skipped.
void ReleaseCell(int32_t cell);
// Ends the step: releases every queued cell and empties the four cell lists.
void CommitCellReleases();
// In the lists a voided entry reads -1.
const std::vector<int32_t>& NewCellList();
const std::vector<int32_t>& ReleasedCellList();
// A pair of cells whose stored tool paths go from `from` to `to` when the step is replayed.
void NoteCellMove(int32_t from, int32_t to);
const std::vector<int32_t>& CellMoveFromList();
const std::vector<int32_t>& CellMoveToList();
// Replays the moves: exchanges the two lists, then moves the profile cell and the lathe shape
// path of every From[i] to To[i] (what was at To[i] goes). Replaying twice puts them back.
void ApplyCellMoves();
void SwapCellMoveLists(std::vector<int32_t>& from, std::vector<int32_t>& to);

// Undo's exchanges. An undo state holds a copy of the table's entries and takes over the two
// cell lists gathered since the previous state, so a released cell stays in the store while a
// state can bring its tool back.
std::vector<uint16_t> CopyToolCellList();
// Exchanges the table's entries with held (kToolTableEntries of them; another count leaves both
// as they are) and marks the table changed.
void SwapToolCellList(std::vector<uint16_t>& held);
void SwapNewReleasedLists(std::vector<int32_t>& newCells, std::vector<int32_t>& releasedCells);

// Copies held back into the table (after a partial write); another count changes nothing.
void RestoreToolCellList(const std::vector<uint16_t>& held);

bool ToolTableChanged();
void SetToolTableChanged(bool changed);
// Empties the table and the cell lists (part closed or new).
void ResetToolTable();

// The table's life with the part. Load: reads 'tcel' 0 (a part without one starts with an empty
// table), loads the part's tools into the store and sets up the default tools, and clears both
// change flags. A 'tcel' of the wrong size is named in an alert and left in the file as it is:
// the table starts empty and is not written back over it. False when the table or a tool could
// not be read.
bool LoadToolCellList();
// Save: writes the table as 'tcel' 0 "tool cell list" when it changed, the part's tools when
// the store changed, the last used tool as the default of its kind (lathe part or mill tool)
// and the stored-path tables. False when the table could not be added to the part.
bool SaveToolCellList();
// Close: empties the table, its lists and the tool store.
void DisposeToolCellList();

// The lathe tool shape path of tool n (a stored path of kind 13 under its cell).
bool HasLatheToolShapePath(int32_t tool);
// Copies it into path; false when there is none.
bool GetLatheToolShapePath(CPath& path, int32_t tool);
// Replaces it by a copy of path and fires tool event 7 for n. 0, or -1 when n has no cell or
// the path cannot be stored.
int32_t StoreToolHolderPath(int32_t tool, CPath& path);

// ---- Changing tools: operations and processes follow their tools ---------------------------
// Whether an undoable tool action is open (undo kinds 3, 4, 5 and 16): cells given up are then
// queued until the commit instead of released at once.
bool ToolUndoPending();
// Makes a tool at n of the kind of the store's last used tool, that tool as template, and gives
// it its own identity (ResetNewTool). -1, with n as it was, when it cannot be made.
int32_t NewToolFromLastUsed(int32_t tool);
// Gives a freshly made or copied tool n its own identity: status 1, id n, no attributes, no
// comment or intermediate-tooling CS, a preset point of zero (a lathe tool keeps its own and
// shifts to its height), a turret group the machine has.
void ResetNewTool(int32_t tool);
// The lowest free number gets a copy of tool src (status 2); -1 when src has no tool, every
// number is taken or the copy cannot be made.
int32_t DuplicateTool(int32_t src);
// Removes tool n: its operations are deleted, its processes end with tool 0 and status 1, its
// cell is given up. Nothing for a number without a tool.
void DeleteTool(int32_t tool);
// Renumbers a tool: what stood at `to` is deleted first, operations and processes of `from`
// take `to`; the cell and its paths stay. Nothing when neither number has a tool.
void MoveTool(int32_t from, int32_t to);
// MoveTool, then a tracked number that was `from` becomes `to`.
void MoveToolTracking(int32_t& tracked, int32_t from, int32_t to);
// Renumbers the tools into the order of `order` (count numbers; a tool missing from it comes
// first, a later duplicate overrides an earlier one), or without an order by (turret group,
// position), equal keys ending in the reverse of their old order. Tools move one at a time
// through number 0, so operations and processes follow them. 0.
int32_t SortTools(int32_t count, const int16_t* order);

// Whether tool n may be used in this part: 1 when n has no tool, 3 when its turret group is not
// in the machine, 2 for a lathe tool in a part that is not a lathe part, else 0.
int32_t CheckToolOnMachine(int32_t tool);
// The highest tool number below n that passes CheckToolOnMachine; -1 when none.
int32_t PrevValidTool(int32_t tool);
