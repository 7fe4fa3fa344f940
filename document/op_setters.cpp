/*
 * Reads and writes single fields of stored operation records, addressed by operation number and
 * byte offset. Most setters compare first, call PrepareOpForWrite, write into the slot it returns
 * and report the change; a second group writes in place through GetOpDataIndex. Getters read the
 * same bytes and return a neutral value for a missing operation. Offset numbers depend on the lock
 * flags in the head, so those two must change together. MoveOp works on entries and tile state
 * rather than on record fields.
 */
#include "document/op_setters.h"

#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_info_setters.h"
#include "document/op_tile_list_state.h"
#include "document/op_utools.h"
#include "document/operations.h"
#include "geometry/geo_services.h"
#include "geometry/plane_geom.h"
#include "services/alerts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

void SetPartChanged() { GeoSetPartChanged(); }

// Record bytes of op at a record offset (head first); null for a missing operation.
const uint8_t* OpBytes(int16_t op) {
  // The status test comes first, so a number without an operation never leads to a slot lookup.
  // Callers treat null as "no such operation".
  if (GetOpStoredStatus(op) == 0) return nullptr;
  return OpSlotBytes(GetOpDataIndex(op));
}

// Reads one field, or returns neutral when the operation is missing. T sets how many bytes are
// read, so it must match the stored width.
template <class T>
T ReadAt(int16_t op, int32_t recordOffset, T neutral = T{}) {
  const uint8_t* p = OpBytes(op);
  return p ? ReadLE<T>(p + recordOffset) : neutral;
}

// The copy-on-write contract: equal values change nothing; otherwise make the slot private,
// write and announce.
template <class T, class Equal>
bool ContractWrite(int16_t op, int32_t recordOffset, T v, Equal equal) {
  // T is deduced from v and fixes the width of both the comparison and the write. That is why flag
  // callers cast to uint8_t: a plain int would also overwrite the three bytes after the flag.
  const uint8_t* p = OpBytes(op);
  if (!p || equal(ReadLE<T>(p + recordOffset), v)) return false;
  const int16_t s = PrepareOpForWrite(op);
  // The slot is looked up again from the index PrepareOpForWrite returns. The pointer p was taken
  // before that call and must not be written through, as the record may have moved.
  uint8_t* w = OpSlotBytes(s);
  if (!w) return false;
  WriteLE<T>(w + recordOffset, v);
  ReportOpChanged(op);
  // True means that a new value was really stored; callers use it to refresh tiles or recalculate
  // clearances only then.
  return true;
}

template <class T>
bool ContractWrite(int16_t op, int32_t recordOffset, T v) {
  return ContractWrite(op, recordOffset, v, [](T a, T b) { return a == b; });
}

// Turns an offset within the information record into one within the whole record, where the head
// comes first. I(4) is the fifth byte after the head.
constexpr int32_t I(int32_t infoOffset) { return kOpHeadSize + infoOffset; }

void RefreshTile(int16_t op) {
  // The hook is optional, so it is tested before the call.
  if (GetOpServiceHooks().refreshOpTile) GetOpServiceHooks().refreshOpTile(op);
}

bool IsLatheOp(int16_t op) { return GetOpMachineType(op) == 1; }

// The fixed rotation hint {4, 3, 0...}.
void FixedRotHint(uint8_t* hint42) {
  std::memset(hint42, 0, 42);
  WriteLE<int32_t>(hint42, 4);
  WriteLE<int32_t>(hint42 + 4, 3);
}

// Widens the stored int16 tool number. A missing operation gives 0, which the callers handle as
// having no tool.
int32_t ToolOf(int16_t op) { return ReadAt<int16_t>(op, OpHead::kTool.offset); }

}  // namespace

// ---- Process reference -------------------------------------------------------------------------

void EncodeProcessRef(const CProcGeoID& r, uint8_t* out) {
  WriteLE<int32_t>(out, r.kind);
  WriteLE<int32_t>(out + 4, r.geo.slot);
  WriteLE<int32_t>(out + 8, r.geo.type);
  WriteLE<int32_t>(out + 12, r.profile_index);
  WriteLE<int32_t>(out + 16, r.profile_value);
  // The fields are packed without gaps: five int32 values fill bytes 0 to 19 and the int64 follows
  // at byte 20, ending at 28. They are written one by one because a struct in memory may pad
  // before the int64.
  WriteLE<int64_t>(out + 20, r.entity);
}

