#pragma once
// The exported outline functions: part geometry from the clear region or the chosen solid's
// outline, and the four program-wide outline depth settings.
#include <cstdint>

extern "C" {
int32_t qv_ClearRgn2Geom(double tolerance);  // 0
double qv_GetOutlineDepthMax();
double qv_GetOutlineDepthMin();
int32_t qv_GetUseOutlineDepthMax();
int32_t qv_GetUseOutlineDepthMin();
// Each setter answers the depth it stored.
double qv_SetOutlineDepthMax(double depth);
double qv_SetOutlineDepthMin(double depth);
// Any non-zero flag is on.
void qv_SetUseOutlineDepthMax(int32_t on);
void qv_SetUseOutlineDepthMin(int32_t on);
}
