#pragma once
// The advanced 3-D engine's process parameters for plug-ins. The host keeps none of them: each
// call goes to one of the engine's named callbacks (adv3d_protocol.h) in a typed form, with
// scratch outputs for the forms the caller did not ask for.
//
// Every get and set answers -1 when the process has no tool (its status is not 2), without
// reaching the engine; -2 when the engine registered no callback of that name; otherwise what
// the engine answered. A text output is the caller's: it goes to the engine as it is, so a
// text longer than the caller's buffer is the caller's to prevent.
#include <cstdint>

constexpr int32_t kAdv3DApiVersion = 101;
constexpr int32_t kAdv3DNoToolProcess = -1;
constexpr int32_t kAdv3DNoEngineCallback = -2;
constexpr int32_t kAdv3DInfoScratchText = 1024;

int32_t GetAdv3DApiVersion();
int32_t GetAdv3DProcInfoD(int32_t process, int32_t key, double* out);
int32_t GetAdv3DProcInfoI(int32_t process, int32_t key, int32_t* out);
int32_t GetAdv3DProcInfoS(int32_t process, int32_t key, char* out);
int32_t SetAdv3DProcInfoD(int32_t process, int32_t key, const double* value);
int32_t SetAdv3DProcInfoI(int32_t process, int32_t key, int32_t value);
int32_t SetAdv3DProcInfoS(int32_t process, int32_t key, const char* text);
