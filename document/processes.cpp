/*
 * Keeps the process list in two blocks: 16-bit entries indexed by process number, and a growing
 * store of packed records indexed by slot. An entry joins two status bits to a 14-bit slot number,
 * so getters go from number to entry to record. Setters of a record's contents get a writable slot
 * first, which under a copy-on-write undo kind means a fresh copy, and mostly tell the listeners
 * afterwards. Replaced or deleted records then wait in a list until CommitProcessSlots releases
 * them. The state is shared in gP, and InitProcessList must have made the list before entries can
 * be set.
 */
#include "document/processes.h"
#include "document/op_queries.h"

#include "document/custom_data.h"
#include "document/op_services.h"
#include "document/process_groups.h"
#include "geometry/machine_def_seam.h"
#include "platform/memory.h"
#include "services/alerts.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

constexpr size_t kToolOff = offsetof(ProcessRecord, tool);
constexpr size_t kItemOff = offsetof(ProcessRecord, item);
constexpr size_t kCustomOff = offsetof(ProcessRecord, custom);
constexpr size_t kCustomExOff = offsetof(ProcessRecord, customEx);
constexpr size_t kInfoOff = offsetof(ProcessRecord, info);

struct ProcessListState {
  Handle list = nullptr;
  Handle store = nullptr;
  int16_t capacity = 0;
  // The slot the next allocation hands out; equal to capacity when the store has to grow first.
  int16_t hint = 0;
  // The last item number given out; a new process takes the next one.
  int16_t itemCounter = 0;
  // -1 when nothing is cached. Changes of status, tool, machine type, kind or the whole
  // information record reset it.
  int16_t classCache = -1;
  // Indexed by process number, not by slot, so MoveProcess has to carry the bits along. Bit 2 is
  // what listeners are told in event 0, bit 4 goes with the anchor.
  uint8_t flags[100] = {};
  int16_t current = 0;
  int16_t anchor = -1;
  int32_t lastDialog = -1;
  // Slots filled since the last commit under copy-on-write. Their records are already private
  // copies, so further writes go in place. A withdrawn slot is overwritten with -1.
  std::vector<int16_t> newSlots;
  // Slots no longer used by the list whose records must stay intact until the commit.
  std::vector<int16_t> freeSlots;
};

ProcessListState gP;

// The pointer is taken from the handle anew on each call, because the block behind a handle can
// move.
uint8_t* ListBytes() {
  if (!gP.list || !*gP.list || GetHandleSize(gP.list) < kProcessListBytes) return nullptr;
  return reinterpret_cast<uint8_t*>(*gP.list);
}

void SetEntry(int16_t n, uint16_t e) {
  if (uint8_t* p = ListBytes(); p && n >= 0 && n <= kMaxProcesses) WriteLE<uint16_t>(p + 2 * n, e);
}

// Entry 0x8005 is status 2 in slot 5. An empty or unreachable entry also yields a slot number,
// often the valid slot 0, so the status has to be tested before the slot is trusted.
int16_t SlotOf(int16_t n) { return int16_t(GetProcessEntry(n) & 0x3fff); }
int32_t StatusBits(int16_t n) { return GetProcessEntry(n) >> 14; }

// The bytes of the record in slot s; null outside the store.
uint8_t* Rec(int32_t s) {
  if (!gP.store || !*gP.store || s < 0 || s >= gP.capacity) return nullptr;
  return reinterpret_cast<uint8_t*>(*gP.store) + size_t(s) * kProcessRecordSize;
}

// Field access by memcpy: the record is packed, its members may sit unaligned.
template <class T>
T Field(int32_t s, size_t off) {
  T v{};
  if (const uint8_t* p = Rec(s)) std::memcpy(&v, p + off, sizeof v);
  return v;
}

template <class T>
void PutField(int32_t s, size_t off, T v) {
  if (uint8_t* p = Rec(s)) std::memcpy(p + off, &v, sizeof v);
}

// Outside the store this gives zero, which as a machine type would read as a mill process; callers
// that care test Rec first.
template <class T>
T InfoField(int32_t s, OpInfoField<T> f) {
  const uint8_t* p = Rec(s);
  return p ? ReadLE<T>(p + kInfoOff + f.offset) : T{};
}

template <class T>
void PutInfoField(int32_t s, OpInfoField<T> f, T v) {
  if (uint8_t* p = Rec(s)) WriteLE<T>(p + kInfoOff + f.offset, v);
}

// The record as stored, without the NormalizeOpInfo step that GetProcessOpInfo applies.
trOpInfo InfoOf(int32_t s) {
  trOpInfo info{};
  if (const uint8_t* p = Rec(s)) std::memcpy(&info, p + kInfoOff, sizeof info);
  return info;
}

