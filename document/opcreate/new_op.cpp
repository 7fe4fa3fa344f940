/*
 * Makes operation records out of processes and holds the state a creation run shares.
 * NewOpFromProcess, NextOperation and NewUtilityOps build a match record, and
 * FindOpNumberForProcess turns it into a number: that of a selected operation to regenerate, or a
 * place after the insertion point. FillOpRecord then saves what the old operation hands on,
 * deletes it, makes the new one and writes the saved parts back. On the lathe road choosing the
 * number (NextOperation) and writing the record (RegenerateLatheOp) are separate calls. The
 * insertion point moves along with the numbers handed out, so consecutive operations follow one
 * another.
 */
#include "document/opcreate/creation_state.h"
#include "services/user_abort.h"
#include "pathdata/pocketgraph/pocket_loop_graph.h"

#include "document/opcreate/creation_run.h"

#include "document/custom_data.h"
#include "document/custom_fields.h"
#include "document/op_persist.h"
#include "document/op_queries.h"
#include "document/op_rotary.h"
#include "document/op_services.h"
#include "document/op_tile_list_state.h"
#include "document/op_utools.h"
#include "document/operations.h"
#include "document/op_texts.h"
#include "document/op_value_queries.h"
#include "document/process_class.h"
#include "document/process_groups.h"
#include "document/process_selection.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "platform/memory.h"
#include "services/alerts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct CreationState {
  bool aborted = false;
  bool stopRequested = false;
  int16_t insertionPoint = 0;
  int32_t runMode = 2;
  int32_t creationIndex = -1;
  bool forceSave = false;
  bool plugInCalc = false;
  double results[5] = {-1, -1, -1, -1, -1};
  int16_t resultCount = 0;
  // Key and offset of the latest operation from NewOpFromProcess. They are written together, after
  // success, and let a second operation from the same key take the next offset.
  ProcMatchRecord lastMatch;
  int16_t lastOffset = 0;
};

CreationState& State() {
  static CreationState state;
  return state;
}

// One field a lock bit keeps through regeneration.
struct LockedField {
  int32_t bit;
  int32_t machine;   // 0 mill, 1 lathe
  uint8_t kinds;     // bit k: kind k
  // Byte position within trOpInfo::bytes. Offset and width have to follow that layout, since
  // CopyLockedInfo copies raw bytes.
  int32_t offset;
  int32_t width;
};

// Builds the kinds mask: K(4) is 0x10 and K(1, 2, 3) is 0x0e, while the literal 0x1f in the table
// covers kinds 0 to 4.
constexpr uint8_t K(int a) { return uint8_t(1u << a); }
constexpr uint8_t K(int a, int b) { return uint8_t(K(a) | K(b)); }
constexpr uint8_t K(int a, int b, int c) { return uint8_t(K(a, b) | K(c)); }
constexpr uint8_t K(int a, int b, int c, int d) { return uint8_t(K(a, b, c) | K(d)); }
constexpr uint8_t kMillNot4 = K(0, 1, 2, 3);

// The table is walked to its end, so one bit can keep several fields. For mill kind 0 bit 0x10000
// keeps 1 byte at 418 and 2 at 420; for mill kind 4 it keeps 1 byte at 418 and 2 at 419.
constexpr LockedField kLockedFields[] = {
    {0x2, 0, kMillNot4, 428, 8},           {0x2, 0, K(4), 498, 8},
    {0x4, 0, 0x1f, 9, 4},                  {0x8, 0, 0x1f, 13, 1},
    {0x20, 0, kMillNot4, 426, 1},          {0x20, 0, K(4), 496, 1},
    {0x40, 0, kMillNot4, 438, 2},          {0x40, 0, K(4), 508, 2},
    {0x80, 0, 0x1f, 49, 8},                {0x100, 0, 0x1f, 57, 8},
    {0x200, 0, 0x1f, 65, 8},               {0x400, 0, 0x1f, 16, 1},
    {0x1000, 0, K(0), 3129, 8},            {0x1000, 0, K(1, 2, 3), 3161, 8},
    {0x1000, 0, K(4), 429, 8},             {0x2000, 0, K(0), 3167, 8},
    {0x2000, 0, K(1, 2), 3169, 8},         {0x2000, 0, K(4), 437, 8},
    {0x4000, 0, kMillNot4, 440, 8},        {0x4000, 0, K(4), 510, 8},
    {0x8000, 0, K(0), 3113, 8},            {0x10000, 0, K(0, 1, 2), 418, 1},
    {0x10000, 0, K(0, 1, 2), 420, 2},      {0x10000, 0, K(4), 418, 1},
    {0x10000, 0, K(4), 419, 2},            {0x80000, 0, K(0), 3153, 8},
    {0x100000, 0, K(0), 3161, 1},
    {0x4, 1, K(0, 1, 2, 3), 9, 4},         {0x8, 1, K(0, 1, 2, 3), 13, 1},
    {0x80, 1, K(0, 1, 2, 3), 49, 8},       {0x100, 1, K(0, 1, 2, 3), 57, 8},
    {0x200, 1, K(3), 65, 8},               {0x200, 1, K(2), 461, 8},
    {0x200, 1, K(0, 1), 496, 8},           {0x400, 1, K(0, 1), 16, 1},
    {0x1000, 1, K(0, 1), 504, 8},          {0x2000, 1, K(3), 481, 8},
    {0x2000, 1, K(0, 1), 512, 8},          {0x8000, 1, K(3), 441, 8},
    {0x80000, 1, K(3), 473, 8},            {0x400000, 1, K(1, 2, 3), 402, 1},
    {0x1000000, 1, K(0, 1), 487, 1},       {0x2000000, 1, K(0, 1), 488, 8},
    {0x8000000, 1, K(0, 1), 537, 1},       {0x8000000, 1, K(0, 1), 538, 4},
    {0x10000000, 1, K(1), 536, 1},
};

