/*
 * Opens, toggles and places windows, returns the CAD palette to its resting state, and decides
 * what appears when an operation's data is opened. Simple openers look up a dialog number in
 * kDlogWindows, make the window through the window table and then run the initialiser hook. The
 * palette functions move the palette state and the tool state together, ending the current
 * interaction before a reset. OpenOpDataWindow records the shown operation in gShownOp, and the
 * next call uses it to tell the previous operation that it closes.
 */
#include "app/window_openers.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "app/view_palette_window.h"
#include "app/window_open_commands.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "document/custom_fields.h"
#include "document/op_services.h"
#include "document/op_value_queries.h"
#include "document/operations.h"
#include "document/op_queries.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/workgroups.h"
#include "pathdata/curvetools/shape_offset_palette.h"
#include "machine/workpieces/station_rows.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/custom_op_registries.h"
#include "services/font_resources.h"
#include "toolkit/scrolltext/scroll_text_wind.h"
#include "toolkit/slots/window_slot_ops.h"
#include "ui/dialogs/cadpalette/prompt_window.h"
#include "ui/reports/wg_geo_list.h"
#include "ui/wizards/summary/op_summary.h"

namespace {

WindowOpenerHooks gHooks;

constexpr int16_t kMessages = 911;
constexpr int16_t kToolNotReadyText = 57;
constexpr int16_t kOpNotEditableText = 85;
constexpr int32_t kOpClosesEvent = 30;
constexpr int32_t kOpOpensEvent = 28;
constexpr int32_t kRestingState = 40;
constexpr int32_t kRestingToolKind = 12;
constexpr int16_t kCadPaletteWindow = 10;
// The prompt window (11) is the construction prompt's kPromptWindow.
constexpr int16_t kSolutionsWindow = 15;
constexpr int16_t kEngravingDlog = 63;
constexpr int16_t kOpDialogModule = 1;
constexpr int32_t kModuleClose = 2;
constexpr const char* kAdv3DKindName = "Advanced 3D Machining";

// 0 means no operation. Both copies are written only by SetOpDataWindowOp, which keeps them equal.
int16_t gShownOp = 0;
int32_t gShownOp32 = 0;
bool gEngravingPrimed = false;

struct DlogWindow {
  int16_t window, dlog;
};
constexpr DlogWindow kDlogWindows[] = {
    {kPocketOptionsWindow, 65}, {kDefaultsWindow67, 133}, {kDefaultsWindow104, 136},
    {kPrefsWindow51, 130},      {kPocketMainWindow, 37},  {kUserPlungeWindow, 36},
    {kPaletteWindow58, 72},
};

// 0 stands for a window without an entry, which MakeFromDlog takes as a failure: window 67 gives
// 133, while window 55 gives 0 and nothing is made.
int16_t DlogOf(int16_t window) {
  for (const DlogWindow& d : kDlogWindows)
    if (d.window == window) return d.dlog;
  return 0;
}

bool IsOpen(int16_t window) { return GetWindowOfNumber(window) != nullptr; }

// Through the window table's dialog opener, which start-up fills with the toolkit's NewDlogWindow.
bool OpenDialog(int16_t dlog, int16_t window) {
  // Until start-up has filled openDialogWindow this answers false, so the callers that test the
  // result open nothing.
  const WindowTableHooks& table = GetWindowTableHooks();
  return table.openDialogWindow && table.openDialogWindow(dlog, window);
}

void Init(int16_t window) {
  if (gHooks.initWindow) gHooks.initWindow(window);
}

// Made from the dialog resource of the table, then filled.
bool MakeFromDlog(int16_t window) {
  const int16_t dlog = DlogOf(window);
  if (dlog == 0 || !OpenDialog(dlog, window)) return false;
  Init(window);
  return true;
}

void ShowAndFront(int16_t window) {
  ShowWindowSlot(window, false);
  SelectWindowSlot(window, 1);
}

// The palettes stay on the screen across a reset and a return to a prompt state: a hidden
// palette could no longer be clicked while the actions palette still shows it on.
void Show(int16_t window) {
  if (WindowPtr w = GetWindowOfNumber(window)) ShowWindow(w);
}

// The palette state is held in two places, and both are written here so that they can't drift
// apart.
void SetRestingState(int32_t state) {
  SetPaletteState(state);
  gPaletteToolState = state;
}

// Passes the state being left, so it has to run before SetRestingState; afterwards the hook would
// be given the new state.
void EndInteraction() {
  if (gHooks.endInteraction) gHooks.endInteraction(GetPaletteState());
}

// Event e for op: the general callbacks, then those of the empty name, then those of the
// operation's own type.
void TellOpEvent(int32_t event, int16_t op) {
  OpCallEventCallbacks(event, op, 0, nullptr);
  OpCustomTypeEvent("", event, op, 0, nullptr);
  // With status 0 the operation's info is not read and its own type is not told; the general and
  // empty-name callbacks have run by then.
  if (GetOpStatus(op) == 0) return;
  trOpInfo info;
  GetOpInfo(&info, op);
  OpCustomTypeEvent(GetOpTypeName(info).c_str(), event, op, 0, nullptr);
}

// What a custom operation answers to event 28: whether it shows a window of its own, and the
// name of its kind.
struct OpOpensReply {
  int32_t answered;
  char name[256];
};

// Event 28 for op; true when the operation's own custom kind shows its own window instead.
bool TellOpOpens(int16_t op) {
  OpCallEventCallbacks(kOpOpensEvent, op, 0, nullptr);
  if (GetOpStatus(op) == 0) return false;
  trOpInfo info;
  GetOpInfo(&info, op);
  const std::string type = GetOpTypeName(info);
  // The reply goes by address in the event's 64-bit value.
  OpOpensReply reply{};
  int32_t result = 0;
  const bool called = CustomOpEventCallbacks::Invoke(type.c_str(), kOpOpensEvent, op,
                                                     int64_t(reinterpret_cast<intptr_t>(&reply)), &result);
  // The callback fills the buffer, so the last byte is forced to 0 to keep strcmp inside the 256
  // bytes.
  reply.name[sizeof reply.name - 1] = 0;
  const bool custom = HasOpCustomName(op) != 0;
  // True makes OpenOpDataWindow stop. A reply naming the advanced 3-D kind gives false even when
  // answered, so that operation goes on to the ordinary window.
  return called && reply.answered != 0 && custom && std::strcmp(reply.name, kAdv3DKindName) != 0;
}

void CloseOpDialogModule() {
  const WindowHelperHooks& helpers = GetWindowHelperHooks();
  if (helpers.callDlogModule) helpers.callDlogModule(kOpDialogModule, kModuleClose, -1, 0);
}

void HideOpData() {
  if (gHooks.hideOpDataWindow) gHooks.hideOpDataWindow();
}

}  // namespace