CProcGeoID DecodeProcessRef(const uint8_t* in) {
  CProcGeoID r;
  r.kind = ReadLE<int32_t>(in);
  r.geo.slot = ReadLE<int32_t>(in + 4);
  r.geo.type = ReadLE<int32_t>(in + 8);
  r.profile_index = ReadLE<int32_t>(in + 12);
  r.profile_value = ReadLE<int32_t>(in + 16);
  r.entity = ReadLE<int64_t>(in + 20);
  return r;
}

bool ProcessRefsEqual(const CProcGeoID& a, const CProcGeoID& b) {
  if (a.kind != b.kind) return false;
  // Two references of kind 0 match whatever their other fields hold, so leftover values there
  // cause no write.
  if (a.kind == 0) return true;
  if (a.kind == 1) return a.geo == b.geo;
  // Only the index counts for kind 2. SetOpProcessRef therefore stores nothing when just
  // profile_value or entity differ.
  if (a.kind == 2) return a.profile_index == b.profile_index;
  // An unlisted kind never matches, not even itself, so setting one writes and reports on every
  // call.
  return false;
}

CProcGeoID GetOpProcessRef(int16_t op) {
  const uint8_t* p = OpBytes(op);
  return p ? DecodeProcessRef(p + OpHead::kProcGeoIdOffset) : CProcGeoID{};
}

void SetOpProcessRef(int16_t op, const CProcGeoID& ref) {
  const uint8_t* p = OpBytes(op);
  if (!p || ProcessRefsEqual(DecodeProcessRef(p + OpHead::kProcGeoIdOffset), ref)) return;
  uint8_t* w = OpSlotBytes(PrepareOpForWrite(op));
  if (!w) return;
  EncodeProcessRef(ref, w + OpHead::kProcGeoIdOffset);
  ReportOpChanged(op);
}

// ---- Head fields ---------------------------------------------------------------------------------

void SetOpProcessMatchID(int16_t op, int32_t id) { ContractWrite(op, 36, id); }
// -1 stands for a missing operation here and in GetOpAttrSet, while the workgroup and coordinate
// getters give 0. The head fields lie back to back: int32 at 36, int16 at 40, 42 and 44, int32 at
// 46 and 50.
int32_t GetOpProcessMatchID(int16_t op) { return ReadAt<int32_t>(op, 36, -1); }
void SetOpWorkgroup(int16_t op, int16_t wg) { ContractWrite(op, 40, wg); }
void SetOpCS(int16_t op, int16_t cs) { ContractWrite(op, 42, cs); }
void SetOpAltCS(int16_t op, int16_t cs) { ContractWrite(op, 44, cs); }
int16_t GetOpCS(int16_t op) { return ReadAt<int16_t>(op, 42); }
int16_t GetOpAltCS(int16_t op) { return ReadAt<int16_t>(op, 44); }
int16_t GetOpWorkgroup(int16_t op) { return ReadAt<int16_t>(op, 40); }
// Stores the bits as given and leaves the offset fields alone. To change bit 0x10 or 0x800 while
// keeping the effective offsets, go through SetOpLock instead.
void SetOpFlags(int16_t op, int32_t flags) { ContractWrite(op, 46, flags); }
int32_t GetOpFlags(int16_t op) { return ReadAt<int32_t>(op, 46); }
void SetOpAttrSet(int16_t op, int32_t set) { ContractWrite(op, 50, set); }
int32_t GetOpAttrSet(int16_t op) { return ReadAt<int32_t>(op, 50, -1); }

void SetOpRotHint(int16_t op, const uint8_t* hint42) {
  const uint8_t* p = OpBytes(op);
  // The whole 42-byte block is compared, so a difference in any byte counts as a change. Lathe
  // operations are left out because GetOpRotHint gives them the fixed hint anyway.
  if (!p || IsLatheOp(op) || std::memcmp(p + OpHead::kRotHintOffset, hint42, 42) == 0) return;
  uint8_t* w = OpSlotBytes(PrepareOpForWrite(op));
  if (!w) return;
  std::memcpy(w + OpHead::kRotHintOffset, hint42, 42);
  ReportOpChanged(op);
}

void GetOpRotHint(int16_t op, uint8_t* hint42) {
  const uint8_t* p = OpBytes(op);
  // The caller's 42 bytes are filled on every path, including this one, so the buffer needs no
  // preparation.
  if (!p) {
    OK_Alert("GetOpRotHint: Bad op status");
    FixedRotHint(hint42);
    return;
  }
  if (IsLatheOp(op))
    FixedRotHint(hint42);
  else
    std::memcpy(hint42, p + OpHead::kRotHintOffset, 42);
}

// ---- Information record fields ---------------------------------------------------------------------

