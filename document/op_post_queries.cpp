/*
 * Answers questions about one operation for the posting run by filling a local info record and,
 * for some answers, reading a named field of its custom data block. ActiveOpInfo gates the record
 * reads, so an operation number not in use yields zero or false. Custom fields are found through
 * the descriptor looked up by the operation's custom name, which gives their type, offset and
 * length within the block.
 */
#include "document/op_post_queries.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "document/custom_fields.h"
#include "document/op_info.h"
#include "document/op_persist.h"
#include "document/operations.h"
#include "platform/types.h"
#include "services/alerts.h"
#include "services/custom_op_registries.h"

bool ActiveOpInfo(int16_t op, trOpInfo& info) {
  info = trOpInfo{};
  if (op <= 0 || GetOpStatus(op) == 0) return false;
  GetOpInfo(&info, op);
  return true;
}

int32_t GetOpIDOD(int16_t op) {
  if (GetOpStoredStatus(op) == 0) {
    OK_Alert("GetOpIDOD: Bad op status");
    return 0;
  }
  trOpInfo info;
  if (!ActiveOpInfo(op, info)) return 0;
  return ReadLE<int32_t>(info.bytes + 113);
}

int32_t GetOpDrillCycleType(int16_t op) {
  trOpInfo info;
  if (!ActiveOpInfo(op, info)) return 0;
  if (info.machineType() == 0) {
    if (info.customName() == "ZA-5RORI-DRILL") {
      int32_t size = 0, offset = 0, flag = 0, v = 0;
      // A missing field, or one that is not four bytes wide, falls through to the record's own
      // cycle, which is read only for kind 0; the size test also matches the field to v.
      if (GetOpCustomDataFieldSize(op, "CycleType", &size, &offset, &flag) && size == 4 &&
          GetOpCustomDataField(op, "CycleType", &v))
        return v;
    }
    if (info.kind() == 0) return info.get(OpInfoDrill::kCycle);
  } else if (info.machineType() == 1 && info.kind() == 3) {
    return ReadLE<int32_t>(info.bytes + 437);
  }
  return 0;
}

bool IsStandardDrillOp(int16_t op) {
  trOpInfo info;
  if (!ActiveOpInfo(op, info)) return false;
  const bool drill = (info.machineType() == 0 && info.kind() == 0) || (info.machineType() == 1 && info.kind() == 3);
  // Other operations must leave here, because GetOpDrillCycleType can give them 0, which would
  // pass the test below. Among drilling operations, cycle 3 answers true and cycle 13 false.
  if (!drill) return false;
  const int32_t c = GetOpDrillCycleType(op);
  return c != 12 && c != 13 && c != 15;
}

bool IsFiveAxisDrillOp(int16_t op) {
  trOpInfo info;
  return ActiveOpInfo(op, info) && info.customName() == "ZA-5RORI-DRILL";
}

namespace {

// The field of the operation's custom data named like name (case aside) with that type and
// length, copied into out; false when the operation has no block, the field is missing, of
// another kind, or not wholly inside the block.
bool ReadCustomParam(int16_t op, const char* name, int32_t wantType, int32_t wantLength, void* out) {
  if (!name || !out || op <= 0 || GetOpStatus(op) == 0) return false;
  const std::string descriptor = GetOpCustomName(op);
  int32_t count = 0;
  if (descriptor.empty() || CustomDataDescriptors::FieldCount(descriptor.c_str(), &count) != 0) return false;
  const auto lower = [](std::string t) {
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return t;
  };
  const std::string wanted = lower(name);
  for (int32_t i = 0; i < count; ++i) {
    std::string field;
    int32_t type = 0, offset = 0, hasLength = 0, length = 0;
    if (CustomDataDescriptors::FieldAt(descriptor.c_str(), i, &field, &type, &offset, &hasLength) != 0) continue;
    if (lower(field) != wanted) continue;
    // The lookup uses the descriptor's own spelling of the name, not the caller's. The first
    // matching field settles the answer; later ones are not tried.
    if (!CustomDataDescriptors::GetFieldInfo(descriptor.c_str(), field.c_str(), &type, &offset, &length)) return false;
    if (type != wantType || length != wantLength || offset < 0) return false;
    const int32_t size = GetOpCustomDataSize(op);
    // The field must end inside the block: with 20 bytes, an eight-byte value at offset 12 ends at
    // 20 and is read, while one at 16 would end at 24 and is refused.
    if (size <= 0 || offset + length > size) return false;
    std::vector<uint8_t> block(static_cast<size_t>(size));
    GetOpCustomData(op, block.data());
    std::memcpy(out, block.data() + offset, size_t(length));
    return true;
  }
  return false;
}

}  // namespace

// Integer parameters are type 4, four bytes; real ones type 8, eight bytes.
bool GetOpCustomParam(int16_t op, const char* name, int32_t* out) { return ReadCustomParam(op, name, 4, 4, out); }
bool GetOpCustomParam(int16_t op, const char* name, double* out) { return ReadCustomParam(op, name, 8, 8, out); }
bool IsCutOff(int16_t op) {
  trOpInfo info;
  if (!ActiveOpInfo(op, info) || info.machineType() != 1) return false;
  const bool flag = info.get(OpInfoLathe::kCutOff) != 0;
  if (flag && info.kind() == 0) return true;
  std::string name = info.customName();
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (flag && name == "marsk_groove_7475") return true;
  int32_t value = 0;
  // The custom field is consulted whether or not the record's flag is set, so a lathe operation of
  // another kind and name can still answer true; without the field the answer is false.
  return GetOpCustomParam(op, "IsCutOff", &value) && value != 0;
}
bool OpUsesLatheCycle(int16_t) { return false; }
