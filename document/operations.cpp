/*
 * Keeps the document's operations in two handles: a list of 16-bit entries, each with a status
 * above kOpStatusShift and a slot number below it, and a table of fixed-size records which those
 * slots index. A read goes from entry to slot to record. SetOpInfo and the head setters write
 * through PrepareOpForWrite, which under a copy-on-write undo kind moves the record to a fresh
 * slot first, and then report the change. Slots given up during an action wait in gState until
 * CommitOpSlots frees them. Pointers into the table go stale when it grows.
 */
#include "document/operations.h"

#include "document/op_kinds.h"
#include "document/op_queries.h"
#include "document/op_info_settings.h"
#include "document/op_info_setters.h"
#include "document/opcreate/creation_state.h"
#include "document/processes.h"

#include "document/op_persist.h"
#include "document/process_class.h"
#include "geometry/cs_find.h"
#include "document/op_tile_list_state.h"
#include "document/op_setters.h"
#include "document/op_utools.h"
#include "document/op_value_queries.h"
#include "document/op_services.h"
#include "geometry/geo_services.h"
#include "geometry/machine_def_seam.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "geometry/attr_lists.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/res_access.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

namespace {

OpListState gState;
// A nesting count; dirty callbacks are held back while it is above zero.
int32_t gSuppress = 0;
std::vector<OpDirtyCallback> gDirty[6];

// Document resources that belong to a slot. They are numbered by the slot itself except kUtil,
// whose two numbers are worked out in FreeOpSlot.
const ResType kCust = FourCC("cust");
const ResType kCusx = FourCC("cusx");
const ResType kHist = FourCC("hist");
const ResType kOpcm = FourCC("opcm");
const ResType kUtil = FourCC("util");

// A list shorter than kOpListBytes counts as missing, so callers need to check only the operation
// number.
uint8_t* ListBytes() {
  if (!gState.list || !*gState.list || GetHandleSize(gState.list) < kOpListBytes) return nullptr;
  return reinterpret_cast<uint8_t*>(*gState.list);
}

// The record bytes of slot s; null when s is not a slot of the table.
uint8_t* SlotBytes(int32_t s) {
  // The pointer leads into the handle's block and holds only until the table is resized; look it
  // up again after anything that may reach AllocOpSlot.
  if (!gState.data || !*gState.data || s < 0 || s >= gState.slotCount) return nullptr;
  return reinterpret_cast<uint8_t*>(*gState.data) + size_t(s) * kOpRecordSize;
}

// Reads a head field, counted from the start of the record. A slot outside the table gives zero,
// which looks the same as a stored zero, so callers that care test SlotBytes themselves.
template <class T>
T SlotGet(int32_t s, OpInfoField<T> headField) {
  const uint8_t* p = SlotBytes(s);
  return p ? ReadLE<T>(p + headField.offset) : T{};
}

template <class T>
void SlotSet(int32_t s, OpInfoField<T> headField, T v) {
  if (uint8_t* p = SlotBytes(s)) WriteLE<T>(p + headField.offset, v);
}

// The same for a field of the trOpInfo part, which begins kOpHeadSize bytes into the record.
template <class T>
T SlotInfoGet(int32_t s, OpInfoField<T> f) {
  const uint8_t* p = SlotBytes(s);
  return p ? ReadLE<T>(p + kOpHeadSize + f.offset) : T{};
}

template <class T>
void SlotInfoSet(int32_t s, OpInfoField<T> f, T v) {
  if (uint8_t* p = SlotBytes(s)) WriteLE<T>(p + kOpHeadSize + f.offset, v);
}

// Machine type 2 marks a free record. A slot outside the table reads as 0 and so as not free. A
// record fresh from NewOp bears the same mark until its info is stored.
bool SlotIsFree(int32_t s) { return SlotInfoGet(s, OpInfoCommon::kMachineType) == 2; }

int16_t DocFile() { return refnums.docRefNum; }

void RemoveDocRes(ResType type, int16_t id) {
  if (DocFile() < 1) return;
  DeleteResFromFile(DocFile(), type, id, false);
}

bool Contains(const std::vector<int16_t>& list, int16_t s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

void DeleteSlotPaths(int16_t slot) {
  if (!PathTablesLoaded()) return;
  for (int16_t kind : kOpSlotPathKinds) {
    const int32_t index = OpSlotPathIndex(kind, slot);
    if (index >= 0) DeleteStoredPath(kind, int16_t(index));
  }
}

// Paths are found by slot number, so a record that changes slot must take them along. A kind with
// no stored path at the old slot leaves the new slot's path alone.
void MoveSlotPaths(int16_t from, int16_t to) {
  if (!PathTablesLoaded()) return;
  for (int16_t kind : kOpSlotPathKinds) {
    const int32_t a = OpSlotPathIndex(kind, from);
    const int32_t b = OpSlotPathIndex(kind, to);
    if (a >= 0 && b >= 0 && StoredPathExists(kind, int16_t(a)))
      MoveStoredPath(kind, int16_t(a), kind, int16_t(b));
  }
}

// Under kind 27 the old record stays visible to undo with its paths: the new slot gets copies.
void CopySlotPaths(int16_t from, int16_t to) {
  if (!PathTablesLoaded()) return;
  for (int16_t kind : kOpSlotPathKinds) {
    const int32_t a = OpSlotPathIndex(kind, from);
    const int32_t b = OpSlotPathIndex(kind, to);
    if (a < 0 || b < 0 || !StoredPathExists(kind, int16_t(a))) continue;
    CPath src;
    if (!src.open_ex(kind, int16_t(a), false, 0, 0)) continue;
    CPath dst;
    bool copied = dst.open_ex(kind, int16_t(b), false, 1, src.type());
    if (copied) {
      copied = src.copy_to(dst);
      // close stands first so that it runs even after a failed copy; a failed close counts as a
      // failed copy too.
      copied = dst.close() && copied;
    }
    src.close();
    // Half a copy would pass for the operation's toolpath.
    if (!copied) DeleteStoredPath(kind, int16_t(b));
  }
}

// PrepareOpForWrite asks this before it moves a record, because a path that is open must stay
// under its present index.
bool AnySlotPathOpen(int16_t slot) {
  for (int16_t kind : kOpSlotPathKinds) {
    const int32_t index = OpSlotPathIndex(kind, slot);
    if (index >= 0 && FindOpenPath(kind, int16_t(index))) return true;
  }
  return false;
}

// Covers the resources that are renumbered in place. The custom data is not among them: MoveOpSlot
// stores a copy of it under the new slot.
void RenumberSlotResources(int16_t from, int16_t to) {
  MoveOpStockHistoryRes(from, to);
  MoveOpCommentRes(from, to);
  MoveOpUtilRes(from, to);
}

// The custom name of the record in slot s (empty when there is none).
std::string SlotCustomName(int32_t s) {
  const uint8_t* p = SlotBytes(s);
  if (!p) return {};
  trOpInfo info;
  std::memcpy(&info, p + kOpHeadSize, sizeof info);
  return info.customName();
}

void SetPartChanged() { GeoSetPartChanged(); }

// A head or record field of the slot whose bytes start at p.
template <class T>
T FieldAt(const uint8_t* p, OpInfoField<T> headField) {
  return ReadLE<T>(p + headField.offset);
}

template <class T>
T InfoFieldAt(const uint8_t* p, OpInfoField<T> f) {
  return FieldAt(p + kOpHeadSize, f);
}

// Takes the record bytes, so a caller that has already looked them up needs no second lookup; p
// must not be null.
bool SlotIsLatheUtility(const uint8_t* p) {
  return InfoFieldAt(p, OpInfoCommon::kMachineType) == 1 && InfoFieldAt(p, OpInfoCommon::kKind) == 4;
}

// Shared by the head setters: look up, refuse status 0, leave an equal value alone, make the
// slot private, write, report. True when the field was written.
template <class T>
bool SetHeadField(int16_t op, OpInfoField<T> field, T v) {
  if (GetOpStoredStatus(op) == 0) return false;
  if (SlotBytes(GetOpDataIndex(op)) && SlotGet(GetOpDataIndex(op), field) == v) return false;
  // The slot must be the one returned here: the operation may just have been given another, and
  // writing to the former number would alter the record that undo keeps.
  const int16_t s = PrepareOpForWrite(op);
  if (s < 0) return false;
  SlotSet(s, field, v);
  ReportOpChanged(op);
  return true;
}

}  // namespace

// Hands out the live state, not a copy. Code that replaces the handles through it must keep
// slotCount and freeHint in step with the new table.
OpListState& GetOpListState() { return gState; }

// Kind 5 steps by three: slot 4 gives 13. The last slot that fits there is 10922, as 3 * 10922 + 1
// = 32767; slot 10923 gives -1, which callers must test before they use the index.
int32_t OpSlotPathIndex(int16_t kind, int16_t slot) {
  const int32_t index = kind == 5 ? 3 * int32_t(slot) + 1 : int32_t(slot);
  return index >= 0 && index <= INT16_MAX ? index : -1;
}

// Counts w from 1, so 1 gives 0 and 2 gives 3. The product is taken in 64 bits, so a huge w fails
// the range test instead of overflowing.
int32_t WPStockOutlineIndex(int32_t w) {
  const int64_t index = 3 * int64_t(w) - 3;
  return w >= 1 && index <= INT16_MAX ? int32_t(index) : -1;
}

// ---- Entries -----------------------------------------------------------------------------------

uint16_t GetOpEntry(int16_t op) {
  const uint8_t* p = ListBytes();
  // A missing list or a number out of range reads as entry 0, which has status 0, so callers that
  // test the status have covered both cases.
  if (!p || op < 0 || op > kMaxOps) return 0;
  return ReadLE<uint16_t>(p + 2 * op);
}

// Writes the raw entry and nothing else: no change flag is set and nobody is told, so the caller
// sets listChanged itself.
void SetOpEntry(int16_t op, uint16_t entry) {
  uint8_t* p = ListBytes();
  if (!p || op < 0 || op > kMaxOps) return;
  WriteLE<uint16_t>(p + 2 * op, entry);
}

// The status as the list holds it. GetOpStatus can differ, since it may put the tool's status in
// place of a stored 2.
int32_t GetOpStoredStatus(int16_t op) { return GetOpEntry(op) >> kOpStatusShift; }

// Slot 0 is a real slot, and an entry that reads 0 gives slot 0 as well, so the stored status has
// to be tested before this number is used.
int16_t GetOpDataIndex(int16_t op) { return int16_t(GetOpEntry(op) & kOpSlotMask); }

// Copies the raw record, head and info, without the normalization GetOpInfo applies. A failed
// lookup zeroes out, so it never keeps old contents.
bool GetOpSlotRecord(int16_t slot, OpRecord& out) {
  const uint8_t* p = SlotBytes(slot);
  if (!p) {
    std::memset(&out, 0, sizeof out);
    return false;
  }
  std::memcpy(&out, p, sizeof out);
  return true;
}

bool GetOpRecord(int16_t op, OpRecord& out) {
  if (GetOpStoredStatus(op) == 0) {
    std::memset(&out, 0, sizeof out);
    return false;
  }
  return GetOpSlotRecord(GetOpDataIndex(op), out);
}

// ---- Basic accessors ---------------------------------------------------------------------------

trOpInfo* GetOpInfo(trOpInfo* out, int16_t op) {
  if (!out) return out;
  std::memset(out, 0, sizeof *out);
  // A missing operation raises an alert here, not just a zeroed result, so callers that are unsure
  // test the status first.
  if (GetOpStoredStatus(op) == 0) {
    OK_Alert("GetOpInfo: Bad op status");
    return out;
  }
  const uint8_t* p = SlotBytes(GetOpDataIndex(op));
  if (!p) return out;  // a slot past the table: the zeroed record
  std::memcpy(out, p + kOpHeadSize, sizeof *out);
  // The caller gets a normalized copy, which can differ from the stored bytes StoredOpInfo points
  // at.
  NormalizeOpInfo(*out, GetOpTool(op), MachineHasRotaryAxis());
  return out;
}

void SetOpInfo(int16_t op, const trOpInfo& info) {
  if (GetOpStoredStatus(op) == 0) return;
  const int16_t s = PrepareOpForWrite(op);
  // Looked up only after PrepareOpForWrite, which may have moved the table; its failure value -1
  // gives null here.
  uint8_t* p = SlotBytes(s);
  if (!p) return;
  trOpInfo stored = info;
  const std::string name = stored.customName();
  // The registered flag is worked out anew at each write, whatever the caller's info says: 1 only
  // for a custom name that is registered at this moment.
  stored.setRegisteredFlag(!name.empty() && IsCustomOpTypeRegistered(name.c_str()) ? 1 : 0);
  std::memcpy(p + kOpHeadSize, &stored, sizeof stored);
  ReportOpChanged(op);
}

// Only a stored 2 is refined: the operation then takes the status of its tool, so this can answer
// something other than the list. A lathe utility keeps its 2 whatever its tool.
int32_t GetOpStatus(int16_t op) {
  // The entry is read once (without a list it is 0, and so is the status); the tool is then
  // GetOpTool's for an operation that is stored and no lathe utility, which needs no second look
  // at the entry nor the utility's hooks.
  const uint16_t entry = GetOpEntry(op);
  const int32_t s = entry >> kOpStatusShift;
  if (s != 2) return s;
  const uint8_t* p = SlotBytes(int16_t(entry & kOpSlotMask));
  if (p && SlotIsLatheUtility(p)) return s;
  const uint16_t tool = op > 0 && p ? uint16_t(FieldAt(p, OpHead::kTool)) : uint16_t(0);
  return GetToolStatus(tool);
}

// Finds the first number above after, up to and including last, whose GetOpStatus is not 0; 0
// means there is none. With entries set at 3 and 7, a call with after 3 and last 10 passes over 4
// to 6 in the inner loop and asks for the status of 7 only. Feeding each result back as after
// walks the list in order.
int16_t NextOpWithStatus(int16_t after, int16_t last) {
  // Asking a number whose entry reads 0 (or that lies past the table) gives 0 and only looks at
  // the list, which reads its size and so clears the memory error: the same effect however
  // often it is repeated, and the first thing a GetOpStatus that follows does anyway. So one
  // look stands for a run of such numbers, which are then passed over in place.
  const int32_t end = std::min<int32_t>(last, kMaxOps);
  for (int32_t n = std::max<int32_t>(after + 1, 1); n <= last; ++n) {
    const uint8_t* p = ListBytes();  // looked at again after a status: it may change the list
    if (!p) return 0;
    while (n <= end && (ReadLE<uint16_t>(p + 2 * n) >> kOpStatusShift) == 0) ++n;
    // The inner loop stops at kMaxOps, so n past end means no further entry can exist, even when
    // last is larger.
    if (n > end) return 0;
    if (GetOpStatus(int16_t(n)) != 0) return int16_t(n);
  }
  return 0;
}

void SetOpStatus(int16_t op, int32_t status) {
  const uint16_t entry = GetOpEntry(op);
  // Two bits are stored, so the comparison masks the status as the write does; an unchanged status
  // returns before any report.
  if (!ListBytes() || (entry >> kOpStatusShift) == (status & 3)) return;
  MarkTileStructureChanged();
  // Keeps the slot number and leaves the record alone. Setting status 0 here frees nothing;
  // releasing the slot is KillOp's work.
  SetOpEntry(op, uint16_t((entry & kOpSlotMask) | ((status & 3) << kOpStatusShift)));
  gState.listChanged = 1;
  SetPartChanged();
  if (GetOpServiceHooks().refreshOpTile) GetOpServiceHooks().refreshOpTile(op);
  NotifyOpChanged(op);
}

uint16_t GetOpTool(int16_t op) {
  if (op <= 0) return 0;
  // The posting asks this at every step: the entry and the record are looked up once.
  const uint16_t entry = GetOpEntry(op);
  if ((entry >> kOpStatusShift) == 0) return 0;
  const int16_t s = int16_t(entry & kOpSlotMask);
  const uint8_t* p = SlotBytes(s);
  if (!p) return 0;
  const bool latheUtility = SlotIsLatheUtility(p);
  // Other operations simply have their stored tool. A lathe utility has one only if it passes the
  // tests below.
  if (!latheUtility) return uint16_t(FieldAt(p, OpHead::kTool));
  const OpServiceHooks& hooks = GetOpServiceHooks();
  // A test or a later owner may answer in its place; the custom values decide otherwise.
  if (!(hooks.opMayMoveTool ? hooks.opMayMoveTool(op) : OpMayMoveTool(op))) return 0;
  // The answer above may have moved the table: the record is looked up again.
  const int16_t t = SlotGet(s, OpHead::kTool);
  if (t > 0) {
    // A utility flow above 0 must match the flow found for the tool: flow 2 with a tool on flow 1
    // gives tool 0. A utility flow of 0 accepts any.
    const int32_t flow = SlotInfoGet(s, OpInfoLathe::kUtilityFlow);
    if (flow > 0 && GetTGFlow(GetToolTG(t)) != flow) return 0;
  }
  return uint16_t(t);
}

// Gets both values from one lookup. It also returns false for a lathe utility, whose tool needs
// the further tests of GetOpTool; on false neither output is written.
bool GetOpToolAndMachineType(int16_t op, uint16_t& tool, int32_t& machineType) {
  if (op <= 0) return false;
  const uint16_t entry = GetOpEntry(op);
  if ((entry >> kOpStatusShift) == 0) return false;
  const uint8_t* p = SlotBytes(int16_t(entry & kOpSlotMask));
  if (!p || SlotIsLatheUtility(p)) return false;
  tool = uint16_t(FieldAt(p, OpHead::kTool));
  machineType = InfoFieldAt(p, OpInfoCommon::kMachineType);
  return true;
}

// Points into the table itself. Writing through it goes past the copy-on-write step and the change
// reports, and the pointer lasts only until the table is resized.
uint8_t* OpStoredRecordBytes(int16_t op) {
  // One read of the entry gives both its status and its slot; the posting asks this per feature.
  const uint16_t entry = GetOpEntry(op);
  if ((entry >> kOpStatusShift) == 0) return nullptr;
  return SlotBytes(int16_t(entry & kOpSlotMask));
}

const trOpInfo* StoredOpInfo(int16_t op) {
  // The cast below needs a type of alignment 1, since the info may begin at any byte address, and
  // one whose size is that of the stored part.
  static_assert(alignof(trOpInfo) == 1 && sizeof(trOpInfo) == kOpInfoSize);  // plain stored bytes
  const uint8_t* p = OpStoredRecordBytes(op);
  return p ? reinterpret_cast<const trOpInfo*>(p + kOpHeadSize) : nullptr;
}

// A missing operation answers 2, the same value that marks a free record.
int32_t GetOpMachineType(int16_t op) {
  const uint16_t entry = GetOpEntry(op);
  if ((entry >> kOpStatusShift) == 0) return 2;
  const uint8_t* p = SlotBytes(int16_t(entry & kOpSlotMask));
  return p ? InfoFieldAt(p, OpInfoCommon::kMachineType) : 2;
}

bool NewOp(int16_t op) {
  if (!ListBytes() || op <= 0 || op > kMaxOps) return false;
  // Taken before anything else is written, so a full table leaves the entry as it was.
  const int16_t s = AllocOpSlot();
  if (s < 0) {
    OK_Alert("NewOp: the operation table is full; no operation was created.");
    return false;
  }
  uint8_t* p = SlotBytes(s);
  if (!p) return false;
  // Replaces only the slot bits. An unused number therefore still reads as status 0 after NewOp,
  // until its status is set separately.
  SetOpEntry(op, uint16_t((GetOpEntry(op) & ~kOpSlotMask) | uint16_t(s)));
  // Head of a new record; the geometry reference keeps all but its kind.
  WriteLE<int16_t>(p + 0, -1);
  WriteLE<int16_t>(p + 2, -1);
  WriteLE<int16_t>(p + 4, 0);
  WriteLE<int32_t>(p + 6, 0);
  WriteLE<int16_t>(p + 34, -1);
  WriteLE<int32_t>(p + 36, 0);
  WriteLE<int32_t>(p + 40, 0);  // workgroup and coordinate system together
  WriteLE<int16_t>(p + 44, 0);
  WriteLE<int32_t>(p + 46, 0);
  WriteLE<int32_t>(p + 50, -1);
  WriteLE<int32_t>(p + 54, 0);
  WriteLE<int32_t>(p + 58, 0);
  std::memset(p + 62, 0, 8);
  WriteLE<int32_t>(p + OpHead::kRotHintOffset, 4);
  WriteLE<int32_t>(p + OpHead::kRotHintOffset + 4, 3);
  std::memset(p + OpHead::kRotHintOffset + 8, 0, 34);
  std::memset(p + OpHead::kInterOverridesOffset, 0, 88);
  trOpInfo info;
  // Starts from the bytes already in the slot: apart from the fields set below, the info keeps
  // what the slot held before.
  std::memcpy(&info, p + kOpHeadSize, sizeof info);
  info.setMachineType(2);
  info.set(OpInfoCommon::kInterOpFlag, uint8_t(0));
  info.set(OpInfoCommon::kZValue, GetWP1PartOffsetZ());
  info.setCustomName("");
  info.setRegisteredFlag(0);
  std::memcpy(p + kOpHeadSize, &info, sizeof info);
  // Custom data is found by slot number, so anything left under this one would pass for the new
  // operation's.
  RemoveDocRes(kCust, s);
  RemoveDocRes(kCusx, s);

  gState.listChanged = 1;
  gState.dataChanged = 1;
  SetPartChanged();
  // Callbacks run once the entry, the record and the change flags are in place, since they may
  // read the operation.
  FireOpDirtyCallbacks(4, {op, 0});
  NotifyOpChanged(op);
  MarkTileStructureChanged();
  FireOpDirtyCallbacks(0, {op, 0});
  OpNotifySelectionListeners(kOpTileListCode, 9, op, 0);
  if (GetOpServiceHooks().noteSimOpListChanged) GetOpServiceHooks().noteSimOpListChanged();
  // Listed as new, the slot is written in place for the rest of the action and, if the operation
  // is killed again, freed at once.
  if (IsCopyOnWriteUndoKind(GetLastUndoKind())) NoteNewOpSlot(s);
  return true;
}

void KillOp(int16_t op) {
  const int32_t status = GetOpStoredStatus(op);
  if (status == 0) return;
  const int16_t s = GetOpDataIndex(op);
  const OpServiceHooks& hooks = GetOpServiceHooks();
  if (status == 2) {
    if (hooks.refreshGeoWindow) hooks.refreshGeoWindow();
    if (hooks.setRenderCurrent) hooks.setRenderCurrent(s);
  }
  // The listeners, the tiles and the removal of tools come before the slot is released, while the
  // entry and the record can still be read.
  OpNotifySelectionListeners(kOpTileListCode, 0, op, 0);
  OpNotifySelectionListeners(kOpTileListCode, 5, op, 0);
  ForgetOpTile(op);
  if (hooks.forgetOpTile) hooks.forgetOpTile(op);
  if (DeleteUToolsWithOp()) DeleteOpUTools(op);
  // Undo needs the old record and its paths, so under a copy-on-write kind the slot is only queued
  // and CommitOpSlots frees it later.
  if (IsCopyOnWriteUndoKind(GetLastUndoKind()))
    DeferOpSlotFree(s);
  else
    FreeOpSlot(s);
  // Clears the status but keeps the slot number, through which NotifyOpChanged below can still
  // find the custom name of a record that is only queued for release.
  SetOpEntry(op, uint16_t(GetOpEntry(op) & kOpSlotMask));
  gState.listChanged = 1;
  gState.dataChanged = 1;
  SetPartChanged();
  FireOpDirtyCallbacks(4, {op, 0});
  NotifyOpChanged(op);
  if (hooks.refreshOpTile) hooks.refreshOpTile(op);
  MarkTileStructureChanged();
  FireOpDirtyCallbacks(1, {op, 0});
}

int16_t GetOpProcessID(int16_t op) {
  if (GetOpStoredStatus(op) == 0) return -1;
  const int16_t s = GetOpDataIndex(op);
  // SlotGet alone would answer 0 for a slot outside the table; the test turns that into the -1
  // used for a missing operation.
  return SlotBytes(s) ? SlotGet(s, OpHead::kProcessId) : int16_t(-1);
}

int16_t GetOpProcessItem(int16_t op) {
  if (GetOpStoredStatus(op) == 0) return 0;
  return SlotGet(GetOpDataIndex(op), OpHead::kProcessItem);
}

int16_t GetOpProcessOffset(int16_t op) {
  if (GetOpStoredStatus(op) == 0) return -1;
  const int16_t s = GetOpDataIndex(op);
  return SlotBytes(s) ? SlotGet(s, OpHead::kProcessOffset) : int16_t(-1);
}

void SetOpTool(int16_t op, int16_t tool) {
  // The tile is refreshed only after a real change, as SetHeadField returns false for an equal or
  // refused value.
  if (SetHeadField(op, OpHead::kTool, tool) && GetOpServiceHooks().refreshOpTile)
    GetOpServiceHooks().refreshOpTile(op);
}
void SetOpProcessID(int16_t op, int16_t id) { SetHeadField(op, OpHead::kProcessId, id); }
void SetOpProcessItem(int16_t op, int16_t item) { SetHeadField(op, OpHead::kProcessItem, item); }
void SetOpProcessOffset(int16_t op, int16_t offset) {
  SetHeadField(op, OpHead::kProcessOffset, offset);
}

// ---- Slots -------------------------------------------------------------------------------------

uint8_t* OpSlotBytes(int16_t slot) { return SlotBytes(slot); }

int16_t AllocOpSlot() {
  // The hint is the slot to hand out next; when it equals slotCount, the table grows to hold it.
  const int32_t r = gState.freeHint;
  // 14 slot bits address 16,384 records; one more would spill into the status bits.
  if (r >= kMaxOpSlots || r < 0) return -1;
  if (r >= gState.slotCount) {
    const Size size = Size(r + 1) * kOpRecordSize;
    if (!gState.data) {
      gState.data = NewHandleClear(size);
      if (!gState.data) return -1;
    } else {
      SetHandleSize(gState.data, size);
      if (MemError() != noErr) return -1;
    }
    // Read after the resize, because SetHandleSize may have moved the block.
    uint8_t* base = reinterpret_cast<uint8_t*>(*gState.data);
    for (int32_t s = gState.slotCount; s <= r; ++s) {
      uint8_t* p = base + size_t(s) * kOpRecordSize;
      std::memset(p, 0, kOpRecordSize);
      WriteLE<int32_t>(p + kOpHeadSize, 2);
    }
    gState.slotCount = int16_t(r + 1);
  }
  // Moves the hint to the next free record. With records 0 to 5, of which 2 and 4 are free, hint 2
  // returns 2 and becomes 4; if none follows, it ends at slotCount. The returned record still
  // bears the free mark, and only the advanced hint keeps the next call off it.
  int32_t next = r + 1;
  while (next < gState.slotCount && !SlotIsFree(next)) ++next;
  gState.freeHint = int16_t(next);
  // A path still stored under this number would otherwise appear as the new operation's toolpath.
  DeleteSlotPaths(int16_t(r));
  return int16_t(r);
}

void FreeOpSlot(int16_t slot) {
  // The test also lets through, without effect, the -1 that stands for a cancelled place in the
  // release list.
  if (slot < 0 || slot >= gState.slotCount) return;
  DeleteSlotPaths(slot);
  RemoveDocRes(kCust, slot);
  RemoveDocRes(kCusx, slot);
  RemoveDocRes(kHist, slot);
  RemoveDocRes(kOpcm, slot);
  // Utility resources take two numbers per slot, one the negative of the other: slot 4 has 5 and
  // -5. Adding 1 keeps the pair distinct for slot 0.
  RemoveDocRes(kUtil, int16_t(slot + 1));
  RemoveDocRes(kUtil, int16_t(~slot));
  uint8_t* p = SlotBytes(slot);
  trOpInfo info;
  std::memcpy(&info, p + kOpHeadSize, sizeof info);
  info.setMachineType(2);
  info.setCustomName("");
  info.setRegisteredFlag(0);
  std::memcpy(p + kOpHeadSize, &info, sizeof info);
  WriteLE<int16_t>(p, 0);
  // The hint only goes down here: freeing 7 while it stands at 3 leaves it at 3, so the lower slot
  // is reused first.
  gState.freeHint = std::min(gState.freeHint, slot);
}

// Returns the slot to write to, or -1 if the operation has no record. The slot and any pointer
// into the table must be fetched after this call, as it may move the record and grow the table.
int16_t PrepareOpForWrite(int16_t op) {
  if (GetOpStoredStatus(op) == 0) return -1;
  const int16_t s = GetOpDataIndex(op);
  if (!SlotBytes(s)) return -1;
  // The record is written in place when the undo kind needs no copy, when this action already made
  // the slot, so that repeated writes take only one, or when a path of the slot is open and cannot
  // change its index.
  if (!IsCopyOnWriteUndoKind(GetLastUndoKind()) || Contains(gState.newSlots, s) ||
      AnySlotPathOpen(s))
    return s;
  const int16_t n = AllocOpSlot();
  if (n < 0) return s;  // no slot left: the record is written in place
  MoveOpSlot(s, n);
  SetOpEntry(op, uint16_t((GetOpEntry(op) & ~kOpSlotMask) | uint16_t(n)));
  gState.listChanged = 1;
  MarkTileStructureChanged();
  return n;
}

// Moves the record with its paths and resources but leaves the list entry alone; the caller must
// point the entry at the new slot afterwards.
void MoveOpSlot(int16_t from, int16_t to) {
  uint8_t* src = SlotBytes(from);
  uint8_t* dst = SlotBytes(to);
  if (!src || !dst || from == to) return;
  std::memcpy(dst, src, kOpRecordSize);
  const int32_t attr = ReadLE<int32_t>(src + OpHead::kAttrSet.offset);
  const OpServiceHooks& hooks = GetOpServiceHooks();
  // The old record keeps its own attribute set, so the new one gets a duplicate instead of sharing
  // the number; -1 has nothing to duplicate.
  if (attr != -1 && hooks.dupAttrSet) WriteLE<int32_t>(dst + OpHead::kAttrSet.offset, hooks.dupAttrSet(attr));
  StoreOpCustomCopy(to, GetSlotCustomHandle(from, false));
  StoreOpCustomXCopy(to, GetSlotCustomHandle(from, true));
  // Outside kind 27 the paths themselves move, and the pair is noted so that RevertOpSlotMoves can
  // carry them back. Under 27 they are copied and no pair is noted.
  if (GetLastUndoKind() != 27) {
    gState.movedFrom.push_back(from);
    gState.movedTo.push_back(to);
    MoveSlotPaths(from, to);
  } else {
    CopySlotPaths(from, to);
  }
  RenumberSlotResources(from, to);
  // Released last: a slot made in this action is freed at once, and its paths and resources
  // have gone to the new slot by now.
  DeferOpSlotFree(from);
  NoteNewOpSlot(to);
  gState.dataChanged = 1;
}

void DeferOpSlotFree(int16_t slot) {
  if (Contains(gState.releaseSlots, slot)) return;
  auto it = std::find(gState.newSlots.begin(), gState.newSlots.end(), slot);
  // A slot made in this action has no earlier state for undo to return to, so it is freed now. Its
  // place becomes -1, which matches no real slot.
  if (it != gState.newSlots.end()) {
    *it = -1;
    FreeOpSlot(slot);
    return;
  }
  gState.releaseSlots.push_back(slot);
}

void NoteNewOpSlot(int16_t slot) {
  if (Contains(gState.newSlots, slot)) return;
  auto it = std::find(gState.releaseSlots.begin(), gState.releaseSlots.end(), slot);
  // The slot is in use again and must not be freed at commit, so its place in the release list is
  // cancelled.
  if (it != gState.releaseSlots.end()) *it = -1;
  gState.newSlots.push_back(slot);
}

void CommitOpSlots() {
  const std::vector<int16_t> release = gState.releaseSlots;
  // A list of 5, -1, 9 frees 5 and 9. Once this is done, undo can no longer reach those records,
  // and clearing newSlots makes the next copy-on-write change take a fresh slot again.
  for (int16_t s : release) FreeOpSlot(s);
  gState.newSlots.clear();
  gState.releaseSlots.clear();
  gState.movedFrom.clear();
  gState.movedTo.clear();
}

void RevertOpSlotMoves() {
  // Swapping the lists turns each move round: 3 to 8 becomes 8 to 3. A second call swaps them back
  // and moves everything forward again. Only paths and numbered resources travel here; entries and
  // records are not touched.
  std::swap(gState.movedFrom, gState.movedTo);
  const size_t n = std::min(gState.movedFrom.size(), gState.movedTo.size());
  for (size_t i = 0; i < n; ++i) {
    MoveSlotPaths(gState.movedFrom[i], gState.movedTo[i]);
    RenumberSlotResources(gState.movedFrom[i], gState.movedTo[i]);
  }
  MarkTileStructureChanged();
  FireOpDirtyCallbacks(3, {0, 0});
}

// Moves used records down into lower free slots and cuts off the tail. With operations in slots 0,
// 3 and 5 of six, the candidates are 1, 2 and 4: 3 goes to 1, 5 goes to 2, and three records
// remain.
void CompactOpSlots() {
  if (!gState.data || gState.slotCount <= 0) return;
  std::vector<int16_t> candidates;
  std::vector<bool> used(size_t(gState.slotCount), false);
  struct Used {
    int16_t slot;
    int16_t op;
  };
  std::vector<Used> usedList;
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStoredStatus(op) == 0) continue;
    const int16_t s = GetOpDataIndex(op);
    if (s >= gState.slotCount || SlotIsFree(s)) continue;
    used[size_t(s)] = true;
    usedList.push_back({s, op});
  }
  for (int16_t s = 0; s < gState.slotCount; ++s)
    if (!used[size_t(s)]) candidates.push_back(s);
  // With no gap to fill, or no operation in use, the table keeps its size.
  if (candidates.empty() || usedList.empty()) return;
  // Rising slot order is needed twice: each record is matched with the lowest candidate left, and
  // last must end as the highest slot in use.
  std::stable_sort(usedList.begin(), usedList.end(),
                   [](const Used& a, const Used& b) { return a.slot < b.slot; });
  size_t next = 0;
  int16_t last = 0;
  for (Used& u : usedList) {
    if (next < candidates.size() && candidates[next] < u.slot) {
      const int16_t c = candidates[next++];
      MoveOpSlot(u.slot, c);
      SetOpEntry(u.op, uint16_t((GetOpEntry(u.op) & ~kOpSlotMask) | uint16_t(c)));
      // The entry now names another slot: the list must be written with the table, or the
      // reopened part would point at the records cut away below.
      gState.listChanged = 1;
      u.slot = c;
    }
    last = u.slot;
  }
  // Frees the vacated slots with their resources and paths while their records still exist; after
  // the cut FreeOpSlot would reject those numbers.
  CommitOpSlots();
  const int16_t count = int16_t(last + 1);
  SetHandleSize(gState.data, Size(count) * kOpRecordSize);
  gState.slotCount = count;
  gState.dataChanged = 1;
  // The commit above may have lowered the hint, so it is set again; the next allocation then
  // appends a record.
  gState.freeHint = count;
}

