#pragma once
// Calls of the shell into subsystems that are not built yet, by the names those subsystems will
// give them. Each does the least until its subsystem lands (see docs/pending.md): the neutral
// answer, never a pretended success, except where a start-up check must pass for the program to
// run at all (said below). A subsystem that lands early, or a test, may put its procedure in
// PendingCallHooks; the placeholder then calls it instead.
#include "platform/events.h"
#include "platform/types.h"
#include "platform/windows.h"
#include "app/window_table.h"  // CloseWindowByNumber
#include "services/run_state.h"  // SetQuietPartOpen, InQuietPartOpen

#include <cstdint>

struct PendingCallHooks {
  int16_t (*getFrontWorkWindow)() = nullptr;
  void (*frameActivePalette)(bool active) = nullptr;
  void (*setRegistryState)(int16_t windowNumber, int16_t state) = nullptr;
  bool (*geoOffscreenWorldExists)() = nullptr;
  int32_t (*openPart)(const char* path) = nullptr;
  bool (*selectMachineByName)(const char* name) = nullptr;
  bool (*selectDefaultMachine)() = nullptr;
  void (*closePart)(bool noQuestion, bool save) = nullptr;
  bool (*compactPartHolderSolids)() = nullptr;
  int32_t (*savePart)(int32_t flags1, int32_t flags2, bool quiet) = nullptr;
  void (*runStartupMacro)(const char* argument) = nullptr;
};
void SetPendingCallHooks(const PendingCallHooks& hooks);
const PendingCallHooks& GetPendingCallHooks();

// Window framework: the front work window's number (374, none, for now); redraws the active
// palette's frame; marks a window expanded in the window-layout registry.
int16_t GetFrontWorkWindow();
void FrameActivePalette(bool active);
void SetRegistryState(int16_t windowNumber, int16_t state);

// Geometry window: whether its off-screen world exists (the hook, else the display's port).
bool IsGeoOffscreenWorldOpen();

// Part documents: opens a part file by its full path through the open flow (closing the open
// part first, asking); 0 when opened, -1 when not.
int32_t ShellOpenPart(const char* path);
// The shell's close: the part document's ClosePart, or the test seam when one is set. True
// when no part stays open.
bool CloseOpenPart(bool noQuestion, bool save);
// The flag itself lives in services (InQuietPartOpen); this is the shell's name for it.
bool IsQuietPartOpen();
// Saves the open part (forced, kind 0); 0 when saved, -1 when not.
int32_t SavePart(int32_t flags1, int32_t flags2, bool quiet);
// Tools: removes unused holder solids of the open part; true when some were removed (false).
bool CompactPartHolderSolids();

// Units: the current unit flag (1 inches, 0 millimetres): the part-information defaults' own
// until the unit settings exist.
uint8_t GetCurrentUnitFlag();

// Machine: selects the machine of that name. Until the machine subsystem exists this answers
// "selected" and logs that there is no machine subsystem yet, so start-up can go on.
bool SelectMachineByName(const char* name);
// Units: the current unit flag (1 inches, 0 millimetres): the part-information defaults' own
// until the unit settings exist.
uint8_t GetCurrentUnitFlag();

// Machine: selects the default machine (the same answer as SelectMachineByName for now).
bool SelectDefaultMachine();

// Plug-ins: runs "StartupMacro" of the macro module with the -m argument (logged, nothing run).
void RunStartupMacro(const char* argument);

// The transfer-device mode's flags, as the internal plug-in interface hands them out
// (plugins/internal/qvi.h, over services/transfer_device.h).
extern "C" {
void qvi_SetFrankenDev(int32_t mode);
int32_t qvi_GetFrankenDev(void);
void qvi_SetFrankenDevReadOnly(int32_t on);
int32_t qvi_GetFrankenDevReadOnly(void);
void qvi_SetFrankenDevPartConvert(int32_t on);
int32_t qvi_GetFrankenDevPartConvert(void);
int32_t qvi_UpdateFrankenDevFilename(const char* path);
}
