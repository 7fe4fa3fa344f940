// The orientations remembered per machine and turret group during a run.
#include <gtest/gtest.h>

#include <string>

#include "services/callback_lists.h"
#include "tools/part/session_holder_defs.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace QVTools;
using namespace tooltest;

// The selected machine as the machine area reports it: its key, or none.
std::string gKey;
bool gSelected = false;

class SessionHolderDefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BeginToolEnv();
    InstallTestMachine();  // turret groups 1 and 2
    ClearCallbackLists();
    GetSessionHolderDefs().Clear();
    gSelected = false;
    gKey.clear();
    SessionHolderDefsHooks h;
    h.currentMachineKey = [](std::string& key) {
      if (gSelected) key = gKey;
      return gSelected;
    };
    SetSessionHolderDefsHooks(h);
  }
  void TearDown() override {
    SetSessionHolderDefsHooks(SessionHolderDefsHooks{});
    GetSessionHolderDefs().Clear();
    ClearCallbackLists();
    EndToolEnv();
  }
  static void Select(const char* key) {
    gSelected = true;
    gKey = key;
  }
  // A lathe tool whose holder dimension type is `dim` (holder type 2 keeps the stored one).
  static Groove& LatheWithDim(Groove& tool, int32_t dim) {
    tool.SetHolderType(2);
    tool.SetHolderDataDimType(dim);
    return tool;
  }
};

TEST_F(SessionHolderDefsTest, BeforeAnyPartOrMachineEventEveryGetIsItsDefaultAndSetsAreIgnored) {
  Groove tool;
  for (bool selected : {false, true}) {
    gSelected = selected;
    gKey = "mill-3x";
    SetHolderOrientDefault(1, 0, 7, &tool);
    SetMillOrientDefault(1, 1);
    EXPECT_EQ(HasCurrentMachineDefs(), -1);
    for (int32_t type = 0; type <= 3; ++type) EXPECT_EQ(GetHolderOrientDefault(type, 1, &tool), 2);
    EXPECT_EQ(GetMillOrientDefault(1), 3);
  }
  // With no machine selected a part event makes no entry either.
  gSelected = false;
  RegisterSessionHolderDefs();
  CallFileIOCallbacks(1, "/parts/a.ekvx");
  EXPECT_EQ(HasCurrentMachineDefs(), -1);
  gSelected = true;
  EXPECT_EQ(HasCurrentMachineDefs(), -1);
}

// After a part event on machine "lathe-2t" (two turret groups) every turret group starts from
// the creation values: class 0 answers 2, class 1 answers 5, a mill tool 3; one set per case
// shows which (machine, turret group, class) it reaches.
TEST_F(SessionHolderDefsTest, EachCaseReachesOnlyItsMachineTurretGroupAndHolderClass) {
  struct Case {
    const char* label;
    int32_t setGroup, setType, setDim, value;  // the set
    int32_t getGroup, getType, getDim;         // the read afterwards
    int32_t expected;
  };
  const Case cases[] = {
      {"type 0 in group 1", 1, 0, 0, 4, 1, 0, 0, 4},
      {"type 0 is its own class: type 1 keeps 5", 1, 0, 0, 4, 1, 1, 0, 5},
      {"type 1 in group 2", 2, 1, 0, 7, 2, 1, 0, 7},
      {"group 2 does not reach group 1", 2, 1, 0, 7, 1, 1, 0, 5},
      {"types 2 and 3 share class 1 for dimension type 1", 1, 2, 1, 4, 1, 3, 1, 4},
      {"class 1 is type 1's too", 1, 3, 1, 4, 1, 1, 0, 4},
      {"types 2 and 3 of dimension type 0 are class 0", 1, 3, 0, 1, 1, 0, 0, 1},
      {"dimension type 0 does not reach class 1", 1, 2, 0, 6, 1, 2, 1, 5},
      {"type 2 of dimension type 1 reads class 1's default", 2, 0, 0, 6, 2, 2, 1, 5},
      {"group 0 is stored nowhere", 0, 0, 0, 6, 1, 0, 0, 2},
      {"group 3 is above the machine's two", 3, 1, 0, 6, 2, 1, 0, 5},
      {"group 3 reads the default", 1, 0, 0, 4, 3, 0, 0, 2},
      {"a negative group", -1, 1, 0, 6, 1, 1, 0, 5},
      {"holder type 4 has no class", 1, 4, 0, 6, 1, 4, 0, 2},
      {"holder type 4 reaches no class", 1, 4, 0, 6, 1, 0, 0, 2},
  };
  RegisterSessionHolderDefs();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    GetSessionHolderDefs().Clear();
    Select("lathe-2t");
    CallFileIOCallbacks(0, nullptr);
    ASSERT_EQ(HasCurrentMachineDefs(), 0);
    Groove setTool, getTool;
    SetHolderOrientDefault(c.setGroup, c.setType, c.value, &LatheWithDim(setTool, c.setDim));
    EXPECT_EQ(GetHolderOrientDefault(c.getType, c.getGroup, &LatheWithDim(getTool, c.getDim)),
              c.expected);
    // Another machine sees none of it.
    Select("lathe-other");
    EXPECT_EQ(GetHolderOrientDefault(c.getType, c.getGroup, &getTool), 2);
  }
}