// Works on any list handle, not just the current one, and appends to slots without clearing it. A
// short list is read as far as it goes.
void CollectUsedOpSlots(Handle list, std::vector<int16_t>& slots) {
  if (!list || !*list) return;
  const int32_t count = std::min<int32_t>(int32_t(GetHandleSize(list) / 2), kOpListEntries);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*list);
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t e = ReadLE<uint16_t>(p + 2 * i);
    if ((e >> kOpStatusShift) != 0) slots.push_back(int16_t(e & kOpSlotMask));
  }
}

void DisposeOpList() {
  for (Handle* h : {&gState.list, &gState.data}) {
    // A resource handle belongs to its resource file and is only forgotten here; a detached one
    // must be disposed of.
    if (*h && !IsResourceHandle(*h)) DisposeHandle(*h);
    *h = nullptr;
  }
  gState.slotCount = 0;
  gState.freeHint = 0;
  gState.listChanged = 0;
  gState.dataChanged = 0;
  gState.newSlots.clear();
  gState.releaseSlots.clear();
  gState.movedFrom.clear();
  gState.movedTo.clear();
  MarkTileStructureChanged();
}

// ---- Change reports ----------------------------------------------------------------------------

void FireOpDirtyCallbacks(int32_t kind, OpEventRecord record) {
  // An empty list returns before the hooks are touched, so the dialog state is switched only
  // around actual calls.
  if (gSuppress > 0 || kind < 0 || kind > 5 || gDirty[kind].empty()) return;
  const OpServiceHooks& hooks = GetOpServiceHooks();
  if (hooks.setInWinDialog) hooks.setInWinDialog(true);
  // A callback may register or remove callbacks: run over a copy and skip the ones that are
  // no longer registered when their turn comes.
  const std::vector<OpDirtyCallback> snapshot = gDirty[kind];
  for (OpDirtyCallback cb : snapshot) {
    const std::vector<OpDirtyCallback>& live = gDirty[kind];
    if (std::find(live.begin(), live.end(), cb) == live.end()) continue;
    // Each callback gets its own copy, so what one writes into the record does not reach the next.
    OpEventRecord copy = record;
    cb(&copy);
  }
  if (hooks.setInWinDialog) hooks.setInWinDialog(false);
}

