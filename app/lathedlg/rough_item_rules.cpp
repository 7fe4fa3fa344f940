// The item rules of the lathe roughing window (69): what its hits do beyond storing the item, and
// which of its items are shown, enabled and how they look by the cut side, the method, the
// pattern shift, the material lookup, the part's automatic clearances and the process's tool.
#include "app/lathedlg/lathe_dialog_hooks.h"

#include "app/lathedlg/lathe_dialog_services.h"
#include "app/lathedlg/rough_dialog.h"
#include "app/lathedlg/thread_drill_dialogs.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "display/geowindow/display_options.h"
#include "document/defaults/process_sections.h"
#include "document/op_info.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/draw/item_drawing.h"
#include "tools/classes/tool_store.h"
#include "tools/classes/lathe_tool.h"
#include "tools/material/material_callbacks.h"
#include "ui/dialogs/machining_calculator.h"
#include "ui/framework/machine_popups.h"
#include "ui/framework/shell_updates.h"

namespace {

constexpr int16_t W = kLatheRoughWindow;
constexpr int16_t S = kRoughSubWindow;
constexpr int16_t kNoDialogWindow = 374;
constexpr int16_t kRoughPlungeModule = 2;
constexpr int32_t kModulePassProcess = 0;
constexpr int32_t kModuleClose = 2;
constexpr int16_t kUnitLabels = 5;
constexpr int32_t kGrooveLatheKind = 210;
constexpr int16_t kRoughPlungeDefaults = 12;

// While the window is being set up the rules only show and enable: opening the dialog changes
// neither the record nor the defaults.
bool gSettingUp = false;

bool IsOpen(int16_t window) { return GetWindowOfNumber(window) != nullptr; }
bool On(int16_t item) { return TKGetItemValue(W, item) != 0; }
void Show(int16_t item, bool shown) { TKSetItemVisible(W, item, shown); }
void Enable(int16_t item, bool on) { TKEnableItem(W, item, on); }
void Select(int16_t item) {
  if (WindowPtr w = GetWindowOfNumber(W)) SelectDialogItemText(w, item, 0, 32767);
}
void Flip(int16_t item) {
  TKToggleCheck(W, item);
  OnLatheRoughItem(item);
}
void TurnOnAndCommit(int16_t item) {
  TKSetItemValue(W, item, 1, true);
  OnLatheRoughItem(item);
}
void TurnOffAndCommit(int16_t item) {
  TKSetItemValue(W, item, 0, true);
  OnLatheRoughItem(item);
}

// The cut side's radio (5, 6, 7 or 89); 0 when none is on.
int16_t CutSideRadio() {
  for (int16_t radio : {5, 6, 7, 89})
    if (TKItemRec(W, radio) && On(radio)) return radio;
  return 0;
}

bool IsGrooveTool() {
  const QVTools::QV_LatheTool* tool = QVTools::GetLatheTool(GetProcessTool(LatheDialogProcess()));
  return tool && int32_t(tool->GetType()) == kGrooveLatheKind;
}

// The position items: the cut side's items are each shown unless the part's automatic clearances
// take them (p), or shown only while the pattern shift runs outside the plunge method (c).
void RefreshPositionItems(int16_t m, bool option, bool fromFocus) {
  const bool p = !(option && On(92));
  const bool c = On(62) && !On(26);
  bool shown[7] = {};  // 8, 10, 12, 14, 16, 18, 87
  const int16_t items[7] = {8, 10, 12, 14, 16, 18, 87};
  auto set = [&](int16_t item, bool on) {
    for (int i = 0; i < 7; ++i)
      if (items[i] == item) shown[i] = on;
  };
  switch (m) {
    case 5: set(8, p); set(12, p); set(14, c); break;
    case 6: set(10, p); set(14, p); set(12, c); break;
    case 7: set(12, p); set(16, p); set(18, c); break;
    case 89: set(8, p); set(87, p); set(18, c); break;
    default: break;
  }
  const bool radial = m == 5 || m == 6;
  // The radial sides show diameters or radii as the part does; the axial sides plain lengths.
  // Set up anew before their visibility, which a new set-up resets.
  const int32_t kind = radial ? kTKRadDiaNumericEditText : kTKNumericEditText;
  for (int16_t item : {8, 10, 12, 14})
    if (TKItemRec(W, item) && TKGetItemKind(W, item) != kind) InitLatheNumber(W, item, kind, OnRoughPointPicked);
  for (int i = 0; i < 7; ++i) Show(items[i], shown[i]);
  Show(22, radial);
  Show(20, radial);
  Show(21, !radial);
  const bool plunge = On(26);
  int16_t again[3] = {0, 0, 0};
  int16_t select = 0;
  switch (m) {
    case 5: again[0] = 8; again[1] = 12; again[2] = plunge ? 0 : 14; select = 8; break;
    case 6: again[0] = 10; again[1] = 14; again[2] = plunge ? 0 : 12; select = 10; break;
    case 7: again[0] = 12; again[1] = 16; again[2] = plunge ? 0 : 18; select = 12; break;
    case 89: again[0] = 8; again[1] = 87; again[2] = plunge ? 0 : 18; select = 8; break;
    default: break;
  }
  for (int16_t item : again)
    if (item) RefreshLatheRoughItem(item);
  if (select && !fromFocus) Select(select);
}

// The groove tool's own finish items (114 and 101 to 104) stand in for item 84.
void RefreshGrooveItems() {
  const bool groove = IsGrooveTool();
  const bool method24 = On(24);
  Show(114, groove);
  Enable(114, method24);
  const bool own = groove && On(114);
  for (int16_t item : {101, 103, 104}) Show(item, own);
  Show(84, !own);
  if (own) {
    Enable(84, true);
    if (!gSettingUp) OnLatheRoughItem(84);
    Enable(100, method24);
    for (int16_t item : {101, 103, 104}) Enable(item, method24 && On(100));
    return;
  }
  Enable(100, method24 && On(84));
  if (!method24 || gSettingUp) return;
  if (!On(84)) {
    TurnOnAndCommit(100);
  } else if (!On(100)) {
    Enable(79, false);
    Enable(69, false);
    TurnOffAndCommit(69);
  }
}

// The roughing method radios: load the method's defaults when it was not the method already.
void HitMethod(int16_t item, int16_t section, int16_t showAgain) {
  const bool wasOn = On(item);
  trOpInfo info;
  if (!ReadLatheDialogRecord(info)) return;
  if (!wasOn) LoadProcessDefaults(info, section);
  TKSetRadio(W, item);
  StoreLatheDialogRecord(info);
  if (showAgain) RefreshLatheRoughItem(showAgain);
  RefreshLatheRoughItems(false);
  RefreshLatheRoughMethodItems();
  OnLatheRoughItem(item);
  RefreshLatheRoughLevelItems();
}

void PopUpAndCommit(int16_t item) {
  int16_t menu = 0;
  const int16_t chosen = TKTrackPopUp(W, item, true, &menu);
  if (chosen > 0) TKSetPopUpValue(W, item, chosen, true);
  OnLatheRoughItem(item);
}

}  // namespace

