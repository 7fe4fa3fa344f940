#pragma once
// The opener of a mill process's dialog: the process made current and repaired, its record
// prepared from the stored defaults of its kind for a new process or a changed kind, plug-ins
// and custom processes given the dialog (operation event 7), then the dialog of its kind built
// by the builder that kind registered (0 drilling, 1 contour, 2 pocket, 3 thread milling,
// 4 surface). A kind with no builder logs one line and opens nothing.
#include <cstdint>

#include "platform/quickdraw.h"

struct trOpInfo;

using MillDialogBuilder = void (*)(int16_t process, int16_t mode);
void RegisterMillDialogBuilder(int32_t kind, MillDialogBuilder builder);
MillDialogBuilder GetMillDialogBuilder(int32_t kind);  // null when none

// The tab-page show and tab-bar click of the drilling and thread-milling dialogs are the
// frame's own; the other kinds' dialogs register theirs with the tab group
// (SetProcessTypeTabHandlers, ui/framework/process_tab_group.h).

// mode: 0 new, 1 tool assigned, 2 kind changed (previousKind the kind before), 3 as it stands.
void OpenMillProcessDialog(int16_t process, int16_t mode, int16_t previousKind);

// Where the opener reads a defaults section from (null: the part's process defaults).
using MillDefaultsLoader = int32_t (*)(trOpInfo& info, int16_t section);
void SetMillDefaultsLoader(MillDefaultsLoader loader);

// Registers the opener with the shell's process-dialog opening and the frame's dispatch with
// the tab group and the shell's windows.
void InstallMillProcessDialogs();