// Pushes nest, and callbacks stay silent until each has been popped. Reports made meanwhile are
// dropped, not queued.
void PushSuppressDirtyCallbacks() { ++gSuppress; }
void PopSuppressDirtyCallbacks() { --gSuppress; }
void ResetSuppressDirtyCallbacks() { gSuppress = 0; }

// Registering a callback twice keeps one place, so a single clear removes it. A null callback is
// ignored but still returns 0; -1 means a kind outside 0 to 5.
int32_t qv_SetDirtyOperationCallBack(int32_t kind, OpDirtyCallback callback) {
  if (kind < 0 || kind > 5) return -1;
  std::vector<OpDirtyCallback>& list = gDirty[kind];
  if (callback && std::find(list.begin(), list.end(), callback) == list.end())
    list.push_back(callback);
  return 0;
}

int32_t qv_ClearDirtyOperationCallBack(int32_t kind, OpDirtyCallback callback) {
  if (kind < 0 || kind > 5) return -1;
  std::vector<OpDirtyCallback>& list = gDirty[kind];
  auto it = std::find(list.begin(), list.end(), callback);
  if (it != list.end()) list.erase(it);
  return 0;
}

void ClearAllDirtyOperationCallBacks() {
  for (auto& list : gDirty) list.clear();
  gSuppress = 0;
}

