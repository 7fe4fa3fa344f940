// End to end: the shipped demo part opened in a headless run of the program, its outer contour
// process's dialog opened through the program's process dialog opener (a selection change then
// reaches its solids tab's side radios), the depth cuts switched on
// (check 84), the maximum step set to 0.05 and the finish depth to 0 on the main tab, the entry kind 1 with the value 0.2 chosen on
// the entry and exit tab, window 131 closed, Redo All. The part is saved, and a second run of
// the built program redoes and posts it for LinuxCNC, whose interpreter reads the NC file: the
// contour cuts at every level the depth over 0.05 gives (each level's Z among its feeds), and the
// demo's other operations are still posted.
#include "app_test_support.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/actions_palette.h"
#include "app/redo_all.h"
#include "app/selection_buttons.h"
#include "app/tests/op_queries.h"
#include "app/tests/part_save_copy.h"
#include "app/tests/program_run.h"
#include "app/toolkit_wiring.h"
#include "app/window_table.h"
#include "document/op_info.h"
#include "document/operations.h"
#include "document/partio/part_document.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "platform/files.h"
#include "platform/tests/support/test_skip.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "solids/profiles/profiler_paths.h"
#include "toolkit/table/window_table.h"
#include "ui/markers/util_markers.h"
#include "ui/processdlg/contour_main_tab.h"
#include "ui/processdlg/entry_exit_tab.h"

namespace apptest {
namespace {

constexpr double kStep = 0.05;
constexpr OpInfoField<double> kMaxStep{3185};
constexpr OpInfoField<double> kFinishDepth{3504};
constexpr OpInfoField<int16_t> kCuts{3201};
constexpr int16_t kActionsWindow = 2;
constexpr int16_t kProcessPaletteItem = 4;

struct Seen {
  bool opened = false, dialog = false, entryTab = false, redone = false, saved = false;
  // Whether solids radio 8 is enabled on opening, and after it was flipped and the selection
  // changed (the side-radio rule applied again gives the state of the opening).
  bool sideRadioOpened = false, sideRadioAfterSelection = false;
  bool sideRadioAfterProfiler = false, sideRadioAfterMarkers = false, paletteShown = false;
  int16_t process = 0;
  double top = 0, bottom = 0;
  trOpInfo record{};
  int opsBefore = 0, opsAfter = 0;
};
Seen gSeen;
std::string gSavedPart;

int CountOps() {
  int n = 0;
  for (int16_t op = 1; op <= kMaxOps; ++op)
    if (GetOpStatus(op) != 0) ++n;
  return n;
}

void Type(int16_t window, int16_t item, double value) {
  SetItemReal(window, item, value);
  NotifyItemChanged(window, item, false);
}

bool StepTheOuterContour() {
  const std::string part = std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx";
  gSeen.opened = ShellOpenPart(part.c_str()) == 0 && rPart.open;
  if (!gSeen.opened) return true;
  gSeen.opsBefore = CountOps();
  const int16_t op = opquery::FirstMillOpOfKind(1);
  if (op == 0 || !OpenOpForRedo(op)) return true;
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessStatus(n) != 0 && GetProcessMachineType(n) == 0 && GetMProcessType(n) == 1) {
      gSeen.process = n;
      break;
    }
  if (gSeen.process == 0) return true;
  const int16_t n = gSeen.process;
  SetProcessStatus(n, 2);
  // The process palette shown (item 4 of the actions palette), as the side radios ask.
  if (TKGetItemValue(kActionsWindow, kProcessPaletteItem) == 0) ToggleActionsItem(kProcessPaletteItem);
  gSeen.paletteShown = TKGetItemValue(kActionsWindow, kProcessPaletteItem) != 0;
  OpenProcessDialog(n, 3, 1);
  gSeen.dialog = DialogObjectOf(132) != nullptr && GetWindowOfNumber(131) != nullptr;
  if (!gSeen.dialog) return true;
  // A change of the selection reaches the open solids tab through the shell's notice, the
  // profiler's and the markers' own changes through theirs.
  gSeen.sideRadioOpened = TKIsItemEnabled(134, 8);
  TKEnableItem(134, 8, !gSeen.sideRadioOpened);
  NotifySelectionChanged();
  gSeen.sideRadioAfterSelection = TKIsItemEnabled(134, 8);
  TKEnableItem(134, 8, !gSeen.sideRadioOpened);
  if (auto notice = GetProfilerViewHooks().selectionChanged) notice();
  gSeen.sideRadioAfterProfiler = TKIsItemEnabled(134, 8);
  TKEnableItem(134, 8, !gSeen.sideRadioOpened);
  RebuildUtilMarkers();
  gSeen.sideRadioAfterMarkers = TKIsItemEnabled(134, 8);
  // The depth cuts take effect with check 84 (the demo's contour cuts once).
  if (TKGetItemValue(132, 84) == 0) {
    EventRecord hit{};
    hit.what = mouseDown;
    RouteItemHit(132, 84, hit);
  }
  Type(132, 45, kStep);
  Type(132, 89, 0.0);
  gSeen.entryTab = DialogObjectOf(136) != nullptr;
  if (gSeen.entryTab) {
    EventRecord hit{};
    hit.what = mouseDown;
    RouteItemHit(136, 2, hit);
    Type(136, 7, 0.2);
  }
  GetProcessOpInfo(&gSeen.record, n);
  gSeen.top = gSeen.record.get(OpInfoMill::kTopZ);
  gSeen.bottom = gSeen.record.get(OpInfoMill::kBottomZ);
  CloseWindowByNumber(131);
  SaveProcessGroup();
  gSeen.redone = qv_RedoAllOps() == 0;
  gSeen.opsAfter = CountOps();
  gSeen.saved = partsave::SaveOpenPartAndClose(gSavedPart);
  return true;
}

struct PostedOp {
  std::string kind;
  std::set<long> feedZ;  // the Z of every feed's end, in 1e-4
};

std::map<int, PostedOp> PostedOps(const std::string& canon) {
  std::map<int, PostedOp> ops;
  PostedOp* current = nullptr;
  std::istringstream in(canon);
  for (std::string l; std::getline(in, l);) {
    const size_t comment = l.find("COMMENT(\"OP ");
    if (comment != std::string::npos) {
      const int n = std::atoi(l.c_str() + comment + 12);
      const size_t colon = l.find(": ", comment);
      current = &ops[n];
      if (colon != std::string::npos) current->kind = l.substr(colon + 2, l.find_first_of(" \"", colon + 2) - colon - 2);
      continue;
    }
    const bool arc = l.find("ARC_FEED(") != std::string::npos;
    if (!current || !(arc || l.find("STRAIGHT_FEED(") != std::string::npos)) continue;
    current->feedZ.insert(std::lround(programrun::CanonArg(l, arc ? 5 : 2) * 1e4));
  }
  return ops;
}

class ContourDialogRun : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    CopyBuiltInstallation();
    fs::create_directories(root_ + "out");
    gSavedPart = root_ + "out/contour-steps.ekvx";
    gSeen = Seen{};
  }
};

