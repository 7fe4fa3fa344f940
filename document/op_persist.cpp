/*
 * Loads the operation list and its records from the part's resources into the shared operation
 * state, writes them back when their changed flags are set, and moves, copies or deletes resources
 * keyed by a data slot. Loading checks sizes and slot references before installing anything in the
 * state; a refusal sets a damage flag that makes the table save return early until a later load
 * clears it. Custom data calls first translate an operation to its slot, then work on that slot's
 * resource.
 */
#include "document/op_persist.h"

#include "document/operations.h"
#include "document/op_services.h"
#include "document/process_groups.h"
#include "pathdata/store/path_tables.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/res_access.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

const ResType kOcel = FourCC("ocel");
const ResType kOps = FourCC("ops ");
const ResType kCust = FourCC("cust");
const ResType kCusx = FourCC("cusx");
const ResType kHist = FourCC("hist");
const ResType kOpcm = FourCC("opcm");
const ResType kUtil = FourCC("util");
const ResType kPrcs = FourCC("prcs");

bool gDamaged = false;

int16_t DocFile() { return refnums.docRefNum; }

Handle DocRes(ResType type, int16_t id, bool load) {
  if (DocFile() < 1) return nullptr;
  Handle h = Get1ResInFile(DocFile(), type, id, load);
  if (h && load && !*h) LoadResource(h);
  return h;
}

bool InDoc(Handle h) { return h && IsResourceHandle(h) && HomeResFile(h) == DocFile(); }

// Adds h to the part under a name; true when it became a resource of the part.
bool AddNamed(Handle h, ResType type, int16_t id, const char* name) {
  AddDocResCk(h, type, id, name);
  if (!InDoc(h)) return false;
  setresinfo(h, id, name);  // the part family adds unnamed
  return true;
}

// Marks a resource of the part changed; true when the mark took.
bool MarkChanged(Handle h) {
  ChangedResCk(h);
  return (GetResAttrs(h) & resChanged) != 0;
}

// Gives a slot-keyed resource a new id; the target id is cleared first so the rename cannot
// collide with a stale resource.
void Renumber(ResType type, int16_t from, int16_t to, const char* name) {
  Handle h = DocRes(type, from, false);
  // Equal ids must return before the deletion below, which would otherwise remove the very
  // resource being renumbered.
  if (!h || from == to) return;
  DeleteResFromFile(DocFile(), type, to, false);
  HNoPurge(h);
  setresinfo(h, to, name);
}

// The caller keeps ownership of h: HandToHand swaps the local variable for a fresh block, which
// then becomes the resource or is disposed of when the add is refused. The copy is made before the
// old resource is deleted because h may be that very resource.
void StoreCopy(ResType type, int16_t slot, Handle h) {
  if (DocFile() < 1) return;
  Handle copy = h;
  if (copy && !*copy && IsResourceHandle(copy)) LoadResource(copy);
  const bool have = copy && *copy;
  if (have && HandToHand(&copy) != noErr) return;  // keep the old data when no copy is made
  DeleteResFromFile(DocFile(), type, slot, false);
  if (!have) return;
  if (!AddNamed(copy, type, slot, "")) DisposeHandle(copy);
}

void Refuse(const char* why) {
  gDamaged = true;
  std::string text = "The operation table of this part is damaged (";
  text += why;
  text += "); the part cannot be opened.";
  OK_Alert(text.c_str());
}

}  // namespace

bool OpTableDamaged() { return gDamaged; }

