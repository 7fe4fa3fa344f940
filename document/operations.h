#pragma once
// The operation table of the open part: the operation list (one 16-bit entry per operation
// number 1..16000: status in bits 15-14, data slot in bits 13-0) over the data table of
// 4,031-byte operation records addressed by slot. Numbers and slots are separate so that
// operations can be reordered, copied and undone by moving entries while records stay put;
// everything else that belongs to an operation is keyed by its slot.
//
// Both tables are handles holding their stored image (little-endian), so a record's bytes are
// the file format and undescribed bytes travel unchanged.
#include "document/op_info.h"
#include "platform/types.h"

#include <cstdint>
#include <vector>

constexpr int32_t kOpRecordSize = 4031;
constexpr int32_t kOpHeadSize = 204;
constexpr int16_t kMaxOps = 16000;
constexpr int32_t kOpListEntries = 16001;  // entry 0 is never used
constexpr int32_t kOpListBytes = kOpListEntries * 2;
constexpr int32_t kMaxOpSlots = 16384;  // what 14 slot bits address
constexpr int16_t kOpStatusShift = 14;
constexpr uint16_t kOpSlotMask = 0x3fff;

// The 204-byte head of an operation record, by offset.
namespace OpHead {
constexpr OpInfoField<int16_t> kTool{0};
constexpr OpInfoField<int16_t> kProcessId{2};
constexpr OpInfoField<int16_t> kProcessItem{4};
constexpr int32_t kProcGeoIdOffset = 6;  // 28 bytes, a unit
constexpr OpInfoField<int32_t> kProcGeoKind{6};
constexpr OpInfoField<int16_t> kProcessOffset{34};
constexpr OpInfoField<int32_t> kCreationIndex{36};
constexpr OpInfoField<int16_t> kWorkgroup{40};
constexpr OpInfoField<int16_t> kCS{42};
constexpr OpInfoField<int16_t> kAltCS{44};
constexpr OpInfoField<int32_t> kLockFlags{46};
constexpr OpInfoField<int32_t> kAttrSet{50};
constexpr OpInfoField<int32_t> kPathAttrBits{54};
constexpr OpInfoField<int32_t> kPathAttrMask{58};
constexpr int32_t kRotHintOffset = 74;        // 42 bytes
constexpr int32_t kInterOverridesOffset = 116;  // 44 bytes
constexpr int32_t kIntraOverridesOffset = 160;  // 44 bytes
}  // namespace OpHead

#pragma pack(push, 1)
struct OpRecord {
  uint8_t head[kOpHeadSize];
  trOpInfo info;

  template <class T>
  T get(OpInfoField<T> f) const {
    return ReadLE<T>(head + f.offset);
  }
  template <class T>
  void set(OpInfoField<T> f, T v) {
    WriteLE<T>(head + f.offset, v);
  }
  bool isFree() const { return info.machineType() == 2; }
};
#pragma pack(pop)
static_assert(sizeof(OpRecord) == kOpRecordSize);

// Per-part state kept with the two handles.
struct OpListState {
  Handle list = nullptr;  // kOpListBytes: entries by operation number
  Handle data = nullptr;  // slotCount records
  int16_t freeHint = 0;   // lowest slot that may be free; slotCount when none is
  int16_t slotCount = 0;
  uint8_t listChanged = 0;
  uint8_t dataChanged = 0;
  uint8_t reserved = 0;
  std::vector<int16_t> newSlots;    // made during the current undoable action (-1 cancelled)
  std::vector<int16_t> releaseSlots;  // to free when the action is committed (-1 cancelled)
  std::vector<int16_t> movedFrom;   // copy-on-write moves, pairwise with movedTo
  std::vector<int16_t> movedTo;
  int32_t syncCounter = 0;
};
OpListState& GetOpListState();

// ---- Entries ---------------------------------------------------------------------------------
// The raw entry of op; 0 when there is no list or op is outside 0..16000.
uint16_t GetOpEntry(int16_t op);
void SetOpEntry(int16_t op, uint16_t entry);
// Raw stored status bits (0..3).
int32_t GetOpStoredStatus(int16_t op);

// A copy of the record in slot s; false (out zeroed) when s is not a slot of the table.
bool GetOpSlotRecord(int16_t slot, OpRecord& out);
// A copy of op's whole record; false (out zeroed) when op has status 0 or its slot is outside.
bool GetOpRecord(int16_t op, OpRecord& out);

