#include "plugins/api/api_five_axis.h"

#include "pathdata/steppers/five_axis_info.h"

namespace {
// The host's room for the outputs a form does not ask for: the engine may fill all three.
int32_t gScratchInt = 0;
double gScratchDouble = 0;
char gScratchText[1024] = {};

// Numbers outside the ranges are refused as numbers not in use, before they are narrowed.
int16_t OpNumber(int32_t op) { return op >= 1 && op <= 16000 ? int16_t(op) : int16_t(0); }
int16_t ProcNumber(int32_t process) { return process >= 1 && process <= 99 ? int16_t(process) : int16_t(0); }
}  // namespace

int32_t qv_Get5AxisApiVersion(void) { return 102; }

int32_t qv_Get5AxisOpInfoI(int32_t op, int32_t field, int32_t* out) {
  return Get5AxisOpInfo(OpNumber(op), field, out, &gScratchDouble, gScratchText);
}
int32_t qv_Get5AxisOpInfoD(int32_t op, int32_t field, double* out) {
  return Get5AxisOpInfo(OpNumber(op), field, &gScratchInt, out, gScratchText);
}
int32_t qv_Get5AxisOpInfoS(int32_t op, int32_t field, char* out) {
  return Get5AxisOpInfo(OpNumber(op), field, &gScratchInt, &gScratchDouble, out);
}
int32_t qv_Get5AxisProcInfoI(int32_t process, int32_t field, int32_t* out) {
  return Get5AxisProcInfo(ProcNumber(process), field, out, &gScratchDouble, gScratchText);
}
int32_t qv_Get5AxisProcInfoD(int32_t process, int32_t field, double* out) {
  return Get5AxisProcInfo(ProcNumber(process), field, &gScratchInt, out, gScratchText);
}
int32_t qv_Get5AxisProcInfoS(int32_t process, int32_t field, char* out) {
  return Get5AxisProcInfo(ProcNumber(process), field, &gScratchInt, &gScratchDouble, out);
}
int32_t qv_Get5AxisSessionInfoI(int32_t field, int32_t* out) {
  return Get5AxisGlobalInfo(field, out, &gScratchDouble, gScratchText);
}

int32_t qv_Set5AxisOpInfoI(int32_t op, int32_t field, int32_t value) {
  return Set5AxisOpInfo(OpNumber(op), field, value, nullptr, nullptr);
}
int32_t qv_Set5AxisOpInfoD(int32_t op, int32_t field, double* value) {
  return Set5AxisOpInfo(OpNumber(op), field, 0, value, nullptr);
}
int32_t qv_Set5AxisOpInfoS(int32_t op, int32_t field, char* text) {
  return Set5AxisOpInfo(OpNumber(op), field, 0, nullptr, text);
}
int32_t qv_Set5AxisProcInfoI(int32_t process, int32_t field, int32_t value) {
  return Set5AxisProcInfo(ProcNumber(process), field, value, nullptr, nullptr);
}
int32_t qv_Set5AxisProcInfoD(int32_t process, int32_t field, double* value) {
  return Set5AxisProcInfo(ProcNumber(process), field, 0, value, nullptr);
}
int32_t qv_Set5AxisProcInfoS(int32_t process, int32_t field, char* text) {
  return Set5AxisProcInfo(ProcNumber(process), field, 0, nullptr, text);
}