// Machine type 2 alone is not enough: CopyProcess gives a new process its tool before its machine
// type, and such a record is in use.
bool RecordFree(int32_t s) {
  return InfoField(s, OpInfoCommon::kMachineType) == 2 && Field<int16_t>(s, kToolOff) <= 0;
}

bool IsLatheUtility(int32_t s) {
  return InfoField(s, OpInfoCommon::kMachineType) == 1 && InfoField(s, OpInfoCommon::kKind) == 4;
}

// A lathe utility process needs a tool only when its custom data says so: "MovesTool" first and,
// when present and nonzero, alone; else "AllowTool".
bool UtilityMayHaveTool(int32_t s) {
  Handle h = Field<Handle>(s, kCustomOff);
  if (!h || !*h) return false;
  const std::string name = InfoOf(s).customName();
  const auto* block = reinterpret_cast<const uint8_t*>(*h);
  const int32_t size = GetHandleSize(h);
  int32_t v = 0;
  if (OpReadCustomField(name.c_str(), "MovesTool", block, size, &v) && v != 0) return true;
  v = 0;
  return OpReadCustomField(name.c_str(), "AllowTool", block, size, &v) && v != 0;
}

void RefreshTile(int16_t n) {
  if (GetOpServiceHooks().refreshProcessTile) GetOpServiceHooks().refreshProcessTile(n);
}

// HandToHand replaces the handle it is given with the copy, so it works on a local variable and h
// keeps naming the original.
Handle Duplicate(Handle h) {
  if (!h) return nullptr;
  Handle copy = h;
  return HandToHand(&copy) == noErr ? copy : nullptr;
}

// Event to the callbacks by number, then to a type name's callbacks, then (withEmpty) to the
// empty name's. Returns the type callback's answer, 0 when none answered.
int32_t FireProcessEvent(int32_t event, int32_t a, int32_t b, const std::string& name,
                         bool withEmpty, bool* typeAnswered = nullptr) {
  OpCallEventCallbacks(event, a, b, nullptr);
  int32_t answer = 0;
  const bool found = OpCustomTypeEvent(name.c_str(), event, a, b, &answer);
  if (typeAnswered) *typeAnswered = found;
  // Skipped for an empty name, whose callbacks have just been called; they would hear the event
  // twice.
  if (withEmpty && !name.empty()) OpCustomTypeEvent("", event, a, b, nullptr);
  return found ? answer : 0;
}

// Copy-on-write step of every setter of a record; the entry follows a moved record.
int16_t WritableSlot(int16_t n) {
  // Callers must write to the slot returned here, since one read earlier may now belong to the old
  // record.
  int16_t s = SlotOf(n);
  // The status bits stay: when slot 5 is copied to slot 9, entry 0x8005 becomes 0x8009.
  if (CopyProcessSlotOnWrite(s)) SetEntry(n, uint16_t((GetProcessEntry(n) & 0xC000) | s));
  return s;
}

// A positive length with a source stores a block and length 0 removes it. A negative length, or a
// positive one without a source, leaves the block alone but still sends the change event.
void SetBlock(int16_t n, size_t off, int32_t length, const void* source) {
  if (StatusBits(n) == 0) return;
  const int16_t s = WritableSlot(n);
  if (!Rec(s)) return;
  Handle h = Field<Handle>(s, off);
  if (length > 0 && source) {
    if (h) {
      // Resizing may move the block, so *h is read only afterwards. For the same reason source
      // must not point into this process's own block.
      SetHandleSize(h, length);
      if (MemError() != noErr) return;
    } else {
      h = NewHandle(length);
      if (!h) return;
    }
    std::memcpy(*h, source, size_t(length));
    PutField<Handle>(s, off, h);
  } else if (length == 0) {
    if (h) DisposeHandle(h);
    PutField<Handle>(s, off, nullptr);
  }
  NotifyProcessChanged(n);
}

// A null dst just asks for the size; otherwise dst must have room for that many bytes.
int32_t GetBlock(int16_t n, size_t off, void* dst) {
  if (StatusBits(n) == 0) return 0;
  Handle h = Field<Handle>(SlotOf(n), off);
  const int32_t size = h && *h ? GetHandleSize(h) : 0;
  if (dst && size > 0) std::memcpy(dst, *h, size_t(size));
  return size;
}

}  // namespace

// ---- Queries -----------------------------------------------------------------------------------

uint16_t GetProcessEntry(int16_t n) {
  const uint8_t* p = ListBytes();
  // The 0 returned here reads as status 0, so callers treat a number outside the list like an
  // empty process.
  if (!p || n < 0 || n > kMaxProcesses) return 0;
  return ReadLE<uint16_t>(p + 2 * n);
}

