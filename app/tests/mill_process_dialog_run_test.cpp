// End to end: the shipped demo part opened in a headless run of the program; its drilling process
// opened as it stands through the shell's process-dialog opening builds window 131 (with a
// drilling dialog of the test on the frame) titled and marked from the record, and closing
// window 131 closes every tab window and leaves the part as it was.
#include "app_test_support.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/mill_process_dialog.h"
#include "app/pending_calls.h"
#include "app/redo_all.h"
#include "app/window_table.h"
#include "document/partio/part_document.h"
#include "document/operations.h"
#include "document/processes.h"
#include "geometry/machine_def_seam.h"
#include "platform/memory.h"
#include "services/res_access.h"
#include "platform/resource_records.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/tab_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/processdlg/proc_dlog.h"
#include "ui/processdlg/tab_marks.h"

namespace apptest {
namespace {

constexpr int16_t kTestFrameDlog = 3305, kTestTabDlog = 3306;

struct Seen {
  bool opened = false;
  int16_t process = 0;
  std::string title;
  int16_t tabCount = -1;
  std::vector<bool> marks;
  int32_t cycle = -1;
  std::vector<int16_t> openTabs, tabsAfterClose;
  bool recordsSame = false, changedBefore = true, changedAfter = true, builtOnce = false;
};
Seen gSeen;
ScratchResFile* gDialogs = nullptr;
int gBuilds = 0;

class TestDrillDialog : public CProcDlog {
 public:
  TestDrillDialog() : CProcDlog(kTestFrameDlog, kProcDlogWindow) {}
};

// The drilling dialog's build on the frame, with tab windows of the test.
void BuildTestDrillDialog(int16_t process, int16_t) {
  ++gBuilds;
  // The dialog resources of the test stand in for the program's own file while it is made.
  const int16_t program = refnums.appRefNum;
  refnums.appRefNum = gDialogs->Ref();
  auto* dialog = new TestDrillDialog;
  refnums.appRefNum = program;
  if (!dialog->HasWindow()) {
    delete dialog;
    return;
  }
  SetProcDlogTitle(process);
  BuildProcDlogTabs(
      dialog, ProcDlogTabCount(0, MachineHasRotaryAxis()), ProcDlogTitleList(0),
      [](void*, int16_t, int16_t window) -> int16_t {
        UseResFile(gDialogs->Ref());
        NewDlogWindow(kTestTabDlog, window, true);
        return int16_t(0);
      },
      nullptr);
  FinishProcDlog();
}

std::vector<uint8_t> Records() {
  std::vector<uint8_t> out;
  for (int16_t n = 1; n <= kMaxProcesses; ++n) {
    ProcessRecord r{};
    if (GetProcessStatus(n) == 0 || !GetProcessRecord(&r, n)) continue;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&r.info);
    out.insert(out.end(), p, p + sizeof r.info);
  }
  return out;
}

std::vector<int16_t> OpenTabWindows() {
  std::vector<int16_t> out;
  for (int16_t t = 1; t <= 7; ++t)
    if (GetWindowOfNumber(ProcTabWindow(t))) out.push_back(ProcTabWindow(t));
  return out;
}

bool OpenDemoDrilling() {
  ScratchResFile dialogs("drill_dialog.rsc");
  gDialogs = &dialogs;
  DlogRecord frame;
  frame.bounds = {60, 60, 360, 560};
  frame.visible = false;
  frame.itemsID = kTestFrameDlog;
  frame.title = "";
  DitlRecord bar;
  bar.items.push_back({0, {4, 4, 40, 496}, userItem, ""});
  dialogs.Add("DLOG", kTestFrameDlog, EncodeDlog(frame));
  dialogs.Add("DITL", kTestFrameDlog, EncodeDitl(bar));
  DlogRecord tab = frame;
  tab.itemsID = kTestTabDlog;
  DitlRecord items;
  items.items.push_back({0, {10, 10, 26, 90}, editText, "1"});
  dialogs.Add("DLOG", kTestTabDlog, EncodeDlog(tab));
  dialogs.Add("DITL", kTestTabDlog, EncodeDitl(items));

  const std::string part = std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx";
  gSeen.opened = ShellOpenPart(part.c_str()) == 0 && rPart.open;
  // The drilling's process group, through its first operation.
  for (int16_t op = 1; op <= kMaxOps && gSeen.opened; ++op) {
    if (GetOpStatus(op) == 0 || GetOpMachineType(op) != 0) continue;
    trOpInfo info{};
    GetOpInfo(&info, op);
    if (info.kind() == 0) {
      OpenOpForRedo(op);
      break;
    }
  }
  for (int16_t n = 1; n <= kMaxProcesses && gSeen.opened; ++n)
    if (GetProcessStatus(n) != 0 && GetProcessMachineType(n) == 0 && GetMProcessType(n) == 0) {
      gSeen.process = n;
      break;
    }
  if (gSeen.process == 0) return true;
  const int16_t n = gSeen.process;
  SetProcessStatus(n, 2);  // selected
  gSeen.changedBefore = IsPartChanged();
  const std::vector<uint8_t> before = Records();
  RegisterMillDialogBuilder(0, BuildTestDrillDialog);
  OpenProcessDialog(n, 3, 0);
  gSeen.builtOnce = gBuilds == 1;
  if (WindowPtr w = GetWindowOfNumber(kProcDlogWindow)) {
    Str255 t;
    GetWTitle(w, t);
    gSeen.title.assign(reinterpret_cast<const char*>(t + 1), t[0]);
    const DlogItemRec* r = TKItemRec(kProcDlogWindow, kProcTabBarItem);
    gSeen.tabCount = r->data.tabs.tabCount;
    const auto* flags = reinterpret_cast<const uint32_t*>(*r->data.tabs.flags);
    for (int i = 0; i < r->data.tabs.tabCount; ++i) gSeen.marks.push_back((flags[i] & 2u) != 0);
  }
  ProcessRecord record{};
  GetProcessRecord(&record, n);
  gSeen.cycle = record.info.get(OpInfoField<int32_t>{3109});
  gSeen.openTabs = OpenTabWindows();
  CloseWindowByNumber(kProcDlogWindow);
  gSeen.tabsAfterClose = OpenTabWindows();
  gSeen.recordsSame = Records() == before;
  gSeen.changedAfter = IsPartChanged();
  RegisterMillDialogBuilder(0, nullptr);
  ClosePart(true, false);
  gDialogs = nullptr;
  return true;
}

class MillDialogRun : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    CopyBuiltInstallation();
    gSeen = Seen{};
    gBuilds = 0;
  }
};

