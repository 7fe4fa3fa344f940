#pragma once
// Touch gestures on the viewport windows. A separate module ("ProbeManager.so" in the program
// folder, outside this program) interprets the windows' messages: every viewport and popup
// window is subclassed so that each message is first offered to it, and a gesture it reports
// becomes a view operation on the viewport under the finger. Without the module every entry
// returns at once and the windows keep their own procedures.
#include <cstdint>

constexpr const char* kTouchModuleName = "ProbeManager.so";
// The module's information entry: request 1 (data: the native window handle) may the window
// take touch input, 2 (data: TouchMessageRecord, answer: 128 bytes) interpret a message, 3 is
// touch available; -1 means no.
using TouchModuleEntry = int64_t (*)(int32_t request, void* data, void* answer);
constexpr const char* kTouchModuleEntryName = "ProbeManagerGetInfo";

struct TouchMessageRecord {
  intptr_t window;
  uint32_t message;
  uintptr_t wparam;
  intptr_t lparam;
  uint32_t time;
  int32_t ptX, ptY;
};

// The window procedures of native windows, as the subclassing sees them. A window without a
// procedure of its own is handled by the default one (answers 0).
using NativeWindowProc = intptr_t (*)(intptr_t window, uint32_t message, uintptr_t wparam, intptr_t lparam);
void SetNativeWindowProc(intptr_t window, NativeWindowProc proc);
NativeWindowProc GetNativeWindowProc(intptr_t window);
intptr_t DefaultNativeWindowProc(intptr_t window, uint32_t message, uintptr_t wparam, intptr_t lparam);
constexpr uint32_t kWmDestroy = 0x0002;
constexpr uint32_t kWmMouseFirst = 0x0200;  // WM_MOUSEMOVE
constexpr uint32_t kWmMouseLast = 0x020E;   // WM_MOUSEHWHEEL

// The module: looked up once per run (from the program folder unless one was loaded from a
// path first); the path form loads it from elsewhere (tests). 0, else -1.
int32_t LoadTouchModuleFrom(const char* path);
void UnloadTouchModule();
bool FindTouchModule();
bool TouchModuleAvailable();

void AttachTouchInput(intptr_t window);
intptr_t TouchWindowProc(intptr_t window, uint32_t message, uintptr_t wparam, intptr_t lparam);
bool DispatchTouchMessage(intptr_t window, uint32_t message, uintptr_t wparam, intptr_t lparam);
bool IsTouchAttached(intptr_t window);

// Drops the event loop's stored replay event (the shell; unset: nothing).
void SetTouchReplayDropHook(void (*hook)());
