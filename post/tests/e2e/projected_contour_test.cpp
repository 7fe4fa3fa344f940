// A contour process with the solid check on, around a rectangle whose long sides run across a
// block with a hemispherical boss: the part is made on OpenCASCADE and kept in the document's
// solid table, its faces picked in the solid selection, and the contour creator projects its
// operation onto them with the drop-cutter module of the program folder. The operation is posted
// headless with the shipped LinuxCNC-style post and read by LinuxCNC's interpreter
// (scripts/rs274.sh). Oracles: what the interpreter reads, judged against the ball's exact
// distance from a plane with a half sphere on it and the exact height of its tip there,
// max(0, sqrt((R + r)^2 - rho^2) - r); no model of the program's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "document/op_info_setters.h"
#include "document/op_link_queries.h"
#include "document/operations.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/part_io.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/interop_install.h"
#include "machine/interop/interop_services.h"
#include "machine/progitr/replay_services.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/steppers/mach_tree.h"
#include "platform/memory.h"
#include "post/run/posting_settings.h"
#include "post/tests/e2e/solid_part_posting.h"
#include "post/tests/run/nc_check_support.h"
#include "post/tests/run/posting_replay_fixture.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/kernel.h"
#include "solids/profiles/solid_roles.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_table.h"
#include "toolpaths/contour/contour_fields.h"
#include "toolpaths/links/interop_calc.h"
#include "toolpaths/pocket/region_offset.h"
#include "toolpaths/solidsupport/surface_services.h"
#include "toolpaths/surfacepasses/toolpath_core.h"
#include "toolpaths/tests/contour/contour_test_support.h"
#include "solids/tests/table/part_solid.h"
#include "platform/tests/support/test_skip.h"

using namespace nccheck;
using namespace Korvanex::PostEngine;

namespace {

namespace OC = OpInfoContour;

constexpr double kInch = 0.0254;  // the modeller works in metres
constexpr double kBoss = 0.5;     // the half sphere's radius, centred at the origin on the block's top
constexpr double kBall = 0.125;   // the ball end mill's radius
constexpr double kTol = 0.002;    // the operation's tolerance
constexpr double kLevel = -0.2;   // the contour's one depth level, below the block's top at 0
constexpr double kClearance = 1.0;
constexpr int kToolNumber = 1;

// How far the ball whose tip is at p lies from the part: the nearer of the block's top and the
// half sphere, from the ball's centre. A ball that reaches into the part gouges it.
double Clearance(const TPt3d& p) {
  const TPt3d c{p.x, p.y, p.z + kBall};
  const double toSphere = std::sqrt(Dot(c, c)) - kBoss;
  return std::min(c.z, toSphere) - kBall;
}

// The exact height of the ball's tip resting on the part over (x, y).
double TipHeight(double x, double y) {
  const double rho = std::hypot(x, y), R = kBoss + kBall;
  if (rho >= R) return 0;
  return std::max(0.0, std::sqrt(R * R - rho * rho) - kBall);
}

// The slope of that height, |grad h|: on the half sphere rho / sqrt(R^2 - rho^2).
double TipSlope(double x, double y) {
  const double rho = std::hypot(x, y), R = kBoss + kBall;
  if (rho >= R || TipHeight(x, y) <= 0) return 0;
  return rho / std::sqrt(R * R - rho * rho);
}

class ProjectedContourRs274 : public e2etest::SolidPartPosting {
 protected:
  void SetUp() override {
#if !defined(KV_BI_MODULE) || !defined(KV_PROGRAM_FOLDER)
    KV_SKIP_MISSING("the OpenCASCADE module or the drop-cutter module is not built");
#else
    ContourPartTest::SetUp();
    if (HasFatalFailure()) return;
    started_ = true;
    savedSources_ = GetProcGeoSourceHooks();
    savedSetters_ = GetInfoSetterHooks();
    StartMill();
    if (HasFatalFailure()) return;
    InstallContourOpCreator();
    savedRegionHooks_ = RegionEngineHooks::Get();
    InstallRegionEngineHooks();
    savedPartOffsetZ_ = GetWPPartOffsetCoord(1, 2);
    SetWPPartOffsetCoord(1, 2, kClearance);
    inches_ = PartUnitsInches();
    SetPartUnits(true);
    // The scale an inch part's opening sets between its units and the modeller's metres.
    SetModellerScale(true);

    // The part's solids on OpenCASCADE, in the document's solid table; the solid selection
    // answers for the contour creator; the drop-cutter module loaded.
    if (bi::Kernel* k = bi::CurrentKernel(); !k || std::string(k->name()) != "OpenCASCADE") {
      BiFreeLibrary();
      ASSERT_EQ(BiLoadLibrary(KV_BI_MODULE), 0);
    }
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    modeller_ = true;
    BiErrorSilent(1);
    InstallSolidTable();
    SetSolidTableHooks(SolidTableHooks{});
    if (!SolidTableLoaded()) ASSERT_TRUE(LoadSolidTable());
    GetSolidSelectList().Clear(false);
    InstallSolidRoles();
    LoadDropCutter(KV_PROGRAM_FOLDER);
    if (HasFatalFailure()) return;

    StartPosting("boss.kvp");
#endif
  }
  void TearDown() override {
    if (!started_) return;
    EndPosting();
    UnloadDropCutter();
    SetInfoSetterHooks(savedSetters_);
    SetProcGeoSourceHooks(savedSources_);
    if (modeller_) {
      GetSolidSelectList().Clear(false);
      DisposeSolidTable();
      SetSolidTableHooks(SolidTableHooks{});
      BiDatabaseClose();
    }
    ResetModellerScale();
    SetPartUnits(inches_);
    ClearOpCreators();
    RegionEngineHooks::Get() = savedRegionHooks_;
    SetWPPartOffsetCoord(1, 2, savedPartOffsetZ_);
    EndMill();
    ContourPartTest::TearDown();
  }