TEST_F(MillDialogRun, TheDemosDrillingOpensInWindow131AndClosesWithItsTabs) {
  RegisterAppStep("ShowFirstStartDialog", OpenDemoDrilling);
  ASSERT_EQ(RunProcess({"-h", "-p", "none"}), kExitOk);
  ASSERT_TRUE(gSeen.opened) << ::testing::PrintToString(AlertTexts());
  ASSERT_GT(gSeen.process, 0) << "the demo has a drilling process";
  EXPECT_TRUE(gSeen.builtOnce);
  EXPECT_EQ(gSeen.title, "Process #" + std::to_string(gSeen.process) + " Drill");
  // Tabs 1 to 5 (6 on a machine with a rotary axis); tab 3 marked for the peck cycles only.
  ASSERT_GE(gSeen.tabCount, 5);
  const bool peck = gSeen.cycle == 12 || gSeen.cycle == 13 || gSeen.cycle == 15;
  EXPECT_TRUE(gSeen.marks[0]);
  EXPECT_FALSE(gSeen.marks[1]);  // no hole features selected
  EXPECT_EQ(gSeen.marks[2], peck);
  EXPECT_EQ(gSeen.openTabs.size(), size_t(gSeen.tabCount));
  EXPECT_TRUE(gSeen.tabsAfterClose.empty());
  EXPECT_TRUE(gSeen.recordsSame);
  EXPECT_EQ(gSeen.changedAfter, gSeen.changedBefore);
}

}  // namespace
}  // namespace apptest
