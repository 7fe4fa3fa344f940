/*
 * Plug-ins reach the program's windows, alerts, progress bar and number formatting through these C
 * functions, which check their arguments and answer a refusal with a negative code. A window must
 * be given a slot by qv_ManageWindow before the show and unmanage calls accept its number.
 * Progress works the same way: qv_StartProgress makes the one object that the set, title and stop
 * calls act on. Frame work that depends on the shell goes through gHooks, whose members are tested
 * before use because they may be unset. The hooks, balloon flag, handle map and progress object
 * last between calls; among these functions, only those using the handle map take a lock.
 */
#include "plugins/api/ui/ui_services.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>

#include "document/partio/part_document.h"
#include "document/processes.h"
#include "document/processes/task_manager.h"
#include "platform/in_win_dialog.h"
#include "platform/native_windows.h"
#include "platform/oswin/oswin.h"
#include "platform/resources.h"
#include "platform/util.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/qv_plugin.h"
#include "services/alerts.h"
#include "services/progress.h"
#include "services/run_mode.h"
#include "services/shared_locks.h"
#include "toolkit/items/item_real.h"
#include "toolkit/table/window_table.h"
#include "tools/classes/tool_types.h"
#include "tools/sections/section_tool_values.h"
#include "ui/dialogs/cam_pal_menu.h"
#include "ui/framework/display_toolbar.h"

namespace {

ManagedWindowHooks gHooks;
bool gBalloons = false;

// Packs four characters with the first in the highest byte, giving 0x57494E44.
constexpr int32_t kWindTag = ('W' << 24) | ('I' << 16) | ('N' << 8) | 'D';

// Without a wrapper the plug-in hands in a window of the toolbox; anything else (a pointer of its
// own, a window already gone) would be taken for one by every later call on the slot.
bool IsToolboxWindow(WindowPtr window) {
  // Compares pointers only and never reads through the candidate, so a stale or foreign pointer
  // can be tested here.
  for (WindowPtr w = LMGetWindowList(); w; w = GetNextWindow(w))
    if (w == window) return true;
  return false;
}

bool IsManagedSlot(int32_t slot) { return slot >= kFirstManagedSlot && slot <= kLastManagedSlot; }
// The range is checked on the full 32-bit number before it is narrowed. Otherwise 65770 would wrap
// to 234 and reach another plug-in's window. Null means out of range or an empty slot.
WindowPtr ManagedWindow(int32_t slot) { return IsManagedSlot(slot) ? GetWindowOfNumber(int16_t(slot)) : nullptr; }

// A plug-in's text as the program's alerts and toolbar take it: at most the limit of characters.
std::string Cut(const char* text) {
  if (!text) return {};
  // strnlen stops reading at the limit, so a text of 300 characters gives its first 254 and an
  // unterminated one is not read past that point.
  return std::string(text, strnlen(text, kPluginUiTextLimit));
}

// ---- The handle map: made once per run; a discard is for good.
struct HandleMap {
  std::map<void*, void*>* map = nullptr;
  // Tells a map that was thrown away from one not yet made: both have a null map pointer, but only
  // the second may be created on demand.
  bool discarded = false;
};
HandleMap& Handles() {
  static HandleMap h;
  return h;
}

// ---- The progress object of the plug-ins.
struct PluginProgress {
  // Handed to NewProgressTitled along with the title; it is static with the rest of the record, so
  // it outlasts the call that starts the progress.
  ProgressStorage storage;
  CUtProgress* object = nullptr;
  double fraction = 0;
};
PluginProgress& Progress() {
  static PluginProgress p;
  return p;
}
// Does nothing when no progress is open, so start and reset can call it unconditionally. Clearing
// the pointer is what makes later set and title calls answer -1.
void DiscardProgress() {
  PluginProgress& p = Progress();
  if (!p.object) return;
  DisposeProgress(p.object);
  p.object = nullptr;
  p.fraction = 0;
}

}  // namespace

