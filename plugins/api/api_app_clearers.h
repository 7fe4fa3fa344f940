#pragma once
// The plug-in functions that take back the registrations of the shell's own lists: the CAM
// palette's Do-It callbacks (kept in the plug-in registry) and the main window's message hooks
// (kept by the shell, which installs its remover here at start-up). Declared for plug-ins in
// plugins/api/qv_plugin.h.
#include <cstdint>

using ApiDoItCallback = void (*)(int32_t* firstSelectedOp);
using ApiWinEventProc = int32_t (*)(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam);

extern "C" {
// Phase 0 (before) or 1 (after): -1 for another phase, else 0 (also when the callback is not
// registered there).
int32_t qv_ClearDoItButtonCallBack(int32_t phase, ApiDoItCallback callback);
// Kind 1 is the row before anything else, 2 the row after the handling, any other kind the row
// of the default handling. With a message: the first equal entry (1, or 0 when none); with
// message 0 the procedure from every message of the row, answering how many entries went.
int32_t qv_ClearWinEventCallBack(int32_t kind, uint32_t message, ApiWinEventProc proc);
}

// The shell's remover of a message hook (row, message, procedure) -> entries removed. Without
// one there are no hooks to remove: the clearer answers 0.
using WinEventHookRemover = int32_t (*)(int32_t row, uint32_t message, ApiWinEventProc proc);
void SetWinEventHookRemover(WinEventHookRemover remover);