TEST_F(ContourDialogRun, TheMaximumStepTypedOnTheMainTabCutsTheContourAtEachLevelOfThePostedProgram) {
  RegisterAppStep("ShowFirstStartDialog", StepTheOuterContour);
  ASSERT_EQ(RunProcess({"-h", "-p", "none"}), kExitOk);
  ASSERT_TRUE(gSeen.opened) << ::testing::PrintToString(AlertTexts());
  ASSERT_GT(gSeen.process, 0) << "the demo has a contour process";
  ASSERT_TRUE(gSeen.dialog) << "the contour process dialog opens";
  ASSERT_TRUE(gSeen.entryTab) << "with its entry and exit tab";
  ASSERT_TRUE(gSeen.paletteShown);
  EXPECT_EQ(gSeen.sideRadioAfterSelection, gSeen.sideRadioOpened)
      << "the selection notice applies the solids tab's side-radio rule again";
  EXPECT_EQ(gSeen.sideRadioAfterProfiler, gSeen.sideRadioOpened) << "and the profiler's";
  EXPECT_EQ(gSeen.sideRadioAfterMarkers, gSeen.sideRadioOpened) << "and the markers' rebuild";
  const double depth = gSeen.top - gSeen.bottom;
  ASSERT_GT(depth, kStep);
  const int levels = int(std::ceil(depth / kStep - 1e-9));
  EXPECT_DOUBLE_EQ(gSeen.record.get(kMaxStep), kStep);
  EXPECT_DOUBLE_EQ(gSeen.record.get(kFinishDepth), 0.0);
  EXPECT_EQ(gSeen.record.get(kCuts), levels);
  EXPECT_EQ(gSeen.record.get(OpInfoField<uint8_t>{3392}), 1);
  EXPECT_EQ(gSeen.record.get(EntryExitFields::entryKind), 1);
  EXPECT_DOUBLE_EQ(gSeen.record.get(EntryExitFields::entryValue1), 0.2);
  ASSERT_TRUE(gSeen.redone);
  EXPECT_EQ(gSeen.opsAfter, gSeen.opsBefore);
  ASSERT_TRUE(gSeen.saved);

  const std::string nc = root_ + "out/contour-steps.ngc";
  const programrun::ProgramRun run =
      programrun::RedoAndPostSavedPart(KV_PROGRAM_BINARY, gSavedPart, nc, root_ + "out/post.txt", "kv-contourpost");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(fs::exists(nc)) << run.output;
  std::string canon;
  const int status =
      programrun::InterpretNc(KV_SCRIPTS_DIR, std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.tbl", nc, &canon);
  if (status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(status, 0) << canon;
  const std::map<int, PostedOp> ops = PostedOps(canon);
  EXPECT_EQ(int(ops.size()), gSeen.opsBefore) << canon;
  // One posted contour cuts at every level; the post writes four decimals.
  int stepped = 0;
  std::set<std::string> kinds;
  for (const auto& [n, op] : ops) {
    kinds.insert(op.kind);
    if (op.kind != "CONTOUR") continue;
    bool all = true;
    for (int k = 1; k <= levels; ++k) all = all && op.feedZ.count(std::lround((gSeen.top - k * kStep) * 1e4)) == 1;
    if (all) ++stepped;
  }
  EXPECT_EQ(stepped, 1) << canon;
  EXPECT_EQ(kinds.count("POCKET"), 1u) << canon;
  EXPECT_GE(kinds.size(), 3u) << canon;
}

}  // namespace
}  // namespace apptest
