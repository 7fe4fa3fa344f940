// End to end: linked heights on the shipped demo part, opened in a headless run of the program.
// The demo makes every operation from a process group of its own, and only the processes of one
// list share a linked bottom; so the pocket's group is opened, the demo's first contour process
// is added to it, and the creation run makes that contour's operations in the pocket's group.
// The pocket dialog's feature tab links the pocket and takes its own base; the contour's feature
// tab (the contour's dialog when one opens, else the tab alone over the process) links the
// contour and commits a depth. The pocket's record then holds the contour's linked bottom with
// its own base. The part is saved, a second run of the built program makes every operation again
// from its processes (Redo All) and posts them for LinuxCNC, and LinuxCNC's interpreter reads the
// NC file: the lowest Z of each operation of the two processes is its floor, worked out here from
// the demo's Z top, the depth and the base the test enters; the demo's other contours, in groups
// of their own, keep their depth.
#include "app_test_support.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/mill_process_dialog.h"
#include "app/pending_calls.h"
#include "app/redo_all.h"
#include "app/tests/part_save_copy.h"
#include "app/tests/program_run.h"
#include "app/window_table.h"
#include "document/feat_heights.h"
#include "document/opcreate/creation_run.h"
#include "document/operations.h"
#include "document/partio/part_document.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/tests/support/test_skip.h"
#include "platform/toolbox_util.h"
#include "samples/demo_part/demo_part.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "ui/framework/process_tab_group.h"
#include "ui/processdlg/mill_feature_tab.h"

namespace apptest {
namespace {

// The demo's mill processes all start at the part's top, Z 0.
constexpr double kDemoTop = 0.0;
// What the test enters: the contour's depth below its top, and the pocket's own base over the
// linked bottom.
constexpr double kTypedDepth = -0.5;
constexpr double kPocketBase = 0.1;
// The floors by the linked rule: the linked bottom is the contour's top plus the depth; each
// linked process's bottom is its base above it (the contour keeps the demo's base, none).
constexpr double kLinkedBottom = kDemoTop + kTypedDepth;
constexpr double kContourFloor = 0.0 + kLinkedBottom;
constexpr double kPocketFloor = kPocketBase + kLinkedBottom;

// Feature tab items: the link radio, the Z top and Z bottom source pop-ups, the depth and the Z
// bottom (the base while linked).
constexpr int16_t kLinkedRadio = 1, kTopSource = 12, kBottomSource = 14, kDepthItem = 16, kZBottomItem = 28;

struct Heights {
  bool linked = false;
  double base = NAN, linkedBottom = NAN, depth = NAN, zBottom = NAN;
};

struct Seen {
  bool opened = false, contourTaken = false, grouped = false, pocketDialog = false, contourTab = false;
  bool depthEditable = false, saved = false;
  // The operations of the pocket's group: the pocket's, and the contour's round each of its
  // chains.
  std::vector<int16_t> pocketOps, contourOps;
  Heights pocket, contour;
  std::string failure;
};
Seen gSeen;
std::string gSavedPart;

Heights HeightsOf(int16_t n) {
  const trOpInfo info = ProcessOpInfo(n);
  trFeatHeights h{};
  GetFeatHeights(&h, info);
  return Heights{h.linked != 0, h.base, h.linkedBottom, h.depth, info.get(OpInfoMill::kBottomZ)};
}

int16_t FirstOpOfKind(int32_t kind) {
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStatus(op) == 0 || GetOpMachineType(op) != 0) continue;
    trOpInfo info{};
    GetOpInfo(&info, op);
    if (info.kind() == kind) return op;
  }
  return 0;
}

int16_t ProcessOfKind(int32_t kind) {
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessStatus(n) != 0 && GetProcessMachineType(n) == 0 && GetMProcessType(n) == kind) return n;
  return 0;
}

void Hit(CDlog* tab, int16_t item) {
  EventRecord e{};
  e.what = mouseDown;
  tab->ItemHit(item, e);
}

// A source pop-up set to entry 1 (a typed value), as the dispatch hands a pop-up choice on: the
// demo's records were made without the feature tab and name no source.
void ChooseTypedValue(CDlog* tab, int16_t popUp) {
  TKSetPopUpValue(tab->GetWindowNumber(), popUp, 1, true);
  tab->StoreItem(popUp);
}

// A value put into an edit item and committed as the item is left.
void EnterAndCommit(CDlog* tab, int16_t item, double value) {
  SetItemReal(tab->GetWindowNumber(), item, value);
  tab->StoreItem(item);
}

bool Fail(const std::string& why) {
  gSeen.failure = why;
  return true;
}