  // The block (-1.5, -1.5, -1)-(1.5, 1.5, 0) with the half sphere on its top, as a part solid in
  // the operation's system, all its faces picked.
  void AddPart() {
    const CBiId block = BiPrimitiveBlock(CBiPoint{-1.5 * kInch, -1.5 * kInch, -1 * kInch}, CBiPoint{1.5 * kInch, 1.5 * kInch, 0});
    const CBiId sphere = BiPrimitiveSphere(CBiPoint{0, 0, 0}, kBoss * kInch);
    ASSERT_NE(uint64_t(block), 0u);
    ASSERT_NE(uint64_t(sphere), 0u);
    const CBiId body = BiBoolean(block, sphere, kBiUnion);
    ASSERT_NE(uint64_t(body), 0u);
    const int32_t s = solidtest::AddPartSolid(uint64_t(body), int16_t(cs_), "part");
    ASSERT_GT(s, 0);
    const CBiBody b(GetSolidBiId(s));
    int faces = 0;
    for (CBiFace f = b.first_topology().first_face(); f.is(); f = f.next(), ++faces)
      GetSolidSelectList().AddWithValue(s, f.entity(), kSolidListFace, 0, false);
    ASSERT_GE(faces, 7);
    ASSERT_TRUE(HasSolidSelection());
  }

  // A ball end mill of radius kBall.
  void AddBallMill() {
    ASSERT_EQ(QVTools::CreateMarskTool(kToolNumber, QVTools::ToolType(2), "", nullptr), 0);
    QVTools::GetTool(kToolNumber)->SetTG(1);
    QVTools::GetTool(kToolNumber)->SetTGPos(kToolNumber);
    SetToolStatus(kToolNumber, 2);
    SetMTlRad(kToolNumber, kBall);
    SetMTlCornerRad(kToolNumber, kBall);
  }