std::vector<uint8_t> EmptyNamedStream(int16_t op) {
  const int32_t size = GetOpCustomDataSizeEx(op, "");
  std::vector<uint8_t> bytes(size_t(std::max(size, 0)));
  if (size > 0) GetOpCustomDataEx(op, "", bytes.data());
  return bytes;
}

}  // namespace

// v is a multiple of the diameter, not a number out of 100: radius 5 and v 0.4 give 2 × 5 × 0.4 =
// 4. A radius below ten times xAccuracy gives way to that of GetMTlRad. If this is not positive
// either, or the tool type is not 0, v comes back unchanged.
double PercentOfToolDia(int32_t tool, double v) {
  if (GetToolType(tool) != 0) return v;
  double r = GetMTlRadAtZero(tool);
  if (r < 10.0 * xAccuracy) r = GetMTlRad(tool);
  return r > 0 ? 2.0 * r * v : v;
}

// ---- Match records ---------------------------------------------------------------------------------

bool ProcessRefsMatch(const CProcGeoID& a, const CProcGeoID& b) {
  // An empty reference is a wildcard that matches any other, which lets callers search with a
  // default CProcGeoID. The match is therefore not transitive and cannot serve for sorting or
  // grouping.
  auto none = [](const CProcGeoID& r) { return r.kind == 0 || (r.kind == 1 && r.geo.type == kGeoNone); };
  if (none(a) || none(b)) return true;
  return ProcessRefsEqual(a, b);
}

bool MatchRecordsEqual(const ProcMatchRecord& a, const ProcMatchRecord& b) {
  return a.processId == b.processId && a.processItem == b.processItem &&
         a.creationIndex == b.creationIndex && ProcessRefsMatch(a.ref, b.ref);
}

// ---- Run state ---------------------------------------------------------------------------------------

bool IsOpCreationAborted() { return State().aborted; }
void SetOpCreationAborted(bool on) { State().aborted = on; }
bool IsOpCreationStopRequested() { return State().stopRequested; }
void SetOpCreationStopRequested(bool on) { State().stopRequested = on; }

// A user stop raises both flags, whereas running out of numbers or a failed NewOp raises the abort
// flag alone.
bool PollOpCreationStop() {
  if (!CheckUserAbort(0)) return false;
  SetOpCreationAborted(true);
  SetOpCreationStopRequested(true);
  return true;
}

namespace {
// The pocket loop graph, a layer below, polls and sets this same flag.
const bool kLoopGraphAbortFlag = [] {
  // The constant exists for the side effect of its initialiser, which hands over function
  // pointers, so both layers read and write the one flag in State().
  LoopGraphHooks::Get().isAborted = IsOpCreationAborted;
  LoopGraphHooks::Get().setAborted = SetOpCreationAborted;
  return true;
}();
}  // namespace
int16_t GetOpInsertionPoint() { return State().insertionPoint; }
void SetOpInsertionPoint(int16_t op) { State().insertionPoint = op; }
int32_t GetOpCreationRunMode() { return State().runMode; }
void SetOpCreationRunMode(int32_t mode) { State().runMode = mode; }
int32_t GetCurrentCreationIndex() { return State().creationIndex; }
void SetCurrentCreationIndex(int32_t index) { State().creationIndex = index; }
void SetForceSaveProcessGroup(bool on) { State().forceSave = on; }
bool IsForceSaveProcessGroup() { return State().forceSave; }
void SetPlugInCalcRunning(bool on) { State().plugInCalc = on; }
bool IsPlugInCalcRunning() { return State().plugInCalc; }

// The count goes up with each accepted call, not with each slot filled: two codes for slot 0 leave
// the later one and a count of 2.
void RecordOpCreationResult(int32_t code, int32_t slot) {
  if (slot < 0 || slot >= 5) return;
  State().results[slot] = double(code);
  ++State().resultCount;
}

