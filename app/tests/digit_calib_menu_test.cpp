// Menu 16 command 113 opens the digitiser calibration only while a tablet is present, and the
// menu's "TabletPresent" term says the same; the fake tablet is the test's own.
#include <gtest/gtest.h>

#include "app/event_pending.h"
#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/window_slots.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/digit_calib.h"

namespace {

// The installed hook reads this flag on every call, so a test can make the tablet appear or vanish
// after SetUp. It outlives the fixture, so a test sets it before relying on it.
bool gPresent = false;

class DigitCalibMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    saved_ = refnums.appRefNum;
    program_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    // A fatal failure here leaves SetUp before appRefNum is redirected, and gtest then skips the
    // test body.
    ASSERT_GT(program_, 0);
    refnums.appRefNum = program_;
    TabletHooks h;
    h.present = [] { return gPresent; };
    SetTabletHooks(h);
  }
  void TearDown() override {
    if (CDlog* d = DialogObjectOf(kDigitCalibWindow)) {
      // Empty the slot before the delete, so the window table does not keep a pointer to a freed
      // dialog.
      SetSlot(kDigitCalibWindow, nullptr, nullptr);
      delete d;
    }
    SetTabletHooks({});
    ClearWindowTable();
    CloseResFile(program_);
    refnums.appRefNum = saved_;
    QDShutdown();
  }
  int16_t program_ = -1, saved_ = -1;
};

TEST_F(DigitCalibMenu, TheCommandNeedsATablet) {
  // The refusal has to be checked first, while the slot is still empty; once the dialog is open, a
  // null check could not show it.
  gPresent = false;
  EXPECT_FALSE(MenuTerm("TabletPresent"));
  RunPendingMenuCommand("MenuCommand", kDigitCalibCommand);
  EXPECT_EQ(DialogObjectOf(kDigitCalibWindow), nullptr);
  gPresent = true;
  EXPECT_TRUE(MenuTerm("TabletPresent"));
  RunPendingMenuCommand("MenuCommand", kDigitCalibCommand);
  // The cast gives null for an empty slot and for a dialog of another class, so this one check
  // covers both.
  EXPECT_NE(dynamic_cast<CDigitCalib*>(DialogObjectOf(kDigitCalibWindow)), nullptr);
}

}  // namespace
