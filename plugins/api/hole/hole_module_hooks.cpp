// The solid side's hooks into the hole recognition module. Kept apart from the plug-in
// declarations: the solid layer names its own callers of the module after the same functions.
#include "plugins/api/hole/hole_groups_api.h"

#include "plugins/api/qv_plugin.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/table/solid_table.h"
#include "toolpaths/holes/hole_tables.h"

void InstallHoleModuleHooks() {
  HoleFeatureHooks hooks = GetHoleFeatureHooks();
  hooks.reloadBoreInfo = &ReloadBoreInfoThroughModule;
  hooks.checkPart = &CheckPartThroughModule;
  hooks.swapHoleFeatures = &SwapHoleFeatureRecords;
  SetHoleFeatureHooks(hooks);

  SolidTableHooks solids = GetSolidTableHooks();
  solids.reloadHolesOfSolid = [](int32_t solid) {
    for (int32_t h = 1; h <= HoleCount(); ++h) {
      const HoleFeatureRec* r = GetHoleRec(h);
      if (HoleExists(h) && r->ownerKind == 2 && r->solid == solid) {
        ReloadBoreInfoThroughModule(-1);
        return int32_t(0);
      }
    }
    return int32_t(-1);
  };
  SetSolidTableHooks(solids);

  // The hole feature tab's eye column is the module's: a refresh of the groups asks it to redraw.
  HoleDisplayHooks display = GetHoleDisplayHooks();
  display.updateGroupEyes = [] { qv_UpdateHoleGroupEyes(); };
  SetHoleDisplayHooks(display);
}
