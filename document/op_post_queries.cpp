#include "document/op_post_queries.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "document/custom_fields.h"
#include "document/op_info.h"
#include "document/operations.h"
#include "platform/types.h"
#include "services/alerts.h"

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
  if (!drill) return false;
  const int32_t c = GetOpDrillCycleType(op);
  return c != 12 && c != 13 && c != 15;
}

bool IsFiveAxisDrillOp(int16_t op) {
  trOpInfo info;
  return ActiveOpInfo(op, info) && info.customName() == "ZA-5RORI-DRILL";
}

bool GetOpCustomParam(int16_t, const char*, int32_t*) { return false; }
bool GetOpCustomParam(int16_t, const char*, double*) { return false; }
bool IsCutOff(int16_t op) {
  trOpInfo info;
  if (!ActiveOpInfo(op, info) || info.machineType() != 1) return false;
  const bool flag = info.get(OpInfoLathe::kCutOff) != 0;
  if (flag && info.kind() == 0) return true;
  std::string name = info.customName();
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (flag && name == "marsk_groove_7475") return true;
  int32_t value = 0;
  return GetOpCustomParam(op, "IsCutOff", &value) && value != 0;
}
bool OpUsesLatheCycle(int16_t) { return false; }
