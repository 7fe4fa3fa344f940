/*
 * Reads and writes single fields inside the custom data attached to operations and processes,
 * taking each field's offset and length from a registered description. A data block is described
 * by the record's custom name, a named stream by the stream's own name. Reads take the field from
 * a copy of the data; writes change a copy and store it whole, so a field that cannot be found
 * leaves the stored data alone. The drill getters and setters build on this and choose between the
 * 5-axis stream and the drill fields of a standard operation record. Block writes also raise
 * callbacks around the change.
 */
#include "document/custom_fields.h"

#include "document/custom_data.h"
#include "document/op_info.h"
#include "document/op_persist.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "platform/memory.h"
#include "services/custom_op_registries.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The sum is made in 64 bits because two large int32 values could overflow. A field of offset 8
// and length 8 fits a block of 16 bytes but not one of 15; a field of length zero at the very end
// also fits.
bool Inside(const CustomDataField& f, size_t size) {
  return f.offset >= 0 && f.length >= 0 && uint64_t(f.offset) + uint64_t(f.length) <= size;
}

// The description gives the number of bytes copied, so dst must have room for the field's
// described length. A described field of length zero succeeds and leaves dst untouched.
bool ReadFrom(const std::string& description, const char* field, const Bytes& block, void* dst) {
  CustomDataField f;
  if (block.empty() || !dst || !CustomDataDescriptors::FindField(description.c_str(), field, &f) ||
      !Inside(f, block.size()))
    return false;
  if (f.length > 0) std::memcpy(dst, block.data() + f.offset, size_t(f.length));
  return true;
}

// Changes the caller's copy and nothing else; the caller stores it afterwards. src must supply as
// many bytes as the description gives the field.
bool WriteInto(const std::string& description, const char* field, Bytes& block, const void* src) {
  CustomDataField f;
  if (block.empty() || !src || !CustomDataDescriptors::FindField(description.c_str(), field, &f) ||
      !Inside(f, block.size()))
    return false;
  if (f.length > 0) std::memcpy(block.data() + f.offset, src, size_t(f.length));
  return true;
}

// Each output may be null, and none is touched when the field is not described. No block is looked
// at, so the offset may lie beyond the data a given record really holds.
bool FieldInfo(const std::string& description, const char* field, int32_t* size, int32_t* offset,
               int32_t* flag) {
  CustomDataField f;
  if (!CustomDataDescriptors::FindField(description.c_str(), field, &f)) return false;
  if (size) *size = f.length;
  if (offset) *offset = f.offset;
  if (flag) *flag = f.length != 0 ? 1 : 0;
  return true;
}

// A size of zero or below gives an empty vector, which ReadFrom and WriteInto refuse, so callers
// need no separate test for missing data.
Bytes OpBlock(int16_t op) {
  Bytes b(size_t(std::max(GetOpCustomDataSize(op), 0)));
  if (!b.empty()) GetOpCustomData(op, b.data());
  return b;
}

Bytes ProcessBlock(int16_t n) {
  Bytes b(size_t(std::max(GetProcessCustomDataSize(n), 0)));
  if (!b.empty()) GetProcessCustomData(n, b.data());
  return b;
}

// The stream is taken whole or not at all: when the read returns another count than the size asked
// for beforehand, the bytes are dropped and the stream counts as absent.
Bytes OpStream(int16_t op, const char* stream) {
  const int32_t size = GetOpCustomDataSizeEx(op, stream);
  Bytes b(size_t(std::max(size, 0)));
  if (!b.empty() && GetOpCustomDataEx(op, stream, b.data()) != size) b.clear();
  return b;
}

// The process side of OpStream, with the same rule that a short read yields an empty vector.
Bytes ProcessStream(int16_t n, const char* stream) {
  const int32_t size = GetProcessCustomDataSizeEx(n, stream);
  Bytes b(size_t(std::max(size, 0)));
  if (!b.empty() && GetProcessCustomDataEx(n, stream, b.data()) != size) b.clear();
  return b;
}

bool OpInfoCopy(int16_t op, trOpInfo* info) {
  OpRecord r;
  if (!GetOpRecord(op, r)) return false;
  *info = r.info;
  return true;
}

