/*
 * Reads and writes single values of an operation record by parameter number. A number is looked up
 * in stages: SymmetricPlace handles places with one condition for both directions, kEnums handles
 * 32-bit fields with a range from 0, and GetConditional or SetConditional handles the numbers with
 * rules of their own. The integer write keeps a copy of the record, puts it back when the result
 * is not 0, and otherwise recounts the drill steps of mill kind 0 unless the rule asked to leave
 * at once. The wide texts take a separate path: the parameter block is unpacked, one slot is read
 * or changed, and a write packs the block again. The hooks are the one piece of state kept here
 * between calls.
 */
#include "plugins/api/info_params_int.h"

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/process_class.h"
#include "document/processes.h"
#include "document/processes/process_custom_data.h"
#include "geometry/coord_systems.h"
#include "machine/def/pass_settings.h"
#include "plugins/api/api_op_support.h"

namespace {

// Shared by all callers and replaced as a whole by SetInfoParamIntHooks; while its pointer is
// null, a write of 285 that passes its other checks answers -3.
InfoParamIntHooks gHooks;

// How a field is stored and what a read gives: a byte read as 0 or 1 (written as 0 or 1), a raw
// byte, a 16-bit value (sign-extended on reading), a 32-bit value, a 32-bit value read as 0 or 1
// (written as 0 or 1). Writes store the low byte or the low 16 bits.
enum class Form : uint8_t { kFlag, kByte, kI16, kI32, kFlag32 };

// The offset is a byte position in the record and need not be a multiple of the field's width (164
// is a 32-bit value at 17). The form decides how many bytes are touched, so a wrong form in a
// table reads into the neighbouring fields.
int32_t ReadForm(const trOpInfo& info, int32_t offset, Form form) {
  switch (form) {
    case Form::kFlag: return info.get(OpInfoField<uint8_t>{offset}) != 0 ? 1 : 0;
    case Form::kByte: return info.get(OpInfoField<uint8_t>{offset});
    case Form::kI16: return info.get(OpInfoField<int16_t>{offset});
    case Form::kI32: return info.get(OpInfoField<int32_t>{offset});
    case Form::kFlag32: return info.get(OpInfoField<int32_t>{offset}) != 0 ? 1 : 0;
  }
  return 0;
}

// Values are narrowed without an error. With kByte 300 is stored as 44 and 256 as 0, while kFlag
// stores 256 as 1 because it tests the whole value first. With kI16 40000 is stored as -25536, and
// that is what ReadForm gives back.
void WriteForm(trOpInfo& info, int32_t offset, Form form, int32_t v) {
  switch (form) {
    case Form::kFlag: info.set(OpInfoField<uint8_t>{offset}, uint8_t(v != 0 ? 1 : 0)); break;
    case Form::kByte: info.set(OpInfoField<uint8_t>{offset}, uint8_t(v & 0xff)); break;
    case Form::kI16: info.set(OpInfoField<int16_t>{offset}, int16_t(uint16_t(v & 0xffff))); break;
    case Form::kI32: info.set(OpInfoField<int32_t>{offset}, v); break;
    case Form::kFlag32: info.set(OpInfoField<int32_t>{offset}, int32_t(v != 0 ? 1 : 0)); break;
  }
}

// One row ties a parameter number to a byte offset and a form. Several numbers may share an offset
// (110 and 119 both use 767), and the same bytes may also be reached through another table in
// another width: 74 takes 16 bits at 3360 where 57 in kEnums takes 32.
struct PlainParam {
  int16_t param;
  int16_t offset;
  Form form;
};

// Read and written at one place in every record, without condition.
constexpr PlainParam kPlain[] = {
    {40, 489, Form::kFlag},   {59, 3372, Form::kFlag},  {60, 3373, Form::kFlag},
    {62, 3378, Form::kFlag},  {63, 3379, Form::kFlag},  {78, 437, Form::kFlag},
    {79, 438, Form::kFlag},   {93, 487, Form::kFlag},   {97, 520, Form::kFlag},
    {98, 521, Form::kFlag},   {101, 532, Form::kFlag},  {102, 533, Form::kFlag},
    {103, 534, Form::kFlag},  {104, 535, Form::kFlag},  {105, 536, Form::kFlag},
    {109, 783, Form::kFlag},  {110, 767, Form::kFlag},  {119, 767, Form::kFlag},
    {111, 768, Form::kFlag},  {120, 768, Form::kFlag},  {130, 450, Form::kFlag},
    {131, 451, Form::kFlag},  {132, 452, Form::kFlag},  {338, 784, Form::kFlag},
    {339, 793, Form::kFlag},  {341, 769, Form::kFlag},
    {178, 3109, Form::kByte}, {183, 3204, Form::kByte}, {184, 3208, Form::kByte},
    {185, 3206, Form::kByte}, {186, 3209, Form::kByte}, {187, 3210, Form::kByte},
    {188, 3211, Form::kByte}, {189, 3212, Form::kByte}, {190, 3217, Form::kByte},
    {196, 3388, Form::kByte}, {197, 3389, Form::kByte}, {198, 3390, Form::kByte},
    {199, 3391, Form::kByte}, {200, 3393, Form::kByte}, {201, 3394, Form::kByte},
    {202, 3395, Form::kByte}, {203, 3396, Form::kByte}, {204, 3397, Form::kByte},
    {205, 3398, Form::kByte}, {206, 3399, Form::kByte}, {246, 13, Form::kByte},
    {274, 3175, Form::kByte}, {275, 3524, Form::kByte}, {279, 15, Form::kByte},
    {74, 3360, Form::kI16},   {77, 403, Form::kI16},    {125, 809, Form::kI16},
    {137, 485, Form::kI16},   {143, 527, Form::kI16},   {148, 561, Form::kI16},
    {149, 563, Form::kI16},
    {164, 17, Form::kI32},    {165, 21, Form::kI32},    {173, 373, Form::kI32},
    {221, 9, Form::kI32},     {222, 3708, Form::kI32},  {286, 3708, Form::kI32},
    {287, 3708, Form::kI32},  {251, 3163, Form::kI32},
};

// A 32-bit field whose range is checked in both directions. A stored value outside the range reads
// as -1 whether the row is strict or not; strict matters for writes alone.
struct EnumParam {
  int16_t param;
  int16_t offset;
  int8_t max;   // the range is 0 to max
  bool strict;  // a write outside the range gives -1 (else it is ignored with result 0)
};

// The range belongs to the number, not to the place: 52, 64, 65 and 69 share offset 3336, but 52
// and 69 accept 2 where 64 and 65 stop at 1. A 2 written through 52 therefore makes a read of 64
// fail with -1.
constexpr EnumParam kEnums[] = {
    {23, 3118, 1, true},   {36, 461, 1, true},    {42, 3256, 1, true},
    {53, 3340, 1, false},  {66, 3340, 1, false},  {70, 3340, 1, false},
    {54, 3344, 1, false},  {71, 3344, 1, false},  {55, 3348, 1, false},
    {72, 3348, 1, false},  {61, 3374, 1, false},  {64, 3336, 1, false},
    {65, 3336, 1, false},  {106, 538, 1, false},
    {18, 3342, 2, true},
    {52, 3336, 2, false},  {69, 3336, 2, false},  {57, 3360, 2, false},
    {67, 3344, 2, false},  {68, 3348, 2, false},  {112, 770, 2, false},
    {118, 814, 2, false},
    {31, 425, 3, true},    {48, 3300, 3, true},
    {80, 439, 3, false},   {92, 483, 3, false},   {127, 441, 3, false},
    {128, 445, 3, false},  {191, 3218, 3, false},
    {22, 3114, 4, true},   {194, 3346, 4, true},
    {126, 437, 18, false},
};

// A linear search that gives the first match, so a number listed twice in one table would have its
// later row ignored. Null means the number is not in this table, and the caller goes on to its
// next stage.
template <class T, size_t N>
const T* FindParam(const T (&table)[N], int32_t param) {
  for (const T& e : table)
    if (e.param == param) return &e;
  return nullptr;
}

// A machine type other than 0 and 1 is neither mill nor lathe, so !IsMill and IsLathe are not
// interchangeable: a test on !IsMill also lets those other records through.
bool IsMill(const trOpInfo& info) { return info.machineType() == 0; }
bool IsLathe(const trOpInfo& info) { return info.machineType() == 1; }
bool MillKind(const trOpInfo& info, int32_t k) { return IsMill(info) && info.kind() == k; }
bool MillKind12(const trOpInfo& info) { return MillKind(info, 1) || MillKind(info, 2); }
bool LatheKind(const trOpInfo& info, int32_t k) { return IsLathe(info) && info.kind() == k; }
int32_t Depth3238(const trOpInfo& info) { return info.get(OpInfoCut::kDepthBlockMode); }

// "Mill kind 0 only": lathe records and records of no machine give -1, other mill kinds -2.
int32_t MillKind0Gate(const trOpInfo& info) {
  if (!IsMill(info)) return -1;
  return info.kind() == 0 ? 0 : -2;
}
int32_t Gate(bool ok) { return ok ? 0 : -1; }

// A process number names a process of the list (1 to 99) that exists.
bool ProcessExists(int32_t process) {
  // The range test has to come before the cast: 65537 narrowed to 16 bits would be 1 and pass for
  // process 1. It also turns away -1, the number of an operation's record.
  return process >= 1 && process <= kMaxProcesses && GetProcessStatus(int16_t(process)) != 0;
}

// A place read and written the same way on both sides, behind the same condition.
struct Place {
  int32_t gate = 0;  // 0, or the result when the condition fails
  int32_t offset = 0;
  Form form = Form::kI32;
  Form writeForm = Form::kI32;
};

// True means the number is handled here, even when its condition fails; the refusal is then in
// gate, and the caller must test it before using offset. False leaves p untouched and sends the
// caller on to kEnums and the conditional rules.
bool SymmetricPlace(int32_t param, const trOpInfo& info, Place* p) {
  const bool lathe = IsLathe(info);
  const int32_t k = info.kind();
  auto at = [&](int32_t gate, int32_t offset, Form form) {
    *p = Place{gate, offset, form, form};
    return true;
  };
  // With different forms a value may not read back as written: 21 stores all 32 bits but reads 0
  // or 1, so a written 5 reads as 1.
  auto mixed = [&](int32_t offset, Form read, Form write) {
    *p = Place{0, offset, read, write};
    return true;
  };
  if (const PlainParam* e = FindParam(kPlain, param)) return at(0, e->offset, e->form);
  switch (param) {
    // The mixed forms: read one way, written another (below).
    case 21: return mixed(3109, Form::kFlag32, Form::kI32);
    // The write keeps the low byte and the read folds it to 0 or 1, so 2 reads back as 1 and 256
    // as 0.
    case 351: return mixed(711, Form::kFlag, Form::kByte);
    // The write stores 0 or 1, but the read gives the whole stored value, so a record filled by
    // other means can read as something else.
    case 342: return mixed(422, Form::kI32, Form::kFlag32);
    case 343: return mixed(436, Form::kByte, Form::kFlag);
    // The place depends on the record: 3374 for mill kinds 1 and 2, 3183 for mill kind 0, and 561
    // for kind 2 of a record that is not a mill. Other mill kinds and other kinds off the mill
    // give -1.
    case 17:
      if (IsMill(info)) {
        if (k == 1 || k == 2) return at(0, 3374, Form::kI16);
        if (k == 0) return at(0, 3183, Form::kI16);
        return at(-1, 0, Form::kI16);
      }
      return at(Gate(k == 2), 561, Form::kI16);
    case 216: return at(Gate(MillKind12(info)), 3238, Form::kI32);
    case 217: return at(Gate(MillKind12(info)), 3392, Form::kByte);
    case 219: return at(Gate(MillKind12(info)), 3520, Form::kByte);
    case 249: return at(0, IsMill(info) ? 3109 : 437, Form::kI32);
    // 260 and 261 accept any block mode but 0, on mill kind 1 alone. 263 and 264 below need mode 1
    // exactly, but take kind 2 as well.
    case 260: return at(Gate(MillKind(info, 1) && Depth3238(info) != 0), 3318, Form::kByte);
    case 261: return at(Gate(MillKind(info, 1) && Depth3238(info) != 0), 3319, Form::kByte);
    case 263: return at(Gate(MillKind12(info) && Depth3238(info) == 1), 3324, Form::kByte);
    case 264: return at(Gate(MillKind12(info) && Depth3238(info) == 1), 3325, Form::kByte);
    case 281: return at(MillKind0Gate(info), 3341, Form::kByte);
    case 282: return at(MillKind0Gate(info), 3334, Form::kByte);
    case 283: return at(MillKind0Gate(info), 3335, Form::kByte);
    case 284: return at(MillKind0Gate(info), 3163, Form::kI32);
    case 296: return at(Gate(lathe), 113, Form::kI32);
    // From here to 324 the lathe and mill offsets differ by a constant 3005 (558 and 3563, 668 and
    // 3673), so a new number of this group must keep that distance. Numbers that share a case are
    // two names for one place.
    case 297: return at(Gate(IsContourLikeInfo(info, false)), lathe ? 558 : 3563, Form::kByte);
    case 298: return at(Gate(IsContourLikeInfo(info, false)), lathe ? 583 : 3588, Form::kI32);
    case 299: return at(Gate(IsContourLikeInfo(info, false)), lathe ? 655 : 3660, Form::kI32);
    case 300: case 316: return at(Gate(IsContourLikeInfo(info, false)), lathe ? 587 : 3592, Form::kByte);
    case 301: case 317: return at(Gate(IsContourLikeInfo(info, false)), lathe ? 596 : 3601, Form::kByte);
    case 308: case 323: return at(Gate(IsContourLikeInfo(info, false)), lathe ? 659 : 3664, Form::kByte);
    case 309: case 324: return at(Gate(IsContourLikeInfo(info, false)), lathe ? 668 : 3673, Form::kByte);
    // These numbers have a single offset for both machine types and ask IsContourLikeInfo with
    // true instead of false, so the two groups must not be merged.
    case 305: case 320: return at(Gate(IsContourLikeInfo(info, true)), 3626, Form::kByte);
    case 307: case 322: return at(Gate(IsContourLikeInfo(info, true)), 3635, Form::kByte);
    case 313: case 327: return at(Gate(IsContourLikeInfo(info, true)), 3698, Form::kByte);
    case 315: case 329: return at(Gate(IsContourLikeInfo(info, true)), 3707, Form::kByte);
    case 333: return at(0, k == 4 ? 508 : 438, Form::kI16);
    case 352: return at(MillKind0Gate(info), 3358, Form::kByte);
    case 354: return at(Gate(LatheKind(info, 1) && info.get(OpInfoLathe::kRoughMethod) == 0), 783, Form::kByte);
    case 367: return at(MillKind0Gate(info), 3185, Form::kI32);
    case 368: return at(Gate(LatheKind(info, 0)), 720, Form::kByte);
    case 369: return at(Gate(LatheKind(info, 0)), 721, Form::kI32);
    case 370: return at(Gate(LatheKind(info, 0)), 725, Form::kByte);
    case 371: return at(Gate(LatheKind(info, 0)), 726, Form::kByte);
    case 373: return at(Gate(LatheKind(info, 0)), 735, Form::kByte);
    case 375: return at(Gate(LatheKind(info, 0)), 744, Form::kByte);
    case 377: return at(Gate(LatheKind(info, 0)), 754, Form::kI32);
    case 378: return at(Gate(LatheKind(info, 0)), 758, Form::kByte);
    case 381: return at(Gate(IsMill(info)), 3522, Form::kFlag);
    case 382: return at(Gate(LatheKind(info, 2)), 597, Form::kI32);
    case 399: return at(Gate(MillKind(info, 1)), 3816, Form::kFlag);
    case 400: return at(Gate(MillKind(info, 1)), 3817, Form::kI16);
    case 403: return at(MillKind0Gate(info), 3363, Form::kByte);
    case 404: return at(MillKind0Gate(info), 3364, Form::kByte);
    case 405: return at(MillKind0Gate(info), 3365, Form::kByte);
    case 407: return at(MillKind0Gate(info), 3374, Form::kI32);
    case 411: return at(MillKind0Gate(info), 3402, Form::kByte);
    case 412: return at(MillKind0Gate(info), 3403, Form::kI32);
    case 416: return at(MillKind0Gate(info), 3431, Form::kByte);
    case 417: return at(MillKind0Gate(info), 3432, Form::kByte);
    case 418: return at(Gate(MillKind(info, 2)), 3796, Form::kFlag);
    case 421: return at(MillKind0Gate(info), 3445, Form::kI32);
    case 422: return at(MillKind0Gate(info), 3449, Form::kI32);
    case 423: return at(MillKind0Gate(info), 3461, Form::kByte);
    case 426: return at(MillKind0Gate(info), 3457, Form::kByte);
    case 427: return at(MillKind0Gate(info), 3458, Form::kByte);
    case 428: return at(MillKind0Gate(info), 3459, Form::kByte);
    case 429: return at(MillKind0Gate(info), 3460, Form::kByte);
    default: return false;
  }
}

// Mill kind 0 values kept in a range: a stored value outside it reads as -3, a write outside it
// gives -3.
struct RangedDrillParam {
  int16_t param;
  int16_t offset;
  int8_t max;
};
constexpr RangedDrillParam kRangedDrill[] = {{419, 3433, 3}, {420, 3337, 6}, {425, 3453, 1}};

// The parameter block (lathe and thread-mill records have none). The values 394 to 398 and the
// texts 388 to 392 are its modes and texts one by one.
bool HasParamBlock(const trOpInfo& info) { return !IsLathe(info) && !MillKind(info, 3); }
// The modes are consecutive 32-bit values, so 396 lies 8 bytes after kModes. The number must be
// 394 to 398; 393 is the flag and has its own place.
int32_t BlockModeOffset(int32_t param) { return InfoParamBlock::kModes + 4 * (param - 394); }
// The smallest mode is 1 for each number; 0 is refused on writing.
int32_t BlockModeMax(int32_t param) { return param == 395 ? 3 : 4; }

int32_t ReadBlockI32(const uint8_t* block, int32_t at) { return ReadLE<int32_t>(block + at); }

// Works on an unpacked copy of the block, so reading does not touch the record. Modes are handed
// out without a range check, unlike the writes.
int32_t GetParamBlockValue(int32_t param, int32_t* values, const trOpInfo& info) {
  if (!HasParamBlock(info)) return -3;
  uint8_t block[kInfoParamBlockSize];
  GetExtendedBlock(block, info);
  if (param == 393) {
    values[0] = block[InfoParamBlock::kFlag] != 0 ? 1 : 0;
    return 0;
  }
  int32_t v = ReadBlockI32(block, BlockModeOffset(param));
  // One stored value of 394 is reported as 1, and which one depends on the kind: 3 for kind 0, 4
  // for the others. A 3 written to a kind 0 record therefore reads back as 1, while GetInfoParamWS
  // looks at the stored 3 when it judges text 388.
  if (param == 394 && v == (info.kind() == 0 ? 3 : 4)) v = 1;
  values[0] = v;
  return 0;
}

// The whole block is unpacked, changed in one place and packed again, which carries the other
// modes and the texts along. A refused mode returns before SetExtendedBlock, so the record is not
// touched.
int32_t SetParamBlockValue(int32_t param, int32_t value, trOpInfo& info) {
  if (!HasParamBlock(info)) return -3;
  uint8_t block[kInfoParamBlockSize];
  GetExtendedBlock(block, info);
  if (param == 393) {
    block[InfoParamBlock::kFlag] = value != 0 ? 1 : 0;
  } else {
    if (value < 1 || value > BlockModeMax(param)) return -4;
    WriteLE<int32_t>(block + BlockModeOffset(param), value);
  }
  SetExtendedBlock(info, block);
  return 0;
}

// The utility record's custom data as 380 hands it out: its two codes and, for a machine-mode
// change (code 14), the mode counted from 0.
int32_t GetProcessCustomCodes(int32_t process, int32_t* values) {
  // A number that names no process is passed on as 0, and IsValid then decides whether there is
  // anything to hand out.
  const ProcessCustomData data(int16_t(ProcessExists(process) ? process : 0));
  if (!data.IsValid()) return -1;
  int32_t third = -1;
  if (data.FirstCode() == 14) {
    int32_t mode = 0;
    // The third value stays -1 when the first code is not 14 or the entry cannot be read; a stored
    // MachineMode of 1 is handed out as 0.
    if (data.GetInt("MachineMode", &mode)) third = mode - 1;
  }
  values[0] = data.FirstCode();
  values[1] = data.SecondCode();
  values[2] = third;
  return 0;
}

// For a mill the answer comes from IsOpInfoRapidIn, not from the byte that SetRapidIn stores.
// Other records give their raw byte, which need not be 0 or 1.
int32_t GetRapidIn(const trOpInfo& info, int32_t* values) {
  if (IsMill(info)) {
    values[0] = IsOpInfoRapidIn(info) ? 1 : 0;
    return 0;
  }
  // The comma expression stores the byte first and then returns 0, so the value does not become
  // the result code.
  if (info.kind() == 0) return values[0] = info.get(OpInfoField<uint8_t>{523}), 0;
  if (info.kind() == 1) return values[0] = info.get(OpInfoField<uint8_t>{520}), 0;
  return -3;
}

int32_t SetRapidIn(trOpInfo& info, int32_t value) {
  int32_t offset = 0;
  if (!IsMill(info)) {
    if (info.kind() == 0) offset = 523;
    else if (info.kind() == 1) offset = 520;
    else return -3;
  } else {
    switch (info.kind()) {
      case 1: case 2: offset = 3207; break;
      case 3: offset = 3170; break;
      case 4: offset = 421; break;
      default: return 0;  // drilling records take their rapid approach from the cycle
    }
  }
  WriteForm(info, offset, Form::kByte, value);
  return 0;
}

// The lathe roughing record "from the remaining stock" reading of 99.
int32_t LatheRemainingStock(const trOpInfo& info) {
  const bool kinds = LatheKind(info, 0) || LatheKind(info, 1);
  return kinds && info.get(OpInfoLathe::kFromRemainingStock) != 0 ? 1 : 0;
}

// Reached after SymmetricPlace and kEnums have both passed on the number, so a case added here for
// a number in those tables would never run. A number without a case is tried in kRangedDrill and
// then gives -1.
int32_t GetConditional(int32_t process, int32_t param, int32_t* values, const trOpInfo& info) {
  const int32_t mt = info.machineType();
  const int32_t k = info.kind();
  auto one = [&](int32_t v) {
    values[0] = v;
    return 0;
  };
  switch (param) {
    case 19: {
      bool applies = false;
      const int32_t n = info.GetNumCuts(&applies);
      // The count is cut to its low 16 bits and read as signed; -1 means that GetNumCuts reported
      // no count for this record.
      return applies ? one(int32_t(int16_t(n))) : -1;
    }
    case 30: case 247: return GetRapidIn(info, values);
    case 76: return one(info.Flag402Applies() ? 1 : 0);
    case 85: case 180: return one(info.GetStockMode());
    case 86: case 181: return one(info.GetAltStockMode());
    case 99: return one(LatheRemainingStock(info));
    // A constant: the read gives 0 for any record, and a write is refused with -1 because
    // SetConditional has no case for it.
    case 129: return one(0);
    case 154: return one(info.get(OpInfoField<int32_t>{437}));
    case 163: return one(IsOpInfoDrillSpecial(info) ? 1 : 0);
    case 174:
      if (mt != 0 || k == 5) return one(0);
      return one(info.get(OpInfoMill::kRebuildFromWG) != 0 ? 1 : 0);
    case 175: {
      if (mt != 0 || k == 5) return -1;
      // Kind 4 keeps its workgroup at 419, the other mill kinds at 420. The same bits are handed
      // out differently: 0xFFFF gives 65535 for kind 4 and -1 for the others, and both return -1
      // because the test below uses the signed value.
      const uint16_t raw = k == 4 ? info.get(OpInfoField<uint16_t>{419}) : info.get(OpInfoField<uint16_t>{420});
      // The workgroup is handed out even when it is no workgroup at all.
      values[0] = k == 4 ? int32_t(raw) : int32_t(int16_t(raw));
      return int16_t(raw) <= 0 ? -1 : 0;
    }
    case 211: return one(int32_t(GetCurOpCS()));
    case 212: return one(int32_t(GetCurPathCS()));
    case 215: {
      if (!MillKind(info, 2)) return -1;
      const int32_t v = info.get(OpInfoCut::kPocketType);
      // Type 4 is not stored as such: it is type 1 with a nonzero value at 3384. The write of 215
      // splits it the same way and clears 3384 for every other type, so a later 1 does not read as
      // 4.
      return one(v == 1 && info.get(OpInfoField<int32_t>{3384}) != 0 ? 4 : v);
    }
    case 220:
      if (info.get(OpInfoCommon::kCutterComp) == 0) return one(0);
      return one(info.Param220Test() ? 1 : 0);
    case 223: return one(info.get(OpInfoField<int32_t>{3708}));
    case 239: return one(info.get(OpInfoField<int32_t>{492}));
    case 242: return mt == 0 || mt == 1 ? one(mt) : -1;
    case 243: return mt == 0 && k != 5 ? one(k) : -1;
    case 244: return mt == 1 && k != 5 ? one(k) : -1;
    case 248:
      if (mt == 1) return one(LatheRemainingStock(info));
      if (k == 0 || k == 3) return -1;
      return one(info.get(OpInfoCut::kUseSelectionAsIs));
    case 250: return one(info.get(OpInfoDrill::kPositiveApproach));
    case 259:
      if (!MillKind12(info) || Depth3238(info) == 0) return -1;
      return one(info.get(OpInfoField<int32_t>{3290}) != 0 ? 1 : 0);
    case 262: {
      if (!MillKind12(info) || Depth3238(info) != 1) return -1;
      const int32_t v = info.get(OpInfoField<int32_t>{3320});
      // Another stored value still gives 0 but leaves values[0] as the caller set it, so the
      // caller should fill it beforehand.
      if (v == 0 || v == 1) values[0] = v;
      return 0;
    }
    case 330: {
      uint8_t block[kPassSettingsBlockSize];
      GetPassSettingsBlock(block, info);
      return one(block[0] != 0 ? 1 : 0);
    }
    case 334: return one(ProcessExists(process) ? GetProcessItem(int16_t(process)) : 0);
    case 356:
      if (!LatheKind(info, 1) || info.get(OpInfoLathe::kRoughMethod) != 2) return -1;
      // The byte holds the opposite of the parameter: a stored 0 reads as 1, and the write of 356
      // turns it round in the same way.
      return one(info.get(OpInfoField<uint8_t>{437}) == 0 ? 1 : 0);
    case 380:
      // Success without a value: for an operation's record, a mill record or a kind other than 4,
      // the three values keep what the caller put there.
      if (process == -1 || mt == 0 || k != 4) return 0;
      return GetProcessCustomCodes(process, values);
    case 402: return one(GetProcessListClass());
    case 393: case 394: case 395: case 396: case 397: case 398:
      return GetParamBlockValue(param, values, info);
    default: break;
  }
  if (const RangedDrillParam* e = FindParam(kRangedDrill, param)) {
    if (const int32_t gate = MillKind0Gate(info)) return gate;
    const int32_t v = info.get(OpInfoField<int32_t>{e->offset});
    return v >= 0 && v <= e->max ? one(v) : -3;
  }
  return -1;
}

// Writes that return at once, past the drill-step recount of the common exit.
enum class Exit { kCommon, kAtOnce };

// A nonzero result makes the caller restore the record, but calls that change the process list or
// the current CS are not undone by that. Such cases must finish their checks before they act, as
// they do here.
int32_t SetConditional(int32_t process, int32_t param, int32_t value, trOpInfo& info, Exit* exit) {
  const int32_t mt = info.machineType();
  const int32_t k = info.kind();
  auto put = [&](int32_t offset, Form form) {
    WriteForm(info, offset, form, value);
    return 0;
  };
  switch (param) {
    case 19:
      *exit = Exit::kAtOnce;
      return info.SetNumCuts(value);
    case 20: {
      *exit = Exit::kAtOnce;
      if (!ProcessExists(process)) return -1;
      // A tool above 0 must exist; 0 and negative numbers skip the test and are stored as given.
      if (value > 0 && GetToolStatus(value) == 0) return -1;
      const int16_t p = int16_t(process);
      SetProcessTool(p, int16_t(value));
      // A process of machine type 2 gets status 1 with a tool and 0 without one; processes of the
      // other types get 2 in both cases. The record in info is not changed by this number.
      SetProcessStatus(p, GetProcessMachineType(p) == 2 ? (value > 0 ? 1 : 0) : 2);
      return 0;
    }
    case 30:
      *exit = Exit::kAtOnce;
      return SetRapidIn(info, value);
    // Stores the same byte as 30 but leaves through the common exit, so on a mill kind 0 record,
    // where SetRapidIn stores nothing, it still brings on the recount of the drill steps.
    case 247: return SetRapidIn(info, value);
    case 76: return put(402, Form::kFlag);
    case 85: case 180:
      // A mode outside 0 to 3 is ignored and reported as success, while 86 and 181 below pass
      // their value on unchecked.
      if (value >= 0 && value <= 3) info.SetStockMode(value);
      return 0;
    case 86: case 181:
      info.SetAltStockMode(value);
      return 0;
    case 99: return put(522, Form::kFlag);
    case 154:
      if (value < 0 || value > 14) return -1;
      return put(437, Form::kI32);
    case 163: return put(14, Form::kByte);
    case 174:
      if (mt != 0 || k == 5) return -1;
      return put(418, Form::kFlag);
    case 175:
      if (mt != 0) return -1;
      // Kind 5 accepts the write and stores nothing, whereas reading 175 on it gives -1.
      if (k == 5) return 0;
      return put(k == 4 ? 419 : 420, Form::kI16);
    case 211: case 212:
      *exit = Exit::kAtOnce;
      // The order matters: -1 must be taken out before ProcessExists, which would refuse it. The
      // CS set below belongs to the program and not to the process, but an existing process is
      // still required.
      if (process == -1) return 0;
      if (!ProcessExists(process)) return -1;
      if (param == 211) SetCurOpCS(uint16_t(value));
      else SetCurPathCS(uint16_t(value));
      return 0;
    case 215:
      if (!MillKind(info, 2)) return -1;
      info.set(OpInfoCut::kPocketType, value == 4 ? 1 : value);
      info.set(OpInfoField<int32_t>{3384}, value == 4 ? 1 : 0);
      return 0;
    case 220: return put(16, Form::kByte);
    case 223:
      if (value < 0 || value > 4) return -1;
      put(3708, Form::kI32);
      info.set(OpInfoField<double>{3752}, 0.0);
      // Going to 4 keeps the number at 3760, and 0 to 3 clear it; 3752 is cleared in each case.
      // 222, 286 and 287 write the same field at 3708 with neither the range check nor the
      // clearing.
      if (value <= 3) info.set(OpInfoField<double>{3760}, 0.0);
      return 0;
    case 239:
      if (value != 1 && value != 2) return -1;
      put(492, Form::kI32);
      ResetOpEntryDefaults(value, info);
      return 0;
    case 242:
      // The record's type is tested before the process number, so a mill record is refused even
      // for an operation; another record with process -1 gives 0 and nothing changes.
      if (mt == 0) return -1;
      if (process == -1) return 0;
      if (!ProcessExists(process)) return -1;
      SetProcessMachineType(int16_t(process), value);
      return 0;
    case 243: case 244:
      if (param == 243 ? mt != 0 : mt != 1) return -1;
      if (process == -1) return 0;
      if (!ProcessExists(process)) return -1;
      if (param == 243) SetProcessType(int16_t(process), value, false);
      else SetLProcessType(int16_t(process), value, false);
      return 0;
    case 248: return put(mt != 0 ? 522 : 3203, Form::kByte);
    case 250:
      if (mt == 1) return 0;
      return put(3161, Form::kByte);
    case 259:
      if (!MillKind12(info) || Depth3238(info) == 0 || value < 0 || value > 1) return -1;
      return put(3290, Form::kI32);
    case 262:
      if (!MillKind12(info) || Depth3238(info) != 1 || value < 0 || value > 1) return -1;
      return put(3320, Form::kI32);
    case 285: {
      // The value written is not used; the number itself is the command. Past this gate k is 0, so
      // the hook receives kind 0. The results in order: -1 or -2 for the wrong record, -4 for an
      // operation, -1 for a missing process, -3 when the command did not run.
      if (const int32_t gate = MillKind0Gate(info)) return gate;
      if (process == -1) return -4;
      if (!ProcessExists(process)) return -1;
      // The command drives the process dialogs' list; without its dialog object nothing runs.
      if (!gHooks.processListCommand || !gHooks.processListCommand(3, k, int16_t(process))) return -3;
      return 0;
    }
    case 330: return put(k == 4 ? 496 : 426, Form::kFlag);
    case 356:
      if (!LatheKind(info, 1) || info.get(OpInfoLathe::kRoughMethod) != 2) return -1;
      info.set(OpInfoField<uint8_t>{437}, uint8_t(value == 0 ? 1 : 0));
      return 0;
    case 393: case 394: case 395: case 396: case 397: case 398:
      return SetParamBlockValue(param, value, info);
    default: break;
  }
  if (const RangedDrillParam* e = FindParam(kRangedDrill, param)) {
    if (const int32_t gate = MillKind0Gate(info)) return gate;
    if (value < 0 || value > e->max) return -3;
    return put(e->offset, Form::kI32);
  }
  return -1;
}

// The text slot of 388 to 392 inside the parameter block.
int32_t TextSlotOffset(int32_t param) {
  // The five slots follow each other: 390 starts two slot lengths after kTexts. The caller must
  // have checked that the number is 388 to 392.
  return InfoParamBlock::kTexts + InfoParamBlock::kTextSlotBytes * (param - 388);
}

}  // namespace

