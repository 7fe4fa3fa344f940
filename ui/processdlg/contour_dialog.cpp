/*
 * Builds the contour process dialog from its tabs and switches between them. The opener makes the
 * process current and opens the frame window, then the builder has MakeTab create each tab's
 * window and shows the frame with tab 1 selected. Later switches, by click or by dispatch, end in
 * ShowContourTab, which shows the window, records the current tab and brings the tab bar into
 * line. Shell services go through a hook table whose members are tested before use.
 */
#include "ui/processdlg/contour_dialog.h"

#include "geometry/machine_def_seam.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "services/log.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/tab_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "tools/material/material_callbacks.h"
#include "ui/dialogs/process_options.h"
#include "ui/framework/process_tab_group.h"
#include "ui/processdlg/contour_main_tab.h"
#include "ui/processdlg/contour_solids_tab.h"
#include "ui/processdlg/entry_exit_tab.h"
#include "ui/processdlg/mill_feature_tab.h"
#include "ui/processdlg/proc_dlog.h"
#include "ui/processdlg/tab_marks.h"

namespace {

// Index 0 is a filler so that a tab number from 1 to 6 indexes the table directly.
constexpr int16_t kTabWindows[7] = {0, 132, 133, 134, 135, 136, 369};
constexpr int16_t kMaterialWindow = 23;
constexpr int16_t kMillFeatDialog = 313;
// The items each tab shares with the other: leaving one with its text cursor in one of them
// ends the editing first, so the other shows the committed value.
constexpr int16_t kSolidsShared[] = {15, 17, 21, 24, 27};
constexpr int16_t kMainShared[] = {32, 34, 38, 41, 45};

ContourDialogHooks gHooks;
int16_t gCurrentTab = 1;

WindowPtr Win(int16_t n) { return GetWindowOfNumber(n); }

// Ends text editing in `window` if the cursor is in one of the shared items; a cursor in any other
// item is left alone.
template <size_t N>
void EndSharedEditing(int16_t window, const int16_t (&shared)[N]) {
  WindowPtr w = Win(window);
  if (!w || !IsDialog(w)) return;
  const int16_t item = GetCurEditItem(window);
  bool mirrored = false;
  for (int16_t i : shared) mirrored = mirrored || i == item;
  if (!item || !mirrored) return;
  // Text that fails validation is not stored, yet the editing still ends below.
  if (ValidateEditItem(window, item)) StoreItemByWindow(window, item);
  // -1 tells the dialog manager that no text item is active.
  reinterpret_cast<DialogPeek>(w)->editField = -1;
}

// Creates one tab's window and returns the item it starts with; 0 means that the window was not
// made or has no starting item.
int16_t MakeTab(void*, int16_t tab, int16_t window) {
  switch (tab) {
    case 6:
      if (!OpenAxisTab(window, false)) return 0;
      if (CDlog* axis = DialogObjectOf(window); axis && axis->GetDefaultItem() > 0) return axis->GetDefaultItem();
      return 0;
    case 5:
      return OpenEntryExitTab(window) ? int16_t(3) : int16_t(0);
    case 4:
      return OpenContourCamTab(window) ? int16_t(2) : int16_t(0);
    case 3: {
      const bool made = OpenCntrSolidsTab(window);
      // The solids tab is enabled in the tab bar whether or not its window could be made.
      TKSetTabEnabled(kProcDlogWindow, kProcTabBarItem, 3, true);
      return made ? int16_t(2) : int16_t(0);
    }
    case 2:
      return OpenNewDialog(new CMillFeatTab(window, kMillFeatDialog)) ? GetFeatTabDefaultItem() : int16_t(0);
    case 1:
      return OpenCntrMainTab(window) ? int16_t(3) : int16_t(0);
    default:
      return 0;
  }
}

// Shows one tab's window, the requested item's text selected.
void ShowContourTabWindow(int16_t window, int16_t item) {
  // Only the main and solids tabs mirror each other's items, so the other tabs need no such step.
  if (window == kContourMainWindow)
    EndSharedEditing(kContourSolidsWindow, kSolidsShared);
  else if (window == kContourSolidsWindow)
    EndSharedEditing(kContourMainWindow, kMainShared);
  ShowTabWindow(window, item);
}

}  // namespace