void ClearOpCreationResults() {
  for (double& r : State().results) r = -1;
  State().resultCount = 0;
}

int16_t OpCreationResultCount() { return State().resultCount; }
double OpCreationResult(int32_t slot) { return slot >= 0 && slot < 5 ? State().results[slot] : -1; }

// The next operation of the same process starts again at offset 0, because its key no longer
// equals the last one, provided the opened group's id is not itself -1.
void ForgetLastMatchRecord() { State().lastMatch.processId = -1; }
void ResetOpCreationState() { State() = CreationState{}; }

// ---- Slot lists -----------------------------------------------------------------------------------------

void AddOpSlotToList(int16_t op, std::vector<int16_t>& slots) {
  // Keeps the data slot instead of the number, because numbers shift when FindOpNumberForProcess
  // opens a gap in the list.
  if (op > 0) slots.push_back(int16_t(GetOpEntry(op) & kOpSlotMask));
}

void OpSlotsToOpList(const std::vector<int16_t>& slots, std::vector<int16_t>& out) {
  out.clear();
  // One pass over the list: the number holding each slot.
  std::vector<int16_t> opOfSlot(kMaxOpSlots, 0);
  for (int16_t op = kMaxOps; op >= 1; --op)
    if (GetOpStoredStatus(op) != 0) opOfSlot[GetOpDataIndex(op)] = op;
  // The result follows the order of the slots and leaves out those without an operation, so it can
  // be shorter than the input. OpListToSlots writes -1 instead and keeps the length.
  for (int16_t s : slots)
    if (s >= 0 && s < kMaxOpSlots && opOfSlot[size_t(s)] != 0) out.push_back(opOfSlot[size_t(s)]);
}

void OpListToSlots(const std::vector<int16_t>& ops, std::vector<int16_t>& out) {
  out.clear();
  for (int16_t op : ops)
    out.push_back(op > 0 && GetOpStoredStatus(op) != 0 ? GetOpDataIndex(op) : int16_t(-1));
}

// ---- Helpers of NewOpFromProcess ----------------------------------------------------------------

bool CheckProcessTool(int16_t p, std::string* text) {
  // True means the tool is refused, and text, when given, then holds the reason.
  const int32_t tool = GetProcessTool(p);
  if (!IsLatheWP(1) || GetToolType(tool) != 1) return false;
  char buf[256] = {};
  const int32_t kind = GetLTlType(tool);
  if (kind == 10) {
    double width = 0, radius = 0;
    GetLTlTipSize(tool, &width, &radius);
    // A tip of width 3 with radius 2 is refused, since 3 is less than 2 × 2; width 4 passes.
    if (width < 2.0 * radius) {
      getlocalresstr(buf, 911, 83);
      if (text) *text = buf;
      return true;
    }
  }
  if (kind == 16 && !(GetProcessMachineType(p) == 1 && GetLProcessType(p) == 4)) {
    getlocalresstr(buf, 911, 84);
    if (text) *text = buf;
    return true;
  }
  return false;
}

// Copies the locked fields of operation old over the caller's prepared info. The old record's
// machine and kind choose the rows: flags 0x84 on a mill record of kind 4 bring over 4 bytes at 9
// and 8 bytes at 49. If the record cannot be read, the outputs stay as the caller set them.
void CopyLockedInfo(int16_t old, trOpInfo& info, int32_t* flagsOut, int16_t* csOut) {
  OpRecord rec;
  if (!GetOpRecord(old, rec)) return;
  const int32_t flags = rec.get(OpHead::kLockFlags);
  if (flagsOut) *flagsOut = flags;
  const trOpInfo& from = rec.info;
  const int32_t machine = from.machineType(), kind = from.kind();
  // Bit 0x1 has no row in the table because the coordinate system lies in the record's head and
  // not in the info; it goes back through csOut, for machine type 0.
  if ((flags & 0x1) && machine == 0 && csOut) *csOut = rec.get(OpHead::kCS);
  if (flags == 0 || (machine == 1 && kind == 4) || kind < 0 || kind > 4) return;
  for (const LockedField& f : kLockedFields)
    if ((flags & f.bit) && f.machine == machine && (f.kinds & (1u << kind)))
      std::memcpy(info.bytes + f.offset, from.bytes + f.offset, size_t(f.width));
  // These 8 bytes travel along with any lock flag. The creators zero them beforehand, so an
  // operation without locks starts with zeros.
  if (machine == 0 || (machine == 1 && kind != 2))
    std::memcpy(info.bytes + 17, from.bytes + 17, 8);
}

