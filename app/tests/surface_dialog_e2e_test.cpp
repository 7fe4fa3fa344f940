// End to end: the surfacing dialog on a surfaced part made in a run of the whole program (an
// OpenCASCADE block with a rounded edge and a dome, all its faces the drive faces, a ball of
// diameter 10 mm, a lace process of slabs along X). The process's dialog is opened through the
// mill process dialogs' opener, the scallop radio is clicked and a scallop height typed into item
// 35 by key events and Return, then the step-over radio is clicked back (the run lays its passes
// at that step-over); the window is closed and Do It makes the operation; the part is saved. A second run of the built program posts it with the LinuxCNC post; LinuxCNC's
// interpreter reads the program, and neighbouring passes lie the step-over apart that the
// scallop gives for the ball: 2 sqrt((2r - h) h), the cusp height of two circles of radius r.
#include "app_test_support.h"

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/actions_palette.h"
#include "app/cam_palette.h"
#include "app/selection_buttons.h"
#include "app/event_loop.h"
#include "app/pending_calls.h"
#include "app/redo_all.h"
#include "app/tests/cam_palette_press.h"
#include "app/tests/part_save_copy.h"
#include "app/tests/program_run.h"
#include "app/toolkit_wiring.h"
#include "app/window_table.h"
#include "document/op_info.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "document/partio/part_document.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "machine/workpieces/wp_table.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "platform/tests/support/test_skip.h"
#include "platform/toolbox_util.h"
#include "services/run_mode.h"
#include "solids/bi/body_interface.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/part_solid.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/classes/tool_types.h"
#include "tools/part/tool_table.h"
#include "toolpaths/tests/solidsupport/surfaced_part.h"
#include "ui/processdlg/proc_dlog.h"
#include "ui/processdlg/surface_dialog.h"

namespace apptest {
namespace {

using namespace surfacedpart;

constexpr double kTopZ = 3;
constexpr double kScallopMM = 0.1;
constexpr int16_t kCAMWindow = 13;

struct Seen {
  bool reached = false, inches = false, dialog = false, saved = false, doItEnabled = false;
  double typed = NAN;  // the scallop as typed, in part units
  int32_t faces = 0;
  int32_t stepMode = -1, stepModeAfter = -1;
  double stepOverKept = NAN;
  double scallop = NAN, stepOver = NAN;
  int32_t ops = 0;
  std::string failure;
};
Seen gSeen;
std::string gSavedPart;

bool Fail(const std::string& why) {
  gSeen.failure = why;
  return true;
}

int32_t MakeSolid() {
  const CBiId part = SurfacedPartBody();
  if (uint64_t(part) == 0) return 0;
  const int32_t s = solidtest::AddPartSolid(uint64_t(part), int16_t(GetCurOpCS()), "part");
  if (s <= 0) return 0;
  for (CBiFace f = CBiBody(GetSolidBiId(s)).first_topology().first_face(); f.is(); f = f.next(), ++gSeen.faces)
    GetSolidSelectList().AddWithValue(s, f.entity(), kSolidListFace, 0, false);
  return s;
}

void Key(char c) {
  EventRecord e{};
  e.what = keyDown;
  e.message = uint8_t(c);
  DispatchEvent(&e);
}

bool EditTheSurfacing() {
  gSeen.reached = true;
  const std::string folder = std::filesystem::path(gSavedPart).parent_path().string() + "/";
  Str255 name{};
  c2pstrcpy(name, "surfaced.ekvx");
  if (!CreateNewPart(name, zmk_storeWD(folder.c_str()), false)) return Fail("no new part");
  gSeen.inches = PartUnitsInches();
  const double u = gSeen.inches ? 1 / 25.4 : 1;
  if (QVTools::CreateMarskTool(1, QVTools::ToolType(2), "", nullptr) != 0) return Fail("no ball");
  QVTools::GetTool(1)->SetTG(1);
  QVTools::GetTool(1)->SetTGPos(1);
  SetToolStatus(1, 2);
  SetMTlRad(1, kBall * u);
  SetMTlCornerRad(1, kBall * u);
  if (MakeSolid() <= 0) return Fail("no solid");
  CBox3d stock;
  stock.min = {-kHalfX * u, -kHalfY * u, -kDepth * u};
  stock.max = {kHalfX * u, kHalfY * u, kTopZ * u};
  if (!SetWPStockBox(GetCurOpCSWP(), 0, stock)) return Fail("no stock");
  ClearProcessList();
  NewProcessSlot(1);
  SetProcessStatus(1, 2);
  SetProcessTool(1, 1);
  SetProcessOpInfo(1, SurfaceInfo(kTopZ, u));

  OpenProcessDialog(1, 3, 4);
  gSeen.dialog = GetWindowOfNumber(kProcDlogWindow) != nullptr && SurfaceMainTab() != nullptr;
  if (!gSeen.dialog) return true;
  // The scallop radio, then the height typed into its item and Return.
  EventRecord click{};
  click.what = mouseDown;
  RouteItemHit(kSurfMainTabWindow, 26, click);
  WindowPtr page = GetWindowOfNumber(kSurfMainTabWindow);
  SelectWindow(page);
  SelectDialogItemText(page, 35, 0, 32767);
  char text[32];
  std::snprintf(text, sizeof text, "%.5f", kScallopMM * u);
  gSeen.typed = std::atof(text);
  for (const char* c = text; *c; ++c) Key(*c);
  Key('\r');
  const trOpInfo r = ProcessOpInfo(1);
  gSeen.stepMode = r.get(kStepoverMode);
  gSeen.scallop = r.get(OpInfoField<double>{473});
  gSeen.stepOver = r.get(kStepoverField);
  // Back on the step-over radio: the passes are laid at the constant step-over the scallop gave
  // (with the scallop radio on the slab run spaces them by the slope of the faces).
  RouteItemHit(kSurfMainTabWindow, 25, click);
  gSeen.stepOverKept = ProcessOpInfo(1).get(kStepoverField);
  gSeen.stepModeAfter = ProcessOpInfo(1).get(kStepoverMode);
  CloseWindowByNumber(kProcDlogWindow);
  // Do It: a press held and released on the CAM palette's item 1.
  ShowCAMPalette();
  gSeen.doItEnabled = TKIsItemEnabled(kCAMWindow, 1);
  PressCAMPaletteDoIt();
  for (int16_t op = 1; op <= kMaxOps; ++op)
    if (GetOpStatus(op) != 0) ++gSeen.ops;
  SaveProcessGroup();
  gSeen.saved = partsave::SaveOpenPartAndClose(gSavedPart);
  return true;
}

class SurfaceDialogRun : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    CopyBuiltInstallation();
    fs::create_directories(root_ + "out");
    gSeen = Seen{};
    // The run loads its own modeller (OpenCASCADE): none is left installed before it.
    BiFreeLibrary();
  }
  void TearDown() override {
    ClearQueuedMouseStates();
    SetMouseState(Point{0, 0}, false);
    FlushEvents(everyEvent, 0);
    AppTest::TearDown();
    BiFreeLibrary();
  }
};

