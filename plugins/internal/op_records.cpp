// The whole operation and process records, the lock record, the process reference, the match id
// and the part version of an operation, through the internal interface.
#include "plugins/internal/qvi.h"

#include <cstddef>
#include <cstring>

#include "document/op_info.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "document/processes.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/internal/qvi_framing.h"

namespace {

constexpr int32_t kOpLockDataSize = 181;
constexpr int32_t kMatchIdSize = 36;

static_assert(sizeof(trOpInfo) == kOpInfoSize);
static_assert(sizeof(QviOpLockData) == kOpLockDataSize);
static_assert(offsetof(QviOpLockData, reserved24) == 24 && offsetof(QviOpLockData, cs) == 25 &&
              offsetof(QviOpLockData, value99) == 29 && offsetof(QviOpLockData, value18) == 37 &&
              offsetof(QviOpLockData, value101) == 41 && offsetof(QviOpLockData, tlOffset) == 45 &&
              offsetof(QviOpLockData, value98) == 49 && offsetof(QviOpLockData, value100) == 57 &&
              offsetof(QviOpLockData, value12) == 61 && offsetof(QviOpLockData, value13) == 69 &&
              offsetof(QviOpLockData, value24) == 77 && offsetof(QviOpLockData, value40) == 85 &&
              offsetof(QviOpLockData, value260) == 89 && offsetof(QviOpLockData, value19) == 93 &&
              offsetof(QviOpLockData, value20) == 101 && offsetof(QviOpLockData, value99b) == 109 &&
              offsetof(QviOpLockData, value45) == 117 && offsetof(QviOpLockData, value261) == 125 &&
              offsetof(QviOpLockData, value262) == 129 && offsetof(QviOpLockData, value46) == 133 &&
              offsetof(QviOpLockData, value44) == 141 && offsetof(QviOpLockData, value72) == 145 &&
              offsetof(QviOpLockData, value30) == 149 && offsetof(QviOpLockData, value31) == 153 &&
              offsetof(QviOpLockData, reserved161) == 161 && offsetof(QviOpLockData, value340) == 169 &&
              offsetof(QviOpLockData, value339) == 173 && offsetof(QviOpLockData, reserved177) == 177);
static_assert(sizeof(QviOpMatchID) == kMatchIdSize);
static_assert(offsetof(QviOpMatchID, processItem) == 2 && offsetof(QviOpMatchID, refKind) == 4 &&
              offsetof(QviOpMatchID, refGeoIndex) == 8 && offsetof(QviOpMatchID, refGeoType) == 12 &&
              offsetof(QviOpMatchID, refSlice1) == 16 && offsetof(QviOpMatchID, refSlice2) == 20 &&
              offsetof(QviOpMatchID, refRest) == 24 && offsetof(QviOpMatchID, sourceIndex) == 32);

// Operation field codes of the lock mask and of the machine type.
constexpr int32_t kLockMaskCode = 8;
constexpr int32_t kMachineTypeCode = 9;

// One value of a lockable field: where it sits in the record and the field code behind it.
struct LockValue {
  int32_t offset = 0;  // 0: none (the second value of a one-value field)
  bool real = false;
  int32_t code = 0;
};
struct LockField {
  int32_t k;
  LockValue first;
  LockValue second;
  int32_t bit;
};

// The lockable fields in record order; the two-value fields read and write their second code
// only after the first succeeded.
constexpr LockField kLockFields[] = {
    {0, {25, false, 6}, {}, 0},
    {1, {29, true, 99}, {}, 1},
    {2, {37, false, 18}, {}, 2},
    {3, {41, false, 101}, {}, 3},
    {4, {45, false, 17}, {}, 4},
    {5, {49, true, 98}, {}, 5},
    {6, {57, false, 100}, {}, 6},
    {7, {61, true, 12}, {}, 7},
    {8, {69, true, 13}, {}, 8},
    {9, {77, true, 24}, {}, 9},
    {10, {85, false, 40}, {}, 10},
    {11, {89, false, 260}, {}, 11},
    {12, {93, true, 19}, {}, 12},
    {13, {101, true, 20}, {}, 13},
    {14, {109, true, 99}, {}, 14},
    {15, {117, true, 45}, {}, 15},
    {16, {125, false, 261}, {129, false, 262}, 16},
    {17, {133, true, 46}, {}, 19},
    {18, {141, false, 44}, {}, 20},
    {19, {145, false, 72}, {}, 22},
    {20, {149, false, 30}, {153, true, 31}, 24},
    {22, {169, false, 340}, {}, 27},
    {23, {173, false, 339}, {}, 28},
};
// The field whose stored form its own lock bit decides.
constexpr size_t kToolLengthOffsetField = 4;
static_assert(kLockFields[kToolLengthOffsetField].first.code == 17 && kLockFields[kToolLengthOffsetField].bit == 4);

bool ReadValue(int32_t op, const LockValue& v, uint8_t* record) {
  if (v.real) {
    double d[3] = {0, 0, 0};  // a field may answer up to three values; the first is locked
    if (qv_GetOpInfoD(op, v.code, d) != 0) return false;
    std::memcpy(record + v.offset, &d[0], sizeof d[0]);
  } else {
    int32_t i = 0;
    if (qv_GetOpInfoI(op, v.code, &i) != 0) return false;
    std::memcpy(record + v.offset, &i, sizeof i);
  }
  return true;
}

bool WriteValue(int32_t op, const LockValue& v, const uint8_t* record) {
  if (v.real) {
    // The values after the first are kept as they are.
    double d[3] = {0, 0, 0};
    qv_GetOpInfoD(op, v.code, d);
    std::memcpy(&d[0], record + v.offset, sizeof d[0]);
    return qv_SetOpInfoD(op, v.code, d) == 0;
  }
  int32_t i = 0;
  std::memcpy(&i, record + v.offset, sizeof i);
  return qv_SetOpInfoI(op, v.code, &i) == 0;
}

bool OpExists(int32_t op) { return qvi::IsOperationNumber(op) && GetOpStoredStatus(qvi::Narrow(op)) != 0; }

int32_t StoreRef(int32_t op, const CProcGeoID& ref) {
  if (!OpExists(op)) return qvi::kRefused;
  return qvi::AtBoundary(qvi::kRefused, [&] {
    SetOpProcessRef(qvi::Narrow(op), ref);  // skips an unchanged reference
    return qvi::kOk;
  });
}

CProcGeoID NoneRef() {
  CProcGeoID r;
  r.kind = 0;
  r.geo = GeoRef{-1, 11};
  r.profile_index = -1;
  r.profile_value = -1;
  return r;
}

}  // namespace

