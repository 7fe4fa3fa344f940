// End to end: the drilling dialog on the shipped demo part, opened headless in a run of the
// program. The demo drills its bolt circle of six holes with a plain feed-in cycle and then with a
// chip-breaker peck. The plain drilling's dialog is opened through the mill process dialogs'
// opener, the peck with full retract (radio 5) is clicked through the toolkit's item routing and
// a peck of 0.1 is typed; the dialog is closed and the part saved. A second run of the built
// program redoes every operation and posts for LinuxCNC: the NC file holds a G83 block with Q0.1
// at each of the six holes, and LinuxCNC's interpreter reads it, feeding down in steps of 0.1 from
// the R level to the hole's floor at each hole. Opening and closing the dialog without a change
// leaves the posted program as the untouched demo posts it.
#include "app_test_support.h"

#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/dialog_events.h"
#include "app/pending_calls.h"
#include "app/redo_all.h"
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
#include "samples/demo_part/demo_part.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "ui/processdlg/drill_dialog.h"

namespace apptest {
namespace {

constexpr double kTypedPeck = 0.1;
// The demo's drilling: R level 0.1 above the top (Z 0), floor at the bolt circle's depth.
constexpr double kRLevel = 0.1;

struct Seen {
  bool opened = false, dialog = false, saved = false;
  int32_t cycleAfter = -1;
  double peckShown = NAN;
  std::string failure;
};
Seen gSeen;
std::string gSavedPart;
bool gChange = true;

bool Fail(const std::string& why) {
  gSeen.failure = why;
  return true;
}

// The demo's plain drilling (cycle 0), its group opened.
int16_t OpenPlainDrilling() {
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStatus(op) == 0 || GetOpMachineType(op) != 0) continue;
    trOpInfo info{};
    GetOpInfo(&info, op);
    if (info.kind() != 0) continue;
    if (!OpenOpForRedo(op)) return 0;
    break;
  }
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessStatus(n) != 0 && GetProcessMachineType(n) == 0 && GetMProcessType(n) == 0 &&
        ProcessOpInfo(n).get(OpInfoDrill::kCycle) == 0)
      return n;
  return 0;
}

bool EditTheDrilling() {
  const std::string part = std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx";
  gSeen.opened = ShellOpenPart(part.c_str()) == 0 && rPart.open;
  if (!gSeen.opened) return true;
  const int16_t n = OpenPlainDrilling();
  if (n == 0) return Fail("the demo has no plain drilling process");
  SetProcessStatus(n, 2);
  OpenProcessDialog(n, 3, 0);
  gSeen.dialog = GetWindowOfNumber(kProcDlogWindow) != nullptr && MainDrillTab() != nullptr;
  if (!gSeen.dialog) return true;
  if (gChange) {
    EventRecord e{};
    e.what = mouseDown;
    RouteItemHit(kMainDrillTabWindow, 5, e);
    SetItemReal(kMainDrillTabWindow, 21, kTypedPeck);
    MainDrillTab()->StoreItem(21);
    gSeen.peckShown = GetItemReal(kMainDrillTabWindow, 21);
  }
  CloseWindowByNumber(kProcDlogWindow);
  gSeen.cycleAfter = ProcessOpInfo(n).get(OpInfoDrill::kCycle);
  SaveProcessGroup();
  gSeen.saved = partsave::SaveOpenPartAndClose(gSavedPart);
  return true;
}

// The Z ends of the feeds the interpreter makes at each hole position (X, Y rounded to 1e-4).
std::map<std::pair<long, long>, std::vector<double>> FeedsByHole(const std::string& canon) {
  std::map<std::pair<long, long>, std::vector<double>> holes;
  std::istringstream in(canon);
  for (std::string l; std::getline(in, l);) {
    if (l.find("STRAIGHT_FEED(") == std::string::npos) continue;
    const long x = std::lround(programrun::CanonArg(l, 0) * 1e4), y = std::lround(programrun::CanonArg(l, 1) * 1e4);
    holes[{x, y}].push_back(programrun::CanonArg(l, 2));
  }
  return holes;
}

class DrillDialogRun : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    CopyBuiltInstallation();
    fs::create_directories(root_ + "out");
    gSeen = Seen{};
  }

  // The part saved by the in-process step, redone and posted by a second run; its NC text.
  std::string PostSaved(const std::string& stem) {
    const std::string nc = root_ + "out/" + stem + ".ngc";
    const programrun::ProgramRun run =
        programrun::RedoAndPostSavedPart(KV_PROGRAM_BINARY, gSavedPart, nc, root_ + "out/" + stem + ".txt", "kv-" + stem);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(fs::exists(nc)) << run.output;
    return programrun::ReadText(nc);
  }

  std::string PostDemo() {
    const std::string nc = root_ + "out/demo.ngc";
    const programrun::ProgramRun run = programrun::RedoAndPostSavedPart(
        KV_PROGRAM_BINARY, std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx", nc, root_ + "out/demo.txt", "kv-demo");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return programrun::ReadText(nc);
  }
};

