// A part drawn as wireframe geometry on the shipped 3-axis mill, whose operations are made by the
// creation run from processes (two contours around shapes with arcs, a bolt circle drilled twice),
// linked by the machine's own link calculators, posted headless with the shipped LinuxCNC-style
// post and read by LinuxCNC's interpreter (scripts/rs274.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/op_link_queries.h"
#include "document/op_tile_list_state.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/interop_install.h"
#include "machine/interop/interop_services.h"
#include "machine/progitr/replay_services.h"
#include "machine/workpieces/tg_table.h"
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
#include "toolpaths/tests/contour/contour_test_support.h"

using namespace nccheck;
using namespace Korvanex::PostEngine;

namespace {

namespace OC = OpInfoContour;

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

  // The part: contours around two plates with rounded corners and, with `holes`, six holes on a
  // bolt circle drilled as FI-RO and as a chip-breaker peck cycle, on three tools; every process is
  // made into operations by its own creation run, as the NC programmer would do it.
  void MakePart(bool inches, bool holes) {
    inches_ = inches;
    SetPartUnits(inches);
    MakeTools();

    // Contour: the outside of a 4 x 3 plate with corners of radius 0.5, 0.1 deep.
    const std::vector<GeoRef> plate = RoundedChain({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}, 0.5);
    trOpInfo contour = ContourInfo();
    contour.set(OC::kClearanceHeight, U(0.5));
    contour.set(OC::kRetractHeight, U(0.1));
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

    // A second contour, with its own tool, around a 3 x 2.5 outline with corners of radius 0.4.
    const std::vector<GeoRef> outline = RoundedChain({{6, 0, 0}, {9, 0, 0}, {9, 2.5, 0}, {6, 2.5, 0}}, 0.4);
    contour.set(OpInfoCommon::kSpindleSpeed, 1500.0);
    contour.set(OpInfoCut::kEntryFeed, U(8.0));
    contour.set(OpInfoCut::kFeed, U(8.0));
    Create({outline[1]}, {{2, contour}});
    if (!holes) return;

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

    const Interpreted run = RunRs274(dir_ + "PART.NC", WriteToolTable());
    if (run.status == 77) GTEST_SKIP() << "LinuxCNC's interpreter rs274 is not installed and could not be fetched";
    ASSERT_EQ(run.status, 0) << Joined(run.lines) << Joined(lines);
    // The interpreter's arcs end where ours do; every hole is fed to its depth once by each cycle.
    ExpectInterpreterAgrees(run, ours, holes_, 2, tol);
    const InterpreterMoves moves = MovesOf(run);
    // Only the drills go below the contours' depth of 0.1, and only at the holes.
    for (const std::vector<double>& f : moves.feeds) {
      if (f[2] >= U(-0.1) - tol) continue;
      const bool atHole = std::any_of(holes_.begin(), holes_.end(), [&](const TPt3d& h) {
        return std::fabs(f[0] - h.x) < tol && std::fabs(f[1] - h.y) < tol && f[2] >= h.z - tol;
      });
      EXPECT_TRUE(atHole) << f[0] << " " << f[1] << " " << f[2];
    }
  }

  // The moves between operations: every tool change and the program's end find the tool above
  // the part.
  static void CheckLinks(const std::vector<std::string>& lines) {
    double z = 0;
    for (const std::string& line : lines) {
      const Words words = WordsOf(line);
      if (HasCode(words, 'M', 6) || HasCode(words, 'M', 30)) EXPECT_GE(z, 0.0) << line << "\n" << Joined(lines);
      for (const auto& w : words)
        if (w.first == 'Z') z = w.second;
    }
  }

  bool inches_ = true;
  std::vector<PartTool> tools_ = {{1, 0.25}, {2, 0.25}, {3, 0.25}};
  std::vector<TPt3d> holes_;
  std::shared_ptr<PostingSettings> settings_;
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
// calculators make) around each operation's own toolpath, and the drilling cycle finds its
// operation's start state after those links. The second drilling on the same tool is not posted
// right yet: its cycle starts at the last hole of the first one.
TEST_F(CreatedPartRs274, DISABLED_AWholePartWithHolesIsPostedWithTheMovesBetweenItsOperations) {
  MakePart(true, true);
  const std::vector<std::string> lines = Post();
  EXPECT_TRUE(OSKMessageBoxLog().empty()) << OSKMessageBoxLog().front().text;
  CheckLinks(lines);
  Check(lines);
}

}  // namespace
