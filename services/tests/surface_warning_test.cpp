#include "services/surface_warning.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<int16_t>& Shown() {
  static std::vector<int16_t> shown;
  return shown;
}
void Record(int16_t code) { Shown().push_back(code); }

class SurfaceWarning : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearSurfaceWarning();
    SetSurfaceWarningReporter(nullptr);
    Shown().clear();
  }
  void TearDown() override {
    ClearSurfaceWarning();
    SetSurfaceWarningReporter(nullptr);
  }
};
}  // namespace

TEST_F(SurfaceWarning, TheFirstCodeIsKeptAndShownOnce) {
  NoteSurfaceWarning(-5283);
  NoteSurfaceWarning(-5100);  // a later cause does not replace the first
  EXPECT_EQ(PendingSurfaceWarning(), -5283);
  ReportSurfaceWarning();  // no reporter yet: stays pending
  EXPECT_EQ(PendingSurfaceWarning(), -5283);
  SetSurfaceWarningReporter(&Record);
  ReportSurfaceWarning();
  // The first report emptied the pending code, so this one has nothing to show.
  ReportSurfaceWarning();
  EXPECT_EQ(Shown(), std::vector<int16_t>{-5283});
  EXPECT_EQ(PendingSurfaceWarning(), 0);
}

TEST_F(SurfaceWarning, ClearDropsThePendingCode) {
  NoteSurfaceWarning(-5283);
  ClearSurfaceWarning();
  NoteSurfaceWarning(-5100);
  EXPECT_EQ(PendingSurfaceWarning(), -5100);
  // Zero means no warning: noting it neither replaces nor clears the pending code.
  NoteSurfaceWarning(0);
  EXPECT_EQ(PendingSurfaceWarning(), -5100);
}

#include "platform/os.h"
#include "services/run_mode.h"

TEST(SurfaceMachiningError, CodesWithAMessageShowItsItemUnlessSilentOrScripted) {
  EXPECT_EQ(SurfaceErrorMessageItem(-5269), 19);
  EXPECT_EQ(SurfaceErrorMessageItem(-5262), 9);
  EXPECT_EQ(SurfaceErrorMessageItem(-5263), 9);
  EXPECT_EQ(SurfaceErrorMessageItem(-5256), 0);  // a user stop
  EXPECT_EQ(SurfaceErrorMessageItem(-5261), 0);
  // The silent mode is program-wide, so it is saved here and put back at the end.
  const int32_t silent = qvi_GetSilent();
  OSKClearMessageBoxLog();
  // Each reason for staying quiet is tried alone: silent mode, a code without a message, then a
  // running script. The last call has none of them and must add one box.
  qvi_SetSilent(1);
  ReportSurfaceMachiningError(-5269);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  qvi_SetSilent(0);
  ReportSurfaceMachiningError(-5256);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  SetScriptRunning(true);
  ReportSurfaceMachiningError(-5269);
  SetScriptRunning(false);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  ReportSurfaceMachiningError(-5269);
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
  qvi_SetSilent(silent);
  OSKClearMessageBoxLog();
}
