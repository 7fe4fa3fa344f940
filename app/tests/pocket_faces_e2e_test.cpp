// End to end: a pocket machined from chosen solid faces in a run of the whole program. A new
// part holds an OpenCASCADE block of 40 x 30 mm from z -10 to 0 with a cavity of 20 x 10 mm from
// (10, 10) down to z -6; the cavity's four walls are in the process's face list (pass 0), with a
// flat end mill of radius 2 mm and a pocket process whose option bits 5 and 0 ask for the part
// regions from the chosen faces (the faces' profile paths). Do It makes the operation and the
// part is saved; a second run of the built program posts it for LinuxCNC, whose interpreter reads
// the NC file. Oracle: the cavity as given to the modeller: every feed below the top lies inside
// the cavity at least the tool radius from its walls, the levels are the process's depth cuts
// (-2, -4 and the floor at -6), and at each of them the passes come within a step-over of the
// walls less the radius on every side.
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
#include "toolpaths/pocket/pocket_fields.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/classes/tool_types.h"
#include "tools/part/tool_table.h"

namespace apptest {
namespace {

// Millimetres.
constexpr double kWidth = 40, kHeight = 30, kDepth = 10, kRadius = 2, kStepMm = 1.6;
constexpr double kCavityX0 = 10, kCavityX1 = 30, kCavityY0 = 10, kCavityY1 = 20, kFloor = -6;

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

trOpInfo FacePocket(double u) {
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(2);
  // The retract and clearance heights.
  info.set(OpInfoCommon::kClearance0, 5 * u);
  info.set(OpInfoCommon::kClearance1, 10 * u);
  info.set(OpInfoCut::kPocketType, int32_t(1));
  info.set(OpInfoMill::kTopZ, 0.0);
  info.set(OpInfoMill::kBottomZ, kFloor * u);
  info.set(OpInfoPocket::kActualDepthStep, 2 * u);
  info.set(OpInfoField<double>{3185}, 2 * u);
  info.set(OpInfoPocket::kNumCuts, uint16_t(3));
  // A share of the tool's diameter (kStepMm).
  info.set(OpInfoPocket::kStepOver, kStepMm / (2 * kRadius));
  info.set(OpInfoCommon::kTolerance, 0.01 * u);
  info.set(OpInfoCommon::kSpindleSpeed, 3000.0);
  info.set(OpInfoCut::kFeed, 600 * u);
  info.set(OpInfoCut::kEntryFeed, 200 * u);
  info.set(OpInfoCut::kHasOwnTolerances, uint8_t(1));
  info.set(OpInfoCut::kOwnTolerance, 0.01 * u);
  // Option bits 0 and 5, counted from the high bit: the part regions from the chosen faces.
  info.set(OpInfoMill::ModBitsField(info), uint8_t(0x80 | 0x04));
  return info;
}

bool MakeTheFacePocket() {
  gSeen.reached = true;
  const std::string folder = std::filesystem::path(gSavedPart).parent_path().string() + "/";
  Str255 name{};
  c2pstrcpy(name, "cavity.ekvx");
  if (!CreateNewPart(name, zmk_storeWD(folder.c_str()), false)) return Fail("no new part");
  gSeen.inches = PartUnitsInches();
  const double u = gSeen.inches ? 1 / 25.4 : 1;
  if (QVTools::CreateMarskTool(1, QVTools::ToolType(0), "", nullptr) != 0) return Fail("no end mill");
  QVTools::GetTool(1)->SetTG(1);
  QVTools::GetTool(1)->SetTGPos(1);
  SetToolStatus(1, 2);
  SetMTlRad(1, kRadius * u);
  SetMTlCornerRad(1, 0);
  // The modeller works in metres.
  const CBiId block = BiPrimitiveBlock({0, 0, -kDepth / 1000}, {kWidth / 1000, kHeight / 1000, 0});
  const CBiId cut = BiPrimitiveBlock({kCavityX0 / 1000, kCavityY0 / 1000, kFloor / 1000},
                                     {kCavityX1 / 1000, kCavityY1 / 1000, 0.005});
  const CBiId pocketed = BiBoolean(block, cut, 3);
  if (!pocketed) return Fail("no cavity");
  const int32_t solid = solidtest::AddPartSolid(uint64_t(pocketed), int16_t(GetCurOpCS()), "cavity");
  if (solid <= 0) return Fail("no solid");
  for (CBiFace f = CBiBody(GetSolidBiId(solid)).first_topology().first_face(); f.is(); f = f.next()) {
    const CBiBBox b = f.precise_bbox();
    if (b.maxpnt.z - b.minpnt.z < 1e-9) continue;
    if (b.minpnt.x < 0.005 || b.maxpnt.x > 0.035 || b.minpnt.y < 0.005 || b.maxpnt.y > 0.025) continue;
    GetSolidSelectList().AddWithValue(solid, f.entity(), kSolidListFace, 0, false);
    ++gSeen.walls;
  }
  SetGeoSelected(GeoRef{solid, kGeoSolid}, true, false);
  CBox3d stock;
  stock.min = {0, 0, -kDepth * u};
  stock.max = {kWidth * u, kHeight * u, 0};
  if (!SetWPStockBox(GetCurOpCSWP(), 0, stock)) return Fail("no stock");
  ClearProcessList();
  NewProcessSlot(1);
  SetProcessStatus(1, 2);
  SetProcessTool(1, 1);
  SetProcessOpInfo(1, FacePocket(u));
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

class PocketFacesRun : public AppTest {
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

TEST_F(PocketFacesRun, ThePocketFromTheCavitysWallsStaysTheToolRadiusInsideThemAndReachesThem) {
  gSavedPart = root_ + "out/cavity.ekvx";
  RegisterAppStep("ShowFirstStartDialog", MakeTheFacePocket);
  ASSERT_EQ(RunProcess({"-h", "-p", "none"}), kExitOk);
  ASSERT_TRUE(gSeen.reached);
  ASSERT_TRUE(gSeen.failure.empty()) << gSeen.failure << ::testing::PrintToString(AlertTexts());
  ASSERT_EQ(gSeen.walls, 4);
  ASSERT_GE(gSeen.ops, 1) << "Do It made the operation" << ::testing::PrintToString(AlertTexts());
  ASSERT_TRUE(gSeen.saved);

  const std::string nc = root_ + "out/cavity.ngc";
  fs::remove(nc);
  const programrun::ProgramRun run =
      programrun::PostSavedPart(KV_PROGRAM_BINARY, gSavedPart, nc, root_ + "out/post.txt", "kv-facepocket", false);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(fs::exists(nc)) << run.output;

  const double u = gSeen.inches ? 1 / 25.4 : 1;
  std::ofstream(root_ + "out/tools.tbl") << "T1 P1 D" << 2 * kRadius * u << " Z0\n";
  std::string canon;
  const int status = programrun::InterpretNc(KV_SCRIPTS_DIR, root_ + "out/tools.tbl", nc, &canon);
  if (status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(status, 0) << canon;

  // Every feed below the top: inside the cavity by the radius at least; per level, how far the
  // passes reach.
  const double tol = 0.02;
  struct Reach {
    double lowX = 1e9, highX = -1e9, lowY = 1e9, highY = -1e9;
  };
  std::map<long, Reach> reach;
  std::istringstream in(canon);
  for (std::string l; std::getline(in, l);) {
    const bool line = l.find("STRAIGHT_FEED(") != std::string::npos;
    const bool arc = l.find("ARC_FEED(") != std::string::npos;
    if (!line && !arc) continue;
    const double x = programrun::CanonArg(l, 0) / u, y = programrun::CanonArg(l, 1) / u;
    const double z = programrun::CanonArg(l, arc ? 5 : 2) / u;
    if (z > -1e-3) continue;
    EXPECT_GE(z, kFloor - tol) << l;
    EXPECT_GE(x, kCavityX0 + kRadius - tol) << l;
    EXPECT_LE(x, kCavityX1 - kRadius + tol) << l;
    EXPECT_GE(y, kCavityY0 + kRadius - tol) << l;
    EXPECT_LE(y, kCavityY1 - kRadius + tol) << l;
    Reach& r = reach[std::lround(z * 100)];
    r.lowX = std::min(r.lowX, x), r.highX = std::max(r.highX, x);
    r.lowY = std::min(r.lowY, y), r.highY = std::max(r.highY, y);
  }
  std::set<long> levels;
  for (const auto& [level, r] : reach) {
    levels.insert(level);
    // The fill's passes end within a step-over of the inset walls (its last pass on a side may
    // stand short of the wall by less than a step), never beyond them (checked above).
    const double reachable = kStepMm + tol;
    EXPECT_LE(r.lowX - (kCavityX0 + kRadius), reachable) << "at " << level / 100.0;
    EXPECT_LE((kCavityX1 - kRadius) - r.highX, reachable) << "at " << level / 100.0;
    EXPECT_LE(r.lowY - (kCavityY0 + kRadius), reachable) << "at " << level / 100.0;
    EXPECT_LE((kCavityY1 - kRadius) - r.highY, reachable) << "at " << level / 100.0;
  }
  EXPECT_EQ(levels, (std::set<long>{-600, -400, -200})) << canon.substr(0, 8000);
}

}  // namespace
}  // namespace apptest
