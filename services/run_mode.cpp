#include "services/run_mode.h"

namespace {
bool gScriptRunning = false;
int32_t gSilent = 0;
}  // namespace

bool IsScript() { return gScriptRunning; }
void SetScriptRunning(bool running) { gScriptRunning = running; }

int32_t qvi_GetSilent() { return gSilent; }
// The solid modeller's own error and progress reporting follows this flag once that layer exists.
void qvi_SetSilent(int32_t silent) { gSilent = silent; }
