#pragma once
// The opener of a lathe process's dialog: the process made current and repaired, its record
// prepared from the defaults sections of its kind for a new process (mode 0) or a changed kind
// (mode 2), kept as the lathe defaults (section 14) when an existing contour or roughing process
// is opened or given a tool (modes 3 and 1), plug-ins and custom processes given the dialog
// (operation event 7), then the dialog of its kind: the contour dialog module (module 0), the
// roughing (window 69 from dialog 142), threading (70 from 143) and drilling (71 from 140)
// dialogs, or the machine's utility dialog (window 208).
#include <cstdint>

struct trOpInfo;

// mode: 0 new, 1 tool assigned, 2 kind changed (previousKind the kind before), 3 as it stands.
void OpenLatheProcessDialog(int16_t process, int16_t mode, int16_t previousKind);

// Where the opener reads and stores defaults sections (null: the part's process defaults).
struct LatheDefaultsAccess {
  int32_t (*load)(trOpInfo& info, int16_t section) = nullptr;
  int32_t (*save)(const trOpInfo& info, int16_t section) = nullptr;
};
void SetLatheDefaultsAccess(const LatheDefaultsAccess& access);

// The machine's utility dialog (window 208). Empty: no utility dialog is available and the
// machine-model module is not there either, so nothing opens and the log says so.
struct LatheUtilityHooks {
  bool (*available)() = nullptr;
  // Makes window 208 when missing and shows the process; false when the machine has no devices.
  bool (*open)(int16_t process) = nullptr;
};
void SetLatheUtilityHooks(const LatheUtilityHooks& hooks);

// Registers the opener with the shell's process-dialog opening.
void InstallLatheProcessDialogs();