// The field name travels as a pointer packed into the integer argument, so a callback gets the
// caller's own string and not a copy.
void InvokeFieldEvent(const std::string& name, int32_t event, int16_t n, const char* field) {
  CustomOpEventCallbacks::Invoke(name.c_str(), event, n,
                                 int64_t(reinterpret_cast<intptr_t>(field)), nullptr);
}

// ---- 5-axis drill fields --------------------------------------------------------------------
enum class DrillField { kCycle, kDwell, kPeckDepth, kPeckClear, kPeckRetract, kTapPercent };
// Where one drill parameter lives in a standard operation record: mill and lathe are byte offsets
// into trOpInfo. size is 4 for an int32 and 8 for a double and selects the type in every read and
// write; neutral is the answer when no source has the value.
struct DrillFieldInfo {
  const char* name;
  int32_t size;
  int32_t mill;
  int32_t lathe;
  double neutral;
};
// The rows must stay in the order of DrillField, since Info indexes them by the enum value. The
// names must match the field names in the description of the 5-axis stream.
constexpr DrillFieldInfo kDrillFields[] = {
    {"CycleType", 4, 3109, 437, 0},   {"Dwell", 8, 3113, 441, 0},
    {"PeckDepth", 8, 3121, 449, 0},   {"PeckClear", 8, 3137, 457, 0},
    {"PeckRetract", 8, 3145, 465, 0}, {"TapPercent", 8, 3153, 473, 100},
};
const DrillFieldInfo& Info(DrillField f) { return kDrillFields[int(f)]; }

// With machine type 0 a drill is kind 0, and its cycle must not be a special one; with other
// machine types it is kind 3 and the cycle is not looked at.
bool IsStdDrill(const trOpInfo& info) {
  if (info.machineType() == 0)
    return info.kind() == 0 && !IsSpecialDrillCycle(info.get(OpInfoDrill::kCycle));
  return info.kind() == 3;
}

// The custom name alone is not enough: the record must also have machine type 0 and kind 4.
// IsStdDrill wants kind 0 for that machine type, so no record passes both tests.
bool Is5Axis(const trOpInfo& info) {
  return info.machineType() == 0 && info.kind() == 4 && info.customName() == k5AxisTypeName;
}

int32_t InfoOffset(const trOpInfo& info, const DrillFieldInfo& f) {
  return info.machineType() == 0 ? f.mill : f.lathe;
}

// The stream's field when it is described with its size and lies inside the stream.
bool StreamValue(const Bytes& stream, const DrillFieldInfo& f, void* out) {
  CustomDataField d;
  if (stream.empty() || !CustomDataDescriptors::FindField(k5AxisDrillStream, f.name, &d) ||
      d.length != f.size || !Inside(d, stream.size()))
    return false;
  std::memcpy(out, stream.data() + d.offset, size_t(f.size));
  return true;
}

// The stream comes first for a 5-axis record, then the fields of a standard drill, then the
// neutral value. A 5-axis record without a usable stream goes straight to neutral, because it is
// never a standard drill: its tap percent reads 100 and its dwell 0.
double DrillGet(const trOpInfo* info, const Bytes& stream, DrillField which) {
  const DrillFieldInfo& f = Info(which);
  if (!info) return f.neutral;
  if (Is5Axis(*info)) {
    if (f.size == 4) {
      int32_t v;
      if (StreamValue(stream, f, &v)) return v;
    } else {
      double v;
      if (StreamValue(stream, f, &v)) return v;
    }
  }
  // The offset depends on the machine type: Dwell is read at 3113 for type 0 and at 441 for the
  // others.
  if (IsStdDrill(*info)) {
    const int32_t at = InfoOffset(*info, f);
    return f.size == 4 ? double(info->get(OpInfoField<int32_t>{at}))
                       : info->get(OpInfoField<double>{at});
  }
  return f.neutral;
}

double OpDrillGet(int16_t op, DrillField which) {
  trOpInfo info;
  if (!OpInfoCopy(op, &info)) return Info(which).neutral;
  return DrillGet(&info, OpStream(op, k5AxisDrillStream), which);
}

// The record bytes are copied into a local trOpInfo before its accessors are used. An absent
// process gives the neutral value, just as an unreadable operation does in OpDrillGet.
double ProcDrillGet(int16_t n, DrillField which) {
  const uint8_t* p = ProcessInfoBytes(n);
  if (!p) return Info(which).neutral;
  trOpInfo info;
  std::memcpy(&info, p, sizeof info);
  return DrillGet(&info, ProcessStream(n, k5AxisDrillStream), which);
}

