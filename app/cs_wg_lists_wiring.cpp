#include "app/cs_wg_lists_wiring.h"

#include "app/context/current_cs_wg.h"
#include "app/context/delete_cs.h"
#include "app/context/delete_wg.h"
#include "app/current_context.h"
#include "app/list_dialog_openers.h"
#include "document/undo/undo_manager.h"
#include "geometry/coord_systems.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"
#include "ui/framework/cs_wg_popups.h"
#include "ui/lists/cs_list_dlg.h"
#include "ui/lists/wg_list_dlg.h"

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
  SetContextChangeHooks(change);

  CSWGPopUpHooks popups = GetCSWGPopUpHooks();
  popups.selectCSRow = [](int16_t index) { SelectCSRow(index); };
  SetCSWGPopUpHooks(popups);

  CSServiceHooks cs = GetCSServiceHooks();
  cs.refreshCSList = [] { RefreshCSList(); };
  SetCSServiceHooks(cs);

  // A listener, not a link in the undo refresh hook's chain: wiring again cannot loop.
  AddUndoCallback(0, &ListsAfterUndo, nullptr);

  SetWGListHooks(WGListHooks{[](int16_t wg) { ChangeCurWG(wg); },
                             [](int16_t wg) { DeleteWorkgroup(wg, true, false); }});
  SetCSListHooks(CSListHooks{[](int16_t cs) { ChangeCurCS(cs); }, [] { DeleteCurrentCS(false); }});
}
