#include "app/cadpal_wiring.h"

#include "app/axis_label_windows.h"
#include "app/comm_settings_window.h"
#include "app/construction_inputs.h"
#include "app/context/connect_selection.h"
#include "app/hook_chain.h"
#include "app/window_helpers.h"
#include "app/selection_buttons.h"
#include "app/window_clicks.h"
#include "app/list_dialog_openers.h"
#include "app/window_open_commands.h"
#include "app/window_openers.h"
#include "app/window_table.h"
#include "display/geowindow/geo_repaint.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/geo_services.h"
#include "geometry/select_list.h"
#include "machine/def/mach_queries.h"
#include "pathdata/constructions/palette_constructions.h"
#include "platform/windows.h"
#include "solids/operations/silhouette_curves.h"
#include "toolkit/table/window_table.h"
#include "toolkit/window_numbers.h"
#include "platform/dialogs.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "ui/dialogs/cad_palette.h"
#include "ui/dialogs/cadpalette/construction_prompt.h"
#include "ui/dialogs/cadpalette/construction_windows.h"
#include "ui/dialogs/cadpalette/palette_levels.h"
#include "ui/dialogs/cadpalette/palette_tools.h"
#include "ui/dialogs/cadpalette/prompt_window.h"
#include "ui/dialogs/point_on_arc.h"
#include "ui/framework/cs_wg_popups.h"
#include "ui/dialogs/hole_extract_dialog.h"

namespace {

void (*gNextInitWindow)(int16_t) = nullptr;
// The palette's workgroup switches on every level: 19 the settings, 20 the list.
constexpr int16_t kWorkgroupSettingsItem = 19;
constexpr int16_t kWorkgroupSwitchItem = 20;
int16_t gFramedRectEntry = 0;

// The construction windows are made and set up by their own opener.
void InitWindow(int16_t window) {
  if (IsConstructionWindow(window)) {
    OpenConstructionWindow(window);
    return;
  }
  if (gNextInitWindow) gNextInitWindow(window);
}

// Window 97's chosen reference point: the frame of the one before is drawn over by the next
// update, the new one framed now.
void FrameRectangleEntry(int16_t item) {
  if (WindowPtr w = GetWindowOfNumber(kRectangleWindow); w && gFramedRectEntry >= 21 && gFramedRectEntry != item) {
    Rect r{};
    if (TKGetItemRect(kRectangleWindow, gFramedRectEntry, &r)) {
      InsetRect(&r, -3, -3);
      InvalWindowRect(w, &r);
    }
  }
  gFramedRectEntry = item;
  FrameConstructionItem(int16_t(item - 21));
}

}  // namespace

void WorkgroupListSwitch(int16_t window, int16_t item) {
  if (!TKIsItemEnabled(window, item)) return;
  const bool wasOn = TKGetItemValue(window, item) != 0;
  // Held down while off, the switch offers the part's workgroups (and a new one) instead of
  // opening the list.
  if (!wasOn && IsClickHeld(window, item)) {
    TrackWGPopUp(window, item);
    return;
  }
  // The palette's switch and the prompt's picture button flip alike.
  TKSetItemValue(window, item, wasOn ? 0 : 1, true);
  if (!wasOn)
    CreateListDialog(kWGListWindow);
  else
    CloseWindowByNumber(kWGListWindow);
}

void WorkgroupSettingsSwitch(int16_t window, int16_t item) {
  if (!TKIsItemEnabled(window, item)) return;
  const bool on = TKGetItemValue(window, item) == 0;
  TKSetItemValue(window, item, on ? 1 : 0, true);
  if (on != (GetWindowOfNumber(kPaletteWindow58) != nullptr)) ToggleWGPalette();
  if (on && !GetWindowOfNumber(kPaletteWindow58)) TKSetItemValue(window, item, 0, true);
}

void WireConstructionWindows() {
  ConstructionWindowHooks h;
  h.showBusy = ShowDoItBusy;
  h.showIdle = ShowDoItIdle;
  h.frameEntry = FrameRectangleEntry;
  // Below the CAD palette, its left edges lined up.
  h.placeBelowPalette = [](int16_t window) {
    WindowPtr palette = GetWindowOfNumber(kCadPaletteWindowNumber), w = GetWindowOfNumber(window);
    if (!palette || !w) return;
    const Rect p = GetWindowGlobalRect(kCadPaletteWindowNumber);
    MoveWindow(w, p.left, int16_t(p.bottom + 4), false);
  };
  h.selectionChanged = NotifySelectionChanged;
  SetConstructionWindowHooks(h);
  WindowOpenerHooks openers = GetWindowOpenerHooks();
  ChainHook(openers.initWindow, InitWindow, gNextInitWindow);
  SetWindowOpenerHooks(openers);
}