// Decides where a setter writes. It tests the description and the size but not the position, which
// WriteInto checks when the value is stored.
bool StreamDescribed(const Bytes& stream, const DrillFieldInfo& f) {
  CustomDataField d;
  return !stream.empty() && CustomDataDescriptors::FindField(k5AxisDrillStream, f.name, &d) &&
         d.length == f.size;
}

// Writes to the 5-axis stream when it describes the field, otherwise to the record of a standard
// drill; any other operation is left as it is. There is no result to tell these cases apart.
void OpDrillSet(int16_t op, DrillField which, double v) {
  const DrillFieldInfo& f = Info(which);
  trOpInfo info;
  if (!OpInfoCopy(op, &info)) return;
  const double current = OpDrillGet(op, which);
  // An unchanged value ends here, before the operation is prepared for writing or reported as
  // changed. Integers are compared after truncation, reals within xAccuracy.
  if (f.size == 4 ? int32_t(current) == int32_t(v) : std::fabs(current - v) <= xAccuracy) return;
  const Bytes stream = OpStream(op, k5AxisDrillStream);
  if (StreamDescribed(stream, f)) {
    const int32_t i = int32_t(v);
    SetOpCustomStreamDataField(op, k5AxisDrillStream, f.name,
                               f.size == 4 ? static_cast<const void*>(&i) : &v);
    return;
  }
  if (!IsStdDrill(info)) return;
  // PrepareOpForWrite returns the index of the slot to write, so the address is taken from its
  // result and not from an index found earlier.
  uint8_t* w = OpSlotBytes(PrepareOpForWrite(op));
  if (!w) return;
  // In an operation slot the trOpInfo part follows a head of kOpHeadSize bytes, which the offsets
  // in kDrillFields do not include.
  const int32_t at = kOpHeadSize + InfoOffset(info, f);
  if (f.size == 4)
    WriteLE<int32_t>(w + at, int32_t(v));
  else
    WriteLE<double>(w + at, v);
  ReportOpChanged(op);
}

// Follows the same choice of target as OpDrillSet, but writes straight into the process bytes and
// reports no change itself. False means that nothing was written.
bool ProcDrillSet(int16_t n, DrillField which, double v) {
  const DrillFieldInfo& f = Info(which);
  uint8_t* p = ProcessInfoBytes(n);
  if (!p) return false;
  // The tap percent is the one parameter compared with its present value first; the others are
  // written even when they are equal.
  if (which == DrillField::kTapPercent && std::fabs(ProcDrillGet(n, which) - v) <= xAccuracy)
    return false;
  const Bytes stream = ProcessStream(n, k5AxisDrillStream);
  if (StreamDescribed(stream, f)) {
    const int32_t i = int32_t(v);
    return SetProcessCustomStreamDataField(n, k5AxisDrillStream, f.name,
                                           f.size == 4 ? static_cast<const void*>(&i) : &v);
  }
  trOpInfo info;
  std::memcpy(&info, p, sizeof info);
  if (!IsStdDrill(info)) return false;
  // The process bytes start with the trOpInfo itself, so no head size is added here.
  if (f.size == 4)
    WriteLE<int32_t>(p + InfoOffset(info, f), int32_t(v));
  else
    WriteLE<double>(p + InfoOffset(info, f), v);
  return true;
}

}  // namespace

// ---- Custom names -------------------------------------------------------------------------------------

int32_t HasOpCustomName(int16_t op) { return op >= 1 && !GetOpCustomName(op).empty() ? 1 : 0; }

std::string GetOpCustomName(int16_t op) {
  trOpInfo info;
  return OpInfoCopy(op, &info) ? info.customName() : std::string();
}

namespace {
// Works on a copy of the info bytes and puts it back whole. The flag is looked up with the name as
// stored, because setCustomName may have shortened it. A null name is stored as an empty one and
// clears the flag.
void SetNameOf(uint8_t* infoBytes, const char* name) {
  trOpInfo info;
  std::memcpy(&info, infoBytes, sizeof info);
  info.setCustomName(name ? name : "");
  const std::string stored = info.customName();
  info.setRegisteredFlag(!stored.empty() && IsCustomOpTypeRegistered(stored.c_str()) ? 1 : 0);
  std::memcpy(infoBytes, &info, sizeof info);
}
}  // namespace

