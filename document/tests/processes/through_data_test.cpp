/*
 * Checks how a ThroughData record moves between memory, a process group's 'ptru' resource in the
 * part file, and the user defaults in a file of their own. The fixture creates that defaults file
 * and sets inch units, so 'EngV' holds the defaults in most tests; 'MetV' is its metric
 * counterpart. Loading and saving can also rewrite the defaults, so tests put known defaults back
 * before a step whose source they want to prove. The last two tests go through the process group's
 * hooks, where stub writers log when they ran relative to 'ptru'.
 */
#include "document/processes/through_data.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "../ops_fixture.h"
#include "geometry/plane_geom.h"

namespace {

using opstest::OpsTest;

// The string carries its own length, so zero bytes inside the record take part in comparisons.
std::string Encoded(const ThroughData& r) {
  uint8_t b[kThroughDataBytes];
  EncodeThroughData(r, b);
  return std::string(reinterpret_cast<const char*>(b), sizeof b);
}

// Compares the stored form, which leaves out any padding bytes of the struct.
bool Same(const ThroughData& a, const ThroughData& b) { return Encoded(a) == Encoded(b); }

// What the other owners' writers saw: the type, the group, and whether the group's 'ptru' was
// there yet (the save's order puts it after 'pslc' and before 'pftx' and 'pshd').
struct OwnWrite {
  ResType type;
  int16_t group;
  bool ptruThere;
  // Lets EXPECT_EQ compare whole vectors, so one check covers order, count and content.
  bool operator==(const OwnWrite&) const = default;
};
std::vector<OwnWrite> gOwnWrites;

void RecordOwnWrite(ResType type, int16_t g) {
  // Looks in the part file at the moment of writing; null means that the save has not reached
  // 'ptru' for this group yet.
  const bool ptru = Get1ResInFile(refnums.docRefNum, FourCC("ptru"), g, false) != nullptr;
  gOwnWrites.push_back({type, g, ptru});
}
// A writer is a plain function that receives just the group, so each type needs one of its own.
void WritePslc(int16_t g) { RecordOwnWrite(FourCC("pslc"), g); }
void WritePftx(int16_t g) { RecordOwnWrite(FourCC("pftx"), g); }
void WritePshd(int16_t g) { RecordOwnWrite(FourCC("pshd"), g); }

// The other owners of own group resources, as their start-up sets them.
void SetOtherOwners(OpServiceHooks& hooks) {
  // In a helper a failed ASSERT leaves the helper, not the calling test.
  ASSERT_TRUE(SetOwnGroupResWriter(hooks, FourCC("pslc"), WritePslc));
  ASSERT_TRUE(SetOwnGroupResWriter(hooks, FourCC("pftx"), WritePftx));
  ASSERT_TRUE(SetOwnGroupResWriter(hooks, FourCC("pshd"), WritePshd));
}

class ThroughDataTest : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    // The unit system is global, so the previous one is kept for TearDown.
    wasInches_ = PartUnitsInches();
    SetPartUnits(true);
    defaultsPath_ = dir_ + "sysdef.rsc";
    createresfile(defaultsPath_.c_str());
    defaults_ = openresfile(defaultsPath_.c_str(), fsRdWrPerm);
    ASSERT_GT(defaults_, 0);
    refnums.defaultRefNum = defaults_;
    gOwnWrites.clear();
  }
  void TearDown() override {
    CloseResFile(defaults_);
    // The number of a closed file must not stay behind as the defaults file.
    refnums.defaultRefNum = -1;
    SetPartUnits(wasInches_);
    OpsTest::TearDown();
  }

  // Accepts a four-letter literal, whose array has five characters with the terminator.
  std::string DefaultsBytes(const char (&type)[5]) { return DefaultsBytes(FourCC(type)); }
  std::string DefaultsBytes(ResType type) {
    // Get1Resource searches just the current resource file, so the defaults file has to be made
    // current first.
    UseResFile(defaults_);
    Handle h = Get1Resource(type, kThroughDataDefaultsId);
    if (!h) return "<missing>";
    LoadResource(h);
    return std::string(*h, size_t(GetHandleSize(h)));
  }
  void PutDefaults(const char (&type)[5], const std::string& bytes) {
    UseResFile(defaults_);
    if (Handle old = Get1Resource(FourCC(type), kThroughDataDefaultsId)) {
      // Adding a resource does not replace one with the same type and id, so the old one goes
      // first. RemoveResource takes it out of the file's map but leaves its memory, which is then
      // disposed of here, in that order.
      RemoveResource(old);
      DisposeHandle(old);
    }
    // From here on the resource file owns the handle, so it is not disposed of here.
    addresource(Bytes(bytes), FourCC(type), kThroughDataDefaultsId, "");
    ASSERT_EQ(ResError(), noErr);
  }
  // Machine 0 is a mill and 1 a lathe; on a mill, kind 2 is a pocket, the one combination that
  // makes a save write the record.
  static void MakeProcess(int16_t n, int32_t machine, int32_t kind) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, 1);
    SetProcessOpInfo(n, Info(machine, kind));
  }

  bool wasInches_ = true;
  std::string defaultsPath_;
  int16_t defaults_ = -1;
};

