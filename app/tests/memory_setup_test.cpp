// The grow-zone procedure: the reserve, the order in which the caches are asked, the nested
// call, and the end when nothing helps.
#include "app/memory_setup.h"

#include "app_test_support.h"

#include <string>
#include <vector>

namespace apptest {
namespace {

struct Call {
  std::string who;
  int32_t needed;  // what purgePathCache was asked for (0 for the others)
};

std::vector<Call> gCalls;
int32_t gGive[5];               // what each releaser releases, in call order
bool gSimulationReleases = false;
Handle gCache = nullptr;        // freed by the material cache in the real-shortage test
Handle gKeepSeen = nullptr;

int32_t Undo() {
  gCalls.push_back({"undo", 0});
  return gGive[0];
}
int32_t Paths(int32_t needed, Handle keep) {
  gCalls.push_back({"paths", needed});
  gKeepSeen = keep;
  return gGive[1];
}
int32_t Workgroups(bool all) {
  gCalls.push_back({"workgroups", 0});
  return gGive[2];
}
int32_t Material(Handle keep) {
  gCalls.push_back({"material", 0});
  if (gCache) {
    const int32_t size = int32_t(GetHandleSize(gCache));
    DisposeHandle(gCache);
    gCache = nullptr;
    return size;
  }
  return gGive[3];
}
bool Simulation() {
  gCalls.push_back({"simulation", 0});
  return gSimulationReleases;
}

std::vector<std::string> Order() {
  std::vector<std::string> out;
  for (const Call& c : gCalls) out.push_back(c.who);
  return out;
}

class GrowZoneTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    gCalls.clear();
    for (int32_t& g : gGive) g = 0;
    gSimulationReleases = false;
    gCache = nullptr;
    gKeepSeen = nullptr;
    MemoryReleaseHooks hooks;
    hooks.releaseUndoMemory = Undo;
    hooks.purgePathCache = Paths;
    hooks.saveWorkgroupListsToPart = Workgroups;
    hooks.purgeMaterialCache = Material;
    hooks.releaseSimulationMemory = Simulation;
    SetMemoryReleaseHooks(hooks);
    InitMemory();
  }
  void TearDown() override {
    if (gCache) DisposeHandle(gCache);
    gCache = nullptr;
    AppTest::TearDown();
  }
};

TEST_F(GrowZoneTest, InitMemoryClearsTheWindowTableAndInstallsTheProcedure) {
  ASSERT_NE(gWindowRecordStorage, nullptr);
  EXPECT_EQ(GetPtrSize(gWindowRecordStorage), Size(103500));
  EXPECT_EQ(WindowStorageOf(374), gWindowRecordStorage + 374 * 276);
  EXPECT_EQ(WindowStorageOf(375), nullptr);
  for (const WindowSlotRec& slot : gWindowTable) {
    EXPECT_EQ(slot.window, nullptr);
    EXPECT_EQ(slot.resFile, -1);
    EXPECT_EQ(slot.resourceId, -1);
    EXPECT_EQ(slot.kindTag, 0);
  }
  // No reserve until the first shortage.
  EXPECT_EQ(GetMemoryReserve(), nullptr);
}

TEST_F(GrowZoneTest, CachesAreAskedInOrderUntilTheNeedIsCovered) {
  EnsureMemoryReserve();
  Handle oldReserve = GetMemoryReserve();
  ASSERT_NE(oldReserve, nullptr);
  // The reserve adds 32,768 to the 1,000 asked; undo releases nothing, paths 20,000, the
  // workgroup lists the rest: the material cache and the simulation are not asked.
  gGive[0] = 0;
  gGive[1] = 20000;
  gGive[2] = 20000;
  EXPECT_EQ(GrowZoneProc(1000), 1000 + 32768);
  EXPECT_EQ(Order(), (std::vector<std::string>{"undo", "paths", "workgroups"}));
  EXPECT_EQ(gCalls[1].needed, 1000 + 32768);
  // The reserve exists again after a shortage that was resolved.
  EXPECT_NE(GetMemoryReserve(), nullptr);
  EXPECT_FALSE(IsGrowZoneBusy());
}

TEST_F(GrowZoneTest, WithoutThePartSaveOnlyMaterialAndSimulationAreAsked) {
  SetGZSavePart(false);
  SetGZStopOnExhaustion(false);
  gGive[3] = 100;
  gSimulationReleases = true;
  EXPECT_EQ(GrowZoneProc(5000), 5000);
  EXPECT_EQ(Order(), (std::vector<std::string>{"material", "simulation"}));
}