  // The contour's record: one level at kLevel from a top of 0, the solid check on, the retract
  // plane above the boss.
  static trOpInfo Record() {
    trOpInfo info = ContourInfo();
    info.set(OC::kClearanceHeight, 0.8);
    info.set(OC::kRetractHeight, 0.6);
    info.set(OpInfoCommon::kZValue, kClearance);
    info.set(OC::kZTop, 0.0);
    info.set(OC::kZBottom, kLevel);
    info.set(OC::kCutDepth, -kLevel);
    info.set(OC::kDepthStep, -kLevel);
    info.set(OC::kDepthCuts, uint16_t(1));
    info.set(OC::kSeveralDepths, uint8_t(0));
    info.set(OC::kXYOffset, 0.0);
    info.set(OC::kCheckSolids, uint8_t(1));
    info.set(OpInfoCommon::kTolerance, kTol);
    // The faces are cut to the operation's own tolerance, not the part's finer default.
    info.set(OpInfoCut::kHasOwnTolerances, uint8_t(1));
    info.set(OpInfoCut::kOwnTolerance, kTol);
    info.set(OpInfoCommon::kSpindleSpeed, 1200.0);
    info.set(OpInfoCut::kEntryFeed, 10.0);
    info.set(OpInfoCut::kFeed, 10.0);
    return info;
  }

  // The rectangle selected as one closed shape cut on its outside, the process made and the
  // creation run.
  void Create(const std::vector<GeoRef>& rectangle) {
    ClearProcessList();
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().Add(rectangle[1], false);
    Handle list = nullptr;
    ASSERT_EQ(BuildSelectedShapes(&list, true, false, false, false, true, false, false, false), 1);
    std::vector<trShapeRec> recs = ShapeListRecords(list);
    DisposeHandle(list);
    ASSERT_EQ(recs.size(), 1u);
    recs[0].sideCode = 1;  // outside of the counter-clockwise chain
    Handle edited = NewShapeList(recs);
    SetCurrentShapeList(edited);
    GetGeoSelectList().Add(rectangle[1], false);
    NewProcessSlot(1);
    SetProcessStatus(1, 2);
    SetProcessTool(1, kToolNumber);
    SetProcessOpInfo(1, Record());
    CreateOpsForProcessGroup();
    SetCurrentShapeList(nullptr);
    DisposeHandle(edited);
    GetGeoSelectList().Clear(false);
  }

  std::string WriteToolTable() const {
    const std::string path = dir_ + "tools.tbl";
    std::ofstream out(path);
    out << "T" << kToolNumber << " P" << kToolNumber << " D" << 2 * kBall << " Z2\n";
    return path;
  }