void NotifyOpChanged(int16_t op) {
  OpCallEventCallbacks(5, op, 0, nullptr);
  const std::string name = SlotCustomName(GetOpDataIndex(op));
  OpCustomTypeEvent(name.c_str(), 5, op, 0, nullptr);
}

void AnnounceNewOp(int16_t op) {
  OpCallEventCallbacks(9, op, 0, nullptr);
  OpCustomTypeEvent("", 9, op, 0, nullptr);
  std::string name = SlotCustomName(GetOpDataIndex(op));
  // Without a custom name the standard type name is used. GetOpInfo alerts on status 0, so the
  // operation must have its status before it is announced.
  if (name.empty()) {
    trOpInfo info;
    GetOpInfo(&info, op);
    name = GetStdOpTypeName(info);
  }
  if (!name.empty()) OpCustomTypeEvent(name.c_str(), 9, op, 0, nullptr);
}

// True means go ahead. The answer starts at 0, so silence from the callbacks is consent, and a
// nonzero answer left by them is a veto.
bool AskOpEventVeto(int32_t code, int32_t argument) {
  int32_t answer = 0;
  OpCallEventCallbacks(38, code, argument, &answer);
  return answer == 0;
}

// Marks the record table as changed, not the list; code that has altered an entry sets listChanged
// as well.
void ReportOpChanged(int16_t op) {
  gState.dataChanged = 1;
  SetPartChanged();
  FireOpDirtyCallbacks(4, {op, 0});
  NotifyOpChanged(op);
}

