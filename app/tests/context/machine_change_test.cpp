// Choosing another machine from the shell: the order of what closes, loads, follows and is
// checked around the machine load, and what a change between mill and lathe rebuilds.
#include "app/context/machine_change.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/def/mach_queries.h"
#include "machine/machlist/machine_list.h"
#include "machine/machlist/machine_select.h"
#include "machine/tests/machlist/machine_list_fixture.h"
#include "platform/resources.h"
#include "services/callback_lists.h"
#include "services/res_access.h"

namespace {

// Changes the machine through SetCurrentMachine and qv_SetCurrentMTK over a list built from three
// machine files, and checks what runs around the load. This list takes both the step hook's names
// and the lines written by the two file callbacks, so their order among each other can be
// compared. SetUp loads Mill A and opens a part before a test begins; the tests then vary the
// machine, the open part and the two flags below, which the hooks read when they are called.
std::vector<std::string> gSteps;
// Answer of the partConvertMode hook. SetUp turns it off, so a test must ask for the set-up and
// conversion steps.
bool gConvertMode = false;
// Answer of the modelPartSetUp hook. False shows that the conversion depends on a set-up that
// worked.
bool gSetUpWorks = true;

class MachineChange : public mltest::MachineListTest {
 protected:
  void SetUp() override {
    MachineListTest::SetUp();
    gSteps.clear();
    gConvertMode = false;
    gSetUpWorks = true;
    Write(machines_, "a.mtk", mltest::Mill("Mill A", "A.1"));
    Write(machines_, "b.mtk", mltest::Mill("Mill B", "B.1"));
    Write(machines_, "lathe.mtk", mltest::Lathe("Lathe", "L.1"));
    ASSERT_TRUE(RebuildMachineList());
    // Looked up by key after the rebuild, so the tests do not depend on the order in which the
    // list holds the files.
    a_ = FindMachineByKey("A.1");
    b_ = FindMachineByKey("B.1");
    lathe_ = FindMachineByKey("L.1");
    ASSERT_GE(a_, 0);
    ASSERT_GE(b_, 0);
    ASSERT_GE(lathe_, 0);
    // Loaded before the callbacks and the step hook are in place, so this first load leaves no
    // entry in gSteps.
    ASSERT_TRUE(SelectMachine(a_));
    ClearCallbackLists();
    // Quotes the key of the machine loaded at that moment. "heard 10 on A.1" in a change to the
    // lathe therefore proves that the callback runs before the old definition is replaced.
    qv_SetFileIOCallBack(10, [](const char*) { gSteps.push_back("heard 10 on " + std::string(the_machine_def.machine_key)); });
    qv_SetFileIOCallBack(5, [](const char* name) { gSteps.push_back("heard 5: " + std::string(name ? name : "")); });
    MachineSwitchHooks h;
    h.step = [](const char* name) { gSteps.emplace_back(name); };
    h.partConvertMode = [] { return gConvertMode; };
    h.modelPartSetUp = [](int32_t) { return gSetUpWorks; };
    h.modelPartConvert = [] {};
    h.recreateCAMPalette = [] {};
    h.viewNormalAndFit = [] {};
    h.checkPartAgainstMachine = [] {};
    SetMachineSwitchHooks(h);
    const std::string file = root_ + "part.kvx";
    createresfile(file.c_str());
    part_ = openresfile(file.c_str());
    ASSERT_GT(part_, 0);
    // An open part is recognised by this number; the case without a part sets it to -1.
    refnums.docRefNum = part_;
  }
  void TearDown() override {
    SetMachineSwitchHooks(MachineSwitchHooks{});
    ClearCallbackLists();
    // This closes the part's file too, so the numbers that could still name a closed file are set
    // to -1 before the base fixture is torn down.
    zmk_close_all_resfiles();
    refnums.docRefNum = -1;
    refnums.userDefaultsRefNum = -1;
    MachineListTest::TearDown();
  }
  // Tells whether a step ran at all, wherever it stands in the list; whole entries are compared.
  static bool Heard(const std::string& step) {
    for (const std::string& s : gSteps)
      if (s == step) return true;
    return false;
  }
  int32_t a_ = -1, b_ = -1, lathe_ = -1;
  int16_t part_ = -1;
};

using Steps = std::vector<std::string>;

TEST_F(MachineChange, AMillToLatheChangeRecreatesTheCAMPaletteAndFitsTheView) {
  EXPECT_EQ(SetCurrentMachine(lathe_), 1);
  EXPECT_EQ(std::string(the_machine_def.machine_key), "L.1");
  EXPECT_TRUE(IsLatheMachine(the_machine_def));
  // The old machine is announced before the caches are reset and the new one is loaded, and
  // callback 5 gets the new name after the part is marked changed. Without convert mode the part
  // check comes before RedrawLists.
  EXPECT_EQ(gSteps, (Steps{"CloseProcessDialog", "FileIOMachineChanging", "heard 10 on A.1",
                           "ResetMachineCaches", "SelectMachine", "UpdateAxisLabels",
                           "RecreateCAMPalette", "UpdateDisplayToolbar", "ValidCurrentCS",
                           "ViewNormalAndFit", "SetPartChanged", "FileIOMachineChanged",
                           "heard 5: Lathe", "DeselectAllTileLists", "CheckPartAgainstMachine",
                           "RedrawLists"}));
}

TEST_F(MachineChange, WhatTheNewMachinesKindDecidesIsRebuiltOnlyWhenItChanges) {
  // A change of kind alone decides about the palette, while fitting the view also needs an open
  // part: mill to lathe without a part recreates the palette but fits nothing. The part check and
  // the list redraw follow partOpen, whatever the kinds are.
  struct Case {
    const char* name;
    bool fromLathe;
    bool toLathe;
    bool partOpen;
    bool recreated;
    bool fitted;
  } cases[] = {
      {"mill to mill", false, false, true, false, false},
      {"mill to lathe", false, true, true, true, true},
      {"lathe to mill", true, false, true, true, true},
      {"mill to lathe, no part", false, true, false, true, false},
  };
  for (const Case& c : cases) {
    // Puts the starting machine in place directly, and gSteps is cleared afterwards, so just the
    // change under test is recorded.
    ASSERT_TRUE(SelectMachine(c.fromLathe ? lathe_ : a_));
    refnums.docRefNum = c.partOpen ? part_ : -1;
    gSteps.clear();
    EXPECT_EQ(SetCurrentMachine(c.toLathe ? lathe_ : b_), 1) << c.name;
    EXPECT_EQ(Heard("RecreateCAMPalette"), c.recreated) << c.name;
    EXPECT_EQ(Heard("ViewNormalAndFit"), c.fitted) << c.name;
    EXPECT_EQ(Heard("CheckPartAgainstMachine"), c.partOpen) << c.name;
    EXPECT_EQ(Heard("RedrawLists"), c.partOpen) << c.name;
  }
}

TEST_F(MachineChange, PartConvertModeSetsUpFirstAndChecksAfterTheConversion) {
  gConvertMode = true;
  ASSERT_EQ(SetCurrentMachine(b_), 1);
  ASSERT_FALSE(gSteps.empty());
  EXPECT_EQ(gSteps.front(), "QSXPartSetUp");
  // In convert mode the part check moves from before RedrawLists to the very end, behind the
  // conversion, so the last three entries are enough to show the difference.
  const Steps tail(gSteps.end() - 3, gSteps.end());
  EXPECT_EQ(tail, (Steps{"RedrawLists", "QSXPartConvert", "CheckPartAgainstMachine"}));
  // A set-up that did not work runs no conversion; the check still follows the change.
  gSetUpWorks = false;
  gSteps.clear();
  // Mill B is current from the first half, so going back to Mill A is a real change again.
  ASSERT_EQ(SetCurrentMachine(a_), 1);
  EXPECT_FALSE(Heard("QSXPartConvert"));
  EXPECT_EQ(gSteps.back(), "CheckPartAgainstMachine");
}

TEST_F(MachineChange, AMachineThatCannotBeLoadedAnswersZeroAndTheAPIMinusOne) {
  // The list holds three machines, so 99 cannot be loaded and Mill A stays. The two functions
  // answer differently: 0 is the failure of SetCurrentMachine but the success of qv_SetCurrentMTK,
  // which fails with -1.
  EXPECT_EQ(SetCurrentMachine(99), 0);
  EXPECT_EQ(std::string(the_machine_def.machine_key), "A.1");
  EXPECT_EQ(qv_SetCurrentMTK(99), -1);
  EXPECT_EQ(qv_SetCurrentMTK(b_), 0);
  EXPECT_EQ(std::string(the_machine_def.machine_key), "B.1");
}

}  // namespace
