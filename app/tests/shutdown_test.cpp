// Shutdown: the order of its steps, the part-information defaults written home, the windows
// and ports freed, and the release of a handle holder.
#include "app/shutdown.h"

#include "app/offscreen_ports.h"
#include "app_test_support.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "geometry/plane_geom.h"
#include "plugins/internal/qvi.h"
#include "ui/wizards/hole/hole_tables.h"

namespace apptest {
namespace {

// Most tests here run the whole program through RunProcess and then look at what it left behind:
// the recorded step names, the user's settings file or the tap table. The others call
// ShutDownApplication or KillHandle directly and check windows, ports and handles. A test that
// reads step names has to set RecordStep as the observer before the run starts.
class ShutdownTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    MakeInstallation();
  }
  // Decides whether a run writes the part defaults: without this file the WritePartDefaults step
  // is not recorded. It has to be in place before RunProcess.
  void AddFlavourFile() { MakeResFile(res_ + "lumenar.FLV", {{FourCC("fver"), 0, {26}}}); }
};

TEST_F(ShutdownTest, StepsRunInTheirOrder) {
  AddFlavourFile();
  SetAppStepObserver(RecordStep);
  EXPECT_EQ(RunProcess({"-h", "-p", "x"}), kExitOk);
  const std::vector<std::string> expected = {
      "ShutDownApplication", "ShutdownBadPostUpdate", "CloseTapTable", "RemovePendingGuiuRecords",
      "NotifyPrefsPlugInShutdown", "UnloadNativePlugins", "QV_IPC_CloseServer",
      "NotifyPreferencesPluginEnd", "ShutDownSolidModeller", "UnloadQSX", "FreeContextMenuLists",
      "UnloadUtilityMarkerDialog", "UnloadToolpathCore", "CloseTablet", "UnloadAdvanced3DEngine",
      "FreeBoreFinder", "UnloadProcessManager", "FreeRTPModule", "NotifyProcessDialogsClosing", "RemoveLatheIdleCallback", "CloseShellWindows",
      "DestroySelectionLists", "ReleaseDisplayPreferences", "ReleaseDialogModuleHolders",
      "RemoveToolboxHookListCallback", "CloseViewBarPorts", "FreeCutPartSpanBuffer",
      "ClearCustomOpCallbacks", "WritePartDefaults", "ForgetDefaultsCaches",
      "WriteCustomOpSettings", "SaveMachineSimulationSettings", "FreeMaterialDatabase",
      "UnloadPartExchange", "DisposeWindowRecords", "CloseProgramResourceFiles",
      "CopyBackWorkingCopies", "RemoveWorkingFolders", "UnloadDialogsModule",
      "UnloadFontDialogModule", "RestoreDeviceClut", "ClearWindowHandleMap",
      "CloseProgramResourceFile"};
  const ptrdiff_t first = StepIndex("ShutDownApplication");
  // StepIndex is negative for a step that was not recorded, and a negative offset would put the
  // iterator below before begin().
  ASSERT_GE(first, 0);
  std::vector<std::string> shutdown(Steps().begin() + first, Steps().end());
  // Only the tail after the shutdown started: the tear-down's own step follows it.
  shutdown.resize(std::min(shutdown.size(), expected.size()));
  // A missing, extra or swapped step within the sequence fails here, and a run that stops early
  // leaves a shorter list. Steps after the last expected name were cut off above and are not
  // checked.
  EXPECT_EQ(shutdown, expected);
  EXPECT_EQ(refnums.appRefNum, -1);
}

TEST_F(ShutdownTest, PartDefaultsReachTheUserSettingsEvenWithoutAPart) {
  AddFlavourFile();
  EXPECT_EQ(RunProcess({"-h", "-p", "x"}), kExitOk);
  // Read from disk after the run has ended, so this sees what was really saved and not a copy in
  // memory.
  const std::vector<uint8_t> part = ReadResource(user_ + "sysdef.rsc", FourCC("PART"), 0);
  ASSERT_EQ(part.size(), kPartInfoSize);
  trPartInfo info;
  ASSERT_TRUE(DecodePartInfo(part.data(), part.size(), info, nullptr));
  uint8_t expected[kPartInfoSize];
  // The stored record is decoded only to learn its units. The defaults for those units are then
  // encoded again and compared over all kPartInfoSize bytes, so one differing field is enough to
  // fail.
  EncodePartInfo(DefaultPartInfo(info.units), expected);
  EXPECT_EQ(std::memcmp(part.data(), expected, kPartInfoSize), 0);
}

TEST_F(ShutdownTest, WithoutTheFlavourFileNoPartDefaultsAreWritten) {
  SetAppStepObserver(RecordStep);
  EXPECT_EQ(RunProcess({"-h", "-p", "x"}), kExitOk);
  EXPECT_LT(StepIndex("WritePartDefaults"), 0);
}