void SetOpMachineType(int16_t op, int32_t type) {
  // The tile is redrawn only after a real change; setting the same type again does not reach the
  // hook.
  if (ContractWrite(op, I(0), type)) RefreshTile(op);
}
void SetMOpType(int16_t op, int32_t kind) {
  if (ContractWrite(op, I(4), kind)) RefreshTile(op);
}
// Both names write the same kind field, and neither checks the machine type.
void SetLOpType(int16_t op, int32_t kind) { SetMOpType(op, kind); }

void SetOpInterOpFlag(int16_t op, uint8_t flag) {
  if (ContractWrite(op, I(13), flag)) CallTriggerClearanceRecalc(1);
}
void SetOpToolSide(int16_t op, uint8_t side) { ContractWrite(op, I(15), side); }
void SetOpCompFlag(int16_t op, bool on) {
  // Compares as on or off, not as bytes: a stored 5 already counts as on, so setting true leaves
  // the 5 in place and reports nothing.
  ContractWrite(op, I(16), uint8_t(on ? 1 : 0),
                [](uint8_t a, uint8_t b) { return (a != 0) == (b != 0); });
}

void SetOpCRCOffset(int16_t op, int32_t offset) {
  const int32_t tool = ToolOf(op);
  // Without flag 0x800 the stored number is relative to the tool. If the tool's own offset is 5
  // and the caller asks for 12, 7 is stored and GetOpCRCOffset adds the 5 back. With the flag set,
  // 12 is stored as it is.
  if (!(GetOpFlags(op) & 0x800) && tool > 0) offset -= GetToolCRCOffset(tool);
  ContractWrite(op, I(17), offset);
}

void SetOpTLOffset(int16_t op, int32_t offset) {
  const int32_t tool = ToolOf(op);
  // Same scheme as the compensation offset, with flag 0x10 and the tool's length offset. The tool
  // and the flag must be set before this call, since both decide what is stored.
  if (!(GetOpFlags(op) & 0x10) && tool > 0) offset -= GetToolLenOffset(tool);
  if (ContractWrite(op, I(21), offset)) CallTriggerClearanceRecalc(1);
}

// A tool number of 0 or less posts no offset; the absolute flag bits keep the stored number.
int32_t GetOpCRCOffset(int16_t op) {
  if (!OpBytes(op)) {
    OK_Alert("GetOpCRCOffset: Bad op status");
    return 0;
  }
  const int32_t tool = ToolOf(op), stored = ReadAt<int32_t>(op, I(17));
  // The tool test comes before the flag test, so even an absolute stored number reads as 0 without
  // a tool.
  if (tool <= 0) return 0;
  return (GetOpFlags(op) & 0x800) ? stored : stored + GetToolCRCOffset(tool);
}

int32_t GetOpTLOffset(int16_t op) {
  if (!OpBytes(op)) {
    OK_Alert("GetOpTLOffset: Bad op status");
    return 0;
  }
  const int32_t tool = ToolOf(op), stored = ReadAt<int32_t>(op, I(21));
  if (tool <= 0) return 0;
  return (GetOpFlags(op) & 0x10) ? stored : stored + GetToolLenOffset(tool);
}

void SetOpClearance(int16_t op, int32_t kind, double value) {
  // The kinds do not follow the order of the record: kind 2 goes to offset 89 and kind 3 to 81,
  // kind 4 to 105 and kind 5 to 97. Keep the table in step with the callers' numbering.
  static const int32_t kOffsets[6] = {49, 57, 89, 81, 105, 97};
  if (kind < 0 || kind > 5) return;
  // Changes within xAccuracy are treated as equal, so rounding noise from recomputed clearances
  // neither touches the record nor reports a change.
  ContractWrite(op, I(kOffsets[kind]), value,
                [](double a, double b) { return std::fabs(a - b) <= xAccuracy; });
}

void SetOpOrderPos(int16_t op, int16_t pos) {
  if (IsLatheOp(op)) ContractWrite(op, I(OpInfoLathe::kClearanceSeq.offset), pos);
}

void SetOpUseSpindleRPM(int16_t op, bool on) { ContractWrite(op, I(377), uint8_t(on ? 1 : 0)); }

void ClearOpSyncs(int16_t op) {
  if (!OpBytes(op)) return;
  uint8_t* w = OpSlotBytes(PrepareOpForWrite(op));
  if (!w) return;
  // 24 bytes are the six int32 channels 0 to 5. There is no comparison first, so the change is
  // reported even when all were already zero.
  std::memset(w + I(OpInfoCommon::kSyncOffset), 0, 24);
  ReportOpChanged(op);
}