bool CopyProcessCustomData(int16_t p, int16_t op) {
  const int32_t plain = GetProcessCustomDataSize(p);
  if (plain > 0) {
    std::vector<uint8_t> bytes(static_cast<size_t>(plain));
    GetProcessCustomData(p, bytes.data());
    SetOpCustomData(op, plain, bytes.data());
  }
  if (Handle h = GetProcessCustomDataExHandle(p); h && *h && GetHandleSize(h) > 0)
    StoreOpCustomXCopy(GetOpDataIndex(op), h);
  return true;
}

// syncs[0] belongs to channel 3, syncs[1] to 4, then come 1 and 2. RestoreOpSyncs repeats this
// channel table, and the two must stay equal.
void SaveOpSyncs(int16_t op, int32_t syncs[4]) {
  static const int32_t kChannels[4] = {3, 4, 1, 2};
  for (int i = 0; i < 4; ++i) syncs[i] = GetOpSync(op, kChannels[i]);
}

void RestoreOpSyncs(int16_t op, const int32_t syncs[4]) {
  static const int32_t kChannels[4] = {3, 4, 1, 2};
  for (int i = 0; i < 4; ++i) SetOpSync(op, kChannels[i], syncs[i]);
}

// Process id and item go to byte 0, the reference to 4 and four more bytes of the head to 32. With
// *size under 36 the record is not touched and the needed size is reported, so a caller can ask
// first. An operation that cannot be read gives zeros.
int32_t FillOpProcMatchID(int16_t op, uint8_t* record, int32_t* size) {
  if (!record || !size) return -1;
  if (*size >= 36) {
    OpRecord rec;
    std::memset(record, 0, 36);
    if (GetOpRecord(op, rec)) {
      std::memcpy(record, rec.head + 2, 4);  // process id and item
      std::memcpy(record + 4, rec.head + OpHead::kProcGeoIdOffset, 28);
      std::memcpy(record + 32, rec.head + 36, 4);
    }
  }
  *size = 36;
  return 0;
}

void RefreshOpDisplay(int16_t op) {
  if (IsPlugInCalcRunning() || op <= 0) return;
  SetOpTileSelected(op, true);
  SetOpTileSelected(op, false);
  SetOpTileSelected(op, true);  // the tile list's own selection, extending it
}

// ---- Numbers -------------------------------------------------------------------------------------------

int16_t FindOpNumberForProcess(const ProcMatchRecord& k, int16_t q,
                               const std::vector<int32_t>* list) {
  // A selected operation with the same key is regenerated in place, ahead of any new number. A
  // negative offset on either side fits any other: q 1 finds an operation whose offset is 1 or
  // negative.
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStoredStatus(op) == 0 || !IsOpTileSelected(op)) continue;
    ProcMatchRecord m;
    m.processId = GetOpProcessID(op);
    m.processItem = GetOpProcessItem(op);
    m.ref = GetOpProcessRef(op);
    m.creationIndex = GetOpProcessMatchID(op);
    const int16_t own = GetOpProcessOffset(op);
    if (MatchRecordsEqual(m, k) && (q < 0 || own < 0 || own == q)) return op;
  }
  // In class 11 the key is not compared again: the first listed operation with a fitting offset is
  // taken.
  if (GetProcessListClass() == 11) {
    if (list)
      for (int32_t op : *list)
        if (op > 0 && op <= kMaxOps &&
            (q < 0 || GetOpProcessOffset(int16_t(op)) < 0 || GetOpProcessOffset(int16_t(op)) == q))
          return int16_t(op);
  } else {
    OpListInsertionMark& mark = GetOpListInsertionMark();
    // A pending mark is used up by the first search that gets here. Position 5 sets the insertion
    // point to 4, so the number tried below is 5 again.
    if (mark.pending) {
      mark.pending = 0;
      SetOpInsertionPoint(int16_t(mark.position - 1));
    }
  }
  // A negative q is a lookup: the place is returned even if taken, and no gap is opened for it.
  const int32_t b = GetOpInsertionPoint() + 1;
  if (b >= 1 && b <= kMaxOps) {
    // A number already taken becomes free by shifting its operations up to the next free one.
    if (q < 0 || GetOpStoredStatus(int16_t(b)) == 0 || InsertTileGap(int16_t(b)))
      return int16_t(b);
  }
  // The last resort is a free number below the insertion point; on 0 the creators alert and raise
  // the abort flag.
  for (int16_t n = 1; n < GetOpInsertionPoint(); ++n)
    if (GetOpStoredStatus(n) == 0) return n;
  return 0;
}

int16_t FindOpForSelection(int16_t p, const CProcGeoID& ref) {
  ProcMatchRecord k{GetOpenedFromGroupId(), GetProcessItem(p), ref, GetCurrentCreationIndex()};
  return FindOpNumberForProcess(k, -1, nullptr);
}

