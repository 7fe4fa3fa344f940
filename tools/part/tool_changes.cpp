// Creating copies of tools, deleting, renumbering and sorting them, with the part's operations
// and processes kept on their tools.
#include <vector>

#include "document/op_services.h"
#include "document/operations.h"
#include "document/part_io.h"
#include "document/processes.h"
#include "geometry/machine_def_seam.h"
#include "tools/archive/tool_store_archives.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "document/undo_registry.h"
#include "tools/keys/tool_info.h"
#include "tools/keys/tool_info_keys.h"
#include "tools/part/session_holder_defs.h"
#include "tools/part/tool_checks.h"
#include "tools/part/tool_events.h"
#include "tools/part/tool_list.h"
#include "tools/part/tool_table.h"
#include "tools/frames/tool_cs_cache.h"

namespace {

bool InUse(int32_t tool) { return tool >= 1 && tool < kToolTableEntries && GetToolTableStatus(tool) != 0; }

bool Number(int32_t tool) { return tool >= 0 && tool < kToolTableEntries; }

void MarkPartChanged() {
  if (rPart.open) rPart.changed = 1;
}

// Moves entry `from` to `to` whole and empties `from`, through the table's undo copy so the
// bits are carried as they are.
void MoveEntry(int32_t from, int32_t to) {
  std::vector<uint16_t> entries = CopyToolCellList();
  entries[size_t(to)] = entries[size_t(from)];
  entries[size_t(from)] = uint16_t(entries[size_t(from)] & 0x3FFF);
  RestoreToolCellList(entries);
  SetToolTableChanged(true);
  MarkPartChanged();
}

}  // namespace

bool ToolUndoPending() {
  const int32_t kind = GetLastUndoKind();
  return kind == 3 || kind == 4 || kind == 5 || kind == 16;
}

int32_t NewToolFromLastUsed(int32_t tool) {
  if (tool < 1 || tool >= kToolTableEntries) return -1;
  const QVTools::QV_MarskTool* last = QVTools::GetLastUsedTool(tool);
  QVTools::qv_teToolTypes type = last ? last->GetType() : QVTools::kNoToolType;
  if (type == QVTools::kNoToolType) type = QVTools::ToolType(0);
  if (QVTools::CreateMarskTool(tool, type, "", last) != 0) return -1;
  ResetNewTool(tool);
  // The orientation remembered for the machine and turret group: a mill tool always takes it,
  // a lathe tool only where its position lets it turn (no intermediate tooling, more than one
  // orientation allowed). A form lathe tool gets 6; another lathe tool keeps 5 or 6, else 6.
  QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  if (!t) return 0;
  if (QVTools::QV_LatheTool* lathe = QVTools::GetLatheTool(t)) {
    // The orientation setter leaves form tools alone, so theirs is set on the tool itself.
    if (!IsDimensionedTool(t)) {
      lathe->SetOrientation(6);
      return 0;
    }
    int32_t orient = 6;
    if (!HasITPos(t) && !TGToolPosSingleOrient(t->GetTG(), t->GetTGPos())) {
      orient = GetHolderOrientDefault(lathe->GetHolderType(), t->GetTG(), lathe);
    } else {
      const int32_t current = GetLTlOrientCode(tool);
      if (current == 5 || current == 6) orient = current;
    }
    SetToolInfoI(tool, 210, &orient);
  } else if (QVTools::GetMillTool(t)) {
    const int32_t orient = GetMillOrientDefault(t->GetTG());
    SetToolInfoI(tool, 115, &orient);
  }
  return 0;
}

void ResetNewTool(int32_t tool) {
  QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  if (!t) return;
  SetToolStatus(tool, 1);
  t->SetID(tool);
  t->SetAttIndex(-1);
  double preset[3] = {0, 0, 0};
  double shift[3] = {0, 0, 0};
  if (QVTools::GetLatheTool(t)) {
    t->GetPresetPt(preset);
    shift[2] = preset[2];
  } else {
    t->SetPresetPt(preset);
  }
  t->SetTCShift(shift);
  t->SetComment(L"");
  t->SetITCSName(L"");
  if (t->GetTG() < 1 || !TGExists(t->GetTG())) t->SetTG(1);
  SetToolTableChanged(true);
  QVTools::SetToolStoreChanged(true);
  MarkPartChanged();
  if (ToolUndoPending()) NoteCellCreated(GetToolCellIndex(tool));
  TellToolListListeners(kToolListCreated, tool, 0);
}

