#pragma once
// Custom names and single fields of the custom data of operations and processes, read and
// written through the custom data descriptions registered for a name, and the 5-axis drill
// parameter set "ZA-5RORI-DRILL". A field that does not lie wholly inside its block is neither
// read nor written.
#include <cstdint>
#include <string>

// ---- Custom names ---------------------------------------------------------------------------------
int32_t HasOpCustomName(int16_t op);
std::string GetOpCustomName(int16_t op);
// At most 255 characters; the registered flag (+373) is recomputed. No copy-on-write and no
// notification.
void SetOpCustomName(int16_t op, const char* name);
std::string GetProcessCustomName(int16_t n);
void SetProcessCustomName(int16_t n, const char* name);

// ---- Fields of the custom data block (described by the record's custom name) -------------------------
bool GetOpCustomDataField(int16_t op, const char* field, void* dst);
// False when the block is empty or absent, or the description has no such field. flag: 1 when
// the field has a length.
bool GetOpCustomDataFieldSize(int16_t op, const char* field, int32_t* size, int32_t* offset,
                              int32_t* flag);
// Answers from the description alone.
bool GetProcessCustomDataFieldSize(int16_t n, const char* field, int32_t* size, int32_t* offset,
                                   int32_t* flag);
bool GetProcessCustomDataField(int16_t n, const char* field, void* dst);
// The named field of the process's custom data when its description makes it an integer field
// (type 4, four bytes) lying inside the block; 0 otherwise.
int32_t GetProcessCustomInt(int16_t n, const char* field);
bool GetOpCustomBool(int16_t op, const char* field, bool deflt);
// True with the description name and the block when the op has a custom name, its type has an
// event-2 callback, the description exists and the block is not empty.
bool GetOpCustomDataWithDesc(int16_t op, std::string* description, std::string* block);
bool SetOpCustomDataField(int16_t op, const char* field, const void* source);
bool SetProcessCustomDataField(int16_t n, const char* field, const void* source);

// ---- Fields of a named stream (described by the stream's name) -------------------------------------
bool GetCustomStreamDataFieldSize(const char* stream, const char* field, int32_t* size,
                                  int32_t* offset, int32_t* flag);
// 0 when the stream is absent or empty; else whether the field was read.
int32_t GetOpCustomStreamDataField(int16_t op, const char* stream, const char* field, void* dst);
int32_t GetProcessCustomStreamDataField(int16_t n, const char* stream, const char* field,
                                        void* dst);
bool SetOpCustomStreamDataField(int16_t op, const char* stream, const char* field,
                                const void* source);
bool SetProcessCustomStreamDataField(int16_t n, const char* stream, const char* field,
                                     const void* source);

// ---- 5-axis drill parameters ---------------------------------------------------------------------------
constexpr const char* k5AxisTypeName = "ZA-5RORI";
constexpr const char* k5AxisDrillStream = "ZA-5RORI-DRILL";
bool IsOp5Axis(int16_t op);
bool IsProc5Axis(int16_t n);
int32_t GetOp5AxisCycleType(int16_t op);
double GetOp5AxisDwell(int16_t op);
double GetOp5AxisPeckDepth(int16_t op);
double GetOp5AxisPeckClear(int16_t op);
double GetOp5AxisPeckRetract(int16_t op);
double GetOp5AxisTapPercent(int16_t op);
int32_t GetProc5AxisCycleType(int16_t n);
double GetProc5AxisDwell(int16_t n);
double GetProc5AxisPeckDepth(int16_t n);
double GetProc5AxisPeckClear(int16_t n);
double GetProc5AxisPeckRetract(int16_t n);
double GetProc5AxisTapPercent(int16_t n);
void SetOp5AxisCycleType(int16_t op, int32_t v);
void SetOp5AxisDwell(int16_t op, double v);
void SetOp5AxisPeckDepth(int16_t op, double v);
void SetOp5AxisPeckClear(int16_t op, double v);
void SetOp5AxisPeckRetract(int16_t op, double v);
void SetOp5AxisTapPercent(int16_t op, double v);
bool SetProc5AxisCycleType(int16_t n, int32_t v);
bool SetProc5AxisDwell(int16_t n, double v);
bool SetProc5AxisPeckDepth(int16_t n, double v);
bool SetProc5AxisPeckClear(int16_t n, double v);
bool SetProc5AxisPeckRetract(int16_t n, double v);
bool SetProc5AxisTapPercent(int16_t n, double v);
// -1 not 5-axis, -3 unknown code, -2 no stream or the field not described with its size.
int32_t GetOp5AxisDrillInfoD(int16_t op, int32_t code, double* out);
int32_t GetOp5AxisDrillInfoI(int16_t op, int32_t code, int32_t* out);
