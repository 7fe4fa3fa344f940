// A part drawn as wireframe geometry on the shipped 3-axis mill, whose operations are made by the
// creation run from processes (two contours around shapes with arcs, a pocket around an island
// entered by a helix, a bolt circle drilled twice with a twist drill, flood coolant), linked by
// the machine's own link calculators, posted headless with the shipped LinuxCNC-style post and
// read by LinuxCNC's interpreter (scripts/rs274.sh). What the interpreter reads is judged with
// Boost.Geometry: the contours run outside their outlines at the tool's radius, the pocket comes
// down by its helix and clears its whole floor without touching its walls or its island, the
// holes are drilled with the drill, no traverse crosses while it rises, and the same part drawn
// in millimetres posts the inch program's blocks.
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "document/op_kinds.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/op_link_queries.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/part_io.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/interop_install.h"
#include "machine/interop/interop_services.h"
#include "machine/progitr/flow_itr.h"
#include "machine/progitr/replay_services.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "platform/memory.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/steppers/mach_tree.h"
#include "post/tests/e2e/solid_part_posting.h"
#include "post/output/post_output.h"
#include "post/run/posting_settings.h"
#include "post/tests/e2e/shipped_language.h"
#include "post/tests/run/nc_check_support.h"
#include "post/tests/run/posting_replay_fixture.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/hole_tools.h"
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
#include "samples/demo_part/demo_part.h"
#include "platform/tests/support/test_skip.h"

using namespace nccheck;
using namespace Korvanex::PostEngine;

namespace {

namespace OC = OpInfoContour;
namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using BPt = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPt, false>;  // counter-clockwise outer ring
using BSegment = bg::model::segment<BPt>;
using SegmentIndex = bgi::rtree<BSegment, bgi::quadratic<16>>;

using namespace DemoPart;

class CreatedPartRs274 : public e2etest::SolidPartPosting {
 protected:
  void SetUp() override {
    ContourPartTest::SetUp();
    StartMill();
    if (HasFatalFailure()) return;
    StartCreators();
    savedPartOffsetZ_ = GetWPPartOffsetCoord(1, 2);

    StartPosting(kPartFileName);
  }
  void TearDown() override {
    EndPosting();
    EndCreators();
    SetWPPartOffsetCoord(1, 2, savedPartOffsetZ_);
    EndMill();
    ContourPartTest::TearDown();
  }

  // Scale of a length given in inches to the part's units.
  double U(double inches) const { return inches_ ? inches : inches * 25.4; }
  TPt3d U(TPt3d p) const { return {U(p.x), U(p.y), U(p.z)}; }
  const std::vector<Tool>& tools() const { return Tools(); }
  // The number of the part's drill (the tool table's kind 6).
  static int DrillNumber() {
    for (const Tool& t : Tools())
      if (t.type == 6) return t.number;
    return -1;
  }

  // Each tool's length in the controller's table: a length of its own, so that the interpreter's
  // offset after each change names the tool it was taken from. The standalone interpreter's table
  // is in its machine units, inches; it reports the offset in the program's units.
  static double ToolLengthInches(int number) { return 2.0 + 0.25 * number; }
  double ToolLength(int number) const { return U(ToolLengthInches(number)); }
  std::string WriteToolTable() const {
    const std::string path = dir_ + "tools.tbl";
    std::ofstream out(path);
    for (const Tool& t : tools())
      out << "T" << t.number << " P" << t.number << " D" << t.diameter << " Z" << ToolLengthInches(t.number) << "\n";
    return path;
  }

