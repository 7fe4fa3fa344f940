#include "app/hole_wizard_wiring.h"

#include <cstring>

#include "app/actions_palette.h"
#include "app/cam_palette.h"
#include "app/event_pending.h"
#include "app/window_clicks.h"
#include "app/window_table.h"
#include "app/context/delete_selected.h"
#include "app/globals.h"
#include "app/hook_chain.h"
#include "app/window_openers.h"
#include "app/redo_all.h"
#include "app/startup.h"
#include "app/startup_hooks.h"
#include "app/tile_lists.h"
#include "document/op_services.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "toolkit/items/item_values.h"
#include "tools/part/tool_list.h"
#include "plugins/internal/qvi.h"
#include "plugins/script/dialogs_tour.h"
#include "ui/dialogs/cad_palette.h"
#include "ui/dialogs/cadpalette/palette_tools.h"
#include "ui/dialogs/context_menu.h"
#include "ui/wizards/hole/pattern_page.h"
#include "ui/wizards/hole/bore_info_prefs.h"
#include "ui/wizards/hole/build_page.h"
#include "ui/wizards/hole/hole_tables.h"
#include "plugins/api/qv_plugin.h"
#include "toolpaths/holes/hole_tables.h"
#include "ui/wizards/wiz_manager.h"
#include "ui/wizards/hole/hole_prefs.h"
#include "ui/wizards/hole/hole_wizard_hooks.h"
#include "ui/wizards/hole/step_processes.h"
#include "ui/wizards/stock/stock_pages.h"
// Tools made from the wizard's tool requests.
#include "document/op_services.h"
#include "tools/part/tool_requests.h"
#include "ui/framework/tile_moves.h"
#include "ui/wizards/hole/tool_requests.h"