// The struct is copied, so the caller's own may go away, but the function it points to must stay
// callable. Passing an empty struct switches the command off again.
void SetInfoParamIntHooks(const InfoParamIntHooks& hooks) { gHooks = hooks; }
const InfoParamIntHooks& GetInfoParamIntHooks() { return gHooks; }

// One slot in values is enough except for 380, which fills three. The tool number is not used.
int32_t GetInfoParamI(int32_t process, int32_t param, int32_t* values, int16_t /*tool*/,
                      const trOpInfo& info) {
  if (!values) return -1;
  Place place;
  if (SymmetricPlace(param, info, &place)) {
    if (place.gate) return place.gate;
    values[0] = ReadForm(info, place.offset, place.form);
    return 0;
  }
  if (const EnumParam* e = FindParam(kEnums, param)) {
    const int32_t v = info.get(OpInfoField<int32_t>{e->offset});
    if (v < 0 || v > e->max) return -1;
    values[0] = v;
    return 0;
  }
  return GetConditional(process, param, values, info);
}

int32_t SetInfoParamI(int32_t process, int32_t param, int32_t value, int16_t /*tool*/, trOpInfo& info) {
  // A refused write leaves the record as it was, whatever a rule wrote before refusing.
  const trOpInfo before = info;
  Exit exit = Exit::kCommon;
  int32_t result = -1;
  Place place;
  if (SymmetricPlace(param, info, &place)) {
    result = place.gate;
    if (result == 0) WriteForm(info, place.offset, place.writeForm, value);
  } else if (const EnumParam* e = FindParam(kEnums, param)) {
    if (value >= 0 && value <= e->max) {
      info.set(OpInfoField<int32_t>{e->offset}, value);
      // 194 does more than store its value: the entry defaults are reset for it, as 239 does for
      // its values 1 and 2.
      if (param == 194) ResetOpEntryDefaults(value, info);
      result = 0;
    } else {
      // For example, 5 written to 36 gives -1, while 5 written to 53 gives 0 and stores nothing.
      // The second still counts as a success, so the common exit below runs for it.
      result = e->strict ? -1 : 0;
    }
  } else {
    result = SetConditional(process, param, value, info, &exit);
  }
  if (result != 0) {
    info = before;
    return result;
  }
  // Runs after any accepted write on a mill kind 0 record, not just after those that concern the
  // steps, since a plain field may be one the steps depend on.
  if (exit == Exit::kCommon && MillKind(info, 0)) EqualizeBoreSteps(info);
  return 0;
}