TEST_F(GrowZoneTest, NothingFreedWithTheStopFlagClearLetsTheAllocationFail) {
  SetGZStopOnExhaustion(false);
  EnsureMemoryReserve();
  EXPECT_EQ(GrowZoneProc(4096), 0);
  EXPECT_EQ(Order(), (std::vector<std::string>{"undo", "paths", "workgroups", "material", "simulation"}));
  // The reserve was given up and is not made again when nothing was freed.
  EXPECT_EQ(GetMemoryReserve(), nullptr);
}

// A shortage inside a purge only gives up the reserve: 32,768 when there was one, else 0, and
// no cache is asked again.
int32_t gNestedResult = -1;
bool gNestedWithReserve = false;
int32_t NestedPaths(int32_t needed, Handle keep) {
  gCalls.push_back({"paths", needed});
  if (gNestedWithReserve) EnsureMemoryReserve();
  gNestedResult = GrowZoneProc(100);
  return needed;
}

TEST_F(GrowZoneTest, ANestedCallOnlyReleasesTheReserve) {
  MemoryReleaseHooks hooks = GetMemoryReleaseHooks();
  hooks.purgePathCache = NestedPaths;
  SetMemoryReleaseHooks(hooks);
  for (bool withReserve : {false, true}) {
    SCOPED_TRACE(withReserve);
    gCalls.clear();
    gNestedWithReserve = withReserve;
    EnsureMemoryReserve();
    GrowZoneProc(10);
    EXPECT_EQ(gNestedResult, withReserve ? 32768 : 0);
    EXPECT_EQ(Order(), (std::vector<std::string>{"undo", "paths"}));
    EXPECT_FALSE(IsGrowZoneBusy());
  }
}

TEST_F(GrowZoneTest, RealShortageFreesTheCacheAndRemakesTheReserve) {
  gCache = NewHandle(60000);
  ASSERT_NE(gCache, nullptr);
  EnsureMemoryReserve();
  ASSERT_NE(GetMemoryReserve(), nullptr);
  SetApplLimit(int64_t(ApplZoneUsed()) + 1000);

  Handle big = NewHandle(20000);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(gCache, nullptr);  // the material cache gave its block up
  EXPECT_NE(GetMemoryReserve(), nullptr);
  EXPECT_EQ(Order().back(), "material");
  // The paths were asked for the shortage plus the reserve, and told which handle to keep
  // (none: a new handle is not one yet).
  EXPECT_GE(gCalls[1].needed, 19000 + 32768);
  EXPECT_EQ(gKeepSeen, nullptr);
  DisposeHandle(big);
}

TEST_F(GrowZoneTest, ShortageWithTheStopFlagClearFailsTheAllocationOnly) {
  SetGZStopOnExhaustion(false);
  SetApplLimit(int64_t(ApplZoneUsed()) + 1000);
  EXPECT_EQ(NewHandle(50000), nullptr);
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(Order().back(), "simulation");
}

// Out of memory with the stop flag set: the alert, the working copies brought home, and the
// end with its own exit code. Runs in a child process.
TEST_F(GrowZoneTest, ExhaustionCopiesTheWorkingSettingsHomeAndEnds) {
  MakeInstallation();
  // The user has settings; start-up makes the working copies.
  fs::create_directories(user_);
  MakeResFile(user_ + "sysdef.rsc", {{FourCC("TEST"), 1, {1, 2, 3}}});
  InitSystemFolderVols();
  ASSERT_TRUE(LockWorkingFolder());
  OpenPrefsFiles(GetSystemSubfolderVol(), GetSystemFolderVol(), false);
  ASSERT_GT(refnums.defaultRefNum, 0);

  auto run = [&] {
    // The run changes a setting in its working copy, then memory runs out.
    Handle h = nullptr;
    const uint8_t changed[] = {9, 9};
    PtrToHand(changed, &h, 2);
    AddResToFile(h, refnums.defaultRefNum, FourCC("TEST"), 2, "");
    EnsureMemoryReserve();
    SetApplLimit(int64_t(ApplZoneUsed()) + 10);
    NewHandle(1 << 20);
    std::_Exit(100);  // not reached: the shortage ends the process
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(kExitOutOfMemory), "");

  // The working copy, change included, reached the user folder.
  EXPECT_EQ(ReadResource(user_ + "sysdef.rsc", FourCC("TEST"), 2), (std::vector<uint8_t>{9, 9}));
  EXPECT_EQ(ReadResource(user_ + "sysdef.rsc", FourCC("TEST"), 1), (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace apptest
