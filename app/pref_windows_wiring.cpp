#include "app/pref_windows_wiring.h"

#include "app/cut_part_playback.h"
#include "app/hook_chain.h"
#include "app/update_brackets.h"
#include "app/utility_windows.h"
#include "app/window_openers.h"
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
#include "toolkit/items/text_style.h"
#include "ui/prefs/graphics_prefs_window.h"

#include <string>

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

constexpr int16_t kDefaultsWindow67 = 67, kDefaultsWindow104 = 104;
constexpr int16_t kPrintPopUpMenu = 32, kPrintWindowHeight = 103;

// Window 51 (dialog 130), the print settings: the captions widened to their texts, the three
// radio groups (geometry 1 to 3, solids 6 and 7, 11 and 12), the picture pair 13 and 14, the
// frames, the pop-up 10 of menu 32; the window is 103 pixels high; then the stored settings.
void SetUpPrintWindow() {
  constexpr int16_t w = kPrintWindow;
  TKInitItemRecords(w);
  for (int16_t item : {5, 9, 16}) {
    TKInitStaticText(true, w, item, 0);
    FitItemToText(w, item);
  }
  for (int16_t item : {1, 2, 3}) TKInitRadio(true, 1, item == 1, w, item, 0);
  for (int16_t item : {6, 7}) TKInitRadio(true, 2, item == 6, w, item, 0);
  for (int16_t item : {11, 12}) TKInitRadio(true, 3, item == 11, w, item, 0);
  TKInitPictureButton(true, true, w, 13, 0, 4);
  TKInitPictureButton(true, false, w, 14, 0, 4);
  for (int16_t item : {4, 8, 15}) TKInitStaticFrame(true, w, item, 0);
  TKInitPopUp(true, kPrintPopUpMenu, 1, w, 10, 0, true);
  if (WindowPtr win = SlotWindow(w)) {
    const Rect r = win->portRect;
    SizeWindow(win, int16_t(r.right - r.left), kPrintWindowHeight, true);
  }
  ShowDlogDefaults(w);
}

// Window 67 (dialog 133): eleven texts 1, 4, ..., 31 with their frames 2, 5, ..., 32, the
// captions 24, 27, 30 and 33; the first text selected.
void SetUpWindow67() {
  constexpr int16_t w = kDefaultsWindow67;
  TKInitItemRecords(w);
  for (int16_t item = 1; item <= 31; item = int16_t(item + 3)) TKInitEditText(true, w, item, int16_t(item + 1), kTKCheckAny, 0);
  for (int16_t item : {24, 27, 30, 33}) TKInitStaticText(true, w, item, 0);
  ShowDlogDefaults(w);
  if (WindowPtr win = SlotWindow(w); win && IsDialog(win)) SelectDialogItemText(win, 1, 0, 32767);
}

// Window 104 (dialog 136): the check boxes 2 to 10, 12, 14 to 18, 20, 21, 22 and 24, and the
// user text 23 that shows the texts of items 1, 11, 13, 19 and 23 of the dialog, one a line.
void SetUpWindow104() {
  constexpr int16_t w = kDefaultsWindow104;
  std::string joined;
  for (int16_t item : {1, 11, 13, 19, 23}) {
    char text[256] = {};
    TKGetItemTextN(w, item, text, sizeof text);
    if (text[0] == 0) continue;
    if (!joined.empty()) joined += '\r';
    joined += text;
  }
  if (joined.size() > 255) joined.resize(255);
  TKInitItemRecords(w);
  for (int16_t item : {2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 15, 16, 17, 18, 20, 21, 22, 24})
    TKInitCheck(true, 0, w, item, 0);
  const TextStyleBlock style = TKTextStyle(joined.c_str(), 0, 12);
  TKInitUserText(true, w, 23, &style, 0);
  ShowDlogDefaults(w);
}

void (*gNextInitWindow)(int16_t) = nullptr;

void InitWindow(int16_t window) {
  switch (window) {
    case kPrintWindow: SetUpPrintWindow(); return;
    case kDefaultsWindow67: SetUpWindow67(); return;
    case kDefaultsWindow104: SetUpWindow104(); return;
    default: break;
  }
  if (gNextInitWindow) gNextInitWindow(window);
}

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

  WindowOpenerHooks openers = GetWindowOpenerHooks();
  ChainHook(openers.initWindow, InitWindow, gNextInitWindow);
  SetWindowOpenerHooks(openers);
}
