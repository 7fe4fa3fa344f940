#include "app/shell_window_creation.h"

#include "app/actions_palette.h"
#include "app/cad_palette_wiring.h"
#include "app/no_part_background.h"
#include "app/oper_info_module.h"
#include "app/tile_list_palettes.h"
#include "app/tile_list_windows.h"
#include "app/window_helpers.h"
#include "app/window_openers.h"
#include "platform/menus.h"
#include "platform/windows.h"
#include "toolkit/slots/window_slot_ops.h"
#include "ui/dialogs/actions_pal.h"
#include "ui/framework/display_toolbar.h"
#include "ui/framework/trash_palette.h"

namespace {

constexpr int16_t kMainWindow = 0;
constexpr int16_t kMainWindowRes = 1;
constexpr int32_t kMainResizeId = -1000;
constexpr int32_t kMainResizeFlags = 63;

// The operations and processes lists are shown where the arrangement put them, the tool list
// at the left edge under the menu bar; the front window stays in front.
void ShowTileLists() {
  WindowPtr front = FrontWindow();
  for (int16_t n : {int16_t(3), int16_t(5)})
    if (WindowPtr w = GetWindowOfNumber(n)) ShowHide(w, true);
  PlaceWindow4();
  if (front && FrontWindow() != front) SelectWindow(front);
}

// Window 0 over the main screen less the menu bar, just below the bar.
void FitToMainScreen(WindowPtr w) {
  const Rect screen = (**GetMainDevice()).gdRect;
  const int16_t top = int16_t(screen.top + GetMBarHeight());
  MoveWindow(w, screen.left, top, false);
  SizeWindow(w, int16_t(screen.right - screen.left), int16_t(screen.bottom - top), false);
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
  ShowTileLists();
  // The palette was made before the lists: its tool-list switch shows the list as it is now.
  SyncActionsWindowSwitches();
  const bool toolbar = OpenToolbar();
  // The palette images and the playback dialog's resources are ready before any window asks.
  PreloadDlog23();
  // The operation data dialog's module stays loaded from here to shutdown.
  LoadOperInfoDlg(&GetOperInfoDlgHolder());
  return toolbar && actions;
}