TEST_F(DrillDialogRun, APeckFullOutChosenInTheDialogPostsG83WithItsPeckAtEveryHole) {
  gSavedPart = root_ + "out/drill-peck.ekvx";
  gChange = true;
  RegisterAppStep("ShowFirstStartDialog", EditTheDrilling);
  ASSERT_EQ(RunProcess({"-h", "-p", "none"}), kExitOk);
  ASSERT_TRUE(gSeen.opened) << ::testing::PrintToString(AlertTexts());
  ASSERT_TRUE(gSeen.failure.empty()) << gSeen.failure;
  ASSERT_TRUE(gSeen.dialog) << "the drilling dialog opens on window 131 with its main tab";
  EXPECT_EQ(gSeen.cycleAfter, 4) << "radio 5 stores the peck, full out cycle";
  EXPECT_NEAR(gSeen.peckShown, kTypedPeck, 1e-9);
  ASSERT_TRUE(gSeen.saved);

  const std::string nc = PostSaved("drill-peck");
  ASSERT_FALSE(nc.empty());
  // The cycle is modal: its G83 block with Q.1 drills the first hole and each position block
  // after it another one, up to the cycle's cancel.
  const std::regex g83(R"(G83[^\n]*Q0?\.10*(?![0-9]))");
  int blocks = 0, holes = 0;
  bool inCycle = false;
  std::istringstream lines(nc);
  for (std::string l; std::getline(lines, l);) {
    if (std::regex_search(l, g83)) {
      ++blocks;
      ++holes;
      inCycle = true;
    } else if (inCycle && l.find("G80") != std::string::npos) {
      inCycle = false;
    } else if (inCycle && l.rfind("X", 0) == 0) {
      ++holes;
    }
  }
  std::string canon;
  const int status = programrun::InterpretNc(KV_SCRIPTS_DIR, std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.tbl",
                                             root_ + "out/drill-peck.ngc", &canon);
  if (status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(status, 0) << canon;
  EXPECT_EQ(blocks, 1) << nc;
  EXPECT_EQ(holes, 6) << nc;

  // The bolt circle's six holes, each fed down in pecks of 0.1 from the R level to its floor.
  const auto feeds = FeedsByHole(canon);
  int pecked = 0;
  for (int k = 0; k < 6; ++k) {
    const double a = k * M_PI / 3.0;
    const double x = DemoPart::kBoltCircleX + DemoPart::kBoltCircleRadius * std::cos(a);
    const double y = DemoPart::kBoltCircleY + DemoPart::kBoltCircleRadius * std::sin(a);
    const auto it = feeds.find({std::lround(x * 1e4), std::lround(y * 1e4)});
    if (it == feeds.end()) continue;
    SCOPED_TRACE("hole at " + std::to_string(x) + ", " + std::to_string(y));
    ++pecked;
    // The deepest point after each peck: R - 0.1, R - 0.2, ... down to the floor.
    std::vector<double> deepest;
    double low = kRLevel;
    for (double z : it->second)
      if (z < low - 1e-6) {
        low = z;
        deepest.push_back(z);
      }
    std::vector<double> expected;
    for (double z = kRLevel - kTypedPeck; z > DemoPart::kHoleDepth + 1e-6; z -= kTypedPeck) expected.push_back(z);
    expected.push_back(DemoPart::kHoleDepth);
    ASSERT_EQ(deepest.size(), expected.size()) << canon;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(deepest[i], expected[i], 1e-4) << "peck " << i;
  }
  EXPECT_EQ(pecked, 6) << canon;
}

TEST_F(DrillDialogRun, OpeningAndClosingTheDialogLeavesTheDemosProgramAsItPosts) {
  gSavedPart = root_ + "out/drill-same.ekvx";
  gChange = false;
  RegisterAppStep("ShowFirstStartDialog", EditTheDrilling);
  ASSERT_EQ(RunProcess({"-h", "-p", "none"}), kExitOk);
  ASSERT_TRUE(gSeen.failure.empty()) << gSeen.failure;
  ASSERT_TRUE(gSeen.dialog);
  EXPECT_EQ(gSeen.cycleAfter, 0);
  ASSERT_TRUE(gSeen.saved);
  const std::string opened = PostSaved("drill-same"), demo = PostDemo();
  ASSERT_FALSE(demo.empty());
  // The program's and the part's names aside, the two programs are the same.
  auto body = [](const std::string& text) {
    std::string out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
      if (l.rfind("(PROGRAM ", 0) != 0 && l.rfind("(PART ", 0) != 0) out += l + "\n";
    return out;
  };
  EXPECT_EQ(body(opened), body(demo));
}

}  // namespace
}  // namespace apptest