int16_t ContourTabWindow(int16_t tab) { return tab >= 1 && tab <= 6 ? kTabWindows[tab] : int16_t(0); }

void SetContourDialogHooks(const ContourDialogHooks& hooks) { gHooks = hooks; }
const ContourDialogHooks& GetContourDialogHooks() { return gHooks; }

int16_t CurrentContourTab() { return gCurrentTab; }

// Fills the open frame window. The tabs are built and the zoom is run while the frame is not yet
// shown by this call, and the tab is selected after that. Without the window it logs and returns.
void BuildContourDialog(int16_t paletteItem) {
  if (!Win(kProcDlogWindow)) {
    KvLogDebug("BuildContourDialog: window 131 is not open");
    return;
  }
  SetProcDlogTitle(GetCurrentProcess());
  ResetProcTabBar(kProcDlogWindow);
  const bool rotary = MachineHasRotaryAxis();
  BuildProcDlogTabs(nullptr, ProcDlogTabCount(1, rotary), kContourTabTitles, MakeTab, nullptr);
  gCurrentTab = 1;
  if (gHooks.zoomFromPaletteItem) gHooks.zoomFromPaletteItem(paletteItem);
  ShowWindowSlot(kProcDlogWindow, true);
  TKSetSelectedTab(kProcDlogWindow, kProcTabBarItem, 1);
  OpenTabGroup(kProcDlogWindow);
  if (gHooks.enableMaterialDBItems && CustomMaterialDBActive(false)) gHooks.enableMaterialDBItems(true);
  if (Win(kProcCAMPaletteWindow) && gHooks.updateCAMPaletteItems) gHooks.updateCAMPaletteItems();
  UpdateProcDlogItems();
}

void OpenContourProcessDialog(int16_t process, int16_t mode) {
  (void)mode;
  // The process must be current before the tabs are built, because their items read the current
  // process's record.
  if (GetCurrentProcess() != process) SetCurrentProcess(process);
  if (!Win(kProcDlogWindow) && !NewDlogWindow(kContourDialogId, kProcDlogWindow)) {
    KvLogInfo("OpenContourProcessDialog: dialog %d could not be made", int(kContourDialogId));
    return;
  }
  BuildContourDialog(kContourPaletteTile);
}

// Numbers outside 1 to 6 are ignored. Only the main tab and the axis tab name an item to select;
// the others pass 0.
void ShowContourTab(int16_t tab) {
  if (tab < 1 || tab > 6) return;
  const int16_t window = kTabWindows[tab];
  int16_t item = 0;
  if (tab == 1) {
    item = 3;
  } else if (tab == 6) {
    // The axis tab may not exist, in which case the item stays 0.
    if (CDlog* axis = DialogObjectOf(window)) item = axis->GetDefaultItem();
  }
  ShowContourTabWindow(window, item);
  gCurrentTab = tab;
  // The bar is changed only when it differs, as it does when the switch did not start with a click
  // there.
  if (Win(kProcDlogWindow) && TKGetSelectedTab(kProcDlogWindow, kProcTabBarItem) != tab)
    TKSetSelectedTab(kProcDlogWindow, kProcTabBarItem, tab);
}

void TrackContourTabClick(Point where, bool reshow) {
  if (!Win(kProcDlogWindow)) return;
  int16_t current = TKGetSelectedTab(kProcDlogWindow, kProcTabBarItem);
  // A tab bar without a selection falls back to the tab last shown.
  if (reshow) return ShowContourTab(current > 0 ? current : gCurrentTab);
  int16_t chosen = 0;
  TKTrackTabs(kProcDlogWindow, kProcTabBarItem, where, &current, &chosen);
  // 0 means the click ended on no tab; a click on the current tab changes nothing either.
  if (chosen == 0 || chosen == current) return;
  if (Win(kMaterialWindow))
    if (auto close = GetToolkitHooks().closeWindowByNumber) close(kMaterialWindow);
  ShowContourTab(chosen);
}

void InstallContourTabDispatch() {
  SetProcessTypeTabHandlers(
      1, [](int16_t tab, bool) { ShowContourTab(tab); }, TrackContourTabClick);
}