void SetManagedWindowHooks(const ManagedWindowHooks& hooks) { gHooks = hooks; }
const ManagedWindowHooks& GetManagedWindowHooks() { return gHooks; }
bool IsPluginBalloonHelpOn() { return gBalloons; }
bool IsPluginProgressOpen() { return Progress().object != nullptr; }
double PluginProgressFraction() { return Progress().fraction; }
const char* PluginProgressTitle() { return Progress().object ? Progress().object->title().c_str() : ""; }

void ResetPluginUiServices() {
  DiscardProgress();
  {
    std::lock_guard<std::recursive_mutex> lock(WindowHandleMapLock());
    delete Handles().map;
    // A fresh record also clears the discarded mark, the one way the map becomes usable again
    // after a discard.
    Handles() = HandleMap{};
  }
  for (int16_t slot = kFirstManagedSlot; slot <= kLastManagedSlot; ++slot)
    if (GetWindowOfNumber(slot)) ResetWindowSlot(slot);
  gBalloons = false;
}

extern "C" {

// ---- Windows

int32_t qv_ManageWindow(void* nativeWindow, intptr_t option, int32_t closeFlag, int32_t* slotOut) {
  if (!nativeWindow) return -1;
  int16_t slot = kFirstManagedSlot;
  while (slot <= kLastManagedSlot && GetWindowOfNumber(slot)) ++slot;
  if (slot > kLastManagedSlot) return -1;
  // The id follows from the slot: slot 234 gives 1100 and slot 333 gives 1199.
  const int16_t id = int16_t(slot + kManagedWindowIdBase);
  WindowPtr window = gHooks.wrap ? gHooks.wrap(nativeWindow, option, id) : static_cast<WindowPtr>(nativeWindow);
  if (!window || (!gHooks.wrap && !IsToolboxWindow(window))) return -1;
  // One window in two slots would be closed twice.
  for (int16_t n = kFirstManagedSlot; n <= kLastManagedSlot; ++n)
    if (GetWindowOfNumber(n) == window) return -1;
  // The slot record is written only after the checks above have passed, so a refused window leaves
  // the slot free.
  WindowSlotRec* rec = WindowSlotOf(slot);
  rec->window = window;
  rec->secondWindow = nullptr;
  rec->ownerObject = nullptr;
  rec->resFile = CurResFile();
  rec->resourceId = id;
  rec->kindTag = kWindTag;
  if (!gHooks.wrap) ZMKXSetWindowNumber(window, slot);
  if (gHooks.setCloseHandling) gHooks.setCloseHandling(window, closeFlag != 0);
  if (slotOut) *slotOut = slot;
  return 0;
}

// Resetting the slot comes last, because the earlier steps still work with the slot number and its
// window.
int32_t qv_UnmanageWindow(int32_t slot) {
  WindowPtr window = ManagedWindow(slot);
  if (!window) return -1;
  if (gHooks.removeFromRegistry) gHooks.removeFromRegistry(int16_t(slot));
  if (ZMKXIsWindowCollapsed(window)) ZMKXCollapseWindow(window, 0, false);
  if (GetFrontWindowSlot() == slot) SetFrontWindowSlot(374);
  // The window stays the plug-in's: only the slot lets it go.
  ResetWindowSlot(int16_t(slot));
  return 0;
}

int32_t qv_ShowManagedWindow(int32_t slot, int32_t command) {
  WindowPtr window = ManagedWindow(slot);
  if (!window) return -1;
  switch (command) {
    case 0: HideWindow(window); break;
    case 5:
      ShowWindow(window);
      SelectWindow(window);
      SetFrontWindowSlot(int16_t(slot));
      break;
    case 6:
      if (ZMKXIsWindowCollapsed(window)) ZMKXCollapseWindow(window, 0, false);
      if (gHooks.restore) gHooks.restore(int16_t(slot));
      break;
    case 9:
      if (ZMKXIsWindowCollapsed(window)) {
        ZMKXCollapseWindow(window, 0, false);
        if (gHooks.expand) gHooks.expand(int16_t(slot));
      }
      break;
    // An unknown command changes nothing and still returns 0; -1 is kept for a slot without a
    // window.
    default: break;
  }
  return 0;
}

// Operation 0 stores *value under the key, replacing an earlier entry; 1 removes the key; 2 looks
// it up, and with a null value just tells whether it is there. A null key with operation 1 and a
// null value discards the whole map, after which each call returns -3 until the services are
// reset.
int32_t qv_ManageWindowHandleMap(void* key, void** value, int32_t operation) {
  std::lock_guard<std::recursive_mutex> lock(WindowHandleMapLock());
  HandleMap& h = Handles();
  if (h.discarded) return -3;
  if (!h.map) {
    h.map = new (std::nothrow) std::map<void*, void*>;
    if (!h.map) return -3;
  }
  if (!key) {
    if (operation != 1 || value) return -2;
    delete h.map;
    h.map = nullptr;
    h.discarded = true;
    return 0;
  }
  switch (operation) {
    case 0:
      if (!value) return -1;
      (*h.map)[key] = *value;
      return 0;
    case 1: return h.map->erase(key) ? 0 : -1;
    case 2: {
      const auto it = h.map->find(key);
      if (it == h.map->end()) return -1;
      if (value) *value = it->second;
      return 0;
    }
    default: return -1;
  }
}

// ---- Alerts and help

void qv_Ok_Alert(const char* a, const char* b, const char* c) {
  const std::string sa = Cut(a), sb = Cut(b), sc = Cut(c);
  // A null text is passed on as null, not as the empty string Cut makes of it. The named copies
  // keep the pointers valid during the alert.
  OK_Alert(a ? sa.c_str() : nullptr, b ? sb.c_str() : nullptr, c ? sc.c_str() : nullptr);
}

int32_t qv_Ok_Cancel_Alert(const char* a, const char* b, const char* c) {
  const std::string sa = Cut(a), sb = Cut(b), sc = Cut(c);
  return OK_Cancel_Alert(a ? sa.c_str() : nullptr, b ? sb.c_str() : nullptr, c ? sc.c_str() : nullptr) ? 1 : 0;
}

int32_t qv_SetBalloonHelp(int32_t on) {
  // Only exactly 1 switches the balloons on; any other value, 2 for instance, switches them off.
  gBalloons = on == 1;
  if (gHooks.enableBalloons) gHooks.enableBalloons(gBalloons);
  return 0;
}

int32_t qv_HandleBalloonHelp(int32_t message, void* block, int32_t* kind, void** p1, void** p2, void** p3,
                             void** p4) {
  // The record is the native layer's: its decoder is the one the list dialogs use too.
  return ZMKXDecodeHelpRequest(message, block, kind, p1, p2, p3, p4);
}

// ---- Progress and the task manager

int32_t qv_StartProgress(const char* title) {
  // A progress still open is disposed first, since there is a single storage for it.
  DiscardProgress();
  PluginProgress& p = Progress();
  try {
    p.object = NewProgressTitled(&p.storage, CUtString(Cut(title)), 0);
  } catch (...) {
    p.object = nullptr;
  }
  return p.object ? 0 : -1;
}

int32_t qv_SetProgress(double fraction) {
  PluginProgress& p = Progress();
  if (!p.object) return -1;
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
  if (!(fraction >= 0 && fraction <= 1)) return -2;
  p.object->set(fraction);
  p.fraction = fraction;
  return 0;
}

int32_t qv_SetProgressTitle(const char* title) {
  PluginProgress& p = Progress();
  if (!p.object) return -1;
  if (!title) return -2;
  p.object->title(CUtString(Cut(title)));
  return 0;
}

int32_t qv_StopProgress(void) {
  if (!Progress().object) return -1;
  DiscardProgress();
  return 0;
}

// Returns the earlier setting so that the caller can put it back afterwards.
int32_t qv_SetProgressSilent(int32_t silent) {
  const int32_t before = qvi_GetSilent();
  qvi_SetSilent(silent);
  return before;
}

int32_t qv_TaskManagerUpdateProgress(int32_t a, int32_t b, const char* text) {
  if (!IsProcessBookLoaded()) return 0;
  // The record holds 16-bit numbers: larger ones are refused rather than wrapped.
  if (a < INT16_MIN || a > INT16_MAX || b < INT16_MIN || b > INT16_MAX) return -1;
  // 1 means the update was sent; 0 means it was not, which is also the answer while no process
  // book is loaded.
  return SendTaskProgress(int16_t(a), int16_t(b), text) ? 1 : 0;
}

int32_t qv_ToggleTaskManager(void) {
  CamPalToggleTaskManager(1);
  return 0;
}

// ---- Formatting

int32_t qv_PrecisionString(char* out, double value, int32_t cText, int32_t decimals) {
  if (!out) return -1;
  std::string text;
  // The negated comparison catches NaN as well as infinities and huge values, which get a resource
  // text instead of digits. The bound also keeps the output within the buffer: 39 digits, a sign,
  // a point and 15 decimals make 56 characters.
  if (!(std::fabs(value) <= 3.4e38)) {
    char item[256] = {};
    getlocalresstr(item, 3, 11);
    text = item;
  } else {
    // -1 asks for the program's own precision; other values are clamped, so -4 gives 0 places and
    // 20 gives 15.
    const int32_t places = decimals == -1 ? GetRealPrecision() : std::clamp(decimals, 0, 15);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", int(places), value);
    text = buffer;
    // Zeros are stripped only behind a decimal point: 2.500 becomes 2.5 and 3.000 becomes 3, while
    // 100 printed without decimals keeps its zeros.
    if (text.find('.') != std::string::npos) {
      while (!text.empty() && text.back() == '0') text.pop_back();
      if (!text.empty() && text.back() == '.') text.pop_back();
    }
    // A small negative value can round to nothing: -0.0004 at three places prints -0.000, is
    // stripped to -0 and ends as 0.
    if (text == "-0") text = "0";
  }
  if (text.size() > 255) text.resize(255);
  if (cText) {
    std::memcpy(out, text.c_str(), text.size() + 1);
  } else {
    // The other form is a length byte followed by the characters, without a terminator; the cut to
    // 255 above makes the length fit that byte.
    out[0] = char(uint8_t(text.size()));
    std::memcpy(out + 1, text.data(), text.size());
  }
  return 0;
}

int32_t qv_GetStringPrecision(int32_t useTool, int32_t* decimals) {
  if (!decimals) return -1;
  // Only the low byte counts as the flag, so 256 reads as off and the part's units decide.
  if (useTool & 0xFF) {
    const int16_t process = GetCurrentProcess();
    const int16_t tool = process > 0 && GetProcessStatus(process) != 0 ? GetProcessTool(process) : 0;
    if (tool > 0) *decimals = GetToolUnits(tool) == 1 ? 5 : 3;
    return 0;
  }
  *decimals = QVTools::GetPartUnits() == QVTools::kToolInch ? 5 : 3;
  return 0;
}

// ---- Other

int32_t qv_SetTBMessage(const char* text) {
  if (!text) return 0;
  SetToolbarMessage(Cut(text).c_str());
  return 0;
}

int32_t qv_UpdateUISel(void) {
  // Without an open part the refresh is refused with -1; with one, the call returns 0 even if the
  // hook is unset.
  if (!ApiPartOpen()) return -1;
  if (gHooks.updateSelectionUI) gHooks.updateSelectionUI();
  return 0;
}

int32_t qv_UpdateSyncDlog(void) {
  if (gHooks.updateSyncChart) gHooks.updateSyncChart();
  return 0;
}

}  // extern "C"