int32_t DuplicateTool(int32_t src) {
  const QVTools::QV_MarskTool* tool = QVTools::GetTool(src);
  if (!tool) return -1;
  for (int32_t n = 1; n < kToolTableEntries; ++n) {
    if (GetToolTableStatus(n) != 0) continue;
    // Without a free cell the copy is not made and the empty entry stays empty.
    if (QVTools::CreateMarskTool(n, tool->GetType(), "", tool) != 0) return -1;
    SetToolStatus(n, 2);
    return n;
  }
  return -1;
}

void DeleteTool(int32_t tool) {
  if (!InUse(tool)) return;
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStatus(op) != 0 && GetOpTool(op) == tool) KillOp(op);
  }
  for (int16_t p = 1; p <= kMaxProcesses; ++p) {
    if (GetProcessStatus(p) != 0 && GetProcessTool(p) == tool) {
      SetProcessStatus(p, 1);
      SetProcessTool(p, 0);
    }
  }
  SetToolSelected(tool, false);
  TellToolListListeners(kToolListSelection, tool, 0);
  TellToolListListeners(kToolListGone, tool, 0);
  SetToolListFlags(tool, uint8_t(GetToolListFlags(tool) & ~kToolListCurrentTile));
  if (AnchorToolNumber() == tool) SetAnchorToolNumber(-1);
  const QVTools::QV_MarskTool* last = QVTools::GetLastUsedTool();
  if (LathePart() || QVTools::GetToolClass(last) == QVTools::kMillClass) {
    QVTools::SaveLastUsedAsDefault();
  }
  const int32_t cell = GetToolCellIndex(tool);
  if (ToolUndoPending()) NoteCellReleased(cell);
  else ReleaseCell(cell);
  SetToolStatus(tool, 0);
  QVTools::SetToolStoreChanged(true);
  SetToolTableChanged(true);
  MarkPartChanged();
}

void MoveTool(int32_t from, int32_t to) {
  if (!Number(from) || !Number(to) || from == to) return;
  if (GetToolTableStatus(from) == 0 && GetToolTableStatus(to) == 0) return;
  // Both numbers' cached frames go: the list's renumbering notice is not sent to the cache.
  ForgetToolInCSCache(from);
  ForgetToolInCSCache(to);
  DeleteTool(to);
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStatus(op) != 0 && GetOpTool(op) == from) SetOpTool(op, int16_t(to));
  }
  for (int16_t p = 1; p <= kMaxProcesses; ++p) {
    if (GetProcessStatus(p) != 0 && GetProcessTool(p) == from) SetProcessTool(p, int16_t(to));
  }
  // The list's bits travel with the tool.
  const uint8_t bits = uint8_t(GetToolListFlags(from) & (kToolListSelected | kToolListCurrentTile));
  SetToolListFlags(to, uint8_t((GetToolListFlags(to) & ~(kToolListSelected | kToolListCurrentTile)) | bits));
  TellToolListListeners(kToolListSelection, from, (bits & kToolListSelected) ? 1 : 0);
  TellToolListListeners(kToolListSelection, from, 0);
  SetToolListFlags(from, uint8_t(GetToolListFlags(from) & ~(kToolListSelected | kToolListCurrentTile)));
  if (AnchorToolNumber() == from) SetAnchorToolNumber(to);
  MoveEntry(from, to);
  TellToolListListeners(kToolListMoved, from, to);
}

void MoveToolTracking(int32_t& tracked, int32_t from, int32_t to) {
  MoveTool(from, to);
  if (tracked == from) tracked = to;
}

