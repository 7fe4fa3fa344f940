#pragma once
// Five-axis information: a five-axis machining module keeps its own per-operation, per-process
// and global values, and answers for them through the named callback "cb5AxisApiGetInfo"
// (services/plugin_registries.h). These are the common bodies of the plug-in calls that read
// them; the module may write all three outputs.
//
// Each returns -1 for an operation or process not in use (status other than 2), -2 when no such
// callback is registered, else the callback's answer; in the first two cases nothing is written.
#include <cstdint>

inline constexpr const char* k5AxisInfoCallbackName = "cb5AxisApiGetInfo";

// The callback: scope (1 global, 2 process, 3 operation), operation or process number (0 for the
// global scope), field code and the three outputs.
using FiveAxisInfoProc = int32_t (*)(int32_t scope, int32_t index, int32_t field, int32_t* intOut,
                                     double* doubleOut, char* stringOut);

int32_t Get5AxisOpInfo(int16_t op, int32_t field, int32_t* intOut, double* doubleOut, char* stringOut);
int32_t Get5AxisProcInfo(int16_t process, int32_t field, int32_t* intOut, double* doubleOut, char* stringOut);
int32_t Get5AxisGlobalInfo(int32_t field, int32_t* intOut, double* doubleOut, char* stringOut);

// The writing side, through "cb5AxisApiSetInfo": the same scopes, numbers and answers (-1 for a
// number not in use, -2 without the callback). An integer travels as the value itself in the
// integer slot; a double or a text through the caller's pointer, the other slots 0 and null.
inline constexpr const char* k5AxisSetInfoCallbackName = "cb5AxisApiSetInfo";
using FiveAxisSetInfoProc = int32_t (*)(int32_t scope, int32_t index, int32_t field, int32_t intValue,
                                        double* doubleIn, char* stringIn);

int32_t Set5AxisOpInfo(int16_t op, int32_t field, int32_t intValue, double* doubleIn, char* stringIn);
int32_t Set5AxisProcInfo(int16_t process, int32_t field, int32_t intValue, double* doubleIn, char* stringIn);
