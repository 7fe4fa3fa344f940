#include "app/auto_trace.h"

#include "app/auto_trace_windows.h"
#include "app/hook_chain.h"
#include "app/journal.h"
#include "app/startup_hooks.h"
#include "app/window_table.h"
#include "platform/settings.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "toolkit/taborder/tab_order.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace {

constexpr int16_t kToolbarWindow = 121;
constexpr int16_t kTracedShowMode = 3;
constexpr int16_t kTracedWidth = 800;
constexpr int16_t kTracedHeight = 600;
constexpr const char* kResolutionText = "Window resolution should be 800 x 600";

struct AutoTraceState {
  bool fileRead = false;
  bool on = false;
};
AutoTraceState gState;
AutoTraceHooks gHooks;

// The stored placement the recordings are made in; told, and Continue asked for, otherwise.
bool PlacementAccepted() {
  MainWindowPlacement placement;
  ReadMainWindowPlacement(&placement);
  if (placement.showMode == kTracedShowMode && placement.sizeX == kTracedWidth &&
      placement.sizeY == kTracedHeight)
    return true;
  char text[256];
  getlocalresstr(text, kAutoTraceStrList, kResolutionAlertItem);
  return ContinueAlert(text[0] ? text : kResolutionText, "", "");
}

}  // namespace

bool ContinueAlert(const char* text1, const char* text2, const char* text3) {
  return Continue_Cancel_Alert(text1, text2, text3);
}

bool ReadAutoTraceOptions() {
  if (gState.fileRead) return gState.on;
  gState.fileRead = true;
  char folder[kZmkPathMax];
  GetCatFolderPath(folder, sizeof folder);
  const std::string path = std::string(folder) + "AutoTrace.opt";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return gState.on = false;
  // A folder of that name opens too, but it is no option file.
  struct stat st{};
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    return gState.on = false;
  }
  gState.on = true;
  const int c = std::fgetc(f);
  const char first = c == EOF ? '0' : char(c);
  if (first != '1' && !PlacementAccepted()) gState.on = false;
  std::fclose(f);
  return gState.on;
}

void SetAutoTraceOn() {
  gState.fileRead = true;
  gState.on = true;
}

void ResetAutoTraceOptionsForTest() { gState = AutoTraceState{}; }

int32_t GetAutoTracePlayback() { return GetTraceMode(); }
void SetAutoTracePlayback(int32_t value) { SetTraceMode(value); }

int16_t PrepareAutoTraceRecording(bool resetUserDefaults) {
  if (!IsAutoTraceMode()) return 0;
  RestoreWindowsToTemplates();
  if (resetUserDefaults && gHooks.resetUserDefaults) gHooks.resetUserDefaults();
  return gHooks.showDlogDefaults ? gHooks.showDlogDefaults(kToolbarWindow) : 0;
}

void SetAutoTraceHooks(const AutoTraceHooks& hooks) { gHooks = hooks; }
const AutoTraceHooks& GetAutoTraceHooks() { return gHooks; }

namespace {
void (*gEarlierBeforeTearDown)(int16_t window) = nullptr;
}  // namespace

void WireAutoTrace() {
  RegisterAppStep("ClearTabOrders", [] {
    DisposeTabOrder(kAllTabOrders);
    return true;
  });
  WindowTableHooks table = GetWindowTableHooks();
  // Whatever was wired before (the hole wizard's part) runs first.
  static void (*const kTabOrderTearDown)(int16_t) = [](int16_t window) {
    if (gEarlierBeforeTearDown) gEarlierBeforeTearDown(window);
    DisposeTabOrder(window);
  };
  ChainHook(table.beforeTearDown, kTabOrderTearDown, gEarlierBeforeTearDown);
  SetWindowTableHooks(table);
}