  // The demo part, made by the creation run from its processes as the NC programmer would.
  void MakePart(bool inches, bool whole, bool zigZag = false, bool stayDown = false) {
    inches_ = inches;
    zigZag_ = zigZag;
    SetPartUnits(inches);
    Builder builder(wg_, inches);
    builder.SetZigZagPocket(zigZag, stayDown);
    ASSERT_TRUE(builder.Build(whole)) << builder.Error();
    holes_ = builder.Holes();
    for (int16_t op : ExistingOps()) EXPECT_FALSE(OpPath(op).empty()) << "operation " << op;
    // The holes' tool is a twist drill with its point, the others end mills.
    for (const Tool& t : tools()) {
      const QVTools::QV_MarskTool* tool = QVTools::GetTool(t.number);
      ASSERT_NE(tool, nullptr) << "tool " << t.number;
      EXPECT_EQ(tool->GetType(), t.number == DrillNumber() ? 6 : 1) << "tool " << t.number;
      const auto* drill = dynamic_cast<const QVTools::QV_Drill*>(tool);
      EXPECT_EQ(drill != nullptr, t.number == DrillNumber()) << "tool " << t.number;
      if (drill) {
        EXPECT_DOUBLE_EQ(drill->GetTipAngle(), 118.0);
      }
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
    // The program's name (the NC file's) and the part's file name as comments, then the safe
    // start block with the part's units.
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[1], "(PROGRAM PART)");
    EXPECT_EQ(lines[2], "(PART BRACKET.KVP)");
    EXPECT_EQ(lines[3], std::string("G17 ") + (inches_ ? "G20" : "G21") + " G40 G49 G80 G90 G94 G98");
    // Before each operation its comment: its number, its process kind and its tool. Nothing turns
    // before the first tool change, so no M5 stands before it.
    const std::vector<std::string> comments = OperationComments();
    std::vector<std::string> written;
    for (const std::string& l : lines)
      if (l.rfind("(OP ", 0) == 0) written.push_back(l);
    EXPECT_EQ(written, comments) << Joined(lines);
    const auto firstChange = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return HasCode(WordsOf(l), 'M', 6); });
    EXPECT_EQ(std::count_if(lines.begin(), firstChange, [](const std::string& l) { return HasCode(WordsOf(l), 'M', 5); }), 0)
        << Joined(lines);
    // Three tools, each changed to once, its length offset taken right after the change.
    for (const Tool& t : tools()) {
      if (holes_.empty() && t.number == 3) continue;
      const std::string change = "T" + std::to_string(t.number) + " M6";
      const auto at = std::find(lines.begin(), lines.end(), change);
      ASSERT_NE(at, lines.end()) << change << "\n" << Joined(lines);
      EXPECT_EQ(std::count(lines.begin(), lines.end(), change), 1) << change << "\n" << Joined(lines);
      ASSERT_NE(at + 1, lines.end());
      EXPECT_EQ(*(at + 1), "G43 H" + std::to_string(t.number)) << Joined(lines);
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
    // The peck cycle pecks half the drill's diameter: Q.125 in inches, Q3.175 in millimetres.
    for (const std::string& line : lines) {
      const Words words = WordsOf(line);
      if (!HasCode(words, 'G', 73)) continue;
      const auto q = std::find_if(words.begin(), words.end(), [](const auto& w) { return w.first == 'Q'; });
      ASSERT_NE(q, words.end()) << line;
      EXPECT_NEAR(q->second, U(kPeckOfDiameter * tools()[2].diameter), 1e-9) << line;
    }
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
    if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
    ASSERT_EQ(run.status, 0) << Joined(run.lines) << Joined(lines);
    // The interpreter reads one comment per operation, with the operation's text whole: no
    // parenthesis inside cuts it short.
    {
      std::vector<std::string> read;
      for (const std::string& l : run.lines) {
        const size_t at = l.find("COMMENT(\"OP ");
        if (at != l.npos) read.push_back("(" + l.substr(at + 9, l.rfind('"') - at - 9) + ")");
      }
      EXPECT_EQ(read, comments) << Joined(run.lines);
    }
    // The interpreter takes the new tool's length from its table after each change, before any
    // move: no cut runs without the length offset of the tool in the spindle.
    {
      int changes = 0, tool = 0;
      bool offsetPending = false;
      for (const std::string& l : run.lines) {
        if (l.find("CHANGE_TOOL(") != l.npos) {
          const std::vector<double> a = CallArguments(l, "CHANGE_TOOL");
          ASSERT_FALSE(a.empty()) << l;
          tool = static_cast<int>(a[0]);
          ++changes;
          offsetPending = true;
        } else if (l.find("USE_TOOL_LENGTH_OFFSET(") != l.npos && offsetPending) {
          // Its first argument is the offset's X Y Z, blank-separated.
          std::istringstream offset(l.substr(l.find("USE_TOOL_LENGTH_OFFSET(") + 23));
          double x = -1, y = -1, z = -1;
          ASSERT_TRUE(offset >> x >> y >> z) << l;
          EXPECT_EQ(x, 0.0) << l;
          EXPECT_EQ(y, 0.0) << l;
          EXPECT_NEAR(z, ToolLength(tool), 1e-4) << l;
          offsetPending = false;
        } else if (l.find("STRAIGHT_") != l.npos || l.find("ARC_FEED(") != l.npos) {
          EXPECT_FALSE(offsetPending) << "a move after the change to tool " << tool << " without its length offset: " << l;
        }
      }
      EXPECT_EQ(changes, holes_.empty() ? 2 : 3) << Joined(run.lines);
    }
    // Where the interpreter moves the tool, from its own moves: no traverse moves across while it
    // rises (the rise comes first, alone). A new length offset moves the height the program sees.
    {
      TPt3d at{0, 0, 0};
      double offset = 0;
      int rises = 0;
      for (const std::string& l : run.lines) {
        if (l.find("USE_TOOL_LENGTH_OFFSET(") != l.npos) {
          std::istringstream words(l.substr(l.find("USE_TOOL_LENGTH_OFFSET(") + 23));
          double ox = 0, oy = 0, oz = 0;
          ASSERT_TRUE(words >> ox >> oy >> oz) << l;
          at.z -= oz - offset;
          offset = oz;
        }
        const bool traverse = l.find("STRAIGHT_TRAVERSE(") != l.npos, feed = l.find("STRAIGHT_FEED(") != l.npos;
        if (!traverse && !feed && l.find("ARC_FEED(") == l.npos) continue;
        const std::vector<double> a = CallArguments(l, traverse ? "STRAIGHT_TRAVERSE" : feed ? "STRAIGHT_FEED" : "ARC_FEED");
        ASSERT_GE(a.size(), 6u) << l;
        const TPt3d to = traverse || feed ? TPt3d{a[0], a[1], a[2]} : TPt3d{a[0], a[1], a[5]};
        if (traverse && to.z > at.z + tol) {
          ++rises;
          EXPECT_NEAR(to.x, at.x, tol) << "a traverse moves across while it rises: " << l << "\n" << Joined(run.lines);
          EXPECT_NEAR(to.y, at.y, tol) << "a traverse moves across while it rises: " << l << "\n" << Joined(run.lines);
        }
        at = to;
      }
      EXPECT_GT(rises, 2);
    }
    // The interpreter's arcs end where ours do; every hole is fed to its depth once by each cycle.
    ExpectInterpreterAgrees(run, ours, holes_, 2, tol);
    // Every cut with the spindle turning at its operation's speed. The spindle starts once for
    // each run of operations on one tool at one speed: it stops only before a tool change (the
    // interpreter stops it at each M6 too) and at the end, never between two operations of one
    // tool at one speed.
    std::map<int, double> speedOfTool;
    int runs = 0, lastTool = -1;
    double lastSpeed = -1;
    for (int16_t op : ExistingOps()) {
      trOpInfo info;
      ASSERT_TRUE(GetOpInfo(&info, op));
      const int tool = GetOpTool(op);
      const double speed = info.get(OpInfoCommon::kSpindleSpeed);
      speedOfTool[tool] = speed;
      if (tool != lastTool || speed != lastSpeed) ++runs;
      lastTool = tool, lastSpeed = speed;
    }
    // The whole part has two operations in a row on one tool at one speed.
    if (!holes_.empty()) ASSERT_LT(runs, static_cast<int>(ExistingOps().size()));
    const SpindleReading spindle = ExpectCutsWithTheSpindleTurning(run, speedOfTool);
    EXPECT_EQ(spindle.starts, runs) << Joined(run.lines);
    // Every stop is followed by a tool change or the program's end before the next move.
    bool stopped = false;
    for (const std::string& l : run.lines) {
      if (l.find("STOP_SPINDLE_TURNING(") != l.npos) stopped = true;
      if (l.find("CHANGE_TOOL(") != l.npos || l.find("PROGRAM_END(") != l.npos) stopped = false;
      if (l.find("STRAIGHT_") != l.npos || l.find("ARC_FEED(") != l.npos)
        EXPECT_FALSE(stopped) << "the spindle stops between two operations of one tool: " << l << "\n" << Joined(run.lines);
    }
    // Each feed by the operation whose comment the interpreter read last. The drills' feeds end
    // in the material only at the holes, the drill in the spindle; the contours' below the top
    // run outside their outlines, each at the tool's radius from its outline (the allowance is
    // 0), to the last decimal of the format; the pocket's, its entry included, only inside its
    // outline and off its island, the tool's radius away from both. Every feed runs with its
    // operation's coolant.
    const double r = U(tools()[0].diameter) / 2.0;
    const double last = inches_ ? 1e-4 : 1e-3;
    const BPoly plate = RoundedBoxPolygon(kPlateCorners, kPlateCornerRadius);
    const BPoly outline = RoundedBoxPolygon(kOutlineCorners, kOutlineCornerRadius);
    const SegmentIndex plateEdges = Edges(plate), outlineEdges = Edges(outline);
    auto distance = [](const SegmentIndex& index, const BPt& p) {
      std::vector<BSegment> hit;
      index.query(bgi::nearest(p, 1), std::back_inserter(hit));
      return bg::distance(p, hit.front());
    };
    std::vector<int32_t> kinds, coolants;
    for (int16_t op : ExistingOps()) {
      trOpInfo info;
      ASSERT_TRUE(GetOpInfo(&info, op));
      kinds.push_back(info.get(OpInfoCommon::kKind));
      coolants.push_back(info.get(OpInfoCommon::kCoolant));
    }
    int pocketCuts = 0, drillFeeds = 0;
    std::vector<int> contourSamples(2, 0);
    std::vector<BSegment> floorCuts;
    // The pocket's way down to its floor: the first time it reaches the floor ends its entry.
    bool entering = true;
    double helixDescent = 0;
    ForEachInterpreterFeed(run, [&](const Feed& f) {
      const TPt3d &from = f.from, &to = f.to;
      ASSERT_GE(f.op, 0) << "a feed before the first operation's comment";
      ASSERT_LT(f.op, static_cast<int>(kinds.size()));
      EXPECT_EQ(f.flood, coolants[size_t(f.op)] == 1) << "operation " << f.op + 1 << " to " << to.x << " " << to.y << " " << to.z;
      EXPECT_EQ(f.mist, coolants[size_t(f.op)] == 2) << "operation " << f.op + 1 << " to " << to.x << " " << to.y << " " << to.z;
      const int32_t kind = kinds[size_t(f.op)];
      if (kind == 0) {
        if (to.z >= -tol) return;
        const bool atHole = std::any_of(holes_.begin(), holes_.end(), [&](const TPt3d& h) {
          return std::fabs(to.x - h.x) < tol && std::fabs(to.y - h.y) < tol && to.z >= h.z - tol;
        });
        EXPECT_TRUE(atHole) << "a drilling feeds into the material off its holes at " << to.x << " " << to.y << " " << to.z;
        EXPECT_EQ(f.tool, DrillNumber()) << "a hole drilled without the drill";
        drillFeeds += std::fabs(to.z - U(kHoleDepth)) < tol;
        return;
      }
      if (kind == 1) {
        if (to.z >= -tol) return;
        // Every feed is walked at steps no longer than the tolerance, not only at its ends: no
        // point of a contour cut comes nearer either outline than the tool's radius, each
        // outline's distance from its own rounded-box formula.
        const int n = StepsAlong(from, to, f.centre, f.turns, tol);
        for (int k = 0; k <= n; ++k) {
          const TPt3d q = PointAlong(from, to, f.centre, f.turns, double(k) / n);
          const double toPlate = std::fabs(RoundedBoxDistance(q, kPlateCorners, kPlateCornerRadius));
          const double toOutline = std::fabs(RoundedBoxDistance(q, kOutlineCorners, kOutlineCornerRadius));
          EXPECT_GE(std::min(toPlate, toOutline), r - last)
              << "contour cut to " << to.x << " " << to.y << " gouges at " << q.x << " " << q.y;
        }
        for (int k = 0; k <= 16; ++k) {
          const TPt3d q = PointAlong(from, to, f.centre, f.turns, k / 16.0);
          const BPt p(q.x, q.y);
          const double toPlate = distance(plateEdges, p), toOutline = distance(outlineEdges, p);
          const bool nearPlate = toPlate < toOutline;
          const BPoly& own = nearPlate ? plate : outline;
          ++contourSamples[nearPlate ? 0 : 1];
          EXPECT_FALSE(bg::within(p, own)) << "contour cut to " << to.x << " " << to.y << " runs inside its outline at "
                                           << q.x << " " << q.y;
          EXPECT_NEAR(std::min(toPlate, toOutline), r, last)
              << "contour cut to " << to.x << " " << to.y << " at " << q.x << " " << q.y;
        }
        return;
      }
      ASSERT_EQ(kind, 2) << "operation " << f.op + 1;
      EXPECT_FALSE(holes_.empty()) << to.x << " " << to.y << " " << to.z;
      EXPECT_GE(to.z, U(kPocketDepth) - tol) << to.x << " " << to.y << " " << to.z;
      ++pocketCuts;
      if (std::fabs(from.z - U(kPocketDepth)) < tol && std::fabs(to.z - U(kPocketDepth)) < tol) {
        TPt3d before = from;
        for (int k = 1; k <= 64; ++k) {
          const TPt3d q = PointAlong(from, to, f.centre, f.turns, k / 64.0);
          floorCuts.emplace_back(BPt(before.x, before.y), BPt(q.x, q.y));
          before = q;
        }
      }
      // Walked at steps no longer than the tolerance. Both distances change no faster than the
      // point moves along the feed: from a point with room to spare the walk steps on by that
      // room, never by more than the tolerance less.
      const int n = StepsAlong(from, to, f.centre, f.turns, tol);
      for (double k = 0; k <= n;) {
        const TPt3d q = PointAlong(from, to, f.centre, f.turns, k / n);
        const double toOutline = RoundedBoxDistance(q, kPocketCorners, kPocketCornerRadius);
        const double toIsland = RoundedBoxDistance(q, kIslandCorners, 0);
        EXPECT_LE(toOutline, -r + tol)
            << "pocket cut to " << to.x << " " << to.y << " leaves the outline at " << q.x << " " << q.y;
        EXPECT_GE(toIsland, r - tol)
            << "pocket cut to " << to.x << " " << to.y << " enters the island at " << q.x << " " << q.y;
        if (k == n) break;
        const double room = std::min(-r + tol - toOutline, toIsland - (r - tol));
        k = std::min(double(n), k + std::max(1.0, std::floor(room / tol)));
      }
      // The offset pocket comes down by its helix alone, no steeper than the helix's slope: no
      // plunge of the end mill into the stock. (The zig-zag pockets come down where their links
      // bring the tool.)
      if (zigZag_ || !entering) return;
      const double drop = from.z - to.z;
      if (drop > tol) {
        EXPECT_TRUE(f.centre) << "the pocket's entry comes down by a line to " << to.x << " " << to.y << " " << to.z;
        // Within the rounding of the program's last decimal.
        EXPECT_LE(drop, kHelixSlope * PlanLength(from, to, f.centre, f.turns) + tol)
            << "the pocket's entry comes down too steeply to " << to.x << " " << to.y << " " << to.z;
        if (f.centre) helixDescent += drop;
      }
      if (to.z <= U(kPocketDepth) + tol) entering = false;
    });
    // Both contours ran, all the way round their outlines.
    EXPECT_GT(contourSamples[0], 16 * 8);
    EXPECT_GT(contourSamples[1], 16 * 8);
    if (holes_.empty()) return;
    EXPECT_GT(pocketCuts, 0);
    // Each of the six holes fed to its depth once by each of the two cycles.
    EXPECT_EQ(drillFeeds, 12);
    // The helix brought the tool from its entry height above the top down to the floor.
    if (!zigZag_) {
      EXPECT_FALSE(entering) << "the pocket never reached its floor";
      EXPECT_NEAR(helixDescent, U(kHelixEntryHeight) - U(kPocketDepth), tol);
    }
    // No floor left uncut: every point of the floor (inside the outline, off the island) lies
    // within the tool's radius of a cut at the pocket's depth. The arcs' chords of a sixty-fourth
    // stand off them by far less than the tolerance; the grid steps a twentieth of an inch.
    ASSERT_FALSE(floorCuts.empty());
    const SegmentIndex cuts(floorCuts.begin(), floorCuts.end());
    int floorPoints = 0;
    for (double x = kPocketCorners[0].x; x <= kPocketCorners[2].x + 1e-9; x += 0.05) {
      for (double y = kPocketCorners[0].y; y <= kPocketCorners[2].y + 1e-9; y += 0.05) {
        const BPt p(U(x), U(y));
        const TPt3d q{U(x), U(y), 0};
        if (RoundedBoxDistance(q, kPocketCorners, kPocketCornerRadius) > 0 || RoundedBoxDistance(q, kIslandCorners, 0) < 0)
          continue;
        ++floorPoints;
        std::vector<BSegment> hit;
        cuts.query(bgi::nearest(p, 1), std::back_inserter(hit));
        EXPECT_LE(bg::distance(p, hit.front()), r + tol) << "floor left uncut at " << U(x) << " " << U(y);
      }
    }
    EXPECT_GT(floorPoints, 1000);
  }

