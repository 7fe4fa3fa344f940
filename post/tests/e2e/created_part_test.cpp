// A part drawn as wireframe geometry on the shipped 3-axis mill, whose operations are made by the
// creation run from processes (two contours around shapes with arcs, a pocket around an island, a
// bolt circle drilled twice), linked by the machine's own link calculators, posted headless with
// the shipped LinuxCNC-style post and read by LinuxCNC's interpreter (scripts/rs274.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/op_kinds.h"
#include "document/op_link_queries.h"
#include "document/op_tile_list_state.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/interop_install.h"
#include "machine/interop/interop_services.h"
#include "machine/progitr/replay_services.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/steppers/mach_tree.h"
#include "post/output/post_output.h"
#include "post/run/posting_settings.h"
#include "post/tests/run/nc_check_support.h"
#include "post/tests/run/posting_replay_fixture.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_table.h"
#include "toolpaths/contour/contour_fields.h"
#include "toolpaths/holes/hole_fields.h"
#include "toolpaths/holes/hole_op_loops.h"
#include "toolpaths/links/interop_calc.h"
#include "toolpaths/pocket/pocket_creation.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/pocket_lookups.h"
#include "toolpaths/pocket/region_offset.h"
#include "toolpaths/tests/contour/contour_test_support.h"

using namespace nccheck;
using namespace Korvanex::PostEngine;

