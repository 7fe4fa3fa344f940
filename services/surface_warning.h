#pragma once
// The pending machining warning: one process-wide 16-bit code that a computation notes on its
// way and that is shown once when the computation ends. An earlier code is kept until it has
// been shown or cleared, so the first cause is the one reported.
#include <cstdint>

// Notes code unless a code is pending already (0 notes nothing).
void NoteSurfaceWarning(int16_t code);
void ClearSurfaceWarning();
// The pending code, 0 when none.
int16_t PendingSurfaceWarning();
// Shows the pending code through the installed reporter and clears it; nothing when no code
// is pending. Without a reporter the code stays pending.
void ReportSurfaceWarning();
// The machining-error reporter of the operations; null removes it.
void SetSurfaceWarningReporter(void (*report)(int16_t code));

// The item of string list 146 that explains a machining error code; 0 for a code without a
// message (a user stop, -5256, among them).
int16_t SurfaceErrorMessageItem(int16_t code);
// Shows the code's message in an OK alert. Nothing is shown in silent mode (the silent flag is
// answered), while a script runs or for a code without a message (the script flag is answered);
// otherwise 1. Callers do not rely on the answer.
int32_t ReportSurfaceMachiningError(int16_t code);