  static SegmentIndex Edges(const BPoly& poly) {
    std::vector<BSegment> edges;
    const auto& ring = poly.outer();
    for (size_t k = 0; k + 1 < ring.size(); ++k) edges.emplace_back(ring[k], ring[k + 1]);
    return SegmentIndex(edges.begin(), edges.end());
  }

  // The box through corners[0] and corners[2] with corners rounded by radius (inches, taken to
  // the part's units), its arcs as chords that stand off them by less than a millionth of an inch.
  BPoly RoundedBoxPolygon(const std::vector<TPt3d>& corners, double radius) const {
    const double x0 = corners[0].x, y0 = corners[0].y, x1 = corners[2].x, y1 = corners[2].y;
    BPoly poly;
    const TPt3d centres[4] = {{x1 - radius, y0 + radius, 0}, {x1 - radius, y1 - radius, 0},
                              {x0 + radius, y1 - radius, 0}, {x0 + radius, y0 + radius, 0}};
    const int steps = radius > 0 ? 512 : 0;
    for (int c = 0; c < 4; ++c) {
      const double a0 = -M_PI / 2 + c * M_PI / 2;
      for (int k = 0; k <= steps; ++k) {
        const double a = a0 + (M_PI / 2) * k / std::max(steps, 1);
        poly.outer().push_back(BPt(U(centres[c].x + radius * std::cos(a)), U(centres[c].y + radius * std::sin(a))));
      }
    }
    bg::correct(poly);
    return poly;
  }