// A stored status 2 is reported as 1 while the tool is missing or not itself at status 2. The
// entry is not changed, so the process counts as complete again once its tool is. Lathe utility
// processes are exempt, as they may work without a tool.
int32_t GetProcessStatus(int16_t n) {
  if (!ListBytes()) return 0;
  const int32_t s = StatusBits(n);
  if (s == 2 && !IsLatheUtility(SlotOf(n))) {
    const int16_t t = GetProcessTool(n);
    if (t <= 0 || GetToolStatus(t) != 2) return 1;
  }
  return s;
}

// The status is not tested: a deleted entry still names a slot, whose record may by now be another
// process's. Callers check the status first, as CommitProcessRecord does.
bool GetProcessRecord(ProcessRecord* out, int16_t n) {
  if (!out) return false;
  const uint8_t* p = Rec(SlotOf(n));
  if (!p) {
    std::memset(static_cast<void*>(out), 0, sizeof *out);
    return false;
  }
  std::memcpy(static_cast<void*>(out), p, sizeof *out);
  return true;
}

trOpInfo* GetProcessOpInfo(trOpInfo* out, int16_t n) {
  if (!out) return out;
  std::memset(out, 0, sizeof *out);
  if (StatusBits(n) == 0) {
    OK_Alert("GetProcessOpInfo: Bad process status", "", "");
    return out;
  }
  if (!Rec(SlotOf(n))) return out;
  *out = InfoOf(SlotOf(n));
  // Only the caller's copy is adjusted to the tool and the machine; the stored record stays as it
  // was.
  NormalizeOpInfo(*out, GetProcessTool(n), MachineHasRotaryAxis());
  return out;
}

trOpInfo ProcessOpInfo(int16_t n) {
  trOpInfo info;
  GetProcessOpInfo(&info, n);
  return info;
}

int32_t GetProcessMachineType(int16_t n) {
  // 2 is also the machine type of a free record, so a missing process looks like one without a
  // type.
  if (StatusBits(n) == 0 || !Rec(SlotOf(n))) return 2;
  return InfoField(SlotOf(n), OpInfoCommon::kMachineType);
}

int32_t GetMProcessType(int16_t n) {
  if (StatusBits(n) == 0 || !Rec(SlotOf(n))) return 5;
  return InfoField(SlotOf(n), OpInfoCommon::kKind);
}

// Both machine types keep their kind in the same field, so one reader serves both.
int32_t GetLProcessType(int16_t n) { return GetMProcessType(n); }

int16_t GetProcessTool(int16_t n) {
  if (n <= 0 || StatusBits(n) == 0) return 0;
  const int16_t s = SlotOf(n);
  if (!Rec(s)) return 0;
  // The record may hold a tool number that the custom data does not allow; it is hidden here.
  if (IsLatheUtility(s) && !UtilityMayHaveTool(s)) return 0;
  return Field<int16_t>(s, kToolOff);
}

int32_t GetProcessToolTG(int16_t n) {
  if (StatusBits(n) == 0) return 0;
  const int16_t t = Field<int16_t>(SlotOf(n), kToolOff);
  return t > 0 ? GetToolTG(t) : 0;
}

int32_t GetProcessFlow(int16_t n) {
  if (StatusBits(n) == 0 || !Rec(SlotOf(n))) return 0;
  const int16_t s = SlotOf(n);
  // For a utility process, -1 comes back only when its custom data allows a tool and none is set;
  // the flow then comes from the record itself.
  if (IsLatheUtility(s) && GetProcessTool(n) == -1) return InfoField(s, OpInfoLathe::kUtilityFlow);
  const int16_t t = Field<int16_t>(s, kToolOff);
  return t > 0 ? GetTGFlow(GetToolTG(t)) : 0;
}

int16_t GetProcessItem(int16_t n) {
  if (StatusBits(n) == 0) return 0;
  return Field<int16_t>(SlotOf(n), kItemOff);
}

bool HasProcessCustomName(int16_t n) {
  const uint8_t* p = Rec(SlotOf(n));
  return p && p[kInfoOff + OpInfoCommon::kCustomNameOffset] != 0;
}

std::string GetProcessName(int16_t n) {
  if (!Rec(SlotOf(n))) return {};
  const trOpInfo info = InfoOf(SlotOf(n));
  if (info.hasCustomName()) return info.customName();
  return GetStdOpTypeName(info);
}

// Any nonzero flag byte counts, whichever bit is set. ProcessPassesFilter uses the same test, so
// the count matches what the filter lets through.
int16_t CountSelectedProcesses() {
  int16_t count = 0;
  for (uint8_t f : gP.flags)
    if (f) ++count;
  return count;
}

bool ProcessPassesFilter(bool selectedOnly, int16_t n) {
  return !selectedOnly || (n >= 0 && n <= kMaxProcesses && gP.flags[n] != 0);
}

// ---- Record store ------------------------------------------------------------------------------