void SetWindowOpenerHooks(const WindowOpenerHooks& hooks) { gHooks = hooks; }
const WindowOpenerHooks& GetWindowOpenerHooks() { return gHooks; }

void OpenOrFrontWindow(int16_t window) {
  if (IsOpen(window)) {
    SelectWindowSlot(window, 1);
    return;
  }
  MakeFromDlog(window);
}

void OpenWindow51() { OpenOrFrontWindow(kPrefsWindow51); }
void OpenWindow67() { OpenOrFrontWindow(kDefaultsWindow67); }
void OpenWindow104() { OpenOrFrontWindow(kDefaultsWindow104); }
void OpenPocketOptionsWindow() { OpenOrFrontWindow(kPocketOptionsWindow); }
void OpenPocketMainWindow() { OpenOrFrontWindow(kPocketMainWindow); }
void OpenUserPlungeWindow() { OpenOrFrontWindow(kUserPlungeWindow); }

void ShowPaletteWindow58() {
  // MakeFromDlog is tried only when the window is missing; if it fails there is nothing to show or
  // select.
  if (!IsOpen(kPaletteWindow58) && !MakeFromDlog(kPaletteWindow58)) return;
  ShowAndFront(kPaletteWindow58);
}

void ToggleShapeOffsetPalette() {
  if (IsOpen(kShapeOffsetWindow))
    CloseWindowByNumber(kShapeOffsetWindow);
  else
    OpenShapeOffsetPalette();
}

void ToggleStationListWindow() {
  if (IsOpen(kStationListWindow)) {
    CloseWindowByNumber(kStationListWindow);
    return;
  }
  // There is no dialog entry to use here: the initialiser makes the window, and the show that
  // follows needs it to exist.
  Init(kStationListWindow);
  ShowWindowSlot(kStationListWindow, false);
}

void OpenWindowByNumber(int16_t window) {
  if (!IsOpen(window)) Init(window);
  ShowAndFront(window);
}

void ShowListWindow(int16_t window) {
  // Other numbers are turned away because the choices below treat anything but the workgroup list
  // as the summary.
  if (window != kWorkgroupListWindow && window != kSummaryWindow) return;
  if (IsOpen(window)) {
    SelectWindowSlot(window, 1);
    return;
  }
  // The 'WIND' resource holds the place the window was last left at (SaveWindowBounds). Both
  // are report windows: scrolling text in the reports' font.
  const int16_t wind = window == kWorkgroupListWindow ? 129 : 132;
  // Starts from the scrolling text defaults, which GetFontRes is then given the chance to replace
  // with the window's own font record.
  FontRec font{kScrollTextDefaultFont, kScrollTextDefaultSize};
  GetFontRes(&font, window == kWorkgroupListWindow ? kWGGeoListFontRes : kScrollTextFontRecord);
  auto* object = new CScrollTextWind(wind, window, font.font, font.size);
  // The constructor can't return a failure, so a null window is the sign of one, and the object is
  // deleted here. After a successful open this function keeps no pointer to it.
  if (!object->GetWindow()) {
    delete object;
    return;
  }
  // The workgroup geometry list of the current workgroup.
  if (window == kWorkgroupListWindow) AttachWGGeoList(object->GetWindow(), GetCurWG());
  // ---- The operation summary sheet: its rows, print pages and text export.
  if (window == kSummaryWindow) {
    InitOperationSummary(GetScrollTextView(object->GetWindow()));
    ScrollTextLayout(object->GetWindow());
  }
  Init(window);
  ShowWindowSlot(window, false);
}

