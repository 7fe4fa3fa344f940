#include "document/op_table_utils.h"

#include "document/process_groups.h"

#include "document/op_kinds.h"
#include "document/op_persist.h"
#include "document/op_services.h"
#include "document/op_texts.h"
#include "document/op_tile_list_state.h"
#include "document/op_utools.h"
#include "document/op_value_queries.h"
#include "document/operations.h"
#include "document/processes.h"
#include "document/undo/undo_manager.h"
#include "geometry/geo_services.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/part_mach_pref.h"
#include "pathdata/regions/shape_traverse.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

bool HoldsOp(int16_t op) { return GetOpStoredStatus(op) != 0; }

void CopyText(int16_t from, int16_t to, int which) {
  // which: 0 comment, 1 start text, 2 end text
  const bool has = which == 0 ? HasOpComment(from)
                   : which == 1 ? HasOpUtilStartText(from)
                                : HasOpUtilEndText(from);
  if (!has) return;
  const int32_t length =
      which == 0 ? GetOpCommentLength(from) : GetOpUtilTextLength(from, which == 1);
  if (length <= 0) return;
  std::vector<char16_t> text(static_cast<size_t>(length) + 1, u'\0');
  if (which == 0) {
    GetOpCommentW(text.data(), from);
    SetOpCommentW(text.data(), to);
  } else {
    GetOpUtilTextW(text.data(), which == 1, from);
    SetOpUtilTextW(text.data(), which == 1, to);
  }
}

}  // namespace

int16_t GetOpNumberOfSlot(int16_t slot) {
  if (slot < 0) return 0;
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    const uint16_t entry = GetOpEntry(op);
    if ((entry >> kOpStatusShift) != 0 && (entry & kOpSlotMask) == uint16_t(slot)) return op;
  }
  return 0;
}

void CopyOp(int16_t from, int16_t to) {
  if (from == to || from < 1 || to < 1 || from > kMaxOps || to > kMaxOps) return;
  if (!HoldsOp(from) && !HoldsOp(to)) return;
  OpRecord src;
  const bool has = GetOpRecord(from, src);
  KillOp(to);
  CopyOpUTools(from, to);
  // A number without an operation has nothing to give: a record here would hold a slot under
  // status 0, lost to every operation.
  if (!has) return;
  if (!NewOp(to)) return;
  const uint16_t slotBits = uint16_t(GetOpEntry(to) & kOpSlotMask);
  SetOpEntry(to, uint16_t((GetOpEntry(from) & ~kOpSlotMask) | slotBits));
  const int16_t fromSlot = GetOpDataIndex(from);
  const int16_t toSlot = GetOpDataIndex(to);
  uint8_t* p = OpSlotBytes(toSlot);
  if (!p) return;
  // Tool, process id and item; workgroup, coordinate systems and flags; the 12 bytes at 62.
  std::memcpy(p + 0, src.head + 0, 6);
  std::memcpy(p + 40, src.head + 40, 10);
  std::memcpy(p + 62, src.head + 62, 12);
  const int32_t attr = src.get(OpHead::kAttrSet);
  const OpServiceHooks& hooks = GetOpServiceHooks();
  WriteLE<int32_t>(p + OpHead::kAttrSet.offset,
                   attr != -1 && hooks.dupAttrSet ? hooks.dupAttrSet(attr) : attr);
  std::memcpy(p + kOpHeadSize, &src.info, sizeof src.info);

  CopyOpSlotPaths(fromSlot, toSlot);
  SetOpStockHistory(to, GetOpStockHistory(from));
  for (int which = 0; which < 3; ++which) CopyText(from, to, which);
  StoreOpCustomCopy(toSlot, GetSlotCustomHandle(fromSlot, false));
  StoreOpCustomXCopy(toSlot, GetSlotCustomHandle(fromSlot, true));

  OpListState& state = GetOpListState();
  state.listChanged = 1;
  state.dataChanged = 1;
  GeoSetPartChanged();
  FireOpDirtyCallbacks(4, {to, 0});
  NotifyOpChanged(to);
  if (hooks.refreshOpTile) hooks.refreshOpTile(to);
  MarkTileStructureChanged();

  const uint8_t fromFlags = GetOpTileFlags(from);
  SetOpTileFlags(to, uint8_t((GetOpTileFlags(to) & ~(kOpTileSelected | kOpTileAnchor)) |
                             (fromFlags & (kOpTileSelected | kOpTileAnchor))));
  OpNotifySelectionListeners(kOpTileListCode, 0, to, (fromFlags & kOpTileSelected) ? 1 : 0);
  if (hooks.triggerClearanceRecalc) hooks.triggerClearanceRecalc(0);
  if (hooks.noteSimOpListChanged) hooks.noteSimOpListChanged();
}

