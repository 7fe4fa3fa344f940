// The machine list over temporary built-in and machine folders holding ".mtk" files the tests
// write: duplicates, unique names, order, adding and replacing files, the events.
#include <gtest/gtest.h>

#include <fstream>

#include "machine/machlist/machine_select.h"
#include "machine/tests/machlist/machine_list_fixture.h"

using namespace mltest;


// Both folders hold the same key, and one entry must survive. At 2 / 2 the tie goes to the
// built-in file, at 2 / 3 the higher machine revision wins, and at 4 / 3 the built-in one is
// higher.
TEST_F(MachineListTest, DuplicateKeysKeepTheBuiltInOneOrTheHigherRevision) {
  struct Case {
    int32_t builtInRev, machineRev;
    const char* keptFolder;
  };
  for (const Case& c : {Case{2, 2, "built-in"}, Case{2, 3, "machine"}, Case{4, 3, "built-in"}}) {
    SCOPED_TRACE(testing::Message() << c.builtInRev << " / " << c.machineRev);
    ClearMachineList();
    // The rounds share one fixture, so the previous round's event has to go before exactly one is
    // expected again.
    gHeard[3].clear();
    Write(builtIn_, "VF2.mtk", Mill("VF2", "ABC.1", c.builtInRev));
    Write(machines_, "VF2.mtk", Mill("VF2", "ABC.1", c.machineRev));
    ASSERT_TRUE(RebuildMachineList());
    ASSERT_EQ(GetMachineListCount(), 1);
    const bool builtIn = std::string(c.keptFolder) == "built-in";
    EXPECT_EQ(GetMachineListEntry(0)->folder_path, builtIn ? builtIn_ : machines_);
    EXPECT_EQ(IsBuiltInMachine(0), builtIn);
    EXPECT_EQ(GetMachineListRevision(0), builtIn ? c.builtInRev : c.machineRev);
    ASSERT_EQ(gHeard[3].size(), 1u);
    // Both files are called VF2.mtk, so this pair doesn't show which name comes first in the
    // event.
    EXPECT_EQ(gHeard[3][0], std::make_pair(std::string("VF2.mtk"), std::string("VF2.mtk")));
    EXPECT_EQ(GetCurMachineIndex(), 0);
  }
}

// Inside one folder a repeated key is an error, unlike the same key across the two folders. The
// rebuild returns false, yet one of the two entries stays in the list.
TEST_F(MachineListTest, TwoFilesOfOneFolderWithTheSameKeyFailTheRebuild) {
  Write(machines_, "a.mtk", Mill("A", "K.1"));
  Write(machines_, "b.mtk", Mill("B", "K.1"));
  EXPECT_FALSE(RebuildMachineList());
  EXPECT_EQ(GetMachineListCount(), 1);
}

// ABC.1 and XYZ.2 already differ before the dot, so that part is enough to tell the names apart.
// Once b.mtk gives way to a file keyed ABC.2, both first parts are ABC and the whole key is shown.
TEST_F(MachineListTest, EqualNamesTakeTheirKeysFirstPartOrTheWholeKey) {
  Write(machines_, "a.mtk", Mill("VF2", "ABC.1"));
  Write(machines_, "b.mtk", Mill("VF2", "XYZ.2"));
  ASSERT_TRUE(RebuildMachineList());
  EXPECT_EQ(DisplayNames(), (std::vector<std::string>{"VF2 (ABC)", "VF2 (XYZ)"}));
  fs::remove(machines_ + "b.mtk");
  Write(machines_, "c.mtk", Mill("VF2", "ABC.2"));
  ASSERT_TRUE(RebuildMachineList());
  EXPECT_EQ(DisplayNames(), (std::vector<std::string>{"VF2 (ABC.1)", "VF2 (ABC.2)"}));
}

