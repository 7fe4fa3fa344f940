#pragma once
// The process entry: the program folder becomes current, the command line is handed over, a
// document named on it is stored, "-reset" is handled, the program runs, and the toolbox layers
// are taken down. Also the program's window-message hooks and its private messages.
#include <cstdint>
#include <cstdio>

#include "platform/in_win_dialog.h"
#include "plugins/api/callbacks/callback_api.h"

// The program's own resource file and its string table, in the program folder.
constexpr const char* kProgramResourceFileName = "kvmain.rsc";
constexpr const char* kStringTableFileName = "uitext.rsc";

// The whole process; the result is the exit code (see process_exit.h).
int KorvanexMain(int argc, const char* const* argv);

// False when the program cannot run here (a display of fewer than 256 colours, after its box).
bool InitApplication();
bool CheckDisplayDepth();
// The program's string table "uitext.rsc" beside the executable, when it is there; texts of the
// table fall back to the texts the callers give.
void LoadResourceDll();
void UnloadResourceDll();
// The current folder becomes the folder of the program's executable (the program folder).
void SetFolderToExecutable();

// A text of the program's string table, or the fallback; out has `size` bytes of room.
void GetAppString(int32_t id, const char* fallback, char* out, size_t size);

// "-reset": true when the option has an argument (the process then ends without starting).
// With an argument beginning with "A" or "a" the user's settings are deleted first and a box
// says so.
bool HandleResetOption();
// The document named at the start of the command line (a quoted path, or a first word that is
// not an option) goes to the document requests as a command-line request.
void HandleDocumentArgument(const char* commandLine);

// Deletes the folder with its files and the subfolders whose names do not begin with "."; true
// when the folder itself was removed. Links are removed, never followed.
bool DeleteFolderTree(const char* path);
// The settings store stands in for the registry; it has the one root of the current user.
enum RegistryRoot : int32_t { kHKeyCurrentUser = 1 };
// Deletes every key below `path` with all its content; the key itself and its values stay.
// A key that cannot be deleted is stepped over. Always true.
bool DeleteRegistryTree(RegistryRoot root, const char* path);

// ---- Window messages -----------------------------------------------------------------------
// The main window's messages. Headless, the private ones arrive as high-level events whose
// message field holds the number (PostAppMessage); the event loop hands them to MainWindowProc.
enum : uint32_t {
  kWmClose = 0x0010,
  kMsgPartHandover = 1025,      // another instance hands a part over through "app.tmp"
  kMsgSimulatorTransfer = 1026, // the simulator's "transport_part.tmp"
  kMsgSimulatorClose = 1027,    // to the main window: close the part; to the desk: quit request
  kMsgSimulatorQuit = 1028,
  kMsgMaximize = 1029,
  kMsgGetReadyStatus = 0xC000,  // "LMNRM_GETREADYSTATUS"
  kMsgScriptWindResize = 0xC001, // "SCRIPT_WIND_RESIZE"
};

// Registered messages: a name gives a number from 0xC000 up, the same number every time. The
// main window's two fixed names hold 0xC000 and 0xC001; a new name takes the next free number.
// 0 for a null or empty name, or when the range is used up.
uint32_t RegisterWindowMessageA(const char* name);

// Hook rows: 1 before anything else, 0 for messages that fall to the default handling, 2 after
// the message was handled. A hook returning -1 ends the handling with result 0.
using WinEventHookProc = int32_t (*)(void* window, uint32_t message, uintptr_t wparam,
                                     intptr_t lparam);
// Appends (message 0: every message); an equal entry already there is kept alone. Returns 0.
int32_t AddWinEventHook(int32_t row, uint32_t message, WinEventHookProc proc);
// With a message: removes the first equal entry (1, or 0 when none). With message 0: removes
// the procedure from every message of the row and returns how many entries went.
int32_t RemoveWinEventHook(int32_t row, uint32_t message, WinEventHookProc proc);
void ClearWinEventHooks();
// For plug-ins, qv_SetWinEventCallBack (plugins/api/callbacks/callback_api.h) adds through
// AddWinEventHook once the shell is wired: kind 1 is row 1, kind 2 row 2, any other kind row 0.
// qv_ClearWinEventCallBack is the plug-in interface's (plugins/api/api_app_clearers.h), which
// removes through RemoveWinEventHook once the shell is wired.
// Set while a hook runs (bInWinDialog, platform/in_win_dialog.h).
extern bool bWinIsMaximized;

intptr_t MainWindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam);
// Posts a private message for the main window (kHighLevelEvent).
void PostAppMessage(uint32_t message);
// The program's quit request: message 1027 to the desk window, posted as a high-level event
// with this message field for the event loop.
constexpr intptr_t kDeskQuitRequest = 0x10000 | kMsgSimulatorClose;
void PostQuitRequest();

// Reads the hand-over line (a part path) and opens that part; false without a file. The file is
// closed in every case.
bool OpenPartFromHandoverFile(std::FILE* file);