void ClearOpPathMarker(int16_t op) {
  if (GetOpStatus(op) != 2) return;
  OpRecord r;
  // An empty mask returns before PrepareOpForWrite, which could otherwise spend a slot on a write
  // that changes nothing.
  if (!GetOpRecord(op, r) || r.get(OpHead::kPathAttrMask) == 0) return;
  const int16_t s = PrepareOpForWrite(op);
  uint8_t* p = s < 0 ? nullptr : SlotBytes(s);
  if (!p) return;
  WriteLE<int32_t>(p + OpHead::kPathAttrMask.offset, 0);
  ReportOpChanged(op);
}

bool MarkOpCustomDataChanged(int16_t op) {
  if (GetOpStoredStatus(op) == 0 || DocFile() < 1) return false;
  Handle h = GetSlotCustomHandle(GetOpDataIndex(op), false);
  // Only a resource that lives in the document's own file may be marked for writing there.
  if (!h || !IsResourceHandle(h) || HomeResFile(h) != DocFile()) return false;
  ChangedResCk(h);
  ReportOpChanged(op);
  const std::string name = SlotCustomName(GetOpDataIndex(op));
  OpCustomTypeEvent(name.c_str(), 5, op, 0, nullptr);
  return true;
}

// The history is a resource beside the record, so the table is not marked as changed and
// ReportOpChanged is not used.
void ClearOpStockHistory(int16_t op) {
  if (GetOpStoredStatus(op) == 0) return;
  RemoveDocRes(kHist, GetOpDataIndex(op));
  SetPartChanged();
  FireOpDirtyCallbacks(4, {op, 0});
  NotifyOpChanged(op);
}