int32_t SortTools(int32_t count, const int16_t* order) {
  // The insertion sort moves one tool at a time through the scratch number 0, and none of its
  // moves lands on a tool (the target is always emptied first), so the whole sort is a
  // renumbering. It is played out on the numbers alone and applied to the table, the operations
  // and the processes once, instead of visiting every operation on every move.
  const size_t n = size_t(kToolTableEntries);
  std::vector<int32_t> rank(n, 0);
  const bool byOrder = count > 0 && order;
  if (byOrder) {
    for (int32_t i = 0; i < count; ++i) {
      if (InUse(order[i])) rank[size_t(order[i])] = i + 1;
    }
  }
  struct Key {
    int32_t tg = 0, pos = 0;
  };
  std::vector<Key> key(n);
  std::vector<int32_t> at(n, 0);  // at[p]: the old number of the tool now at p, 0 for none
  for (int32_t t = 1; t < kToolTableEntries; ++t) {
    if (!InUse(t)) continue;
    at[size_t(t)] = t;
    if (const QVTools::QV_MarskTool* tool = QVTools::GetTool(t)) key[size_t(t)] = {tool->GetTG(), tool->GetTGPos()};
  }
  // Whether the tool at k stops the scan for one of rank r and key kj: it sorts at or before it.
  // Equal keys do not stop it, so such tools end in the reverse of their old order.
  auto stops = [&](int32_t k, int32_t r, const Key& kj) {
    if (byOrder) return rank[size_t(k)] <= r;
    const Key& kk = key[size_t(at[size_t(k)])];
    return kk.tg < kj.tg || (kk.tg == kj.tg && kk.pos < kj.pos);
  };
  bool moved = false;
  for (int32_t j = 1; j < kToolTableEntries; ++j) {
    if (at[size_t(j)] == 0) continue;
    const int32_t r = rank[size_t(j)];
    const Key kj = key[size_t(at[size_t(j)])];
    int32_t p = 1;
    for (int32_t k = j - 1; k >= 1; --k) {
      if (at[size_t(k)] != 0 && stops(k, r, kj)) {
        p = k + 1;
        break;
      }
    }
    if (p >= j) continue;
    const int32_t tool = at[size_t(j)];
    for (int32_t g = j; g > p; --g) {
      at[size_t(g)] = at[size_t(g - 1)];
      rank[size_t(g)] = rank[size_t(g - 1)];
    }
    at[size_t(p)] = tool;
    rank[size_t(p)] = r;
    moved = true;
  }
  // The number the tool dialog shows is followed through the renumbering.
  int32_t tracked = ToolDialogOpen() ? DialogToolNumber() : -1;
  if (moved) {
    // The whole sort is one undo step: the tables are held before anything moves.
    BeginMultipleUndo();
    PushUndoState(4);
    std::vector<int32_t> renumber(n, 0);  // old number -> new number
    const std::vector<uint16_t> old = CopyToolCellList();
    std::vector<uint16_t> entries = old;
    for (int32_t p = 1; p < kToolTableEntries; ++p) {
      const int32_t from = at[size_t(p)];
      if (from != 0) renumber[size_t(from)] = p;
      // An empty number keeps its cell bits, as a number a tool leaves does.
      entries[size_t(p)] = from != 0 ? old[size_t(from)] : uint16_t(old[size_t(p)] & 0x3FFF);
    }
    RestoreToolCellList(entries);
    // Operations and processes without a tool (0) keep none.
    for (int16_t op = 1; op <= kMaxOps; ++op) {
      if (GetOpStatus(op) == 0) continue;
      const int32_t t = GetOpTool(op);
      if (t >= 1 && t < kToolTableEntries && renumber[size_t(t)] != 0 && renumber[size_t(t)] != t) {
        SetOpTool(op, int16_t(renumber[size_t(t)]));
      }
    }
    for (int16_t pr = 1; pr <= kMaxProcesses; ++pr) {
      if (GetProcessStatus(pr) == 0) continue;
      const int32_t t = GetProcessTool(pr);
      if (t >= 1 && t < kToolTableEntries && renumber[size_t(t)] != 0 && renumber[size_t(t)] != t) {
        SetProcessTool(pr, int16_t(renumber[size_t(t)]));
      }
    }
    // The list's bits follow their tools; a number left empty keeps none.
    std::vector<uint8_t> flags(n, 0);
    for (int32_t p = 1; p < kToolTableEntries; ++p) {
      const int32_t from = at[size_t(p)];
      flags[size_t(p)] = from != 0 ? GetToolListFlags(from) : (InUse(p) ? GetToolListFlags(p) : 0);
    }
    for (int32_t p = 1; p < kToolTableEntries; ++p) SetToolListFlags(p, flags[size_t(p)]);
    if (tracked >= 1 && tracked < kToolTableEntries && renumber[size_t(tracked)] != 0) tracked = renumber[size_t(tracked)];
    EndMultipleUndo();
  }
  SetAnchorToolNumber(LowestCurrentTile());
  SetToolGroupBreaks(ComputeToolGroupBreaks());
  SetToolTableChanged(true);
  MarkPartChanged();
  if (tracked > 0) {
    // The dialog is closed; reopening it on the tool's tile waits for the tool list window.
    SendToolDialogMessage(kToolDlgClose, 0, nullptr);
    SetDialogToolNumber(0);
  }
  return 0;
}
