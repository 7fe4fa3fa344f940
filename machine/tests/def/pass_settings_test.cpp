// The machine's rotary positioning capability, cached per machine, and the pass-settings block
// a record hands out under it.
#include "machine/def/pass_settings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "document/op_info.h"
#include "geometry/machine_def_seam.h"
#include "machine/def/mach_queries.h"
#include "machine/tests/def/empty_machine_fixture.h"
#include "machine/tests/def/mach_def_test_support.h"

namespace {

TPt3d gDir{0, 0, 1};
int gDirAsked = 0;

class PassSettings : public mach_test::EmptyMachineTest {
 protected:
  // A mill whose work piece 1 turns about gDir.
  static void RotaryMill(TPt3d dir) {
    gDir = dir;
    GetMachDefTableHooks().wpFirstRotAxisDir = [](int32_t wp, TPt3d* out) {
      ++gDirAsked;
      if (wp != 1) return false;
      *out = gDir;
      return true;
    };
    SetCurrentMachineDef(mach_test::Mill3());
  }
};

TEST_F(PassSettings, CapabilityIsComputedOnceAndDroppedWithTheMachine) {
  RotaryMill({1, 0, 0});
  gDirAsked = 0;
  EXPECT_TRUE(CurMachineCapability());
  EXPECT_TRUE(CurMachineCapability());
  EXPECT_EQ(gDirAsked, 1) << "the second answer comes from the cache";

  // The axis turned off the coordinate axes: the cached answer stands until the machine changes.
  gDir = {0.6, 0.8, 0};
  EXPECT_TRUE(CurMachineCapability());
  SetCurrentMachineDef(mach_test::Mill3());
  EXPECT_FALSE(CurMachineCapability());

  // A lathe asks its definition: a C axis gives the capability.
  SetCurrentMachineDef(mach_test::Lathe(0.0254, true, false));
  EXPECT_TRUE(CurMachineCapability());
  SetCurrentMachineDef(mach_test::Lathe(0.0254, false, false));
  EXPECT_FALSE(CurMachineCapability());
}

TEST_F(PassSettings, BlockByKindWithItsSwitchClearedWithoutTheCapability) {
  struct Case {
    int32_t machine, kind, from;
  };
  const Case cases[] = {{0, 1, 426}, {0, 0, 426}, {0, 4, 496}, {1, 0, 426}, {1, 4, 496}};
  for (bool capable : {true, false}) {
    RotaryMill(capable ? TPt3d{0, 1, 0} : TPt3d{0.6, 0.8, 0});
    for (const Case& c : cases) {
      trOpInfo info;
      for (int i = 0; i < kOpInfoSize; ++i) info.bytes[i] = uint8_t(i * 13 + 5);
      info.setMachineType(c.machine);
      info.setKind(c.kind);
      info.bytes[c.from] = 1;
      const trOpInfo before = info;
      uint8_t out[kPassSettingsBlockSize + 1];
      std::memset(out, 0xEE, sizeof out);
      GetPassSettingsBlock(out, info);
      EXPECT_EQ(out[0], capable ? 1 : 0) << c.kind;
      EXPECT_EQ(std::memcmp(out + 1, info.bytes + c.from + 1, kPassSettingsBlockSize - 1), 0) << c.kind;
      EXPECT_EQ(out[kPassSettingsBlockSize], 0xEE) << "22 bytes, no more";
      EXPECT_EQ(std::memcmp(before.bytes, info.bytes, kOpInfoSize), 0);
    }
  }
  GetPassSettingsBlock(nullptr, trOpInfo{});  // nothing to copy into: nothing happens
}

}  // namespace
