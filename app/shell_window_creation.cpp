#include "app/shell_window_creation.h"

#include "app/actions_palette.h"
#include "app/cad_palette_wiring.h"
#include "app/oper_info_module.h"
#include "app/tile_list_palettes.h"
#include "app/tile_list_windows.h"
#include "ui/framework/display_toolbar.h"

bool CreateShellWindows() {
  const bool actions = OpenActionsPaletteDialog();
  CreateTileListPalettes();
  // Sized for the desk (or as the last run left them) once the actions palette is there.
  ArrangeTileLists();
  const bool toolbar = OpenToolbar();
  // The palette images and the playback dialog's resources are ready before any window asks.
  PreloadDlog23();
  // The operation data dialog's module stays loaded from here to shutdown.
  LoadOperInfoDlg(&GetOperInfoDlgHolder());
  return toolbar && actions;
}