TEST_F(SessionHolderDefsTest, MillOrientationsAreKeptPerTurretGroupInRange) {
  RegisterSessionHolderDefs();
  Select("mill-5x");
  CallFileIOCallbacks(1, "/parts/a.ekvx");
  SetMillOrientDefault(1, 0);
  SetMillOrientDefault(2, 2);
  SetMillOrientDefault(0, 1);
  SetMillOrientDefault(3, 1);
  EXPECT_EQ(GetMillOrientDefault(1), 0);
  EXPECT_EQ(GetMillOrientDefault(2), 2);
  EXPECT_EQ(GetMillOrientDefault(0), 3);
  EXPECT_EQ(GetMillOrientDefault(3), 3);
  // The mill orientation and the holder orientations are separate fields.
  Groove tool;
  EXPECT_EQ(GetHolderOrientDefault(0, 1, &tool), 2);
  // The tool list's names give the same answers.
  EXPECT_EQ(GetHolderDefOrient(2), 2);
  EXPECT_EQ(GetHolderDefOrientLathe(0, 1, &tool), 2);
}

TEST_F(SessionHolderDefsTest, SwitchingToASecondMachineAndBackKeepsTheFirstMachinesValues) {
  RegisterSessionHolderDefs();
  Groove tool;
  Select("first");
  CallFileIOCallbacks(1, "/parts/a.ekvx");
  SetMillOrientDefault(2, 1);
  SetHolderOrientDefault(1, 0, 7, &tool);

  Select("second");
  CallFileIOCallbacks(5, "/machines/second.mtk");
  EXPECT_EQ(HasCurrentMachineDefs(), 0);
  EXPECT_EQ(GetMillOrientDefault(2), 3);
  EXPECT_EQ(GetHolderOrientDefault(0, 1, &tool), 2);
  SetMillOrientDefault(2, 0);

  Select("first");
  CallFileIOCallbacks(5, "/machines/first.mtk");
  EXPECT_EQ(GetMillOrientDefault(2), 1);
  EXPECT_EQ(GetHolderOrientDefault(0, 1, &tool), 7);
  // A new part on the same machine does not rebuild its entry, even when the machine now has
  // another number of turret groups: the first build's count stays.
  MachineDefHooks h;
  h.tgExists = [](int32_t tg) { return tg >= 1 && tg <= 3; };
  SetMachineDefHooks(h);
  CallFileIOCallbacks(0, nullptr);
  EXPECT_EQ(GetMillOrientDefault(2), 1);
  SetMillOrientDefault(3, 0);
  EXPECT_EQ(GetMillOrientDefault(3), 3);
  // A direct build replaces the records with fresh ones of the current count.
  BuildCurrentMachineDefs();
  EXPECT_EQ(GetMillOrientDefault(2), 3);
  SetMillOrientDefault(3, 0);
  EXPECT_EQ(GetMillOrientDefault(3), 0);
  Select("second");
  EXPECT_EQ(GetMillOrientDefault(2), 0);
}

