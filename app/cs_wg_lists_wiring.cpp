#include "app/cs_wg_lists_wiring.h"

#include "app/context/current_cs_wg.h"
#include "app/context/delete_cs.h"
#include "app/context/delete_wg.h"
#include "app/current_context.h"
#include "app/list_dialog_openers.h"
#include "app/tile_drawing.h"
#include "display/geowindow/display_options.h"
#include "document/undo/undo_manager.h"
#include "geometry/coord_systems.h"
#include "geometry/workgroups.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"
#include "ui/framework/cs_wg_popups.h"
#include "ui/framework/display_toolbar.h"
#include "ui/lists/cs_list_dlg.h"
#include "ui/lists/wg_list_dlg.h"
#include "ui/reports/wg_geo_list.h"

#include <string>

namespace {

bool CreateCSWGListDialog(int16_t window, const std::string& caption) {
  if (window == kCSListWindow)
    ShowCSList();
  else if (window == kWGListWindow)
    OpenWGListDialog();
  else
    return false;
  WindowPtr w = GetWindowOfNumber(window);
  if (!w) return false;
  if (!caption.empty()) setwtitle(w, caption.c_str());
  return true;
}

void SelectWGRow(int16_t index) { SelectWGListRow(index); }

// A row of the list made current: the geometry shown, the shell's change, then the toolbar's
// label.
void ListMakeWGCurrent(int16_t wg) {
  ToggleDisplayBarItem5();
  ChangeCurWG(wg);
  if (GetCurWG() == wg) DrawCSWGLabel(true, false, false);
}

void ListMakeCSCurrent(int16_t cs) {
  ChangeCurCS(cs);
  if (GetCurCS() != cs) return;
  if (GetDisplayBarItem(9) == 0) HandleDisplayBarItem(9);
  DrawCSWGLabel(false, false, false);
}

// The lists follow every undo and redo: the workgroup and CS states swap their lists whole.
int32_t ListsAfterUndo(int32_t, int32_t, int32_t, void*) {
  CWGListDlg::RefreshList();
  RefreshCSList();
  return 0;
}

}  // namespace

void WireCSWGListDialogs() {
  ShellDialogHooks shell = GetShellDialogHooks();
  shell.createListDialog = &CreateCSWGListDialog;
  SetShellDialogHooks(shell);

  CurrentContextHooks context = GetCurrentContextHooks();
  context.refreshWGListWindow = [] { CWGListDlg::RefreshList(); };
  SetCurrentContextHooks(context);

  ContextChangeHooks change = GetContextChangeHooks();
  change.selectWGRow = &SelectWGRow;
  // The workgroup's text list (window 53) shows the workgroup made current.
  change.tellTextListWG = [](int16_t wg) {
    if (WindowPtr text = GetWindowOfNumber(kTextListWindowNumber)) SetWGGeoListWorkgroup(text, wg);
  };
  SetContextChangeHooks(change);

  CSWGPopUpHooks popups = GetCSWGPopUpHooks();
  popups.selectCSRow = [](int16_t index) { SelectCSRow(index); };
  SetCSWGPopUpHooks(popups);

  CSServiceHooks cs = GetCSServiceHooks();
  cs.refreshCSList = [] { RefreshCSList(); };
  SetCSServiceHooks(cs);

  // A listener, not a link in the undo refresh hook's chain: wiring again cannot loop.
  AddUndoCallback(0, &ListsAfterUndo, nullptr);

  SetWGListHooks(WGListHooks{&ListMakeWGCurrent,
                             [](int16_t wg) { DeleteWorkgroup(wg, true, false); }});
  SetCSListHooks(CSListHooks{&ListMakeCSCurrent, [] { DeleteCurrentCS(false); }});
}
