// The hole table as plug-ins walk it: listing and lookups, deleting with the selection, groups
// and what they hide, the part's hole block, and the recognition module's forwarders on a double
// that records its calls.
#include "plugins/api/hole/hole_groups_api.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "geometry/select_list.h"
#include "plugins/tests/api/hole/hole_test_support.h"
#include "services/folders.h"
#include "toolpaths/holes/hole_module.h"

namespace {

using namespace holetest;
namespace fs = std::filesystem;

class HoleGroupsApi : public HoleApiTest {
 protected:
  void SetUp() override {
    HoleApiTest::SetUp();
    if (HasFatalFailure()) return;
    // The selection list is shared by the whole program, so it is emptied before and after each
    // test.
    GetGeoSelectList().Clear(false);
    SetHoleDisplayHooks(HoleDisplayHooks{[] { return true; }, [] { return true; }});
  }
  void TearDown() override {
    GetGeoSelectList().Clear(false);
    SetHoleDisplayHooks(HoleDisplayHooks{});
    HoleApiTest::TearDown();
  }
  // n plain holes at the circle.
  std::vector<int32_t> Holes(int n) {
    // The holes all sit on the same circle, so a lookup by that circle has several candidates to
    // choose from.
    std::vector<int32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(PlainHole({{0, 1, 2, 2}}));
    return out;
  }
  // Asks the selection list only; the flag in the hole's record is a separate matter and can
  // differ.
  static bool InSelection(int32_t hole) { return GetGeoSelectList().Contains(GeoRef{hole, kGeoHole}); }
};

TEST_F(HoleGroupsApi, ListsLookupsAndCapacities) {
  const std::vector<int32_t> h = Holes(3);
  // Leaves a gap in the middle: the other holes keep their numbers, and counts and lists skip the
  // deleted slot.
  MarkHoleDeleted(h[1]);
  EXPECT_EQ(qv_NumHoleFeatures(), 2);
  EXPECT_EQ(qv_FirstHoleFeature(), h[0]);
  EXPECT_EQ(qv_LastHoleFeature(), h[2]);
  int32_t list[3] = {-7, -7, -7};
  // The second argument is the room in the array. Two holes do not fit into one place, and the
  // call then refuses as a whole and does not fill in part of the list.
  EXPECT_EQ(qv_GetListHoleFeatures(list, 1), -1);
  EXPECT_EQ(list[0], -7);  // nothing written
  ASSERT_EQ(qv_GetListHoleFeatures(list, 3), 0);
  EXPECT_EQ(list[0], h[0]);
  EXPECT_EQ(list[1], h[2]);
  EXPECT_TRUE(qv_DoesHoleFeatureExist(h[0]));
  EXPECT_FALSE(qv_DoesHoleFeatureExist(h[1]));
  EXPECT_FALSE(qv_DoesHoleFeatureExist(0));
  SetHoleImportRunning(true);
  EXPECT_TRUE(qv_DoesHoleFeatureExist(0));
  SetHoleImportRunning(false);
  // Lookups by entity and by face find the lowest existing hole.
  EXPECT_EQ(qv_GetHoleNumberFromGeoRef(wg_, circleKey_), h[0]);
  EXPECT_EQ(qv_GetHoleNumberFromGeoRef(wg_ + 1, circleKey_), -1);
  HoleFeatureRec& r = *GetHoleRec(h[2]);
  r.ownerKind = 2;
  r.solid = 4;
  // A face number too large for 32 bits, so a lookup that cut it short would be noticed. The solid
  // must match as well as the face.
  r.faces = {{0x7000000000000001LL, 0}};
  EXPECT_EQ(qv_GetHoleNumberFromFaceRef(4, 0x7000000000000001ULL), h[2]);
  EXPECT_EQ(qv_GetHoleNumberFromFaceRef(5, 0x7000000000000001ULL), -1);
  for (int32_t n : {1, 7, 123456}) EXPECT_EQ(qv_HFGeoRefToFeatureID(qv_HFFeatureIDToGeoRef(n)), n);
  // The reference is the number times 20 plus 6 for the hole kind: 3 * 20 + 6 = 66.
  EXPECT_EQ(qv_HFFeatureIDToGeoRef(3), 66);
  int32_t index = -1;
  EXPECT_EQ(qv_HFGetFirstSelDrillFeature(&index), -1);
  ASSERT_EQ(qv_SelectHoleFeature(h[2], 0), 0);
  ASSERT_EQ(qv_HFGetFirstSelDrillFeature(&index), 0);
  EXPECT_EQ(index, h[2]);
}

TEST_F(HoleGroupsApi, DeletingASelectedHoleTakesItOutOfTheSelection) {
  const std::vector<int32_t> h = Holes(3);
  ASSERT_EQ(qv_SelectHoleFeature(h[0], 0), 0);
  ASSERT_EQ(qv_SelectHoleFeature(h[1], 0), 0);
  EXPECT_TRUE(InSelection(h[0]));
  EXPECT_EQ(qv_NumSelectedHoleFeatures(), 2);
  ASSERT_EQ(qv_DeleteHoleFeature(h[0]), 0);
  EXPECT_FALSE(InSelection(h[0]));
  EXPECT_TRUE(InSelection(h[1]));
  EXPECT_EQ(qv_NumSelectedHoleFeatures(), 1);
  // The freed slot comes back as another hole, neither selected nor in the selection.
  int32_t again = 0;
  // The new hole gets the number just freed, so an entry left in the selection list would make it
  // look selected from the start.
  ASSERT_EQ(qv_CreateHoleFeature(&again, nullptr), 0);
  EXPECT_EQ(again, h[0]);
  EXPECT_FALSE(InSelection(again));
  int32_t selected = -1;
  ASSERT_EQ(qv_GetHoleFeatureInfoI(again, 1, &selected), 0);
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(qv_DeleteHoleFeature(0), -1);
  EXPECT_EQ(qv_DeleteHoleFeature(HoleCount() + 1), -1);
  // Deleting a group with its holes deletes them the same way.
  int32_t g = 0;
  ASSERT_EQ(qv_CreateHoleGroup(&g, "two"), 0);
  ASSERT_EQ(qv_AddHoleToGroup(g, h[1]), 0);
  // The second argument of 1 deletes the member holes along with the group; with 0 only the group
  // goes.
  ASSERT_EQ(qv_DeleteHoleGroup(g, 1), 0);
  EXPECT_FALSE(InSelection(h[1]));
  EXPECT_FALSE(qv_DoesHoleFeatureExist(h[1]));
  EXPECT_EQ(qv_DeleteHoleGroup(g, 0), -2);
  // Emptying the table takes every hole out of the selection as well.
  ASSERT_EQ(qv_SelectHoleFeature(h[2], 0), 0);
  ASSERT_EQ(qv_DeleteAllHoleFeatures(), 0);
  EXPECT_FALSE(InSelection(h[2]));
  EXPECT_EQ(HoleCount(), 0);
  EXPECT_EQ(qv_GetNumHoleGroups(), 0);
}

TEST_F(HoleGroupsApi, SelectionKeepsFlagAndListTogether) {
  const std::vector<int32_t> h = Holes(2);
  EXPECT_EQ(qv_SelectHoleFeature(0, 0), -1);
  ASSERT_EQ(qv_SetHoleFeatureSelected(h[0], 1), 0);
  EXPECT_FALSE(InSelection(h[0]));  // the flag alone
  EXPECT_EQ(qv_FirstSelectedHoleFeature(), h[0]);
  // h[0] already has its flag but is missing from the list, so selecting all must fill in the list
  // entry for flagged holes too.
  ASSERT_EQ(qv_SelectAllHoleFeatures(), 0);
  EXPECT_TRUE(InSelection(h[0]));
  EXPECT_TRUE(InSelection(h[1]));
  int32_t list[2] = {};
  EXPECT_EQ(qv_GetListSelectedHoleFeatures(list, 1), -1);
  ASSERT_EQ(qv_GetListSelectedHoleFeatures(list, 2), 0);
  EXPECT_EQ(list[1], h[1]);
  ASSERT_EQ(qv_DeselectHoleFeature(h[0], 0), 0);
  EXPECT_FALSE(InSelection(h[0]));
  EXPECT_EQ(qv_NumSelectedHoleFeatures(), 1);
  ASSERT_EQ(qv_DeselectAllHoleFeatures(), 0);
  EXPECT_EQ(qv_NumSelectedHoleFeatures(), 0);
  EXPECT_FALSE(InSelection(h[1]));
  ResetHoleTables();
  // An empty table is an error for selecting or toggling all, not a success with nothing done.
  EXPECT_EQ(qv_SelectAllHoleFeatures(), -1);
  EXPECT_EQ(qv_ToggleAllHoleFeatures(), -1);
}

TEST_F(HoleGroupsApi, GroupsNumbersMembersAndWhatTheyHide) {
  const std::vector<int32_t> h = Holes(5);
  int32_t g1 = 0, g2 = 0, g3 = 0;
  EXPECT_EQ(qv_CreateHoleGroup(&g1, ""), -1);
  // A name of 64 characters is refused; with its terminator it would not fit the 64-byte buffers
  // that names are read into here.
  EXPECT_EQ(qv_CreateHoleGroup(&g1, std::string(64, 'x').c_str()), -1);
  ASSERT_EQ(qv_CreateHoleGroup(&g1, "first"), 0);
  ASSERT_EQ(qv_CreateHoleGroup(&g2, "second"), 0);
  ASSERT_EQ(qv_CreateHoleGroup(&g3, "third"), 0);
  EXPECT_EQ(g1, 1);
  EXPECT_EQ(g2, 2);
  // A deleted group's number is given again, as a new group.
  ASSERT_EQ(qv_SetHoleGroupEye(g2, 1), 0);
  // The eye was switched on just before, so the group that later gets number 2 would show it if
  // anything of the old group were carried over.
  ASSERT_EQ(qv_DeleteHoleGroup(g2, 0), 0);
  EXPECT_EQ(qv_GetNumHoleGroups(), 2);
  int32_t live[3] = {};
  // This call takes no capacity; the array must have room for the live groups. Numbers are not
  // closed up after a deletion, so 1 and 3 are listed.
  ASSERT_EQ(qv_GetListHoleGroups(live), 0);
  EXPECT_EQ(live[0], 1);
  EXPECT_EQ(live[1], 3);
  EXPECT_EQ(qv_GetListHoleGroups(nullptr), -1);
  int32_t again = 0;
  ASSERT_EQ(qv_CreateHoleGroup(&again, "again"), 0);
  EXPECT_EQ(again, 2);
  char name[64] = {};
  ASSERT_EQ(qv_GetHoleGroupName(again, name), 0);
  EXPECT_STREQ(name, "again");
  uint8_t flag = 9;
  ASSERT_EQ(qv_GetHoleGroupShown(again, &flag), 0);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(qv_GetHoleGroupEye(again, &flag), 0);
  EXPECT_EQ(flag, 0);
  int32_t n = -1;
  ASSERT_EQ(qv_GetGroupNumHoles(again, &n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(qv_SetHoleGroupName(again, ""), -3);
  EXPECT_EQ(qv_SetHoleGroupName(9, "x"), -1);

  // Members: repeats kept, each given hole's first occurrence removed.
  const int32_t five[] = {h[4], h[4], h[0]};
  ASSERT_EQ(qv_AddHolesToGroup(g1, five, 3), 0);
  EXPECT_EQ(qv_GetGroupNumHoles(g1, &n), 0);
  EXPECT_EQ(n, 3);
  const int32_t both[] = {h[4], h[4]};
  // The group holds h[4] twice, and each mention in the list takes out one of them. Naming it
  // twice therefore leaves only h[0].
  ASSERT_EQ(qv_RemoveHolesFromGroup(g1, both, 2), 0);
  int32_t members[3] = {};
  ASSERT_EQ(qv_GetGroupHoleList(g1, members), 0);
  EXPECT_EQ(members[0], h[0]);
  ASSERT_EQ(qv_GetGroupNumHoles(g1, &n), 0);
  EXPECT_EQ(n, 1);
  const int32_t missing[] = {HoleCount() + 4};
  // A hole that is not a member is passed over without an error, whereas removing from a group
  // with no holes at all gives -2.
  ASSERT_EQ(qv_RemoveHolesFromGroup(g1, missing, 1), 0);
  ASSERT_EQ(qv_GetGroupNumHoles(g1, &n), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(qv_RemoveHolesFromGroup(g3, both, 2), -2);  // no holes to remove
  EXPECT_EQ(qv_GetGroupHoleList(g3, members), -1);

  // A hidden group hides its holes even in a visible workgroup; another hidden group keeps one
  // hidden after the first is shown again.
  ASSERT_EQ(qv_AddHoleToGroup(g3, h[0]), 0);
  EXPECT_TRUE(qv_IsHoleFeatureVisible(h[0]));
  EXPECT_EQ(qv_NumVisibleHoleFeatures(), 5);
  ASSERT_EQ(qv_SetHoleGroupShown(g1, 0), 0);
  // h[0] is now in two hidden groups, and one is enough to hide it. It counts once among the
  // hidden holes, so 4 of 5 stay visible.
  ASSERT_EQ(qv_SetHoleGroupShown(g3, 0), 0);
  EXPECT_FALSE(qv_IsHoleFeatureVisible(h[0]));
  EXPECT_EQ(qv_NumVisibleHoleFeatures(), 4);
  ASSERT_EQ(qv_SetHoleGroupShown(g1, 1), 0);
  EXPECT_FALSE(qv_IsHoleFeatureVisible(h[0]));
  ASSERT_EQ(qv_SetHoleGroupShown(g3, 1), 0);
  EXPECT_TRUE(qv_IsHoleFeatureVisible(h[0]));
  int32_t visible[5] = {};
  EXPECT_EQ(qv_GetListVisibleHoleFeatures(visible, 4), -1);
  ASSERT_EQ(qv_GetListVisibleHoleFeatures(visible, 5), 0);

  // The group cache, and a lookup after one of its groups went.
  ASSERT_EQ(qv_GetHoleNumGroups(h[0], &n, 1), 0);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(qv_DeleteHoleGroup(g1, 0), 0);
  int32_t groups[2] = {-5, -5};
  // The list of groups is already right after the deletion while the kept count still says 2, so
  // only one element is written and the second keeps its -5. The count alone does not tell how
  // many entries to read.
  ASSERT_EQ(qv_GetHoleFeatureGroups(h[0], groups), 0);
  EXPECT_EQ(groups[0], g3);
  EXPECT_EQ(groups[1], -5);
  ASSERT_EQ(qv_GetHoleNumGroups(h[0], &n, 0), 0);
  EXPECT_EQ(n, 2);  // not rebuilt
  ASSERT_EQ(qv_RecalcAllHoleNumGroups(), 0);
  ASSERT_EQ(qv_GetHoleNumGroups(h[0], &n, 0), 0);
  EXPECT_EQ(n, 1);
  MarkHoleDeleted(h[3]);
  // The number is still within the table, but the slot is deleted, and that is refused as well.
  EXPECT_EQ(qv_GetHoleNumGroups(h[3], &n, 1), -1);
}

TEST_F(HoleGroupsApi, SwapReplaceAndDeleteBySolid) {
  const std::vector<int32_t> h = Holes(3);
  // The offsets act as labels that show which record ended up under which number after the swap.
  GetHoleRec(h[0])->startOffset = 1;
  GetHoleRec(h[1])->startOffset = 2;
  ASSERT_EQ(qv_SwapHoleFeatures(h[0], h[1]), 0);
  EXPECT_EQ(GetHoleRec(h[0])->startOffset, 2);
  EXPECT_EQ(qv_SwapHoleFeatures(h[0], 0), -1);
  for (int32_t k : {h[1], h[2]}) {
    GetHoleRec(k)->ownerKind = 2;
    GetHoleRec(k)->solid = 6;
  }
  EXPECT_EQ(qv_ReplaceHoleSolidReferences(6, 6), -1);
  ASSERT_EQ(qv_ReplaceHoleSolidReferences(6, 8), 0);
  EXPECT_EQ(GetHoleRec(h[2])->solid, 8);
  ASSERT_EQ(qv_SelectHoleFeature(h[2], 0), 0);
  EXPECT_EQ(qv_DeleteHoleFeatureBySolid(0, 0), 0);
  // The return value is the number of holes deleted, not a code. Both holes were moved from solid
  // 6 to 8 above, and h[0] stays because it belongs to an entity.
  EXPECT_EQ(qv_DeleteHoleFeatureBySolid(8, 0), 2);
  EXPECT_FALSE(InSelection(h[2]));
  EXPECT_TRUE(qv_DoesHoleFeatureExist(h[0]));
  EXPECT_FALSE(qv_DoesHoleFeatureExist(h[1]));
}

TEST_F(HoleGroupsApi, TheHoleBlockIsSavedIntoThePartAndReadBack) {
  const std::vector<int32_t> h = Holes(2);
  GetHoleRec(h[1])->segments[0].endDepth = 7.5;
  int32_t g = 0;
  ASSERT_EQ(qv_CreateHoleGroup(&g, "bolt circle"), 0);
  ASSERT_EQ(qv_AddHolesToGroup(g, h.data(), 2), 0);
  ASSERT_EQ(qv_SaveHoleFeaturesToCustomData(), 0);
  // The tables are emptied so that whatever is found afterwards must have come from the block in
  // the part.
  ResetHoleTables();
  ASSERT_EQ(qv_GetHoleFeaturesFromCustomData(), 0);
  EXPECT_EQ(qv_NumHoleFeatures(), 2);
  EXPECT_EQ(GetHoleRec(h[1])->segments[0].endDepth, 7.5);
  EXPECT_EQ(qv_GetNumHoleGroups(), 1);
  char name[64] = {};
  ASSERT_EQ(qv_GetHoleGroupName(1, name), 0);
  EXPECT_STREQ(name, "bolt circle");
  // Nothing to write clears the block; reading it then gives empty tables.
  ResetHoleTables();
  qv_SaveHoleFeaturesToCustomData();
  // A hole is put in the table first, so the empty result shows that reading an absent block
  // discards what was there.
  PlainHole({{0, 1, 2, 2}});
  EXPECT_LE(qv_GetHoleFeaturesFromCustomData(), 0);
  EXPECT_EQ(qv_NumHoleFeatures(), 0);
}

// ---- The recognition module ----------------------------------------------------------------------

class HoleModuleForwarders : public HoleApiTest {
 protected:
  void SetUp() override {
    HoleApiTest::SetUp();
    if (HasFatalFailure()) return;
    // The process number in the name keeps test runs going on at the same time out of each other's
    // folders.
    folder_ = fs::temp_directory_path() / ("kv_hole_module_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    SetProgramFolder((folder_.string() + "/").c_str());
    // The module is looked for once and the outcome is remembered, so it must be forgotten before
    // each test for the folder to matter.
    ResetBoreFinderForTests();
    SetBoreFinderPartOpenQuery(nullptr);
  }
  void TearDown() override {
    ResetBoreFinderForTests();
    SetProgramFolder(nullptr);
    fs::remove_all(folder_);
    HoleApiTest::TearDown();
  }
  void Install() {
    fs::copy_file(KV_TEST_HOLE_BORE_FINDER, folder_ / "BoreFinder.so", fs::copy_options::overwrite_existing);
  }
  // The double's record of an entry's calls, read from the loaded copy.
  int32_t Calls(const char* entry) {
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so asking never
    // loads it: -100 means that no forwarder did. The handle has to be closed again, since even
    // this kind of open raises the library's use count.
    void* handle = dlopen((folder_ / "BoreFinder.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return -100;
    auto calls = reinterpret_cast<int32_t (*)(const char*)>(dlsym(handle, "double_calls"));
    const int32_t n = calls ? calls(entry) : -101;
    dlclose(handle);
    return n;
  }
  // Returns the first argument the double noted for an entry, which shows that the forwarder
  // passed its arguments on; the negative codes are those of Calls.
  int32_t First(const char* entry) {
    void* handle = dlopen((folder_ / "BoreFinder.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return -100;
    auto first = reinterpret_cast<int32_t (*)(const char*)>(dlsym(handle, "double_first"));
    const int32_t n = first ? first(entry) : -101;
    dlclose(handle);
    return n;
  }
  fs::path folder_;
};

TEST_F(HoleModuleForwarders, WithoutTheModuleEveryForwarderRefusesAndNoLoadIsRetried) {
  int32_t n = 0;
  // This first call makes the one look into the still empty folder, and its failure is what the
  // later calls keep reporting.
  EXPECT_EQ(qv_HFGetNumFeat(&n), -22);
  Install();  // too late: the one look happened
  EXPECT_EQ(qv_HFGetNumFeat(&n), -22);
  EXPECT_EQ(qv_HFReloadBoreInfo(-1), -22);
  EXPECT_EQ(qv_HFGetNumGroup(nullptr, &n), -22);  // the module check comes first
  EXPECT_EQ(qv_HFOpenFileCallback(), -22);
  EXPECT_EQ(Calls("qvhf_GetNumFeat"), -100);  // never loaded
  // The three conversions need no module.
  EXPECT_EQ(qv_HFFeatureIDToGeoRef(2), 46);
}

TEST_F(HoleModuleForwarders, WithTheModuleEachForwarderCallsItsEntry) {
  Install();
  int32_t n = 0;
  EXPECT_EQ(qv_HFGetNumFeat(&n), 509);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(Calls("qvhf_GetNumFeat"), 1);
  // The double returns a different code for each entry, so a forwarder wired to the wrong one
  // fails on the code as well as on the call count.
  struct Case {
    const char* entry;
    int32_t (*call)();
    int32_t code;
    int32_t first;
  } cases[] = {
      {"qvhf_ReloadBoreInfoCallback", [] { return qv_HFReloadBoreInfo(-1); }, 518, -1},
      {"qvhf_ReverseHole", [] { return qv_HFReverseHole(4); }, 506, 4},
      {"qvhf_SetFeatSelected", [] { return qv_HFSetFeatSelected(3, 1); }, 511, 3},
      {"qvhf_ChangeHoleWG", [] { return qv_HFChangeHoleWG(2, 3, 4, 5); }, 508, 2},
      {"qvhf_LoadGroupInfo", [] { return qv_HFLoadGroupInfo(9, nullptr); }, 500, 9},
      {"qvhf_CopyPaste", [] { return qv_HFCopyPaste(1); }, 507, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), c.code) << c.entry;
    EXPECT_EQ(Calls(c.entry), 1) << c.entry;
    EXPECT_EQ(First(c.entry), c.first) << c.entry;
  }
  // Null pointers the forwarders check themselves never reach the module.
  int32_t out = 0;
  // With the module loaded the null checks come into play, and the code is -2 or -3 instead of the
  // -22 given when there is no module.
  EXPECT_EQ(qv_HFGetNumGroup(nullptr, &out), -2);
  EXPECT_EQ(qv_HFGetGroupNumFeat(&out, 1, nullptr), -3);
  EXPECT_EQ(qv_HFGetGroupFeatList(&out, 1, nullptr), -3);
  EXPECT_EQ(Calls("qvhf_GetNumGroup"), 0);
  EXPECT_EQ(Calls("qvhf_GetGroupNumFeat"), 0);
  EXPECT_EQ(qv_HFGetGroupNumFeat(&out, 2, &out), 503);
  // The fault count starts at 5 so that the 0 read afterwards must have been written by the call.
  int32_t c1 = 0, faults = 5, c2 = 0;
  char message[256] = "x";
  EXPECT_EQ(qv_HFCheckPart(1, 0, &c1, &faults, &c2, message), 516);
  EXPECT_EQ(faults, 0);
  // Without an open part: refused again.
  SetBoreFinderPartOpenQuery([] { return false; });
  EXPECT_EQ(qv_HFGetNumFeat(&n), -22);
  // Still 1 from the first call of this test: the open-part check turns the call away before the
  // module is reached, even though it is loaded.
  EXPECT_EQ(Calls("qvhf_GetNumFeat"), 1);
  SetBoreFinderPartOpenQuery(nullptr);
}

}  // namespace