int16_t AllocProcessSlot() {
  const int16_t h = gP.hint;
  if (h >= 0x3fff) return -1;  // the 14 slot bits are used up
  // The store grows one record at a time, and growing can move it: a pointer from Rec must not be
  // kept across an allocation.
  if (h >= gP.capacity) {
    const Size size = Size(h + 1) * kProcessRecordSize;
    if (!gP.store) {
      gP.store = NewHandleClear(size);
      if (!gP.store) return -1;
    } else {
      SetHandleSize(gP.store, size);
      if (MemError() != noErr) return -1;
    }
    for (int32_t s = gP.capacity; s <= h; ++s) {
      uint8_t* p = reinterpret_cast<uint8_t*>(*gP.store) + size_t(s) * kProcessRecordSize;
      // A zeroed record would read as machine type 0 and so as in use; tool -1 and machine type 2
      // mark it free.
      std::memset(p, 0, kProcessRecordSize);
      WriteLE<int16_t>(p + kToolOff, -1);
      WriteLE<int32_t>(p + kInfoOff, 2);
    }
    gP.capacity = int16_t(h + 1);
  }
  // With capacity 6, slot 2 handed out, 3 and 4 in use and 5 free, the hint becomes 5. If 5 were
  // in use too it would become 6, and the next call would grow the store.
  int16_t next = int16_t(h + 1);
  while (next < gP.capacity && !RecordFree(next)) ++next;
  gP.hint = next;
  return h;
}

// Marks the record free without touching its two custom data handles; ReleaseProcessSlot disposes
// of them first.
void FreeProcessSlot(int16_t slot) {
  uint8_t* p = Rec(slot);
  if (!p) return;
  WriteLE<int32_t>(p + kInfoOff, 2);
  p[kInfoOff + OpInfoCommon::kCustomNameOffset] = 0;
  WriteLE<int32_t>(p + kInfoOff + OpInfoCommon::kRegistered.offset, 0);
  WriteLE<int16_t>(p + kToolOff, -1);
  // Lowering the hint lets the slot be found again: with hint 9, freeing slot 4 makes 4 the next
  // one handed out.
  gP.hint = std::min(gP.hint, slot);
}

void ReleaseProcessSlot(int16_t slot) {
  // The slot lists mark withdrawn entries with -1, and those end here.
  if (slot < 0 || !Rec(slot)) return;
  for (size_t off : {kCustomOff, kCustomExOff}) {
    if (Handle h = Field<Handle>(slot, off)) DisposeHandle(h);
    // Cleared because DisposeProcessList later walks the whole store and would dispose of the same
    // handle a second time.
    PutField<Handle>(slot, off, nullptr);
  }
  FreeProcessSlot(slot);
}

bool IsProcessCopyOnWriteMode() { return IsProcessCopyOnWriteKind(GetLastUndoKind()); }

// Returns true, with slot changed, only when the record was moved; the caller must then update the
// entry, as WritableSlot does.
bool CopyProcessSlotOnWrite(int16_t& slot) {
  if (!IsProcessCopyOnWriteMode()) return false;
  // A slot filled since the last commit is already a private copy, so a run of setters copies the
  // record once.
  if (std::find(gP.newSlots.begin(), gP.newSlots.end(), slot) != gP.newSlots.end()) return false;
  if (!Rec(slot)) return false;
  const int16_t fresh = AllocProcessSlot();
  if (fresh < 0) return false;  // no slot left: written in place
  // Both addresses are taken after the allocation, which may have moved the store.
  std::memcpy(Rec(fresh), Rec(slot), kProcessRecordSize);
  // The byte copy has copied the handle values too, so both records would own the same blocks. The
  // fresh one gets duplicates, and releasing either leaves the other's data alone.
  PutField<Handle>(fresh, kCustomOff, Duplicate(Field<Handle>(slot, kCustomOff)));
  PutField<Handle>(fresh, kCustomExOff, Duplicate(Field<Handle>(slot, kCustomExOff)));
  DeferProcessSlotFree(slot);
  RecordNewProcessSlot(fresh);
  slot = fresh;
  return true;
}

void DeferProcessSlotFree(int16_t slot) {
  // Listed once only, so that the commit does not release a slot twice.
  if (std::find(gP.freeSlots.begin(), gP.freeSlots.end(), slot) != gP.freeSlots.end()) return;
  auto it = std::find(gP.newSlots.begin(), gP.newSlots.end(), slot);
  // A slot filled since the last commit holds nothing an earlier state needs, so it is released at
  // once.
  if (it != gP.newSlots.end()) {
    *it = -1;
    ReleaseProcessSlot(slot);
    return;
  }
  gP.freeSlots.push_back(slot);
}