// An empty key, an unclosed quote and another extension each keep a file out, but none of them
// makes the rebuild fail.
TEST_F(MachineListTest, UnreadableFilesAndEmptyKeysNeverEnter) {
  Write(machines_, "nokey.mtk", Mill("No key", ""));
  std::ofstream(machines_ + "broken.mtk") << "MTK 1\nmachine \"x\n";
  std::ofstream(machines_ + "notes.txt") << "not a machine";
  Write(machines_, "ok.mtk", Mill("Good", "G.1"));
  ASSERT_TRUE(RebuildMachineList());
  ASSERT_EQ(GetMachineListCount(), 1);
  EXPECT_EQ(GetMachineListEntry(0)->file_name, "ok.mtk");
}

// By name alone "A lathe" and "Big mill" would come first. The lathe goes last because its part
// spins, and the mill with a second workpiece component follows the mills with one; names order
// only the entries within such a group.
TEST_F(MachineListTest, MillsComeBeforeLathesAndNamesDecideTheRest) {
  Write(machines_, "l.mtk", Lathe("A lathe", "L.1"));
  Write(machines_, "m2.mtk", Mill("Mill B", "M.2"));
  Write(machines_, "m1.mtk", Mill("Mill A", "M.1"));
  CMachDef twoTables = Mill("Big mill", "M.3");
  twoTables.add_component(CWPDef(2));
  Write(machines_, "m3.mtk", twoTables);
  ASSERT_TRUE(RebuildMachineList());
  EXPECT_EQ(DisplayNames(), (std::vector<std::string>{"Mill A", "Mill B", "Big mill", "A lathe"}));
}

// Mill.mtk and Mill (1).mtk are taken, so the count goes on to Mill (2).mtk. The event carries the
// requested name first and the name actually used second.
TEST_F(MachineListTest, AddingAnExistingNameCountsUpToAFreeOne) {
  Write(machines_, "Mill.mtk", Mill("Mill", "M.1"));
  Write(machines_, "Mill (1).mtk", Mill("Mill", "M.2"));
  ASSERT_TRUE(RebuildMachineList());
  ASSERT_TRUE(SelectMachine(1));
  // The file name is remembered instead of the index, because adding sorts the list again and can
  // move the entry.
  const std::string curFile = GetMachineListEntry(GetCurMachineIndex())->file_name;
  const int32_t pos = AddPartMachine("Mill.mtk", Mill("Mill", "M.3"));
  ASSERT_GE(pos, 0);
  EXPECT_EQ(GetMachineListEntry(pos)->file_name, "Mill (2).mtk");
  EXPECT_TRUE(fs::exists(machines_ + "Mill (2).mtk"));
  ASSERT_EQ(gHeard[0].size(), 1u);
  EXPECT_EQ(gHeard[0][0], std::make_pair(std::string("Mill.mtk"), std::string("Mill (2).mtk")));
  // The current entry is the same file after the list was sorted again.
  EXPECT_EQ(GetMachineListEntry(GetCurMachineIndex())->file_name, curFile);
  // No scratch file is left behind.
  int files = 0;
  // Each regular file adds one: the two written at the start and the one added.
  for (const auto& f : fs::directory_iterator(machines_)) files += f.is_regular_file();
  EXPECT_EQ(files, 3);
}

TEST_F(MachineListTest, AFolderFullOfNumberedNamesFailsTheAddAndChangesNothing) {
  Write(machines_, "Mill.mtk", Mill("Mill", "M.1"));
  ASSERT_TRUE(RebuildMachineList());
  // Each temporary stream creates an empty file and closes it at once. With Mill.mtk itself these
  // occupy the numbers 1 to 9999, which leaves the search no free name. The list isn't rebuilt
  // afterwards, so it still has one entry.
  for (int n = 1; n <= 9999; ++n) std::ofstream(machines_ + "Mill (" + std::to_string(n) + ").mtk");
  std::string out;
  EXPECT_FALSE(MakeUniqueMachineFileName(GetMachineFolderVol(), "Mill.mtk", out));
  EXPECT_EQ(AddPartMachine("Mill.mtk", Mill("Mill", "M.2")), -1);
  EXPECT_EQ(GetMachineListCount(), 1);
  EXPECT_TRUE(gHeard[0].empty());
}