  // A feed the interpreter reports, from where the tool stood: its end, for an arc its centre and
  // its signed turns (counter-clockwise positive); the operation whose comment it read last
  // (counting from 0), the tool in the spindle and the coolants running.
  struct Feed {
    TPt3d from, to;
    const TPt3d* centre = nullptr;
    double turns = 0;
    int op = -1, tool = 0;
    bool flood = false, mist = false;
  };
  template <class Visit>
  static void ForEachInterpreterFeed(const Interpreted& run, Visit visit) {
    TPt3d at{0, 0, 0};
    Feed f;
    for (const std::string& l : run.lines) {
      if (l.find("COMMENT(\"OP ") != l.npos) ++f.op;
      if (l.find("CHANGE_TOOL(") != l.npos) {
        const std::vector<double> a = CallArguments(l, "CHANGE_TOOL");
        if (!a.empty()) f.tool = static_cast<int>(a[0]);
      }
      if (l.find("FLOOD_ON(") != l.npos) f.flood = true;
      if (l.find("FLOOD_OFF(") != l.npos) f.flood = false;
      if (l.find("MIST_ON(") != l.npos) f.mist = true;
      if (l.find("MIST_OFF(") != l.npos) f.mist = false;
      if (l.find("STRAIGHT_TRAVERSE(") != l.npos || l.find("STRAIGHT_FEED(") != l.npos) {
        const bool feed = l.find("STRAIGHT_FEED(") != l.npos;
        const std::vector<double> a = CallArguments(l, feed ? "STRAIGHT_FEED" : "STRAIGHT_TRAVERSE");
        if (a.size() < 3) continue;
        const TPt3d to{a[0], a[1], a[2]};
        if (feed) {
          f.from = at, f.to = to, f.centre = nullptr, f.turns = 0;
          visit(f);
        }
        at = to;
      } else if (l.find("ARC_FEED(") != l.npos) {
        const std::vector<double> a = CallArguments(l, "ARC_FEED");
        if (a.size() < 6) continue;
        const TPt3d to{a[0], a[1], a[5]}, centre{a[2], a[3], a[5]};
        f.from = at, f.to = to, f.centre = &centre, f.turns = a[4];
        visit(f);
        at = to;
      }
    }
  }
  // The length in plan of a line, or of an arc about centre.
  static double PlanLength(const TPt3d& from, const TPt3d& to, const TPt3d* centre, double turns) {
    if (!centre) return std::hypot(to.x - from.x, to.y - from.y);
    const double a0 = std::atan2(from.y - centre->y, from.x - centre->x);
    double sweep = std::atan2(to.y - centre->y, to.x - centre->x) - a0;
    if (turns > 0 && sweep <= 0) sweep += 2 * M_PI;
    if (turns < 0 && sweep >= 0) sweep -= 2 * M_PI;
    return std::hypot(from.x - centre->x, from.y - centre->y) * std::fabs(sweep);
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
  // How many pieces cut a line or arc into steps no longer than step.
  static int StepsAlong(const TPt3d& from, const TPt3d& to, const TPt3d* centre, double turns, double step) {
    double len = std::hypot(std::hypot(to.x - from.x, to.y - from.y), to.z - from.z);
    if (centre) {
      const double r = std::hypot(from.x - centre->x, from.y - centre->y);
      const double a0 = std::atan2(from.y - centre->y, from.x - centre->x);
      double sweep = std::atan2(to.y - centre->y, to.x - centre->x) - a0;
      if (turns > 0 && sweep <= 0) sweep += 2 * M_PI;
      if (turns < 0 && sweep >= 0) sweep -= 2 * M_PI;
      len = std::hypot(r * sweep, to.z - from.z);
    }
    return std::max(1, int(std::ceil(len / step)));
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

  // The comment each operation should have, from the operation's own data: its number, its
  // process kind, its tool's number, the tool's kind (two finishing end mills and a drill) and
  // the tool's diameter in the part's units, written as the post writes lengths.
  std::vector<std::string> OperationComments() const {
    std::vector<std::string> out;
    int n = 0;
    for (int16_t op : ExistingOps()) {
      trOpInfo info;
      EXPECT_TRUE(GetOpInfo(&info, op));
      const int32_t kind = info.get(OpInfoCommon::kKind);
      const char* process = kind == 0 ? "DRILL" : kind == 1 ? "CONTOUR" : kind == 2 ? "POCKET" : "?";
      const int tool = GetOpTool(op);
      double diameter = 0;
      const char* toolKind = "?";
      for (const Tool& t : tools())
        if (t.number == tool) {
          diameter = U(t.diameter);
          toolKind = t.type == 6 ? "DRILL" : t.type == 1 ? "FINISH END MILL" : "?";
        }
      out.push_back("(OP " + std::to_string(++n) + ": " + process + " T" + std::to_string(tool) + " " + toolKind + " D" +
                    LengthText(diameter) + ")");
    }
    return out;
  }
  // A length as the post writes it: four decimals, trailing zeros and a leading zero dropped.
  static std::string LengthText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.rfind("0.", 0) == 0) s.erase(0, 1);
    return s;
  }