TEST_F(ShutdownTest, WindowsAndPortsAreFreed) {
  InitMemory();
  const Rect r{40, 40, 100, 100};
  for (int16_t n : {2, 50, 131}) {
    gWindowTable[n].window = NewCWindow(WindowStorageOf(n), &r, reinterpret_cast<ConstStr255Param>("\x01w"),
                                        true, documentProc, kFirstWindowOfClass(), false, 0);
    ASSERT_NE(gWindowTable[n].window, nullptr);
  }
  // The pointers are kept apart because shutdown sets the table's entries to null, and
  // IsValidWindowPtr still needs the old values.
  WindowPtr w131 = gWindowTable[131].window;
  WindowPtr w50 = gWindowTable[50].window;
  // Slot 7 has item records but no window, so the records must be freed for slots without a window
  // too.
  gWindowTable[7].itemRecords = NewHandle(0);
  ASSERT_EQ(OpenOffscreenPort(&gPaletteOffscreenPorts[43], &r, true, true, false), noErr);

  ShutDownApplication();
  EXPECT_FALSE(IsValidWindowPtr(w131));
  EXPECT_FALSE(IsValidWindowPtr(w50));
  for (const WindowSlotRec& slot : gWindowTable) {
    EXPECT_EQ(slot.window, nullptr);
    EXPECT_EQ(slot.itemRecords, nullptr);
  }
  EXPECT_EQ(gPaletteOffscreenPorts[43].port, nullptr);
}

TEST_F(ShutdownTest, KillHandleEmptiesTheHolderInEveryCase) {
  // Nothing for an empty holder.
  Handle holder = nullptr;
  KillHandle(holder);
  EXPECT_EQ(holder, nullptr);

  // A plain handle is disposed.
  const Size before = ApplZoneUsed();
  holder = NewHandle(1000);
  ASSERT_NE(holder, nullptr);
  KillHandle(holder);
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(ApplZoneUsed(), before);

  // A purged handle is disposed silently.
  holder = NewHandle(64);
  // EmptyHandle frees the block but not its master pointer, so KillHandle gets a holder that is
  // not null yet points to a null block.
  HPurge(holder);
  EmptyHandle(holder);
  KillHandle(holder);
  EXPECT_EQ(holder, nullptr);
  EXPECT_TRUE(OSKMessageBoxLog().empty());

  // A resource is released; a changed one that cannot be released is reported.
  const std::string path = root_ + "holder.rsc";
  MakeResFile(path, {{FourCC("TEST"), 1, {1, 2, 3}}});
  const int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
  ASSERT_GT(ref, 0);
  holder = Get1Resource(FourCC("TEST"), 1);
  ASSERT_NE(holder, nullptr);
  KillHandle(holder);
  EXPECT_EQ(holder, nullptr);
  EXPECT_TRUE(OSKMessageBoxLog().empty());

  holder = Get1Resource(FourCC("TEST"), 1);
  ASSERT_NE(holder, nullptr);
  ChangedResource(holder);
  // KillHandle clears the holder even when the release fails, so a second copy is needed to look
  // at the resource afterwards. ReleaseResource refuses a resource marked as changed.
  Handle kept = holder;
  KillHandle(holder);
  EXPECT_EQ(holder, nullptr);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_NE(OSKMessageBoxLog()[0].text.find(
                "In Kill:  ReleaseResource caused ResError to detect an error."),
            std::string::npos);
  EXPECT_EQ(GetHandleSize(kept), 3);  // still the file's, to be written
  // Closing the file writes the changed resource and frees its memory, so kept must not be used
  // after this.
  CloseResFile(ref);
}

// The tap table the internal interface keeps for the modules is dropped as the program ends: a
// file changed meanwhile is read at the next ask, in the same units.
TEST_F(ShutdownTest, TheModulesTapTableIsDroppedAtTheEnd) {
  AddFlavourFile();
  // Both files get the same row, so the key read back does not depend on which of them is used.
  const auto writeTaps = [](double key) {
    const std::string folder = HoleTableFolder();
    ASSERT_FALSE(folder.empty());
    fs::create_directories(folder);  // the run removes its working folders as it ends
    for (const char* name : {"e_ttbl.qtd", "m_ttbl.qtd"})
      std::ofstream(folder + name) << "1\n1\nT\t1\t2\t" << key << "\t4\t5\t\n";
  };
  writeTaps(0.5);
  const bool inch = PartUnitsInches();
  double key = 0;
  ASSERT_EQ(qvi_ManageTapTable(0, 1, nullptr, nullptr, nullptr, nullptr, &key), 0);
  EXPECT_EQ(key, 0.5);
  EXPECT_EQ(RunProcess({"-h", "-p", "x"}), kExitOk);
  // With different units a fresh read would prove nothing, as the table might be reloaded for that
  // reason alone.
  ASSERT_EQ(PartUnitsInches(), inch);
  writeTaps(0.75);
  ASSERT_EQ(qvi_ManageTapTable(0, 1, nullptr, nullptr, nullptr, nullptr, &key), 0);
  // A table that survived the run would still answer 0.5 from the first file.
  EXPECT_EQ(key, 0.75);
  qvi_ManageTapTable(1, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
  for (const char* name : {"e_ttbl.qtd", "m_ttbl.qtd"}) std::remove((HoleTableFolder() + name).c_str());
}

}  // namespace
}  // namespace apptest
