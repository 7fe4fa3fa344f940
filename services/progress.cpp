/*
 * Connects the utility library's hook pointers to the program's alerts, cursors, log and progress
 * window. InstallUtilityHooks stores small adapters in the library; the display adapters forward
 * to whatever SetProgressDisplayHooks supplied. Progress objects are built in storage the caller
 * owns, pass through OpenFirstLevel, and are ended by a destructor call that frees no storage. The
 * VDA check remembers its first answer until a probe is set, and the undo guard turns one flag
 * into at most one revert for each begin.
 */
#include "services/progress.h"

#include "platform/cursors.h"
#include "platform/modules.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/log.h"
#include "services/qa_log.h"
#include "services/run_mode.h"
#include "services/ticks.h"

#include <dlfcn.h>

#include <cstdio>
#include <new>
#include <string>

namespace {

ProgressDisplayHooks gDisplay;
UndoGuardHooks gUndo;

uint32_t gNextSpinTick = 0;
bool gSpinStarted = false;

// When IsScript() is true the text goes to the error log and no alert is shown.
void HookAlert(const char* text) {
  if (IsScript()) qv_Log_WriteError(text ? text : "");
  else OK_Alert(text);
}

void HookCursorArrow() { SetCursor(GetArrowCursor()); }

// A null text becomes an empty string, so an installed display hook is not handed a null pointer.
void HookProgress(double fraction, const char* text) {
  if (gDisplay.showProgress) gDisplay.showProgress(fraction, text ? text : "");
}

void HookProgressTitle(const char* title) {
  if (gDisplay.setProgressTitle) gDisplay.setProgressTitle(title ? title : "");
}

const char* HookProgressString(EUtProgress key) { return IvUtProgressString(key); }

// One step of the busy cursor, at most every 20 ticks.
void HookSpinCursor() {
  const uint32_t now = CurrentTicks();
  // The signed difference keeps the wait right when the tick counter wraps. A step at 0xFFFFFFF1
  // sets the next one to 5; at 0xFFFFFFF8 the difference is -13, so the call returns, where a
  // plain unsigned comparison would step too early. gSpinStarted lets the first call through
  // whatever the tick is.
  if (gSpinStarted && int32_t(now - gNextSpinTick) < 0) return;
  gSpinStarted = true;
  gNextSpinTick = now + 20;
  if (gDisplay.spinCursor) gDisplay.spinCursor(32);
  else SpinCursor(32);
}

// Opens the first level; a throw destroys the object before it goes on.
CUtProgress* OpenFirstLevel(CUtProgress* p, int32_t steps) {
  if (steps == 0) return p;
  try {
    p->append(p->depth(), steps);
  } catch (...) {
    p->~CUtProgress();
    throw;
  }
  return p;
}

// Progress key -> item of 'STR#' 43; 0 for the keys that take no item.
constexpr int16_t kTitleItems[kProgressTitleKeyCount] = {
    0,  46, 4,  2,  16, 13, 8,  23, 45, 51,  // 0-9
    52, 38, 20, 11, 48, 12, 1,  26, 32, 10,  // 10-19
    30, 22, 17, 41, 36, 39, 6,  31, 7,  9,   // 20-29
    44, 24, 0,  14, 35, 15, 5,  33, 37, 43,  // 30-39
    18, 21, 3,  28, 42, 29, 19, 34, 27, 47,  // 40-49
    50, 49, 53, 0,                           // 50-53
};

ModuleProbe gProbe = nullptr;
bool gVdaChecked = false;
bool gVdaAvailable = false;

// RTLD_NOW resolves the module's function references during the load, so an unresolved one makes
// the probe fail here instead of at a later call. RTLD_LOCAL keeps its symbols out of other
// modules' lookups.
bool DlProbe(const char* path) {
  void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!h) return false;
  dlclose(h);
  return true;
}

}  // namespace

void SetProgressDisplayHooks(const ProgressDisplayHooks& hooks) { gDisplay = hooks; }

void InstallUtilityHooks() {
  UtHookAlert = HookAlert;
  UtHookCursorArrow = HookCursorArrow;
  UtHookProgress = HookProgress;
  UtHookProgressTitle = HookProgressTitle;
  UtHookProgressString = HookProgressString;
  UtHookSpinCursor = HookSpinCursor;
  // Makes the next spin request step at once instead of waiting out an earlier interval.
  gSpinStarted = false;
  // Why a module did not load goes to the debug log.
  SetModuleDebugSink([](const char* text) { KvLogDebug("%s", text); });
}

CUtProgress* NewProgress(void* object, int32_t steps) {
  return OpenFirstLevel(new (object) CUtProgress(steps), steps);
}

