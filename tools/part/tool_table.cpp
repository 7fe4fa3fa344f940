/*
 * Maps tool numbers to cells of the tool store and delays freeing a given-up cell, so that undo
 * can still bring its tool back. The state sits in one static table, and a stamp beside it moves
 * with the entries so that kept answers can be checked for age. Cells made or given up during a
 * step gather in lists, which undo states exchange for their own; CommitCellReleases frees what is
 * still queued. Stored paths are keyed by cell, not by tool number, so a tool that keeps its cell
 * keeps its paths. InstallToolTableServices hands the lookups to operations, steppers and path
 * drawing.
 */
#include "tools/part/tool_table.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "document/op_services.h"
#include "document/part_io.h"
#include "pathdata/togeometry/path_to_geometry.h"
#include "pathdata/steppers/mach_tree.h"
#include "geometry/machine_def_seam.h"
#include "tools/frames/tool_cs_cache.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_services.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"

namespace {

// The low 14 bits hold the cell and the top two the status: 0x8005 is status 2 with cell 5.
constexpr uint16_t kCellMask = 0x3FFF;
constexpr int kStatusShift = 14;

struct ToolTable {
  // Read through Entries(), written only through WritableEntries(), which moves the stamp.
  std::array<uint16_t, kToolTableEntries> entries{};
  bool changed = false;
  std::vector<int32_t> newCells;       // created in the current step
  std::vector<int32_t> releasedCells;  // given up, released at the next commit
  std::vector<int32_t> moveFrom, moveTo;  // stored paths to move when a step is replayed
  bool damaged = false;  // the part's 'tcel' could not be read: never written over
};

ToolTable& Table() {
  static ToolTable table;
  return table;
}

// Outside the table: a reset must not bring it back to an earlier value.
std::atomic<uint64_t> gEntriesStamp{0};

const std::array<uint16_t, kToolTableEntries>& Entries() { return Table().entries; }

// Every write of the entries goes through here.
std::array<uint16_t, kToolTableEntries>& WritableEntries() {
  // The stamp moves when the reference is handed out, not at the write itself. Fetch the reference
  // anew for each change; writing through a kept one would leave ToolTableStamp() where it was.
  gEntriesStamp.fetch_add(1, std::memory_order_relaxed);
  return Table().entries;
}

bool InTable(int32_t tool) { return tool >= 0 && tool < kToolTableEntries; }

void MarkPartChanged() {
  if (rPart.open) rPart.changed = 1;
}

}  // namespace

int32_t GetToolTableStatus(int32_t tool) {
  return InTable(tool) ? Entries()[tool] >> kStatusShift : 0;
}

int32_t GetPartToolStatus(int32_t tool) {
  const int32_t status = GetToolTableStatus(tool);
  if (status != 2) return status;
  const QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  if (t && QVTools::IsFormToolType(t->GetType()) &&
      !StoredPathExists(kToolShapePathKind, int16_t(GetToolCellIndex(tool)))) {
    return 1;
  }
  return status;
}

namespace {
int32_t ToolTurretGroup(int32_t tool) {
  const QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  return t ? t->GetTG() : 0;
}
}  // namespace

void SetToolTG(int32_t tool, int32_t tg) {
  if (GetToolTableStatus(tool) == 0) return;
  if (QVTools::QV_MarskTool* t = QVTools::GetTool(tool)) t->SetTG(tg);
}

void InstallToolTableServices() {
  // Each hook set is read, amended and set back whole, so entries installed by other code survive.
  OpServiceHooks ops = GetOpServiceHooks();
  ops.getToolStatus = &GetPartToolStatus;
  ops.getToolTG = &ToolTurretGroup;
  SetOpServiceHooks(ops);
  StepperServices steps = GetStepperServices();
  steps.GetToolType = [](int32_t tool) { return int32_t(QVTools::GetToolClass(tool)); };
  steps.GetToolTG = &ToolTurretGroup;
  steps.GetMTlLen = &::GetMTlLen;
  SetStepperServices(steps);
  // Toolpaths made into geometry draw their tool-axis lines with the current tool's length.
  PathGeometryHooks geo = GetPathGeometryHooks();
  geo.curTool = &GetCurrentToolNumber;
  geo.getToolStatus = &GetPartToolStatus;
  geo.getMTlLen = &::GetMTlLen;
  SetPathGeometryHooks(geo);
  InstallToolInfoServices();
}