// Right after NewOpFromProcess the answer is the insertion point, the operation just made. That
// one need not be selected, so the scan could miss it. The empty reference lets the key match
// whatever geometry it came from.
int16_t FindOpForProcess(int16_t p) {
  const CreationState& st = State();
  ProcMatchRecord k{GetOpenedFromGroupId(), GetProcessItem(p), CProcGeoID{}, st.creationIndex};
  if (MatchRecordsEqual(k, st.lastMatch) && k.processId == st.lastMatch.processId)
    return st.insertionPoint;
  return FindOpNumberForProcess(k, -1, nullptr);
}

// ---- The operation record ------------------------------------------------------------------------

namespace {

// What the record of a new or regenerated operation n gets from process p (info prepared by
// the caller) and from the operation it replaces. False when no record could be made.
struct FillArgs {
  // Item and offset place the operation within its process; FindOpNumberForProcess compares both
  // to find it at the next run.
  int16_t item;
  int16_t offset;
  const CProcGeoID* ref;  // null: the fresh record's reference stays
  bool lathe;             // the lathe road: no rotation hint
  bool utility = false;   // a utility operation: no creation item, no stroke synchronisation
};

// The comment and the start and end utility texts of op, each only when it has a length.
void SaveOpTexts(int16_t op, std::u16string (&texts)[3]) {
  const int32_t lengths[3] = {GetOpCommentLength(op), GetOpUtilTextLength(op, true),
                              GetOpUtilTextLength(op, false)};
  for (int i = 0; i < 3; ++i) {
    if (lengths[i] <= 0) continue;
    std::u16string buffer(size_t(lengths[i]) + 1, u'\0');
    if (i == 0)
      GetOpCommentW(buffer.data(), op);
    else
      GetOpUtilTextW(buffer.data(), i == 1, op);
    texts[i] = buffer.c_str();
  }
}

void RestoreOpTexts(int16_t op, const std::u16string (&texts)[3]) {
  if (!texts[0].empty()) SetOpCommentW(texts[0].c_str(), op);
  if (!texts[1].empty()) SetOpUtilTextW(texts[1].c_str(), true, op);
  if (!texts[2].empty()) SetOpUtilTextW(texts[2].c_str(), false, op);
}

// info is the caller's copy: what an old operation's locked fields put into it stays there.
bool FillOpRecord(int16_t p, int16_t n, trOpInfo& info, const FillArgs& a) {
  const int16_t tool = GetProcessTool(p);
  const int32_t currentIndex = GetCurrentCreationIndex();
  // What an operation being regenerated hands on to its successor.
  const bool existed = GetOpStoredStatus(n) != 0;
  int32_t lockFlags = 0, attrSet = -1, creationIndex = currentIndex;
  int16_t oldCS = -1;
  uint8_t rotHint[42];
  bool useRPM = false, strokeSync = false;
  int32_t strokeA = 0, strokeB = 0, syncs[4] = {};
  double strokeValue = 0;
  std::vector<uint8_t> unnamed;
  std::u16string texts[3];
  if (existed) {
    CopyLockedInfo(n, info, &lockFlags, &oldCS);
    attrSet = GetOpAttrSet(n);
    creationIndex = GetOpProcessMatchID(n);
    GetOpRotHint(n, rotHint);
    useRPM = OpSlotBytes(GetOpDataIndex(n))[kOpHeadSize + 377] != 0;
    if (GetOpMachineType(n) == 1) {
      strokeSync = GetOpStrokeSync(n);
      strokeA = GetOpStrokeSyncOptA(n);
      strokeB = GetOpStrokeSyncOptB(n);
      strokeValue = GetOpStrokeSyncValue(n);
    }
    SaveOpSyncs(n, syncs);
    SaveOpTexts(n, texts);
    unnamed = EmptyNamedStream(n);
    ResetOpUTools(n, (lockFlags & 0x20000000) != 0);
    // The switch is off while KillOp runs, so that the utools are not deleted with the old
    // operation; the caller's setting returns afterwards.
    const bool dispose = DeleteUToolsWithOp();
    SetDeleteUToolsWithOp(false);
    KillOp(n);
    SetDeleteUToolsWithOp(dispose);
  }

  // Set after the locked fields were copied in, so the operation gets the part's present tolerance
  // even when it has locks.
  info.set(OpInfoCommon::kTolerance, GetPartMachiningTol());
  StampOpEngineVersion(info);

  if (!NewOp(n)) {
    SetOpCreationAborted(true);
    return false;
  }
  SetOpStatus(n, 2);
  SetOpCS(n, int16_t(GetCurOpCS()));
  SetOpTool(n, tool);
  SetOpProcessID(n, GetCurrentGroupId());
  SetOpProcessItem(n, a.item);
  if (a.ref) SetOpProcessRef(n, *a.ref);
  SetOpProcessOffset(n, a.offset);
  SetOpWorkgroup(n, GetCurWG());
  // Carrying the lock flags over makes the locks hold at the next regeneration too.
  SetOpFlags(n, lockFlags);
  SetOpInfo(n, info);

  // A regenerated operation keeps the index of the group it was made for; a utility operation gets
  // -1, the index NewUtilityOps searches with.
  SetOpProcessMatchID(n, a.utility ? -1 : existed ? creationIndex : currentIndex);
  // Replaces the current system set above. oldCS is still -1 unless CopyLockedInfo met the lock on
  // a mill operation.
  if (lockFlags & 0x1 && oldCS >= 0) SetOpCS(n, oldCS);
  if (a.utility) {
    SetOpAltCS(n, int16_t(GetCurPathCS()));
  } else if (GetCurPathCS() != GetCurOpCS() && info.kind() == 1) {
    SetOpAltCS(n, int16_t(GetCurPathCS()));
  }

  CopyProcessCustomData(p, n);
  // The copy from the process may have brought an unnamed stream along. A new operation drops it,
  // while a regenerated one gets its predecessor's stream written back further down.
  if (!existed && GetOpCustomDataSizeEx(n, "") > 0) SetOpCustomDataEx(n, "", 0, nullptr);

  if (info.machineType() == 0) {
    trOpInfo stored;
    GetOpInfo(&stored, n);
    const OpInfoField<uint8_t> bits = OpInfoMill::ModBitsField(stored);
    // The mask turns 0xE5 into 0x05, for example; the record is written again just when a bit was
    // really cleared.
    const uint8_t v = uint8_t(stored.get(bits) & 0x1f);  // toolbox bits 0, 1, 2: the top three
    if (v != stored.get(bits)) {
      stored.set(bits, v);
      SetOpInfo(n, stored);
    }
  }

  // rotHint has no value unless an operation existed, so it must not be read outside this block.
  if (existed) {
    auto dup = GetOpServiceHooks().dupAttrSet;
    SetOpAttrSet(n, dup && attrSet != -1 ? dup(attrSet) : attrSet);
    if (info.machineType() != 1 && !a.lathe) SetOpRotHint(n, rotHint);
    SetOpUseSpindleRPM(n, useRPM);
    if (info.machineType() == 1 && !a.utility) {
      SetLOpStrokeSync(n, strokeSync);
      if (strokeSync) {
        SetOpStrokeSyncOptA(n, strokeA);
        SetOpStrokeSyncOptB(n, strokeB);
        SetOpStrokeSyncValue(n, strokeValue);
      }
    }
    RestoreOpSyncs(n, syncs);
    RestoreOpTexts(n, texts);
    if (!unnamed.empty())
      SetOpCustomDataEx(n, "", int32_t(unnamed.size()), unnamed.data());
  }

  return true;
}

}  // namespace