void SetOpCustomName(int16_t op, const char* name) {
  if (GetOpStoredStatus(op) == 0) return;
  if (uint8_t* p = OpSlotBytes(GetOpDataIndex(op))) SetNameOf(p + kOpHeadSize, name);
}

std::string GetProcessCustomName(int16_t n) {
  const uint8_t* p = ProcessInfoBytes(n);
  if (!p) return {};
  trOpInfo info;
  std::memcpy(&info, p, sizeof info);
  return info.customName();
}

void SetProcessCustomName(int16_t n, const char* name) {
  if (uint8_t* p = ProcessInfoBytes(n)) SetNameOf(p, name);
}

// ---- Custom data block fields ---------------------------------------------------------------------

bool GetOpCustomDataField(int16_t op, const char* field, void* dst) {
  return ReadFrom(GetOpCustomName(op), field, OpBlock(op), dst);
}

bool GetOpCustomDataFieldSize(int16_t op, const char* field, int32_t* size, int32_t* offset,
                              int32_t* flag) {
  if (GetOpCustomDataSize(op) <= 0) return false;
  return FieldInfo(GetOpCustomName(op), field, size, offset, flag);
}

bool GetProcessCustomDataFieldSize(int16_t n, const char* field, int32_t* size, int32_t* offset,
                                   int32_t* flag) {
  return FieldInfo(GetProcessCustomName(n), field, size, offset, flag);
}

bool GetProcessCustomDataField(int16_t n, const char* field, void* dst) {
  return ReadFrom(GetProcessCustomName(n), field, ProcessBlock(n), dst);
}

// Since 0 also stands for a missing or unsuitable field, a caller cannot tell it from a stored 0.
int32_t GetProcessCustomInt(int16_t n, const char* field) {
  CustomDataField f;
  const Bytes block = ProcessBlock(n);
  if (!CustomDataDescriptors::FindField(GetProcessCustomName(n).c_str(), field, &f) ||
      f.type != 4 || f.length != 4 || !Inside(f, block.size()))
    return 0;
  int32_t v;
  std::memcpy(&v, block.data() + f.offset, 4);
  return v;
}

// Unlike GetProcessCustomInt this does not check the field's type, just that it is four bytes
// long. Any nonzero value counts as true.
bool GetOpCustomBool(int16_t op, const char* field, bool deflt) {
  CustomDataField f;
  const Bytes block = OpBlock(op);
  if (!CustomDataDescriptors::FindField(GetOpCustomName(op).c_str(), field, &f) || f.length != 4 ||
      !Inside(f, block.size()))
    return deflt;
  int32_t v;
  std::memcpy(&v, block.data() + f.offset, 4);
  return v != 0;
}

// Both outputs are filled after the last test, so they keep their old contents when the answer is
// false. FieldCount returns 0 on success.
bool GetOpCustomDataWithDesc(int16_t op, std::string* description, std::string* block) {
  const std::string name = GetOpCustomName(op);
  if (name.empty() || !CustomOpEventCallbacks::Get(name.c_str(), 2)) return false;
  int32_t count = 0;
  if (CustomDataDescriptors::FieldCount(name.c_str(), &count) != 0) return false;
  const Bytes b = OpBlock(op);
  if (b.empty()) return false;
  if (description) *description = name;
  if (block) block->assign(b.begin(), b.end());
  return true;
}

// Event 17 is raised before the field is looked up and event 18 after the new bytes are in place.
// A field that is not described therefore raises 17 without 18.
bool SetOpCustomDataField(int16_t op, const char* field, const void* source) {
  Handle h = GetOpCustomDataHandle(op);
  if (!h || !*h || GetHandleSize(h) <= 0) return false;
  const std::string name = GetOpCustomName(op);
  InvokeFieldEvent(name, 17, op, field);
  h = GetOpCustomDataHandle(op);  // a callback may have moved it
  if (!h || !*h) return false;
  Bytes block(size_t(GetHandleSize(h)));
  std::memcpy(block.data(), *h, block.size());
  if (!WriteInto(name, field, block, source)) return false;
  // The block keeps its size, so the bytes go back through the same handle without resizing it.
  // Event 18 then finds the new value in the handle.
  std::memcpy(*h, block.data(), block.size());
  InvokeFieldEvent(name, 18, op, field);
  return MarkOpCustomDataChanged(op);
}