void SetLOpClearanceRef(int16_t op, int16_t ref) {
  if (IsLatheOp(op)) ContractWrite(op, I(403), ref);
}
void SetLOpStrokeSync(int16_t op, bool on) {
  if (IsLatheOp(op)) ContractWrite(op, I(405), uint8_t(on ? 1 : 0));
}
// This and the next two setters store nothing unless stroke sync is on, so SetLOpStrokeSync must
// be called with true first. The test goes through GetOpStrokeSync, which alerts for a missing
// operation.
void SetOpStrokeSyncOptA(int16_t op, int32_t v) {
  if (GetOpStrokeSync(op)) ContractWrite(op, I(406), v);
}
void SetOpStrokeSyncOptB(int16_t op, int32_t v) {
  if (GetOpStrokeSync(op)) ContractWrite(op, I(410), v);
}
void SetOpStrokeSyncValue(int16_t op, double v) {
  if (GetOpStrokeSync(op)) ContractWrite(op, I(414), v);
}

void SetLOpAutoClearance(int16_t op, bool on) {
  const uint8_t* p = OpBytes(op);
  if (!p) return;
  // A record that is not a lathe record reads as off, so switching the flag off there ends at the
  // next line.
  const bool stored = IsLatheOp(op) && p[I(436)] != 0;
  if (stored == on) return;
  uint8_t* w = OpSlotBytes(PrepareOpForWrite(op));
  if (!w) return;
  if (IsLatheOp(op)) w[I(436)] = on ? 1 : 0;
  ReportOpChanged(op);
  CallTriggerClearanceRecalc(1);
}

void SetOpSpindleDir(int16_t op, int32_t direction) {
  const uint8_t* p = OpBytes(op);
  if (!p || !IsLatheOp(op)) return;
  const int32_t kind = ReadLE<int32_t>(p + I(4));
  // Only lathe kinds 0 and 1 take a direction; for others the call does nothing.
  if (kind != 0 && kind != 1) return;
  // Byte 537 is part of the comparison. While it is 0 the direction is written even if the int32
  // at 538 already has the same value, and the byte is then set to 1.
  if (p[I(537)] != 0 && ReadLE<int32_t>(p + I(538)) == direction) return;
  uint8_t* w = OpSlotBytes(PrepareOpForWrite(op));
  if (!w) return;
  w[I(537)] = 1;
  WriteLE<int32_t>(w + I(538), direction);
  ReportOpChanged(op);
}

namespace {
// The one condition both step setters share. It is tested in SetStep and again in the record
// forms, because those can also be called directly.
bool StepApplies(int32_t tool, const trOpInfo& info) {
  return tool > 0 && GetToolStatus(tool) == 2 && GetToolType(tool) == 0 &&
         IsContourPocketInfo(info);
}

// Writes the record the step setter made, when the derived value changed.
void SetStep(int16_t op, double value, double (*derived)(int32_t, const trOpInfo&),
             void (*apply)(int32_t, trOpInfo&, double)) {
  if (!OpBytes(op)) return;
  trOpInfo info;
  // The change is made on a local copy, so the stored record stays untouched until the value is
  // known to differ and to apply.
  std::memcpy(&info, OpBytes(op) + kOpHeadSize, sizeof info);
  const int32_t tool = ToolOf(op);
  // Compares the step derived from the record, not the stored fraction, because callers pass a
  // step and the record keeps a fraction of the tool diameter.
  if (derived(tool, info) == value) return;
  if (!StepApplies(tool, info)) return;
  apply(tool, info, value);
  uint8_t* w = OpSlotBytes(PrepareOpForWrite(op));
  if (!w) return;
  // The whole information record is copied back, so nothing may change the stored one between the
  // first copy and this line.
  std::memcpy(w + kOpHeadSize, &info, sizeof info);
  ReportOpChanged(op);
}
}  // namespace

void SetInfoRadiusLessStep(int32_t tool, trOpInfo& info, double x) {
  if (!StepApplies(tool, info)) return;
  const double r = GetMTlRad(tool);
  // The value is what is left of the radius, so the step itself is the radius less x. With a
  // radius of 5 and x of 2, the fraction is taken of 3; a negative x counts as 0 and gives the
  // full radius.
  info.set(OpInfoField<double>{3512}, ToolDiameterFraction(tool, r - std::max(x, 0.0)));
}

void SetInfoDiameterStep(int32_t tool, trOpInfo& info, double x) {
  if (!StepApplies(tool, info)) return;
  info.set(OpInfoCut::kStepFraction, ToolDiameterFraction(tool, x));
}