CUtProgress* NewProgressTitled(void* object, const CUtString& title, int32_t steps) {
  return OpenFirstLevel(new (object) CUtProgress(title, steps), steps);
}

CUtProgress* NewProgressByKey(void* object, int32_t key, int32_t steps) {
  const CUtString title = ProgressTitleForKey(key);
  return OpenFirstLevel(new (object) CUtProgress(title, steps), steps);
}

// Only the destructor runs; the storage remains the caller's.
void DisposeProgress(CUtProgress* progress) {
  if (progress) progress->~CUtProgress();
}

const char* IvUtProgressString(EUtProgress key) {
  static char title[256];
  int32_t k = key;
  if (k >= kUtProgressKeyCount || k < 0) {
    OK_Alert("IvUtProgressString: title out of bounds");
    k = k < 0 ? 0 : kUtProgressKeyCount - 1;
  }
  getlocalresstr(title, 59, int16_t(k));
  return title;
}

// A result of 0 can mean either a key out of range or a valid key without an item.
int16_t ProgressTitleItem(int32_t key) {
  return key >= 0 && key < kProgressTitleKeyCount ? kTitleItems[key] : 0;
}

CUtString ProgressTitleForKey(int32_t key) {
  if (key < 0 || key >= kProgressTitleKeyCount) {
    UtUnexpected("ProgressTitleForKey: key out of range");
    return CUtString();
  }
  // Keys 0, 32 and 53 have 0 in the table, so they are answered before the resource lookup.
  if (key == 0) return CUtString();
  if (key == 32) return CUtString("Rebuilding Solids");
  if (key == 53) return CUtString("Processing Solids");
  char text[256];
  getlocalresstr(text, 43, kTitleItems[key]);
  return CUtString(text);
}

void SetModuleProbe(ModuleProbe probe) {
  gProbe = probe;
  gVdaChecked = false;
  gVdaAvailable = false;
}

bool IsVdaReaderAvailable() {
  if (!gVdaChecked) {
    // Set before the attempt, so a failure is remembered too: a module that appears later is not
    // noticed until SetModuleProbe clears the answer.
    gVdaChecked = true;
    char folder[1024];
    GetCatFolderPath(folder, sizeof folder);
    // Nothing is inserted between the two parts, so the folder path has to end with its own
    // separator.
    const std::string path = std::string(folder) + kVdaReaderModule;
    gVdaAvailable = (gProbe ? gProbe : DlProbe)(path.c_str());
  }
  return gVdaAvailable;
}

int32_t FormatReaderMessage(int32_t kind, int32_t a, int32_t b, const char* text, char* buffer,
                            size_t size) {
  if (!buffer || size == 0) return 0;
  // Terminated first, so a kind without a case leaves an empty string.
  buffer[0] = 0;
  char w13[256], w15[256], w16[256];
  getlocalresstr(w13, 7, 13);
  getlocalresstr(w15, 7, 15);
  getlocalresstr(w16, 7, 16);
  const bool hasText = text && *text;
  switch (kind) {
    case 0:
      std::snprintf(buffer, size, "%s:%d; %s: %s", w13, a, w15, hasText ? text : "Unknown");
      break;
    case 1:
      if (hasText) {
        // Printed through "%s" because the text is data and may contain percent signs; snprintf
        // cuts it to fit size.
        std::snprintf(buffer, size, "%s", text);
      } else {
        char none[256];
        getlocalresstr(none, 23, 13);
        std::snprintf(buffer, size, "%s", none);
      }
      break;
    case 2:
      std::snprintf(buffer, size, "%s: %d, %d", w15, b, a);
      break;
    case 3:
      if (hasText) std::snprintf(buffer, size, "%s '%s'", w16, text);
      else std::snprintf(buffer, size, "%s: %d", w16, a);
      break;
    default:
      break;
  }
  return 0;
}

void SetUndoGuardHooks(const UndoGuardHooks& hooks) { gUndo = hooks; }

// After a dismiss or an earlier revert the flag is clear and this does nothing.
UndoGuard::~UndoGuard() { UndoGuardRevert(this); }

void UndoGuardBegin(UndoGuard* guard) {
  if (!guard) return;
  guard->active_ = true;
  if (gUndo.pushUndoState) gUndo.pushUndoState(10);
}

void UndoGuardRevert(UndoGuard* guard) {
  if (!guard || !guard->active_) return;
  guard->active_ = false;  // one revert per guard, also when the destructor follows
  if (gUndo.undoLastStep) gUndo.undoLastStep();
}

// Only clears the flag: no hook is called, so the state pushed at the start is left as it is.
void UndoGuardDismiss(UndoGuard* guard) {
  if (guard) guard->active_ = false;
}
