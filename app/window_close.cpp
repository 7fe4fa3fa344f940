#include "app/window_table.h"
#include "app/window_clicks.h"
#include "app/window_open_commands.h"

#include "geometry/param_geo_context.h"
#include "platform/toolbox_util.h"
#include "services/log.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/framework/process_tab_group.h"
#include "ui/framework/variable_walker.h"
#include "ui/processdlg/entry_palettes.h"
#include "ui/spreadsheet/variable_rows.h"

#include <array>
#include <initializer_list>

int32_t gCurrentFrontWindow = kNoWindow;
int32_t gPaletteToolKind = 12;
int32_t gPaletteToolState = 40;
uint8_t gSpreadsheetActive = 0;
int32_t gLatheThreadDlgFlag = 0;

namespace {

WindowTableHooks gHooks;
std::array<bool, kWindowCount> gPartDependent{};

constexpr int16_t kActions = 2;
constexpr int16_t kCadPalette = 10;
constexpr int16_t kCamPalette = 13;
constexpr int16_t kGeometryWindow = 9;
constexpr int16_t kMillProcessDialog = 131;
constexpr int16_t kPromptWindow = 11;
// The switches of the workgroup list (window 52) and the workgroup settings (58) on the CAD
// palette and on the prompt window.
constexpr int16_t kCadWGSettingsSwitch = 19, kCadWGListSwitch = 20;
constexpr int16_t kPromptWGListSwitch = 24, kPromptWGSettingsSwitch = 25;
constexpr int32_t kDefaultToolKind = 12;
constexpr int32_t kDefaultToolState = 40;

bool IsOpen(int16_t n) { return GetWindowOfNumber(n) != nullptr; }

void CloseEach(std::initializer_list<int16_t> windows) {
  for (int16_t w : windows) CloseWindowByNumber(w);
}

void ClearSlot(WindowSlotRec& slot) {
  slot.window = nullptr;
  slot.resFile = -1;
  slot.resourceId = -1;
  slot.kindTag = 0;
}

// TKCloseDialog: the toolkit closes the window and clears its slot.
void CloseDialogOf(int16_t n) {
  if (gHooks.closeDialog) {
    gHooks.closeDialog(n);
    return;
  }
  WindowSlotRec& slot = gWindowTable[n];
  if (slot.window && IsValidWindowPtr(slot.window)) DisposeWindow(slot.window);
  ClearSlot(slot);
}

void RefreshFrontWindow() {
  if (RecomputeFrontWindow() != kNoWindow && gHooks.frameTileListPalette)
    gHooks.frameTileListPalette();
}


bool IsMillProcessTab(int32_t n) {
  switch (n) {
    case 132: case 133: case 134: case 135: case 136: case 369: case 371: return true;
    default: return false;
  }
}

// A tab of the mill process dialog in front keeps the dialog itself highlighted.
void HighlightMillProcessDialog() {
  if (IsMillProcessTab(gCurrentFrontWindow) && gHooks.highlightWindow)
    gHooks.highlightWindow(kMillProcessDialog);
}

void RedrawCadPalette(int32_t toolKind) {
  if (IsOpen(kCadPalette) && gHooks.redrawCadPalette) gHooks.redrawCadPalette(toolKind);
}

void InvalidateItem(int16_t window, int16_t item) {
  if (IsOpen(window) && gHooks.invalidateItem) gHooks.invalidateItem(window, item);
}

// Only picture items of kind 25 own an offscreen picture; any other kind is a fault: a beep.
void DisposeItemPicture(int16_t window, int16_t item) {
  if (gHooks.disposeItemPicture && !gHooks.disposeItemPicture(window, item)) SysBeep(10);
}

bool ItemOn(int16_t window, int16_t item) {
  return IsOpen(window) && gHooks.itemOn && gHooks.itemOn(window, item);
}



// The shell's own tear-down steps of a window; the rest reaches its subsystem via tearDown.
void RunTearDownSteps(int16_t n) {
  switch (n) {
    case 7:
      if (ItemOn(kCadPalette, 9)) {
        ReleaseWindowItem(kCadPalette, 9);
        if (gHooks.refreshCadPalette) gHooks.refreshCadPalette();
        RedrawCadPalette(kDefaultToolKind);
      }
      CloseEach({85, 86, 87});
      gSpreadsheetActive = 0;
      break;
    case 86: CloseVariableWindowData(); break;
    case 87: CloseFormulaWindowData(); break;
    case 11:
      if ((gPaletteToolState == 15 || gPaletteToolState == 3) && gHooks.finishPreSelection)
        gHooks.finishPreSelection();
      break;
    case 17:
      DisposeItemPicture(17, 6);
      CloseWindowByNumber(212);
      break;
    case 18: ReleaseWindowItem(116, 3); break;
    case 23: {
      const int32_t lathe = gHooks.currentLatheKind ? gHooks.currentLatheKind() : -1;
      static constexpr int16_t kLatheWindow[] = {69, 70, 71};
      static constexpr int16_t kLatheItem[] = {50, 76, 54};
      if (lathe >= 1 && lathe <= 3) {
        ReleaseWindowItem(kLatheWindow[lathe - 1], kLatheItem[lathe - 1]);
        InvalidateItem(kLatheWindow[lathe - 1], kLatheItem[lathe - 1]);
      }
      if (IsOpen(kMillProcessDialog)) {
        CloseWindowByNumber(173);
        static constexpr int16_t kMillItem[] = {17, 1, 14, 35, 4};
        const int32_t mill = gHooks.currentMillKind ? gHooks.currentMillKind() : -1;
        if (mill >= 0 && mill <= 4) {
          ReleaseWindowItem(132, kMillItem[mill]);
          InvalidateItem(132, kMillItem[mill]);
        }
      }
      CloseWindowByNumber(46);
      break;
    }
    case 31: CloseTransformWindows(); break;
    case 43:
    case 44:
      // The protocol file stays open while the other communication window is.
      if (!IsOpen(n == 43 ? 44 : 43) && gHooks.closeProtocolFile) gHooks.closeProtocolFile();
      break;
    case 45:
    case 99: gPaletteToolKind = kDefaultToolKind; break;
    case 52:
      // A workgroup switch shows whether the list is up, however the list went.
      ReleaseWindowItem(kActions, 8);
      ReleaseWindowItem(kCadPalette, kCadWGListSwitch);
      ReleaseWindowItem(kPromptWindow, kPromptWGListSwitch);
      break;
    case 58:
      ReleaseWindowItem(kCadPalette, kCadWGSettingsSwitch);
      ReleaseWindowItem(kPromptWindow, kPromptWGSettingsSwitch);
      break;
    case 57:
      ReleaseWindowItem(kActions, 9);
      CloseEach({59, 160});
      break;
    case 59:
      // The CAD palette's item 19 is the workgroup settings switch (window 58), not this
      // window's: only the prompt's item is released here.
      if (gPaletteToolState != kDefaultToolState) ReleaseWindowItem(kPromptWindow, 26, true);
      break;
    case 69:
      CloseWindowByNumber(77);
      if (gHooks.latheRoughPlungeModule) gHooks.latheRoughPlungeModule(2);
      break;
    case 70: gLatheThreadDlgFlag = 0; break;
    case 89:
      // The two option buttons show one setting: both flip together.
      if (ItemOn(132, 177) || ItemOn(134, 109)) {
        const bool text = gHooks.processOptionItemsAreText && gHooks.processOptionItemsAreText();
        if (gHooks.toggleItem) {
          if (IsOpen(132)) gHooks.toggleItem(132, 177, text);
          if (IsOpen(134)) gHooks.toggleItem(134, 109, text);
        }
      }
      break;
    case 90:
    case 94:
      // Released as a click would, so the process dialog updates what the button shows.
      if (ItemOn(132, 115) && gHooks.clickItem) gHooks.clickItem(132, 115);
      break;
    case 96:
      ForEachParamGeoContext(-1, [](ParamGeoContext& c) { c.SetActive(false); });
      ReleaseToolKind4Item(n);
      break;
    case 97:
    case 98:
    case 103: ReleaseToolKind4Item(n); break;
    case 105:
      CloseEach({106, 152});
      ReleaseWindowItem(kActions, 12);
      break;
    case 106:
      CloseEach({108, 118, 109, 110, 125, 126, 107});
      ReleaseWindowItem(105, 1);
      break;
    case 107: ReleaseWindowItem(106, 9); break;
    case 108: ReleaseWindowItem(106, 1); break;
    case 109: ReleaseWindowItem(106, 3); break;
    case 110: ReleaseWindowItem(106, 4); break;
    case 118: ReleaseWindowItem(106, 2); break;
    case 125: ReleaseWindowItem(106, 5); break;
    case 114:
      if (ItemOn(kCadPalette, 10)) {
        ReleaseWindowItem(kCadPalette, 10);
        RedrawCadPalette(4);
      }
      break;
    case 102:
      DisposeItemPicture(102, 12);
      DisposeItemPicture(102, 33);
      break;
    case 124: DisposeItemPicture(124, 12); break;
    case 115:
      SaveDialogBounds(15010, 115);
      ReleaseWindowItem(kActions, 13);
      break;
    case 127: SaveDialogBounds(15019, 127); break;
    case 116:
      CloseEach({111, 99, 117, 18, 163, 224});
      ReleaseWindowItem(kActions, 11);
      break;
    case 117: ReleaseWindowItem(116, 2); break;
    case 122:
      ReleaseWindowItem(kActions, 10);
      // 159 may reopen itself while it closes: a second close, and no more.
      CloseEach({157, 158, 161, 159, 159});
      break;
    case 131:
      CloseTabWindows(131, CloseWindowByNumber);
      CloseEach({89, 90, 94});
      CloseEntryPalettes();
      CloseEach({173, 225, 231});
      break;
    case 211: ReleaseWindowItem(kActions, 16); break;
    default: break;
  }
}

}  // namespace

