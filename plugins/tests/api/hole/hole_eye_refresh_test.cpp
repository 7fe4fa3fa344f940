// A refresh of the hole groups asks the hole recognition module to redraw the hole feature tab's
// eye column (its request 1011), once the module's hooks are installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plugins/api/hole/hole_groups_api.h"
#include "plugins/api/qv_plugin.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/table/solid_table.h"
#include "toolpaths/holes/hole_tables.h"

namespace {

// The stages a module procedure is asked for, in order.
std::vector<int32_t> gRequests;
int32_t RecordRequest(int32_t request, int32_t) {
  gRequests.push_back(request);
  return 0;
}

TEST(HoleModuleHooks, ARefreshOfTheGroupsAsksTheModuleToRedrawItsEyeColumn) {
  const HoleDisplayHooks former = GetHoleDisplayHooks();
  const HoleFeatureHooks formerHoles = GetHoleFeatureHooks();
  const SolidTableHooks formerSolids = GetSolidTableHooks();
  SetHoleDisplayHooks(HoleDisplayHooks{});
  InstallHoleModuleHooks();
  ASSERT_TRUE(GetHoleDisplayHooks().updateGroupEyes);
  ResetHoleTables();
  // A selected hole feature in a hidden group: the refresh shows the group, then the eyes follow.
  HoleFeatureRec& r = *GetHoleRec(NewHoleFeatureSlot(false));
  r.status = 1;
  r.ownerKind = 1;
  r.selected = true;
  int32_t g = 0;
  ASSERT_EQ(CreateHoleGroup("Hidden", &g), 0);
  const int32_t one = 1;
  AddHolesToGroup(g, &one, 1);
  SetHoleGroupShown(g, false);
  gRequests.clear();
  qv_RemoveNamedCallback("cbRunHoleFr");
  RefreshHoleGroupDisplay();  // no module: nothing to ask, nothing fails
  EXPECT_TRUE(gRequests.empty());
  ASSERT_EQ(qv_AddNamedCallback("cbRunHoleFr", reinterpret_cast<qv_named_callback_proc>(&RecordRequest)), 0);
  SetHoleGroupShown(g, false);
  RefreshHoleGroupDisplay();
  EXPECT_EQ(gRequests, std::vector<int32_t>{1011});
  bool shown = false;
  ASSERT_EQ(GetHoleGroupShown(g, &shown), 0);
  EXPECT_TRUE(shown);
  qv_RemoveNamedCallback("cbRunHoleFr");
  SetHoleDisplayHooks(former);
  SetHoleFeatureHooks(formerHoles);
  SetSolidTableHooks(formerSolids);
  ResetHoleTables();
}

}  // namespace