  // The drilling operations, in order.
  std::vector<int16_t> DrillingOps() const {
    std::vector<int16_t> out;
    for (int16_t op : ExistingOps())
      if (IsOpStdMillDrill(op)) out.push_back(op);
    return out;
  }

  // The moves between operations: every later tool change and the program's end find the tool at
  // or above the part's clearance plane, and every traverse after the first cut crosses at or
  // above it (a canned cycle's hole blocks stay at their own initial level). No rapid moves across
  // while it comes down, wherever it is: from the machine's park height it crosses first and then
  // comes straight down. Nor while it rises: it rises alone first, and then crosses. The
  // program's first rapid, before the program knows a height, goes up to the machine's park
  // height, from wherever the tool stands: alone, before it crosses.
  void CheckLinks(const std::vector<std::string>& lines) const {
    const double plane = U(kClearancePlane) - (inches_ ? 2e-4 : 2e-3);
    double x = 0, y = 0, z = 0;
    bool zKnown = false;  // the program knows no height before its first Z word
    bool xyKnown = false;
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
      bool hasZ = false, hasXY = false;
      for (const auto& w : words) {
        if (w.first == 'X') nx = w.second, hasXY = true;
        if (w.first == 'Y') ny = w.second, hasXY = true;
        if (w.first == 'Z' && motion < 73) nz = w.second, hasZ = true;
      }
      // Before its first X or Y word the program knows no position in the plane: any such word
      // moves across.
      const bool across = hasXY && (!xyKnown || nx != x || ny != y);
      if (motion == 0 && across && cut) {
        EXPECT_GE(z, plane) << line << "\n" << Joined(lines);
        EXPECT_GE(nz, plane) << line << "\n" << Joined(lines);
      }
      if (motion == 0 && across && (zKnown ? nz < z : nz < plane))
        ADD_FAILURE() << "a rapid moves across while it comes down: " << line << "\n" << Joined(lines);
      if (motion == 0 && across && hasZ && (!zKnown || nz > z))
        ADD_FAILURE() << "a rapid moves across while it rises: " << line << "\n" << Joined(lines);
      if (motion != 0 && motion != -1) cut = true;
      zKnown = zKnown || hasZ;
      xyKnown = xyKnown || hasXY;
      x = nx, y = ny, z = nz;
    }
  }

  static constexpr const char* kPartFileName = "bracket.kvp";
  bool inches_ = true;
  bool zigZag_ = false;
  std::vector<TPt3d> holes_;
  double savedPartOffsetZ_ = 0;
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