bool LinkThePocketAndAContour() {
  const std::string part = std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx";
  gSeen.opened = ShellOpenPart(part.c_str()) == 0 && rPart.open;
  if (!gSeen.opened) return true;
  // The demo's first contour process, from its own group.
  const int16_t plateOp = FirstOpOfKind(1), pocketOp = FirstOpOfKind(2);
  if (plateOp == 0 || pocketOp == 0 || !OpenOpForRedo(plateOp)) return Fail("no contour or pocket operation");
  const int16_t plate = ProcessOfKind(1);
  if (plate == 0) return Fail("the contour's group holds no contour process");
  const trOpInfo contourInfo = ProcessOpInfo(plate);
  const int16_t contourTool = GetProcessTool(plate);
  gSeen.contourTaken = true;

  // The pocket's group, with the contour added after its pocket and its operations made.
  if (!OpenOpForRedo(pocketOp)) return Fail("the pocket's group does not open");
  const int16_t group = GetCurrentGroupId();
  int16_t slot = 1;
  while (slot <= kMaxProcesses && GetProcessStatus(slot) != 0) ++slot;
  NewProcessSlot(slot);
  SetProcessStatus(slot, 2);
  SetProcessTool(slot, contourTool);
  SetProcessOpInfo(slot, contourInfo);
  // The creation run as Redo All runs it for a group: the demo defines no stock, which the CAM
  // palette's Do-It asks for first.
  CreateOpsForProcessGroup();
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStatus(op) == 0 || GetOpProcessID(op) != group) continue;
    trOpInfo info{};
    GetOpInfo(&info, op);
    if (info.kind() == 2) gSeen.pocketOps.push_back(op);
    else if (info.kind() == 1) gSeen.contourOps.push_back(op);
    else return Fail("the pocket's group made operation " + std::to_string(op) + " of kind " +
                     std::to_string(info.kind()));
  }
  gSeen.grouped = !gSeen.pocketOps.empty() && !gSeen.contourOps.empty();
  if (!gSeen.grouped || !OpenOpForRedo(gSeen.pocketOps.front())) return true;
  const int16_t pocket = ProcessOfKind(2), contour = ProcessOfKind(1);
  if (pocket == 0 || contour == 0) return Fail("the reopened group lacks the pocket or the contour");

  // The pocket dialog's feature tab: typed Z top and Z bottom, the link, its own base.
  SetProcessStatus(pocket, 2);
  OpenProcessDialog(pocket, 3, 0);
  CMillFeatTab* tab = FeatTabOf(kMillFeatTabWindow);
  gSeen.pocketDialog = tab != nullptr && GetWindowOfNumber(kProcessMainWindow) != nullptr;
  if (!gSeen.pocketDialog) return true;
  ChooseTypedValue(tab, kTopSource);
  ChooseTypedValue(tab, kBottomSource);
  Hit(tab, kLinkedRadio);
  EnterAndCommit(tab, kZBottomItem, kPocketBase);
  CloseWindowByNumber(kProcessMainWindow);
  if (GetWindowOfNumber(kMillFeatTabWindow)) CloseWindowByNumber(kMillFeatTabWindow);

  // The contour's feature tab: through the contour's dialog once that kind has one.
  if (GetMillDialogBuilder(1)) {
    OpenProcessDialog(contour, 3, 0);
  } else {
    SetCurrentProcess(contour);
    OpenMillFeatTab(kMillFeatTabWindow);
  }
  tab = FeatTabOf(kMillFeatTabWindow);
  gSeen.contourTab = tab != nullptr && GetCurrentProcess() == contour;
  if (!gSeen.contourTab) return true;
  ChooseTypedValue(tab, kTopSource);
  ChooseTypedValue(tab, kBottomSource);
  Hit(tab, kLinkedRadio);
  gSeen.depthEditable = TKIsItemVisible(kMillFeatTabWindow, kDepthItem) &&
                        !ZMKXGetDialogItemReadOnlyFlag(TKDialogOf(kMillFeatTabWindow), kDepthItem);
  EnterAndCommit(tab, kDepthItem, kTypedDepth);
  if (GetWindowOfNumber(kProcessMainWindow)) CloseWindowByNumber(kProcessMainWindow);
  if (GetWindowOfNumber(kMillFeatTabWindow)) CloseWindowByNumber(kMillFeatTabWindow);
  gSeen.pocket = HeightsOf(pocket);
  gSeen.contour = HeightsOf(contour);

  SaveProcessGroup();
  gSeen.saved = partsave::SaveOpenPartAndClose(gSavedPart);
  return true;
}