bool SetProcessCustomDataField(int16_t n, const char* field, const void* source) {
  Bytes block = ProcessBlock(n);
  if (block.empty()) return false;
  const std::string name = GetProcessCustomName(n);
  InvokeFieldEvent(name, 19, n, field);
  // The block is read again because the callback for event 19 may have changed it; writing from
  // the earlier copy would undo that change.
  block = ProcessBlock(n);
  if (!WriteInto(name, field, block, source)) return false;
  // Event 20 comes before the store, so a callback that reads the process still finds the old
  // bytes, unlike event 18 for operations.
  InvokeFieldEvent(name, 20, n, field);
  SetProcessCustomData(n, int32_t(block.size()), block.data());
  return true;
}

// ---- Named stream fields ------------------------------------------------------------------------------

bool GetCustomStreamDataFieldSize(const char* stream, const char* field, int32_t* size,
                                  int32_t* offset, int32_t* flag) {
  return FieldInfo(stream ? stream : "", field, size, offset, flag);
}

int32_t GetOpCustomStreamDataField(int16_t op, const char* stream, const char* field, void* dst) {
  const Bytes b = OpStream(op, stream);
  if (b.empty()) return 0;
  return ReadFrom(stream, field, b, dst) ? 1 : 0;
}

int32_t GetProcessCustomStreamDataField(int16_t n, const char* stream, const char* field,
                                        void* dst) {
  const Bytes b = ProcessStream(n, stream);
  if (b.empty()) return 0;
  return ReadFrom(stream, field, b, dst) ? 1 : 0;
}

namespace {
// Reads the whole stream, writes the field into it and stores it back; false when the stream
// is empty or the field is not described inside it.
template <class Read, class Store>
bool SetStreamField(const char* stream, const char* field, const void* source, Read read,
                    Store store) {
  // The read and store callables are all that differs between operations and processes. Nothing is
  // stored unless the field was written into the copy.
  Bytes b = read(stream);
  if (b.empty() || !WriteInto(stream, field, b, source)) return false;
  store(stream, b);
  return true;
}
}  // namespace

bool SetOpCustomStreamDataField(int16_t op, const char* stream, const char* field,
                                const void* source) {
  return SetStreamField(
      stream, field, source, [op](const char* s) { return OpStream(op, s); },
      [op](const char* s, const Bytes& b) { SetOpCustomDataEx(op, s, int32_t(b.size()), b.data()); });
}

bool SetProcessCustomStreamDataField(int16_t n, const char* stream, const char* field,
                                     const void* source) {
  return SetStreamField(
      stream, field, source, [n](const char* s) { return ProcessStream(n, s); },
      [n](const char* s, const Bytes& b) {
        SetProcessCustomDataEx(n, s, int32_t(b.size()), b.data());
      });
}

// ---- 5-axis drill parameters ---------------------------------------------------------------------------

bool IsOp5Axis(int16_t op) {
  trOpInfo info;
  return OpInfoCopy(op, &info) && Is5Axis(info);
}

bool IsProc5Axis(int16_t n) {
  const uint8_t* p = ProcessInfoBytes(n);
  if (!p) return false;
  trOpInfo info;
  std::memcpy(&info, p, sizeof info);
  return Is5Axis(info);
}

// The cycle type passes through the shared getter as a double, which holds every int32 exactly, so
// the cast back loses nothing.
int32_t GetOp5AxisCycleType(int16_t op) { return int32_t(OpDrillGet(op, DrillField::kCycle)); }
double GetOp5AxisDwell(int16_t op) { return OpDrillGet(op, DrillField::kDwell); }
double GetOp5AxisPeckDepth(int16_t op) { return OpDrillGet(op, DrillField::kPeckDepth); }
double GetOp5AxisPeckClear(int16_t op) { return OpDrillGet(op, DrillField::kPeckClear); }
double GetOp5AxisPeckRetract(int16_t op) { return OpDrillGet(op, DrillField::kPeckRetract); }
double GetOp5AxisTapPercent(int16_t op) { return OpDrillGet(op, DrillField::kTapPercent); }
int32_t GetProc5AxisCycleType(int16_t n) { return int32_t(ProcDrillGet(n, DrillField::kCycle)); }
double GetProc5AxisDwell(int16_t n) { return ProcDrillGet(n, DrillField::kDwell); }
double GetProc5AxisPeckDepth(int16_t n) { return ProcDrillGet(n, DrillField::kPeckDepth); }
double GetProc5AxisPeckClear(int16_t n) { return ProcDrillGet(n, DrillField::kPeckClear); }
double GetProc5AxisPeckRetract(int16_t n) { return ProcDrillGet(n, DrillField::kPeckRetract); }
double GetProc5AxisTapPercent(int16_t n) { return ProcDrillGet(n, DrillField::kTapPercent); }