// Unlike ClearOpPathMarker, this clears the mask in the present slot without PrepareOpForWrite, so
// no earlier copy is set aside, and it asks for any stored status, not for 2.
void ClearOpPathAttrCache(int16_t op) {
  if (GetOpStoredStatus(op) == 0) return;
  const int16_t s = GetOpDataIndex(op);
  if (!SlotBytes(s) || SlotGet(s, OpHead::kPathAttrMask) == 0) return;
  SlotSet(s, OpHead::kPathAttrMask, int32_t(0));
  ReportOpChanged(op);
}

void ClearOpSync(int16_t op, int32_t index) {
  if (GetOpStoredStatus(op) == 0) {
    OK_Alert("ClearOpSync: Bad op status");
    return;
  }
  const int16_t s = GetOpDataIndex(op);
  if (index < 0 || index > 5 || !SlotBytes(s)) return;
  // Six 32-bit values stand in a row; index 2 lies 8 bytes past kSyncOffset.
  const OpInfoField<int32_t> f{OpInfoCommon::kSyncOffset + 4 * index};
  if (SlotInfoGet(s, f) == 0) return;
  SlotInfoSet(s, f, int32_t(0));
  // Written at the next save; no dirty report, as the synchronisation editor redraws itself.
  gState.dataChanged = 1;
  const OpServiceHooks& hooks = GetOpServiceHooks();
  if (hooks.triggerClearanceRecalc) hooks.triggerClearanceRecalc(0);
  if (hooks.clearSavedProgItrState) hooks.clearSavedProgItrState();
}