void SetOpRadiusLessStep(int16_t op, double value) {
  SetStep(op, value, GetRadiusLessStep, SetInfoRadiusLessStep);
}
void SetOpDiameterStep(int16_t op, double value) {
  SetStep(op, value, GetDiameterStep, SetInfoDiameterStep);
}

// ---- Outside the contract ------------------------------------------------------------------------

void SetOpLock(int16_t op, int32_t bit, bool on) {
  if (!OpBytes(op)) return;
  // Writes straight into the current slot, without PrepareOpForWrite.
  uint8_t* w = OpSlotBytes(GetOpDataIndex(op));
  const int32_t flags = ReadLE<int32_t>(w + 46);
  const int32_t tool = ToolOf(op);
  const bool set = (flags & bit) != 0;
  // The offset may be shifted only when the bit really flips. Locking twice would otherwise add
  // the tool's offset twice.
  if (on != set) {
    WriteLE<int32_t>(w + 46, on ? (flags | bit) : (flags & ~bit));
    // The stored offset changes between relative and absolute so the effective one stays.
    const int32_t sign = on ? 1 : -1;
    // With a tool length offset of 5 and a stored 7, locking stores 12 and unlocking brings back
    // 7; GetOpTLOffset returns 12 in both states. The test is for exactly this bit, so a combined
    // mask has to go through SetOpLockBits.
    if (bit == 0x10 && tool > 0)
      WriteLE<int32_t>(w + I(21), ReadLE<int32_t>(w + I(21)) + sign * GetToolLenOffset(tool));
    if (bit == 0x800 && tool > 0)
      WriteLE<int32_t>(w + I(17), ReadLE<int32_t>(w + I(17)) + sign * GetToolCRCOffset(tool));
  }
  // Reached even when the bit already had the wanted state, unlike in the setters that compare
  // first.
  ReportOpChanged(op);
}

bool GetOpLockBits(int16_t op, int32_t mask) { return (GetOpFlags(op) & mask) != 0; }

void SetOpLockBits(int16_t op, int32_t mask, bool on) {
  if (!OpBytes(op)) return;
  for (int32_t b = 0; b < 32; ++b) {
    // The shift is done unsigned so that bit 31 can be formed without overflowing a signed int.
    const int32_t bit = int32_t(uint32_t(1) << b);
    if (mask & bit) SetOpLock(op, bit, on);
  }
}

int32_t GetOpSync(int16_t op, int32_t channel) {
  const uint8_t* p = OpBytes(op);
  if (!p) {
    OK_Alert("GetOpSync: Bad op status");
    return 0;
  }
  auto S = [p](int c) { return ReadLE<int32_t>(p + I(OpInfoCommon::kSyncOffset + 4 * c)); };
  // Returns the first value above zero, or the last one listed if none is. For channel 7, values 0
  // in S(5) and 3 in S(4) give 3.
  auto firstPositive = [](std::initializer_list<int32_t> values) {
    int32_t last = 0;
    for (int32_t v : values) {
      if (v > 0) return v;
      last = v;
    }
    return last;
  };
  // Channels 0 to 5 are stored fields. Numbers 7 to 10 are computed from them: 7 and 9 search down
  // from channel 5, 8 and 10 search up from channel 0. Any other number gives 0.
  if (channel >= 0 && channel <= 5) return S(channel);
  switch (channel) {
    case 7: return firstPositive({S(5), S(4)});
    case 8: return firstPositive({S(0), S(1)});
    case 9: return firstPositive({S(5), S(4), S(3)});
    case 10: return firstPositive({S(0), S(1), S(2)});
    default: return 0;
  }
}

void SetOpSync(int16_t op, int32_t channel, int32_t number) {
  // Only stored channels can be set; the computed ones have no field of their own.
  if (channel < 0 || channel > 5) return;
  if (GetOpSync(op, channel) == number) return;
  // The old number is cleared before the new one is written, and a new number of 0 needs nothing
  // more than that.
  ClearOpSync(op, channel);
  if (number == 0) return;
  if (!OpBytes(op)) {
    OK_Alert("SetOpSync: Bad op status");
    return;
  }
  // The slot is looked up only now, after ClearOpSync has run, rather than kept from before it.
  uint8_t* w = OpSlotBytes(GetOpDataIndex(op));
  WriteLE<int32_t>(w + I(OpInfoCommon::kSyncOffset + 4 * channel), number);
  OpListState& state = GetOpListState();
  // The counter only rises here: with 7 in the counter, setting 4 leaves 7. Lowering it takes
  // RecalcMaxOpSync.
  state.syncCounter = std::max(state.syncCounter, number);
  CallTriggerClearanceRecalc(0);
  if (GetOpServiceHooks().clearSavedProgItrState) GetOpServiceHooks().clearSavedProgItrState();
}

