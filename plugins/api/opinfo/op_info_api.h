#pragma once
// The text, process and five-axis drill families of the operation-information functions, as the
// exports in op_info_exports.cpp call them. Wide texts are UTF-16; 8-bit texts are code page 0.
#include <cstdint>

namespace opinfo {

// ---- Texts of an operation (comment, utility texts, named texts) ----
int32_t GetOpInfoS(int32_t op, int32_t field, char* out);
int32_t SetOpInfoS(int32_t op, int32_t field, const char* text);
int32_t GetOpInfoWS(int32_t op, int32_t field, char16_t* out);
int32_t SetOpInfoWS(int32_t op, int32_t field, const char16_t* text);

// ---- Processes of the process list, in the process numbering ----
int32_t GetProcInfoD(int32_t process, int32_t field, double* out);
int32_t GetProcInfoI(int32_t process, int32_t field, int32_t* out);
int32_t GetProcInfoS(int32_t process, int32_t field, char* out);
int32_t GetProcInfoWS(int32_t process, int32_t field, char16_t* out);
int32_t SetProcInfoD(int32_t process, int32_t field, const double* in);
int32_t SetProcInfoI(int32_t process, int32_t field, const int32_t* in);
int32_t SetProcInfoS(int32_t process, int32_t field, const char* text);
int32_t SetProcInfoWS(int32_t process, int32_t field, const char16_t* text);

// ---- An operation's process item (source byte not 0) or its own record (0), as a process ----
int32_t GetOpProcInfoD(int32_t op, int32_t source, int32_t field, double* out);
int32_t GetOpProcInfoI(int32_t op, int32_t source, int32_t field, int32_t* out);
int32_t GetOpProcInfoS(int32_t op, int32_t source, int32_t field, char* out);
int32_t GetOpProcInfoWS(int32_t op, int32_t source, int32_t field, char16_t* out);
int32_t SetOpProcInfoD(int32_t op, int32_t source, int32_t field, const double* in);
int32_t SetOpProcInfoI(int32_t op, int32_t source, int32_t field, const int32_t* in);
int32_t SetOpProcInfoS(int32_t op, int32_t source, int32_t field, const char* text);
int32_t SetOpProcInfoWS(int32_t op, int32_t source, int32_t field, const char16_t* text);

// ---- Five-axis drill values ----
int32_t GetOp5AxisDrillInfoD(int32_t op, int32_t field, double* out);
int32_t GetOp5AxisDrillInfoI(int32_t op, int32_t field, int32_t* out);

}  // namespace opinfo