namespace {

namespace OC = OpInfoContour;

// The part's clearance plane, in inches above its top.
constexpr double kClearancePlane = 1.0;
// The pocket's outline, its corner radius, its island and its depth, in inches.
const std::vector<TPt3d> kPocketCorners = {{5, 4, 0}, {9, 4, 0}, {9, 7, 0}, {5, 7, 0}};
constexpr double kPocketCornerRadius = 0.3;
const std::vector<TPt3d> kIslandCorners = {{6.5, 5, 0}, {7.5, 5, 0}, {7.5, 6, 0}, {6.5, 6, 0}};
constexpr double kPocketDepth = -0.2;

struct PartTool {
  int32_t number;
  double diameter;
};

class CreatedPartRs274 : public contourtest::ContourPartTest {
 protected:
  void SetUp() override {
    ContourPartTest::SetUp();
    savedSteps_ = GetStepperServices();
    savedInterOp_ = GetInterOpServices();
    // The shipped mill and the part's own tools in place of the contour tests' tool double.
    SetOpServiceHooks(OpServiceHooks{});
    InstallMachineTableServices();
    CMachDef mill;
    ASSERT_TRUE(mill.read_from_file((std::string(KV_MACHINES_DIR) + "/mill_3axis.mtk").c_str())) << mill.last_error();
    SetCurrentMachineDef(mill);
    QVTools::RegisterToolKinds();
    ResetToolTable();
    QVTools::ClearPartTools();
    InstallToolTableServices();
    InstallToolInfoServices();
    InstallOpLinkQueries();
    SetInterOpServices(InterOpServices{});
    InstallInterOpMachineServices();
    SetOpRepeatServices(OpRepeatServices{});
    // The part frame of the mill's work piece, current for the geometry and the operations.
    trMatrix identity;
    cs_ = NewCSFromMatrix(identity, 1, "Part");
    ASSERT_GT(cs_, 0);
    ASSERT_TRUE(SetCurCS(cs_, false));
    SetCurOpCS(uint16_t(cs_));
    ClearOpCreators();
    InstallHoleOpCreators();
    InstallContourOpCreator();
    InstallPocketOpCreator();
    savedRegionHooks_ = RegionEngineHooks::Get();
    savedPocketHooks_ = PocketEngineHooks::Get();
    InstallRegionEngineHooks();
    InstallPocketEngineHooks();
    savedPartOffsetZ_ = GetWPPartOffsetCoord(1, 2);

    posttest::StartPostingTest();
    InstallLinkCalculators();
    settings_ = std::make_shared<PostingSettings>();
    settings_->PostProcessorFile = PostFileInfo::FromPath(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post");
    settings_->OutputFiles[1] = PostFileInfo::FromPath(dir_ + "PART.NC");
  }
  void TearDown() override {
    posttest::EndPostingTest();
    SetMachineLinkBuilder(nullptr);
    ClearOpCreators();
    PocketEngineHooks::Get() = savedPocketHooks_;
    RegionEngineHooks::Get() = savedRegionHooks_;
    SetWPPartOffsetCoord(1, 2, savedPartOffsetZ_);
    SetOpRepeatServices(OpRepeatServices{});
    SetStepperServices(savedSteps_);
    SetInterOpServices(savedInterOp_);
    ResetToolTable();
    QVTools::ClearPartTools();
    SetCurrentMachineDef(CMachDef{});
    ContourPartTest::TearDown();
  }

  // Scale of a length given in inches to the part's units.
  double U(double inches) const { return inches_ ? inches : inches * 25.4; }
  TPt3d U(TPt3d p) const { return {U(p.x), U(p.y), U(p.z)}; }

  void MakeTools() {
    for (const PartTool& t : tools_) {
      ASSERT_EQ(QVTools::CreateMarskTool(t.number, QVTools::ToolType(1), "", nullptr), 0);
      QVTools::GetTool(t.number)->SetTG(1);
      QVTools::GetTool(t.number)->SetTGPos(t.number);
      SetToolStatus(t.number, 2);
      SetMTlRad(t.number, U(t.diameter) / 2.0);
    }
  }
  std::string WriteToolTable() const {
    const std::string path = dir_ + "tools.tbl";
    std::ofstream out(path);
    for (const PartTool& t : tools_) out << "T" << t.number << " P" << t.number << " D" << U(t.diameter) << " Z0\n";
    return path;
  }

  // A closed chain through the corners, with a quarter arc of radius r turning each corner
  // (r 0: sharp corners), counter-clockwise when the corners are.
  std::vector<GeoRef> RoundedChain(const std::vector<TPt3d>& corners, double r) {
    const size_t n = corners.size();
    std::vector<GeoRef> out;
    std::vector<GeoRef> ins, outs;  // the points before and after each corner
    for (size_t k = 0; k < n; ++k) {
      const TPt3d c = corners[k], prev = corners[(k + n - 1) % n], next = corners[(k + 1) % n];
      auto toward = [&](const TPt3d& to) {
        const double d = std::hypot(to.x - c.x, to.y - c.y);
        return TPt3d{c.x + (to.x - c.x) * r / d, c.y + (to.y - c.y) * r / d, c.z};
      };
      if (r > 0) {
        ins.push_back(Point(U(toward(prev))));
        outs.push_back(Point(U(toward(next))));
      } else {
        ins.push_back(Point(U(c)));
        outs.push_back(ins.back());
      }
    }
    for (size_t k = 0; k < n; ++k) {
      if (r > 0) {
        const TPt3d c = corners[k], prev = corners[(k + n - 1) % n], next = corners[(k + 1) % n];
        // The arc's centre lies inside the corner, r from both sides.
        const double ux = (prev.x - c.x) / std::hypot(prev.x - c.x, prev.y - c.y),
                     uy = (prev.y - c.y) / std::hypot(prev.x - c.x, prev.y - c.y);
        const double vx = (next.x - c.x) / std::hypot(next.x - c.x, next.y - c.y),
                     vy = (next.y - c.y) / std::hypot(next.x - c.x, next.y - c.y);
        const TPt3d centre{c.x + (ux + vx) * r, c.y + (uy + vy) * r, c.z};
        const double turn = ux * vy - uy * vx;  // negative where a counter-clockwise chain turns left
        out.push_back(Arc(ins[k], outs[k], U(centre), turn < 0 ? 1 : 0));
      }
      out.push_back(Line(outs[k], ins[(k + 1) % n]));
    }
    return out;
  }

  // The part: contours around two plates with rounded corners and, for the whole part, a pocket
  // around an island and six holes on a bolt circle drilled as FI-RO and as a chip-breaker peck
  // cycle, on three tools; every process is made into operations by its own creation run, as the
  // NC programmer would do it.
  void MakePart(bool inches, bool whole) {
    inches_ = inches;
    SetPartUnits(inches);
    // The work piece's clearance plane (its part offset Z): one inch above the part's top.
    SetWPPartOffsetCoord(1, 2, U(kClearancePlane));
    MakeTools();

    // Contour: the outside of a 4 x 3 plate with corners of radius 0.5, 0.1 deep.
    const std::vector<GeoRef> plate = RoundedChain({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}, 0.5);
    trOpInfo contour = ContourInfo();
    contour.set(OC::kClearanceHeight, U(0.5));
    contour.set(OC::kRetractHeight, U(0.1));
    // The Z reference the process window writes: the work piece's clearance plane.
    contour.set(OpInfoCommon::kZValue, U(kClearancePlane));
    contour.set(OC::kZTop, 0.0);
    contour.set(OC::kZBottom, U(-0.1));
    contour.set(OC::kCutDepth, U(0.1));
    contour.set(OC::kDepthStep, U(0.1));
    contour.set(OC::kDepthCuts, uint16_t(1));
    contour.set(OC::kSeveralDepths, uint8_t(0));
    contour.set(OC::kXYOffset, 0.0);
    contour.set(OpInfoCommon::kTolerance, U(0.0005));
    contour.set(OpInfoCommon::kSpindleSpeed, 1200.0);
    contour.set(OpInfoCut::kEntryFeed, U(10.0));
    contour.set(OpInfoCut::kFeed, U(10.0));
    Create({plate[1]}, {{1, contour}});

    if (whole) MakePocket();

    // A second contour, with its own tool, around a 3 x 2.5 outline with corners of radius 0.4.
    const std::vector<GeoRef> outline = RoundedChain({{6, 0, 0}, {9, 0, 0}, {9, 2.5, 0}, {6, 2.5, 0}}, 0.4);
    contour.set(OpInfoCommon::kSpindleSpeed, 1500.0);
    contour.set(OpInfoCut::kEntryFeed, U(8.0));
    contour.set(OpInfoCut::kFeed, U(8.0));
    Create({outline[1]}, {{2, contour}});
    if (!whole) return;

    // Holes: six on a bolt circle of radius 1 about (2, 5), 0.5 deep, R level 0.1.
    std::vector<GeoRef> points;
    holes_.clear();
    for (int k = 0; k < 6; ++k) {
      const double a = k * M_PI / 3.0;
      holes_.push_back(U(TPt3d{2 + std::cos(a), 5 + std::sin(a), -0.5}));
      points.push_back(Point(U(TPt3d{2 + std::cos(a), 5 + std::sin(a), 0})));
    }
    auto drill = [&](int32_t cycle, double feed) {
      trOpInfo info = MillInfo(0, U(0.1), U(0.1));
      info.set(OpInfoDrill::kCycle, cycle);
      info.set(OpInfoHole::kDepthBelow, U(-0.5));
      info.set(OpInfoCommon::kZValue, U(1.0));
      info.set(OpInfoDrill::kRetractPlane, int32_t(2));
      info.set(OpInfoCommon::kSpindleSpeed, 900.0);
      info.set(OpInfoDrill::kEntryFeed, U(feed));
      return info;
    };
    trOpInfo peck = drill(5, 4.0);
    peck.set(OpInfoDrill::kPeckDepth, U(0.125));
    peck.set(OpInfoDrill::kPeckRetract, U(0.02));
    Create(points, {{3, drill(0, 5.0)}, {3, peck}});
  }

  // A pocket 0.2 deep inside a 4 x 3 outline with corners of radius 0.3, around a square island,
  // cleared by offsets with the first contour's tool.
  void MakePocket() {
    const std::vector<GeoRef> outline = RoundedChain(kPocketCorners, kPocketCornerRadius);
    const std::vector<GeoRef> island = RoundedChain(kIslandCorners, 0);
    trOpInfo info = MillInfo(2, U(0.1), U(0.5));
    info.set(OpInfoCommon::kZValue, U(kClearancePlane));
    info.set(OpInfoMill::kTopZ, 0.0);
    info.set(OpInfoMill::kBottomZ, U(kPocketDepth));
    info.set(OpInfoPocket::kActualDepthStep, U(-kPocketDepth));
    info.set(OpInfoPocket::kNumCuts, uint16_t(1));
    info.set(OpInfoPocket::kOneDirection, uint8_t(1));
    info.set(OpInfoPocket::kStepOver, U(0.1));
    info.set(OpInfoPocket::kOffsetRegions, uint8_t(1));
    info.set(OpInfoCut::kPocketType, int32_t(1));
    info.set(OpInfoCut::kAdvancedOffsetTrim, uint8_t(1));
    for (auto field : {OpInfoPocket::kPocketMethod, OpInfoPocket::kBossMethod, OpInfoPocket::kFillMethod,
                       OpInfoPocket::kVoidMethod})
      info.set(field, int32_t(0));
    info.set(OpInfoCommon::kTolerance, U(0.0005));
    info.set(OpInfoCommon::kSpindleSpeed, 1200.0);
    info.set(OpInfoCut::kEntryFeed, U(6.0));
    info.set(OpInfoCut::kFeed, U(10.0));
    Create({outline[1], island[0]}, {{1, info}});
  }

  // Selects the geometry, fills the process list and runs the creation: the processes' operations
  // follow the ones made before.
  void Create(const std::vector<GeoRef>& selection, const std::vector<std::pair<int16_t, trOpInfo>>& processes) {
    ClearProcessList();
    DeselectAllTiles();
    GetGeoSelectList().Clear(false);
    for (const GeoRef& g : selection) Select(g);
    int16_t n = 0;
    for (const auto& [tool, info] : processes) MakeProcess(++n, info, tool);
    const size_t before = ExistingOps().size();
    CreateOpsForProcessGroup();
    const std::vector<int16_t> ops = ExistingOps();
    ASSERT_EQ(ops.size(), before + processes.size());
    for (int16_t op : ops) {
      EXPECT_EQ(GetOpStatus(op), 2) << "operation " << op;
      EXPECT_FALSE(OpPath(op).empty()) << "operation " << op;
    }
  }

  std::vector<std::string> Post() {
    qvi_SetSilent(0);  // alerts are logged for the test to read
    return posttest::PostHeadless(settings_);
  }

  // The posted program and the interpreter's reading of it.
  void Check(const std::vector<std::string>& lines) {
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "%");
    EXPECT_EQ(lines.back(), "%");
    EXPECT_EQ(lines[1].rfind(inches_ ? "G20" : "G21", 0), 0u) << lines[1];
    // Three tools, each changed to once.
    for (const PartTool& t : tools_) {
      if (holes_.empty() && t.number == 3) continue;
      const std::string change = "T" + std::to_string(t.number) + " M6";
      EXPECT_EQ(std::count(lines.begin(), lines.end(), change), 1) << change << "\n" << Joined(lines);
    }
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("G41") != l.npos || l.find("G42") != l.npos; }), 0);
    // Our own reading: sound arcs, the plate's four corners among them, and one block per hole in
    // each cycle.
    const double tol = inches_ ? 2e-4 : 2e-3;
    const ProgramReading ours = ReadProgram(lines, tol);
    EXPECT_GE(ours.arcEnds.size(), 4u);
    std::vector<std::pair<int, int>> cycles;
    if (!holes_.empty()) cycles = {{81, 6}, {73, 6}};
    EXPECT_EQ(ours.cycles, cycles) << Joined(lines);
    // Each cycle drills the holes of its own operation, in its toolpath's order.
    const std::vector<int16_t> drills = DrillingOps();
    ASSERT_EQ(ours.cycleHoles.size(), drills.size());
    for (size_t k = 0; k < drills.size(); ++k) {
      std::vector<TPt3d> own;
      for (const CFeature& f : OpPath(drills[k]))
        if (f.type == kFeatPoint) own.push_back(f.start());
      ASSERT_EQ(ours.cycleHoles[k].size(), own.size()) << "operation " << drills[k] << "\n" << Joined(lines);
      for (size_t h = 0; h < own.size(); ++h) {
        EXPECT_NEAR(ours.cycleHoles[k][h].first, own[h].x, tol) << "operation " << drills[k] << " hole " << h;
        EXPECT_NEAR(ours.cycleHoles[k][h].second, own[h].y, tol) << "operation " << drills[k] << " hole " << h;
      }
    }

    const Interpreted run = RunRs274(dir_ + "PART.NC", WriteToolTable());
    if (run.status == 77) GTEST_SKIP() << "LinuxCNC's interpreter rs274 is not installed and could not be fetched";
    ASSERT_EQ(run.status, 0) << Joined(run.lines) << Joined(lines);
    // The interpreter's arcs end where ours do; every hole is fed to its depth once by each cycle.
    ExpectInterpreterAgrees(run, ours, holes_, 2, tol);
    // Below the contours' depth of 0.1 the drills cut only at the holes and the pocket only
    // inside its outline and off its island, the tool's radius away from both.
    int pocketCuts = 0;
    ForEachInterpreterFeed(run, [&](const TPt3d& from, const TPt3d& to, const TPt3d* centre, double turns) {
      if (to.z >= U(-0.1) - tol) return;
      const bool atHole = std::any_of(holes_.begin(), holes_.end(), [&](const TPt3d& h) {
        return std::fabs(to.x - h.x) < tol && std::fabs(to.y - h.y) < tol && to.z >= h.z - tol;
      });
      if (atHole) return;
      EXPECT_FALSE(holes_.empty()) << to.x << " " << to.y << " " << to.z;
      EXPECT_GE(to.z, U(kPocketDepth) - tol) << to.x << " " << to.y << " " << to.z;
      ++pocketCuts;
      const double r = U(tools_[0].diameter) / 2.0;
      for (int k = 0; k <= 16; ++k) {
        const TPt3d q = PointAlong(from, to, centre, turns, k / 16.0);
        EXPECT_LE(RoundedBoxDistance(q, kPocketCorners, kPocketCornerRadius), -r + tol)
            << "pocket cut to " << to.x << " " << to.y << " leaves the outline at " << q.x << " " << q.y;
        EXPECT_GE(RoundedBoxDistance(q, kIslandCorners, 0), r - tol)
            << "pocket cut to " << to.x << " " << to.y << " enters the island at " << q.x << " " << q.y;
      }
    });
    if (!holes_.empty()) EXPECT_GT(pocketCuts, 0);
  }

  // Every feed the interpreter reports, from where the tool stood: its end, and for an arc its
  // centre and its signed turns (counter-clockwise positive).
  template <class Visit>
  static void ForEachInterpreterFeed(const Interpreted& run, Visit visit) {
    TPt3d at{0, 0, 0};
    for (const std::string& l : run.lines) {
      if (l.find("STRAIGHT_TRAVERSE(") != l.npos || l.find("STRAIGHT_FEED(") != l.npos) {
        const bool feed = l.find("STRAIGHT_FEED(") != l.npos;
        const std::vector<double> a = CallArguments(l, feed ? "STRAIGHT_FEED" : "STRAIGHT_TRAVERSE");
        if (a.size() < 3) continue;
        const TPt3d to{a[0], a[1], a[2]};
        if (feed) visit(at, to, nullptr, 0.0);
        at = to;
      } else if (l.find("ARC_FEED(") != l.npos) {
        const std::vector<double> a = CallArguments(l, "ARC_FEED");
        if (a.size() < 6) continue;
        const TPt3d to{a[0], a[1], a[5]}, centre{a[2], a[3], a[5]};
        visit(at, to, &centre, a[4]);
        at = to;
      }
    }
  }
  // The point at fraction t of a line, or of an arc in the XY plane about centre.
  static TPt3d PointAlong(const TPt3d& from, const TPt3d& to, const TPt3d* centre, double turns, double t) {
    if (!centre) return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t};
    const double r = std::hypot(from.x - centre->x, from.y - centre->y);
    const double a0 = std::atan2(from.y - centre->y, from.x - centre->x);
    double sweep = std::atan2(to.y - centre->y, to.x - centre->x) - a0;
    if (turns > 0 && sweep <= 0) sweep += 2 * M_PI;
    if (turns < 0 && sweep >= 0) sweep -= 2 * M_PI;
    const double a = a0 + sweep * t;
    return {centre->x + r * std::cos(a), centre->y + r * std::sin(a), from.z + (to.z - from.z) * t};
  }
  // Signed distance in XY from a box with corners rounded by radius (inches, taken to the
  // part's units): negative inside.
  double RoundedBoxDistance(const TPt3d& p, const std::vector<TPt3d>& corners, double radius) const {
    const double x0 = U(corners[0].x), y0 = U(corners[0].y), x1 = U(corners[2].x), y1 = U(corners[2].y);
    const double rr = U(radius);
    const double qx = std::fabs(p.x - (x0 + x1) / 2) - ((x1 - x0) / 2 - rr);
    const double qy = std::fabs(p.y - (y0 + y1) / 2) - ((y1 - y0) / 2 - rr);
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - rr;
  }

  // The drilling operations, in order.
  std::vector<int16_t> DrillingOps() const {
    std::vector<int16_t> out;
    for (int16_t op : ExistingOps())
      if (IsOpStdMillDrill(op)) out.push_back(op);
    return out;
  }

  // The moves between operations: every later tool change and the program's end find the tool at
  // the part's clearance plane, and every traverse after the first cut crosses at it (a canned
  // cycle's hole blocks stay at their own initial level). No rapid moves across while it comes
  // down below the clearance plane, the first one of the program included: it arrives above its
  // point at the plane and then comes straight down.
  void CheckLinks(const std::vector<std::string>& lines) const {
    const double plane = U(kClearancePlane) - (inches_ ? 2e-4 : 2e-3);
    double x = 0, y = 0, z = 0;
    bool zKnown = false;  // the program knows no height before its first Z word
    int motion = -1;
    bool cut = false;
    for (const std::string& line : lines) {
      const Words words = WordsOf(line);
      // (Before the first tool change the program knows no position.)
      if ((HasCode(words, 'M', 6) && cut) || HasCode(words, 'M', 30)) EXPECT_GE(z, plane) << line << "\n" << Joined(lines);
      for (int g : {0, 1, 2, 3, 73, 81, 82, 83})
        if (HasCode(words, 'G', g)) motion = g;
      if (HasCode(words, 'G', 80)) motion = -1;
      double nx = x, ny = y, nz = z;
      bool hasZ = false;
      for (const auto& w : words) {
        if (w.first == 'X') nx = w.second;
        if (w.first == 'Y') ny = w.second;
        if (w.first == 'Z' && motion < 73) nz = w.second, hasZ = true;
      }
      const bool across = nx != x || ny != y;
      if (motion == 0 && across && cut) {
        EXPECT_GE(z, plane) << line << "\n" << Joined(lines);
        EXPECT_GE(nz, plane) << line << "\n" << Joined(lines);
      }
      if (motion == 0 && across && nz < plane && (!zKnown || nz < z))
        ADD_FAILURE() << "a rapid moves across while it comes down below the clearance plane: " << line << "\n"
                      << Joined(lines);
      if (motion != 0 && motion != -1) cut = true;
      zKnown = zKnown || hasZ;
      x = nx, y = ny, z = nz;
    }
  }

  bool inches_ = true;
  std::vector<PartTool> tools_ = {{1, 0.25}, {2, 0.25}, {3, 0.25}};
  std::vector<TPt3d> holes_;
  std::shared_ptr<PostingSettings> settings_;
  double savedPartOffsetZ_ = 0;
  RegionEngineHooks savedRegionHooks_;
  PocketEngineHooks savedPocketHooks_;
  StepperServices savedSteps_;
  InterOpServices savedInterOp_;
};