// The same part with its pocket cut in zig-zag passes and cleaned by periphery passes, the tool
// lifting between passes or staying down along the loops: the interpreter reads the program, and
// every pocket cut stays inside the outline and off the island with the whole floor cut.
TEST_F(CreatedPartRs274, AZigZagPocketIsPostedAndReadByTheInterpreter) {
  for (bool stayDown : {false, true}) {
    SCOPED_TRACE(stayDown);
    if (stayDown) {
      TearDown();
      SetUp();
    }
    ASSERT_NO_FATAL_FAILURE(MakePart(true, true, true, stayDown));
    // The pocket is the zig-zag fill's: a periphery pass round the outline and round the island.
    int periphery = 0;
    for (int16_t op : ExistingOps())
      for (const CFeature& f : OpPath(op)) {
        const int32_t type = f.type, code = f.u.ctool.code;
        periphery += type == kFeatCTool && code == 46;
      }
    EXPECT_EQ(periphery, 2);
    Check(Post());
  }
}

TEST_F(CreatedPartRs274, TheWholePartInMillimetresPostsG21AndReadsTheSame) {
  MakePart(false, true);
  const std::vector<std::string> lines = Post();
  EXPECT_TRUE(OSKMessageBoxLog().empty()) << OSKMessageBoxLog().front().text;
  CheckLinks(lines);
  Check(lines);
}

