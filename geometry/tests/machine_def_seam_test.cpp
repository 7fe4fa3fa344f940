/*
 * Checks what the machine definition queries answer with no hooks installed, and that a hook's
 * answer counts only for a turret group that exists.
 */
#include "geometry/machine_def_seam.h"

#include <gtest/gtest.h>

namespace {

TEST(MachineDefSeam, WithoutAMachineNoTurretGroupExists) {
  SetMachineDefHooks(MachineDefHooks{});
  EXPECT_FALSE(TGExists(1));
  EXPECT_EQ(GetTGMinToolPos(1), 0);
  EXPECT_EQ(GetTGMaxToolPos(1), 0);
  EXPECT_TRUE(TGUsesStoredToolID(1));
  EXPECT_FALSE(TGPosChangesTools(1, 0));
  EXPECT_FALSE(TGToolPosSingleOrient(1, 1));
  EXPECT_EQ(GetTGBackend(1), 8);
  EXPECT_FALSE(TGSupportsBAngle(1));
  EXPECT_FALSE(TGSupportsSetupAngle(1));
  EXPECT_FALSE(IsMultiTaskMachine());
  EXPECT_EQ(GetTG1ShankSize(), 0);
  EXPECT_FALSE(MachineZeroesBaseOffsets());
  EXPECT_FALSE(LathePart());
}

TEST(MachineDefSeam, TurretGroupAnswersNeedTheGroupToExist) {
  MachineDefHooks h;
  // Only group 2 exists, while the other hooks ignore their argument; the answers 8, 0 and true
  // for group 1 therefore show that existence is tested first.
  h.tgExists = [](int32_t tg) { return tg == 2; };
  h.tgBackend = [](int32_t) { return 3; };
  h.tgMinToolPos = [](int32_t) { return 4; };
  h.tgUsesStoredToolID = [](int32_t) { return false; };
  h.tgLinAxisMask = [](int32_t) { return 4; };  // axis 2 only
  h.tgSingleWP = [](int32_t) { return 1; };
  h.wpLinAxisMask = [](int32_t) { return 1; };  // the work piece has axis 0
  SetMachineDefHooks(h);
  EXPECT_EQ(GetTGBackend(2), 3);
  EXPECT_EQ(GetTGBackend(1), 8);
  EXPECT_EQ(GetTGMinToolPos(2), 4);
  EXPECT_EQ(GetTGMinToolPos(1), 0);
  EXPECT_FALSE(TGUsesStoredToolID(2));
  EXPECT_TRUE(TGUsesStoredToolID(1));
  EXPECT_FALSE(TGSupportsSetupAngle(2));
  EXPECT_TRUE(TGSupportsBAngle(2));  // through the one work piece it reaches
  EXPECT_FALSE(TGSupportsBAngle(1));
  // The hooks are shared by the whole process, so the empty set goes back in, or later tests would
  // still find group 2.
  SetMachineDefHooks(MachineDefHooks{});
}

}  // namespace