namespace {

constexpr int16_t kActionsPalette = 2;
constexpr int16_t kToolListItem = 3, kProcessListItem = 4;
constexpr int16_t kToolListWindow = 4, kProcessListWindow = 5;

void ShowList(int16_t item) {
  if (TKGetItemValue(kActionsPalette, item) == 0) ToggleActionsItem(item);
}

// Every process selected and deleted through the process list's own Delete, so that the
// dialogs of a deleted current process close and its undo state is kept as for the user's.
void DeleteAllProcesses() {
  ShowList(kProcessListItem);
  SelectAllProcessTiles();
  const int16_t front = gFrontWorkWindow;
  gFrontWorkWindow = kProcessListWindow;
  DeleteSelected(1);
  gFrontWorkWindow = front;
}

void SelectToolsInList(const int16_t* tools, int32_t count) {
  ShowList(kToolListItem);
  TileList& list = GetTileList(kToolListWindow);
  DeselectAllTiles(list);
  for (int32_t i = 0; i < count; ++i)
    if (!IsToolSelected(tools[i])) ClickTileRow(list, tools[i], false, true);
}

bool AnyOperationSelected() { return GetFirstSelectedOp() != 0; }

// ---- The wizard manager and its pages ----------------------------------------------------------
constexpr int32_t kFeaturesMenu = 320;
constexpr int16_t kHoleWizardItem = 3;

// Menu 320 item 3, "Hole Wizard...".
bool WizardMenuCommand(const char* name, int32_t command) {
  if (!name || std::strcmp(name, "MenuItem") != 0) return false;
  if (((command >> 16) & 0xFFFF) != kFeaturesMenu || (command & 0xFFFF) != kHoleWizardItem) return false;
  DoWizardCommand(1);
  return true;
}

// The part's windows close: the hole wizard goes with them, after whatever was wired before.
void (*gCloseWorkBefore)(bool preferences) = nullptr;
void CloseWorkWindowsWithWizards(bool preferences) {
  if (gCloseWorkBefore) gCloseWorkBefore(preferences);
  CloseHoleWizard();
  // The stock wizard's pages hold copies of the closed part's stock: they go too.
  CloseStockWizard();
}

// The build page follows every change of the process and operation selections.
void (*gSelectionListenersBefore)(int32_t, int32_t, int32_t, int32_t) = nullptr;
void NotifySelectionWithBuildPage(int32_t list, int32_t change, int32_t item, int32_t value) {
  if (gSelectionListenersBefore) gSelectionListenersBefore(list, change, item, value);
  UpdateBuildPageIfOpen();
}

// ---- The pattern page's side of the geometry palette -------------------------------------------
constexpr int32_t kPatternPageIndex = 2;

bool PatternPageCurrent() { return IsWizardOpen(kHoleWizard) && GetWizardPageIndex(kHoleWizard) == kPatternPageIndex; }

// The palette in its point mode (the point sub-palette) with its items' pictures drawn again.
void PaletteToPointMode() {
  SetCurrentCADSubPalette(kPointTools);
  SwitchCADSubPalette();
}

// Construction n of the points started as the point sub-palette's item n starts it.
void StartWizardPointConstruction(int16_t n) {
  if (n < 1 || n > 8) return;
  PaletteToPointMode();
  HandlePointTools(n);
}

// A construction ended or the palette closed (both reset the palette) while the pattern page is
// current: the palette stays in its point mode for the next construction and the page comes back.
void (*gAfterPaletteResetBefore)() = nullptr;
void PaletteResetWithPatternPage() {
  if (gAfterPaletteResetBefore) gAfterPaletteResetBefore();
  if (!PatternPageCurrent()) return;
  ResetGeoPaletteMode();
  ShowPatternPage(false);
}

void WirePatternPagePalette(WizardShellHooks& shell) {
  shell.startPointConstruction = StartWizardPointConstruction;
  shell.resetGeoPaletteMode = PaletteToPointMode;
  WindowOpenerHooks openers = GetWindowOpenerHooks();
  ChainHook(openers.afterPaletteReset, PaletteResetWithPatternPage, gAfterPaletteResetBefore);
  SetWindowOpenerHooks(openers);
}

void WireWizardManager() {
  RegisterMenuCommandHandler(WizardMenuCommand);
  WizardShellHooks shell = GetWizardShellHooks();
  shell.toggleActionsItem = ToggleActionsItem;
  shell.alignDialogResource = AlignStoredDialog;
  // The context menu's entries act once the windows' pending updates are drawn.
  shell.flushWindowEvents = ProcessPendingUpdates;
  // Thread and bolt tables: the context menu's entries open their table dialogs, and the
  // program-wide tables go at shutdown.
  shell.showBoltTable = ShowBoltTable;
  shell.showThreadTable = ShowThreadTable;
  RegisterAppStep("CloseTapTable", [] {
    DestroyProgramHoleTables();
    // The tap table the internal interface keeps for the modules goes with them.
    qvi_ManageTapTable(1, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    return true;
  });
  WirePatternPagePalette(shell);
  SetWizardShellHooks(shell);
  // The close of any page window ends its whole wizard (the close box and the Close command).
  ActionsPaletteHooks actions = GetActionsPaletteHooks();
  actions.wizardTakesClose = CloseWizardOfWindow;
  SetActionsPaletteHooks(actions);
  WindowClickHooks clicks = GetWindowClickHooks();
  clicks.wizardWindowActivated = WizardWindowActivated;
  clicks.refreshBuildPage = UpdateBuildPageIfOpen;
  SetWindowClickHooks(clicks);
  // A closed part takes its hole wizard with it.
  WindowTableHooks table = GetWindowTableHooks();
  if (table.closeWorkWindowsExtra != CloseWorkWindowsWithWizards) gCloseWorkBefore = table.closeWorkWindowsExtra;
  table.closeWorkWindowsExtra = CloseWorkWindowsWithWizards;
  SetWindowTableHooks(table);
  OpServiceHooks ops = GetOpServiceHooks();
  if (ops.notifySelectionListeners != NotifySelectionWithBuildPage) gSelectionListenersBefore = ops.notifySelectionListeners;
  ops.notifySelectionListeners = NotifySelectionWithBuildPage;
  SetOpServiceHooks(ops);
  DeleteSelectedHooks deletes = GetDeleteSelectedHooks();
  deletes.refreshWizard = UpdateBuildPageIfOpen;
  SetDeleteSelectedHooks(deletes);
  ContextMenuHooks menus = GetContextMenuHooks();
  menus.isWizardWindow = [](int16_t window) { return WizardOwnsWindow(kHoleWizard, window); };
  menus.wizardMenuChoose = DoHoleWizardMenu;
  SetContextMenuHooks(menus);
  HoleWizardHooks hole = GetHoleWizardHooks();
  hole.isHoleWizardOpen = [] { return IsWizardOpen(kHoleWizard); };
  hole.openHoleWizard = OpenHoleWizard;
  hole.closeHoleWizard = CloseHoleWizard;
  hole.advanceWizard = [](int16_t pageCount) { AdvanceWizard(kHoleWizard, pageCount); };
  hole.notifyHolePage = NotifyHolePage;
  hole.requestHolePageRefresh = RequestHolePageRefresh;
  hole.refreshHolePage = RefreshHolePage;
  hole.callBoreInfo = RunBoreInfoDialog;
  SetHoleWizardHooks(hole);
  // The dialog tour opens the wizard and clicks the items of its current page.
  RegisterTourStep("HoleWizard", [](int32_t) { DoWizardCommand(1); });
  RegisterTourStep("HoleWizardPage", [](int32_t item) {
    CWizDlog* page = GetWizardPage(kHoleWizard, GetWizardPageIndex(kHoleWizard));
    if (!page) return;
    EventRecord e{};
    e.what = mouseDown;
    page->ItemHit(int16_t(item), e);
  });
  // ---- The stock wizard in the dialog tour: every page opened once, the part left unchanged.
  RegisterTourStep("StockWizardTour", [](int32_t) { RunStockWizardTour(); });
}

}  // namespace

bool FirstSelectedHoleAxis(double axis[3], int32_t* workPiece) {
  const int32_t hole = FirstSelectedHole();
  return hole > 0 && qv_GetHoleFeatureInfoD(hole, 15, axis) == 0 && qv_GetHoleFeatureInfoI(hole, 10, workPiece) == 0 &&
         *workPiece >= 1;
}

void WireHoleWizard() {
  // The preferences file has just been opened: bring its stored records to the current version.
  RegisterAppStep("UpdateWizardDefaults", [] {
    UpgradeHoleWizardPrefs();
    return true;
  });
  HoleWizardHooks hooks = GetHoleWizardHooks();
  hooks.deleteAllProcesses = DeleteAllProcesses;
  hooks.selectToolsInList = SelectToolsInList;
  hooks.setCAMPaletteMachine = [](bool lathe) { HandleCAMPaletteItem(lathe ? 9 : 8, nullptr, false); };
  hooks.pressDoIt = [](int16_t item) { HandleCAMPaletteItem(item, nullptr, true); };
  hooks.anyOperationSelected = AnyOperationSelected;
  hooks.updateCAMPaletteItems = UpdateCAMPaletteItems;
  hooks.deselectOperationTiles = [] { DeselectAllTiles(GetTileList(3)); };
  SetHoleWizardHooks(hooks);
  // Redo all saves the wizard's hole with a group that has one before it remakes the group.
  OpCommandShellHooks shell = GetOpCommandShellHooks();
  shell.refreshHoleWizards = SaveHoleToProcess;
  shell.closeHoleWizard = [](int32_t) { CloseHoleWizard(); };
  SetOpCommandShellHooks(shell);
  WireWizardManager();
  // Tools made from the wizard's tool requests: numbered after the tool list's last tile in
  // use, and the list scrolled to the new tile.
  ToolRequestHooks requests = GetToolRequestHooks();
  requests.toolTileCount = [] { return GetTileList(kToolListWindow).count; };
  requests.toolTileInUse = [](int16_t tile) {
    const TileList& list = GetTileList(kToolListWindow);
    return list.exists ? list.exists(tile) != 0 : GetToolStatus(tile) != 0;
  };
  requests.scrollToolTileIntoView = [](int16_t tile) { ScrollTileList(kToolListWindow, tile); };
  // A tool made from the checker's action line checks the open hole page again, so the step
  // that lacked it takes it at once.
  requests.recheckHolePage = RecheckHolePage;
  // A tool made in a mill-turn part faces the first selected hole feature.
  requests.firstSelectedHoleAxis = FirstSelectedHoleAxis;
  SetToolRequestHooks(requests);
  // The checker describes the tool a step lacks, with action lines that make it.
  InstallToolRequestReports();
}
