#include "app/util_dlog_wiring.h"

#include "app/startup_hooks.h"
#include "app/window_table.h"
#include "geometry/plane_geom.h"
#include "machine/simbridge/qsx_bridge.h"
#include "plugins/internal/util_op_access.h"
#include "services/alerts.h"
#include "services/callback_lists.h"
#include "app/window_open_commands.h"
#include "app/window_openers.h"
#include "exchange/text/engraving_defaults.h"
#include "services/log.h"
#include "ui/dialogs/engraving_dialog.h"
#include "ui/dialogs/util_dlog_layout.h"
#include "exchange/text/engraving.h"

void WireUtilAndEngravingDialogs() {
  // After the machine-simulation module had its chance: the types it registered keep its own
  // layouts, every other utility type gets the standard one.
  RegisterAppStep("RegisterStdUtilOpTypes", [] {
    const int32_t made = RegisterStdUtilOpDescriptors();
    KvLogInfo("utility types: %d standard layouts registered", made);
    return true;
  });
  RegisterEngravingDefaults();

  // Window 96 right after it is made: its items, the fonts and the stored defaults.
  WindowOpenCommandHooks open = GetWindowOpenCommandHooks();
  open.fillFontMenu = [](int16_t) { SetupEngravingDialog(true); };
  SetWindowOpenCommandHooks(open);
  WindowOpenerHooks openers = GetWindowOpenerHooks();
  openers.loadEngravingFonts = [] { FillFontPopup(kEngravingDialogWindow, kEngravingFontItem); };
  SetWindowOpenerHooks(openers);
  EngravingDialogHooks engraving;
  engraving.makeEngraving = [] { return BuildEngravingText(); };
  SetEngravingDialogHooks(engraving);
}

bool OpenUtilityProcessDialog(int16_t process) {
  CloseWindowByNumber(int16_t(QSX::kUtilDialogWindow));
  if (!PrimaryModifierDown()) return QSX::ShowUtilDlog(process, PartUnitsInches()) == 0;
  std::unique_ptr<UtilOpAccess> access = MakeUtilOpAccess(process, false);
  if (!access) {
    OK_Alert(911, 80);
    return false;
  }
  // The program's own window 208 is not made yet (docs/pending.md): the process is bound and
  // ready, but nothing opens.
  KvLogInfo("utility dialog: process %d is bound; the program's own window 208 is not available", process);
  return false;
}