int16_t NewOpFromProcess(int16_t p, const CProcGeoID& ref) {
  CreationState& st = State();
  const int16_t tool = GetProcessTool(p);
  trOpInfo info;
  GetProcessOpInfo(&info, p);

  std::string refusal;
  // A refused tool returns 0 without raising the abort flag, whereas a failed search for a number
  // raises it.
  if (CheckProcessTool(p, &refusal)) {
    OK_Alert(refusal.c_str());
    return 0;
  }

  // Tool-relative values of the process become lengths of this tool.
  switch (info.kind()) {
    case 0:
      // The process gives the peck depth as a multiple of the diameter: radius 3 and 0.5 give 2 ×
      // 3 × 0.5 = 3. A tool whose type is not 0 counts as radius 0, which makes the depth 0.
      info.set(OpInfoDrill::kPeckDepth, 2.0 * (GetToolType(tool) == 0 ? GetMTlRad(tool) : 0.0) *
                                            info.get(OpInfoDrill::kPeckDepth));
      if (info.get(OpInfoDrill::kCycle) == 12)
        info.set(OpInfoDrill::kBoreRadialStep,
                 PercentOfToolDia(tool, info.get(OpInfoDrill::kBoreRadialStep)));
      break;
    case 2: {
      const int32_t style = info.get(OpInfoCut::kPocketType);
      const OpInfoField<double> f = (style == 1 || style == 3) ? OpInfoCut::kPocketStepOver
                                                               : OpInfoCut::kFaceStepOver;
      info.set(f, PercentOfToolDia(tool, info.get(f)));
      break;
    }
    case 4:
      // The ball option survives when tool radius and corner radius agree within xAccuracy, as on
      // a ball end; radius 5 with corner radius 1 resets it to 0.
      if (IsSurfaceInfo(info) && info.get(OpInfoSurface::kBallOptionGate) == 0 &&
          info.get(OpInfoSurface::kBallOption) != 0 && tool > 0 &&
          std::fabs(GetMTlRad(tool) - GetMTlCornerRad(tool)) > xAccuracy)
        info.set(OpInfoSurface::kBallOption, int32_t(0));
      break;
    default:
      break;
  }
  // On a rotary machine the operation records its tool's axis kind and where its geometry wraps.
  SetInfoWrapRadius(info, tool, nullptr);
  // Cleared before FillOpRecord, which may put a locked old operation's bytes back here.
  std::memset(info.bytes + 17, 0, 8);

  ProcMatchRecord k{GetOpenedFromGroupId(), GetProcessItem(p), ref, st.creationIndex};
  // The first operation of a key gets offset 0, the next one with the same key 1, then 2. This way
  // several operations from one process each find their own predecessor when they are regenerated.
  const int16_t offset = MatchRecordsEqual(k, st.lastMatch) && k.processId == st.lastMatch.processId
                             ? int16_t(st.lastOffset + 1)
                             : int16_t(0);

  const int16_t n = FindOpNumberForProcess(k, offset, nullptr);
  if (n == 0) {
    OK_Alert(int16_t(911), int16_t(11));
    SetOpCreationAborted(true);
    return 0;
  }

  if (!FillOpRecord(p, n, info, {k.processItem, offset, &ref, false})) return 0;
  // Reached on success alone, so a failed creation does not use up an offset.
  st.insertionPoint = n;
  st.lastMatch = k;
  st.lastOffset = offset;
  return n;
}