void RecordNewProcessSlot(int16_t slot) {
  if (std::find(gP.newSlots.begin(), gP.newSlots.end(), slot) != gP.newSlots.end()) return;
  auto it = std::find(gP.freeSlots.begin(), gP.freeSlots.end(), slot);
  // Takes a reused slot off the waiting list; the commit would otherwise release a record that is
  // in use again.
  if (it != gP.freeSlots.end()) *it = -1;
  gP.newSlots.push_back(slot);
}

// After this the replaced records are gone. With newSlots empty, the next write to any record
// under copy-on-write makes a copy again.
void CommitProcessSlots() {
  const std::vector<int16_t> pending = gP.freeSlots;
  for (int16_t s : pending) ReleaseProcessSlot(s);
  gP.freeSlots.clear();
  gP.newSlots.clear();
}

// Contents change places without copying records or disposing of anything, so a second call with
// the same lists puts the former state back.
void SwapProcessSlotLists(std::vector<int16_t>& newList, std::vector<int16_t>& freeList) {
  std::swap(gP.newSlots, newList);
  std::swap(gP.freeSlots, freeList);
}

void SwapProcessListHandle(Handle& holder) { std::swap(gP.list, holder); }

int16_t GetProcessStoreCapacity() { return gP.capacity; }

bool IsProcessSlotFree(int16_t slot) {
  // A slot outside the store counts as free.
  const uint8_t* p = Rec(slot);
  return !p || ReadLE<int32_t>(p + kInfoOff) == 2;
}

// ---- Changes -----------------------------------------------------------------------------------

void NewProcessSlot(int16_t n) {
  if (!ListBytes() || n < 0 || n > kMaxProcesses) return;
  const int16_t s = AllocProcessSlot();
  if (s < 0) return;
  // The status bits are kept, so an empty process stays empty until SetProcessStatus raises it. A
  // slot the entry named before is not released here; the process should have been deleted first.
  SetEntry(n, uint16_t((GetProcessEntry(n) & 0xC000) | uint16_t(s)));
  ++gP.itemCounter;
  uint8_t* p = Rec(s);
  trOpInfo info = InfoOf(s);
  info.setMachineType(2);
  info.setKind(5);
  info.set(OpInfoCommon::kZValue, GetWP1PartOffsetZ());
  info.setCustomName("");
  info.setRegisteredFlag(0);
  std::memcpy(p + kInfoOff, &info, sizeof info);
  PutField<int16_t>(s, kToolOff, -1);
  PutField<int16_t>(s, kItemOff, gP.itemCounter);
  // Set to null without disposing, since ReleaseProcessSlot has already dealt with the blocks of a
  // reused slot.
  PutField<Handle>(s, kCustomOff, nullptr);
  PutField<Handle>(s, kCustomExOff, nullptr);
  // Lets the setters that follow in the same step write in place.
  if (IsProcessCopyOnWriteMode()) RecordNewProcessSlot(s);
  gP.classCache = -1;
  OpNotifySelectionListeners(kProcessListCode, 9, n, 0);
}

void SetProcessStatus(int16_t n, int32_t s) {
  // Compares the stored bits, not GetProcessStatus, which can say 1 for a stored 2 when the tool
  // is not complete.
  if (!ListBytes() || StatusBits(n) == (s & 3)) return;
  SetEntry(n, uint16_t((GetProcessEntry(n) & 0x3fff) | ((s & 3) << 14)));
  RefreshTile(n);
  gP.classCache = -1;
  NotifyProcessChanged(n);
}

void SetProcessTool(int16_t n, int16_t tool) {
  // An equal value ends the call before WritableSlot, so writing the same tool again makes no copy
  // and sends no event. The other setters of single values follow this pattern.
  if (StatusBits(n) == 0 || !Rec(SlotOf(n)) || Field<int16_t>(SlotOf(n), kToolOff) == tool) return;
  PutField<int16_t>(WritableSlot(n), kToolOff, tool);
  RefreshTile(n);
  gP.classCache = -1;
  NotifyProcessChanged(n);
}

void SetProcessMachineType(int16_t n, int32_t m) {
  if (StatusBits(n) == 0 || !Rec(SlotOf(n)) || InfoField(SlotOf(n), OpInfoCommon::kMachineType) == m)
    return;
  PutInfoField(WritableSlot(n), OpInfoCommon::kMachineType, m);
  RefreshTile(n);
  gP.classCache = -1;
  NotifyProcessChanged(n);
}

void SetProcessType(int16_t n, int32_t kind, bool force) {
  if (StatusBits(n) == 0 || !Rec(SlotOf(n))) return;
  // With force the same kind is written again, which refreshes the tile and sends the change
  // event.
  if (!force && InfoField(SlotOf(n), OpInfoCommon::kKind) == kind) return;
  PutInfoField(WritableSlot(n), OpInfoCommon::kKind, kind);
  RefreshTile(n);
  gP.classCache = -1;
  NotifyProcessChanged(n);
}