void RecalcMaxOpSync() {
  OpListState& state = GetOpListState();
  state.syncCounter = 0;
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    // Skipping empty numbers also keeps GetOpSync from raising its alert for each of them.
    if (GetOpStoredStatus(op) == 0) continue;
    state.syncCounter = std::max({state.syncCounter, GetOpSync(op, 7), GetOpSync(op, 8)});
  }
}

bool GetOpStrokeSync(int16_t op) {
  const uint8_t* p = OpBytes(op);
  if (!p) {
    OK_Alert("GetOpStrokeSync: Bad op status");
    return false;
  }
  // The machine type is tested along with the byte, so byte 405 is not taken as a flag on other
  // records.
  return ReadLE<int32_t>(p + I(0)) == 1 && p[I(405)] != 0;
}

int32_t GetOpStrokeSyncOptA(int16_t op) {
  return GetOpStrokeSync(op) ? ReadAt<int32_t>(op, I(406)) : 0;
}
int32_t GetOpStrokeSyncOptB(int16_t op) {
  return GetOpStrokeSync(op) ? ReadAt<int32_t>(op, I(410)) : 0;
}
double GetOpStrokeSyncValue(int16_t op) {
  return GetOpStrokeSync(op) ? ReadAt<double>(op, I(414)) : 0.0;
}

bool GetOpUseSpindleRPM(int16_t op) {
  const uint8_t* p = OpBytes(op);
  if (!p) {
    OK_Alert("GetOpUseSpindleRPM: Bad op status");
    return false;
  }
  // With fewer than two flows the answer is true whatever is stored. The setter still stores the
  // flag, and it counts once there are two flows.
  if (FlowCount() < 2) return true;
  return p[I(377)] != 0;
}

std::string GetOperationTypeName(int16_t op) {
  const uint8_t* p = OpBytes(op);
  // The empty name marks a missing operation; MoveOp relies on it to skip its second event.
  if (!p) return {};
  trOpInfo info;
  std::memcpy(&info, p + kOpHeadSize, sizeof info);
  return GetOpTypeName(info);
}

bool InfoTurnsNegSide(const trOpInfo& info) {
  // The stored flag has no effect while qv_AllowNegSideTurn is false; such records then count as
  // not on the negative side.
  return qv_AllowNegSideTurn() && info.machineType() == 1 &&
         info.get(OpInfoLathe::kNegativeSide) != 0;
}

bool IsOpCutXPlusAgreed(const trOpInfo& info, int32_t tool) {
  if (tool < 1 || info.machineType() != 1 || info.kind() == 3 || info.kind() == 4) return false;
  // Agreement is equality of two booleans, so a record off the negative side matches a tool for
  // which GetLTlCutXPlus is false.
  return InfoTurnsNegSide(info) == GetLTlCutXPlus(tool);
}

bool OpTurnsNegSide(int16_t op) {
  const uint8_t* p = OpBytes(op);
  if (!p) return false;
  trOpInfo info;
  std::memcpy(&info, p + kOpHeadSize, sizeof info);
  return InfoTurnsNegSide(info);
}

bool InfoToolCutDirMatch(const trOpInfo& info, int32_t tool) {
  // The same test as in IsOpCutXPlusAgreed, as tool <= 0 and tool < 1 mean the same for integers.
  // Change both together.
  if (tool <= 0 || info.machineType() != 1 || info.kind() == 3 || info.kind() == 4) return false;
  return InfoTurnsNegSide(info) == GetLTlCutXPlus(tool);
}

bool IsOpToolCutDirMatch(int16_t op) {
  const uint8_t* p = OpBytes(op);
  if (!p) return false;
  trOpInfo info;
  std::memcpy(&info, p + kOpHeadSize, sizeof info);
  return InfoToolCutDirMatch(info, ToolOf(op));
}

// ---- Engine stamp and in-place setters ------------------------------------------------------------