// ---- The lathe road ------------------------------------------------------------------------------

namespace {

bool ContinuesPrevious(int16_t p) {
  if (GetProcessMachineType(p) != 1) return false;
  trOpInfo info;
  GetProcessOpInfo(&info, p);
  return info.get(OpInfoLathe::kChained) != 0;
}

// The item and the process offset of a lathe process: its chain head's item and its place in
// the chain, else its own item and 0.
void LatheItemAndOffset(int16_t p, int16_t* item, int16_t* offset) {
  *item = GetProcessItem(p);
  *offset = 0;
  if (!ContinuesPrevious(p)) return;
  if (const int16_t h = FindLatheChainHead(p); h > 0) {
    *item = GetProcessItem(h);
    *offset = CountChainedLatheProcesses(p, h);
  }
}

}  // namespace

// Counts from just after the head up to and including p: with head 2 and p 5 in a row of lathe
// processes in use the answer is 3, or 2 if process 4 is a mill one. For p equal to h it is 0.
int16_t CountChainedLatheProcesses(int16_t p, int16_t h) {
  int16_t count = 0;
  for (int16_t q = int16_t(h + 1); q <= p; ++q)
    if (GetProcessStatus(q) == 2 && GetProcessMachineType(q) == 1) ++count;
  return count;
}

// Picks the number and moves the insertion point there, but writes no record. The key has an empty
// reference, so geometry plays no part; a chained process searches under its head's item, with its
// place in the chain as offset.
int16_t NextOperation(int16_t p) {
  ProcMatchRecord k{GetOpenedFromGroupId(), 0, CProcGeoID{}, -1};
  int16_t offset = 0;
  LatheItemAndOffset(p, &k.processItem, &offset);
  if (IsLatheUtilityProcess(p)) {
    OK_Alert("Programmer Error: ", "Tried to find Utility Op with 'NextOperation'");
    return 0;
  }
  std::string refusal;
  if (CheckProcessTool(p, &refusal)) {
    OK_Alert(refusal.c_str());
    return 0;
  }
  const int16_t n = FindOpNumberForProcess(k, offset, nullptr);
  if (n == 0) {
    OK_Alert(int16_t(911), int16_t(11));
    SetOpCreationAborted(true);
    return 0;
  }
  SetOpInsertionPoint(n);
  return n;
}

// Expects n from a search such as NextOperation's and replaces the operation there, if any. It
// returns nothing: a failed NewOp shows in the abort flag.
void RegenerateLatheOp(int16_t p, int16_t n) {
  if (IsLatheUtilityProcess(p) || n <= 0) return;
  int16_t item = 0, offset = 0;
  LatheItemAndOffset(p, &item, &offset);
  trOpInfo info;
  GetProcessOpInfo(&info, p);
  int16_t next = 0;
  for (int16_t q = int16_t(p + 1); q <= kMaxProcesses && next == 0; ++q)
    if (GetProcessStatus(q) == 2) next = q;
  // The head of a chain counts as well: it continues nothing itself but is followed by a process
  // that does. In a chain of three, all three get 1.
  const bool chained = ContinuesPrevious(p) || (next != 0 && ContinuesPrevious(next));
  info.set(OpInfoLathe::kChainContinues, uint8_t(chained ? 1 : 0));
  if (info.machineType() == 1 && (info.kind() == 0 || info.kind() == 1))
    info.set(OpInfoLathe::kSpindleOverride, uint8_t(0));
  std::memset(info.bytes + 17, 0, 8);
  if (info.machineType() == 1) info.set(OpInfoLathe::kClearanceSeq, int16_t(-1));
  FillOpRecord(p, n, info, {item, offset, nullptr, true});
}