TEST_F(MachineListTest, ReplacingWritesTheNewFileBeforeTheOldOneGoes) {
  Write(machines_, "VMC.mtk", Mill("VMC", "V.1", 1));
  ASSERT_TRUE(RebuildMachineList());
  ASSERT_TRUE(SelectMachine(0));
  // The new definition keeps the file name, so revision 2 has to show up both in the list and in
  // the file read back from disk.
  const int32_t pos = ReplaceMachineListEntry(0, "VMC.mtk", Mill("VMC", "V.1", 2));
  ASSERT_GE(pos, 0);
  EXPECT_EQ(GetMachineListCount(), 1);
  EXPECT_EQ(GetMachineListRevision(pos), 2);
  CMachDef onDisk;
  ASSERT_TRUE(onDisk.read_from_file((machines_ + "VMC.mtk").c_str()));
  EXPECT_EQ(onDisk.revision, 2);
  ASSERT_EQ(gHeard[2].size(), 1u);
  EXPECT_EQ(gHeard[2][0].second, "VMC.mtk");
  // Under another name the old file is deleted once the new one is written.
  ASSERT_GE(ReplaceMachineListEntry(0, "VMC 2.mtk", Mill("VMC", "V.1", 3)), 0);
  EXPECT_FALSE(fs::exists(machines_ + "VMC.mtk"));
  EXPECT_TRUE(fs::exists(machines_ + "VMC 2.mtk"));
}

// Files are removed without telling the list. Validation then has to drop their entries and leave
// a usable current index: 0 while a.mtk remains, -1 once the list is empty.
TEST_F(MachineListTest, ValidationKeepsAValidCurrentEntry) {
  Write(machines_, "a.mtk", Mill("A", "A.1"));
  Write(machines_, "b.mtk", Mill("B", "B.1"));
  ASSERT_TRUE(RebuildMachineList());
  SetCurMachineIndex(1);
  // The current file itself goes: the first entry stands in.
  fs::remove(machines_ + "b.mtk");
  ClearMachineListCache(1);
  ValidateMachineList();
  EXPECT_EQ(GetMachineListCount(), 1);
  EXPECT_EQ(GetCurMachineIndex(), 0);
  fs::remove(machines_ + "a.mtk");
  ClearMachineListCache(0);
  ValidateMachineList();
  EXPECT_EQ(GetCurMachineIndex(), -1);
  // Preset to a marker so that the failed lookup can be seen to leave the output alone.
  std::string out = "untouched";
  EXPECT_FALSE(GetMachineListFileName(GetCurMachineIndex(), out));
  EXPECT_EQ(out, "untouched");
  // The -1 of an empty list may be passed straight on as an index; the lookup answers -1 instead
  // of failing the caller.
  EXPECT_EQ(GetMachineListRevision(GetCurMachineIndex()), -1);
}

TEST_F(MachineListTest, DeletingKeepsTheCurrentMachine) {
  Write(machines_, "a.mtk", Mill("A", "A.1"));
  Write(machines_, "b.mtk", Mill("B", "B.1"));
  Write(builtIn_, "c.mtk", Mill("C", "C.1"));
  ASSERT_TRUE(RebuildMachineList());
  SetCurMachineIndex(1);  // B
  // The list is A, B, C with B current at 1. Removing A shifts B down to 0, so the current index
  // has to move with it.
  ASSERT_TRUE(DeleteMachineListEntry(0));
  EXPECT_FALSE(fs::exists(machines_ + "a.mtk"));
  EXPECT_EQ(GetMachineListEntry(GetCurMachineIndex())->file_name, "b.mtk");
  // A built-in file stays on disk; deleting the last entry moves the current one back.
  SetCurMachineIndex(1);
  // The list is now B, C, so index 1 is the built-in C. Its entry goes, and the current index
  // falls back to B at 0.
  ASSERT_TRUE(DeleteMachineListEntry(1));
  EXPECT_TRUE(fs::exists(builtIn_ + "c.mtk"));
  EXPECT_EQ(GetCurMachineIndex(), 0);
  EXPECT_FALSE(DeleteMachineListEntry(5));
}

