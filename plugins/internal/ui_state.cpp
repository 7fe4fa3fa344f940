// The program's windows and user-interface state through the internal interface: the actions
// palette's controls and their saved states, the module windows, the main window, cursors, the
// event loop, the synchronisation and tile-list dialogs, the clipboard, units, folders, the
// debug dialog and the crash-report record.
#include "plugins/internal/qvi.h"

#include <cstring>
#include <cwchar>
#include <string>

#include "display/viewports/viewport_manager.h"
#include "document/partio/file_dialogs.h"
#include "document/partio/file_locations.h"
#include "exchange/clipboard/geo_clipboard.h"
#include "exchange/part_units.h"
#include "platform/clipboard.h"
#include "platform/cursors.h"
#include "platform/files.h"
#include "platform/native_windows.h"
#include "platform/oswin/oswin.h"
#include "platform/resources.h"
#include "platform/tooltips.h"
#include "platform/windows.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/internal/internal_hooks.h"
#include "plugins/internal/qvi_framing.h"
#include "plugins/internal/ui_state_hooks.h"
#include "services/crash_report.h"
#include "services/ticks.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/splitter/splitter_ctrl.h"
#include "toolkit/table/window_table.h"
#include "tools/material/material_callbacks.h"
#include "tools/part/tool_dlg_bridge.h"
#include "ui/syncchart/sync_chart.h"

namespace {

constexpr int16_t kActionsPalette = 2;
constexpr int32_t kFirstControl = 1;
constexpr int32_t kLastControl = 16;
constexpr int16_t kFirstModuleWindow = 234;
constexpr int16_t kLastModuleWindow = 333;
constexpr int16_t kSyncDialog = 201;
constexpr int16_t kDebugDialog = 205;
constexpr int32_t kSpinInterval = 20;  // ticks between two steps of the spinning cursor
constexpr int16_t kSpinStep = 32;

// The palette states a module saved: controls 2 to 16 and the simulation's item 4.
struct SavedPaletteStates {
  int32_t controls[15] = {};
  int64_t simulation = 0;
};
SavedPaletteStates gSaved;

struct SpinState {
  uint32_t due = 0;
  uint32_t last = 0;
};
SpinState gSpin;

bool IsControl(int32_t control) { return control >= kFirstControl && control <= kLastControl; }
bool IsOpen(int16_t window) { return GetWindowOfNumber(window) != nullptr; }

// The module window (234 to 333) whose native handle this is; null for none.
WindowPtr FindModuleWindow(const void* handle) {
  if (handle == nullptr) return nullptr;
  for (int16_t n = kFirstModuleWindow; n <= kLastModuleWindow; ++n) {
    WindowPtr w = GetWindowOfNumber(n);
    if (w && ZMKXGetNativeWindowHandle(w) == reinterpret_cast<intptr_t>(handle)) return w;
  }
  return nullptr;
}

// The main window's content origin on the screen; the screen's origin without one.
Point MainWindowOrigin() {
  const ViewportHooks& h = GetViewportHooks();
  if (h.mainWindowRect == nullptr) return Point{0, 0};
  const Rect r = h.mainWindowRect();
  return Point{r.top, r.left};
}

// The debug dialog's items of type 1 to 4.
bool DebugItems(int32_t type, int16_t* check, int16_t* real) {
  if (type < 1 || type > 4) return false;
  if (check) *check = int16_t(12 + type);
  if (real) *real = int16_t(3 + 2 * type);
  return true;
}

int16_t Clamp16(int32_t v) { return int16_t(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v); }

// The module's idle procedure of the innermost nested loop.
int32_t (*gIdle)(void) = nullptr;
bool RunIdle() { return gIdle != nullptr && gIdle() != 0; }

}  // namespace

void ResetInternalUiState() {
  gSaved = SavedPaletteStates{};
  gSpin = SpinState{};
}