void WirePromptWindow() {
  // The constructions' palette state and the shell's tool state are one value.
  BindPaletteState(&gPaletteToolState);
  PromptWindowHooks h = GetPromptWindowHooks();
  h.isOpen = [] { return GetWindowOfNumber(kPromptWindow) != nullptr; };
  h.close = [] { CloseWindowByNumber(kPromptWindow); };
  h.showInFront = [] {
    if (WindowPtr w = GetWindowOfNumber(kPromptWindow)) {
      ShowWindow(w);
      SelectWindow(w);
    }
  };
  h.openAndSetUp = OpenPromptDialog;
  SetPromptWindowHooks(h);
  PromptSetupHooks s;
  s.plainLathe = IsPlainLathe;
  s.anySelected = [] { return !GetGeoSelectList().Empty(); };
  s.applyConstruction = DoConstruction;
  s.itemPicture = [](int16_t item) { return GetPaletteItemPictID(kPromptWindow, item, 0); };
  // The prompt takes the palette's place (the toolbox aligns native windows itself).
  s.alignToPalette = [] { AlignWindowTo(kCadPaletteWindowNumber, kPromptWindow, false); };
  s.entryEdited = UpdatePromptOKItems;
  s.workgroupListItem = WorkgroupListSwitch;
  s.workgroupSettingsItem = WorkgroupSettingsSwitch;
  // Entity labels typed into the dialogs' fields ("P12", "L3") are read from the items' texts.
  GeoServiceHooks geo = GetGeoServiceHooks();
  geo.getItemText = [](void* dialog, int16_t item, StringPtr out) {
    out[0] = 0;
    if (!dialog || !IsDialog(static_cast<WindowPtr>(dialog))) return;
    int16_t type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(static_cast<DialogPtr>(dialog), item, &type, &h, &box);
    if (h) GetDialogItemText(h, out);
  };
  SetGeoServiceHooks(geo);
  SetPromptSetupHooks(s);
  InstallToolkitConstructionInputs();
  RegisterCADPaletteLevels();
  // The solid-derived geometry level: item 11 the hole extraction dialog (window 164), item 3 the
  // silhouette of the selected faces along the current CS's Z as part geometry, shown at once.
  SolidFeatureToolHooks solid;
  solid.holeExtractDialog = ToggleHoleExtractDialog;
  solid.solidEdgeCommand = [] {
    if (MakeSilhouetteCurves() > 0) RefreshGeoWindow(false, nullptr);
  };
  SetSolidFeatureToolHooks(solid);
  PaletteToolHooks tools;
  tools.plainLathe = IsPlainLathe;
  // The point-on-arc dialog of the point tools (window 190).
  tools.pointOnArcDialog = OpenPointOnArcDialog;
  // The main level's workgroup switches (every level's items 19 and 20 come here): the settings
  // window 58, set up for the current workgroup, and the workgroup list.
  tools.mainLevelFunction = [](int32_t function) {
    if (function == 5) ConnectSelection();
    if (function == 12) WorkgroupSettingsSwitch(kCADPalWindow, kWorkgroupSettingsItem);
    if (function == 11) WorkgroupListSwitch(kCADPalWindow, kWorkgroupSwitchItem);
  };
  // The construction windows the tools open: the engraving window (item 10 of the shapes) and
  // the shape offset palette (item 11) toggle; the others are made by their initialisers.
  tools.openConstructionWindow = [](int16_t window) {
    if (window == eEngravW)
      ToggleEngravWindow();
    else if (window == eShapeOffsetW)
      ToggleShapeOffsetPalette();
    else if (IsConstructionWindow(window))
      OpenConstructionWindow(window);
    else
      OpenWindowByNumber(window);
  };
  SetPaletteToolHooks(tools);
  WindowOpenerHooks openers = GetWindowOpenerHooks();
  // A prompt state entered selects the first field's text; the palette shows the items of the
  // tool kind it returns to.
  openers.selectPromptText = [] {
    if (WindowPtr w = GetWindowOfNumber(kPromptWindow); w && IsDialog(w)) SelectDialogItemText(w, 5, 0, 32767);
  };
  openers.refreshPalettes = [] {
    if (OpenCADPal()) SwitchCADSubPalette();
  };
  SetWindowOpenerHooks(openers);
}

void WireShellWindowSetups() {
  WireCommSettingsWindow();
  WireAxisLabelWindows();
  WirePromptWindow();
  WireConstructionWindows();
  WireListDialogOpeners();
}

bool StartPromptFromPick() {
  if (!GetWindowOfNumber(10)) return false;
  if (gPaletteToolKind < 0 || gPaletteToolKind > 2) return false;
  return StartConstructionPrompt(gPaletteToolKind);
}