// The two records differ in options A and C and in both lengths, so a test can tell which one it
// was given.
const ThroughData kUser{0, 1, 1, 0, 0.25, 0.375};
const ThroughData kInPart{1, 1, 0, 0, 2.5, 4.0};

TEST_F(ThroughDataTest, FirstUseMakesTheFactoryDefaultsOfTheUnitSystem) {
  struct Case {
    bool inches;
    ResType type;
    ResType other;
    double length;
  };
  for (const Case c : {Case{true, FourCC("EngV"), FourCC("MetV"), 0.05}, Case{false, FourCC("MetV"), FourCC("EngV"), 1.25}}) {
    SetPartUnits(c.inches);
    // Filled with nines to show that the reset overwrites every field.
    ThroughData r{9, 9, 9, 9, 9, 9};
    ResetThroughData(r);
    EXPECT_TRUE(Same(r, ThroughData{1, 0, 0, 1, c.length, c.length})) << c.inches;
    EXPECT_EQ(DefaultsBytes(c.type), Encoded(ThroughData{1, 0, 0, 1, c.length, c.length})) << c.inches;
    UseResFile(defaults_);
    char name[256] = {};
    int16_t id = 0;
    ResType t = 0;
    getresinfo(Get1Resource(c.type, kThroughDataDefaultsId), &id, &t, name);
    EXPECT_STREQ(name, "");
    // Checked in the inch pass alone: by the metric pass the first one has already created 'EngV'
    // in the same file.
    if (c.inches) {
      EXPECT_EQ(DefaultsBytes(c.other), "<missing>");
    }
  }
}

TEST_F(ThroughDataTest, APartWithoutItsRecordLoadsTheUserDefaults) {
  PutDefaults("EngV", Encoded(kUser));
  ThroughData r{};
  LoadThroughData(r, 3);
  EXPECT_TRUE(Same(r, kUser));
}

// Loading writes as well as reads: the user's earlier defaults are replaced by the record found in
// the part.
TEST_F(ThroughDataTest, ThePartsRecordIsTakenAndBecomesTheDefaults) {
  PutDefaults("EngV", Encoded(kUser));
  PutPartRes("ptru", 3, Encoded(kInPart), "Process ThroughData");
  ThroughData r{};
  LoadThroughData(r, 3);
  EXPECT_TRUE(Same(r, kInPart));
  EXPECT_EQ(DefaultsBytes("EngV"), Encoded(kInPart));
  // Another group's record is not this one's.
  LoadThroughData(r, 4);
  // Group 4 has no record and falls back to the defaults, which the load of group 3 has just
  // changed. Without that change the result would be kUser.
  EXPECT_TRUE(Same(r, kInPart));
}