void SetLProcessType(int16_t n, int32_t kind, bool force) { SetProcessType(n, kind, force); }

void SetProcessItem(int16_t n, int16_t item) {
  if (StatusBits(n) == 0 || !Rec(SlotOf(n)) || Field<int16_t>(SlotOf(n), kItemOff) == item) return;
  PutField<int16_t>(WritableSlot(n), kItemOff, item);
  // Compared as unsigned, so numbers past 32767 still count upwards: item -32768 stands for 32768
  // and raises a counter of 32767.
  if (uint16_t(item) > uint16_t(gP.itemCounter)) gP.itemCounter = item;
  NotifyProcessChanged(n);
}

// The result is the answer of the type's callbacks, so false can also follow a successful store.
bool SetProcessOpInfo(int16_t n, const trOpInfo& info) {
  if (StatusBits(n) == 0 || !Rec(SlotOf(n))) return false;
  const int16_t s = WritableSlot(n);
  trOpInfo stored = info;
  const std::string name = stored.customName();
  // Worked out anew from the name and the types registered now; the flag passed in by the caller
  // is ignored.
  stored.setRegisteredFlag(!name.empty() && IsCustomOpTypeRegistered(name.c_str()) ? 1 : 0);
  std::memcpy(Rec(s) + kInfoOff, &stored, sizeof stored);
  gP.classCache = -1;
  return NotifyProcessChanged(n);
}

// Lets change edit a copy of the stored record, taken without normalization, then stores its
// information part. The callback sees no tool, item or custom data handle, so it cannot alter them
// here. True means the change was handed on to be stored.
bool CommitProcessRecord(int16_t process, void (*change)(trOpInfo& info, const void* context), const void* context) {
  ProcessRecord record{};
  if (GetProcessStatus(process) == 0) {
    trOpInfo alerting{};
    GetProcessOpInfo(&alerting, process);  // its alert tells the user
    return false;
  }
  if (!GetProcessRecord(&record, process)) return false;
  change(record.info, context);
  // Its answer is what the custom type's listener said of the change, not whether it was stored.
  SetProcessOpInfo(process, record.info);
  return true;
}

// Has an effect on lathe processes only. It neither refreshes the tile nor sends event 6, unlike
// most setters.
void SetProcessLatheFlag(int16_t n, bool on) {
  if (StatusBits(n) == 0 || !Rec(SlotOf(n))) return;
  const int16_t s = SlotOf(n);
  const bool lathe = InfoField(s, OpInfoCommon::kMachineType) == 1;
  const bool current = lathe && InfoField(s, OpInfoLathe::kAutoClearance) != 0;
  if (current == on || !lathe) return;
  PutInfoField(WritableSlot(n), OpInfoLathe::kAutoClearance, uint8_t(on ? 1 : 0));
}

// The value goes into the lathe chain field, which FindLatheChainHead and NextProcessContinues
// read. The tile is redrawn, but event 6 is not sent.
void SetProcessRotaryFlag(int16_t n, uint8_t value) {
  if (StatusBits(n) == 0 || !Rec(SlotOf(n))) return;
  const int16_t s = SlotOf(n);
  if (InfoField(s, OpInfoCommon::kMachineType) != 1) return;
  if (InfoField(s, OpInfoLathe::kChained) == value) return;
  PutInfoField(WritableSlot(n), OpInfoLathe::kChained, value);
  const OpServiceHooks& hooks = GetOpServiceHooks();
  if (hooks.refreshProcessTile) hooks.refreshProcessTile(n);
}

// Returns -1 when the source is not complete, which includes an incomplete tool, and -2 when the
// destination is not empty.
int32_t CopyProcess(int16_t src, int16_t dst) {
  if (GetProcessStatus(src) != 2) return -1;
  if (GetProcessStatus(dst) != 0) return -2;
  NewProcessSlot(dst);
  trOpInfo info;
  GetProcessOpInfo(&info, src);
  // Must come before the setters below, which do nothing for a process of status 0.
  SetProcessStatus(dst, 2);
  SetProcessTool(dst, GetProcessTool(src));
  const int32_t m = GetProcessMachineType(src);
  SetProcessMachineType(dst, m);
  if (m == 1)
    SetLProcessType(dst, GetLProcessType(src), false);
  else
    SetProcessType(dst, GetMProcessType(src), false);
  SetProcessOpInfo(dst, info);
  // The data is copied into a block of the new process's own, so deleting either process leaves
  // the other's data in place.
  if (const int32_t size = GetProcessCustomDataSize(src); size > 0)
    SetProcessCustomData(dst, size, *GetProcessCustomDataHandle(src));
  if (const int32_t size = GetProcessCustomDataSizeEx(src); size > 0)
    SetProcessCustomDataExBlock(dst, size, *GetProcessCustomDataExHandle(src));
  return 0;
}