bool LoadOpList() {
  OpListState& st = GetOpListState();
  DisposeOpList();
  gDamaged = false;
  Handle list = DocRes(kOcel, 0, true);
  if (list) {
    // The exact size is what lets the scan below read entry op at byte 2 * op without a bounds
    // check: 16,001 two-byte entries make 32,002 bytes.
    if (GetHandleSize(list) != kOpListBytes) {
      Refuse("its operation list is not 32,002 bytes");
      return false;
    }
  } else {
    list = NewHandleClear(kOpListBytes);
    if (!list) return false;
  }
  HNoPurge(list);
  Handle data = DocRes(kOps, 0, true);
  int32_t count = 0;
  if (data) {
    // The division drops a partial record at the end: 12,103 bytes hold three records of 4,031
    // with 10 bytes left over, so count is 3.
    count = GetHandleSize(data) / kOpRecordSize;
    if (count > kMaxOpSlots) {
      Refuse("more operation records than slots can address");
      // Only a block made here by NewHandleClear is freed; a list read from the part belongs to
      // its resource file.
      if (!IsResourceHandle(list)) DisposeHandle(list);
      return false;
    }
    HNoPurge(data);
  }
  // Entries with a status must name a record of the table, each its own: two operations on one
  // record would change, free and reuse it under each other. Status-0 entries keep stale slot
  // bits by design.
  const uint8_t* entries = reinterpret_cast<const uint8_t*>(*list);
  std::vector<bool> named(size_t(count), false);
  for (int32_t op = 1; op <= kMaxOps; ++op) {
    const uint16_t e = ReadLE<uint16_t>(entries + 2 * op);
    if (e < 0x4000) continue;
    const int32_t slot = int32_t(e & kOpSlotMask);
    // The range test comes first so that named is never indexed past its count elements.
    const char* why = slot >= count        ? "an operation points past the operation records"
                      : named[size_t(slot)] ? "two operations name the same operation record"
                                            : nullptr;
    if (why) {
      Refuse(why);
      if (!IsResourceHandle(list)) DisposeHandle(list);
      return false;
    }
    named[size_t(slot)] = true;
  }
  if (!data) data = NewHandle(0);
  st.list = list;
  st.data = data;
  st.slotCount = int16_t(count);
  int16_t hint = 0;
  const uint8_t* records = data && *data ? reinterpret_cast<const uint8_t*>(*data) : nullptr;
  // Stops at the first record whose 32-bit value at offset kOpHeadSize is 2; with values 1, 1, 2
  // the hint is 2, and without such a record it equals count.
  while (hint < count &&
         ReadLE<int32_t>(records + size_t(hint) * kOpRecordSize + kOpHeadSize) != 2)
    ++hint;
  st.freeHint = hint;
  st.listChanged = 0;
  st.dataChanged = 0;
  const OpServiceHooks& hooks = GetOpServiceHooks();
  if (hooks.resetOpTileList) hooks.resetOpTileList();
  MarkTileStructureChanged();
  if (hooks.recalcMaxOpSync) hooks.recalcMaxOpSync();
  if (hooks.refreshSimOpStates) hooks.refreshSimOpStates();
  return true;
}

bool SaveOpList() {
  OpListState& st = GetOpListState();
  if (gDamaged || DocFile() < 1) return false;
  bool ok = true;
  if (st.listChanged && st.list) {
    // A list created by the load is not yet a resource of the part and has to be added; one read
    // from it only needs marking.
    const bool done = InDoc(st.list) ? MarkChanged(st.list)
                                     : AddNamed(st.list, kOcel, 0, "Operation cell list");
    if (done) {
      st.listChanged = 0;
      gDocFreedBytes += kOpListBytes;
    } else {
      ok = false;
    }
  }
  if (st.dataChanged && st.data) {
    // Bytes past the last whole record are not part of the table.
    const Size size = Size(st.slotCount) * kOpRecordSize;
    if (GetHandleSize(st.data) > size) SetHandleSize(st.data, size);
    const bool done =
        InDoc(st.data) ? MarkChanged(st.data) : AddNamed(st.data, kOps, 0, "Operation list");
    if (done) {
      st.dataChanged = 0;
      gDocFreedBytes += size;
    } else {
      ok = false;
    }
  }
  if (PathTablesLoaded()) SavePathTables();
  return ok;
}