namespace {
// The version text of the built-in toolpath generator.
constexpr char kBuiltInEngineText[22] = "2.052, XR7, 25 Sep-98";
constexpr int16_t kPartVersion = 447;
// The version text runs from its offset to the feature-binding block: 30 bytes.
constexpr size_t kEngineTextField = 30;

// The surfacing module's text while it is loaded, else an empty text; cut to the field, which
// always ends with its zero.
void StampToolpathCoreVersion(uint8_t* field) {
  // The field is emptied first, so each early return below leaves an empty text and not an older
  // version.
  field[0] = 0;
  const InfoSetterHooks& hooks = GetInfoSetterHooks();
  if (!hooks.toolpathCoreLoaded || !hooks.toolpathCoreLoaded() || !hooks.toolpathCoreVersion) return;
  const char* version = hooks.toolpathCoreVersion();
  if (!version) return;
  // One byte is kept for the zero: a text of 35 characters is cut to 29, and the zero goes into
  // the last of the 30 bytes.
  const size_t n = std::min(std::strlen(version), kEngineTextField - 1);
  std::memcpy(field, version, n);
  field[n] = 0;
}

}  // namespace

void StampOpEngineVersion(trOpInfo& info) {
  if (info.machineType() != 0 || info.kind() < 0 || info.kind() > 4) return;
  const bool surface = info.kind() == 4;
  // Kind 4 keeps the same three fields 62 bytes further on: an int16 stamp, an int32 selector
  // right after it, then the text. The three offsets must move together.
  const int32_t stamp = surface ? 518 : 456, engine = surface ? 520 : 458;
  const int32_t text = surface ? 524 : 462;
  info.set(OpInfoField<int16_t>{stamp}, kPartVersion);
  // The selector is read from the record, so it has to be set before stamping. Values other than 0
  // and 1 get the part version but keep the text they have.
  const int32_t selector = info.get(OpInfoField<int32_t>{engine});
  if (selector == 0)
    std::memcpy(info.bytes + text, kBuiltInEngineText, sizeof kBuiltInEngineText);
  else if (selector == 1)
    StampToolpathCoreVersion(info.bytes + text);
}

void StampOpsEngineVersion(const std::vector<int16_t>& ops) {
  for (int16_t op : ops) {
    // Numbers that are not positive or have no operation are passed over, so the list may contain
    // stale entries.
    if (op <= 0 || GetOpStatus(op) == 0) continue;
    trOpInfo info;
    GetOpInfo(&info, op);
    StampOpEngineVersion(info);
    SetOpInfo(op, info);
  }
}

bool SetOpInterOpOverrides(int16_t op, const uint8_t* overrides44) {
  if (!OpBytes(op)) return false;
  // The caller must supply 44 readable bytes. Nothing is reported, so a caller that wants
  // listeners to know has to do that itself.
  std::memcpy(OpSlotBytes(GetOpDataIndex(op)) + OpHead::kInterOverridesOffset, overrides44, 44);
  return true;
}

bool SetOpIntraOpOverrides(int16_t op, const uint8_t* overrides44) {
  if (!OpBytes(op)) return false;
  std::memcpy(OpSlotBytes(GetOpDataIndex(op)) + OpHead::kIntraOverridesOffset, overrides44, 44);
  return true;
}

bool SetLOpFlagWord(int16_t op, int32_t value) {
  if (!OpBytes(op) || !IsLatheOp(op)) return false;
  // Written without comparison or report; true means only that the lathe record was there to write
  // to.
  WriteLE<int32_t>(OpSlotBytes(GetOpDataIndex(op)) + I(422), value);
  return true;
}

void SetOpFlow(int16_t op, int32_t flow) {
  const uint8_t* p = OpBytes(op);
  if (!p) return;
  // The flow is stored only in lathe records of kind 4. For other existing operations no byte
  // changes, but the lines below still mark the data and report.
  if (ReadLE<int32_t>(p + I(0)) == 1 && ReadLE<int32_t>(p + I(4)) == 4)
    WriteLE<int32_t>(OpSlotBytes(GetOpDataIndex(op)) + I(437), flow);
  GetOpListState().dataChanged = 1;
  ReportOpChanged(op);
}

void MarkOpPathChanged(int16_t op) {
  if (!OpBytes(op)) return;
  // No record byte is touched; this only raises the list flag and reports the operation.
  GetOpListState().listChanged = 1;
  ReportOpChanged(op);
}

namespace {
// Bits numbered as BitTst numbers them: bit 0 is the first byte's most significant bit.
void ChangeOpInfoBit(int16_t op, int32_t bit, bool on) {
  if (op < 1 || op > kMaxOps || !OpBytes(op) || IsLatheOp(op)) return;
  trOpInfo info;
  GetOpInfo(&info, op);
  // The field's offset is asked of the record and the bit number then picks the byte. Bit 10 lies
  // in the second byte with mask 0x20, since 10 / 8 is 1 and 10 % 8 is 2.
  const int32_t at = OpInfoMill::ModBitsField(info).offset + bit / 8;
  // Keeps the byte index inside the information record before it is used on info.bytes.
  if (at < 0 || at >= kOpInfoSize) return;
  const uint8_t mask = uint8_t(0x80u >> (bit % 8));
  info.bytes[at] = on ? uint8_t(info.bytes[at] | mask) : uint8_t(info.bytes[at] & ~mask);
  // The changed copy goes back through SetOpInfo, not by a direct write into the slot.
  SetOpInfo(op, info);
}
}  // namespace