TEST_F(SurfaceDialogRun, AScallopTypedIntoTheDialogLaysThePassesItsStepOverApart) {
  gSavedPart = root_ + "out/surface-scallop.ekvx";
  RegisterAppStep("ShowFirstStartDialog", EditTheSurfacing);
  ASSERT_EQ(RunProcess({"-h", "-p", "none"}), kExitOk);
  ASSERT_TRUE(gSeen.reached);
  ASSERT_TRUE(gSeen.failure.empty()) << gSeen.failure << ::testing::PrintToString(AlertTexts());
  ASSERT_TRUE(gSeen.dialog) << "the surfacing dialog opens on window 131 with its main tab";
  const double u = gSeen.inches ? 1 / 25.4 : 1;
  // The step-over a ball of radius r leaves a cusp h with.
  const double r = kBall * u, h = gSeen.typed;
  const double step = 2 * std::sqrt((2 * r - h) * h);
  EXPECT_NEAR(h, kScallopMM * u, 1e-5);
  EXPECT_EQ(gSeen.stepMode, 1) << "the scallop radio";
  EXPECT_NEAR(gSeen.scallop, h, 1e-12);
  EXPECT_NEAR(gSeen.stepOver, step, 1e-12);
  EXPECT_EQ(gSeen.stepModeAfter, 0);
  EXPECT_NEAR(gSeen.stepOverKept, step, 1e-12) << "the step-over radio keeps the step-over";
  EXPECT_TRUE(gSeen.doItEnabled);
  ASSERT_GT(gSeen.ops, 0) << "Do It made the operation" << ::testing::PrintToString(AlertTexts());
  ASSERT_TRUE(gSeen.saved);

  const std::string nc = root_ + "out/surface-scallop.ngc";
  const programrun::ProgramRun run =
      programrun::PostSavedPart(KV_PROGRAM_BINARY, gSavedPart, nc, root_ + "out/post.txt", "kv-surfdlg", false);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(fs::exists(nc)) << run.output;

  std::ofstream(root_ + "out/tools.tbl") << "T1 P1 D" << 2 * kBall * u << " Z0\n";
  std::string canon;
  const int status = programrun::InterpretNc(KV_SCRIPTS_DIR, root_ + "out/tools.tbl", nc, &canon);
  if (status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(status, 0) << canon;

  // The passes run along X: the Y of each feed that moves along X is a pass's; neighbouring
  // passes are a step-over apart.
  std::set<long> ys;
  double lastX = NAN, lastY = NAN;
  std::istringstream in(canon);
  for (std::string l; std::getline(in, l);) {
    if (l.find("STRAIGHT_FEED(") == std::string::npos) continue;
    const double x = programrun::CanonArg(l, 0), y = programrun::CanonArg(l, 1);
    if (std::fabs(y - lastY) < 1e-6 && std::fabs(x - lastX) > 1e-3) ys.insert(std::lround(y * 1e4));
    lastX = x;
    lastY = y;
  }
  ASSERT_GE(ys.size(), 3u) << canon.substr(0, 4000);
  std::map<long, int> gaps;
  for (auto a = ys.begin(), b = std::next(ys.begin()); b != ys.end(); ++a, ++b) ++gaps[*b - *a];
  long common = 0;
  int most = 0;
  for (auto [gap, n] : gaps)
    if (n > most) {
      most = n;
      common = gap;
    }
  EXPECT_NEAR(double(common) / 1e4, step, 2e-4) << ::testing::PrintToString(gaps);
  EXPECT_GE(most, int(ys.size()) / 2) << "most neighbouring passes lie one step-over apart";
}

}  // namespace
}  // namespace apptest