namespace {
// The toolkit's window table closes a slot through the shell's closer; set before the process
// entry so that every user of the table, start-up included, closes with the tear-down.
const bool gToolkitCloserSet = [] {
  ToolkitHooks hooks = GetToolkitHooks();
  hooks.closeWindowByNumber = CloseWindowByNumber;
  SetToolkitHooks(hooks);
  return true;
}();
}  // namespace

void SetWindowTableHooks(const WindowTableHooks& hooks) { gHooks = hooks; }
const WindowTableHooks& GetWindowTableHooks() { return gHooks; }

void SetWindowPartDependent(int16_t n, bool on) {
  if (n >= 0 && n < kWindowCount) gPartDependent[size_t(n)] = on;
}
bool IsWindowPartDependent(int16_t n) {
  return n >= 0 && n < kWindowCount && gPartDependent[size_t(n)];
}

bool IsFrontWindowExempt(int16_t n) {
  switch (n) {
    case 0: case 2: case 9: case 10: case 12: case 13: case 14: case 30: case 178: return true;
    default: return false;
  }
}

int32_t RecomputeFrontWindow() {
  gCurrentFrontWindow = kNoWindow;
  for (WindowPtr w = LMGetWindowList(); w; w = GetNextWindow(w)) {
    if (!w->visible) continue;
    for (int16_t n = 0; n < kNoWindow; ++n) {
      if (gWindowTable[n].window != w) continue;
      if (!IsFrontWindowExempt(n)) {
        gCurrentFrontWindow = n;
        return gCurrentFrontWindow;
      }
      break;
    }
  }
  return gCurrentFrontWindow;
}

