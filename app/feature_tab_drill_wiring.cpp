/*
 * Connects the feature tab's drilling items to the level routines by installing a set of hook
 * functions. Committing or showing an item builds a fresh table of item roles and runs the
 * matching routine while the dialogs' process is switched to the current one; false tells the
 * caller that the item was not handled. The retract radios take the same path through a kind from
 * 0 to 3. Stored values need neither table nor switch: they are computed from the process's
 * operation info and tool.
 */
#include "app/feature_tab_drill_wiring.h"

#include "app/lathedlg/drill_tab_levels.h"
#include "app/lathedlg/lathe_dialog_services.h"
#include "document/op_info.h"
#include "document/processes.h"
#include "toolpaths/holes/drill_tip_geometry.h"
#include "ui/processdlg/drill_hole_items.h"

namespace {

// The feature tab's items in the level routines' roles. The own bottom (28) shows the base
// while the process is linked, so the routines then leave it alone. The tab has no geometry
// top: the depth is the bottom itself.
DrillLevelItems FeatTabLevelItems(int16_t window, bool linked) {
  DrillLevelItems it;
  it.dialog = window;
  it.depth = linked ? -1 : 28;
  it.tipDiameter = 40;
  it.fullDepth = 38;
  it.top = 19;
  it.kind2Level = 62;
  it.notKind2Item = 63;
  // The position in this array is the end level kind, so the order must agree with RadioKind: 67
  // sits at index 3 and is kind 3, although the numbers are not consecutive.
  const int16_t radios[4] = {57, 58, 59, 67};
  for (int i = 0; i < 4; ++i) it.endLevelRadio[i] = radios[i];
  return it;
}

// The routines work on the dialogs' process: the feature tab's is the current one.
class OnCurrentProcess {
 public:
  // The swap's return value is kept and put back by the destructor, so every early return in a
  // function holding this object restores the dialogs' process. Copying is deleted because a copy
  // would restore it a second time.
  OnCurrentProcess() : was_(SwapLatheDialogProcess(GetCurrentProcess())) {}
  ~OnCurrentProcess() { SetLatheDialogProcess(was_); }
  OnCurrentProcess(const OnCurrentProcess&) = delete;
  OnCurrentProcess& operator=(const OnCurrentProcess&) = delete;

 private:
  int16_t was_;
};

int32_t RadioKind(int16_t radio) {
  switch (radio) {
    case 57: return 0;
    case 58: return 1;
    case 59: return 2;
    case 67: return 3;
    default: return -1;
  }
}

bool Commit(int16_t window, int16_t item, bool linked) {
  OnCurrentProcess on;
  const DrillLevelItems it = FeatTabLevelItems(window, linked);
  switch (item) {
    case 19: OnTopChanged(it); return true;
    case 28:
      // A linked process refuses the bottom here, before the routine could be handed the depth
      // item -1.
      if (linked) return false;
      OnDepthChanged(it);
      return true;
    case 38: OnFullDiameterDepthChanged(it); return true;
    case 40: OnTipDiameterChanged(it); return true;
    case 62: OnKind2EndLevelChanged(it); return true;
    default: return false;
  }
}

bool Show(int16_t window, int16_t item, bool linked) {
  OnCurrentProcess on;
  const DrillLevelItems it = FeatTabLevelItems(window, linked);
  switch (item) {
    case 19: ShowTop(it); return true;
    case 28:
      if (linked) return false;
      ShowBottom(it);
      return true;
    case 38: ShowFullDiameterDepth(it); return true;
    case 40: ShowTipDiameter(it); return true;
    case 62: ShowKind2EndLevel(it); return true;
    default: return false;
  }
}

bool StoredValue(int16_t window, int16_t item, double* value) {
  (void)window;
  const int16_t p = GetCurrentProcess();
  // Status 0 ends the call before the operation info and tool are read; on any false return *value
  // is left untouched.
  if (GetProcessStatus(p) == 0) return false;
  const trOpInfo info = ProcessOpInfo(p);
  const int32_t tool = GetProcessTool(p);
  if (item == 38) *value = FullDiameterDepth(info, tool);
  else if (item == 40) *value = TipDiameterAtTop(info, tool);
  else return false;
  return true;
}

bool RetractRadioHit(int16_t window, int16_t radio) {
  const int32_t kind = RadioKind(radio);
  // A radio outside the four gives -1 and is turned away before the process is switched.
  if (kind < 0) return false;
  OnCurrentProcess on;
  OnEndLevelKindChanged(FeatTabLevelItems(window, false), kind);
  return true;
}

bool ShowRetract(int16_t window) {
  OnCurrentProcess on;
  const DrillLevelItems it = FeatTabLevelItems(window, false);
  for (int32_t kind = 0; kind < 4; ++kind) ShowEndLevelKind(it, kind);
  return true;
}

}  // namespace

void WireFeatureTabDrillItems() {
  DrillHoleItemsHooks h;
  h.commit = Commit;
  h.show = Show;
  h.storedValue = StoredValue;
  h.retractRadioHit = RetractRadioHit;
  h.showRetract = ShowRetract;
  SetDrillHoleItemsHooks(h);
}
