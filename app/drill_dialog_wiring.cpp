#include "app/drill_dialog_wiring.h"

#include "app/dialog_events.h"
#include "app/interrogation.h"
#include "app/lathedlg/drill_tab_levels.h"
#include "app/lathedlg/lathe_dialog_hooks.h"
#include "app/lathedlg/lathe_dialog_services.h"
#include "app/mill_process_dialog.h"
#include "document/processes.h"
#include "plugins/internal/qv_cdc.h"
#include "ui/processdlg/drill_dialog.h"
#include "ui/processdlg/drill_hole_items.h"
#include "ui/processdlg/drill_pictures.h"
#include "ui/processdlg/heights_group.h"

namespace {

// The hole item routines the feature tab's wiring installed; the main tab's items go to the
// level routines here, every other window to them.
DrillHoleItemsHooks gFeatureTab;

DrillLevelItems MainTabLevelItems() {
  DrillLevelItems it;
  it.dialog = kMainDrillTabWindow;
  it.depth = 80;
  it.tipDiameter = 74;
  it.fullDepth = 76;
  it.top = 78;
  return it;
}

// The routines work on the dialogs' process: the main tab's is the current one.
class OnCurrentProcess {
 public:
  OnCurrentProcess() : was_(SwapLatheDialogProcess(GetCurrentProcess())) {}
  ~OnCurrentProcess() { SetLatheDialogProcess(was_); }
  OnCurrentProcess(const OnCurrentProcess&) = delete;
  OnCurrentProcess& operator=(const OnCurrentProcess&) = delete;

 private:
  int16_t was_;
};

bool Commit(int16_t window, int16_t item, bool linked) {
  if (window != kMainDrillTabWindow) return gFeatureTab.commit && gFeatureTab.commit(window, item, linked);
  OnCurrentProcess on;
  switch (item) {
    case 74: OnTipDiameterChanged(MainTabLevelItems()); return true;
    case 76: OnFullDiameterDepthChanged(MainTabLevelItems()); return true;
    default: return false;
  }
}

bool Show(int16_t window, int16_t item, bool linked) {
  if (window != kMainDrillTabWindow) return gFeatureTab.show && gFeatureTab.show(window, item, linked);
  OnCurrentProcess on;
  switch (item) {
    case 74: ShowTipDiameter(MainTabLevelItems()); return true;
    case 76: ShowFullDiameterDepth(MainTabLevelItems()); return true;
    default: return false;
  }
}

bool StoredValue(int16_t window, int16_t item, double* value) {
  return window != kMainDrillTabWindow && gFeatureTab.storedValue && gFeatureTab.storedValue(window, item, value);
}
bool RetractRadioHit(int16_t window, int16_t radio) {
  return window != kMainDrillTabWindow && gFeatureTab.retractRadioHit && gFeatureTab.retractRadioHit(window, radio);
}
bool ShowRetract(int16_t window) {
  return window != kMainDrillTabWindow && gFeatureTab.showRetract && gFeatureTab.showRetract(window);
}

bool ProcessMacroName(int16_t process, char* macro64) {
  return qv_cdc_GetProcessCustomDrillCycleMacroName(process, macro64) == 0 && macro64[0] != 0;
}

}  // namespace

void WireDrillDialog() {
  RegisterMillDialogBuilder(0, OpenDrillProcessDialog);
  DrillDialogCycleHooks cdc;
  cdc.changeProcessData = qv_cdc_ChangeProcessCustomDrillCycleData;
  cdc.menuItemFlags = qv_cdc_GetMenuItemDialogFlags;
  cdc.useMacro = qv_cdc_GetDialogUseMacro;
  cdc.peck = qv_cdc_GetDialogPeck;
  cdc.clearance = qv_cdc_GetDialogClearance;
  cdc.retract = qv_cdc_GetDialogRetract;
  cdc.tap = qv_cdc_GetDialogTap;
  cdc.rigidTap = qv_cdc_GetDialogRigidTap;
  cdc.pulloff = qv_cdc_GetDialogPulloff;
  cdc.dwell = qv_cdc_GetDialogDwell;
  cdc.processMacroName = ProcessMacroName;
  SetDrillDialogCycleHooks(cdc);
  // A hole feature picked into the bottom item gives the Z the pick names (top or bottom of its
  // axis) in the operation CS, as every interrogated field takes it.
  DrillDialogPickHooks picks;
  picks.fillItemFromPick = [](int16_t window, int16_t item, const GeoRef& ref, bool usePickPoint,
                              const TPt3d* pickPoint) {
    InterrogateItem(window, item, kInterrogOpZ, ref, 0, usePickPoint, pickPoint);
  };
  SetDrillDialogPickHooks(picks);
  // The hole feature tab in its least form: the depth items stay the main tab's, the pictures
  // too, and it asks for no picture of its own.
  HoleTabStateHooks hole;
  hole.allowsDepthItems = HoleTabAllowsDepthItemsLeast;
  hole.hidesPictures = HoleTabHidesPicturesLeast;
  SetHoleTabStateHooks(hole);
  DrillPictureHooks pictures;
  pictures.holeTabPictureFlag = [] { return HoleTabPictureFlag() != 0; };
  pictures.holeTabHidesPictures = HoleTabHidesPicturesLeast;
  SetDrillPictureHooks(pictures);
  // The routines installed before ours; wired again, ours are not taken for theirs (they would
  // call themselves).
  if (GetDrillHoleItemsHooks().commit != Commit) gFeatureTab = GetDrillHoleItemsHooks();
  DrillHoleItemsHooks h;
  h.commit = Commit;
  h.show = Show;
  h.storedValue = StoredValue;
  h.retractRadioHit = RetractRadioHit;
  h.showRetract = ShowRetract;
  SetDrillHoleItemsHooks(h);
  // The lathe drilling, threading and roughing options windows have no dialog class: their hits come here by
  // window number.
  RegisterDialogItemHitHandler(kLatheDrillWindow, [](EventRecord*, int16_t, int16_t item) { LatheDrillItemHit(item); });
  RegisterDialogItemHitHandler(kLatheThreadWindow, [](EventRecord*, int16_t, int16_t item) { LatheThreadItemHit(item); });
  RegisterDialogItemHitHandler(kRoughSubWindow, [](EventRecord*, int16_t, int16_t item) { LatheRoughOptionsItemHit(item); });
  // The lathe roughing window's hits, and the lathe windows' rules again when the part's automatic
  // clearances change.
  RegisterDialogItemHitHandler(kLatheRoughWindow, [](EventRecord*, int16_t, int16_t item) { LatheRoughItemHit(item); });
}
