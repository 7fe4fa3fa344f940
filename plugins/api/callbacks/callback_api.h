#pragma once
// Registration of plug-in procedures in the program's callback registries. The draw rows are
// the geometry window's lists (display/geowindow/geo_pass.h), the event, idle, file and
// selection rows the services' (services/callback_lists.h, services/plugin_registries.h), the
// Do-It rows the plug-in registry's; the main window's message lists belong to the shell, which
// hands its adder in at start-up. Declared for plug-ins in plugins/api/qv_plugin.h.
#include <cstdint>

using ApiDrawProc = int32_t (*)(void* data);
using ApiDoItProc = void (*)(int32_t* currentOp);
using ApiWinMessageProc = int32_t (*)(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam);

extern "C" {
// Rows 0 to 9; -1 for another row (nothing stored). A procedure already in the row stays once.
int32_t qv_SetDrawCallBack(int32_t row, ApiDrawProc proc);
// Rows 0 (before the operations are made) and 1 (after); -1 for another row.
int32_t qv_SetDoItButtonCallBack(int32_t row, ApiDoItProc proc);
// List 1 (before the main window looks at the message), 2 (after it handled it) or, for any
// other value, 0 (the messages it leaves to the default handling). Message 0 stands for every
// message; a pair stands in a list once. Always 0.
int32_t qv_SetWinEventCallBack(int32_t list, uint32_t message, ApiWinMessageProc proc);
int32_t qv_SetMachineSimCallBack(int32_t type, void* proc);
}

// What the shell gives the registration: its adder of a (list, message, procedure) pair. Pairs
// registered before the shell is wired wait here and go to it, in their order, when it is.
struct CallbackApiHooks {
  int32_t (*addWinMessageProc)(int32_t list, uint32_t message, ApiWinMessageProc proc) = nullptr;
};
void SetCallbackApiHooks(const CallbackApiHooks& hooks);
const CallbackApiHooks& GetCallbackApiHooks();