void SetToolStatus(int32_t tool, int32_t status) {
  if (!InTable(tool)) return;
  const uint16_t e = Entries()[tool];
  // Only the low two bits of status count: 3 becomes 0xC000, while 4 would store 0.
  const uint16_t bits = uint16_t((status & 3) << kStatusShift);
  // An unchanged status moves no stamp and marks nothing changed, so kept answers stay valid.
  if ((e & ~kCellMask) == bits) return;
  WritableEntries()[tool] = uint16_t((e & kCellMask) | bits);
  Table().changed = true;
  MarkPartChanged();
}

int32_t GetToolCellIndex(int32_t tool) {
  // Cell 0 is a real cell and an entry of status 0 may still carry old cell bits, so the status
  // decides and -1 means none.
  if (GetToolTableStatus(tool) == 0) return -1;
  return Entries()[tool] & kCellMask;
}

int32_t GetRawCellIndex(int32_t tool) { return InTable(tool) ? Entries()[tool] & kCellMask : -1; }

int32_t AssignToolCellIndex(int32_t tool) {
  if (!InTable(tool)) return -1;
  const int32_t cell = QVTools::FindFreeToolSlot();
  if (cell < 0) return -1;
  uint16_t& e = WritableEntries()[tool];
  // The status bits are kept: an entry of status 0 still reads -1 from GetToolCellIndex until
  // SetToolStatus raises it.
  e = uint16_t((e & ~kCellMask) | uint16_t(cell));
  Table().changed = true;
  return cell;
}

int32_t FindToolByCellIndex(int32_t cell) {
  for (int32_t n = 1; n < kToolTableEntries; ++n) {
    if (GetToolTableStatus(n) != 0 && (Entries()[n] & kCellMask) == cell) return n;
  }
  return -1;
}

void NoteCellCreated(int32_t cell) {
  std::vector<int32_t>& made = Table().newCells;
  if (std::find(made.begin(), made.end(), cell) != made.end()) return;
  std::vector<int32_t>& released = Table().releasedCells;
  auto it = std::find(released.begin(), released.end(), cell);
  // Voided rather than erased; ReleaseCell skips negative cells, so the commit passes over it.
  if (it != released.end()) *it = -1;  // taken back before the commit could free it
  made.push_back(cell);
}

// A cell 7 noted as created in this step is freed here and its entry in the created list becomes
// -1. A cell 12 from an earlier step is only queued, and its tool stays in the store until the
// release.
void NoteCellReleased(int32_t cell) {
  std::vector<int32_t>& released = Table().releasedCells;
  if (std::find(released.begin(), released.end(), cell) != released.end()) return;
  std::vector<int32_t>& made = Table().newCells;
  auto it = std::find(made.begin(), made.end(), cell);
  if (it != made.end()) {
    // Made and given up within one step: nothing can bring it back.
    *it = -1;
    ReleaseCell(cell);
    return;
  }
  released.push_back(cell);
}

void ReleaseCell(int32_t cell) {
  if (cell < 0) return;
  // Both path kinds go with the slot; otherwise the next tool given this slot would inherit the
  // old tool's shapes.
  DeleteStoredPath(kToolShapePathKind, int16_t(cell));
  DeleteStoredPath(kLatheToolShapePathKind, int16_t(cell));
  QVTools::RemoveToolAtSlot(cell);
}

void CommitCellReleases() {
  // Taken out first: a release may reach code that notes cells again.
  std::vector<int32_t> released;
  released.swap(Table().releasedCells);
  Table().newCells.clear();
  Table().moveFrom.clear();
  Table().moveTo.clear();
  for (int32_t cell : released) ReleaseCell(cell);
}

const std::vector<int32_t>& NewCellList() { return Table().newCells; }
const std::vector<int32_t>& ReleasedCellList() { return Table().releasedCells; }

void NoteCellMove(int32_t from, int32_t to) {
  Table().moveFrom.push_back(from);
  Table().moveTo.push_back(to);
}

const std::vector<int32_t>& CellMoveFromList() { return Table().moveFrom; }
const std::vector<int32_t>& CellMoveToList() { return Table().moveTo; }

void ApplyCellMoves() {
  ToolTable& t = Table();
  // Exchanging first is what makes a replay reverse the last one: a noted move 3 to 8 is replayed
  // as 8 to 3, and the next replay runs 3 to 8 again.
  std::swap(t.moveFrom, t.moveTo);
  // The lists are swapped as a whole by the undo states, so their lengths agree; a pair with a
  // void or missing half is skipped rather than moving a path onto an unknown cell.
  const size_t count = std::min(t.moveFrom.size(), t.moveTo.size());
  for (size_t i = 0; i < count; ++i) {
    const int32_t from = t.moveFrom[i], to = t.moveTo[i];
    if (from < 0 || to < 0 || from == to) continue;
    for (int16_t kind : {kToolShapePathKind, kLatheToolShapePathKind}) {
      // With no path under the source cell, the target cell's path is left alone.
      if (StoredPathExists(kind, int16_t(from))) MoveStoredPath(kind, int16_t(from), kind, int16_t(to));
    }
  }
}