// Coolant follows each operation's setting (1 flood M8, 2 mist M7, 0 none), in a table of the
// five operations' settings: by tool, and changing between two operations of one tool. The
// interpreter cuts every feed with the operation's own coolant on and the other off, ends the
// program with both off, and turns each coolant on once for each run of operations in a row with
// that coolant and one tool (M9 comes before a tool change and where the coolant changes, never
// between two operations of one run).
TEST_F(CreatedPartRs274, CoolantFollowsEachOperationAndIsOffAtTheEnd) {
  const std::vector<std::vector<int>> cases = {{1, 1, 0, 2, 2}, {1, 2, 2, 0, 1}, {2, 2, 2, 2, 2}};
  for (const std::vector<int>& coolants : cases) {
    SCOPED_TRACE("coolants " + std::to_string(coolants[0]) + std::to_string(coolants[1]) + std::to_string(coolants[2]) +
                 std::to_string(coolants[3]) + std::to_string(coolants[4]));
    TearDown();
    SetUp();
    MakePart(true, true);
    const std::vector<int16_t> ops = ExistingOps();
    ASSERT_EQ(ops.size(), coolants.size());
    std::map<int, int> starts;  // expected turn-ons by coolant
    int lastTool = -1, lastCoolant = 0;
    for (size_t k = 0; k < ops.size(); ++k) {
      trOpInfo info;
      ASSERT_TRUE(GetOpInfo(&info, ops[k]));
      info.set(OpInfoCommon::kCoolant, int32_t(coolants[k]));
      SetOpInfo(ops[k], info);
      const int tool = GetOpTool(ops[k]);
      if (coolants[k] != 0 && (tool != lastTool || coolants[k] != lastCoolant)) ++starts[coolants[k]];
      lastTool = tool, lastCoolant = coolants[k];
    }
    const std::vector<std::string> lines = Post();
    EXPECT_TRUE(OSKMessageBoxLog().empty()) << OSKMessageBoxLog().front().text;
    Check(lines);
    const Interpreted run = RunRs274(dir_ + "PART.NC", WriteToolTable());
    if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
    ASSERT_EQ(run.status, 0) << Joined(run.lines) << Joined(lines);
    // The operation whose feeds run now: the one whose comment the interpreter read last.
    int op = -1, feeds = 0, floodOns = 0, mistOns = 0;
    bool flood = false, mist = false, ended = false;
    std::map<int, int> feedsOfOp;
    for (const std::string& l : run.lines) {
      if (l.find("COMMENT(\"OP ") != l.npos) {
        ++op;
      } else if (l.find("FLOOD_ON(") != l.npos) {
        flood = true, ++floodOns;
      } else if (l.find("FLOOD_OFF(") != l.npos) {
        flood = false;
      } else if (l.find("MIST_ON(") != l.npos) {
        mist = true, ++mistOns;
      } else if (l.find("MIST_OFF(") != l.npos) {
        mist = false;
      } else if (l.find("STRAIGHT_FEED(") != l.npos || l.find("ARC_FEED(") != l.npos) {
        ASSERT_GE(op, 0) << l;
        ASSERT_LT(op, static_cast<int>(coolants.size())) << l;
        ++feeds;
        ++feedsOfOp[op];
        EXPECT_EQ(flood, coolants[size_t(op)] == 1) << "operation " << op + 1 << ": " << l;
        EXPECT_EQ(mist, coolants[size_t(op)] == 2) << "operation " << op + 1 << ": " << l;
      } else if (l.find("PROGRAM_END(") != l.npos) {
        ended = true;
        EXPECT_FALSE(flood) << l;
        EXPECT_FALSE(mist) << l;
      }
    }
    EXPECT_TRUE(ended) << Joined(run.lines);
    for (int k = 0; k < 5; ++k) EXPECT_GT(feedsOfOp[k], 0) << "operation " << k + 1 << "\n" << Joined(run.lines);
    EXPECT_GT(feeds, 0);
    EXPECT_EQ(floodOns, starts[1]) << Joined(lines);
    EXPECT_EQ(mistOns, starts[2]) << Joined(lines);
  }
}