extern "C" {

int32_t qvi_GetTrOpInfoSize(void) { return kOpInfoSize; }
int32_t qvi_GetOpLockDataSize(void) { return kOpLockDataSize; }

// ---- Whole records -------------------------------------------------------------------------

int32_t qvi_GetTrOpInfoOp(int32_t op, void* out) {
  if (!out || !qvi::IsOperationNumber(op)) return qvi::kRefused;
  trOpInfo info;
  GetOpInfo(&info, qvi::Narrow(op));
  std::memcpy(out, &info, sizeof info);
  return qvi::kOk;
}

int32_t qvi_GetTrOpInfoProc(int32_t process, void* out) {
  if (!out || !qvi::IsProcessNumber(process)) return qvi::kRefused;
  trOpInfo info;
  GetProcessOpInfo(&info, qvi::Narrow(process));
  std::memcpy(out, &info, sizeof info);
  return qvi::kOk;
}

int32_t qvi_SetTrOpInfoOp(int32_t op, const void* record) {
  // The table stores nothing for a number without an operation: that is told, not hidden.
  if (!record || !OpExists(op)) return qvi::kRefused;
  trOpInfo info;
  std::memcpy(&info, record, sizeof info);
  return qvi::AtBoundary(qvi::kRefused, [&] {
    SetOpInfo(qvi::Narrow(op), info);
    return qvi::kOk;
  });
}

int32_t qvi_SetTrOpInfoProc(int32_t process, const void* record) {
  if (!record || !qvi::IsProcessNumber(process) || GetProcessStatus(qvi::Narrow(process)) == 0)
    return qvi::kRefused;
  trOpInfo info;
  std::memcpy(&info, record, sizeof info);
  return qvi::AtBoundary(qvi::kRefused, [&] {
    // Its answer is the custom type's event answer, not whether the record was stored.
    SetProcessOpInfo(qvi::Narrow(process), info);
    return qvi::kOk;
  });
}

// ---- Locks ---------------------------------------------------------------------------------

int32_t qvi_GetOpLockData(int32_t op, QviOpLockData* out) {
  if (!out || !qvi::IsOperationNumber(op)) return qvi::kRefused;
  return qvi::AtBoundary(qvi::kRefused, [&] {
    int32_t machine = 0;
    if (qv_GetOpInfoI(op, kMachineTypeCode, &machine) != 0 || machine > 1) return qvi::kRefused;
    int32_t mask = 0;
    if (qv_GetOpInfoI(op, kLockMaskCode, &mask) != 0) return qvi::kUndeliverable;
    uint8_t record[kOpLockDataSize] = {};
    for (const LockField& f : kLockFields) {
      if ((uint32_t(mask) & (1u << f.bit)) == 0) continue;
      bool read = ReadValue(op, f.first, record);
      if (read && f.second.offset != 0) read = ReadValue(op, f.second, record);
      record[f.k] = read ? 1 : 0;
    }
    std::memcpy(out, record, sizeof record);
    return qvi::kOk;
  });
}

int32_t qvi_SetOpLockData(int32_t op, const QviOpLockData* in) {
  if (!in || !qvi::IsOperationNumber(op)) return qvi::kRefused;
  uint8_t record[kOpLockDataSize];
  std::memcpy(record, in, sizeof record);
  return qvi::AtBoundary(qvi::kRefused, [&] {
    int32_t mask = 0;
    if (qv_GetOpInfoI(op, kLockMaskCode, &mask) != 0) return qvi::kRefused;
    for (const LockField& f : kLockFields) {
      if (record[f.k] == 0) continue;
      if (!WriteValue(op, f.first, record)) return qvi::kUndeliverable;
      if (f.second.offset != 0 && !WriteValue(op, f.second, record)) return qvi::kUndeliverable;
      mask = int32_t(uint32_t(mask) | (1u << f.bit));
    }
    if (qv_SetOpInfoI(op, kLockMaskCode, &mask) != 0) return int32_t(-3);
    // The tool-length offset number is kept relative to the tool's own number until its lock
    // bit is set, and as given once it is: written before the bit was stored, it would read back
    // shifted by the tool's number. Written again under the stored mask, it is the number given.
    const LockField& offset = kLockFields[kToolLengthOffsetField];
    if (record[offset.k] != 0 && !WriteValue(op, offset.first, record)) return qvi::kUndeliverable;
    return qvi::kOk;
  });
}

// ---- References ----------------------------------------------------------------------------

int32_t qvi_GetOpProcessRef(int32_t op, int32_t* kind, int32_t* geometry, int32_t* slice1,
                            int32_t* slice2) {
  if (!kind || !geometry || !slice1 || !slice2 || !OpExists(op)) return qvi::kRefused;
  const CProcGeoID r = GetOpProcessRef(qvi::Narrow(op));
  *kind = 0;
  *geometry = -1;
  *slice1 = -1;
  *slice2 = -1;
  if (r.kind == 1) {
    *kind = 1;
    *geometry = r.geo.slot * 20 + r.geo.type;
  } else if (r.kind == 2) {
    *kind = 2;
    *slice1 = r.profile_index;
    *slice2 = r.profile_value;
  }
  return qvi::kOk;
}

int32_t qvi_SetOpProcessGeoRef(int32_t op, int32_t geometry) {
  // A negative code names no entity (its type would be negative too).
  if (geometry < 0) return qvi::kRefused;
  CProcGeoID r = NoneRef();
  r.kind = 1;
  r.geo = GeoRef{geometry / 20, geometry % 20};
  return StoreRef(op, r);
}

int32_t qvi_SetOpProcessNullRef(int32_t op) { return StoreRef(op, NoneRef()); }

int32_t qvi_SetOpProcessSliceRef(int32_t op, int32_t slice1, int32_t slice2) {
  CProcGeoID r = NoneRef();
  r.kind = 2;
  r.profile_index = slice1;
  r.profile_value = slice2;
  return StoreRef(op, r);
}

int32_t qvi_GetOpProcMatchID(int32_t op, QviOpMatchID* out, int32_t* size) {
  if (!out || !size || !qvi::IsOperationNumber(op)) return qvi::kRefused;
  if (*size >= kMatchIdSize) {
    const int16_t n = qvi::Narrow(op);
    uint8_t id[kMatchIdSize] = {};
    const int16_t group = GetOpProcessID(n);
    const int16_t item = GetOpProcessItem(n);
    std::memcpy(id, &group, 2);
    std::memcpy(id + 2, &item, 2);
    EncodeProcessRef(GetOpProcessRef(n), id + 4);
    const int32_t source = GetOpProcessMatchID(n);
    std::memcpy(id + 32, &source, 4);
    std::memcpy(out, id, sizeof id);
  }
  *size = kMatchIdSize;
  return qvi::kOk;
}

int32_t qvi_GetOpPVer(int32_t op) {
  if (!OpExists(op)) return qvi::kRefused;
  OpRecord rec;
  if (!GetOpRecord(qvi::Narrow(op), rec)) return qvi::kRefused;
  if (rec.info.machineType() != 0) return qvi::kUndeliverable;
  return int32_t(rec.info.get(OpInfoMill::GeneratorStampField(rec.info)));
}

}  // extern "C"
