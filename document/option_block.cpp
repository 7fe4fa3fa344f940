#include "document/op_info.h"
#include "document/processes.h"

namespace {

// The records whose option block means something: mill contours, and mill pockets of the two
// styles that cut with walls (1 and 3).
bool HasOptionBlock(const trOpInfo& info) {
  if (info.machineType() != 0) return false;
  if (info.kind() == 1) return true;
  if (info.kind() != 2) return false;
  const int32_t style = info.get(OpInfoCut::kPocketType);
  return style == 1 || style == 3;
}

bool CurrentRecord(trOpInfo* info) {
  const int16_t p = GetCurrentProcess();
  if (p < 1 || p > kMaxProcesses || GetProcessStatus(p) == 0) return false;
  *info = ProcessOpInfo(p);
  return true;
}

}  // namespace

int16_t GetOptionMode(const trOpInfo& info) {
  return HasOptionBlock(info) ? int16_t(info.get(OpInfoOption::kMode)) : int16_t(0);
}

int16_t GetOptionSubMode(const trOpInfo& info) {
  return HasOptionBlock(info) ? info.get(OpInfoOption::kSubMode) : int16_t(0);
}

int16_t GetOptionMode() {
  trOpInfo info;
  return CurrentRecord(&info) ? GetOptionMode(info) : int16_t(0);
}

int16_t GetOptionSubMode() {
  trOpInfo info;
  return CurrentRecord(&info) ? GetOptionSubMode(info) : int16_t(0);
}
