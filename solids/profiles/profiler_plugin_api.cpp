/*
 * Hands each plug-in call straight to its body in profiler_state.cpp and returns that body's code
 * unchanged. No argument is checked or altered here, so null pointers, modes above 4 and indexes
 * outside the list all reach those bodies, which decide the answer.
 */
#include "solids/profiles/profiler_plugin_api.h"

#include "solids/profiles/profiler_state.h"

int32_t qv_GetProfilerMode(int32_t* mode) { return ProfilerApiGetMode(mode); }
int32_t qv_SetProfilerMode(uint32_t mode) { return ProfilerApiSetMode(mode); }
int32_t qv_GetProfilerDepth(double* depth) { return ProfilerApiGetDepth(depth); }
int32_t qv_SetProfilerDepth(double depth) { return ProfilerApiSetDepth(depth); }
int32_t qv_GetProfilerPathCount(int32_t* count) { return ProfilerApiPathCount(count); }
int32_t qv_GetProfilerPath(int32_t index, CPath** path) { return ProfilerApiGetPath(index, path); }
int32_t qv_GetProfilerPathOuter(int32_t index, int32_t* outer) { return ProfilerApiPathOuter(index, outer); }
int32_t qv_GetProfilerPathSelected(int32_t index, int32_t* selected) { return ProfilerApiPathSelected(index, selected); }
int32_t qv_SetProfilerPathSelected(int32_t index, int32_t flag) { return ProfilerApiSetPathSelected(index, flag); }