// ---- Basic accessors ---------------------------------------------------------------------------
// Copies op's information record, adjusted by NormalizeOpInfo. Status 0 alerts
// "GetOpInfo: Bad op status" and gives a zeroed record, as does a slot outside the table.
trOpInfo* GetOpInfo(trOpInfo* out, int16_t op);
void SetOpInfo(int16_t op, const trOpInfo& info);
int32_t GetOpStatus(int16_t op);
// The first number after `after`, up to `last`, whose GetOpStatus is not 0; 0 when none. Walking
// all numbers with it asks GetOpStatus of the same numbers in the same order as asking each
// number would, less the ones whose entry reads 0, and leaves the same state.
int16_t NextOpWithStatus(int16_t after, int16_t last);
void SetOpStatus(int16_t op, int32_t status);
uint16_t GetOpTool(int16_t op);
int16_t GetOpDataIndex(int16_t op);
int32_t GetOpMachineType(int16_t op);
// The tool and machine type of op as GetOpTool and GetOpMachineType give them, from one look-up
// of its record, for a stored operation that is no lathe utility (whose tool takes rules of its
// own). False (nothing written) for any other op: ask the two then.
bool GetOpToolAndMachineType(int16_t op, uint16_t& tool, int32_t& machineType);
// Gives op a fresh slot; the status bits stay as they are. False (with an alert, nothing
// changed) when no slot is left.
bool NewOp(int16_t op);
void KillOp(int16_t op);

// Process link of the head (neutral -1 / 0 / -1 for status 0).
int16_t GetOpProcessID(int16_t op);
int16_t GetOpProcessItem(int16_t op);
int16_t GetOpProcessOffset(int16_t op);
// Copy-on-write setters of the head; nothing for status 0.
void SetOpTool(int16_t op, int16_t tool);
void SetOpProcessID(int16_t op, int16_t id);
void SetOpProcessItem(int16_t op, int16_t item);
void SetOpProcessOffset(int16_t op, int16_t offset);

// ---- Slots ---------------------------------------------------------------------------------------
// The bytes of the record in slot s (head first); null when s is not a slot of the table. Valid
// until the next allocation of a slot.
uint8_t* OpSlotBytes(int16_t slot);
// A free slot (grown by one record when none is); -1 when all 16,384 slots are in use.
int16_t AllocOpSlot();
void FreeOpSlot(int16_t slot);
// Copy-on-write: under a copy-on-write undo kind, op's record moves to a fresh slot before its
// first change in the action (the entry gets the new slot). Returns op's slot to write into,
// -1 for status 0.
int16_t PrepareOpForWrite(int16_t op);
void MoveOpSlot(int16_t from, int16_t to);
void DeferOpSlotFree(int16_t slot);
void NoteNewOpSlot(int16_t slot);
void CommitOpSlots();
void RevertOpSlotMoves();
void CompactOpSlots();
// Appends the data slot of every entry of an operation list handle whose status is not 0.
void CollectUsedOpSlots(Handle list, std::vector<int16_t>& slots);
void DisposeOpList();

// The eleven stored path kinds keyed by a slot, in the order they move.
constexpr int16_t kOpSlotPathKinds[11] = {0, 3, 6, 4, 5, 14, 7, 8, 10, 11, 12};
// The path index of kind for slot s (kind 5 uses 3s+1); -1 when it does not fit an index.
int32_t OpSlotPathIndex(int16_t kind, int16_t slot);
// The kind-5 path index of work piece w's initial stock outline, 3w - 3; -1 when it does not
// fit an index (the same rule as the operations' stock keys).
int32_t WPStockOutlineIndex(int32_t w);

// ---- Change reports ------------------------------------------------------------------------------
struct OpEventRecord {
  int32_t a;
  int32_t b;
};
using OpDirtyCallback = void (*)(OpEventRecord* record);

void FireOpDirtyCallbacks(int32_t kind, OpEventRecord record);
void PushSuppressDirtyCallbacks();
void PopSuppressDirtyCallbacks();
void ResetSuppressDirtyCallbacks();
extern "C" int32_t qv_SetDirtyOperationCallBack(int32_t kind, OpDirtyCallback callback);
extern "C" int32_t qv_ClearDirtyOperationCallBack(int32_t kind, OpDirtyCallback callback);
void ClearAllDirtyOperationCallBacks();

void NotifyOpChanged(int16_t op);
void AnnounceNewOp(int16_t op);
bool AskOpEventVeto(int32_t code, int32_t argument);
// Ends every change of op's record: data changed, part changed, dirty kind 4, NotifyOpChanged.
void ReportOpChanged(int16_t op);
// A complete operation whose path marker (the int at record byte 58) is set gets it cleared,
// and the change is reported as ReportOpChanged does; nothing otherwise.
void ClearOpPathMarker(int16_t op);

bool MarkOpCustomDataChanged(int16_t op);
void ClearOpStockHistory(int16_t op);
void ClearOpPathAttrCache(int16_t op);
void ClearOpSync(int16_t op, int32_t index);
void TouchOpPath(int16_t op);

// Gives the path layer (pathdata/store/op_access.h) this table's answers for the operation accessors
// it needs: data index, status, machine type and operation kind.
void InstallOpAccessHooks();