namespace {

// The flow list of a utility process: {flow index, flow value} from "UserFlow" (index 0) and
// "Flow1", "Flow2", ... until the first of those that reads 0. Values other than -1 and the
// positive ones are skipped.
std::vector<std::pair<int16_t, int32_t>> UtilityFlows(int16_t p) {
  // UserFlow 0, Flow1 3, Flow2 -5, Flow3 -1 and Flow4 0 give {1, 3} and {3, -1}: the index stays
  // that of the name, so a skipped value leaves a hole in the numbering.
  std::vector<std::pair<int16_t, int32_t>> flows;
  // The counter is 32 bits wide so that it can pass 32767 and end the loop, while the indexes
  // still fit int16_t.
  for (int32_t i = 0; i <= 32767; ++i) {
    const std::string name = i == 0 ? std::string("UserFlow") : "Flow" + std::to_string(i);
    const int32_t v = GetProcessCustomInt(p, name.c_str());
    if (v == 0) {
      if (i == 0) continue;
      break;
    }
    if (v > 0 || v == -1) flows.emplace_back(int16_t(i), v);
  }
  return flows;
}

bool IsLatheUtilityOp(int16_t op) {
  return GetOpStoredStatus(op) == 2 && GetOpMachineType(op) == 1 && GetLOpType(op) == 4;
}

// The selected operations and the utility operations of the same process beside them, all of
// them selected.
std::vector<int32_t> SelectedWithUtilitySiblings() {
  std::vector<int32_t> out;
  // Prevents double entries, as a sibling may be selected itself.
  std::vector<bool> taken(size_t(kMaxOps) + 1, false);
  auto take = [&](int16_t op) {
    if (taken[size_t(op)]) return;
    taken[size_t(op)] = true;
    out.push_back(op);
  };
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStoredStatus(op) == 0 || !IsOpTileSelected(op)) continue;
    take(op);
    if (!IsLatheUtilityOp(op)) continue;
    const int16_t id = GetOpProcessID(op), item = GetOpProcessItem(op);
    for (int16_t o = 1; o <= kMaxOps; ++o)
      if (IsLatheUtilityOp(o) && GetOpProcessID(o) == id && GetOpProcessItem(o) == item) take(o);
  }
  std::sort(out.begin(), out.end());
  // Selecting waits for the end of the scan, which so works from the selection as it was. The
  // siblings need it because the first pass of FindOpNumberForProcess skips unselected operations.
  for (int32_t op : out) SetOpTileSelected(int16_t(op), true);
  return out;
}

}  // namespace

void NewUtilityOps(int16_t p, std::vector<int16_t>& out) {
  out.clear();
  const int16_t tool = GetProcessTool(p);
  trOpInfo info;
  GetProcessOpInfo(&info, p);
  if (!(info.machineType() == 1 && info.kind() == 4)) {
    OK_Alert("Programmer Error: ", "Tried to create Non-Utility Op with 'NewUtilityOps'");
    return;
  }
  std::string refusal;
  // The check is left out for a utility process without a positive tool number.
  if (tool > 0 && CheckProcessTool(p, &refusal)) {
    OK_Alert(refusal.c_str());
    return;
  }
  const ProcMatchRecord k{GetOpenedFromGroupId(), GetProcessItem(p), CProcGeoID{}, -1};
  std::memset(info.bytes + 17, 0, 8);
  info.set(OpInfoLathe::kClearanceSeq, int16_t(-1));
  info.set(OpInfoCommon::kTolerance, GetPartMachiningTol());

  const auto flows = UtilityFlows(p);
  // Collected once, before the loop below starts to replace operations.
  const std::vector<int32_t> collected = SelectedWithUtilitySiblings();
  for (size_t f = 0; f < flows.size(); ++f) {
    const auto [index, value] = flows[f];
    info.set(OpInfoLathe::kUtilityFlow, value);
    info.set(OpInfoLathe::kChained, uint8_t(f == 0 ? 0 : 1));
    // The flow index serves as the process offset, so a flow finds its own earlier operation even
    // if the flows before it have changed.
    const int16_t n = FindOpNumberForProcess(k, index, collected.empty() ? nullptr : &collected);
    if (n == 0) {
      OK_Alert(int16_t(911), int16_t(11));
      SetOpCreationAborted(true);
      break;
    }
    if (!FillOpRecord(p, n, info, {k.processItem, index, nullptr, true, true})) break;
    out.push_back(n);
    // Moving the insertion point places a new operation for the next flow right behind this one.
    SetOpInsertionPoint(n);
  }

  // The operations of the flows run in step: two fresh sync numbers tie them together.
  if (out.size() >= 2) {
    for (int32_t channel : {5, 0}) {
      // Read once per channel, ahead of the inner loop, so that the operations share one number
      // even if SetOpSync raises the counter.
      const int32_t number = GetOpListState().syncCounter + 1;
      for (int16_t op : out) SetOpSync(op, channel, number);
    }
  }
}
