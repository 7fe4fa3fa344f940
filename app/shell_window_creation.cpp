#include "app/shell_window_creation.h"

#include "app/actions_palette.h"
#include "app/cad_palette_wiring.h"
#include "app/no_part_background.h"
#include "app/oper_info_module.h"
#include "app/tile_list_palettes.h"
#include "app/tile_list_windows.h"
#include "app/tile_lists.h"
#include "app/window_helpers.h"
#include "app/window_openers.h"
#include "app/window_table.h"
#include "platform/menus.h"
#include "platform/windows.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "ui/dialogs/actions_pal.h"
#include "ui/dialogs/cam_pal.h"
#include "ui/framework/display_toolbar.h"
#include "ui/framework/trash_palette.h"
#include "ui/wizards/modifier_palette.h"

#include <algorithm>

namespace {

constexpr int16_t kMainWindow = 0;
constexpr int16_t kMainWindowRes = 1;
constexpr int32_t kMainResizeId = -1000;
constexpr int32_t kMainResizeFlags = 63;
constexpr int16_t kToolsItem = 3, kCAMItem = 4;
constexpr int16_t kListWindows[] = {3, 4, 5};

// The lists asked for are shown: the operations and processes lists where the arrangement put
// them, the tool list at the left edge under the menu bar; the front window stays in front.
void ShowTileLists(bool operations, bool processes, bool tools) {
  WindowPtr front = FrontWindow();
  if (WindowPtr w = GetWindowOfNumber(3); w && operations) ShowHide(w, true);
  if (WindowPtr w = GetWindowOfNumber(5); w && processes) ShowHide(w, true);
  if (tools) PlaceWindow4();
  if (front && FrontWindow() != front) SelectWindow(front);
}

// Window 0 over the main screen less the menu bar, just below the bar.
void FitToMainScreen(WindowPtr w) {
  const Rect screen = (**GetMainDevice()).gdRect;
  const int16_t top = int16_t(screen.top + GetMBarHeight());
  MoveWindow(w, screen.left, top, false);
  SizeWindow(w, int16_t(screen.right - screen.left), int16_t(screen.bottom - top), false);
}

bool Visible(int16_t n) {
  WindowPtr w = GetWindowOfNumber(n);
  return w && w->visible;
}

// A list made again keeps what it showed of its tiles (the first one shown, the tile hit, the
// drawing marks, the table behind it); its rows and items are those its new window was laid out
// with, and it draws its tiles anew.
void RestoreTileListState(int16_t n, const TileList& kept) {
  TileList& l = GetTileList(n);
  const TileList made = l;
  l = kept;
  l.window = made.window;
  l.edgePorts[0] = made.edgePorts[0];
  l.edgePorts[1] = made.edgePorts[1];
  l.firstItem = made.firstItem;
  l.lastItem = made.lastItem;
  l.pageSize = made.pageSize;
  l.dropRegions = made.dropRegions;
  l.drawingFlag = 1;
  // Nothing of a drag or a held arrow outlives the window it was over.
  l.hoveredTile = l.hoveredRegion = l.arrowState = l.pressedArrow = -1;
  l.scrollPending = 1;
  // More rows than before may show past the last tile: the first one shown comes up as paging does.
  const int32_t last = std::max<int32_t>(1, int32_t(l.count) - l.pageSize + 1);
  if (l.firstVisible > last) l.firstVisible = int16_t(last);
}

}  // namespace

bool OpenMainBackgroundWindow() {
  if (GetWindowOfNumber(kMainWindow)) return true;
  ZMKXSetResizeFlags(nullptr, kMainResizeId, kMainResizeFlags);
  WindowPtr w = NewWindowSlot(kMainWindowRes, kMainWindow, false);
  if (!w) return false;
  FitToMainScreen(w);
  LoadNoPartPicture();
  ShowWindow(w);
  DrawNoPartBackground();
  return true;
}

bool RebuildShellWindows() {
  WindowPtr w = GetWindowOfNumber(kMainWindow);
  if (!w) return true;
  FitToMainScreen(w);
  // The start-screen picture is chosen by the screen's size: the new screen may take the other
  // one, and window 0 shows it (now, or once the drawing gives way to it again).
  ReloadNoPartPicture();

  // The palettes and lists are made again for the new screen. What the lists show is kept
  // aside first; the actions palette is made while the old lists still stand, so its switches
  // read what was shown.
  const TileList kept[] = {GetTileList(3), GetTileList(4), GetTileList(5)};
  const bool listShown[] = {Visible(3), Visible(4), Visible(5)};
  if (GetWindowOfNumber(kToolbarWindow)) CloseWindowByNumber(kToolbarWindow);
  if (GetWindowOfNumber(kActionsWindow)) CloseWindowByNumber(kActionsWindow);
  OpenActionsPaletteDialog();
  CreateTileListPalettes();
  // Sized for the new desk (or as the last run left them), as at start-up.
  ArrangeTileLists();
  const bool tools = TKGetItemValue(kActionsWindow, kToolsItem) != 0;
  const bool cam = TKGetItemValue(kActionsWindow, kCAMItem) != 0;
  if (!cam)
    if (WindowPtr w = GetWindowOfNumber(kCamPalWindow)) HideWindow(w);
  for (int i = 0; i < 3; ++i) RestoreTileListState(kListWindows[i], kept[i]);
  // The operations and processes lists shown without the CAM palette (as the start-up shows
  // them) come back where the arrangement put them.
  ShowTileLists(!cam && listShown[0], !cam && listShown[2], tools);
  if (cam) PlaceCamPalette();
  // Between the new tool list and the new actions palette.
  OpenToolbar();
  return true;
}

bool PlaceShellWindows() {
  PlaceTrashPalette();
  PlaceActionsPal(1);
  if (GetWindowOfNumber(kToolbarWindow) && GetWindowOfNumber(4) && GetWindowOfNumber(kActionsWindow))
    DockToolbar(1);
  // The modifier keys sit left of the list command palette.
  if (GetWindowOfNumber(kTrashWindow)) DockModifierPalette();
  return true;
}

bool CreateShellWindows() {
  // First: the palettes' default places and the raster buffers are measured from it.
  OpenMainBackgroundWindow();
  const bool actions = OpenActionsPaletteDialog();
  CreateTileListPalettes();
  // The list command palette sits in the desk's bottom right corner, and the operations list
  // takes the height it leaves under the actions palette: it is there before the arrangement.
  OpenTrashPalette();
  // Sized for the desk (or as the last run left them) once the actions palette is there.
  ArrangeTileLists();
  ShowTileLists(true, true, true);
  // The palette was made before the lists: its tool-list switch shows the list as it is now.
  SyncActionsWindowSwitches();
  const bool toolbar = OpenToolbar();
  // The palette images and the playback dialog's resources are ready before any window asks.
  PreloadDlog23();
  // The operation data dialog's module stays loaded from here to shutdown.
  LoadOperInfoDlg(&GetOperInfoDlgHolder());
  return toolbar && actions;
}