TEST_F(ThroughDataTest, ARecordOfTheWrongSizeIsIgnored) {
  for (size_t size : {size_t(0), size_t(19), size_t(21), size_t(40)}) {
    PutDefaults("EngV", Encoded(kUser));
    // Two records end to end give enough bytes for the longest case. The sizes 19 and 21 lie one
    // byte to either side of a whole record, so neither a short nor a long one may be read in
    // part.
    const std::string bytes = (Encoded(kInPart) + Encoded(kInPart)).substr(0, size);
    PutPartRes("ptru", 3, bytes);
    ThroughData r{};
    LoadThroughData(r, 3);
    EXPECT_TRUE(Same(r, kUser)) << size;
    // The load leaves the odd record in the part file as it found it.
    EXPECT_EQ(PartResBytes("ptru", 3), bytes) << size;
  }
  // A defaults record of the wrong size gives the factory values and is written whole again.
  PutDefaults("EngV", "short");
  ThroughData r{};
  ResetThroughData(r);
  EXPECT_TRUE(Same(r, FactoryThroughData(true)));
  // Setting option A stores the whole record, which replaces the five bad bytes with factory
  // values and the new 0.
  SetThroughOptionA(r, 0);
  EXPECT_EQ(DefaultsBytes("EngV"), Encoded(ThroughData{0, 0, 0, 1, 0.05, 0.05}));
}

TEST_F(ThroughDataTest, SavingWritesThePartsRecordOnlyWithAMillPocketProcess) {
  struct Case {
    const char* what;
    std::vector<std::array<int32_t, 3>> processes;  // number, machine type, kind
    bool written;
  };
  // One mill pocket with a number up to 98 is enough for a write, whatever else is in the list.
  // Process 99 is a mill pocket too, but lies past the last number that counts.
  const std::vector<Case> cases = {
      {"no process", {}, false},
      {"lathe processes only", {{1, 1, 2}, {2, 1, 0}}, false},
      {"mill processes, none a pocket", {{1, 0, 1}, {2, 0, 4}}, false},
      {"a pocket beyond process 98", {{99, 0, 2}}, false},
      {"a mill pocket among lathe processes", {{1, 1, 2}, {5, 0, 2}}, true},
  };
  for (const Case& c : cases) {
    // Every pass starts from an empty list and fresh groups, so that a process of an earlier case
    // cannot decide this one.
    DisposeProcessList();
    ResetProcessGroups();
    InitProcessList();
    PutDefaults("EngV", Encoded(kUser));
    // Text that no save would produce, so a record left alone is easy to tell from one written
    // again.
    PutPartRes("ptru", 6, "as it was");
    for (const auto& p : c.processes) {
      MakeProcess(int16_t(p[0]), p[1], p[2]);
      // Makes sure the process really exists as described; otherwise the cases that expect no
      // write could pass for lack of a process.
      ASSERT_EQ(GetProcessStatus(int16_t(p[0])), 2) << c.what;
      ASSERT_EQ(GetProcessMachineType(int16_t(p[0])), p[1]) << c.what;
    }
    SaveThroughData(kInPart, 6);
    if (c.written) {
      EXPECT_EQ(PartResBytes("ptru", 6), Encoded(kInPart)) << c.what;
      EXPECT_EQ(PartResName("ptru", 6), "Process ThroughData") << c.what;
      // A save that writes the part's record updates the defaults too, and one that does not
      // leaves both alone.
      EXPECT_EQ(DefaultsBytes("EngV"), Encoded(kInPart)) << c.what;
    } else {
      EXPECT_EQ(PartResBytes("ptru", 6), "as it was") << c.what;
      EXPECT_EQ(DefaultsBytes("EngV"), Encoded(kUser)) << c.what;
    }
  }
}

// The other setters change just the record in memory. Their values reach the defaults when option
// A is set, since that stores the full record: 5 along with the 7, 8, 9, 1.5 and 2.5 set before.
TEST_F(ThroughDataTest, OnlyOptionAGoesToTheDefaultsAtOnce) {
  PutDefaults("EngV", Encoded(kUser));
  ThroughData r = kUser;
  SetThroughOptionB(r, 7);
  SetThroughOptionC(r, 8);
  SetThroughOptionD(r, 9);
  SetThroughLength1(r, 1.5);
  SetThroughLength2(r, 2.5);
  EXPECT_EQ(DefaultsBytes("EngV"), Encoded(kUser));
  EXPECT_EQ(GetThroughOptionB(r), 7);
  EXPECT_EQ(GetThroughOptionC(r), 8);
  EXPECT_EQ(GetThroughOptionD(r), 9);
  EXPECT_EQ(GetThroughLength1(r), 1.5);
  EXPECT_EQ(GetThroughLength2(r), 2.5);
  SetThroughOptionA(r, 5);
  EXPECT_EQ(GetThroughOptionA(r), 5);
  EXPECT_EQ(DefaultsBytes("EngV"), Encoded(ThroughData{5, 7, 8, 9, 1.5, 2.5}));
}

