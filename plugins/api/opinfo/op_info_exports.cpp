// The exported operation-information functions: each is its family's function under the name
// plug-ins call.
#include "plugins/api/opinfo/field_engine.h"
#include "plugins/api/opinfo/op_info_api.h"
#include "plugins/api/qv_plugin.h"

extern "C" {

int32_t qv_GetOpInfoD(int32_t op, int32_t field, double* out) { return opinfo::GetNumberField(op, field, out); }
int32_t qv_SetOpInfoD(int32_t op, int32_t field, const double* in) { return opinfo::SetNumberField(op, field, in); }
int32_t qv_GetOpInfoI(int32_t op, int32_t field, int32_t* out) { return opinfo::GetIntegerField(op, field, out); }
int32_t qv_SetOpInfoI(int32_t op, int32_t field, const int32_t* in) { return opinfo::SetIntegerField(op, field, in); }
int32_t qv_GetOpInfoS(int32_t op, int32_t field, char* out) { return opinfo::GetOpInfoS(op, field, out); }
int32_t qv_SetOpInfoS(int32_t op, int32_t field, const char* text) { return opinfo::SetOpInfoS(op, field, text); }
int32_t qv_GetOpInfoWS(int32_t op, int32_t field, char16_t* out) { return opinfo::GetOpInfoWS(op, field, out); }
int32_t qv_SetOpInfoWS(int32_t op, int32_t field, const char16_t* text) {
  return opinfo::SetOpInfoWS(op, field, text);
}

int32_t qv_GetProcInfoD(int32_t process, int32_t field, double* out) { return opinfo::GetProcInfoD(process, field, out); }
int32_t qv_GetProcInfoI(int32_t process, int32_t field, int32_t* out) { return opinfo::GetProcInfoI(process, field, out); }
int32_t qv_GetProcInfoS(int32_t process, int32_t field, char* out) { return opinfo::GetProcInfoS(process, field, out); }
int32_t qv_GetProcInfoWS(int32_t process, int32_t field, char16_t* out) {
  return opinfo::GetProcInfoWS(process, field, out);
}
int32_t qv_SetProcInfoD(int32_t process, int32_t field, const double* in) { return opinfo::SetProcInfoD(process, field, in); }
int32_t qv_SetProcInfoI(int32_t process, int32_t field, const int32_t* in) {
  return opinfo::SetProcInfoI(process, field, in);
}
int32_t qv_SetProcInfoS(int32_t process, int32_t field, const char* text) {
  return opinfo::SetProcInfoS(process, field, text);
}
int32_t qv_SetProcInfoWS(int32_t process, int32_t field, const char16_t* text) {
  return opinfo::SetProcInfoWS(process, field, text);
}

int32_t qv_GetOpProcInfoD(int32_t op, int32_t source, int32_t field, double* out) {
  return opinfo::GetOpProcInfoD(op, source, field, out);
}
int32_t qv_GetOpProcInfoI(int32_t op, int32_t source, int32_t field, int32_t* out) {
  return opinfo::GetOpProcInfoI(op, source, field, out);
}
int32_t qv_GetOpProcInfoS(int32_t op, int32_t source, int32_t field, char* out) {
  return opinfo::GetOpProcInfoS(op, source, field, out);
}
int32_t qv_GetOpProcInfoWS(int32_t op, int32_t source, int32_t field, char16_t* out) {
  return opinfo::GetOpProcInfoWS(op, source, field, out);
}
int32_t qv_SetOpProcInfoD(int32_t op, int32_t source, int32_t field, const double* in) {
  return opinfo::SetOpProcInfoD(op, source, field, in);
}
int32_t qv_SetOpProcInfoI(int32_t op, int32_t source, int32_t field, const int32_t* in) {
  return opinfo::SetOpProcInfoI(op, source, field, in);
}
int32_t qv_SetOpProcInfoS(int32_t op, int32_t source, int32_t field, const char* text) {
  return opinfo::SetOpProcInfoS(op, source, field, text);
}
int32_t qv_SetOpProcInfoWS(int32_t op, int32_t source, int32_t field, const char16_t* text) {
  return opinfo::SetOpProcInfoWS(op, source, field, text);
}

int32_t qv_GetOp5AxisDrillInfoD(int32_t op, int32_t field, double* out) {
  return opinfo::GetOp5AxisDrillInfoD(op, field, out);
}
int32_t qv_GetOp5AxisDrillInfoI(int32_t op, int32_t field, int32_t* out) {
  return opinfo::GetOp5AxisDrillInfoI(op, field, out);
}

}  // extern "C"
