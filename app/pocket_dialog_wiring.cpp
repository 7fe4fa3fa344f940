#include "app/pocket_dialog_wiring.h"

#include "app/cam_palette.h"
#include "app/mill_process_dialog.h"
#include "app/window_open_commands.h"
#include "app/window_openers.h"
#include "services/log.h"
#include "ui/framework/shell_updates.h"
#include "ui/processdlg/mill_feature_tab.h"
#include "ui/processdlg/periph_ramp.h"
#include "ui/processdlg/pocket_dialog.h"
#include "ui/processdlg/tab_marks.h"

namespace {

// The pocket pages' windows that the program can open; the others have no dialog yet.
void OpenPocketPageWindow(int16_t window, bool entryChanged) {
  if (window == kHelixWindow) {
    OpenHelixWindow();
    return;
  }
  // Process palettes and small tabs: the ramp entry and the walls window.
  if (window == kPocketMainWindow) {
    OpenEntryPalette62();
    return;
  }
  if (window == kPocketOptionsWindow) {
    OpenOptionPalette89();
    return;
  }
  if (window == kPeriphRampWindow) {
    OpenPeriphRamp();
    return;
  }
  KvLogInfo("pocket process dialog: window %d has no dialog (entry changed: %d)", int(window), entryChanged ? 1 : 0);
}

}  // namespace

void WirePocketDialog() {
  InstallPocketTabDispatch();
  RegisterMillDialogBuilder(2, OpenPocketProcessDialog);
  PocketDialogHooks h;
  h.updateCAMPaletteItems = UpdateCAMPaletteItems;
  // The tab marks follow the record once the tab set is open and after the main page's item 113.
  h.updateProcDlogItems = UpdateProcDlogItems;
  h.openPageWindow = OpenPocketPageWindow;
  // A custom material database active at the opening gets the material window's items enabled.
  h.enableMaterialDBItems = EnableMaterialItems;
  // The feature page follows the main page's Z-level group.
  h.featurePageMainMade = [] {
    if (CMillFeatTab* tab = FeatTabOf(kMillFeatTabWindow)) tab->UpdateFeatTabItems();
  };
  h.featurePageZGroupRadio = [](bool on) {
    if (CMillFeatTab* tab = FeatTabOf(kMillFeatTabWindow)) tab->ReloadFeatTab(on);
  };
  SetPocketDialogHooks(h);
}