TEST_F(ThroughDataTest, TheProcessGroupSavesResetsAndLoadsTheRecordThroughItsHooks) {
  OpServiceHooks before;
  // Set before the install, so the test fails if the install replaces the hooks instead of adding
  // its own to them.
  SetOtherOwners(before);
  SetOpServiceHooks(before);
  InstallThroughDataHooks();
  InstallThroughDataHooks();  // a second install sets the same writer again
  PutDefaults("EngV", Encoded(kUser));
  ResetProcessGroups();
  const int16_t g = GetCurrentGroupId();
  // A mill pocket, without which the save would write no 'ptru'.
  MakeProcess(1, 0, 2);
  // Returns a reference to the one record that the process group's hooks work on, so this
  // assignment is what gets saved.
  GetThroughData() = kInPart;
  SaveProcessGroup();
  EXPECT_EQ(PartResBytes("ptru", g), Encoded(kInPart));
  // The other owners' writers set before the install stay and write theirs, once each, in the
  // save's order around the 'ptru'.
  EXPECT_EQ(gOwnWrites, (std::vector<OwnWrite>{
                            {FourCC("pslc"), g, false}, {FourCC("pftx"), g, true}, {FourCC("pshd"), g, true}}));

  // Clearing the process list resets the record from the defaults (which the save updated).
  PutDefaults("EngV", Encoded(kUser));
  // The defaults were put back to kUser just before, because the save had set them to kInPart and
  // a record left unreset would otherwise look the same as a reset one.
  ClearProcessList();
  EXPECT_TRUE(Same(GetThroughData(), kUser));

  // Opening the group takes its record again.
  OpenProcessGroup(g);
  EXPECT_TRUE(Same(GetThroughData(), kInPart));
}

TEST_F(ThroughDataTest, AStartUpRunTwiceWritesEachOwnResourceOnce) {
  // A second start-up in one process installs every owner again, interleaved with the others.
  SetOpServiceHooks(OpServiceHooks{});
  // Each round edits a copy of the current hooks and sets it back, so what the earlier round
  // installed is still there when the second begins. A writer that was added instead of set again
  // would show up twice in the log.
  for (int run = 0; run < 2; ++run) {
    InstallThroughDataHooks();
    OpServiceHooks ops = GetOpServiceHooks();
    SetOtherOwners(ops);
    SetOpServiceHooks(ops);
  }
  ResetProcessGroups();
  const int16_t g = GetCurrentGroupId();
  MakeProcess(1, 0, 2);
  GetThroughData() = kInPart;
  SaveProcessGroup();
  EXPECT_EQ(PartResBytes("ptru", g), Encoded(kInPart));
  EXPECT_EQ(gOwnWrites, (std::vector<OwnWrite>{
                            {FourCC("pslc"), g, false}, {FourCC("pftx"), g, true}, {FourCC("pshd"), g, true}}));
  // A type the save writes itself has no slot for an own writer: it is refused.
  OpServiceHooks ops = GetOpServiceHooks();
  // The refusal is reported by the return value and leaves the hooks usable: the type has no
  // writer afterwards, and the one for 'pslc' is unchanged.
  EXPECT_FALSE(SetOwnGroupResWriter(ops, FourCC("pshp"), WritePslc));
  EXPECT_EQ(OwnGroupResWriter(ops, FourCC("pshp")), nullptr);
  EXPECT_EQ(OwnGroupResWriter(ops, FourCC("pslc")), WritePslc);
}

}  // namespace
