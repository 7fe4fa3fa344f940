#include "services/machine_model_mgr.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(MachineModelMgr, EntryNamesAreTheExportedOnes) {
  EXPECT_EQ(kMachineModelEntryCount, 19);
  EXPECT_STREQ(kMachineModelEntryNames[0], "LoadQSX");
  EXPECT_STREQ(kMachineModelEntryNames[static_cast<int>(MachineModelEntry::OnProgItrReset)],
               "OnProgItrReset");
  EXPECT_STREQ(kMachineModelEntryNames[static_cast<int>(MachineModelEntry::InitForQSXReflection)],
               "InitForQSXReflection");
  EXPECT_STREQ(kMachineModelEntryNames[kMachineModelEntryCount - 1], "CheckMDDMatch");
  for (int i = 0; i < kMachineModelEntryCount; ++i)
    for (int j = i + 1; j < kMachineModelEntryCount; ++j)
      EXPECT_STRNE(kMachineModelEntryNames[i], kMachineModelEntryNames[j]);
}

TEST(MachineModelMgr, MissingModuleLeavesTheHolderEmpty) {
  MachineModelMgrHolder h;
  for (const char* path : {"/nonexistent/MachineModelMgr.so", "", static_cast<const char*>(nullptr)})
    EXPECT_FALSE(h.Load(path));
  EXPECT_FALSE(h.IsLoaded());
  for (int i = 0; i < kMachineModelEntryCount; ++i)
    EXPECT_FALSE(h.HasEntry(static_cast<MachineModelEntry>(i))) << i;
  EXPECT_EQ(h.Entry(MachineModelEntry::kCount), nullptr);
}

TEST(MachineModelMgr, LoadedModuleGivesTheEntriesItExports) {
  MachineModelMgrHolder h;
  ASSERT_TRUE(h.Load(KV_TEST_MACHINE_MODEL));
  EXPECT_TRUE(h.IsLoaded());
  using Fn = int (*)();
  struct Case {
    MachineModelEntry entry;
    int answer;  // 0: absent
  };
  const Case cases[] = {
      {MachineModelEntry::LoadQSX, 11},
      {MachineModelEntry::OnProgItrReset, 22},
      {MachineModelEntry::CheckMDDMatch, 33},
      {MachineModelEntry::UnloadQSX, 0},
      {MachineModelEntry::InitForQSXReflection, 0},
  };
  for (const Case& c : cases) {
    void* e = h.Entry(c.entry);
    if (c.answer == 0) {
      EXPECT_EQ(e, nullptr) << kMachineModelEntryNames[static_cast<int>(c.entry)];
      continue;
    }
    ASSERT_NE(e, nullptr) << kMachineModelEntryNames[static_cast<int>(c.entry)];
    EXPECT_EQ(reinterpret_cast<Fn>(e)(), c.answer);
  }
  // A second load keeps the module it holds.
  EXPECT_TRUE(h.Load("/nonexistent/other.so"));
  EXPECT_TRUE(h.HasEntry(MachineModelEntry::LoadQSX));
  h.Unload();
  EXPECT_FALSE(h.IsLoaded());
  EXPECT_FALSE(h.HasEntry(MachineModelEntry::LoadQSX));
}

TEST(MachineModelMgr, ProgramHolderWithoutTheModuleIsEmpty) {
  // The program folder of a test run ships no machine model manager.
  EXPECT_FALSE(LoadMachineModelMgr());
  EXPECT_FALSE(GetMachineModelMgr().HasEntry(MachineModelEntry::LoadQSX));
}

}  // namespace