void PurgeOrphanSlots() {
  OpListState& state = GetOpListState();
  const int16_t n = state.slotCount;
  std::vector<int16_t> used;
  for (int16_t s = 0; s < n; ++s) {
    OpRecord r;
    if (GetOpSlotRecord(s, r) && !r.isFree()) used.push_back(s);
  }
  for (int16_t op = 1; op <= kMaxOps && !used.empty(); ++op) {
    if (!HoldsOp(op)) continue;
    const int16_t s = GetOpDataIndex(op);
    auto it = std::find(used.begin(), used.end(), s);
    if (it != used.end()) used.erase(it);
  }
  if (used.empty()) return;
  state.dataChanged = 1;
  for (int16_t s : used) FreeOpSlot(s);
}

bool SlotListContains(int16_t slot, const std::vector<int16_t>& list) {
  return std::find(list.begin(), list.end(), slot) != list.end();
}

namespace {
uint8_t* EntryAt(Handle list, int32_t number) {
  if (!list || !*list || number < 0) return nullptr;
  if (int64_t(number) * 2 + 2 > int64_t(GetHandleSize(list))) return nullptr;
  return reinterpret_cast<uint8_t*>(*list) + number * 2;
}
}  // namespace

void SetEntrySlot(Handle list, int32_t number, int16_t value) {
  uint8_t* p = EntryAt(list, number);
  if (!p) return;
  const uint16_t e = ReadLE<uint16_t>(p);
  WriteLE<uint16_t>(p, uint16_t((e & ~kOpSlotMask) | (uint16_t(value) & kOpSlotMask)));
}

uint16_t SetEntryStatus(Handle list, int32_t number, int32_t value) {
  uint8_t* p = EntryAt(list, number);
  if (!p) return 0;
  const uint16_t e = uint16_t((ReadLE<uint16_t>(p) & kOpSlotMask) |
                              ((uint16_t(value) & 3u) << kOpStatusShift));
  WriteLE<uint16_t>(p, e);
  return e;
}

Handle SnapshotOpList() {
  Handle h = GetOpListState().list;
  if (!h) return nullptr;
  if (HandToHand(&h) != noErr) return nullptr;
  return h;
}

void CollectSelectedOpsWithSiblings(std::vector<int16_t>& list) {
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (!HoldsOp(op) || !(GetOpTileFlags(op) & kOpTileSelected)) continue;
    list.push_back(op);
    std::vector<int16_t> siblings;
    CollectSiblingUtilityOps(op, siblings);
    for (int16_t s : siblings)
      if (!SlotListContains(s, list)) list.push_back(s);
  }
}

namespace {
void SortUnique(std::vector<int16_t>& list) {
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
}
}  // namespace

void CollectPathSlots(std::vector<int16_t>& list) {
  list.clear();
  for (int16_t kind : kOpSlotPathKinds)
    if (kind != 5) ListStoredPathIndices(kind, list);
  SortUnique(list);
}

void CollectLiveSlots(std::vector<int16_t>& list) {
  list.clear();
  CollectUsedOpSlots(GetOpListState().list, list);
  CollectUndoOpSlots(list);
  SortUnique(list);
}

int16_t FindSiblingLatheOp(int16_t op) {
  if (!HoldsOp(op)) return -1;
  const int16_t process = GetOpProcessID(op);
  const int16_t item = GetOpProcessItem(op);
  for (int16_t n = 1; n <= kMaxOps; ++n) {
    if (GetOpStatus(n) != 2 || GetOpMachineType(n) != 1 || GetLOpChainFlag(n) != 0) continue;
    if (GetOpProcessID(n) == process && GetOpProcessItem(n) == item) return n;
  }
  return -1;
}

namespace {
// The text of op (which: 0 comment, 1 start, 2 end), empty when there is none.
std::u16string ReadText(int16_t op, int which) {
  const int32_t length =
      which == 0 ? GetOpCommentLength(op) : GetOpUtilTextLength(op, which == 1);
  if (length <= 0) return {};
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  if (which == 0) GetOpCommentW(text.data(), op);
  else GetOpUtilTextW(text.data(), which == 1, op);
  return text.c_str();
}

Handle CopyOf(Handle h) {
  if (!h) return nullptr;
  Handle copy = h;
  return HandToHand(&copy) == noErr ? copy : nullptr;
}
}  // namespace

