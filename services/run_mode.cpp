#include "services/run_mode.h"

namespace {
bool gScriptRunning = false;
int32_t gSilent = 0;
SilentListener gSilentListener = nullptr;
}  // namespace

bool IsScript() { return gScriptRunning; }
void SetScriptRunning(bool running) { gScriptRunning = running; }

int32_t qvi_GetSilent() { return gSilent; }
void qvi_SetSilent(int32_t silent) {
  gSilent = silent;
  if (gSilentListener) gSilentListener(silent);
}
void SetSilentListener(SilentListener listener) { gSilentListener = listener; }
