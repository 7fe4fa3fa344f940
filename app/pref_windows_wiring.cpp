#include "app/pref_windows_wiring.h"

#include "app/cut_part_playback.h"
#include "app/hook_chain.h"
#include "app/update_brackets.h"
#include "app/utility_windows.h"
#include "app/window_table.h"
#include "display/cutpart/render_switches.h"
#include "document/partio/part_document.h"
#include "document/prefs/machining_prefs.h"
#include "document/prefs/print_prefs.h"
#include "document/prefs/window_state_prefs.h"
#include "platform/dialogs.h"
#include "platform/port_services.h"
#include "platform/windows.h"
#include "solids/table/modeller_startup.h"
#include "platform/window_slots.h"
#include "toolkit/dlog/dlog_defaults_registry.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "ui/prefs/graphics_prefs_window.h"

namespace {

constexpr int16_t kPrintWindow = 51;
constexpr int16_t kDisplayPrefsWindow = 95;

void (*gEarlierTearDown)(int16_t) = nullptr;

void SetOn(int16_t w, int16_t item, bool on) { TKSetItemValue(w, item, on ? 1 : 0, true); }

// The print window's items from the live settings (radios 1 to 3, 6 and 7, 11 and 12, the
// pop-up 10, the picture pair 13 and 14).
void ShowPrintWindow(int16_t w) {
  ShowPrintPrefs();
  if (!SlotWindow(w)) return;
  const int32_t geometry = GetGeometryPrintSetting();
  for (int16_t item = 1; item <= 3; ++item) SetOn(w, item, geometry == item - 1);
  const int32_t solid = GetSolidPrintSetting();
  SetOn(w, 6, solid == 0);
  SetOn(w, 7, solid == 1);
  const int32_t radio = GetPrintRadioSetting();
  SetOn(w, 11, radio == 5);
  SetOn(w, 12, radio == 6);
  TKSetPopUpValue(w, 10, int16_t(GetPrintPopUpSetting()), true);
  const bool picture = GetPrintPictureSetting() != 0;
  SetOn(w, 13, picture);
  SetOn(w, 14, !picture);
}

void StorePrintWindow(int16_t) { StorePrintPrefs(); }

// Every window closed without a dialog object stores its kept values before it goes, except
// the text list windows 53 to 55, which keep none.
void PrefTearDown(int16_t n) {
  if (n < 53 || n > 55) ChangedDefaults(n);
  if (n == kGraphicsPrefsWindow) CloseGraphicsPrefs();
  if (gEarlierTearDown) gEarlierTearDown(n);
}

bool On(int16_t w, int16_t item) { return TKGetItemValue(w, item) != 0; }

// The user metrics 0 to 3 behind checks 14, 18, 19 and 20.
constexpr int16_t kMetricChecks[4] = {14, 18, 19, 20};

}  // namespace

int32_t SaveWindowStatePrefs() {
  const int16_t w = kDisplayPrefsWindow;
  WindowPtr window = SlotWindow(w);
  if (!window || ZMKXWinIsWindowSubclassed(window)) return 0;
  WindowStateRecord r;
  const auto sizeX = int16_t(GetItemReal(w, 4));
  const auto sizeY = int16_t(GetItemReal(w, 5));
  r.showMode = On(w, 1) ? 1 : On(w, 2) ? 2 : On(w, 3) ? 3 : 0;
  if (r.showMode == 3) {
    r.sizeX = sizeX;
    r.sizeY = sizeY;
  }
  r.captionOn = On(w, 8) ? 1 : 0;
  for (int m = 0; m < 4; ++m) ZMKXSetUserMetric(m, On(w, kMetricChecks[m]) ? 1 : 0);
  ZMKXSetUserMetric(4, int32_t(GetItemReal(w, 16)));
  return StoreWindowStatePrefs(r);
}

void ShowWindowStatePrefs() {
  const int16_t w = kDisplayPrefsWindow;
  if (!SlotWindow(w)) return;
  WindowStateRecord r;
  r.showMode = 1;  // a run that never stored its state shows the first choice
  LoadWindowStatePrefs(&r);
  for (int16_t item = 1; item <= 3; ++item) SetOn(w, item, r.showMode == item);
  SetOn(w, 8, r.captionOn == 1);
  SetItemRealValue(w, 4, r.sizeX);
  SetItemRealValue(w, 5, r.sizeY);
  TKEnableItem(w, 4, r.showMode == 3);
  TKEnableItem(w, 5, r.showMode == 3);
  TKEnableItem(w, 8, r.showMode == 2);
  for (int m = 0; m < 4; ++m) SetOn(w, kMetricChecks[m], ZMKXGetUserMetric(m, 0) != 0);
  SetItemRealValue(w, 16, ZMKXGetUserMetric(4, 0));
  const bool mayChange = ZMKXGetUserMetric(6, 0) != 0;
  TKEnableItem(w, 14, mayChange);
  TKEnableItem(w, 16, mayChange);
  for (int16_t item : {18, 19, 20}) TKEnableItem(w, item, true);
}

void WirePrefWindows() {
  InstallMachiningPrefLoaders();
  RegisterPartFlowStep("ApplyPartMachiningPref", [] {
    ApplyPartMachiningPref();
    return true;
  });
  RegisterDlogDefaults(kPrintWindow, {ShowPrintWindow, StorePrintWindow});
  RegisterDlogDefaults(kDisplayPrefsWindow,
                       {[](int16_t) { ShowWindowStatePrefs(); },
                        [](int16_t) { SaveWindowStatePrefs(); }});

  UtilityWindowHooks u = GetUtilityWindowHooks();
  u.changedDefaults = ChangedDefaults;
  u.setGeometryPrintSetting = SetGeometryPrintSetting;
  u.setSolidPrintSetting = SetSolidPrintSetting;
  u.setPrintPopUpSetting = SetPrintPopUpSetting;
  u.setPrintRadioSetting = SetPrintRadioSetting;
  u.setPrintPictureSetting = SetPrintPictureSetting;
  SetUtilityWindowHooks(u);

  InstallGraphicsPrefsWindow();
  UpdateBracketHooks brackets = GetUpdateBracketHooks();
  // The window has no dialog object to draw its items on an update: its items, then the swatch.
  brackets.drawColourSwatch = [] {
    if (WindowPtr w = SlotWindow(kGraphicsPrefsWindow); w && IsDialog(w)) DrawDialog(w);
    DrawGraphicsPrefsColour();
  };
  SetUpdateBracketHooks(brackets);
  // The cut part draws its tools clipped while the graphics preferences' switch is on.
  GraphicsSwitchHooks switches = GetGraphicsSwitchHooks();
  switches.toolClipChanged = SetClipTools;
  SetGraphicsSwitchHooks(switches);

  CutPartPlaybackHooks playback = GetCutPartPlaybackHooks();
  playback.showDlogDefaults = ShowDlogDefaults;
  SetCutPartPlaybackHooks(playback);

  WindowTableHooks table = GetWindowTableHooks();
  ChainHook(table.tearDown, PrefTearDown, gEarlierTearDown);
  SetWindowTableHooks(table);
}