struct PostedOp {
  std::string kind;  // the first word after "OP n: "
  double lowestZ = INFINITY;
};

// Each operation of the interpreter's output by its number: its kind and the lowest Z its moves
// reach (the end of every traverse, feed and arc).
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
    if (!current || !(arc || l.find("STRAIGHT_FEED(") != std::string::npos ||
                      l.find("STRAIGHT_TRAVERSE(") != std::string::npos))
      continue;
    current->lowestZ = std::min(current->lowestZ, programrun::CanonArg(l, arc ? 5 : 2));
  }
  return ops;
}

class LinkedHeightsRun : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    CopyBuiltInstallation();
    fs::create_directories(root_ + "out");
    gSavedPart = root_ + "out/linked-heights.ekvx";
    gSeen = Seen{};
  }
};

TEST_F(LinkedHeightsRun, ADepthCommittedOnTheContourReachesTheLinkedPocketAndBothPostedFloors) {
  RegisterAppStep("ShowFirstStartDialog", LinkThePocketAndAContour);
  ASSERT_EQ(RunProcess({"-h", "-p", "none"}), kExitOk);
  ASSERT_TRUE(gSeen.opened) << ::testing::PrintToString(AlertTexts());
  ASSERT_TRUE(gSeen.failure.empty()) << gSeen.failure;
  ASSERT_TRUE(gSeen.contourTaken);
  ASSERT_TRUE(gSeen.grouped) << "the creation run makes the added contour's operations in the pocket's group";
  ASSERT_TRUE(gSeen.pocketDialog) << "the pocket dialog opens with its feature tab";
  ASSERT_TRUE(gSeen.contourTab) << "the feature tab opens over the contour";
  EXPECT_TRUE(gSeen.depthEditable) << "the linked contour's depth can be typed";

  const double tol = 1e-9;
  EXPECT_TRUE(gSeen.contour.linked);
  EXPECT_NEAR(gSeen.contour.linkedBottom, kLinkedBottom, tol);
  EXPECT_NEAR(gSeen.contour.depth, kTypedDepth, tol);
  EXPECT_NEAR(gSeen.contour.zBottom, kContourFloor, tol);
  // The pocket takes the contour's linked bottom and keeps its own base.
  EXPECT_TRUE(gSeen.pocket.linked);
  EXPECT_NEAR(gSeen.pocket.base, kPocketBase, tol);
  EXPECT_NEAR(gSeen.pocket.linkedBottom, kLinkedBottom, tol);
  EXPECT_NEAR(gSeen.pocket.depth, kLinkedBottom - kDemoTop, tol);
  EXPECT_NEAR(gSeen.pocket.zBottom, kPocketFloor, tol);
  ASSERT_TRUE(gSeen.saved);
  ASSERT_TRUE(fs::exists(gSavedPart));

  // A second run of the built program redoes every operation and posts the saved part.
  const std::string nc = root_ + "out/linked-heights.ngc";
  const programrun::ProgramRun run =
      programrun::RedoAndPostSavedPart(KV_PROGRAM_BINARY, gSavedPart, nc, root_ + "out/post.txt", "kv-linkedpost");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(fs::exists(nc)) << run.output;
  std::string canon;
  const int status =
      programrun::InterpretNc(KV_SCRIPTS_DIR, std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.tbl", nc, &canon);
  if (status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(status, 0) << canon;

  const std::map<int, PostedOp> ops = PostedOps(canon);
  auto expectFloor = [&](const std::vector<int16_t>& group, const char* kind, double floor) {
    for (int16_t n : group) {
      SCOPED_TRACE("operation " + std::to_string(n));
      ASSERT_EQ(ops.count(n), 1u) << canon;
      EXPECT_EQ(ops.at(n).kind, kind) << canon;
      // The post writes four decimals.
      EXPECT_NEAR(ops.at(n).lowestZ, floor, 1e-4) << canon;
    }
  };
  expectFloor(gSeen.pocketOps, "POCKET", kPocketFloor);
  expectFloor(gSeen.contourOps, "CONTOUR", kContourFloor);
  // The demo's own contours are no processes of that list: they keep their depth.
  int others = 0;
  for (const auto& [n, op] : ops) {
    if (op.kind != "CONTOUR" ||
        std::find(gSeen.contourOps.begin(), gSeen.contourOps.end(), n) != gSeen.contourOps.end())
      continue;
    ++others;
    EXPECT_NEAR(op.lowestZ, DemoPart::kContourDepth, 1e-4) << "operation " << n;
  }
  EXPECT_EQ(others, 2) << canon;
}

}  // namespace
}  // namespace apptest