void DeleteProcess(int16_t n) {
  if (StatusBits(n) == 0) return;
  // Read before the record is released, which clears the custom name.
  const std::string name = GetProcessName(n);
  bool answered = false;
  const int32_t answer = FireProcessEvent(25, n, 0, name, false, &answered);
  // The refusal comes before any change, so a kept process keeps its flags, entry and record. A
  // process without a custom name cannot be kept this way.
  if (answered && HasProcessCustomName(n) && answer != 0) return;  // its type keeps it
  // The empty name's callbacks hear of the deletion only once no type has refused it, hence the
  // false passed above.
  if (!name.empty()) OpCustomTypeEvent("", 25, n, 0, nullptr);
  gP.flags[n] &= uint8_t(~2);
  OpNotifySelectionListeners(kProcessListCode, 0, n, 0);
  OpNotifySelectionListeners(kProcessListCode, 5, n, 0);
  gP.flags[n] &= uint8_t(~4);
  if (gP.anchor == n) gP.anchor = -1;
  if (gP.current == n) gP.current = 0;
  if (IsProcessCopyOnWriteMode())
    DeferProcessSlotFree(SlotOf(n));
  else
    ReleaseProcessSlot(SlotOf(n));
  // The slot number stays in the entry but has no meaning once the status is 0.
  SetEntry(n, uint16_t(GetProcessEntry(n) & 0x3fff));
  RefreshTile(n);
  gP.classCache = -1;
}

void MoveProcess(int16_t from, int16_t to) {
  // An empty from is accepted when to holds a process: to is then deleted and ends up empty.
  if (StatusBits(from) == 0 && StatusBits(to) == 0) return;
  if (from < 0 || from > kMaxProcesses || to < 0 || to > kMaxProcesses || from == to) return;
  DeleteProcess(to);
  gP.flags[to] = gP.flags[from] & 6;
  OpNotifySelectionListeners(kProcessListCode, 0, to, (gP.flags[to] & 2) ? 1 : 0);
  gP.flags[from] &= uint8_t(~6);
  OpNotifySelectionListeners(kProcessListCode, 0, from, 0);
  if (gP.anchor == from) gP.anchor = to;
  // Only the entry moves; the record stays in its slot, so pointers into the store keep their
  // meaning and no copy is made.
  SetEntry(to, GetProcessEntry(from));
  // Without this, two entries would own one record. Moving 3 with entry 0x8007 to 5 leaves 0x8007
  // at 5 and 0x0007 at 3.
  SetEntry(from, uint16_t(GetProcessEntry(from) & 0x3fff));
  FireProcessEvent(26, from, to, GetProcessName(to), true);
  OpNotifySelectionListeners(kProcessListCode, 8, from, to);
  gP.classCache = -1;
}

// Event 6 goes to the callbacks by number first, then to those of the custom name. A standard
// process has an empty one, so its event reaches the empty name's callbacks.
bool NotifyProcessChanged(int16_t n) {
  OpCallEventCallbacks(6, n, 0, nullptr);
  const std::string name = Rec(SlotOf(n)) ? InfoOf(SlotOf(n)).customName() : std::string();
  return OpCustomTypeEvent(name.c_str(), 6, n, 0, nullptr);
}

// ---- Custom data blocks ------------------------------------------------------------------------

Handle GetProcessCustomDataHandle(int16_t n) {
  // The handle still belongs to the record, so the caller must not dispose of it.
  return StatusBits(n) ? Field<Handle>(SlotOf(n), kCustomOff) : nullptr;
}
Handle GetProcessCustomDataExHandle(int16_t n) {
  return StatusBits(n) ? Field<Handle>(SlotOf(n), kCustomExOff) : nullptr;
}
int32_t GetProcessCustomDataSize(int16_t n) { return GetBlock(n, kCustomOff, nullptr); }
int32_t GetProcessCustomData(int16_t n, void* dst) { return GetBlock(n, kCustomOff, dst); }
void SetProcessCustomData(int16_t n, int32_t length, const void* source) {
  SetBlock(n, kCustomOff, length, source);
}
void SetProcessCustomDataExBlock(int16_t n, int32_t length, const void* source) {
  SetBlock(n, kCustomExOff, length, source);
}

// ---- Lifecycle ---------------------------------------------------------------------------------