void PlaceWindow4() {
  WindowPtr w = GetWindowOfNumber(kWindow4);
  if (!w) return;
  // Taken before window 4 is moved and shown, so that the window in front can be put back if
  // showing changes the order.
  WindowPtr front = FrontWindow();
  // Without a main device the rectangle stays at zero and the window goes to the left and top
  // origin. With a screen top of 0 and a menu bar of 20, the top becomes 0 + 20 + 3 = 23.
  Rect screen{0, 0, 0, 0};
  if (GDHandle device = GetMainDevice(); device && *device) screen = (*device)->gdRect;
  MoveWindow(w, screen.left, int16_t(screen.top + GetMBarHeight() + 3), false);
  ShowHide(w, true);
  if (front && front != w && FrontWindow() != front) SelectWindow(front);
}

void PrimeEngravingWindow() {
  // The flag spares later calls from opening the dialog and loading the fonts again;
  // ForgetEngravingWindowPrimed clears it.
  if (gEngravingPrimed) return;
  OpenDialog(kEngravingDlog, kEngravingWindow);
  if (gHooks.loadEngravingFonts) gHooks.loadEngravingFonts();
  CloseWindowByNumber(kEngravingWindow);
  gEngravingPrimed = true;
}
bool EngravingWindowPrimed() { return gEngravingPrimed; }
void ForgetEngravingWindowPrimed() { gEngravingPrimed = false; }

// Has three outcomes, each returning 0: palettes not set up, where at most the interaction is
// ended; already at rest, where nothing is touched; and the full reset. The return tool state is
// cleared in each case.
int32_t ResetPaletteStateTo(bool bringToFront) {
  ClearReturnToolState();
  const bool setUp = !gHooks.palettesSetUp || gHooks.palettesSetUp();
  if (!setUp) {
    // Even without palettes an active layer may have an interaction under way, so that is ended
    // and the state put to rest, but no palette is shown or refreshed.
    if (gHooks.paletteLayerActive && gHooks.paletteLayerActive()) {
      EndInteraction();
      CloseWindowByNumber(kSolutionsWindow);
      SetRestingState(kRestingState);
    }
    return 0;
  }
  // Both values must match. State 40 with a tool kind other than 12 still takes the full reset.
  if (GetPaletteState() == kRestingState && gPaletteToolKind == kRestingToolKind) return 0;
  // Ended while the old state is still set, since the hook receives that state; the windows close
  // and the state changes only afterwards.
  EndInteraction();
  CloseWindowByNumber(kPromptWindow);
  CloseWindowByNumber(kSolutionsWindow);
  SetRestingState(kRestingState);
  gPaletteToolKind = kRestingToolKind;
  if (gHooks.refreshPalettes) gHooks.refreshPalettes();
  Show(kCadPaletteWindow);
  if (bringToFront) SelectWindowSlot(kCadPaletteWindow, 1);
  if (IsOpen(kPromptWindow) && gHooks.placePromptWindow) gHooks.placePromptWindow();
  if (gHooks.refreshSlot) gHooks.refreshSlot(kCadPaletteWindow);
  if (gHooks.resetGeoInteraction) gHooks.resetGeoInteraction(!ZMKXGetNativeMode());
  if (gHooks.updateWorkgroupCaption) gHooks.updateWorkgroupCaption();
  if (gHooks.refreshPalettes) gHooks.refreshPalettes();
  if (gHooks.afterPaletteReset) gHooks.afterPaletteReset();
  return 0;
}

void InstallPaletteReset() { SetPaletteResetProc(&ResetPaletteStateTo); }

void EnterPromptState(int32_t state) {
  CloseWindowByNumber(kSolutionsWindow);
  // Palette and prompt are shown only if they exist; nothing is made here. The prompt is selected
  // last so that it lies in front of the palette.
  Show(kCadPaletteWindow);
  Show(kPromptWindow);
  SelectWindowSlot(kPromptWindow, 1);
  SetRestingState(state);
  if (gHooks.selectPromptText) gHooks.selectPromptText();
  if (gHooks.clearPromptLine) gHooks.clearPromptLine();
}

