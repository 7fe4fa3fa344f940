#include "app/feature_tab_selection_wiring.h"

#include "app/selection_buttons.h"
#include "ui/processdlg/mill_feature_tab.h"

namespace {

// The refresh that was installed before this one: it answers the other tabs.
bool (*gOtherTabRefresh)(ProcessTab) = nullptr;

bool PassOn(ProcessTab tab) { return gOtherTabRefresh ? gOtherTabRefresh(tab) : false; }

bool RefreshTab(ProcessTab tab) {
  if (tab != ProcessTab::kMillFeature) return PassOn(tab);
  const int16_t window = CurrentFeatTabWindow();
  CMillFeatTab* feat = window != 0 ? FeatTabOf(window) : nullptr;
  if (!feat) return PassOn(tab);
  feat->ReapplyAttrLinks();
  return true;
}

bool RefreshAfterSelection(ProcessTab tab) {
  // Another wiring that chains the refresh may have taken this one as its predecessor and been
  // taken as this one's: the chain then comes back here, and ends.
  static bool running = false;
  if (running) return false;
  running = true;
  const bool answered = RefreshTab(tab);
  running = false;
  return answered;
}

}  // namespace

void WireFeatureTabSelection() {
  SelectionButtonHooks sel = GetSelectionButtonHooks();
  if (sel.refreshProcessTab == RefreshAfterSelection) return;
  gOtherTabRefresh = sel.refreshProcessTab;
  sel.refreshProcessTab = RefreshAfterSelection;
  SetSelectionButtonHooks(sel);
}
