#pragma once
// The exported outline functions: part geometry from the clear region or the chosen solid's
// outline, and the four program-wide outline depth settings.
#include <cstdint>

int32_t qv_ClearRgn2Geom(double tolerance);  // 0
double qv_GetOutlineDepthMax();
double qv_GetOutlineDepthMin();
int32_t qv_GetUseOutlineDepthMax();
int32_t qv_GetUseOutlineDepthMin();
void qv_SetOutlineDepthMax(double depth);
void qv_SetOutlineDepthMin(double depth);
void qv_SetUseOutlineDepthMax(int32_t on);
void qv_SetUseOutlineDepthMin(int32_t on);
