#include "app/pocket_dialog_wiring.h"

#include "app/cam_palette.h"
#include "app/mill_process_dialog.h"
#include "ui/processdlg/pocket_dialog.h"

void WirePocketDialog() {
  InstallPocketTabDispatch();
  RegisterMillDialogBuilder(2, OpenPocketProcessDialog);
  PocketDialogHooks h;
  h.updateCAMPaletteItems = UpdateCAMPaletteItems;
  SetPocketDialogHooks(h);
}