TEST_F(SessionHolderDefsTest, TheCallbacksAreOnPartOpenedNewPartAndMachineChangedAndGoWithTheStore) {
  RegisterSessionHolderDefs();
  RegisterSessionHolderDefs();  // once each, however often start-up asks
  for (int32_t event = 0; event < kFileIOEventLists; ++event) {
    SCOPED_TRACE(event);
    const bool expected = event == 0 || event == 1 || event == 5;
    EXPECT_EQ(CountFileIOCallbacks(event), expected ? 1 : 0);
  }
  // Events other than the three make no entry (3: saved under its name).
  Select("m");
  CallFileIOCallbacks(3, "/parts/a.ekvx");
  EXPECT_EQ(HasCurrentMachineDefs(), -1);
  {
    CSessionHolderDefs other;
  }
  EXPECT_EQ(CountFileIOCallbacks(0), 0);
  EXPECT_EQ(CountFileIOCallbacks(1), 0);
  EXPECT_EQ(CountFileIOCallbacks(5), 0);
}

TEST_F(SessionHolderDefsTest, ALatheToolTakesItsRememberedHolderOrientation) {
  Select("lathe-2t");
  BuildCurrentMachineDefs();
  Groove* lathe = Place<Groove>(4);
  lathe->SetTG(2);
  lathe->SetTGPos(5);
  lathe->SetHolderType(0);
  SetHolderOrientDefault(2, 0, 1, lathe);
  EXPECT_EQ(SetLatheHolderOrientFromDefault(4), 0);
  EXPECT_EQ(lathe->GetOrientation(), 1);
  Place<FlatEndMill>(5);
  EXPECT_EQ(SetLatheHolderOrientFromDefault(5), -1);
  EXPECT_EQ(SetLatheHolderOrientFromDefault(6), -1);
  // A remembered value that is no lathe orientation is refused and the tool keeps its own.
  SetHolderOrientDefault(2, 0, 9, lathe);
  EXPECT_EQ(SetLatheHolderOrientFromDefault(4), -1);
  EXPECT_EQ(lathe->GetOrientation(), 1);
}

// The tool dialog's choice of a tool's orientation is what the next new tool of its kind in the
// same turret group is given, and only there.
TEST_F(SessionHolderDefsTest, ATooldialogChoiceIsRememberedForItsKindAndTurretGroup) {
  Select("mill-lathe");
  BuildCurrentMachineDefs();
  Groove* lathe = Place<Groove>(4);
  lathe->SetTG(2);
  lathe->SetHolderType(0);
  lathe->SetOrientation(qv_teLTlOrient(3));
  FlatEndMill* mill = Place<FlatEndMill>(5);
  mill->SetTG(1);
  mill->SetOrientation(qv_teMTlOrient(2));
  EXPECT_EQ(HolderDefOrientationOf(4), 2) << "class 0's creation value";
  EXPECT_EQ(HolderDefOrientationOf(5), 3) << "a mill tool's creation value";
  RememberToolOrientation(4);
  RememberToolOrientation(5);
  EXPECT_EQ(HolderDefOrientationOf(4), 3);
  EXPECT_EQ(HolderDefOrientationOf(5), 2);
  EXPECT_EQ(GetHolderOrientDefault(0, 2, lathe), 3);
  EXPECT_EQ(GetMillOrientDefault(1), 2);
  // The other group and the other holder class keep what they had.
  EXPECT_EQ(GetHolderOrientDefault(0, 1, lathe), 2);
  EXPECT_EQ(GetHolderOrientDefault(1, 2, lathe), 5);
  EXPECT_EQ(GetMillOrientDefault(2), 3);
  EXPECT_EQ(HolderDefOrientationOf(6), -1) << "no tool at 6";
  RememberToolOrientation(6);
}

}  // namespace