// The block of a millimetre program against the same block of the inch program: the same words in
// the same order, G21 where the inch program has G20, lengths converted to inches within one unit
// of the inch format's last decimal (the coarser one), feeds within 0.1 in/min, every other word
// equal; the comments alike but for the tool's diameter in an operation's comment, a length.
void ExpectSameBlockInInches(const std::string& inch, const std::string& mm) {
  // The line outside its comments, or its comments alone.
  auto part = [](const std::string& line, bool inComments) {
    std::string out;
    int depth = 0;
    for (char c : line) {
      if (c == '(') ++depth;
      if ((depth > 0) == inComments) out += c;
      if (c == ')' && depth > 0) --depth;
    }
    return out;
  };
  auto code = [&](const std::string& line) { return part(line, false); };
  auto comments = [&](const std::string& line) { return part(line, true); };
  const Words a = WordsOf(code(inch)), b = WordsOf(code(mm));
  ASSERT_EQ(a.size(), b.size()) << inch << "\n" << mm;
  for (size_t k = 0; k < a.size(); ++k) {
    ASSERT_EQ(a[k].first, b[k].first) << inch << "\n" << mm;
    const char letter = a[k].first;
    const double in = a[k].second, mmValue = b[k].second;
    if (std::string("XYZIJKRQ").find(letter) != std::string::npos)
      EXPECT_NEAR(mmValue / 25.4, in, 1e-4 + 1e-9) << letter << " of\n" << inch << "\n" << mm;
    else if (letter == 'F')
      EXPECT_NEAR(mmValue / 25.4, in, 0.1) << inch << "\n" << mm;
    else if (letter == 'G' && in == 20)
      EXPECT_EQ(mmValue, 21) << inch << "\n" << mm;
    else
      EXPECT_EQ(mmValue, in) << letter << " of\n" << inch << "\n" << mm;
  }
  const std::string ci = comments(inch), cm = comments(mm);
  if (ci.rfind("(OP ", 0) != 0) {
    EXPECT_EQ(cm, ci);
    return;
  }
  std::istringstream wi(ci), wm(cm);
  std::vector<std::string> a2, b2;
  for (std::string w; wi >> w;) a2.push_back(w);
  for (std::string w; wm >> w;) b2.push_back(w);
  ASSERT_EQ(a2.size(), b2.size()) << ci << "\n" << cm;
  ASSERT_GE(a2.size(), 2u) << ci;
  const size_t last = a2.size() - 1;
  for (size_t k = 0; k < last; ++k) EXPECT_EQ(b2[k], a2[k]) << ci << "\n" << cm;
  // The last word: "D" and the diameter, before the closing parenthesis.
  ASSERT_TRUE(a2[last].size() > 2 && a2[last][0] == 'D' && b2[last][0] == 'D') << ci << "\n" << cm;
  const double dIn = std::stod(a2[last].substr(1)), dMm = std::stod(b2[last].substr(1));
  EXPECT_NEAR(dMm / 25.4, dIn, 1e-4 + 1e-9) << ci << "\n" << cm;
}

// The whole part drawn in millimetres posts the program of the part drawn in inches: the same
// blocks in the same order, their values converted.
TEST_F(CreatedPartRs274, TheWholePartInMillimetresPostsTheInchProgramBlockByBlock) {
  MakePart(true, true);
  const std::vector<std::string> inch = Post();
  EXPECT_TRUE(OSKMessageBoxLog().empty()) << OSKMessageBoxLog().front().text;
  TearDown();
  SetUp();
  MakePart(false, true);
  const std::vector<std::string> mm = Post();
  EXPECT_TRUE(OSKMessageBoxLog().empty()) << OSKMessageBoxLog().front().text;
  ASSERT_EQ(mm.size(), inch.size()) << Joined(inch) << "\n" << Joined(mm);
  for (size_t k = 0; k < inch.size(); ++k) {
    SCOPED_TRACE("line " + std::to_string(k + 1));
    ExpectSameBlockInInches(inch[k], mm[k]);
  }
}

// The mill part posted with the shipped lathe post: the lathe post turns no milled operation, so
// the run refuses the part with its alert before it writes a block.
TEST_F(CreatedPartRs274, AMillPartPostedWithTheLathePostIsRefusedWithoutABlock) {
  MakePart(true, true);
  settings_->PostProcessorFile = PostFileInfo::FromPath(std::string(KV_POSTS_DIR) + "/lathe-2axis.post");
  qvi_SetSilent(0);
  OSKClearMessageBoxLog();
  EXPECT_FALSE(InitPost(settings_, false));
  EXPECT_FALSE(OSKMessageBoxLog().empty());
  // Every operation was set aside as one the post does not support.
  const std::set<int16_t> skipped = PostSkippedOps();
  for (int16_t op : ExistingOps()) EXPECT_EQ(skipped.count(op), 1u) << "operation " << op;
  PostCleanup();
  EXPECT_TRUE(PostFiles().Lines().empty()) << Joined(PostFiles().Lines());
}

}  // namespace
