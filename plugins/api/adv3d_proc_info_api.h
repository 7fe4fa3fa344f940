#pragma once
// The advanced 3-D engine's process parameters for plug-ins (toolpaths/adv3d/adv3d_proc_info.h).
#include <cstdint>

int32_t qv_GetAdv3DApiVersion();  // 101
int32_t qv_GetAdv3DProcInfoD(int32_t process, int32_t key, double* out);
int32_t qv_GetAdv3DProcInfoI(int32_t process, int32_t key, int32_t* out);
int32_t qv_GetAdv3DProcInfoS(int32_t process, int32_t key, char* out);
int32_t qv_SetAdv3DProcInfoD(int32_t process, int32_t key, const double* value);
int32_t qv_SetAdv3DProcInfoI(int32_t process, int32_t key, int32_t value);
int32_t qv_SetAdv3DProcInfoS(int32_t process, int32_t key, const char* text);