void InitProcessList() {
  // Entries are emptied only when no group is current; otherwise the existing list stays and just
  // gets a new group id below.
  if (GetCurrentGroupId() == 0) {
    if (!gP.list) gP.list = NewHandleClear(kProcessListBytes);
    if (uint8_t* p = ListBytes())
      for (int16_t n = 0; n <= kMaxProcesses; ++n)
        WriteLE<uint16_t>(p + 2 * n, uint16_t(ReadLE<uint16_t>(p + 2 * n) & 0x3fff));
    // The store block itself is made by the first AllocProcessSlot call; capacity and hint must
    // start at 0 for that.
    if (!gP.store) {
      gP.capacity = 0;
      gP.hint = 0;
    }
  }
  if (GetOpServiceHooks().resetThroughData) GetOpServiceHooks().resetThroughData();
  SetCurrentGroupId(AllocProcessGroupId());
}

void FreeAllProcesses() { CloseCurrentGroup(); }

void ResetProcessList() {
  // Comes first because its events name the current and last dialog process, whose records must
  // still be there.
  CloseProcessDialogs(0);
  if (GetOpServiceHooks().clearSolidOutlineState) GetOpServiceHooks().clearSolidOutlineState();
  FreeAllProcesses();
  gP.current = 0;
  InitProcessList();
  gP.classCache = -1;
}

void ClearProcessList() { ResetProcessList(); }

void DisposeProcessList() {
  // Walks the store and not the list, because records waiting for a commit hold blocks that no
  // entry names any more.
  for (int16_t s = 0; s < gP.capacity; ++s)
    for (size_t off : {kCustomOff, kCustomExOff})
      if (Handle h = Field<Handle>(s, off)) DisposeHandle(h);
  if (gP.list) DisposeHandle(gP.list);
  if (gP.store) DisposeHandle(gP.store);
  gP = ProcessListState{};
}

// A positive n becomes the process whose dialog was opened last; 0 just sends the closing events
// and leaves that number alone.
void CloseProcessDialogs(int16_t n) {
  const OpServiceHooks& hooks = GetOpServiceHooks();
  if (hooks.processDialogsOpen && hooks.processDialogsOpen() && gP.lastDialog != -1) {
    // The custom process types hear first that their current process leaves its dialog.
    if (gP.current > 0 && HasProcessCustomName(gP.current))
      OpCustomTypeEvent(GetProcessName(gP.current).c_str(), 35, gP.current, 0, nullptr);
    OpCustomTypeEvent("", 35, gP.current, 0, nullptr);
    const int16_t last = int16_t(gP.lastDialog);
    FireProcessEvent(27, last, 0, GetProcessName(last), true);
  }
  if (n > 0) gP.lastDialog = n;
}

// ---- List state --------------------------------------------------------------------------------

int16_t GetProcessItemCounter() { return gP.itemCounter; }
void SetProcessItemCounter(int16_t value) { gP.itemCounter = value; }
// Points straight into the store: it holds until the store next grows or moves, and writing
// through it makes no copy and sends no event.
uint8_t* ProcessInfoBytes(int16_t n) {
  if (GetProcessEntry(n) < 0x4000) return nullptr;
  uint8_t* p = Rec(SlotOf(n));
  return p ? p + kInfoOff : nullptr;
}

int16_t GetProcessListClassCache() { return gP.classCache; }
void SetProcessListClassCache(int16_t value) { gP.classCache = value; }
uint8_t GetProcessFlag(int16_t n) { return n >= 0 && n <= kMaxProcesses ? gP.flags[n] : 0; }
void SwapProcessFlags(uint8_t (&flags)[100]) {
  for (int i = 0; i < 100; ++i) std::swap(gP.flags[i], flags[i]);
}

void SetProcessFlag(int16_t n, uint8_t value) {
  if (n < 0 || n > kMaxProcesses) return;
  gP.flags[n] = value;
  // The first process to get bit 2 while there is no anchor becomes the anchor, so value 2 is
  // stored as 6.
  if ((value & 2) && gP.anchor == -1) {
    gP.flags[n] |= 4;
    gP.anchor = n;
  }
}
int16_t GetCurrentProcess() { return gP.current; }
namespace {
// One listener at most; setting another replaces it, and null turns it off.
void (*gCurrentProcessListener)(int16_t previous, int16_t current) = nullptr;
}
void SetCurrentProcessListener(void (*listener)(int16_t previous, int16_t current)) {
  gCurrentProcessListener = listener;
}
void SetCurrentProcess(int16_t n) {
  const int16_t previous = gP.current;
  // Set before the listener runs, so that GetCurrentProcess already gives it the new number.
  // DeleteProcess and ResetProcessList clear the number directly and do not call the listener.
  gP.current = n;
  if (previous != n && gCurrentProcessListener) gCurrentProcessListener(previous, n);
}
int16_t GetProcessAnchor() { return gP.anchor; }
void SetProcessAnchor(int16_t n) { gP.anchor = n; }
int32_t GetLastDialogProcess() { return gP.lastDialog; }
void SetLastDialogProcess(int32_t n) { gP.lastDialog = n; }
