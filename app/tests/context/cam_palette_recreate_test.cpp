// The CAM palette a machine change between mill and lathe makes again: one that is there is
// rebuilt, one that is not there is made, over dialog 44 of the program's own resources.
#include "app/context/context_wiring.h"
#include "app/context/machine_change.h"
#include "app/current_context.h"
#include "app/tests/shell_window_fixture.h"
#include "tools/part/tool_dlg_bridge.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"
#include "ui/dialogs/cam_pal.h"
#include "ui/framework/machine_popups.h"

#include <gtest/gtest.h>

namespace {

// Calls the recreate hook that the shell's wiring installs, first with no CAM palette open and
// then with one open, against real dialog resources. SetUp saves four sets of hooks, empties the
// machine switch set and lets WireCurrentContext fill it, so a hook found there was put there by
// that wiring. TearDown closes a palette that is still open before it restores the hooks and
// releases the dialogs.
class CamPaletteRecreate : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    UseProgramDialogs();
    ASSERT_FALSE(HasFatalFailure());
    savedMachine_ = GetMachineSwitchHooks();
    savedContext_ = GetCurrentContextHooks();
    savedPopUps_ = GetMachinePopUpHooks();
    savedTools_ = GetToolDlgBridgeHooks();
    SetMachineSwitchHooks(MachineSwitchHooks{});
    WireCurrentContext();
  }
  void TearDown() override {
    if (CurrentCAMPal()) CloseSlotWindow(kCamPalWindow);
    SetMachineSwitchHooks(savedMachine_);
    SetCurrentContextHooks(savedContext_);
    SetMachinePopUpHooks(savedPopUps_);
    SetToolDlgBridgeHooks(savedTools_);
    ShellWindowTest::TearDown();
    ReleaseProgramDialogs();
  }
  MachineSwitchHooks savedMachine_;
  CurrentContextHooks savedContext_;
  MachinePopUpHooks savedPopUps_;
  ToolDlgBridgeHooks savedTools_;
};

TEST_F(CamPaletteRecreate, APaletteThatIsNotThereIsMadeAndOneThatIsThereIsMadeAgain) {
  const auto recreate = GetMachineSwitchHooks().recreateCAMPalette;
  ASSERT_NE(recreate, nullptr);
  ASSERT_EQ(CurrentCAMPal(), nullptr);
  recreate();
  ASSERT_NE(CurrentCAMPal(), nullptr);
  EXPECT_NE(GetWindowOfNumber(kCamPalWindow), nullptr);
  // This call finds the palette the first one made, so the same hook has to handle the other case.
  // The palette pointer and the window table must both hold a palette afterwards.
  recreate();
  EXPECT_NE(CurrentCAMPal(), nullptr) << "made again, not closed";
  EXPECT_NE(GetWindowOfNumber(kCamPalWindow), nullptr);
}

}  // namespace