void SetOpInfoBit(int16_t op, int32_t bit) { ChangeOpInfoBit(op, bit, true); }
void ClearOpInfoBit(int16_t op, int32_t bit) { ChangeOpInfoBit(op, bit, false); }

bool TestOpInfoBit(int16_t op, int32_t bit) {
  // Answers for bits 0 to 7 only and returns false beyond them. Bit 3, for example, is tested with
  // mask 0x10.
  if (op < 1 || op > kMaxOps || !OpBytes(op) || IsLatheOp(op) || bit < 0 || bit > 7) return false;
  trOpInfo info;
  std::memcpy(&info, OpBytes(op) + kOpHeadSize, sizeof info);
  return (info.get(OpInfoMill::ModBitsField(info)) & (0x80u >> bit)) != 0;
}

void SetInfoBindingBlock(trOpInfo& info, const uint8_t* block2617) {
  // The offset is computed from the record passed in, so fill in the record before placing the
  // block. The block must hold kFeatureBindingSize bytes.
  std::memcpy(info.bytes + OpInfoMill::FeatureBindingOffset(info), block2617,
              OpInfoMill::kFeatureBindingSize);
}

// ---- Moving an operation to another number ----------------------------------------------------------

void MoveOp(int16_t from, int16_t to) {
  if (from < 0 || to < 0 || from > kMaxOps || to > kMaxOps || from == to) return;
  // Nothing happens if both numbers are empty. If only the source is empty the move goes on, and
  // the operation at the target is deleted.
  if (GetOpStoredStatus(from) == 0 && GetOpStoredStatus(to) == 0) return;
  // The target is deleted before its entry is overwritten below; afterwards its old entry could no
  // longer be reached by that number.
  KillOp(to);
  MoveOpUTools(from, to);
  // Read once before any flag changes, because the source's bits are needed for the target, for
  // the notification and for clearing the source.
  const uint8_t fromFlags = GetOpTileFlags(from);
  // Only the selected and anchor bits travel. The target keeps its own other flag bits, and the
  // source keeps its others too.
  SetOpTileFlags(to, uint8_t((GetOpTileFlags(to) & ~(kOpTileSelected | kOpTileAnchor)) |
                             (fromFlags & (kOpTileSelected | kOpTileAnchor))));
  OpNotifySelectionListeners(kOpTileListCode, 0, to, (fromFlags & kOpTileSelected) ? 1 : 0);
  SetOpTileFlags(from, uint8_t(fromFlags & ~(kOpTileSelected | kOpTileAnchor)));
  OpNotifySelectionListeners(kOpTileListCode, 0, from, 0);
  // Anchor and current operation are stored as numbers, so they are redirected only if they named
  // the moved operation.
  if (GetOpTileAnchor() == from) SetOpTileAnchor(to);
  if (GetCurrentOp() == from) SetCurrentOp(to);
  // The record itself is not copied; the entry is what moves to the new number. The source must be
  // read here before the next line strips its bits outside kOpSlotMask.
  SetOpEntry(to, GetOpEntry(from));
  SetOpEntry(from, uint16_t(GetOpEntry(from) & kOpSlotMask));

  OpListState& state = GetOpListState();
  // From here on listeners are told. All entries and tile flags are already final, so a callback
  // that looks up either number sees the finished move.
  state.listChanged = 1;
  SetPartChanged();
  MarkTileStructureChanged();
  FireOpDirtyCallbacks(2, {from, to});
  OpCallEventCallbacks(29, from, to, nullptr);
  OpCustomTypeEvent("", 29, from, to, nullptr);
  // Looked up through the new number, because the entry has already moved there.
  const std::string name = GetOperationTypeName(to);
  if (!name.empty()) OpCustomTypeEvent(name.c_str(), 29, from, to, nullptr);
  CallTriggerClearanceRecalc(0);
  if (GetOpServiceHooks().noteSimOpListChanged) GetOpServiceHooks().noteSimOpListChanged();
  OpNotifySelectionListeners(kOpTileListCode, 8, from, to);
}