// Gives the operation a private slot so that undo keeps the former paths. If one of its paths is
// already open, the slot stays where it is and only the report follows.
void TouchOpPath(int16_t op) {
  if (PrepareOpForWrite(op) < 0) return;
  ReportOpChanged(op);
}

void InstallOpAccessHooks() {
  TurningSelectionHooks::Get().processListClass = [] { return GetProcessListClass(); };
  // An operation holds its attribute list number in its record while it exists.
  AttrOwnerHooks owners = GetAttrOwnerHooks();
  owners.opAttList = [](int16_t op) { return GetOpStatus(op) == 0 ? -1 : GetOpAttrSet(op); };
  owners.setOpAttList = [](int16_t op, int32_t n) {
    if (GetOpStatus(op) == 0) return false;
    // The number is read back, so a write that did not take effect is reported as false.
    SetOpAttrSet(op, n);
    return GetOpAttrSet(op) == n;
  };
  SetAttrOwnerHooks(owners);
  // Starts from the hooks already installed, so those not assigned below keep their owners.
  OpAccessHooks hooks = GetOpAccessHooks();
  // A missing operation must give -1, because 0 is a valid slot.
  hooks.getOpDataIndex = [](int16_t op) -> int16_t { return GetOpStatus(op) == 0 ? int16_t(-1) : GetOpDataIndex(op); };
  hooks.getOpStatus = [](int16_t op) { return GetOpStatus(op); };
  hooks.setOpStatus = [](int16_t op, int32_t status) { SetOpStatus(op, status); };
  hooks.getOpMachineType = [](int16_t op) { return GetOpMachineType(op); };
  hooks.getMOpType = [](int16_t op) -> int32_t {
    // The status is tested first because GetOpInfo would raise an alert for a missing operation.
    if (GetOpStatus(op) == 0) return 5;
    trOpInfo info;
    return GetOpInfo(&info, op)->kind();
  };
  hooks.isOpStdMillDrill = [](int16_t op) { return IsOpStdMillDrill(op); };
  hooks.getOpCS = [](int16_t op) -> int16_t { return GetOpStatus(op) == 0 ? int16_t(0) : GetOpCS(op); };
  // Thread mills repeat a cycle template at the points of their pattern; drill and thread mill
  // operations keep their hole points as the toolpath.
  hooks.isMillThreadOp = [](int16_t op) { return IsOpThreadMill(op); };
  hooks.opIsDrillOrThreadMill = [](int16_t op) { return IsOpMillHoleKind(op); };
  hooks.opUsesPatternWG = [](int16_t op) { return OpHasPathWorkgroup(op); };
  hooks.getOpPatternWG = [](int16_t op) { return GetOpPathWorkgroup(op); };
  // Records and creation for the contour shape ordering.
  hooks.getOpInfo = [](int16_t op) -> std::shared_ptr<trOpInfo> {
    if (GetOpStatus(op) == 0) return nullptr;
    auto info = std::make_shared<trOpInfo>();
    GetOpInfo(info.get(), op);
    return info;
  };
  hooks.getOpTool = [](int16_t op) -> int32_t { return GetOpStatus(op) == 0 ? 0 : int32_t(GetOpTool(op)); };
  hooks.getProcessOpInfo = [](int16_t process) -> std::shared_ptr<trOpInfo> {
    if (GetProcessStatus(process) == 0) return nullptr;
    auto info = std::make_shared<trOpInfo>();
    GetProcessOpInfo(info.get(), process);
    return info;
  };
  hooks.getProcessTool = [](int16_t process) -> int32_t {
    return GetProcessStatus(process) == 0 ? 0 : int32_t(GetProcessTool(process));
  };
  hooks.newOpFromProcess = [](int16_t process) { return NewOpFromProcess(process, CProcGeoID{}); };
  hooks.addOpSlotToList = [](int16_t op, std::vector<int16_t>& slots) { AddOpSlotToList(op, slots); };
  hooks.refreshOpDisplay = [](int16_t op) { RefreshOpDisplay(op); };
  hooks.getOpInfoSetting = [](const trOpInfo& info, int32_t tool) { return GetOpInfoSetting(info, tool); };
  hooks.getInfoOption = [](const trOpInfo& info, int32_t code) { return GetOpInfoOptionByte(info, code); };
  SetOpAccessHooks(hooks);
}

// The source keeps its paths. A kind that fails while being copied is left without a path at the
// target.
void CopyOpSlotPaths(int16_t from, int16_t to) { CopySlotPaths(from, to); }
