// The integer fields of an operation: the record head's numbers, flags, modes and counts of the
// information record, and the few values services compute.
#include "document/op_info_setters.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_texts.h"
#include "document/operations.h"
#include "plugins/api/opinfo/field_engine.h"
#include "document/op_utility_command.h"

namespace opinfo {

namespace {

// A mask has bit k set for kind k, so this is 2 | 4 = 6. Mill and lathe kinds share the same small
// numbers, so a mask means something only together with a machine type, as in c.is(0, mask).
constexpr uint8_t kContourPocket = K(kMContour, kMPocket);
constexpr uint8_t kLContourRough = K(kLContour, kLRough);

// Returns 0, the chooser's success code, so that a place function can set its place and return in
// one expression.
int32_t Choose(Place& out, Place p) {
  out = p;
  return 0;
}

// ---- The record head: read from and written to the operation, not the copy ----
template <int32_t (*Read)(int16_t)>
int32_t GetHead(Ctx& c, int32_t* out) {
  // Reads by the operation number, so the answer does not depend on the record copy in c.info.
  out[0] = Read(c.op);
  return 0;
}
// Write gets only the operation number, so c.info does not change with it. kWritten keeps the
// engine from writing that older copy back after the call.
template <void (*Write)(int16_t, int32_t)>
int32_t SetHead(Ctx& c, const int32_t* in) {
  Write(c.op, in[0]);
  return kWritten;
}
// These wrappers give the head calls the one signature GetHead and SetHead take as a template
// argument, since a function with another return or parameter type would not match it.
int32_t ReadTool(int16_t op) { return GetOpTool(op); }
int32_t ReadProcessID(int16_t op) { return GetOpProcessID(op); }
int32_t ReadProcessItem(int16_t op) { return GetOpProcessItem(op); }
int32_t ReadProcessOffset(int16_t op) { return GetOpProcessOffset(op); }
int32_t ReadWorkgroup(int16_t op) { return GetOpWorkgroup(op); }
int32_t ReadCS(int16_t op) { return GetOpCS(op); }
int32_t ReadEffectiveCS(int16_t op) { return GetOpEffectiveCS(op); }
int32_t ReadMachineType(int16_t op) { return GetOpMachineType(op); }
int32_t ReadCRCOffset(int16_t op) { return GetOpCRCOffset(op); }
int32_t ReadTLOffset(int16_t op) { return GetOpTLOffset(op); }
int32_t ReadToolTG(int16_t op) { return GetOpToolTG(op); }
int32_t ReadWorkpiece(int16_t op) { return GetOpWorkpiece(op); }
// A boolean goes out as exactly 1 or 0, and WriteUseRPM takes every nonzero value as true.
int32_t ReadUseRPM(int16_t op) { return GetOpUseSpindleRPM(op) ? 1 : 0; }
int32_t ReadCommentLength(int16_t op) { return GetOpCommentLength(op); }
// The flag picks one of two text lengths: true serves field 497, false field 498.
int32_t ReadUtilTextLength1(int16_t op) { return GetOpUtilTextLength(op, true); }
int32_t ReadUtilTextLength2(int16_t op) { return GetOpUtilTextLength(op, false); }
// The casts to int16_t in this group keep only the low 16 bits of the caller's value: 70000
// arrives as 4464. The writers without a cast pass the full 32 bits.
void WriteTool(int16_t op, int32_t v) { SetOpTool(op, int16_t(v)); }
void WriteProcessID(int16_t op, int32_t v) { SetOpProcessID(op, int16_t(v)); }
void WriteProcessItem(int16_t op, int32_t v) { SetOpProcessItem(op, int16_t(v)); }
void WriteProcessOffset(int16_t op, int32_t v) { SetOpProcessOffset(op, int16_t(v)); }
void WriteWorkgroup(int16_t op, int32_t v) { SetOpWorkgroup(op, int16_t(v)); }
void WriteCS(int16_t op, int32_t v) { SetOpCS(op, int16_t(v)); }
// Row 7 pairs this writer with ReadEffectiveCS, so its getter and setter go through different
// calls, and a value read back need not be the one last set.
void WriteAltCS(int16_t op, int32_t v) { SetOpAltCS(op, int16_t(v)); }
void WriteMachineType(int16_t op, int32_t v) { SetOpMachineType(op, v); }
void WriteMKind(int16_t op, int32_t v) { SetMOpType(op, v); }
void WriteLKind(int16_t op, int32_t v) { SetLOpType(op, v); }
void WriteCRCOffset(int16_t op, int32_t v) { SetOpCRCOffset(op, v); }
void WriteTLOffset(int16_t op, int32_t v) { SetOpTLOffset(op, v); }
void WriteFlow(int16_t op, int32_t v) { SetOpFlow(op, v); }
void WriteUseRPM(int16_t op, int32_t v) { SetOpUseSpindleRPM(op, v != 0); }

// Serves both row 10 and row 11, whose own tests settle the machine type first. Kind 5 lies
// outside both kind enums: it answers -3 and leaves out unwritten.
int32_t GetKind10(Ctx& c, int32_t* out) {
  if (c.kind() == 5) return -3;
  out[0] = c.kind();
  return 0;
}
// The value is stored in out before it is judged, so a flow of 0 or less still reaches the caller
// along with the code -1.
int32_t GetFlow(Ctx& c, int32_t* out) {
  out[0] = GetOpFlow(c.op);
  return out[0] > 0 ? 0 : -1;
}

// ---- Counts and flags the record rules decide ----
int32_t GetNumCuts(Ctx& c, int32_t* out) {
  out[0] = c.info.GetNumCuts(nullptr);
  return 0;
}
// The count can be set only where the record stores it. Where it is computed, the call merely
// confirms it: with a computed count of 3, setting 3 succeeds and setting 4 answers -2. Counts
// below 1, and counts the record refuses, answer -1.
int32_t SetNumCuts(Ctx& c, const int32_t* in) {
  if (in[0] < 1) return -1;
  bool stored = false;
  // This call is made for its flag as much as its count: stored decides whether the new value may
  // be written or only compared.
  const int32_t computed = c.info.GetNumCuts(&stored);
  if (stored) return c.info.SetNumCuts(in[0]) == 0 ? 0 : -1;
  return in[0] == computed ? 0 : -2;
}
// Byte 16 alone is not enough, as the record must also allow compensation. Row 15 sets the raw
// byte, so a 1 written to a record that does not allow it still reads back as 0.
int32_t GetCompFlag(Ctx& c, int32_t* out) {
  out[0] = c.u8(16) != 0 && c.info.AllowsCutterComp() ? 1 : 0;
  return 0;
}
// Builds on GetCompFlag: the side in byte 15 counts only while compensation is reported as on, and
// otherwise the answer is 2. Row 40 sets byte 15 directly, so a side set while compensation is off
// stays hidden until it is on.
int32_t GetToolSide40(Ctx& c, int32_t* out) {
  int32_t comp = 0;
  GetCompFlag(c, &comp);
  out[0] = comp == 1 ? c.u8(15) : 2;
  return 0;
}
// The getter is more lenient than its row's setter: on a lathe thread or drill it succeeds with 0,
// while the setter answers -1 there. A record that is not a lathe's gets both the value 0 and the
// code -1.
int32_t GetCss30(Ctx& c, int32_t* out) {
  if (!c.lathe()) {
    out[0] = 0;
    return -1;
  }
  out[0] = c.is(1, kLContourRough) ? (c.u8(487) != 0 ? 1 : 0) : 0;
  return 0;
}
// The lathe byte is reduced to 0 or 1, but byte 3203 is returned as stored: a 5 reads as 1 from
// the lathe place and as 5 from the other. Mill drills and threads answer -3.
int32_t GetLatheFlag54(Ctx& c, int32_t* out) {
  if (c.lathe()) {
    out[0] = c.u8(522) != 0 ? 1 : 0;
    return 0;
  }
  if (c.is(0, K(kMDrill, kMThread))) return -3;
  out[0] = c.u8(3203);
  return 0;
}
// A mill answer comes from the record rule and is always 0 or 1. The lathe contour and rough
// answers are the raw bytes, at the same offsets PlaceRapidIn56 names, so the two functions must
// be changed together.
int32_t GetRapidIn56(Ctx& c, int32_t* out) {
  if (c.mill()) {
    out[0] = IsOpInfoRapidIn(c.info) ? 1 : 0;
    return 0;
  }
  // The comma expression stores the byte and then yields 0 as the success code.
  if (c.is(1, K(kLContour))) return out[0] = c.u8(523), 0;
  if (c.is(1, K(kLRough))) return out[0] = c.u8(520), 0;
  return -3;
}
int32_t PlaceRapidIn56(const Ctx& c, bool, Place& out) {
  if (c.mill()) {
    if (c.is(0, kContourPocket)) return Choose(out, At(3207, W::U8));
    if (c.is(0, K(kMThread))) return Choose(out, At(3170, W::U8));
    if (c.is(0, K(kMSurface))) return Choose(out, At(421, W::U8));
    // A mill kind with no byte of its own, such as a drill, is not an error: the setter succeeds
    // and leaves the record unchanged.
    return kAnswerZero;
  }
  if (c.is(1, K(kLContour))) return Choose(out, At(523, W::U8));
  if (c.is(1, K(kLRough))) return Choose(out, At(520, W::U8));
  return -3;
}
// The rule and the byte must both hold: && binds tighter than ?:, so the whole condition picks 1
// or 0.
int32_t GetThreadFlag72(Ctx& c, int32_t* out) {
  out[0] = c.info.Flag402Applies() && c.u8(402) != 0 ? 1 : 0;
  return 0;
}
int32_t PlaceDrillCycle41(const Ctx& c, bool, Place& out) {
  return Choose(out, At(c.mill() ? 3109 : 437, W::I32));
}
// The two directions treat a lathe differently: the setter quietly succeeds without a change,
// while the getter answers -2. The getter reads the place for a mill only.
int32_t PlaceNotLathe(const Ctx& c, bool setter, Place& out, Place p) {
  if (setter) return c.lathe() ? kAnswerZero : Choose(out, p);
  return c.mill() ? Choose(out, p) : -2;
}
int32_t Place42(const Ctx& c, bool setter, Place& out) { return PlaceNotLathe(c, setter, out, At(3163, W::I32)); }
int32_t Place44(const Ctx& c, bool setter, Place& out) { return PlaceNotLathe(c, setter, out, At(3161, W::U8)); }
int32_t Place54Set(const Ctx& c, bool, Place& out) {
  return Choose(out, c.mill() ? At(3203, W::U8) : At(522, W::U8));
}
// Row 75 has no tests of its own, so the codes come from here. The getter tells a wrong machine
// type (-2) from a wrong kind (-3), and the setter answers -1 for both.
int32_t Place75(const Ctx& c, bool setter, Place& out) {
  if (!c.lathe()) return setter ? -1 : -2;
  if (c.is(1, K(kLThread))) return Choose(out, At(441, W::I32));
  if (c.is(1, kLContourRough)) return Choose(out, At(439, W::I32));
  return setter ? -1 : -3;
}
// The getter knows three more kinds than the setter: mill contours, pockets and drills can be
// read, but only a lathe thread can be written.
int32_t Place76(const Ctx& c, bool setter, Place& out) {
  if (setter) return c.is(1, K(kLThread)) ? Choose(out, At(561, W::I16)) : -1;
  if (c.mill()) {
    if (c.is(0, kContourPocket)) return Choose(out, At(3374, W::I16));
    if (c.is(0, K(kMDrill))) return Choose(out, At(3183, W::I16));
    return -3;
  }
  return c.kind() == kLThread ? Choose(out, At(561, W::I16)) : -3;
}
// Step 4 has no stored number of its own. It is kept as 1 at 3213 with a nonzero word at 3384, so
// 1 and 0 read as 1, 1 and 1 read as 4, and 2 reads as 2 whatever 3384 holds.
int32_t GetPocketStep102(Ctx& c, int32_t* out) {
  const int32_t v = c.i32(3213);
  out[0] = v == 1 && c.i32(3384) != 0 ? 4 : v;
  return 0;
}
int32_t SetPocketStep102(Ctx& c, const int32_t* in) {
  const bool four = in[0] == 4;
  c.info.set(OpInfoField<int32_t>{3213}, four ? 1 : in[0]);
  // The second word is written for every value. Were it left at 1 after a 4, a later step of 1
  // would read back as 4.
  c.info.set(OpInfoField<int32_t>{3384}, four ? 1 : 0);
  return 0;
}
int32_t Place228(const Ctx& c, bool, Place& out) {
  return Choose(out, At(c.is(0, K(kMSurface)) ? 520 : 458, W::I32));
}
int32_t GetNegativeSide(Ctx& c, int32_t* out) {
  out[0] = OpTurnsNegSide(c.op) ? 1 : 0;
  return 0;
}
// Unlike the head setters this changes only the copy and returns 0, so the engine's write back has
// to store it. The getter asks the operation itself by number.
int32_t SetNegativeSide(Ctx& c, const int32_t* in) {
  c.info.set(OpInfoLathe::kNegativeSide, in[0] != 0 ? 1 : 0);
  return 0;
}
int32_t GetDrillSpecial259(Ctx& c, int32_t* out) {
  out[0] = IsOpInfoDrillSpecial(c.info) ? 1 : 0;
  return 0;
}

// ---- Patterns ----
bool NoPattern(const Ctx& c) { return c.lathe() || c.kind() == 5; }
int32_t GetPattern261(Ctx& c, int32_t* out) {
  out[0] = NoPattern(c) ? 0 : (c.u8(418) != 0 ? 1 : 0);
  return 0;
}
int32_t SetPattern261(Ctx& c, const int32_t* in) {
  // Lathe records and records without a kind keep no pattern: the record stays as it is.
  if (NoPattern(c)) return 0;
  c.info.bytes[418] = in[0] != 0 ? 1 : 0;
  return 0;
}
// A surface keeps the number as an unsigned 16-bit value at 419, other kinds as 32 bits at 420. A
// number of 0 or less is still stored in out but answers -1.
int32_t GetPatternWG262(Ctx& c, int32_t* out) {
  if (NoPattern(c)) return -1;
  out[0] = c.kind() == kMSurface ? int32_t(c.info.get(OpInfoField<uint16_t>{419})) : c.i32(420);
  return out[0] > 0 ? 0 : -1;
}
// Must use the same place and width per kind as the getter. Unlike SetPattern261, a record that
// keeps no pattern is refused with -1 rather than passed over.
int32_t SetPatternWG262(Ctx& c, const int32_t* in) {
  if (NoPattern(c)) return -1;
  if (c.kind() == kMSurface)
    c.info.set(OpInfoField<uint16_t>{419}, uint16_t(in[0]));
  else
    c.info.set(OpInfoField<int32_t>{420}, in[0]);
  return 0;
}

// ---- Modes with a one-value setter ----
template <int16_t At3336, int32_t Value>
int32_t SetOnly(Ctx& c, const int32_t* in) {
  // Any other value is accepted with success and changes nothing. With SetOnly<3344, 2>, setting 2
  // stores 2, while setting 1 leaves the old mode in place.
  if (in[0] == Value) c.info.set(OpInfoField<int32_t>{At3336}, Value);
  return 0;
}
int32_t Set275(Ctx& c, const int32_t* in) {
  if (in[0] < 0 || in[0] > 4) return -1;
  c.info.set(OpInfoField<int32_t>{3346}, in[0]);
  // The recount works on the same copy and so must follow the store to see the new mode. A value
  // outside 0 to 4 has already returned with nothing changed.
  RecountDepthCuts(c.info, c.tool);
  return 0;
}
int32_t GetStockMode334(Ctx& c, int32_t* out) {
  out[0] = c.info.GetStockMode();
  return 0;
}
int32_t SetStockMode334(Ctx& c, const int32_t* in) {
  c.info.SetStockMode(in[0]);
  return 0;
}
// Byte 15 counts for every lathe kind except the drill and for mill contours; anything else reads
// as 2. Field 40 uses the same byte but hides it by the compensation flag instead.
int32_t Get363(Ctx& c, int32_t* out) {
  const bool own = (c.lathe() && c.kind() != kLDrill) || c.is(0, K(kMContour));
  out[0] = own ? c.u8(15) : 2;
  return 0;
}
int32_t Set363(Ctx& c, const int32_t* in) {
  const bool own = (c.lathe() && c.kind() != kLDrill) || c.is(0, K(kMContour));
  // For a record without a side of its own the caller's value is ignored and the byte is set to 2,
  // still with success. The condition has to match the one in Get363.
  c.info.bytes[15] = uint8_t(own ? in[0] : 2);
  return 0;
}
int32_t Place397(const Ctx& c, bool setter, Place& out) {
  // Byte 3392 applies only under certain depth modes. A contour needs a nonzero mode; a pocket
  // needs mode 0, or step 2 at 3213 with any mode. So a pocket with depth mode 1 and step 0
  // answers -4 to the getter and -2 to the setter.
  const int32_t depthMode = c.i32(3238);
  if (c.is(0, K(kMContour)))
    return depthMode != 0 ? Choose(out, At(3392, W::U8)) : (setter ? -2 : -4);
  if (c.is(0, K(kMPocket)))
    return depthMode == 0 || c.i32(3213) == 2 ? Choose(out, At(3392, W::U8)) : (setter ? -2 : -4);
  return -3;
}
// Reads 4 for the stored 1 of a contour and 2 for the stored 1 of other kinds; every other value
// as stored.
int32_t Get476(Ctx& c, int32_t* out) {
  // The block starts at 492, or at 554 for kind 4, so the word lies at 545 or 607. Row 476 names
  // the same place for its setter, which stores 0 to 3 untranslated: a 1 set on a contour reads
  // back as 4.
  const int32_t v = c.i32(c.subRecord() + 53);
  out[0] = v == 1 ? (c.kind() == kMContour ? 4 : 2) : v;
  return 0;
}
// Writes three values, so the caller's buffer needs room for three integers. An operation that is
// not a lathe utility succeeds with the buffer untouched.
int32_t GetUtilityCommand(Ctx& c, int32_t* out) {
  if (!c.is(1, K(kLUtility))) return 0;
  OpUtilityCommand cmd;
  if (!GetOpUtilityCommand(c.op, cmd)) return -1;
  out[0] = cmd.type;
  out[1] = cmd.number;
  // The third value is counted from 0 and exists for type 14 only: a machineMode of 3 goes out as
  // 2, and other types give -1.
  out[2] = cmd.type == 14 ? cmd.machineMode - 1 : -1;
  return 0;
}
// Answers 0 only for a lathe utility whose command cannot be fetched. The fetched command itself
// is dropped, as only the success of the call matters.
int32_t GetUsable515(Ctx& c, int32_t* out) {
  OpUtilityCommand cmd;
  out[0] = c.is(1, K(kLUtility)) && !GetOpUtilityCommand(c.op, cmd) ? 0 : 1;
  return 0;
}

constexpr RowI I(int16_t field) { return F<int32_t>(field); }
// Head rows have no place and no tests: the two functions do all the work, for every machine type.
constexpr RowI Head(int16_t field, RowI::GetFn get, RowI::SetFn set) { return I(field).get(get).set(set).noTest(); }
// The -2 for other machine types belongs to the getter alone, because noTest leaves the setter
// without any check.
constexpr RowI MillAt(int16_t field, Place p) { return I(field).g(Mill(-2)).at(p).noTest(); }
constexpr RowI LatheAt(int16_t field, Place p) { return I(field).g(Lathe(-2)).at(p).noTest(); }
// The range 0 to hi holds for both directions. A setCode of 0 makes an out-of-range set succeed
// without a change, where -1 reports it.
constexpr RowI MillRange(int16_t field, int16_t at, int32_t hi, int8_t getCode, int8_t setCode) {
  return I(field).g(Mill(-2)).at(At(at, W::I32)).noTest().range(0, hi, getCode, setCode);
}
// Without noTest, codes or s, a row keeps the default S::Same: the setter runs these tests too but
// answers -1 where the getter answers -2 or -3.
constexpr RowI ThreadAt(int16_t field, Place p) { return I(field).g(Lathe(-2), Kinds(K(kLThread), -3)).at(p); }
// The mode test makes three, and row 88 adds a fourth, which fills gt[4]. One more g() would index
// past the array and fail to compile in this constexpr table.
constexpr RowI RoughAt(int16_t field, Test mode, Place p) {
  return I(field).g(Lathe(-2), Kinds(K(kLRough), -3), mode).at(p);
}
constexpr RowI CPAt(int16_t field, uint8_t kinds, Place p) { return I(field).g(Mill(-2), Kinds(kinds, -2)).at(p); }
// Differs from CPAt only in the getter's code, -1 instead of -2. Fields 401 and 417 read the same
// byte 3592 and differ in just this.
constexpr RowI CPOwn(int16_t field, Place p) {
  return I(field).g(Mill(-1), Kinds(kContourPocket, -1)).at(p);
}
// codes() makes the setter answer the getter's own numbers: -1 for a wrong machine type and -2 for
// a wrong kind.
constexpr RowI DrillCodes(int16_t field, Place p) { return I(field).g(Mill(-1), Kinds(K(kMDrill), -2)).at(p).codes(); }
// The setter needs its own list because its codes, -1 and -2, are neither the getter's -2 and -3
// nor -1 throughout.
constexpr RowI Drill383(int16_t field, int16_t at) {
  return I(field).g(Mill(-2), Kinds(K(kMDrill), -3)).at(At(at, W::U8)).s(Mill(-1), Kinds(K(kMDrill), -2));
}
// Here at counts from the start of the binding block, not of the record: 16 means byte 508, or 570
// for kind 4. Threads are refused with -3 in both directions.
constexpr RowI SubAt(int16_t field, int16_t at, W w) {
  return I(field).g(Mill(-3), NotKinds(K(kMThread), -3)).at(InSub(at, w)).codes();
}
constexpr RowI LContourRO(int16_t field, Place p) {
  return I(field).g(Lathe(-2), Kinds(K(kLContour), -2)).at(p).readOnly();
}

// Rows stand in ascending field number, with gaps. Several fields share a place, so setting one
// changes what the others read: 313, 323, 324 and 328 all use the word at 3336, each with its own
// range or setter. A row may also read and write one place differently, as 306 reads 3114 as a
// flag but writes it as a number limited to 0 and 1.
constexpr RowI kIntegerRows[] = {
    Head(1, GetHead<ReadTool>, SetHead<WriteTool>),
    Head(2, GetHead<ReadProcessID>, SetHead<WriteProcessID>),
    Head(3, GetHead<ReadProcessItem>, SetHead<WriteProcessItem>),
    Head(4, GetHead<ReadProcessOffset>, SetHead<WriteProcessOffset>),
    Head(5, GetHead<ReadWorkgroup>, SetHead<WriteWorkgroup>),
    Head(6, GetHead<ReadCS>, SetHead<WriteCS>),
    Head(7, GetHead<ReadEffectiveCS>, SetHead<WriteAltCS>),
    Head(8, GetHead<GetOpHeadWord>, SetHead<SetOpHeadWord>),
    Head(9, GetHead<ReadMachineType>, SetHead<WriteMachineType>),
    I(10).g(Mill(-2)).get(GetKind10).set(SetHead<WriteMKind>).noTest(),
    I(11).g(Lathe(-2)).get(GetKind10).set(SetHead<WriteLKind>).noTest(),
    I(14).get(GetNumCuts).set(SetNumCuts).noTest(),
    I(15).get(GetCompFlag).setAt(At(16, W::U8)).noTest(),
    Head(16, GetHead<ReadCRCOffset>, SetHead<WriteCRCOffset>),
    Head(17, GetHead<ReadTLOffset>, SetHead<WriteTLOffset>),
    I(18).at(At(9, W::I32)).noTest(),
    MillAt(29, At(3342, W::I32)),
    I(30).get(GetCss30).setAt(At(487, W::U8)).s(Lathe(-1), Kinds(kLContourRough, -1)),
    I(40).get(GetToolSide40).setAt(At(15, W::U8)).noTest(),
    I(41).place(PlaceDrillCycle41).noTest(),
    I(42).place(Place42).noTest(),
    I(44).place(Place44).noTest(),
    I(54).get(GetLatheFlag54).place(Place54Set).noTest(),
    I(56).get(GetRapidIn56).place(PlaceRapidIn56).noTest(),
    ThreadAt(58, At(450, W::U8)),
    ThreadAt(59, At(450, W::U8)),
    ThreadAt(64, At(563, W::I16)),
    ThreadAt(71, At(452, W::U8)),
    I(72).g(Lathe(-2)).get(GetThreadFlag72).setAt(At(402, W::U8)).s(Lathe(-1), Kinds(K(kLThread), -1)),
    I(73).g(Lathe(-2), Kinds(K(kLRough), -3)).at(At(536, W::U8)),
    ThreadAt(74, At(445, W::I32)),
    I(75).place(Place75),
    I(76).place(Place76).noTest(),
    I(77).g(Lathe(-2), Kinds(K(kLRough), -3)).at(At(483, W::I32)),
    RoughAt(78, I32Is(483, 0, -4), At(783, W::U8)),
    RoughAt(79, I32Is(483, 1, -3), At(768, W::U8)),
    RoughAt(80, I32Is(483, 1, -3), At(767, W::U8)),
    RoughAt(81, I32Is(483, 1, -3), At(814, W::I32)),
    RoughAt(88, I32Is(483, 1, -3), At(770, W::I32)).g(I32Is(814, 2, -3)),
    RoughAt(91, I32Is(483, 2, -3), At(768, W::U8)),
    RoughAt(92, I32Is(483, 2, -3), At(809, W::I16)),
    I(93).g(Lathe(-2), Kinds(kLContourRough, -3)).at(At(437, W::U8)),
    I(94).g(Lathe(-2), Kinds(K(kLContour), -3)).at(At(521, W::U8)),
    I(95).g(Lathe(-2), Kinds(K(kLContour), -3)).at(At(438, W::U8)),
    I(96).at(At(113, W::I32)).s(Lathe(-1)),
    I(97).g(Mill(-2)).at(InMode(0, W::U8)).setAt(InMode(0, W::Flag8)).noTest(),
    I(100).g(Mill(-2)).at(InMode(12, W::I16)).noTest(),
    I(101).at(At(13, W::U8)).set(SetHead<SetOpInfoFlag13>).noTest(),
    I(102).g(Mill(-2), Kinds(K(kMPocket), -2)).get(GetPocketStep102).set(SetPocketStep102),
    I(200).get(GetHead<ReadToolTG>).readOnly(),
    I(201).get(GetHead<ReadWorkpiece>).readOnly(),
    I(205).get(GetFlow).set(SetHead<WriteFlow>).noTest(),
    Head(206, GetHead<ReadUseRPM>, SetHead<WriteUseRPM>),
    I(207).g(Lathe(-2)).get(GetNegativeSide).set(SetNegativeSide).noTest(),
    CPAt(208, K(kMPocket), At(3708, W::I32)),
    CPAt(209, K(kMPocket), At(3708, W::I32)),
    CPAt(225, K(kMSurface), At(492, W::I32)).setRange(1, 2, -1),
    I(228).g(Mill(-2)).place(Place228).readOnly(),
    I(259).get(GetDrillSpecial259).setAt(At(14, W::U8)).noTest(),
    I(260).at(At(17, W::I32)).noTest(),
    I(261).get(GetPattern261).set(SetPattern261).noTest(),
    I(262).get(GetPatternWG262).set(SetPatternWG262).noTest(),
    MillAt(263, At(3109, W::U8)),
    MillAt(264, At(3555, W::I32)),
    MillAt(265, At(3559, W::I32)),
    MillAt(266, At(3204, W::U8)),
    MillAt(267, At(3208, W::U8)),
    MillAt(268, At(3206, W::U8)),
    MillAt(269, At(3209, W::U8)),
    MillAt(270, At(3210, W::U8)),
    MillAt(271, At(3211, W::U8)),
    MillAt(272, At(3212, W::U8)),
    MillAt(273, At(3217, W::U8)),
    MillRange(274, 3218, 3, -1, -1),
    MillRange(275, 3346, 4, -1, -1).set(Set275),
    MillAt(276, At(3388, W::U8)),
    MillAt(277, At(3389, W::U8)),
    MillAt(278, At(3390, W::U8)),
    MillAt(279, At(3391, W::U8)),
    MillAt(280, At(3393, W::U8)),
    MillAt(281, At(3394, W::U8)),
    MillAt(282, At(3395, W::U8)),
    MillAt(283, At(3396, W::U8)),
    MillAt(284, At(3397, W::U8)),
    MillAt(285, At(3398, W::U8)),
    I(286).g(Mill(-2)).at(At(3399, W::U8)).s(Mill(-1), Kinds(K(kMPocket), -1)),
    MillAt(287, At(3520, W::U8)),
    MillAt(305, At(3109, W::Flag32)).setAt(At(3109, W::I32)),
    MillAt(306, At(3114, W::Flag32)).setAt(At(3114, W::I32)).setRange(0, 1, -1),
    MillAt(307, At(3118, W::Flag32)).setAt(At(3118, W::I32)).setRange(0, 1, -1),
    MillRange(308, 425, 3, -4, -1),
    MillRange(309, 461, 1, -4, -1),
    MillAt(310, At(489, W::Flag8)),
    MillRange(311, 3256, 1, -4, -1),
    MillRange(312, 3300, 3, -4, -1),
    MillRange(313, 3336, 2, -4, 0),
    MillRange(314, 3340, 1, -4, 0),
    MillRange(315, 3344, 1, -4, 0),
    MillRange(316, 3348, 1, -4, 0),
    MillRange(317, 3360, 2, -4, 0),
    MillAt(318, At(3372, W::Flag8)),
    MillAt(319, At(3373, W::Flag8)),
    MillRange(320, 3374, 1, -4, 0),
    MillAt(321, At(3378, W::Flag8)),
    MillAt(322, At(3379, W::Flag8)),
    MillRange(323, 3336, 1, -2, 0).set(SetOnly<3336, 1>),
    MillRange(324, 3336, 1, -4, 0).set(SetOnly<3336, 1>),
    MillRange(325, 3340, 1, -4, 0),
    MillRange(326, 3344, 2, -4, 0).set(SetOnly<3344, 2>),
    MillRange(327, 3348, 2, -4, 0).set(SetOnly<3348, 2>),
    MillRange(328, 3336, 2, -4, 0),
    MillRange(329, 3340, 1, -4, 0),
    MillRange(330, 3344, 1, -4, 0),
    MillRange(331, 3348, 1, -4, 0),
    MillAt(332, At(3360, W::I16)),
    LatheAt(333, At(437, W::Flag8)),
    I(334).g(Lathe(-2)).get(GetStockMode334).set(SetStockMode334).noTest(),
    LatheAt(335, At(532, W::Flag8)),
    LatheAt(336, At(533, W::Flag8)),
    LatheAt(337, At(534, W::Flag8)),
    LatheAt(338, At(535, W::Flag8)),
    LatheAt(339, At(536, W::Flag8)),
    LatheAt(340, At(538, W::I32)).range(0, 1, -4, 0),
    LatheAt(341, At(767, W::Flag8)),
    LatheAt(342, At(437, W::I32)).range(0, 18, -4, 0),
    LatheAt(343, At(451, W::Flag8)),
    LatheAt(344, At(485, W::I16)),
    I(357).g(Mill(-2), Kinds(kContourPocket, -2), I32Not(3238, 0, -4)).at(At(3290, W::Flag32))
        .setAt(At(3290, W::I32)).setRange(0, 1, -1),
    CPAt(358, K(kMContour), At(3318, W::U8)).g(I32Not(3238, 0, -4)),
    CPAt(359, K(kMContour), At(3319, W::U8)).g(I32Not(3238, 0, -2)),
    CPAt(360, kContourPocket, At(3320, W::I32)).g(I32Is(3238, 1, -4)).range(0, 1, 0, -1),
    CPAt(361, kContourPocket, At(3324, W::U8)).g(I32Is(3238, 1, -4)).range(0, 1, 0, -1),
    CPAt(362, kContourPocket, At(3325, W::U8)).g(I32Is(3238, 1, -4)).range(0, 1, 0, -1),
    I(363).get(Get363).set(Set363).noTest(),
    MillAt(374, At(3175, W::U8)),
    MillAt(375, At(3524, W::U8)),
    CPAt(380, kContourPocket, At(3238, W::I32)),
    I(382).get(GetUtilityCommand).readOnly(),
    Drill383(383, 3341),
    Drill383(384, 3334),
    Drill383(385, 3335),
    Drill383(386, 3161),
    CPAt(387, K(kMContour), At(3708, W::I32)),
    CPAt(388, K(kMContour), At(3708, W::I32)),
    I(397).g(Mill(-2)).place(Place397).s(Mill(-1)),
    CPAt(398, kContourPocket, At(3563, W::U8)),
    CPAt(399, kContourPocket, At(3588, W::I32)),
    CPAt(400, kContourPocket, At(3660, W::I32)),
    CPOwn(401, At(3592, W::U8)),
    CPAt(402, kContourPocket, At(3601, W::U8)),
    CPAt(406, kContourPocket, At(3626, W::U8)),
    CPAt(408, kContourPocket, At(3635, W::U8)),
    CPAt(409, kContourPocket, At(3664, W::U8)),
    CPAt(410, kContourPocket, At(3673, W::U8)),
    CPAt(414, kContourPocket, At(3698, W::U8)),
    CPAt(416, kContourPocket, At(3707, W::U8)),
    CPAt(417, kContourPocket, At(3592, W::U8)),
    CPAt(418, kContourPocket, At(3601, W::U8)),
    CPAt(421, kContourPocket, At(3626, W::U8)),
    CPAt(423, kContourPocket, At(3635, W::U8)),
    CPAt(424, kContourPocket, At(3664, W::U8)),
    CPAt(425, kContourPocket, At(3673, W::U8)),
    CPAt(428, kContourPocket, At(3698, W::U8)),
    CPAt(430, kContourPocket, At(3707, W::U8)),
    CPAt(435, K(kMDrill), At(3358, W::U8)),
    CPAt(446, K(kMDrill), At(3185, W::I32)),
    LContourRO(447, At(720, W::U8)),
    LContourRO(448, At(721, W::I32)),
    LContourRO(449, At(725, W::U8)),
    LContourRO(450, At(726, W::U8)),
    LContourRO(452, At(735, W::U8)),
    LContourRO(454, At(744, W::U8)),
    LContourRO(456, At(754, W::I32)),
    LContourRO(457, At(758, W::U8)),
    I(459).g(Mill(-2)).at(At(3522, W::Flag8)).s(Mill(-1)),
    I(460).g(Lathe(-2), Kinds(K(kLThread), -2)).at(At(597, W::I32)),
    SubAt(471, 16, W::Flag8),
    SubAt(472, 37, W::I32).setRange(0, 3, -4),
    SubAt(473, 41, W::I32).setRange(0, 3, -4),
    SubAt(474, 45, W::I32).setRange(0, 3, -4),
    SubAt(475, 49, W::I32).setRange(0, 3, -4),
    SubAt(476, 53, W::I32).get(Get476).setRange(0, 3, -4),
    DrillCodes(477, At(3363, W::U8)),
    DrillCodes(478, At(3364, W::U8)),
    DrillCodes(479, At(3365, W::U8)),
    DrillCodes(481, At(3374, W::I32)),
    DrillCodes(485, At(3402, W::U8)),
    DrillCodes(486, At(3403, W::I32)),
    DrillCodes(490, At(3431, W::U8)),
    DrillCodes(491, At(3432, W::U8)),
    I(492).g(Mill(-1), Kinds(K(kMContour), -1)).at(At(3816, W::Flag8)),
    I(493).g(Mill(-1), Kinds(K(kMContour), -1)).at(At(3817, W::I16)),
    I(495).g(Mill(-1), Kinds(K(kMPocket), -1)).at(At(3796, W::Flag8)),
    I(496).get(GetHead<ReadCommentLength>).readOnly(),
    I(497).get(GetHead<ReadUtilTextLength1>).readOnly(),
    I(498).get(GetHead<ReadUtilTextLength2>).readOnly(),
    DrillCodes(500, At(3433, W::I32)).range(0, 3, -3, -3),
    DrillCodes(501, At(3337, W::I32)).range(0, 6, -3, -3),
    DrillCodes(502, At(3445, W::I32)),
    DrillCodes(503, At(3449, W::I32)),
    DrillCodes(504, At(3461, W::U8)),
    DrillCodes(506, At(3453, W::I32)).range(0, 1, -3, -3),
    DrillCodes(507, At(3457, W::U8)),
    DrillCodes(508, At(3458, W::U8)),
    DrillCodes(509, At(3459, W::U8)),
    DrillCodes(510, At(3460, W::U8)),
    I(515).get(GetUsable515).readOnly(),
};

}  // namespace

// The span views a constant table with static storage, so it stays valid for the whole run and the
// caller owns nothing.
std::span<const RowI> IntegerRows() { return kIntegerRows; }

}  // namespace opinfo