void ReleaseWindowItem(int16_t window, int16_t item, bool textPicture) {
  if (!IsOpen(window) || !gHooks.itemOn || !gHooks.itemOn(window, item)) return;
  if (gHooks.toggleItem) gHooks.toggleItem(window, item, textPicture);
}

void CloseWindowByNumber(int16_t n) {
  if (n == 208 && gHooks.closeUtilDialog) gHooks.closeUtilDialog();
  if (n < 0 || n >= kNoWindow) return;
  WindowSlotRec& slot = gWindowTable[n];
  if (!slot.window) return;
  // The actions palette owns the CAM palette while its button 4 is down.
  if (n == kCamPalette && IsOpen(kActions) && gHooks.itemOn && gHooks.itemOn(kActions, 4) &&
      gHooks.toggleActionsItem) {
    gHooks.toggleActionsItem(4);
    return;
  }
  // A window object may refuse to close (a value it cannot accept): it then keeps everything it
  // had, its custom tab order included, so the tear-down runs only once the close is certain.
  if (slot.ownerObject && gHooks.mayClose && !gHooks.mayClose(slot.ownerObject, n)) return;
  if (gHooks.beforeTearDown) gHooks.beforeTearDown(n);

  if (slot.ownerObject) {
    void* object = slot.ownerObject;
    slot.ownerObject = nullptr;
    if (gHooks.deleteObject) gHooks.deleteObject(object, n);
    CloseDialogOf(n);
    RefreshFrontWindow();
    return;
  }
  if (n >= 53 && n <= 55) {  // text list windows: no dialog behind them
    if (gHooks.tearDown) gHooks.tearDown(n);
    HideWindow(slot.window);
    if (IsValidWindowPtr(slot.window)) DisposeWindow(slot.window);
    ClearSlot(slot);
    RefreshFrontWindow();
    return;
  }
  if (n == kGeometryWindow) {  // never closed: it keeps its slot
    HideWindow(slot.window);
    return;
  }
  if (gHooks.tearDown) gHooks.tearDown(n);
  RunTearDownSteps(n);
  if (!slot.window) return;  // a step closed it already

  if (n >= 234 && n <= 333) {  // hosted for an external dialog module: hidden, slot kept
    if (!(gHooks.moduleClosesWindow && gHooks.moduleClosesWindow(n))) HideWindow(slot.window);
    if (gHooks.hostWindowGone) gHooks.hostWindowGone(n);
    return;
  }
  CloseDialogOf(n);
  RefreshFrontWindow();
  RefreshMaterialDisplay();
  if (n == 23 && gHooks.updateDeleteButton) gHooks.updateDeleteButton();
  HighlightMillProcessDialog();
  if (n == 23 && gHooks.currentIsLatheContour && gHooks.currentIsLatheContour() &&
      gHooks.latheContourModule)
    gHooks.latheContourModule(4);
  if ((n == 80 || n == 81) && gHooks.toolHostMessage) gHooks.toolHostMessage(4109);
}

