// End to end: an edit in the lathe rough dialog during one run of the program is what the rough,
// thread and drill kinds start from in the next run with the same user folder.
#include "app/lathedlg/lathe_dialog_services.h"
#include "app/lathedlg/rough_dialog.h"
#include "app_test_support.h"
#include "document/op_info.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "machine/def/mach_queries.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/taborder/tab_order.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace apptest {
namespace {

int32_t gFactoryCoolant = -1;
int32_t gChosenCoolant = -1;
bool gEdited = false;
int32_t gLoaded[3] = {-1, -1, -1};  // sections 8, 9 and 10 in the second run

int32_t CoolantOf(int16_t section) {
  trOpInfo info;
  std::memset(info.bytes, 0, kOpInfoSize);
  if (LoadProcessDefaults(info, section) != 0) return -1;
  return info.get(OpInfoCommon::kCoolant);
}

// The first run: a lathe rough process edited in its dialog, the coolant switched on with the
// machine's last coolant, through the toolkit's item dispatch of window 69.
bool EditRoughCoolant() {
  gFactoryCoolant = CoolantOf(kRoughDefaults);
  const int16_t group = GetCurrentGroupId();
  // A list of the step's own: with a group left open by an earlier run the list would not be made.
  SetCurrentGroupId(0);
  InitProcessList();
  trOpInfo info;
  std::memset(info.bytes, 0, kOpInfoSize);
  info.setMachineType(1);
  info.setKind(1);
  NewProcessSlot(1);
  SetProcessStatus(1, 1);
  SetProcessOpInfo(1, info);
  if (!NewDlogWindow(142, kLatheRoughWindow, false)) return true;
  SetLatheDialogProcess(1);
  SetUpLatheRoughDialog(-1);
  const int32_t entry = std::max<int32_t>(1, the_machine_def.coolant_count());
  gChosenCoolant = CoolMenuToCode(entry);
  TKSetItemValue(kLatheRoughWindow, 70, 1, false);
  TKSetPopUpValue(kLatheRoughWindow, 71, int16_t(entry), false);
  StoreItemByWindow(kLatheRoughWindow, 70);
  trOpInfo edited;
  GetProcessOpInfo(&edited, 1);
  gEdited = edited.get(OpInfoCommon::kCoolant) == gChosenCoolant;
  UnregisterWindowItemHandler(kLatheRoughWindow);
  DisposeTabOrder(kLatheRoughWindow);
  TKCloseDialog(kLatheRoughWindow);
  SetLatheDialogProcess(-1);
  // The process list and its group were this step's own: no part is open in the run.
  DisposeProcessList();
  SetCurrentGroupId(group);
  return true;
}

bool ReadDefaults() {
  for (int i = 0; i < 3; ++i) gLoaded[i] = CoolantOf(int16_t(kRoughDefaults + i));
  return true;
}

class ProcessDefaultsRunTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    CopyBuiltInstallation();
  }
};

TEST_F(ProcessDefaultsRunTest, ARoughDialogEditIsWhatTheLatheKindsStartFromInTheNextRun) {
  RegisterAppStep("ShowFirstStartDialog", EditRoughCoolant);
  ASSERT_EQ(RunProcess({"-h", "-p", "none"}), kExitOk);
  ASSERT_TRUE(gEdited) << "the dialog did not take the coolant";
  ASSERT_NE(gChosenCoolant, gFactoryCoolant) << "the edit would not show";
  ASSERT_TRUE(fs::exists(user_ + "sysdef.rsc"));

  // A new process: its own working folder under the same user folder.
  ResetRunState();
  SetProgramFolder(program_.c_str());
  OSKSetCurrentDirectory(program_.c_str());
  RegisterAppStep("ShowFirstStartDialog", ReadDefaults);
  ASSERT_EQ(RunProcess({"-h", "-p", "none"}), kExitOk);
  EXPECT_EQ(gLoaded[0], gChosenCoolant);  // the rough section itself
  EXPECT_EQ(gLoaded[1], gChosenCoolant);  // thread and drill: the coolant the kinds share
  EXPECT_EQ(gLoaded[2], gChosenCoolant);
}

}  // namespace
}  // namespace apptest