TEST_F(CreatedPartRs274, ContoursMadeByTheCreationRunAreReadByTheInterpreter) {
  MakePart(true, false);
  const std::vector<std::string> lines = Post();
  EXPECT_TRUE(OSKMessageBoxLog().empty()) << OSKMessageBoxLog().front().text;
  CheckLinks(lines);
  Check(lines);
}

TEST_F(CreatedPartRs274, TheSameContoursInMillimetresPostG21AndReadTheSame) {
  MakePart(false, false);
  const std::vector<std::string> lines = Post();
  EXPECT_TRUE(OSKMessageBoxLog().empty()) << OSKMessageBoxLog().front().text;
  CheckLinks(lines);
  Check(lines);
}

// The whole part, holes included, through the machine's own link calculators: the shipped post
// writes the moves between operations (the retract, the traverse and the approach the link
// calculators make) around each operation's own toolpath, and each drilling cycle finds its
// operation's start state after those links, the second one on the same tool included.
TEST_F(CreatedPartRs274, AWholePartWithHolesIsPostedWithTheMovesBetweenItsOperations) {
  MakePart(true, true);
  const std::vector<std::string> lines = Post();
  EXPECT_TRUE(OSKMessageBoxLog().empty()) << OSKMessageBoxLog().front().text;
  CheckLinks(lines);
  Check(lines);
}

TEST_F(CreatedPartRs274, TheWholePartInMillimetresPostsG21AndReadsTheSame) {
  MakePart(false, true);
  const std::vector<std::string> lines = Post();
  EXPECT_TRUE(OSKMessageBoxLog().empty()) << OSKMessageBoxLog().front().text;
  CheckLinks(lines);
  Check(lines);
}

}  // namespace