// The material database's switch: turned off it closes the database's window; turned on, the
// database must accept it, else the switch goes back off.
void ToggleLatheMaterialSwitch(int16_t window, int16_t item) {
  TKToggleTextPictItem(window, item);
  const bool on = TKGetItemValue(window, item) != 0;
  if (!on) CallMaterialDBCallback(0, nullptr, 1);
  else if (CallMaterialDBCallback(0, nullptr, 0) == 0) TKToggleTextPictItem(window, item);
}

// The hole diagram's presentation: in native mode a background picture behind the other items,
// otherwise a picture switch.
void PresentLatheDialogPicture(int16_t window, int16_t item) {
  if (!TKItemRec(window, item)) return;
  if (ZMKXGetNativeMode()) {
    TKInitBGPict(true, window, item, GetPaletteItemPictID(window, item, 0), 0, false, true);
  } else {
    TKInitPictureCOCO(true, false, window, item, 0, false);
  }
  TKInvalItem(window, item, 0, 0);
}

void RefreshLatheRoughItems(bool fromFocus) {
  if (!IsOpen(W)) return;
  const bool option = AutoLatheClearancesOn();
  Enable(42, false);
  Enable(92, option);
  RefreshPositionItems(CutSideRadio(), option, fromFocus);
  const bool shift = On(62);
  Enable(66, shift);
  Enable(65, !shift);
  Enable(63, !shift);
  const bool allows69 = !(option && On(92)) && shift && !On(25) && !On(109);
  // Check 69 is hit off before it is disabled, so that its record and its options follow.
  if (!allows69 && On(69) && !gSettingUp) LatheRoughItemHit(69);
  Enable(69, allows69);
  RefreshLatheRoughOptionItems();
  if (fromFocus) Select(63);
  UpdateAxisLabels(W);
  PresentLatheDialogPicture(W, 23);
  RefreshGrooveItems();
}

void RefreshLatheRoughMethodItems() {
  if (!IsOpen(W)) return;
  const bool m24 = On(24), m109 = On(109);
  for (int16_t item : {27, 29, 30, 84}) Enable(item, m24);
  for (int16_t item : {112, 110, 111}) Enable(item, m109);
  Show(4, !On(25));
  PresentLatheDialogPicture(W, 23);
  if (m24) Select(27);
  else if (m109) Select(112);
}

void RefreshLatheRoughLabels() {
  if (!IsOpen(W)) return;
  const bool lookup = On(49);
  Enable(51, lookup);
  Enable(53, lookup);
  char text[256] = {};
  if (!lookup) {
    getlocalresstr(text, kUnitLabels, 16);
    TKSetItemText(W, 82, text);
    Show(56, true);
    Show(77, false);
    Show(78, false);
    return;
  }
  const bool inch = PartUnitsInches();
  getlocalresstr(text, kUnitLabels, inch ? 17 : 18);
  TKSetItemText(W, 82, text);
  Show(77, inch);
  Show(78, !inch);
  Show(56, false);
}

