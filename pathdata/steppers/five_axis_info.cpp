// Five-axis information queries.
#include "pathdata/steppers/five_axis_info.h"

#include "pathdata/steppers/mach_tree.h"
#include "services/plugin_registries.h"

namespace {

// The callback is looked up anew at each call and nothing is kept, so one registered later is
// found by the next query.
int32_t Ask(int32_t scope, int32_t index, int32_t field, int32_t* i, double* d, char* s) {
  NamedCallbackProc proc = nullptr;
  // The pointer is tested besides the status, so a lookup that reports success but leaves it null
  // gives -2 instead of a call through null.
  if (qv_GetNamedCallback(k5AxisInfoCallbackName, &proc) != 0 || proc == nullptr) return -2;
  // The registry keeps untyped procedures; this name is registered with the query signature.
  return reinterpret_cast<FiveAxisInfoProc>(proc)(scope, index, field, i, d, s);
}

int32_t Tell(int32_t scope, int32_t index, int32_t field, int32_t i, double* d, char* s) {
  NamedCallbackProc proc = nullptr;
  if (qv_GetNamedCallback(k5AxisSetInfoCallbackName, &proc) != 0 || proc == nullptr) return -2;
  return reinterpret_cast<FiveAxisSetInfoProc>(proc)(scope, index, field, i, d, s);
}

}  // namespace

int32_t Get5AxisOpInfo(int16_t op, int32_t field, int32_t* intOut, double* doubleOut, char* stringOut) {
  // Tested before the lookup, so an unused operation gives -1 even with no callback registered.
  // Without a status service GetOpStatus answers 0, and this returns -1 too.
  if (StepSvc::GetOpStatus(op) != 2) return -1;
  return Ask(3, op, field, intOut, doubleOut, stringOut);
}

int32_t Get5AxisProcInfo(int16_t process, int32_t field, int32_t* intOut, double* doubleOut, char* stringOut) {
  if (StepSvc::GetProcessStatus(process) != 2) return -1;
  return Ask(2, process, field, intOut, doubleOut, stringOut);
}

int32_t Get5AxisGlobalInfo(int32_t field, int32_t* intOut, double* doubleOut, char* stringOut) {
  // No status test applies here, so a -1 can only be the callback's own answer.
  return Ask(1, 0, field, intOut, doubleOut, stringOut);
}

int32_t Set5AxisOpInfo(int16_t op, int32_t field, int32_t intValue, double* doubleIn, char* stringIn) {
  if (StepSvc::GetOpStatus(op) != 2) return -1;
  return Tell(3, op, field, intValue, doubleIn, stringIn);
}

int32_t Set5AxisProcInfo(int16_t process, int32_t field, int32_t intValue, double* doubleIn, char* stringIn) {
  // Operation and process numbers are both int16_t, so the compiler cannot catch a mix-up: this
  // status test must stay paired with scope 2.
  if (StepSvc::GetProcessStatus(process) != 2) return -1;
  return Tell(2, process, field, intValue, doubleIn, stringIn);
}
