/*
 * Hands each plug-in call to the engine function of the same name without the qv_ prefix, passing
 * arguments and result through unchanged. Nothing is checked here, so the answers to an unknown
 * process, an unknown key or a null pointer come from the engine.
 */
#include "plugins/api/adv3d_proc_info_api.h"

#include "toolpaths/adv3d/adv3d_proc_info.h"

int32_t qv_GetAdv3DApiVersion() { return GetAdv3DApiVersion(); }
int32_t qv_GetAdv3DProcInfoD(int32_t process, int32_t key, double* out) { return GetAdv3DProcInfoD(process, key, out); }
int32_t qv_GetAdv3DProcInfoI(int32_t process, int32_t key, int32_t* out) { return GetAdv3DProcInfoI(process, key, out); }
int32_t qv_GetAdv3DProcInfoS(int32_t process, int32_t key, char* out) { return GetAdv3DProcInfoS(process, key, out); }
int32_t qv_SetAdv3DProcInfoD(int32_t process, int32_t key, const double* value) { return SetAdv3DProcInfoD(process, key, value); }
int32_t qv_SetAdv3DProcInfoI(int32_t process, int32_t key, int32_t value) { return SetAdv3DProcInfoI(process, key, value); }
int32_t qv_SetAdv3DProcInfoS(int32_t process, int32_t key, const char* text) { return SetAdv3DProcInfoS(process, key, text); }