void RefreshLatheRoughOptionItems() {
  if (!IsOpen(W)) return;
  trOpInfo info;
  if (!ReadLatheDialogRecord(info)) return;
  // The part's automatic clearances take the process's own moves when the process asks for them.
  const bool excluded = AutoLatheClearancesOn() && info.get(OpInfoField<uint8_t>{436}) != 0;
  const bool allows = info.get(OpInfoField<uint8_t>{402}) != 0 && !excluded;
  Enable(79, allows);
  const bool more = allows && info.get(OpInfoField<uint8_t>{536}) != 0;
  for (int16_t item : {105, 107, 108}) Enable(item, more);
}

void LatheRoughItemHit(int16_t item) {
  if (!IsOpen(W)) return;
  switch (item) {
    case 1: case 4: case 66: case 72: case 73: case 74: case 75:
      Flip(item);
      break;
    case 2:
      Flip(2);
      SetXSideTitle(W, 2, 90);
      break;
    case 5: case 6: case 7: case 89: {
      TKSetRadio(W, item);
      OnLatheRoughItem(item);
      trOpInfo info;
      if (ReadLatheDialogRecord(info)) {
        ApplyLatheRoughModeValues(info);
        StoreLatheDialogRecord(info);
      }
      RefreshLatheRoughItems(false);
      break;
    }
    case 24:
      HitMethod(24, kRoughSecondDefaults, 27);
      CloseWindowByNumber(S);
      CallDlogModule(kRoughPlungeModule, kModuleClose, LatheDialogProcess(), 0);
      break;
    case 25:
      HitMethod(25, kRoughPlungeDefaults, 0);
      CloseWindowByNumber(S);
      CallDlogModule(kRoughPlungeModule, kModulePassProcess, LatheDialogProcess(), 0);
      break;
    case 26:
      HitMethod(26, kRoughSubDefaults, 0);
      // Tells the plunge module to close, then brings the options window up.
      OpenRoughSubDialog();
      break;
    case 109:
      HitMethod(109, kRoughMethodDefaults, 112);
      CloseWindowByNumber(S);
      CallDlogModule(kRoughPlungeModule, kModuleClose, LatheDialogProcess(), 0);
      break;
    case 49:
      TKToggleCheck(W, 49);
      RefreshLatheRoughLabels();
      OnLatheRoughItem(49);
      // The spindle speed the lookup gave and the one typed take turns in item 54.
      RestoreRoughItem54(W);
      // The material window's speed items follow whether the lookup runs.
      UpdateMaterialItems();
      break;
    case 50: ToggleLatheMaterialSwitch(W, 50); break;
    case 61: case 62:
      TKSetRadio(W, item);
      OnLatheRoughItem(item);
      RefreshLatheRoughItems(true);
      break;
    case 69:
      TKToggleCheck(W, 69);
      Enable(79, On(69));
      OnLatheRoughItem(69);
      RefreshLatheRoughOptionItems();
      break;
    case 70:
      TKToggleCheck(W, 70);
      Enable(71, On(70));
      OnLatheRoughItem(70);
      break;
    case 71: PopUpAndCommit(71); break;
    case 79:
      Flip(79);
      RefreshLatheRoughOptionItems();
      break;
    case 82: case 83: case 98: HandleMaterialLookupItem(item); break;
    case 84: case 91: case 92: case 100: case 114:
      Flip(item);
      RefreshLatheRoughItems(false);
      break;
    case 85: TrackWorkPiecePopUp(W, 85, kNoDialogWindow, kNoDialogWindow); break;
    default: break;
  }
  // The options window's shift values follow the pattern shift radio.
  if (IsOpen(S)) {
    const bool shift = On(62);
    for (int16_t sub : {7, 8, 10, 11, 13, 14, 15, 17}) TKEnableItem(S, sub, shift);
  }
}

void RefreshLatheDialogsForPartOption() {
  const bool option = AutoLatheClearancesOn();
  struct Window {
    int16_t window, check;
    void (*refresh)();
  };
  const Window windows[] = {{W, 92, [] { RefreshLatheRoughItems(false); }},
                            {kLatheThreadWindow, 90, RefreshLatheThreadItems},
                            {kLatheDrillWindow, 74, RefreshLatheDrillItems}};
  for (const Window& w : windows) {
    if (!IsOpen(w.window)) continue;
    if (!option && TKGetItemValue(w.window, w.check) != 0) {
      TKSetItemValue(w.window, w.check, 0, true);
      OnLatheProcessItem(w.check);
    }
    w.refresh();
    return;
  }
}

void ApplyLatheRoughRulesAtSetUp() {
  gSettingUp = true;
  RefreshLatheRoughItems(false);
  RefreshLatheRoughMethodItems();
  RefreshLatheRoughLabels();
  RefreshLatheRoughLevelItems();
  gSettingUp = false;
}
