// End to end: a contour process machined from chosen solid faces in a run of the whole program.
// A new part holds an OpenCASCADE block of 40 x 30 mm from z -10 to 0 with its four side faces
// in the process's face list (pass 0), an end mill of radius 2 mm (flat, or a bull nose of corner
// radius 1 mm with an allowance of 0.5 mm on the solids, which grows the faces' sheets before they
// are cut) and a contour process whose engine bits 5 and 0 ask for the regions from the faces'
// sections; Do It makes the operation and the part is saved. A second run of the built program
// posts it for LinuxCNC, whose interpreter reads the NC file. Oracle: the block's outline as given
// to the modeller, and the levels the process's depth cuts give (Z top less k steps, down to Z
// bottom, raised by the allowance d, which is left on the floor too): every feed at a level lies
// at radius + d from the outline, every level is cut, and each level's feeds go once round the
// outline grown by that, 2 (40 + 30) + 2 pi (r + d) long.
#include "app_test_support.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/actions_palette.h"
#include "app/cam_palette.h"
#include "app/event_loop.h"
#include "app/selection_buttons.h"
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
#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "machine/workpieces/wp_table.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/quickdraw.h"
#include "platform/tests/support/test_skip.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/run_mode.h"
#include "solids/bi/body_interface.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/part_solid.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolpaths/contour/contour_fields.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/classes/tool_types.h"
#include "tools/part/tool_table.h"