  bool started_ = false, modeller_ = false, inches_ = true;
  double savedPartOffsetZ_ = 0;
  RegionEngineHooks savedRegionHooks_;
  ProcGeoSourceHooks savedSources_;
  InfoSetterHooks savedSetters_;
};

// The projected contour climbs over the boss and stays on the block's top elsewhere: every feed
// the interpreter reads keeps the ball out of the part by more than the tolerance along the
// faces' normal, no cut across the faces rides in the air, and no rapid touches the part.
TEST_F(ProjectedContourRs274, TheContourFollowsTheBossAndIsReadByTheInterpreter) {
  ASSERT_NO_FATAL_FAILURE(AddBallMill());
  ASSERT_NO_FATAL_FAILURE(AddPart());
  // Its long sides at y -0.2 and 0.35 run across the boss, one of them off its centre.
  ASSERT_NO_FATAL_FAILURE(Create(Rectangle(-1, -0.2, 1, 0.35)));
  const std::vector<int16_t> ops = ExistingOps();
  ASSERT_EQ(ops.size(), 1u);
  const std::vector<CFeature> path = OpPath(ops[0]);
  ASSERT_FALSE(path.empty());

  std::vector<std::string> lines;
  Interpreted run;
  ASSERT_NO_FATAL_FAILURE(PostAndRead(WriteToolTable(), lines, run));
  if (IsSkipped() || HasFatalFailure()) return;
  EXPECT_EQ(lines.front(), "%");
  EXPECT_EQ(lines.back(), "%");

  TPt3d at{0, 0, 0};
  bool known = false;
  int32_t feeds = 0, overBoss = 0, onTop = 0;
  // The tool's path round the rectangle outside it: its corners on the block's top.
  const std::vector<TPt3d> corners = {{-1 - kBall, -0.2 - kBall, 0}, {1 + kBall, -0.2 - kBall, 0},
                                      {1 + kBall, 0.35 + kBall, 0}, {-1 - kBall, 0.35 + kBall, 0}};
  std::vector<bool> cornerCut(corners.size(), false);
  double highest = -1e9;
  for (const std::string& l : run.lines) {
    const bool feed = l.find("STRAIGHT_FEED(") != l.npos, traverse = l.find("STRAIGHT_TRAVERSE(") != l.npos;
    EXPECT_EQ(l.find("ARC_FEED("), l.npos) << "the projected passes are lines: " << l;
    if (!feed && !traverse) continue;
    const std::vector<double> a = CallArguments(l, feed ? "STRAIGHT_FEED" : "STRAIGHT_TRAVERSE");
    ASSERT_GE(a.size(), 3u) << l;
    const TPt3d to{a[0], a[1], a[2]};
    // Points along the move no farther apart than the tolerance.
    const int steps = std::max(1, int(std::ceil(Length(to - at) / kTol)));
    if (traverse) {
      // No rapid runs into the part (the first one comes from where the machine stands).
      for (int k = 0; k <= steps && known; ++k) {
        const TPt3d p = at + (to - at) * (double(k) / steps);
        EXPECT_GE(Clearance(p), -kTol) << l << " at " << p.x << ", " << p.y << ", " << p.z;
      }
    } else {
      ++feeds;
      for (size_t c = 0; c < corners.size(); ++c)
        cornerCut[c] = cornerCut[c] || Length(to - corners[c]) < kTol;
      const bool vertical = std::hypot(to.x - at.x, to.y - at.y) < 1e-9;
      for (int k = 0; k <= steps; ++k) {
        const TPt3d p = at + (to - at) * (double(k) / steps);
        const double h = TipHeight(p.x, p.y);
        SCOPED_TRACE(testing::Message() << l << " at " << p.x << ", " << p.y << ", " << p.z);
        // No gouge, along the faces' normal and vertically within the chordal tolerance that a
        // slope s stretches to tol * sqrt(1 + s^2) in Z.
        EXPECT_GE(Clearance(p), -kTol);
        const double s = TipSlope(p.x, p.y);
        EXPECT_GE(p.z, h - kTol * std::sqrt(1 + s * s));
        // No cut in the air: a move across the faces rides on them (the plunges and lifts at
        // the pass ends are vertical and come down from the retract height).
        if (!vertical) EXPECT_LE(p.z, std::max(h, kLevel) + 2 * kTol);
        if (!vertical && h > 0.05) ++overBoss;
        if (!vertical && h == 0) ++onTop;
        if (!vertical) highest = std::max(highest, p.z);
      }
    }
    at = to;
    known = true;
  }
  EXPECT_GT(feeds, 20);
  for (size_t c = 0; c < corners.size(); ++c)
    EXPECT_TRUE(cornerCut[c]) << "no cut ends at the corner " << corners[c].x << ", " << corners[c].y;
  EXPECT_GT(overBoss, 20) << "the moves climb over the boss";
  EXPECT_GT(onTop, 20) << "and stay on the block's top beside it";
  // The pass nearer the boss's centre, 0.2 + 0.125 off it, reaches the boss's height there.
  EXPECT_NEAR(highest, TipHeight(0, -0.2 - kBall), 0.01);
}

}  // namespace