void CloseWorkWindows(bool preferences) {
  // The transform dialogs close even when their main dialog (31) is not open.
  CloseTransformWindows();
  CloseEach({31, 96, 103, 131});
  CloseEach({96, 124, 127, 16, 58, 59, 211, 114});
  if (gHooks.closeWorkWindowsExtra) gHooks.closeWorkWindowsExtra(preferences);
  if (preferences) {
    if (ItemOn(kActions, 1) && gHooks.toggleActionsItem) gHooks.toggleActionsItem(1);
    CloseEach({102, 67, 101});
  }
  if (IsOpen(kActions) && gHooks.itemOn && gHooks.toggleActionsItem)
    for (int16_t item = 2; item <= 14; ++item)
      if (gHooks.itemOn(kActions, item)) gHooks.toggleActionsItem(item);
  CloseEach({53, 54, 55});
  for (int16_t n = 0; n < kWindowCount; ++n)
    if (gPartDependent[size_t(n)]) CloseWindowByNumber(n);
}

void PostDialogClosed() {
  ReleaseWindowItem(kActions, 7);
  RefreshFrontWindow();
  RefreshMaterialDisplay();
  HighlightMillProcessDialog();
}

void ShowCommunication() {
  constexpr int16_t kCommunication = 43;
  if (IsOpen(kCommunication)) {
    CloseWindowByNumber(kCommunication);
    return;
  }
  if (!gHooks.openDialogWindow || !gHooks.openDialogWindow(24, kCommunication)) {
    KvLogInfo("the communication window could not be opened");
    return;
  }
  // The window opened from the posting dialog is set up as the menu's opening sets it up.
  if (const auto& open = GetWindowOpenCommandHooks(); open.setUpComWindow) open.setUpComWindow();
}

void RefreshMaterialDisplay() {
  if (gHooks.customMaterialInstalled && gHooks.customMaterialInstalled() &&
      gHooks.refreshMaterialDisplay)
    gHooks.refreshMaterialDisplay();
}