void PruneProcessResources() {
  if (DocFile() < 1) return;
  // Ids are collected before anything is deleted, since deleting during the walk would shift the
  // resource indexes. Referenced ids are then struck off: with groups 5, 7 and 9 and one operation
  // naming 7, groups 5 and 9 are deleted.
  std::vector<int16_t> ids;
  for (int16_t n = CountResInFile(DocFile(), kPrcs); n >= 1; --n) {
    Handle h = nullptr;
    if (GetIndResFromFile(DocFile(), kPrcs, n, false, &h) != noErr || !h) continue;
    ids.push_back(GetResID(h));
  }
  for (int16_t op = 1; op <= kMaxOps && !ids.empty(); ++op) {
    if (GetOpEntry(op) < 0x4000) continue;
    OpRecord rec;
    if (!GetOpSlotRecord(GetOpDataIndex(op), rec)) continue;
    auto it = std::find(ids.begin(), ids.end(), rec.get(OpHead::kProcessId));
    if (it != ids.end()) ids.erase(it);
  }
  for (int16_t id : ids) DeleteProcessGroupRes(id);
}

void MoveOpCommentRes(int16_t from, int16_t to) { Renumber(kOpcm, from, to, ""); }
void MoveOpStockHistoryRes(int16_t from, int16_t to) {
  Renumber(kHist, from, to, "Stock History");
}
void MoveOpUtilRes(int16_t from, int16_t to) {
  // Slot s owns two ids, s + 1 and ~s, which equals -s - 1: moving slot 5 to 9 renames 6 to 10 and
  // -6 to -10.
  Renumber(kUtil, int16_t(from + 1), int16_t(to + 1), "");
  Renumber(kUtil, int16_t(~from), int16_t(~to), "");
}

void StoreOpCustomCopy(int16_t slot, Handle h) { StoreCopy(kCust, slot, h); }
void StoreOpCustomXCopy(int16_t slot, Handle h) { StoreCopy(kCusx, slot, h); }

Handle GetSlotCustomHandle(int16_t slot, bool ex) { return DocRes(ex ? kCusx : kCust, slot, true); }

Handle GetOpCustomDataHandle(int16_t op) {
  // Entries with status 0 can still hold old slot bits, so going on could hand out the block of
  // another operation that owns that slot now.
  if (GetOpStoredStatus(op) == 0) return nullptr;
  return GetSlotCustomHandle(GetOpDataIndex(op), false);
}

Handle GetOpCustomDataExHandle(int16_t op) {
  if (GetOpStoredStatus(op) == 0) return nullptr;
  return GetSlotCustomHandle(GetOpDataIndex(op), true);
}

int32_t GetOpCustomDataSize(int16_t op) {
  Handle h = GetOpCustomDataHandle(op);
  return h && *h ? GetHandleSize(h) : 0;
}

int32_t GetOpCustomDataExSize(int16_t op) {
  Handle h = GetOpCustomDataExHandle(op);
  return h && *h ? GetHandleSize(h) : 0;
}

// No capacity is passed, so dst must have room for the whole block; a call with a null dst gives
// the length beforehand.
int32_t GetOpCustomData(int16_t op, void* dst) {
  Handle h = GetOpCustomDataHandle(op);
  const int32_t size = h && *h ? GetHandleSize(h) : 0;
  if (dst && size > 0) std::memcpy(dst, *h, size_t(size));
  return size;
}

void SetOpCustomData(int16_t op, int32_t length, const void* source) {
  if (GetOpStoredStatus(op) == 0 || DocFile() < 1) return;
  // The write goes to the slot PrepareOpForWrite returns, not to one looked up earlier; a negative
  // result ends the call with nothing stored or reported.
  const int16_t s = PrepareOpForWrite(op);
  if (s < 0) return;
  if (length > 0 && source) {
    Handle h = nullptr;
    if (PtrToHand(source, &h, length) != noErr) return;
    StoreOpCustomCopy(s, h);
    DisposeHandle(h);
  } else {
    DeleteResFromFile(DocFile(), kCust, s, false);
  }
  ReportOpChanged(op);
}
