#include "app/pocket_dialog_wiring.h"

#include "app/cam_palette.h"
#include "ui/processdlg/pocket_dialog.h"

void WirePocketDialog() {
  InstallPocketTabDispatch();
  PocketDialogHooks h;
  h.updateCAMPaletteItems = UpdateCAMPaletteItems;
  SetPocketDialogHooks(h);
}