int32_t GetInfoParamWS(int32_t /*process*/, int32_t param, char16_t* out, int16_t /*tool*/,
                       const trOpInfo& info) {
  if (param < 388 || param > 392 || !out) return -1;
  if (!HasParamBlock(info)) return -3;
  uint8_t block[kInfoParamBlockSize];
  GetExtendedBlock(block, info);
  const uint8_t* slot = block + TextSlotOffset(param);
  // A slot without its terminator (a damaged record) is cut at 255 units: never read past it.
  int32_t n = 0;
  // At most 255 units are copied, which leaves out[255] for the terminator when a slot is full.
  while (n < kInfoParamTextUnits - 1) {
    const char16_t c = char16_t(ReadLE<uint16_t>(slot + 2 * n));
    if (c == 0) break;
    out[n++] = c;
  }
  out[n] = 0;
  int32_t mode = -1;
  switch (param) {
    // The text is already in out when the mode is tested, so -5 comes with a usable text. 388 is
    // in use when the first mode is 3; 390, 391 and 392 when the modes of 396, 397 and 398 are 2.
    case 388: return ReadBlockI32(block, InfoParamBlock::kModes) == 3 ? 0 : -5;
    case 389: return -5;  // no mode says that its slot is in use
    default: mode = ReadBlockI32(block, InfoParamBlock::kModes + 4 * (param - 388)); break;
  }
  return mode == 2 ? 0 : -5;
}

// Stores the text without touching its mode, so reading it back may still give -5 until the
// matching mode is written through SetInfoParamI. There is no recount of the drill steps here.
int32_t SetInfoParamWS(int32_t /*process*/, int32_t param, const char16_t* text, int16_t /*tool*/,
                       trOpInfo& info) {
  if (param < 388 || param > 392 || !text) return -1;
  if (!HasParamBlock(info)) return -3;
  uint8_t block[kInfoParamBlockSize];
  GetExtendedBlock(block, info);
  uint8_t* slot = block + TextSlotOffset(param);
  int32_t n = 0;
  // The length is tested before text[n], so no more than 255 units of the input are looked at. The
  // cut is by units: a surrogate pair in units 254 and 255, counted from 0, loses its second half.
  // Units after the new terminator keep their old contents.
  for (; n < kInfoParamTextUnits - 1 && text[n] != 0; ++n) WriteLE<uint16_t>(slot + 2 * n, uint16_t(text[n]));
  WriteLE<uint16_t>(slot + 2 * n, 0);
  SetExtendedBlock(info, block);
  return 0;
}