void SwapCellMoveLists(std::vector<int32_t>& from, std::vector<int32_t>& to) {
  std::swap(Table().moveFrom, from);
  std::swap(Table().moveTo, to);
}

std::vector<uint16_t> CopyToolCellList() {
  return std::vector<uint16_t>(Entries().begin(), Entries().end());
}

void SwapToolCellList(std::vector<uint16_t>& held) {
  if (held.size() != size_t(kToolTableEntries)) return;
  // held receives the entries it replaces, so the same call serves both undo and redo.
  std::swap_ranges(held.begin(), held.end(), WritableEntries().begin());
  Table().changed = true;
  MarkPartChanged();
}

void SwapNewReleasedLists(std::vector<int32_t>& newCells, std::vector<int32_t>& releasedCells) {
  std::swap(Table().newCells, newCells);
  std::swap(Table().releasedCells, releasedCells);
}

void RestoreToolCellList(const std::vector<uint16_t>& held) {
  if (held.size() != size_t(kToolTableEntries)) return;
  // Moves the stamp but leaves the change flags as they were, unlike SwapToolCellList.
  std::copy(held.begin(), held.end(), WritableEntries().begin());
}

bool ToolTableChanged() { return Table().changed; }
void SetToolTableChanged(bool changed) { Table().changed = changed; }

void ResetToolTable() {
  // The assignment below bypasses WritableEntries(), so the stamp is moved by hand; without this,
  // answers kept from the old table would still look current.
  gEntriesStamp.fetch_add(1, std::memory_order_relaxed);
  Table() = ToolTable{};
  // Every cell is free again: frames keyed by the old cells belong to no tool.
  ClearToolCSCache();
}

uint64_t ToolTableStamp() { return gEntriesStamp.load(std::memory_order_relaxed); }

bool HasLatheToolShapePath(int32_t tool) {
  const int32_t cell = GetToolCellIndex(tool);
  return cell >= 0 && StoredPathExists(kLatheToolShapePathKind, int16_t(cell));
}

bool GetLatheToolShapePath(CPath& path, int32_t tool) {
  if (!HasLatheToolShapePath(tool)) return false;
  CPath stored;
  if (!stored.open_ex(kLatheToolShapePathKind, int16_t(GetToolCellIndex(tool)), false, 0, 0)) {
    return false;
  }
  const bool copied = stored.copy_to(path);
  stored.close();
  return copied;
}

int32_t StoreToolHolderPath(int32_t tool, CPath& path) {
  const int32_t cell = GetToolCellIndex(tool);
  if (cell < 0) return -1;
  // The old shape goes before the new one is written, so a failure further down leaves the tool
  // without a holder shape.
  DeleteStoredPath(kLatheToolShapePathKind, int16_t(cell));
  CPath stored;
  if (!stored.open_ex(kLatheToolShapePathKind, int16_t(cell), false, 1, 0)) return -1;
  const bool copied = path.copy_to(stored);
  // Closed even when the copy failed, so the stored path is not left open; the tool event fires
  // only after both succeed.
  const bool closed = stored.close();
  if (!copied || !closed) return -1;
  qvi_TriggerToolCallback(7, tool);
  return 0;
}

int32_t CheckToolOnMachine(int32_t tool) {
  const QVTools::QV_MarskTool* t =
      tool >= 1 && GetToolTableStatus(tool) != 0 ? QVTools::GetTool(tool) : nullptr;
  if (!t) return 1;
  // The turret group is tested before the tool class: a lathe tool in a mill part whose group is
  // also missing gives 3, not 2.
  if (!TGExists(t->GetTG())) return 3;
  if (LathePart() || QVTools::GetToolClass(t) != QVTools::kLatheClass) return 0;
  return 2;
}

int32_t PrevValidTool(int32_t tool) {
  // A number past the table is clamped, so 5000 starts the search at 999; for 1 or less the loop
  // never runs and the answer is -1.
  for (int32_t n = std::min(tool, kToolTableEntries) - 1; n >= 1; --n) {
    if (CheckToolOnMachine(n) == 0) return n;
  }
  return -1;
}