void SetOp5AxisCycleType(int16_t op, int32_t v) { OpDrillSet(op, DrillField::kCycle, v); }
void SetOp5AxisDwell(int16_t op, double v) { OpDrillSet(op, DrillField::kDwell, v); }
void SetOp5AxisPeckDepth(int16_t op, double v) { OpDrillSet(op, DrillField::kPeckDepth, v); }
void SetOp5AxisPeckClear(int16_t op, double v) { OpDrillSet(op, DrillField::kPeckClear, v); }
void SetOp5AxisPeckRetract(int16_t op, double v) { OpDrillSet(op, DrillField::kPeckRetract, v); }
void SetOp5AxisTapPercent(int16_t op, double v) { OpDrillSet(op, DrillField::kTapPercent, v); }
bool SetProc5AxisCycleType(int16_t n, int32_t v) { return ProcDrillSet(n, DrillField::kCycle, v); }
bool SetProc5AxisDwell(int16_t n, double v) { return ProcDrillSet(n, DrillField::kDwell, v); }
bool SetProc5AxisPeckDepth(int16_t n, double v) { return ProcDrillSet(n, DrillField::kPeckDepth, v); }
bool SetProc5AxisPeckClear(int16_t n, double v) { return ProcDrillSet(n, DrillField::kPeckClear, v); }
bool SetProc5AxisPeckRetract(int16_t n, double v) {
  return ProcDrillSet(n, DrillField::kPeckRetract, v);
}
bool SetProc5AxisTapPercent(int16_t n, double v) {
  return ProcDrillSet(n, DrillField::kTapPercent, v);
}

namespace {
// Ties a numeric query code to a field name in the 5-axis drill stream. Reals and integers have
// separate tables, so asking for code 11 through the real getter returns -3.
struct InfoCode {
  int32_t code;
  const char* field;
};
constexpr InfoCode kDCodes[] = {{21, "PeckDepth"},     {22, "PeckRetract"},      {23, "PeckClear"},
                                {31, "TapPercent"},    {32, "Dwell"},            {42, "PointDistance"},
                                {43, "PointDepth"},    {63, "SpotDiameter"},     {72, "AdjuststartValue"},
                                {82, "AdjustEndValue"}};
constexpr InfoCode kICodes[] = {{1, "Version"},        {11, "CycleType"},        {41, "ProjectPoints"},
                                {51, "HoleFrDepth"},   {61, "FullDiaDepth"},     {62, "DepthType"},
                                {71, "AdjustStartUsed"}, {81, "AdjustEndUsed"}};

// T sets the length the description must give, eight bytes for double and four for int32_t. The
// kind of operation is tested before the code, so an unknown code on another operation returns -1
// and not -3.
template <class T, size_t N>
int32_t DrillInfo(int16_t op, int32_t code, T* out, const InfoCode (&codes)[N]) {
  if (!IsOp5Axis(op)) return -1;
  const char* field = nullptr;
  for (const InfoCode& c : codes)
    if (c.code == code) field = c.field;
  if (!field) return -3;
  const Bytes stream = OpStream(op, k5AxisDrillStream);
  CustomDataField d;
  if (stream.empty() || !CustomDataDescriptors::FindField(k5AxisDrillStream, field, &d) ||
      d.length != int32_t(sizeof(T)) || !Inside(d, stream.size()))
    return -2;
  // A null out is allowed and turns the call into a test of whether the value is available.
  if (out) std::memcpy(out, stream.data() + d.offset, sizeof(T));
  return 0;
}
}  // namespace

int32_t GetOp5AxisDrillInfoD(int16_t op, int32_t code, double* out) {
  return DrillInfo(op, code, out, kDCodes);
}
int32_t GetOp5AxisDrillInfoI(int16_t op, int32_t code, int32_t* out) {
  return DrillInfo(op, code, out, kICodes);
}
