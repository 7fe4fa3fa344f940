#include "app/contour_dialog_wiring.h"

#include "app/cam_palette.h"
#include "app/mill_process_dialog.h"
#include "app/selection_buttons.h"
#include "app/window_open_commands.h"
#include "app/window_helpers.h"
#include "app/window_openers.h"
#include "display/geowindow/geo_repaint.h"
#include "services/log.h"
#include "ui/framework/shell_updates.h"
#include "ui/processdlg/contour_dialog.h"
#include "ui/processdlg/contour_main_tab.h"
#include "ui/processdlg/contour_solids_tab.h"
#include "ui/processdlg/entry_dialogs.h"
#include "ui/processdlg/entry_exit_tab.h"
#include "ui/processdlg/option_palettes.h"
#include "ui/processdlg/pocket_dialog.h"
#include "ui/processdlg/proc_dlog.h"

namespace {

constexpr int16_t kGeometryWindow = 9;
// The pocket pages' own opener, which the plunge point window is put in front of.
void (*gPocketOpener)(int16_t, bool) = nullptr;

void OpenPocketWindow(int16_t window, bool changed) {
  if (window == kPlungeEntryWindow) {
    OpenEntryDialog(window, changed);
    return;
  }
  if (gPocketOpener) gPocketOpener(window, changed);
}

void OpenContourWindow(int16_t window, bool changed) {
  switch (window) {
    case kOptionPalette90:
      OpenOptionPalette90();
      return;
    case kOptionPalette94:
      OpenOptionPalette94();
      return;
    case kPlungeEntryWindow:
    case kRampEntryWindow:
    case kHelixEntryWindow:
      OpenEntryDialog(window, changed);
      return;
    default:
      KvLogInfo("contour process dialog: window %d has no dialog (changed: %d)", int(window), changed ? 1 : 0);
  }
}

// The refresh of the other process tabs that the selection change asks for (wired elsewhere).
bool (*gOtherTabRefresh)(ProcessTab) = nullptr;

// After the selection changed: the contour main tab's enabled states follow the process list
// (one multi-chain contour or not), and the solids tab's side radios what is selected.
bool RefreshTabAfterSelection(ProcessTab tab) {
  if (tab != ProcessTab::kContourMain) return gOtherTabRefresh ? gOtherTabRefresh(tab) : false;
  RefreshContourMainItems();
  EnableSolidsSideRadios();
  return ContourMainTab() != nullptr;
}

}  // namespace

bool ContourDialogZoomRects(int16_t paletteItem, Rect* from, Rect* to) {
  if (!GetWindowOfNumber(kProcCAMPaletteWindow) || !GetWindowOfNumber(kProcDlogWindow)) return false;
  const Rect item = GetItemGlobalRect(kProcCAMPaletteWindow, paletteItem);
  if (EmptyRect(&item)) return false;
  *from = item;
  *to = GetWindowGlobalRect(kProcDlogWindow);
  return true;
}

void WireContourDialog() {
  InstallContourTabDispatch();
  RegisterMillDialogBuilder(1, OpenContourProcessDialog);
  InstallContourOptionHooks();
  ContourDialogHooks h;
  h.updateCAMPaletteItems = UpdateCAMPaletteItems;
  h.zoomFromPaletteItem = [](int16_t item) {
    Rect from{}, to{};
    if (ContourDialogZoomRects(item, &from, &to)) ZoomRects(&from, &to);
  };
  h.openWindow = OpenContourWindow;
  h.redrawGraphics = [] { RedrawGeoWindow(kGeometryWindow, true, false); };
  h.enableMaterialDBItems = EnableMaterialItems;
  SetContourDialogHooks(h);
  // The pocket dialog's tab 6 is the same entry and exit tab, in window 369.
  SetPocketTabPage(6, {OpenEntryExitTab, nullptr, nullptr});
  PocketDialogHooks p = GetPocketDialogHooks();
  if (p.openPageWindow != OpenPocketWindow) gPocketOpener = p.openPageWindow;
  p.openPageWindow = OpenPocketWindow;
  p.storeEntryExitAllowances = StoreEntryExitAllowanceDefaults;
  p.selectEntryExitMode = SelectEntryExitAllowanceMode;
  p.mirrorEntryExitValue = [](int16_t item, double value) {
    // The pocket main page names the tab's own items; they mirror its allowances 37, 34, 154.
    const int16_t main = item == 3 || item == 61 ? 37 : item == 5 || item == 63 ? 34 : 154;
    MirrorMainEntryValue(main, value);
  };
  SetPocketDialogHooks(p);
  SelectionButtonHooks sel = GetSelectionButtonHooks();
  if (sel.refreshProcessTab != RefreshTabAfterSelection) gOtherTabRefresh = sel.refreshProcessTab;
  sel.refreshProcessTab = RefreshTabAfterSelection;
  SetSelectionButtonHooks(sel);
}