namespace apptest {
namespace {

namespace OC = OpInfoContour;

// Millimetres.
constexpr double kWidth = 40, kHeight = 30, kDepth = 10, kRadius = 2, kStep = 2.5;

struct Tool {
  const char* name;
  double corner, allowance;
};
Tool gTool{"flat end mill", 0, 0};

struct Seen {
  bool reached = false, inches = false, saved = false;
  int walls = 0, ops = 0;
  std::string failure;
};
Seen gSeen;
std::string gSavedPart;

bool Fail(const std::string& why) {
  gSeen.failure = why;
  return true;
}

trOpInfo WallContour(double u) {
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(1);
  info.set(OC::kClearanceHeight, 10 * u);
  info.set(OC::kRetractHeight, 5 * u);
  info.set(OC::kZTop, 0.0);
  info.set(OC::kZBottom, -kDepth * u);
  info.set(OC::kCutDepth, kStep * u);
  info.set(OC::kDepthStep, kStep * u);
  info.set(OC::kDepthCuts, uint16_t(std::lround(kDepth / kStep)));
  info.set(OC::kSeveralDepths, uint8_t(1));
  info.set(OC::kOneDirection, uint8_t(1));
  info.set(OC::kXYOffset, 0.0);
  info.set(OpInfoCommon::kTolerance, 0.01 * u);
  info.set(OpInfoCommon::kSpindleSpeed, 3000.0);
  info.set(OpInfoCut::kFeed, 600 * u);
  info.set(OpInfoCut::kEntryFeed, 200 * u);
  info.set(OpInfoCut::kHasOwnTolerances, uint8_t(1));
  info.set(OpInfoCut::kOwnTolerance, 0.01 * u);
  // Bits 0 and 5, counted from the high bit: the regions from the faces' sections.
  info.set(OC::kEngineFlags, uint8_t(0x80 | 0x04));
  return info;
}

bool MakeTheWallContour() {
  gSeen.reached = true;
  const std::string folder = std::filesystem::path(gSavedPart).parent_path().string() + "/";
  Str255 name{};
  c2pstrcpy(name, "walls.ekvx");
  if (!CreateNewPart(name, zmk_storeWD(folder.c_str()), false)) return Fail("no new part");
  gSeen.inches = PartUnitsInches();
  const double u = gSeen.inches ? 1 / 25.4 : 1;
  if (QVTools::CreateMarskTool(1, QVTools::ToolType(0), "", nullptr) != 0) return Fail("no end mill");
  QVTools::GetTool(1)->SetTG(1);
  QVTools::GetTool(1)->SetTGPos(1);
  SetToolStatus(1, 2);
  SetMTlRad(1, kRadius * u);
  SetMTlCornerRad(1, gTool.corner * u);
  // The modeller works in metres.
  const CBiId block = BiPrimitiveBlock({0, 0, -kDepth / 1000}, {kWidth / 1000, kHeight / 1000, 0});
  const int32_t solid = solidtest::AddPartSolid(uint64_t(block), int16_t(GetCurOpCS()), "block");
  if (solid <= 0) return Fail("no solid");
  for (CBiFace f = CBiBody(GetSolidBiId(solid)).first_topology().first_face(); f.is(); f = f.next()) {
    const CBiBBox b = f.precise_bbox();
    if (b.maxpnt.z - b.minpnt.z < 1e-9) continue;
    GetSolidSelectList().AddWithValue(solid, f.entity(), kSolidListFace, 0, false);
    ++gSeen.walls;
  }
  // The block is selected with its faces, as a face list made current selects its solids.
  SetGeoSelected(GeoRef{solid, kGeoSolid}, true, false);
  CBox3d stock;
  stock.min = {-10 * u, -10 * u, -kDepth * u};
  stock.max = {(kWidth + 10) * u, (kHeight + 10) * u, 0};
  if (!SetWPStockBox(GetCurOpCSWP(), 0, stock)) return Fail("no stock");
  ClearProcessList();
  NewProcessSlot(1);
  SetProcessStatus(1, 2);
  SetProcessTool(1, 1);
  trOpInfo info = WallContour(u);
  // The allowance left on the solids (the solids tab's).
  info.set(OpInfoField<double>{3444}, gTool.allowance * u);
  SetProcessOpInfo(1, info);
  SetCurrentProcess(1);

  // Do It: a press held and released on the CAM palette's item 1.
  ShowCAMPalette();
  PressCAMPaletteDoIt();
  for (int16_t op = 1; op <= kMaxOps; ++op)
    if (GetOpStatus(op) != 0) ++gSeen.ops;
  SaveProcessGroup();
  gSeen.saved = partsave::SaveOpenPartAndClose(gSavedPart);
  return true;
}

// Distance in XY from (x, y) to the outline of the rectangle [0, w] x [0, h], outside it
// positive.
double ToOutline(double x, double y, double w, double h) {
  const double dx = std::max({-x, 0.0, x - w}), dy = std::max({-y, 0.0, y - h});
  if (dx > 0 || dy > 0) return std::hypot(dx, dy);
  return -std::min({x, w - x, y, h - y});
}

class ContourFacesRun : public AppTest {
 protected:
  void RunAndCheck(const Tool& tool);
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

TEST_F(ContourFacesRun, TheContourFromTheBlocksSideFacesGoesRoundItsOutlineAtTheToolRadiusAtEachLevel) {
  RunAndCheck(Tool{"flat end mill", 0, 0});
}

// The sheets of the faces are grown by corner radius + allowance before they are cut at the
// corner's centre height; the flat part grows the loops by the rest.
TEST_F(ContourFacesRun, ABullNoseWithAnAllowanceGoesRoundTheOutlineAtRadiusPlusAllowance) {
  RunAndCheck(Tool{"bull nose with an allowance", 1, 0.5});
}

void ContourFacesRun::RunAndCheck(const Tool& tool) {
  gTool = tool;
  gSavedPart = root_ + "out/walls.ekvx";
  RegisterAppStep("ShowFirstStartDialog", MakeTheWallContour);
  ASSERT_EQ(RunProcess({"-h", "-p", "none"}), kExitOk);
  ASSERT_TRUE(gSeen.reached);
  ASSERT_TRUE(gSeen.failure.empty()) << gSeen.failure << ::testing::PrintToString(AlertTexts());
  ASSERT_EQ(gSeen.walls, 4);
  ASSERT_EQ(gSeen.ops, 1) << "Do It made the operation" << ::testing::PrintToString(AlertTexts());
  ASSERT_TRUE(gSeen.saved);

  const std::string nc = root_ + "out/walls.ngc";
  fs::remove(nc);
  const programrun::ProgramRun run =
      programrun::PostSavedPart(KV_PROGRAM_BINARY, gSavedPart, nc, root_ + "out/post.txt", "kv-wallcontour", false);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(fs::exists(nc)) << run.output;

  const double u = gSeen.inches ? 1 / 25.4 : 1;
  std::ofstream(root_ + "out/tools.tbl") << "T1 P1 D" << 2 * kRadius * u << " Z0\n";
  std::string canon;
  const int status = programrun::InterpretNc(KV_SCRIPTS_DIR, root_ + "out/tools.tbl", nc, &canon);
  if (status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(status, 0) << canon;

  // The levels the depth cuts give, in 1e-4 of a part unit (the post writes four decimals).
  std::set<long> levels;
  // The allowance on the solids is left on the floor too: the levels stand that much higher.
  for (int k = 1; k * kStep <= kDepth + 1e-9; ++k)
    levels.insert(std::lround((-k * kStep + gTool.allowance) * u * 1e4));
  // The feeds that stay at one Z: where each starts is the previous end. rs274 reports in the
  // program's units.
  std::map<long, double> lengthAt;
  double x = NAN, y = NAN, z = NAN;
  int checked = 0;
  std::istringstream in(canon);
  for (std::string l; std::getline(in, l);) {
    const bool line = l.find("STRAIGHT_FEED(") != std::string::npos;
    const bool arc = l.find("ARC_FEED(") != std::string::npos;
    const bool rapid = l.find("STRAIGHT_TRAVERSE(") != std::string::npos;
    if (!line && !arc && !rapid) continue;
    const double nx = programrun::CanonArg(l, 0), ny = programrun::CanonArg(l, 1);
    const double nz = programrun::CanonArg(l, arc ? 5 : 2);
    const long level = std::lround(nz * 1e4);
    if (!rapid && std::fabs(nz - z) < 1e-6 && levels.count(level)) {
      EXPECT_NEAR(ToOutline(nx / u, ny / u, kWidth, kHeight), kRadius + gTool.allowance, 0.02) << l;
      if (line) {
        // The middle of a straight feed lies on the grown outline too (no corner cut).
        EXPECT_NEAR(ToOutline((x + nx) / 2 / u, (y + ny) / 2 / u, kWidth, kHeight), kRadius + gTool.allowance, 0.02) << l;
        lengthAt[level] += std::hypot(nx - x, ny - y) / u;
      } else {
        // An arc about a corner of the block: its length from the turn it makes.
        const double cx = programrun::CanonArg(l, 2), cy = programrun::CanonArg(l, 3);
        const double a0 = std::atan2(y - cy, x - cx), a1 = std::atan2(ny - cy, nx - cx);
        double turn = std::fabs(a1 - a0);
        if (turn > M_PI) turn = 2 * M_PI - turn;
        lengthAt[level] += turn * std::hypot(x - cx, y - cy) / u;
      }
      ++checked;
    }
    x = nx;
    y = ny;
    z = nz;
  }
  EXPECT_GT(checked, 0) << canon.substr(0, 4000);
  std::set<long> cut;
  for (const auto& [level, length] : lengthAt) {
    cut.insert(level);
    EXPECT_NEAR(length, 2 * (kWidth + kHeight) + 2 * M_PI * (kRadius + gTool.allowance), 0.2) << "at " << double(level) / 1e4;
  }
  EXPECT_EQ(cut, levels) << canon.substr(0, 4000);
}

}  // namespace
}  // namespace apptest
