#include "app/cs_dialogs_wiring.h"

#include "app/actions_palette.h"
#include "app/comm_protocols.h"
#include "app/event_pending.h"
#include "app/window_helpers.h"
#include "geometry/machine_def_seam.h"
#include "geometry/select_list.h"
#include "solids/selection/solid_list.h"
#include "pathdata/curvetools/curve_tool_hooks.h"
#include "ui/framework/cs_wg_popups.h"
#include "geometry/coord_systems.h"
#include "platform/windows.h"
#include "plugins/script/dialogs_tour.h"
#include "toolkit/table/window_table.h"
#include "ui/framework/shell_updates.h"
#include "ui/dialogs/cs_create_dialogs.h"

namespace {
void OnCSEvent(int32_t event, int16_t, void*) {
  if (event == 3) RefreshCSPaletteItems();
}
}  // namespace

void WireCSDialogs() {
  // Opened as the CS tools palette's items open them without a selection to build from: the
  // check boxes start off.
  RegisterTourStep("CSOriginDialog", [](int32_t) { OpenCSOriginDialog(false); });
  RegisterTourStep("AlignHAxisDialog", [](int32_t) { OpenCSAxisDialog(0, false, false); });
  RegisterTourStep("AlignVAxisDialog", [](int32_t) { OpenCSAxisDialog(1, false, false); });
  RegisterTourStep("CSAlignDialog", [](int32_t) { OpenCSSetDialog(false, false); });
  RegisterTourStep("CSPreferencesDialog", [](int32_t) { OpenCSPrefsDialog(); });
  // A new current CS may or may not be changed: the CS palette and the dialogs' item 1 follow.
  UnregisterCSEventCallback(OnCSEvent, nullptr);
  RegisterCSEventCallback(OnCSEvent, nullptr);
  // The actions palette's items 8 and 9: the workgroup and CS pop-ups.
  ActionsPaletteHooks actions = GetActionsPaletteHooks();
  actions.workgroupMenu = [] { TrackWGPopUp(2, 8); };
  actions.csMenu = [] { TrackCSPopUp(2, 9); };
  SetActionsPaletteHooks(actions);
  CSWGPopUpHooks popups = GetCSWGPopUpHooks();
  popups.refreshGeoWindow = [] { RedrawGeoWindow(); };
  SetCSWGPopUpHooks(popups);
  // The CS window's title and the CS list's open state come from the window table.
  CSServiceHooks cs = GetCSServiceHooks();
  cs.isWindowOpen = [](int16_t window) { return GetWindowOfNumber(window) != nullptr; };
  cs.setWindowTitle = [](int16_t window, const char* title) {
    if (WindowPtr w = GetWindowOfNumber(window)) setwtitle(w, title ? title : "");
  };
  SetCSServiceHooks(cs);
  ShellUpdateHooks shell = GetShellUpdateHooks();
  shell.validProtocol = [] { return weHaveValidProtocol(); };
  shell.partOpen = IsPartOpen;
  // What the shrinkage's Do-it works on.
  shell.geometryOrSolidsSelected = [] {
    return !GetGeoSelectList().Empty() || GetSolidSelectList().Count(kSolidListAny) > 0;
  };
  shell.lathePart = [] { return LathePart(); };
  SetShellUpdateHooks(shell);
  // The prompt window's picture flag picks the pictures of its items 4, 6, 8 and 10.
  WindowHelperHooks helpers = GetWindowHelperHooks();
  helpers.alternateIconSet = FRIBPictureFlag;
  SetWindowHelperHooks(helpers);
}