extern "C" {

// ---- Actions palette -----------------------------------------------------------------------------

int32_t qvi_GetActionPaletteControlActive(int32_t control, uint8_t* out) {
  if (!IsControl(control) || out == nullptr) return qvi::kRefused;
  *out = IsOpen(kActionsPalette) && TKIsItemEnabled(kActionsPalette, int16_t(control)) ? 1 : 0;
  return qvi::kOk;
}

int32_t qvi_GetActionPaletteControlState(int32_t control, uint8_t* out) {
  if (!IsControl(control) || out == nullptr) return qvi::kRefused;
  *out = IsOpen(kActionsPalette) ? uint8_t(TKGetItemValue(kActionsPalette, int16_t(control))) : 0;
  return qvi::kOk;
}

int32_t qvi_SetActionPaletteControlState(int32_t control, int32_t state) {
  if (!IsControl(control)) return qvi::kRefused;
  if (!IsOpen(kActionsPalette)) return qvi::kOk;
  if (state != TKGetItemValue(kActionsPalette, int16_t(control)) && GetUiStateHooks().toggleActionsItem)
    GetUiStateHooks().toggleActionsItem(int16_t(control));
  return qvi::kOk;
}

int32_t qvi_SaveActionPaletteStates(void) {
  int64_t simulation = 0;
  if (qvi_GetSimulationData(nullptr, 4, &simulation) != 0) simulation = 0;
  gSaved.simulation = simulation;
  for (int32_t c = 2; c <= kLastControl; ++c)
    gSaved.controls[c - 2] = IsOpen(kActionsPalette) ? TKGetItemValue(kActionsPalette, int16_t(c)) : 0;
  return qvi::kOk;
}

int32_t qvi_SetByActionPaletteStates(void) {
  qvi_SetSimulationData(nullptr, 4, gSaved.simulation);
  // A control saved off is left as it is: only the ones that were on are put back.
  for (int32_t c = 2; c <= kLastControl; ++c)
    if (gSaved.controls[c - 2] != 0) qvi_SetActionPaletteControlState(c, gSaved.controls[c - 2]);
  return qvi::kOk;
}

// ---- Windows -------------------------------------------------------------------------------------

int32_t qvi_SetWindowDefaultRect(void* handle, const int32_t* rect) {
  WindowPtr w = FindModuleWindow(handle);
  if (w == nullptr) return qvi::kRefused;
  Rect screen{};
  if (rect) {
    screen = Rect{Clamp16(rect[1]), Clamp16(rect[0]), Clamp16(rect[3]), Clamp16(rect[2])};
  } else {
    screen = GlobalContentRect(w);
  }
  const Point o = MainWindowOrigin();
  Rect client{int16_t(screen.top - o.v), int16_t(screen.left - o.h), int16_t(screen.bottom - o.v),
              int16_t(screen.right - o.h)};
  if (client.right < client.left || client.bottom < client.top) return qvi::kRefused;
  ZMKXSetWindowDefaultRect(w, &client);
  return qvi::kOk;
}

int32_t qvi_GetWindowCaptionSize(void* handle, int32_t* height, int32_t* width) {
  WindowPtr w = FindModuleWindow(handle);
  if (w == nullptr) return qvi::kRefused;
  int16_t h = 0, wd = 0;
  bool noWidth = false;
  ZMKXGetCaptionSize(w, &h, &wd, &noWidth);
  if (height) *height = h;
  if (width) *width = wd;
  return qvi::kOk;
}

int32_t qvi_UncollapseManagedWindow(void* handle) {
  WindowPtr w = FindModuleWindow(handle);
  if (w == nullptr) return qvi::kRefused;
  ZMKXCollapseWindow(w, 0, false);
  return qvi::kOk;
}

int32_t qvi_GetAppHWND(void** out) {
  if (out == nullptr) return qvi::kRefused;
  *out = reinterpret_cast<void*>(OSKGetMainWin());
  return qvi::kOk;
}

bool qvi_IsAppIconic(intptr_t, intptr_t, intptr_t, intptr_t) {
  return GetUiStateHooks().appIconic != nullptr && GetUiStateHooks().appIconic();
}

intptr_t qvi_RouteWinMsg(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (window == nullptr) return 0;
  return SendMessageA(static_cast<HWND>(window), message, wparam, lparam);
}

int32_t qvi_ShowBalloon(int32_t slot, int32_t x, int32_t y, int32_t show, int32_t variant, const wchar_t* text) {
  // The balloon's text is narrow; characters beyond one byte become '?'.
  std::string narrow;
  for (const wchar_t* p = text; p && *p && narrow.size() < 255; ++p)
    narrow += *p > 0 && *p < 0x80 ? char(*p) : '?';
  ZMKXShowBalloon(slot, x, y, show != 0, variant, narrow.c_str());
  return qvi::kOk;
}

int32_t qvi_SetCursor(int32_t cursor) {
  if (cursor == -1) {
    InitCursor();
    return qvi::kOk;
  }
  if (cursor < 1 || cursor > 4) return qvi::kRefused;
  CursHandle c = GetCursor(int16_t(cursor));
  if (c == nullptr) return qvi::kRefused;
  SetCursor(*c);
  return qvi::kOk;
}

int32_t qvi_SpinCursor(void) {
  const uint32_t now = CurrentTicks();
  if (now >= gSpin.due) {
    SpinCursor(kSpinStep);
    gSpin.due = now + kSpinInterval;
  }
  gSpin.last = now;
  return qvi::kOk;
}

int32_t qvi_EventLoop(int32_t (*idle)(void)) {
  if (GetUiStateHooks().eventLoop == nullptr) return 0;
  // Nested loops each keep their own idle procedure.
  int32_t (*outer)(void) = gIdle;
  gIdle = idle;
  const bool ended = GetUiStateHooks().eventLoop(idle ? RunIdle : nullptr);
  gIdle = outer;
  return ended ? 1 : 0;
}

// ---- Dialogs -------------------------------------------------------------------------------------

int32_t qvi_SetSyncDialogShown(int32_t shown) {
  if (shown != 0) {
    OpenSyncChart();
  } else if (IsOpen(kSyncDialog)) {
    TKCloseDialog(kSyncDialog);
  }
  return qvi::kOk;
}

int32_t qvi_GetSyncDialogShown(int32_t* out) {
  if (out == nullptr) return qvi::kRefused;
  *out = IsOpen(kSyncDialog) ? 1 : 0;
  return qvi::kOk;
}

int32_t qvi_UpdateTlDlog(int32_t value) {
  RefreshToolDlg(value);
  return qvi::kOk;
}

int32_t qvi_ShowMaterialDialog(int32_t force) {
  if (force != 0 || CallMaterialDBCallback(4, nullptr, 0) != 0) CallMaterialDBCallback(0, nullptr, 0);
  return qvi::kOk;
}

int32_t qvi_GetTileListDialogState(int32_t what, int32_t* out) {
  if (out == nullptr) return qvi::kRefused;
  *out = 0;
  const InternalInterfaceHooks& hooks = GetInternalInterfaceHooks();
  auto dialogAnswers = [&](int32_t dialog) {
    return hooks.callDlogModule != nullptr && hooks.callDlogModule(dialog, 5, 0, 0);
  };
  switch (what) {
    case 0:
      *out = SendToolDlg(4102, 0, nullptr) != 0 || IsOpen(171) ? 1 : 0;
      return qvi::kOk;
    case 1: {
      bool open = false;
      for (int16_t w : {208, 68, 69, 70, 71, 131, 214}) open = open || IsOpen(w);
      if (open || dialogAnswers(0) || dialogAnswers(2)) {
        *out = 1;
      } else {
        int32_t value = 0;
        if (qv_Get5AxisSessionInfoI(5017, &value) == 0) *out = value;
      }
      return qvi::kOk;
    }
    case 2:
      *out = dialogAnswers(1) ? 1 : 0;
      return qvi::kOk;
    default:
      return qvi::kRefused;
  }
}

// ---- Clipboard -----------------------------------------------------------------------------------

int32_t qvi_ItemToClipboard(const void* data, const char* format, int32_t length) {
  if (data == nullptr || format == nullptr || *format == 0 || length < 0) return qvi::kRefused;
  if (!OpenClipboard()) return qvi::kUndeliverable;
  EmptyClipboard();
  const bool put = PutPrivateClipboard(data, format, size_t(length));
  const bool closed = CloseClipboard();
  return put && closed ? qvi::kOk : qvi::kUndeliverable;
}

int32_t qvi_ClipboardToItem(void* destination, const char* format, int32_t length) {
  if (destination == nullptr || format == nullptr || *format == 0 || length < 0) return qvi::kRefused;
  if (!OpenClipboard()) return qvi::kUndeliverable;
  const size_t copied = GetPrivateClipboard(destination, format, size_t(length));
  const bool closed = CloseClipboard();
  if (!closed) return qvi::kUndeliverable;
  return copied > 0 || length == 0 ? qvi::kOk : qvi::kRefused;
}

int32_t qvi_DoCopy(void) {
  CopyGeoToClipboard();
  return qvi::kOk;
}
int32_t qvi_DoCut(void) {
  CutGeoToClipboard();
  return qvi::kOk;
}
int32_t qvi_DoPaste(void) {
  if (!CanPasteGeometry()) return qvi::kRefused;
  PasteGeoFromClipboard();
  return qvi::kOk;
}

// ---- Units, folders and back ends ----------------------------------------------------------------

int32_t qvi_ChangeInchMetric(void) {
  ToggleUnits();
  return qvi::kOk;
}

int32_t qvi_GetFileOpenDialogInitialPath(char* out) {
  if (out == nullptr) return qvi::kRefused;
  int16_t wd = 0;
  char path[1024] = {};
  if (!GetFileLocWD(kPartFileSlot, &wd) || zmk_getWDPath(wd, path, sizeof path) != noErr) return qvi::kRefused;
  // The folder becomes the current one first: a module opens its files relative to it.
  const int32_t status = qvi::CopyTextUpTo(path, out, qvi::kPathMax);
  if (status == qvi::kOk) SetVol(nullptr, wd);
  return status;
}

int32_t qvi_BrowseFolderDialog(const char* title, char* folder) {
  if (folder == nullptr) return qvi::kRefused;
  return BrowseFolderDialog(title ? title : "", folder) ? 1 : 0;
}

// ---- Debug dialog and data -----------------------------------------------------------------------

bool qvi_DebugDlog_CK(int32_t type) {
  int16_t check = 0;
  return DebugItems(type, &check, nullptr) && IsOpen(kDebugDialog) && TKGetItemValue(kDebugDialog, check) != 0;
}

double qvi_DebugDlog_ET(int32_t type) {
  int16_t real = 0;
  if (!DebugItems(type, nullptr, &real) || !IsOpen(kDebugDialog)) return 0.0;
  return GetItemReal(kDebugDialog, real);
}

void qvi_SetDebugDlog_ET(int32_t type, double value) {
  int16_t real = 0;
  if (DebugItems(type, nullptr, &real) && IsOpen(kDebugDialog)) SetItemReal(kDebugDialog, real, value);
}

int32_t qvi_GetWERData(void* buffer) {
  if (buffer == nullptr) return qvi::kRefused;
  CopyWERData(buffer, sizeof(CrashReportBlock));
  return qvi::kOk;
}

}  // extern "C"
