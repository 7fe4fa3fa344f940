#include "document/process_cnt_values.h"

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/processes.h"

namespace {

// A mill contour or pocket process whose tool is a mill tool in use (tool status 2).
bool Applies(int16_t process, int16_t* tool, trOpInfo* info) {
  if (process < 1 || process > kMaxProcesses || GetProcessStatus(process) == 0) return false;
  *tool = GetProcessTool(process);
  *info = ProcessOpInfo(process);
  return *tool > 0 && GetToolStatus(*tool) == 2 && GetToolType(*tool) == 0 && IsContourPocketInfo(*info);
}

}  // namespace

double GetProcessCntValue1(int16_t process) {
  int16_t tool = 0;
  trOpInfo info;
  return Applies(process, &tool, &info) ? GetDiameterStep(tool, info) : 0.0;
}

double GetProcessCntValue2(int16_t process) {
  int16_t tool = 0;
  trOpInfo info;
  return Applies(process, &tool, &info) ? GetRadiusLessStep(tool, info) : -1.0;
}

bool SetProcessCntValue1(int16_t process, double value) {
  int16_t tool = 0;
  trOpInfo info;
  if (!Applies(process, &tool, &info)) return false;
  SetInfoDiameterStep(tool, info, value);
  // The store's answer is whether listeners took the change, not whether it was kept.
  SetProcessOpInfo(process, info);
  return true;
}

bool SetProcessCntValue2(int16_t process, double value) {
  int16_t tool = 0;
  trOpInfo info;
  if (!Applies(process, &tool, &info)) return false;
  SetInfoRadiusLessStep(tool, info, value);
  // The store's answer is whether listeners took the change, not whether it was kept.
  SetProcessOpInfo(process, info);
  return true;
}

namespace PocketToolRelativeValues {

namespace {
bool InUse(int16_t process) {
  return process >= 1 && process <= kMaxProcesses && GetProcessStatus(process) != 0;
}
}  // namespace

double GetA(int16_t process) { return GetProcessCntValue2(process); }

double GetB(int16_t process) { return InUse(process) ? GetProcessCntValue1(process) : -1.0; }

bool SetA(int16_t process, double value) {
  if (!SetProcessCntValue2(process, value)) return false;
  NotifyProcessChanged(process);
  return true;
}

bool SetB(int16_t process, double value) {
  if (!SetProcessCntValue1(process, value)) return false;
  NotifyProcessChanged(process);
  return true;
}

}  // namespace PocketToolRelativeValues