// A code is valid for one of the two getters: 3 gives a number but fails as a string, and 5 gives
// a string but fails as a number. Success returns 0; an unknown code or an index outside the
// one-entry list returns -1.
TEST_F(MachineListTest, PluginCodes) {
  CMachDef d = Mill("Sim", "S.1", 7);
  // Stored without the platform part; code 5 below returns the name with ".x64" inserted.
  SetMachText(d.model_file, "VMC.qsx");
  Write(machines_, "sim.mtk", d);
  ASSERT_TRUE(RebuildMachineList());
  std::string s;
  int32_t n = 0;
  EXPECT_EQ(GetMTKInfoS(0, 0, s), 0);
  EXPECT_EQ(s, "Sim");
  EXPECT_EQ(GetMTKInfoS(0, 1, s), 0);
  EXPECT_EQ(s, "sim.mtk");
  EXPECT_EQ(GetMTKInfoS(0, 2, s), 0);
  EXPECT_EQ(s, "S.1");
  EXPECT_EQ(GetMTKInfoS(0, 5, s), 0);
  EXPECT_EQ(s, "VMC.x64.qsx");
  EXPECT_EQ(GetMTKInfoS(0, 7, s), 0);
  EXPECT_EQ(s, machines_);
  EXPECT_EQ(GetMTKInfoS(0, 6, s), -1);  // no model is loaded
  EXPECT_EQ(GetMTKInfoS(0, 3, s), -1);
  EXPECT_EQ(GetMTKInfoS(1, 0, s), -1);
  EXPECT_EQ(GetMTKInfoI(0, 3, n), 0);
  EXPECT_EQ(n, 9);
  EXPECT_EQ(GetMTKInfoI(0, 4, n), 0);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(GetMTKInfoI(0, 5, n), -1);
  EXPECT_EQ(GetMTKInfoI(-1, 3, n), -1);
  EXPECT_EQ(FindMachineByKey("S.1"), 0);
  EXPECT_EQ(FindMachineByKey("nope"), -1);
}

// ".x64" goes in front of a final ".qsx" unless it is there already. Another extension, a name
// with nothing before the extension, and an upper-case ".QSX" come back unchanged.
TEST_F(MachineListTest, ModelNames) {
  EXPECT_EQ(ConvertModelFileName("VMC.qsx"), "VMC.x64.qsx");
  EXPECT_EQ(ConvertModelFileName("VMC.x64.qsx"), "VMC.x64.qsx");
  EXPECT_EQ(ConvertModelFileName("VMC.dll"), "VMC.dll");
  EXPECT_EQ(ConvertModelFileName(".qsx"), ".qsx");
  EXPECT_EQ(ConvertModelFileName("VMC.QSX"), "VMC.QSX");
}

TEST_F(MachineListTest, EventCallbacks) {
  // SetUp has already registered the recorders, so they are cleared to make the first add below a
  // new one.
  ClearMTKEventCallbacks();
  EXPECT_EQ(AddMTKEventCallback(4, Heard<0>), -1);
  EXPECT_EQ(AddMTKEventCallback(1, Heard<1>), 0);
  // Repeating a registration also returns 0 but adds no second call, which is why the single event
  // fired next is recorded once.
  EXPECT_EQ(AddMTKEventCallback(1, Heard<1>), 0);  // once only
  FireMTKEvent(1, "a.mtk", nullptr);
  EXPECT_EQ(gHeard[1].size(), 1u);
  EXPECT_EQ(RemoveMTKEventCallback(1, Heard<1>), 0);
  // The first removal took out the only registration, so a second one finds nothing and returns
  // -1, as does a kind outside 0 to 3.
  EXPECT_EQ(RemoveMTKEventCallback(1, Heard<1>), -1);
  EXPECT_EQ(RemoveMTKEventCallback(-1, Heard<1>), -1);
}
