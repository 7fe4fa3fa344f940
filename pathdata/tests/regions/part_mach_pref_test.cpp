// The accessors over the part machining preferences and the machining preferences record.
#include "pathdata/regions/part_mach_pref.h"

#include <gtest/gtest.h>

namespace {

class MachPrefAccessors : public ::testing::Test {
 protected:
  // The loaders are set through free functions and would stay installed after a test ends, so both
  // are cleared here; otherwise the defaults test could see values left by another.
  void TearDown() override {
    SetPartMachiningPrefLoader(nullptr);
    SetMachiningPrefLoader(nullptr);
  }
};

TEST_F(MachPrefAccessors, DefaultsGiveNoCompensationAndTheSecondFlagSet) {
  EXPECT_EQ(GetPartCRCMode(0), 0);
  EXPECT_EQ(GetPartCRCMode(1), 0);
  EXPECT_TRUE(GetPartMachPrefFlag17());
  EXPECT_FALSE(GetMachPrefFlag8());
  EXPECT_FALSE(GetMachPrefFlag9());
}

TEST_F(MachPrefAccessors, MachineTypeChoosesTheMillOrTheLatheMode) {
  SetPartMachiningPrefLoader([](PartMachiningPref& p) {
    p.millCRCMode = 2;
    p.latheCRCMode = 1;
    // GetPartMachPrefFlag17 reads flags[1], which is set by default, so the loader clears it to
    // make the result change.
    p.flags[1] = 0;
    p.flags[2] = 1;  // the third flag is not the one asked for
  });
  EXPECT_EQ(GetPartCRCMode(0), 2);
  EXPECT_EQ(GetPartCRCMode(1), 1);
  EXPECT_EQ(GetPartCRCMode(2), 1);
  EXPECT_FALSE(GetPartMachPrefFlag17());
}

TEST_F(MachPrefAccessors, FlagsEightAndNineAreReadApart) {
  SetMachiningPrefLoader([](MachiningPref& p) { p.bytes[9] = 1; });
  EXPECT_FALSE(GetMachPrefFlag8());
  EXPECT_TRUE(GetMachPrefFlag9());
  // The new loader replaces the first, and flag 9 reads as clear again: nothing from the previous
  // load carries over.
  SetMachiningPrefLoader([](MachiningPref& p) {
    p.bytes[8] = 3;
    p.bytes[10] = 1;
  });
  EXPECT_TRUE(GetMachPrefFlag8());
  EXPECT_FALSE(GetMachPrefFlag9());
}

}  // namespace
