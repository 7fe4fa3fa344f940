#pragma once
// The profiler's circles and marker sets and the spun-outline algorithm as plug-ins reach them;
// the profiler's mode, depth and paths are its own (solids/profiles/profiler_plugin_api.h).
// Declared for plug-ins in plugins/api/qv_plugin.h.
#include <cstdint>

extern "C" {
int32_t qv_GetProfilerCircle(int32_t index, double* centre3, double* radius);
int32_t qv_GetProfilerMarkerMode(int32_t* mode);
int32_t qv_GetProfilerMarkerSetCount(int32_t* count);
int32_t qv_GetProfilerMarkerSide(int32_t set, int32_t* side);
int32_t qv_SetProfilerMarkerSide(int32_t set, int32_t side);
int32_t qv_GetProfilerMarkerSingleFeature(int32_t set, int32_t* single);
int32_t qv_SetProfilerMarkerSingleFeature(int32_t set, int32_t single);
int32_t qv_GetProfilerMarker(int32_t set, int32_t tool, int32_t* kind, int32_t* value, double* dvalue);
int32_t qv_SetProfilerMarker(int32_t set, int32_t tool, int32_t value, double dvalue);
int32_t qv_GetSpunOutlineAlgorithm(int32_t* algorithm);
int32_t qv_SetSpunOutlineAlgorithm(int32_t algorithm);
}