void DupOpWithNewSlot(int16_t op) {
  if (op < 1 || op > kMaxOps || !HoldsOp(op)) return;
  OpRecord saved;
  if (!GetOpRecord(op, saved)) return;
  const uint16_t statusBits = uint16_t(GetOpEntry(op) & ~kOpSlotMask);
  const int16_t oldSlot = GetOpDataIndex(op);

  // The stored paths are copied aside: under a copy-on-write undo the old record keeps its own.
  int16_t temp[11];
  for (int k = 0; k < 11; ++k) {
    temp[k] = -1;
    const int16_t kind = kOpSlotPathKinds[k];
    const int32_t key = OpSlotPathIndex(kind, oldSlot);
    if (!PathTablesLoaded() || key < 0 || !StoredPathExists(kind, int16_t(key))) continue;
    CPath src;
    if (!src.open_ex(kind, int16_t(key), false, 0, 0)) continue;
    const int16_t index = ReserveFreePathIndex(2);
    CPath dst;
    bool copied = index >= 0 && dst.open_ex(2, index, false, 1, src.type());
    if (copied) {
      copied = src.copy_to(dst);
      copied = dst.close() && copied;
    }
    src.close();
    if (copied) temp[k] = index;
    else if (index >= 0) DeleteStoredPath(2, index);
  }
  std::u16string texts[3];
  for (int which = 0; which < 3; ++which) texts[which] = ReadText(op, which);
  const std::vector<int32_t> history = GetOpStockHistory(op);
  Handle cust = CopyOf(GetSlotCustomHandle(oldSlot, false));
  Handle cusx = CopyOf(GetSlotCustomHandle(oldSlot, true));

  const bool keepSets = DeleteUToolsWithOp();
  SetDeleteUToolsWithOp(false);
  KillOp(op);
  SetDeleteUToolsWithOp(keepSets);
  const bool made = NewOp(op);
  const int16_t slot = made ? GetOpDataIndex(op) : int16_t(-1);
  if (made) {
    StoreOpCustomCopy(slot, cust);
    StoreOpCustomXCopy(slot, cusx);
    SetOpEntry(op, uint16_t(statusBits | uint16_t(slot)));
    if (uint8_t* p = OpSlotBytes(slot)) {
      // Tool, process link and reference, offset, match identifier, workgroup, coordinate
      // systems and flags; a duplicate of the attribute set; the information record.
      std::memcpy(p, saved.head, size_t(OpHead::kAttrSet.offset));
      const int32_t attr = saved.get(OpHead::kAttrSet);
      const OpServiceHooks& hooks = GetOpServiceHooks();
      WriteLE<int32_t>(p + OpHead::kAttrSet.offset,
                       attr != -1 && hooks.dupAttrSet ? hooks.dupAttrSet(attr) : attr);
      std::memcpy(p + kOpHeadSize, &saved.info, sizeof saved.info);
    }
    SetOpTileSelected(op, true);
  }
  for (int k = 0; k < 11; ++k) {
    if (temp[k] < 0) continue;
    const int32_t key = made ? OpSlotPathIndex(kOpSlotPathKinds[k], slot) : -1;
    if (key >= 0) MoveStoredPath(2, temp[k], kOpSlotPathKinds[k], int16_t(key));
    else DeleteStoredPath(2, temp[k]);
  }
  if (made) {
    if (!texts[0].empty()) SetOpCommentW(texts[0].c_str(), op);
    if (!texts[1].empty()) SetOpUtilTextW(texts[1].c_str(), true, op);
    if (!texts[2].empty()) SetOpUtilTextW(texts[2].c_str(), false, op);
    if (!history.empty()) SetOpStockHistory(op, history);
    ReportOpChanged(op);
  }
  if (cust) DisposeHandle(cust);
  if (cusx) DisposeHandle(cusx);
}

namespace {
ProcessCreationCheckHooks gCheckHooks;
uint8_t gGroupMarker = 0;
}  // namespace

void SetProcessGroupMarker(uint8_t marker) { gGroupMarker = marker; }
uint8_t GetProcessGroupMarker() { return gGroupMarker; }

void AnnounceNewOps(const std::vector<int16_t>& list, bool noSave) {
  if (!noSave && gGroupMarker == 1) SaveProcessGroup();
  for (int16_t op : list) AnnounceNewOp(op);
}

