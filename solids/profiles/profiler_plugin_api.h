#pragma once
// The profiler's functions of the plug-in interface: its mode and depth, and its profile paths
// with their outer and selected flags. Each answers as its body in profiler_state.h does; a
// path comes as a new handle the plug-in releases with qv_PathDelete.
#include <cstdint>

class CPath;

// Plug-ins call these by their plain names.
extern "C" {
int32_t qv_GetProfilerMode(int32_t* mode);
int32_t qv_SetProfilerMode(uint32_t mode);
int32_t qv_GetProfilerDepth(double* depth);
int32_t qv_SetProfilerDepth(double depth);
int32_t qv_GetProfilerPathCount(int32_t* count);
int32_t qv_GetProfilerPath(int32_t index, CPath** path);
int32_t qv_GetProfilerPathOuter(int32_t index, int32_t* outer);
int32_t qv_GetProfilerPathSelected(int32_t index, int32_t* selected);
int32_t qv_SetProfilerPathSelected(int32_t index, int32_t flag);
}
