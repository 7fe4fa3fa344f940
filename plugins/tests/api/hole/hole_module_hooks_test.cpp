// The solid side's reload and check of the hole data reach the recognition module through the
// interface's forwarders, which refuse while there is no module.
#include "plugins/api/hole/hole_groups_api.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "services/folders.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/table/solid_table.h"
#include "toolpaths/holes/hole_module.h"
#include "toolpaths/holes/hole_tables.h"

namespace {

namespace fs = std::filesystem;

TEST(HoleModuleHooks, TheSolidOperationsAskTheModuleThroughTheForwarders) {
  const fs::path folder = fs::temp_directory_path() / ("kv_hole_hooks_" + std::to_string(getpid()));
  fs::create_directories(folder);
  SetProgramFolder((folder.string() + "/").c_str());
  ResetBoreFinderForTests();
  ResetHoleTables();
  const HoleFeatureHooks formerHoles = GetHoleFeatureHooks();
  const SolidTableHooks formerSolids = GetSolidTableHooks();
  // Unfilled, the reload answers that there is nothing to reload.
  SetHoleFeatureHooks(HoleFeatureHooks{});
  EXPECT_EQ(qv_HFReloadBoreInfo(-1), 0);
  InstallHoleModuleHooks();
  EXPECT_EQ(qv_HFReloadBoreInfo(-1), -22);
  int32_t c1 = 0, faults = 3, c2 = 0;
  char message[256] = {};
  EXPECT_EQ(qv_HFCheckPart(1, 0, &c1, &faults, &c2, message), -22);
  // The solid table's reload of a solid's holes: 0 only when a hole lies on it.
  ASSERT_TRUE(GetSolidTableHooks().reloadHolesOfSolid);
  EXPECT_EQ(GetSolidTableHooks().reloadHolesOfSolid(4), -1);
  HoleFeatureRec& r = *GetHoleRec(NewHoleFeatureSlot(false));
  r.status = 1;
  r.ownerKind = 2;
  r.solid = 4;
  EXPECT_EQ(GetSolidTableHooks().reloadHolesOfSolid(4), 0);
  EXPECT_EQ(GetSolidTableHooks().reloadHolesOfSolid(5), -1);
  // The drill sort's renumbering exchanges two holes' records through the solid side's entry.
  HoleFeatureRec& q = *GetHoleRec(NewHoleFeatureSlot(false));
  q.status = 1;
  q.ownerKind = 2;
  q.solid = 9;
  EXPECT_EQ(SwapHoleFeatureRecords(1, 2), 0);
  EXPECT_EQ(GetHoleRec(1)->solid, 9);
  EXPECT_EQ(GetHoleRec(2)->solid, 4);
  EXPECT_EQ(SwapHoleFeatureRecords(1, 3), -1);
  EXPECT_EQ(GetHoleRec(1)->solid, 9);
  ASSERT_TRUE(GetHoleFeatureHooks().swapHoleFeatures);
  EXPECT_EQ(GetHoleFeatureHooks().swapHoleFeatures(1, 2), 0);
  EXPECT_EQ(GetHoleRec(1)->solid, 4);
  SetHoleFeatureHooks(formerHoles);
  SetSolidTableHooks(formerSolids);
  ResetHoleTables();
  ResetBoreFinderForTests();
  SetProgramFolder(nullptr);
  fs::remove_all(folder);
}

}  // namespace