void SetProcessCreationCheckHooks(const ProcessCreationCheckHooks& hooks) { gCheckHooks = hooks; }

void SplitProcessesForCreation(std::vector<int16_t>& first, std::vector<int16_t>& second,
                               bool tidy) {
  // The entry-hole and geometry-hole flags of a drilling record.
  constexpr OpInfoField<uint8_t> kHolesFromEntries{3279}, kHolesFromGeometry{3280};
  for (int16_t p = 1; p <= kMaxProcesses; ++p) {
    if (GetProcessStatus(p) != 2) continue;
    if (gCheckHooks.check) {
      if (const int32_t code = gCheckHooks.check(p)) {
        if (gCheckHooks.alert) gCheckHooks.alert(code);
        continue;
      }
    }
    trOpInfo info;
    GetProcessOpInfo(&info, p);
    if (InfoUsesSolidGeometry(info)) {
      const std::string name = info.customName();
      int32_t answer = 0;
      if (name.empty() || (OpCustomTypeEvent(name.c_str(), 40, p, 0, &answer) && answer != 0))
        first.push_back(p);
      else
        second.push_back(p);
      continue;
    }
    second.push_back(p);
    if (info.machineType() == 0 && info.kind() == 0 &&
        (info.get(kHolesFromEntries) != 0 || info.get(kHolesFromGeometry) != 0))
      first.push_back(p);
  }
  if (tidy) {
    SortUnique(first);
    SortUnique(second);
  }
}

namespace {

bool IsMotionType(int32_t type) {
  switch (type) {
    case kFeatLine: case kFeatCircle: case kFeatRapid: case kFeatLineABC: case kFeatRapidABC:
    case kFeatLineIJK: case kFeatRapidIJK: case kFeatArc3D: case kFeatArcIJK:
      return true;
    default:
      return false;
  }
}

bool Finite(const TPt3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool MoveFails(const CFeature& f, bool strict) {
  if (!IsMotionType(f.type)) return false;
  const TPt3d a = f.start(), b = f.end();
  if (!Finite(a) || !Finite(b)) return true;
  // Lines and rapids that carry rotary or tool-axis values may turn without moving.
  return strict && (f.type == kFeatLine || f.type == kFeatRapid) && a.x == b.x && a.y == b.y &&
         a.z == b.z;
}

}  // namespace

bool PathMovesPass(CPath& path, bool strict) {
  CFeature f;
  for (int32_t i = 0, n = path.count(); i < n; ++i)
    if (path.get(i, f) && MoveFails(f, strict)) return false;
  return true;
}

void WriteCorrectedMoves(CPath& path, bool strict, CPath& out) {
  CFeature f;
  for (int32_t i = 0, n = path.count(); i < n; ++i)
    if (path.get(i, f) && !MoveFails(f, strict)) out.append(f);
}

int16_t ValidateNewOpPaths(const std::vector<int16_t>& list, bool strict) {
  size_t skipped = 0;
  int16_t result = 0;
  PartMachiningPref pref;
  LoadPartMachiningPref(pref);
  for (const int16_t op : list) {
    if (op < 1 || op > kMaxOps || GetOpStoredStatus(op) != 2) continue;
    trOpInfo info;
    if (!ReadRawOpInfo(op, info) || !info.customName().empty() || info.machineType() != 0)
      continue;
    if (info.kind() != 1 && info.kind() != 2 && info.kind() != 4) continue;
    CPath path = OpenOpToolpath(op, false);
    if (!path.is_open()) {
      ++skipped;
      continue;
    }
    // The toolpath was opened for reading; changes go through it reopened writable under its
    // own key.
    const int32_t kind = path.kind(), type = path.type();
    const int16_t index = path.index();
    if (!PathMovesPass(path, strict)) {
      // It takes the corrected copy's contents; the copy, a temporary path (kind 2), goes on
      // closing.
      CPath fixed;
      if (fixed.open_ex(2, -1, true, 1, type)) {
        WriteCorrectedMoves(path, strict, fixed);
        if (path.open_ex(kind, index, false, 1, type)) path.swap(fixed);
        fixed.close();
      }
      if (result == 0) result = -5267;
    }
    if (pref.flags[0] != 0 && (path.writable() || path.open_ex(kind, index, false, 1, type)))
      ReplaceTinyArcs(path);
    path.close();
  }
  if (result != 0) return result;
  return skipped == list.size() ? -5265 : 0;
}