// The refusals come first, then the previous operation is closed, then the new one is recorded and
// told, and only then is a window chosen by machine and operation type. Several paths return
// early, so the order decides what stays recorded.
void OpenOpDataWindow(int16_t op, bool withProcessDialog) {
  // Tested before anything changes: a refusal here, or by the window layer below, leaves the shown
  // operation and its window as they were.
  if (GetToolStatus(GetOpTool(op)) == 1) {
    OK_Alert(kMessages, kToolNotReadyText);
    return;
  }
  if (gHooks.windowLayerAllows && !gHooks.windowLayerAllows()) return;
  // With operation 5 shown and 8 asked for, the window closes and 5 gets event 30. Asking for 5
  // again, or having 0 recorded, skips this.
  if (gShownOp > 0 && gShownOp != op) {
    CloseWindowByNumber(kOpDataWindow);
    // The operation that was shown is the one whose window closes.
    TellOpEvent(kOpClosesEvent, gShownOp);
  }
  if (gHooks.opEditable && !gHooks.opEditable(op)) {
    // Recording 0 means the next call sends no closing event for an operation that was refused.
    SetOpDataWindowOp(0);
    OK_Alert(kMessages, kOpNotEditableText);
    return;
  }
  // Recorded before event 28, so a callback that asks GetOpDataWindowOp already gets the new
  // operation. It stays recorded when one of the returns below opens nothing.
  SetOpDataWindowOp(op);
  if (TellOpOpens(op)) return;
  if (GetOpMachineType(op) == 1) {
    // Negative kinds open nothing. Kinds 0 to 3 hide the data window, close the dialog module and
    // go on to the operation window; kind 4 does the same clearing but then shows the data window
    // and stops. Kinds above 4 go on without hiding or closing anything.
    const int32_t kind = GetLOpType(op);
    if (kind < 0) return;
    if (kind == 4) {
      HideOpData();
      CloseOpDialogModule();
      if (gHooks.showOpDataWindow) gHooks.showOpDataWindow(op);
      return;
    }
    if (kind <= 3) {
      HideOpData();
      CloseOpDialogModule();
    }
  } else {
    // For the other machine types, kinds above 4 open nothing, and the dialog module is not
    // closed.
    if (GetMOpType(op) > 4) return;
    HideOpData();
  }
  const bool modules = gHooks.dlogModulesPresent && gHooks.dlogModulesPresent();
  // The process dialog is passed on as wanted only when the caller asked for it and the modules
  // are present.
  if (gHooks.openOperationWindow) gHooks.openOperationWindow(op, withProcessDialog && modules);
}

void OpenOperationDialog(int16_t op) { OpenOpDataWindow(op, false); }

int16_t GetOpDataWindowOp() { return gShownOp; }
int32_t GetOpDataWindowOp32() { return gShownOp32; }
void SetOpDataWindowOp(int16_t op) {
  gShownOp = op;
  gShownOp32 = op;
}

// ---- Process palettes and small tabs -----------------------------------------------------------

namespace {
GeoPaletteBuilders gGeoBuilders;
constexpr int16_t kCSPaletteWindow = 59;
constexpr int16_t kCSPaletteDlog = 35;
}  // namespace

void OpenOptionPalette89() { OpenPocketOptionsWindow(); }
void OpenOptionPalette90() { OpenConWallsWindow(); }
void OpenOptionPalette94() { OpenConPocWallsWindow(); }
void OpenEntryPalette61() { OpenUserPlungeWindow(); }
void OpenEntryPalette62() { OpenPocketMainWindow(); }
void OpenEntryPalette63() { OpenHelixWindow(); }

void SetGeoPaletteBuilders(const GeoPaletteBuilders& builders) { gGeoBuilders = builders; }

void ToggleWGPalette() {
  if (IsOpen(kPaletteWindow58)) {
    CloseWindowByNumber(kPaletteWindow58);
    return;
  }
  if (!OpenDialog(DlogOf(kPaletteWindow58), kPaletteWindow58)) return;
  // When a builder is set, showing the window is left to it; only without one is the bare dialog
  // shown and brought to the front.
  if (gGeoBuilders.buildWGPalette) gGeoBuilders.buildWGPalette();
  else ShowAndFront(kPaletteWindow58);
}

void OpenCSPalette() {
  if (IsOpen(kCSPaletteWindow)) {
    SelectWindowSlot(kCSPaletteWindow, 1);
    return;
  }
  // Window 59 has no entry in kDlogWindows, so its dialog number is given directly instead of
  // through DlogOf.
  if (!OpenDialog(kCSPaletteDlog, kCSPaletteWindow)) return;
  if (gGeoBuilders.buildCSPalette) gGeoBuilders.buildCSPalette();
  else ShowAndFront(kCSPaletteWindow);
}
