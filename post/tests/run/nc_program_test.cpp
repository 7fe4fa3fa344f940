// Whole NC programs from the shipped LinuxCNC-style post: a part on the shipped 3-axis mill with
// hand-written stored toolpaths, replayed and posted headless, the NC text compared line by line
// and read by LinuxCNC's own interpreter (scripts/rs274.sh).
#include <gtest/gtest.h>
#include <iterator>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/op_setters.h"
#include "document/part_io.h"
#include "geometry/coord_systems.h"
#include "machine/interop/interop_services.h"
#include "machine/progitr/post_itr_data.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "post/tests/run/nc_check_support.h"
#include "post/tests/run/posting_replay_fixture.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/interp/record_loop.h"
#include "post/output/axis_val.h"
#include "post/output/post_output.h"
#include "post/output/work_offsets.h"
#include "post/run/custom_post_types.h"
#include "post/run/post_callbacks.h"
#include "post/run/posting_run.h"
#include "post/run/posting_settings.h"
#include "services/ticks.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "platform/tests/support/test_skip.h"

using namespace replaytest;
using namespace nccheck;
using namespace Korvanex::PostEngine;

namespace {

class NcProgram : public ReplayTest {
 public:
  using ReplayTest::Move;
  static CFeature Arc(TPt3d s, TPt3d e, TPt3d centre, int32_t direction) {
    return ArcAbout(s, e, centre, direction != 0 ? 1 : 0);
  }

 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("mill_3axis.mtk");
    settings_ = posttest::StartLinkedPostingRun(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post", dir_ + "PART.NC");
  }
  void TearDown() override {
    posttest::EndPostingTest();
    ReplayTest::TearDown();
  }

  // A milling record turning the spindle at rpm with every feed at the given rate.
  static trOpInfo Milling(double rpm, double feed) {
    trOpInfo info = Contour(1, 0);
    info.set(OpInfoCommon::kSpindleSpeed, rpm);
    info.set(OpInfoCut::kEntryFeed, feed);
    info.set(OpInfoCut::kFeed, feed);
    return info;
  }
  // Posts the part headless; the run's lines without their line ends, and its error report.
  std::vector<std::string> Post() { return posttest::PostHeadless(settings_); }

  std::shared_ptr<PostingSettings> settings_;
};

// The lines from the first one that starts with `first`.
std::vector<std::string> From(const std::vector<std::string>& lines, const std::string& first) {
  auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(first, 0) == 0; });
  return {it, lines.end()};
}

// The contour of the golden lines: a plunge, a line, a counter-clockwise half circle about
// (2, 0.5), two lines back and a rapid up.
std::vector<CFeature> GoldenContour() {
  const double z = -0.05;
  using N = NcProgram;
  return {N::Move(kFeatRapid, {0, 0, 1}, {0, 0, 0.1}), N::Move(kFeatLine, {0, 0, 0.1}, {0, 0, z}),
          N::Move(kFeatLine, {0, 0, z}, {2, 0, z}),    N::Arc({2, 0, z}, {2, 1, z}, {2, 0.5, z}, 1),
          N::Move(kFeatLine, {2, 1, z}, {0, 1, z}),    N::Move(kFeatLine, {0, 1, z}, {0, 0, z}),
          N::Move(kFeatRapid, {0, 0, z}, {0, 0, 0.1})};
}

TEST_F(NcProgram, AContourWithAnArcPostsTheseLinesByteForByte) {
  SetPartUnits(true);
  MillTool(1, 1, 1);
  OpWithPath(1, Milling(1200, 10), 1, GoldenContour());
  const std::vector<std::string> lines = Post();
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  const std::vector<std::string> from = From(lines, "G1 Z");
  ASSERT_GE(from.size(), 6u) << Joined(lines);
  const std::vector<std::string> want = {"G1 Z-.05 F10.", "X2.", "G3 Y1. J.5", "G1 X0.", "Y0.", "G0 Z.1"};
  EXPECT_EQ(std::vector<std::string>(from.begin(), from.begin() + 6), want) << Joined(lines);
}

TEST_F(NcProgram, ASecondOperationWithTheSameToolChangesNoTool) {
  SetPartUnits(true);
  MillTool(1, 1, 1);
  OpWithPath(1, Milling(1200, 10), 1, GoldenContour());
  OpWithPath(2, Milling(1200, 10), 1, GoldenContour());
  const std::vector<std::string> lines = Post();
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "T1 M6"), 1) << Joined(lines);
  // The spindle keeps turning into the second operation at the same speed: one start, no stop
  // but the one at the end, with the coolant (nothing turns before the first tool change).
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "S1200 M3"), 1) << Joined(lines);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "M5"), 0) << Joined(lines);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "M5 M9"), 1) << Joined(lines);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "G3 Y1. J.5"), 2) << Joined(lines);
}

// The shipped post writes no placeholder, no line prefix and no text in kept letter case, so the
// rewrite passes run at the end of its program leave its NC program as it was: each line goes
// back through the line writer as it stands (once for the resequencing and the renumbering pass,
// twice for the sequence-tag pass), and the file keeps the text the post wrote.
TEST_F(NcProgram, RewritePassesAtTheEndOfTheShippedPostChangeNothing) {
  SetPartUnits(true);
  MillTool(1, 1, 1);
  OpWithPath(1, Milling(1200, 10), 1, GoldenContour());
  std::string shipped;
  {
    std::ifstream in(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post", std::ios::binary);
    shipped.assign(std::istreambuf_iterator<char>(in), {});
  }
  const size_t end = shipped.rfind("end\n");
  ASSERT_NE(end, std::string::npos);
  const std::string path = dir_ + "passes.post";
  std::ofstream(path, std::ios::binary) << shipped.substr(0, end)
                                        << "  command 73\n  command 78\n  command 301\n"
                                        << "end\n";
  settings_->PostProcessorFile = PostFileInfo::FromPath(path);
  const std::vector<std::string> lines = Post();
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  // The program as the post wrote it: up to the "%" after its M30; the rewrites follow.
  const auto m30 = std::find(lines.begin(), lines.end(), "M30");
  ASSERT_GE(lines.end() - m30, 2) << Joined(lines);
  const std::vector<std::string> written(lines.begin(), m30 + 2);
  ASSERT_EQ(written.back(), "%");
  ASSERT_NE(std::find(written.begin(), written.end(), "G3 Y1. J.5"), written.end()) << Joined(lines);
  EXPECT_GT(lines.size(), 4 * written.size());  // the passes did write it again
  std::ifstream in(dir_ + "PART.NC", std::ios::binary);
  const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string want;
  for (const std::string& l : written) want += l + "\n";
  EXPECT_EQ(file, want);
}

// ---- The part read by LinuxCNC's interpreter ----

class NcProgramRs274 : public NcProgram {
 protected:
  // An inch or millimetre part with a contour around a shape with arcs, a pocket around an
  // island, and six holes on a bolt circle drilled as FI-RO and as a chip-breaker peck cycle, on
  // three tools. The peck cycle backs off by peckRetract after each peck; 0 only stops there.
  // The links are pieced as the machine's own: the drillings' hole loop starts each first hole
  // from the approach marked down to it.
  void MakePart(bool inches, double peckRetract = 0.02) {
    SetInterOpCalcFactory([](ProgItr*, int32_t, bool) -> std::unique_ptr<InterOpCalc> {
      return std::make_unique<posttest::LevelLink>(1, nullptr, true, true);
    });
    SetPartUnits(inches);
    for (int32_t t = 1; t <= 3; ++t) MillTool(t, 1, t);
    const double z = -0.1, up = 0.2;
    // The contour: a rectangle with rounded corners, counter-clockwise, plus a clockwise bump.
    OpWithPath(1, Milling(1200, 10), 1,
               {Move(kFeatRapid, {0.5, -0.25, up}, {0.5, -0.25, 0.1}), Move(kFeatLine, {0.5, -0.25, 0.1}, {0.5, -0.25, z}),
                Move(kFeatLine, {0.5, -0.25, z}, {3.5, -0.25, z}), Arc({3.5, -0.25, z}, {4.25, 0.5, z}, {3.5, 0.5, z}, 1),
                Move(kFeatLine, {4.25, 0.5, z}, {4.25, 2.5, z}), Arc({4.25, 2.5, z}, {3.5, 3.25, z}, {3.5, 2.5, z}, 1),
                Move(kFeatLine, {3.5, 3.25, z}, {2.5, 3.25, z}), Arc({2.5, 3.25, z}, {1.5, 3.25, z}, {2, 3.25, z}, 0),
                Move(kFeatLine, {1.5, 3.25, z}, {0.5, 3.25, z}), Arc({0.5, 3.25, z}, {-0.25, 2.5, z}, {0.5, 2.5, z}, 1),
                Move(kFeatLine, {-0.25, 2.5, z}, {-0.25, 0.5, z}), Arc({-0.25, 0.5, z}, {0.5, -0.25, z}, {0.5, 0.5, z}, 1),
                Move(kFeatRapid, {0.5, -0.25, z}, {0.5, -0.25, up})});
    // The pocket: two rings around an island at (2, 1.5), the outer one with arcs.
    trOpInfo pocket = Milling(1500, 8);
    pocket.setKind(2);
    OpWithPath(2, pocket, 2,
               {Move(kFeatRapid, {1.25, 1.5, up}, {1.25, 1.5, 0.1}), Move(kFeatLine, {1.25, 1.5, 0.1}, {1.25, 1.5, z}),
                Arc({1.25, 1.5, z}, {2.75, 1.5, z}, {2, 1.5, z}, 1), Arc({2.75, 1.5, z}, {1.25, 1.5, z}, {2, 1.5, z}, 1),
                Move(kFeatLine, {1.25, 1.5, z}, {1, 1.5, z}), Move(kFeatLine, {1, 1.5, z}, {1, 0.75, z}),
                Move(kFeatLine, {1, 0.75, z}, {3, 0.75, z}), Move(kFeatLine, {3, 0.75, z}, {3, 2.25, z}),
                Move(kFeatLine, {3, 2.25, z}, {1, 2.25, z}), Move(kFeatLine, {1, 2.25, z}, {1, 1.5, z}),
                Move(kFeatRapid, {1, 1.5, z}, {1, 1.5, up})});
    // Six holes on a bolt circle of radius 1 about (2, 1.5), 0.5 deep.
    std::vector<CFeature> holes;
    for (int k = 0; k < 6; ++k) {
      const double a = k * M_PI / 3.0;
      holes_.push_back({2 + std::cos(a), 1.5 + std::sin(a), -0.5});
      holes.push_back(Point(holes_.back()));
    }
    trOpInfo firo = Drill(0, 0.1, 1.0);
    firo.set(OpInfoCommon::kSpindleSpeed, 900.0);
    firo.set(OpInfoDrill::kEntryFeed, 5.0);
    OpWithPath(3, firo, 3, holes);
    trOpInfo peck = Drill(5, 0.1, 1.0);
    peck.set(OpInfoCommon::kSpindleSpeed, 900.0);
    peck.set(OpInfoDrill::kPeckDepth, 0.125);
    peck.set(OpInfoDrill::kPeckRetract, peckRetract);
    peck.set(OpInfoDrill::kEntryFeed, 4.0);
    OpWithPath(4, peck, 3, holes);
  }
  std::string WriteToolTable() {
    const std::string path = dir_ + "tools.tbl";
    std::ofstream out(path);
    for (int32_t t = 1; t <= 3; ++t) out << "T" << t << " P" << t << " D0.25 Z0\n";
    return path;
  }

  // The checks of a posted program and of the interpreter's reading of it.
  void CheckProgram(const std::vector<std::string>& lines, bool inches) {
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "%");
    EXPECT_EQ(lines.back(), "%");
    // The program's name and the part's file name as comments, then the safe start block with
    // the part's units.
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[1], "(PROGRAM PART)");
    EXPECT_TRUE(lines[2].rfind("(PART ", 0) == 0 && lines[2].back() == ')') << lines[2];
    EXPECT_EQ(lines[3], std::string("G17 ") + (inches ? "G20" : "G21") + " G40 G49 G80 G90 G94 G98");
    // Every arc carries a centre word and no K; its ends lie at one distance from its centre
    // within the format's last decimal. One canned-cycle block per hole between the cycle code
    // and G80.
    const ProgramReading ours = ReadProgram(lines);
    EXPECT_EQ(ours.arcEnds.size(), 7u);
    EXPECT_EQ(ours.cycles, (std::vector<std::pair<int, int>>{{81, 6}, {73, 6}})) << Joined(lines);

    const Interpreted run = RunRs274(dir_ + "PART.NC", WriteToolTable());
    if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
    ASSERT_EQ(run.status, 0) << Joined(run.lines) << Joined(lines);
    // The interpreter's arcs end where ours do, and every hole of the pattern is drilled to its
    // depth at its X and Y by both cycles.
    ExpectInterpreterAgrees(run, ours, holes_, 2, 1e-4);
  }

  std::vector<TPt3d> holes_;
};

TEST_F(NcProgramRs274, AnInchPartIsReadByTheInterpreterWithoutAnError) {
  MakePart(true);
  const std::vector<std::string> lines = Post();
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  CheckProgram(lines, true);
}

TEST_F(NcProgramRs274, TheSamePartInMillimetresPostsG21AndReadsTheSame) {
  MakePart(false);
  const std::vector<std::string> lines = Post();
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  CheckProgram(lines, false);
}

// Every cut is made with the spindle turning clockwise at its operation's speed. The post stops
// the spindle only before a tool change and at the end (LinuxCNC stops it at each M6 too), so
// each tool starts it once before its first move: the contour on tool 1 at 1200, the pocket on
// tool 2 at 1500, both drillings on tool 3 at 900 (the second keeps it turning).
TEST_F(NcProgramRs274, EveryCutIsMadeWithTheSpindleTurningAtItsOperationsSpeed) {
  MakePart(true);
  const std::vector<std::string> lines = Post();
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  // The spindle's words stand on lines of their own, once per tool.
  for (const auto& [words, count] : std::map<std::string, int>{{"S1200 M3", 1}, {"S1500 M3", 1}, {"S900 M3", 1}})
    EXPECT_EQ(std::count(lines.begin(), lines.end(), words), count) << words << "\n" << Joined(lines);
  const Interpreted run = RunRs274(dir_ + "PART.NC", WriteToolTable());
  if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(run.status, 0) << Joined(run.lines) << Joined(lines);
  const SpindleReading spindle = ExpectCutsWithTheSpindleTurning(run, {{1, 1200.0}, {2, 1500.0}, {3, 900.0}});
  EXPECT_EQ(spindle.starts, 3) << Joined(run.lines);
  EXPECT_GT(spindle.cuts, 20) << Joined(run.lines);
}

// Pecks that do not back off still leave each hole its cutting feed to the bottom, so the
// chip-breaker cycle posts a block for every hole.
TEST_F(NcProgramRs274, AChipBreakerWithoutARetractStillPostsEveryHole) {
  MakePart(true, 0.0);
  const std::vector<std::string> lines = Post();
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  CheckProgram(lines, true);
}

// The tool word is number 107: a tool in an automatic-change position is called by its id.
// LinuxCNC's interpreter selects that tool from its table and changes to it.
TEST_F(NcProgramRs274, AnAutomaticChangeToolIsCalledByItsId) {
  SetPartUnits(true);
  MillTool(1, 1, 1);
  QVTools::GetTool(1)->SetUseID(true);
  QVTools::GetTool(1)->SetID(17);
  OpWithPath(1, Milling(1200, 10), 1, GoldenContour());
  const std::vector<std::string> lines = Post();
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  ASSERT_NE(std::find(lines.begin(), lines.end(), "T17 M6"), lines.end()) << Joined(lines);
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "T1 M6"), lines.end()) << Joined(lines);
  const std::string table = dir_ + "tools17.tbl";
  std::ofstream(table) << "T17 P1 D0.25 Z0\n";
  const Interpreted run = RunRs274(dir_ + "PART.NC", table);
  if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(run.status, 0) << Joined(run.lines) << Joined(lines);
  const auto has = [&](const std::string& text) {
    return std::any_of(run.lines.begin(), run.lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("SELECT_TOOL(17)")) << Joined(run.lines);
  EXPECT_TRUE(has("CHANGE_TOOL(")) << Joined(run.lines);
}

// The shipped mill parks at its "Home" for a tool change: between the two operations the
// program goes up in Z alone to the park height, then to X0 Y0, and only then changes the tool.
// LinuxCNC's interpreter reads the program and shows the same Z traverse before its tool change.
TEST_F(NcProgramRs274, AToolChangeIsWrittenFromTheParkPositionZFirst) {
  SetPartUnits(true);
  MillTool(1, 1, 1);
  MillTool(2, 1, 2);
  // The first cut ends away from the machine's X0 Y0, so the park's XY move shows.
  const double z = -0.05;
  OpWithPath(1, Milling(1200, 10), 1,
             {Move(kFeatRapid, {3, 1, 1}, {3, 1, 0.1}), Move(kFeatLine, {3, 1, 0.1}, {3, 1, z}),
              Move(kFeatLine, {3, 1, z}, {5, 1, z}), Move(kFeatRapid, {5, 1, z}, {5, 1, 0.1})});
  OpWithPath(2, Milling(1500, 8), 2, GoldenContour());
  const std::vector<std::string> lines = Post();
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  const auto change = std::find(lines.begin(), lines.end(), "T2 M6");
  ASSERT_NE(change, lines.end()) << Joined(lines);
  const auto xy = std::find(lines.begin(), change, "X0. Y0.");
  ASSERT_NE(xy, change) << Joined(lines);
  ASSERT_NE(xy, lines.begin());
  // The line before the XY move is a Z word alone, above every Z of the cuts and retracts.
  const Words park = WordsOf(*(xy - 1));
  ASSERT_TRUE(HasLetter(park, 'Z')) << *(xy - 1);
  EXPECT_FALSE(HasLetter(park, 'X') || HasLetter(park, 'Y')) << *(xy - 1);
  double parkZ = 0, highest = -1e9;
  for (const auto& [letter, value] : park)
    if (letter == 'Z') parkZ = value;
  for (auto it = lines.begin(); it != xy - 1; ++it)
    for (const auto& [letter, value] : WordsOf(*it))
      if (letter == 'Z') highest = std::max(highest, value);
  EXPECT_GT(parkZ, highest) << Joined(lines);

  const Interpreted run = RunRs274(dir_ + "PART.NC", WriteToolTable());
  if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(run.status, 0) << Joined(run.lines) << Joined(lines);
  // In the interpreter's calls: the traverse up to the park height comes before the second
  // tool change, with X and Y still where the first operation left them.
  // After the change the traverses from the park position to the second operation never come
  // down while they move across: across at the park height, then down.
  int changes = 0;
  bool parkedBeforeChange = false, fed = false;
  std::vector<double> last;
  int downAfterPark = 0;
  for (const std::string& l : run.lines) {
    if (l.find("STRAIGHT_TRAVERSE(") != std::string::npos) {
      const std::vector<double> a = CallArguments(l, "STRAIGHT_TRAVERSE");
      if (a.size() >= 3 && std::fabs(a[2] - parkZ) < 1e-4 && changes == 1) parkedBeforeChange = true;
      if (a.size() >= 3 && last.size() >= 3 && changes == 2 && !fed) {
        const bool across = std::hypot(a[0] - last[0], a[1] - last[1]) > 1e-6;
        EXPECT_FALSE(across && a[2] < last[2] - 1e-6) << l << "\n" << Joined(run.lines);
        if (a[2] < last[2] - 1e-6) ++downAfterPark;
      }
      last = a;
    }
    if (l.find("STRAIGHT_FEED(") != std::string::npos || l.find("ARC_FEED(") != std::string::npos) {
      if (changes == 2) fed = true;
      last = CallArguments(l, l.find("ARC_FEED(") != std::string::npos ? "ARC_FEED" : "STRAIGHT_FEED");
      if (l.find("ARC_FEED(") != std::string::npos) last.clear();
    }
    if (l.find("CHANGE_TOOL(") != std::string::npos) ++changes;
  }
  EXPECT_EQ(changes, 2) << Joined(run.lines);
  EXPECT_TRUE(parkedBeforeChange) << Joined(run.lines);
  EXPECT_GE(downAfterPark, 1) << Joined(run.lines);
}

// The part's name and each tool's comment go out as comments, the comment labels in the texts
// blanked so that the interpreter reads each comment whole; a tool without a comment gets none.
TEST_F(NcProgramRs274, ThePartNameAndTheToolCommentsAreCommentsTheInterpreterReads) {
  MakePart(true);
  const std::string name = "BRACKET (REV 2)";
  rPart.fileName[0] = static_cast<uint8_t>(name.size());
  std::memcpy(rPart.fileName + 1, name.data(), name.size());
  ASSERT_TRUE(QVTools::GetTool(1)->SetComment(L"DRILL (SPOT)"));
  ASSERT_TRUE(QVTools::GetTool(2)->SetComment(L"  1/4 END MILL  "));
  const std::vector<std::string> lines = Post();
  rPart.fileName[0] = 0;
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], "(PART BRACKET  REV 2 )") << Joined(lines);
  // Each comment right before its tool change; tool 3 has none.
  for (const auto& [comment, change] : {std::pair<std::string, std::string>{"(DRILL  SPOT )", "T1 M6"},
                                        {"(1/4 END MILL)", "T2 M6"}}) {
    const auto at = std::find(lines.begin(), lines.end(), change);
    ASSERT_NE(at, lines.end()) << Joined(lines);
    ASSERT_NE(at, lines.begin());
    EXPECT_EQ(*(at - 1), comment) << Joined(lines);
  }
  const auto third = std::find(lines.begin(), lines.end(), "T3 M6");
  ASSERT_NE(third, lines.end());
  EXPECT_EQ(*(third - 1), "M5") << Joined(lines);
  const Interpreted run = RunRs274(dir_ + "PART.NC", WriteToolTable());
  if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(run.status, 0) << Joined(run.lines) << Joined(lines);
  // The program's own comments (the interpreter adds notes of its own as comments too).
  std::vector<std::string> comments;
  for (const std::string& l : run.lines)
    if (const size_t at = l.find("COMMENT(\""); at != std::string::npos && l.find("interpreter:", at) == std::string::npos)
      comments.push_back(l.substr(at));
  // Each operation's comment names its tool (this run has no language file for the kinds' names).
  EXPECT_EQ(comments, (std::vector<std::string>{"COMMENT(\"PROGRAM PART\")", "COMMENT(\"PART BRACKET  REV 2 \")",
                                                "COMMENT(\"OP 1:  T1  D1.\")", "COMMENT(\"DRILL  SPOT \")",
                                                "COMMENT(\"OP 2:  T2  D1.\")", "COMMENT(\"1/4 END MILL\")",
                                                "COMMENT(\"OP 3:  T3  D1.\")", "COMMENT(\"OP 4:  T3  D1.\")"}))
      << Joined(run.lines);
}

// ---- Work offsets ----

// Two contours: operation 1 in the part's own coordinate system, operation 2 in one whose
// origin lies at (2, 1, 0) of the part (or in the same one as the first).
// ---- Each canned cycle of the shipped post, hole by hole ----

// The loop kind at each hole position the shipped post writes (command 367).
std::vector<int32_t>& KindsAtHolePositions() {
  static std::vector<int32_t> kinds;
  return kinds;
}
int32_t OnHolePosition(void*) {
  const ProgCommand r = GetCallingCommandRecord();
  if (r.type == kRecCommand && r.command == 367) KindsAtHolePositions().push_back(PostLoopKind);
  return 0;
}

// A drilling of two holes 0.5 deep at (1, 1) and (4, 1) after a contour on another tool, R level
// 0.1, fed at 5 in/min; pecks of 0.25 backing off 0.02, and a dwell when the case has one (a
// drilling that dwells takes the cycle with a dwell).
struct CannedCycleCase {
  const char* name;
  int32_t cycle;
  double dwell;
  std::vector<std::string> lines;  // from the cycle's first block to G80
  int dwells;                      // the interpreter's dwells
};
void PrintTo(const CannedCycleCase& c, std::ostream* os) { *os << c.name; }
class ShippedPostCycles : public NcProgram, public ::testing::WithParamInterface<CannedCycleCase> {};

// The shipped post walks each hole of a drilling through the hole loop and writes its block
// from inside it: the cycle code, depth, R level, peck or dwell and feed at the first hole, X
// and Y at each further one, G80 after the last. LinuxCNC's interpreter drills each hole at its
// X and Y down to its depth, the last feed of each hole starting above the hole's R level.
TEST_P(ShippedPostCycles, EachHoleIsOneBlockWrittenFromInsideTheHoleLoop) {
  const CannedCycleCase& c = GetParam();
  SetInterOpCalcFactory([](ProgItr*, int32_t, bool) -> std::unique_ptr<InterOpCalc> {
    return std::make_unique<posttest::LevelLink>(1, nullptr, true, true);
  });
  SetPartUnits(true);
  MillTool(1, 1, 1);
  MillTool(2, 1, 2);
  OpWithPath(1, Milling(1200, 10), 1, GoldenContour());
  trOpInfo drill = Drill(c.cycle, 0.1, 1.0);
  drill.set(OpInfoCommon::kSpindleSpeed, 800.0);
  drill.set(OpInfoDrill::kEntryFeed, 5.0);
  drill.set(OpInfoDrill::kPeckDepth, 0.25);
  drill.set(OpInfoDrill::kPeckRetract, 0.02);
  drill.set(OpInfoDrill::kDwell, c.dwell);
  const std::vector<TPt3d> holes = {{1, 1, -0.5}, {4, 1, -0.5}};
  OpWithPath(2, drill, 2, {Point(holes[0]), Point(holes[1])});
  KindsAtHolePositions().clear();
  AddPostCallBack(kPostEvBeforeRecord, &OnHolePosition);
  const std::vector<std::string> lines = Post();
  RemovePostCallBack(kPostEvBeforeRecord, &OnHolePosition);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  std::vector<std::string> from = From(lines, "G" + c.lines.front().substr(1, 2));
  from.resize(std::min(from.size(), c.lines.size()));
  EXPECT_EQ(from, c.lines) << Joined(lines);
  EXPECT_EQ(KindsAtHolePositions(), (std::vector<int32_t>{7, 7}));

  const std::string table = dir_ + "tools.tbl";
  std::ofstream(table) << "T1 P1 D0.25 Z0\nT2 P2 D0.25 Z0\n";
  const Interpreted run = RunRs274(dir_ + "PART.NC", table);
  if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(run.status, 0) << Joined(run.lines) << Joined(lines);
  // Per hole the deepest feed and where the feed to it started.
  int dwells = 0;
  std::vector<double> at;
  std::vector<std::vector<double>> deepest(holes.size()), startOfDeepest(holes.size());
  for (const std::string& l : run.lines) {
    if (l.find("DWELL(") != std::string::npos) ++dwells;
    for (const std::string call : {"STRAIGHT_TRAVERSE", "STRAIGHT_FEED"}) {
      if (l.find(call + "(") == std::string::npos) continue;
      const std::vector<double> a = CallArguments(l, call);
      if (a.size() < 3) continue;
      for (size_t k = 0; k < holes.size(); ++k)
        if (call == "STRAIGHT_FEED" && std::fabs(a[0] - holes[k].x) < 1e-4 && std::fabs(a[1] - holes[k].y) < 1e-4 &&
            (deepest[k].empty() || a[2] < deepest[k][2])) {
          deepest[k] = a;
          startOfDeepest[k] = at;
        }
      at = a;
    }
  }
  EXPECT_EQ(dwells, c.dwells) << Joined(run.lines);
  for (size_t k = 0; k < holes.size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(deepest[k].size(), 6u) << Joined(run.lines);
    ASSERT_GE(startOfDeepest[k].size(), 3u);
    EXPECT_NEAR(deepest[k][2], holes[k].z, 1e-4);
    EXPECT_NEAR(startOfDeepest[k][0], holes[k].x, 1e-4);
    EXPECT_NEAR(startOfDeepest[k][1], holes[k].y, 1e-4);
    EXPECT_GT(startOfDeepest[k][2], holes[k].z + 1e-4);
    EXPECT_LE(startOfDeepest[k][2], 0.1 + 1e-4);
  }
}
INSTANTIATE_TEST_SUITE_P(
    Cycles, ShippedPostCycles,
    ::testing::Values(CannedCycleCase{"Drill", 0, 0.0, {"G81 X1. Y1. Z-.5 R.1 F5.", "X4. Y1.", "G80"}, 0},
                      CannedCycleCase{"Dwell", -1, 0.5, {"G82 X1. Y1. Z-.5 R.1 P.5 F5.", "X4. Y1.", "G80"}, 2},
                      CannedCycleCase{"Peck", 4, 0.0, {"G83 X1. Y1. Z-.5 R.1 Q.25 F5.", "X4. Y1.", "G80"}, 0},
                      CannedCycleCase{"ChipBreaker", 5, 0.0, {"G73 X1. Y1. Z-.5 R.1 Q.25 F5.", "X4. Y1.", "G80"}, 0}),
    [](const ::testing::TestParamInfo<CannedCycleCase>& i) { return std::string(i.param.name); });

class NcProgramRs274WorkOffsets : public NcProgramRs274 {
 protected:
  void TearDown() override {
    // The part's coordinate systems go with it, so the next part numbers them from 1 again.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) DeleteCSRecord(*it);
    ClearCSMatrixCache();
    NcProgramRs274::TearDown();
  }
  void MakeTwoContours(bool secondShifted) {
    SetPartUnits(true);
    MillTool(1, 1, 1);
    OpWithPath(1, Milling(1200, 10), 1, GoldenContour());
    OpWithPath(2, Milling(1200, 10), 1, GoldenContour());
    // The part's own coordinate system first, so that it is the one the work piece matches.
    const int16_t top = NewCSFromMatrix(trMatrix{}, 1, "Top");
    ASSERT_GT(top, 0);
    made_.push_back(top);
    SetOpCS(1, top);
    SetOpCS(2, top);
    if (!secondShifted) return;
    trMatrix m;
    TranslationMatrix(m, TPt3d{2, 1, 0});
    const int16_t cs = NewCSFromMatrix(m, 1, "Shifted");
    ASSERT_GT(cs, top);
    made_.push_back(cs);
    SetOpCS(2, cs);
  }
  // The work offset word written before each operation's first feed move.
  static std::vector<std::string> OffsetsBeforeMoves(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (l.size() >= 3 && l.rfind("G5", 0) == 0 && l.find(' ') == std::string::npos) out.push_back(l);
    return out;
  }
  std::vector<int16_t> made_;
};

TEST_F(NcProgramRs274WorkOffsets, OperationsInCoordinateSystemsWithOtherOriginsGetTheirOwnOffsets) {
  MakeTwoContours(true);
  const std::vector<std::string> lines = Post();
  EXPECT_TRUE(OSKMessageBoxLog().empty()) << Joined(lines);
  EXPECT_EQ(OffsetsBeforeMoves(lines), (std::vector<std::string>{"G54", "G55"})) << Joined(lines);
  const Interpreted run = RunRs274(dir_ + "PART.NC", WriteToolTable());
  if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(run.status, 0) << Joined(run.lines) << Joined(lines);
}

// Operations each in a coordinate system of its own origin take LinuxCNC's nine work offsets in
// order, G54 to G59 and then G59.1 to G59.3, which the interpreter reads as offsets 1 to 9. A tenth
// finds no offset of its own: every operation then uses its work piece's, G54.
TEST_F(NcProgramRs274WorkOffsets, NineOperationsInTheirOwnOriginsUseG54ToG59Point3) {
  const std::vector<std::string> nine = {"G54", "G55", "G56", "G57", "G58", "G59", "G59.1", "G59.2", "G59.3"};
  for (const size_t count : {size_t(9), size_t(10)}) {
    SCOPED_TRACE(std::to_string(count) + " operations");
    TearDown();
    made_.clear();
    SetUp();
    SetPartUnits(true);
    MillTool(1, 1, 1);
    for (size_t k = 0; k < count; ++k) {
      const int16_t op = static_cast<int16_t>(k + 1);
      OpWithPath(op, Milling(1200, 10), 1, GoldenContour());
      trMatrix m;
      TranslationMatrix(m, TPt3d{3.0 * double(k), 0, 0});
      const int16_t cs = NewCSFromMatrix(m, 1, ("Origin " + std::to_string(k)).c_str());
      ASSERT_GT(cs, 0);
      made_.push_back(cs);
      SetOpCS(op, cs);
    }
    const std::vector<std::string> lines = Post();
    const std::vector<std::string> offsets = OffsetsBeforeMoves(lines);
    if (count == 9) {
      EXPECT_TRUE(OSKMessageBoxLog().empty()) << Joined(lines);
      EXPECT_EQ(offsets, nine) << Joined(lines);
    } else {
      EXPECT_EQ(offsets, std::vector<std::string>(count, "G54")) << Joined(lines);
    }
    const Interpreted run = RunRs274(dir_ + "PART.NC", WriteToolTable());
    if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
    ASSERT_EQ(run.status, 0) << Joined(run.lines) << Joined(lines);
    // The offset in force at each operation's first feed, as the interpreter selects them (its
    // own start-up one is offset 1).
    std::vector<int> selected;
    int inForce = 0;
    bool fed = true;
    for (const std::string& l : run.lines) {
      if (l.find("SET_G5X_OFFSET(") != std::string::npos) inForce = static_cast<int>(CallArguments(l, "SET_G5X_OFFSET").at(0));
      if (l.find("COMMENT(\"OP ") != std::string::npos) fed = false;
      if (!fed && (l.find("STRAIGHT_FEED(") != std::string::npos || l.find("ARC_FEED(") != std::string::npos)) {
        selected.push_back(inForce);
        fed = true;
      }
    }
    if (count == 9) {
      EXPECT_EQ(selected, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9})) << Joined(run.lines);
    } else {
      EXPECT_EQ(selected, std::vector<int>(count, 1)) << Joined(run.lines);
    }
  }
}

TEST_F(NcProgramRs274WorkOffsets, OperationsSharingOneCoordinateSystemWriteG54BeforeEach) {
  MakeTwoContours(false);
  const std::vector<std::string> lines = Post();
  EXPECT_TRUE(OSKMessageBoxLog().empty()) << Joined(lines);
  EXPECT_EQ(OffsetsBeforeMoves(lines), (std::vector<std::string>{"G54", "G54"})) << Joined(lines);
  // Each stands on its own line: the first after the tool change and its length offset, before
  // the spindle start; the second after the first operation's retract, the spindle still turning.
  int seen = 0;
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    if (lines[i] != "G54") continue;
    if (seen++ == 0) {
      EXPECT_EQ(lines[i - 1], "G43 H1") << Joined(lines);
      EXPECT_EQ(lines[i + 1], "S1200 M3") << Joined(lines);
    } else {
      EXPECT_NE(lines[i - 1], "M5") << Joined(lines);
      EXPECT_EQ(lines[i + 1].find(" M3"), std::string::npos) << Joined(lines);
    }
  }
  EXPECT_EQ(seen, 2);
}

// A copy of the shipped post writes, after each operation's offset code, its coordinate
// system's origin (272-274), its work-fixture shift (238-240) and its start origin (321-323),
// one number a line. Each is the origin of the operation's coordinate system in the part: 0 for
// the first operation, (2, 1, 0) for the second.
TEST_F(NcProgramRs274WorkOffsets, TheOriginShiftAndStartOfAnOperationAreItsCoordinateSystemsOrigin) {
  MakeTwoContours(true);
  std::ifstream in(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post");
  std::stringstream text;
  text << in.rdbuf();
  std::string post = text.str();
  const std::string anchor = "  command 918\n  command 15\n";
  const size_t at = post.find(anchor);
  ASSERT_NE(at, std::string::npos);
  std::string numbers;
  for (int32_t id : {272, 273, 274, 238, 239, 240, 321, 322, 323})
    numbers += "  number " + std::to_string(id) + "\n  command 15\n";
  post.insert(at + anchor.size(), numbers);
  const std::string path = dir_ + "origins.post";
  std::ofstream(path) << post;
  settings_->PostProcessorFile = PostFileInfo::FromPath(path);
  const std::vector<std::string> lines = Post();
  EXPECT_TRUE(OSKMessageBoxLog().empty()) << Joined(lines);
  // The nine lines after each offset code.
  std::vector<std::vector<double>> values;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != "G54" && lines[i] != "G55") continue;
    ASSERT_LE(i + 9, lines.size() - 1) << Joined(lines);
    std::vector<double> v;
    for (size_t k = 1; k <= 9; ++k) v.push_back(std::stod(lines[i + k]));
    values.push_back(v);
  }
  ASSERT_EQ(values.size(), 2u) << Joined(lines);
  const double origins[2][3] = {{0, 0, 0}, {2, 1, 0}};
  for (size_t op = 0; op < 2; ++op)
    for (size_t k = 0; k < 9; ++k)
      EXPECT_NEAR(values[op][k], origins[op][k % 3], 1e-9) << "operation " << op + 1 << ", number " << k << Joined(lines);
}

// What the CS-offset functions give for each operation the run enters, asked right after the
// loop steps onto it (the record after the operation loop's start).
struct CSOffsetSeen {
  int16_t op = 0;
  TPt3d vector{0, 0, 0};
  TPt3d components{0, 0, 0};
  std::map<std::string, double> shifts;  // the store after ResetCSOffsetShifts
};
std::vector<CSOffsetSeen>& SeenOffsets() {
  static std::vector<CSOffsetSeen> s;
  return s;
}
int32_t RecordCSOffsets(void*) {
  if (!PostOpActive) return 0;
  const OpInstID op{CurGlobalOp().op, CurGlobalOp().inst};
  if (op.op <= 0 || (!SeenOffsets().empty() && SeenOffsets().back().op == op.op)) return 0;
  CSOffsetSeen seen;
  seen.op = op.op;
  seen.vector = GetCSOffsetVector(op);
  seen.components = TPt3d{GetCSOffsetComponent(op, 0), GetCSOffsetComponent(op, 1), GetCSOffsetComponent(op, 2)};
  // The reset fills the run's store; what the run had there is put back, so the program is the
  // run's own.
  const std::map<std::string, double> kept = AxisWFOShifts();
  ResetCSOffsetShifts(op);
  seen.shifts = AxisWFOShifts();
  AxisWFOShifts() = kept;
  SeenOffsets().push_back(seen);
  return 0;
}

TEST_F(NcProgramRs274WorkOffsets, TheCSOffsetOfEachOperationIsItsCSOriginAndTheResetShiftsAgainstIt) {
  MakeTwoContours(true);
  SeenOffsets().clear();
  ASSERT_TRUE(AddPostCallBack(kPostEvAfterRecord, &RecordCSOffsets));
  const std::vector<std::string> lines = Post();
  RemovePostCallBack(kPostEvAfterRecord, &RecordCSOffsets);
  ASSERT_EQ(SeenOffsets().size(), 2u) << Joined(lines);
  const double origins[2][3] = {{0, 0, 0}, {2, 1, 0}};
  for (size_t k = 0; k < 2; ++k) {
    const CSOffsetSeen& s = SeenOffsets()[k];
    SCOPED_TRACE(s.op);
    EXPECT_EQ(s.op, int16_t(k + 1));
    const double v[3] = {s.vector.x, s.vector.y, s.vector.z};
    const double c[3] = {s.components.x, s.components.y, s.components.z};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(v[i], origins[k][i], 1e-9) << i;
      EXPECT_NEAR(c[i], origins[k][i], 1e-9) << i;  // the part is the origin mode's frame
    }
    // Every linear axis is shifted back by the CS's origin.
    ASSERT_EQ(s.shifts.size(), 3u);
    EXPECT_NEAR(s.shifts.at("X"), -origins[k][0], 1e-9);
    EXPECT_NEAR(s.shifts.at("Y"), -origins[k][1], 1e-9);
    EXPECT_NEAR(s.shifts.at("Z"), -origins[k][2], 1e-9);
  }
}

// The shift store right after each command 488 of the run, with the operation it was run on.
std::vector<std::pair<int16_t, std::map<std::string, double>>>& ShiftsAfterClear() {
  static std::vector<std::pair<int16_t, std::map<std::string, double>>> s;
  return s;
}
int32_t RecordShiftsAfterClear(void*) {
  const Korvanex::PostEngine::ProgCommand r = GetCallingCommandRecord();
  if (r.type == Korvanex::PostEngine::kRecCommand && r.command == 488)
    ShiftsAfterClear().emplace_back(CurGlobalOp().op, AxisWFOShifts());
  return 0;
}

// A post without work fixtures that clears the CS offset (command 488) where the shipped post
// writes its work offset: each operation's linear axes are shifted back by the origin of the
// operation's coordinate system, the translation the part was given, and the run ends without
// an error. The shipped post, which keeps its offsets in work fixtures, is refused by name.
TEST_F(NcProgramRs274WorkOffsets, ClearingTheCSOffsetShiftsEachOperationBackByItsCSOrigin) {
  MakeTwoContours(true);
  std::ifstream in(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post");
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string shipped = ss.str();
  const std::string offsetLine = "  command 918\n  command 15\n";
  ASSERT_NE(shipped.find(offsetLine), std::string::npos);
  for (bool fixtures : {false, true}) {
    SCOPED_TRACE(fixtures);
    std::string text = shipped;
    text.replace(text.find(offsetLine), offsetLine.size(), "  command 488\n");
    if (!fixtures) {
      ASSERT_NE(text.find("    wfoUse 1\n"), std::string::npos);
      text.replace(text.find("    wfoUse 1\n"), 13, "    wfoUse 0\n");
    }
    const std::string path = dir_ + "clear.post";
    std::ofstream(path) << text;
    settings_->PostProcessorFile = PostFileInfo::FromPath(path);
    ShiftsAfterClear().clear();
    ASSERT_TRUE(AddPostCallBack(kPostEvAfterRecord, &RecordShiftsAfterClear));
    const std::vector<std::string> lines = Post();
    RemovePostCallBack(kPostEvAfterRecord, &RecordShiftsAfterClear);
    if (fixtures) {
      ASSERT_FALSE(OSKMessageBoxLog().empty());
      EXPECT_NE(OSKMessageBoxLog().front().text.find("Call to ClearCSOffset in post with extended WFO modes"), std::string::npos)
          << OSKMessageBoxLog().front().text;
      EXPECT_TRUE(ShiftsAfterClear().empty());
      continue;
    }
    EXPECT_TRUE(OSKMessageBoxLog().empty()) << Joined(lines);
    ASSERT_EQ(ShiftsAfterClear().size(), 2u) << Joined(lines);
    const std::map<std::string, double> want[2] = {{{"X", 0.0}, {"Y", 0.0}, {"Z", 0.0}}, {{"X", -2.0}, {"Y", -1.0}, {"Z", 0.0}}};
    for (size_t k = 0; k < 2; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(ShiftsAfterClear()[k].first, int16_t(k + 1));
      ASSERT_EQ(ShiftsAfterClear()[k].second.size(), 3u);
      for (const auto& [axis, v] : want[k]) EXPECT_NEAR(ShiftsAfterClear()[k].second.at(axis), v, 1e-9) << axis;
    }
  }
}

// A second run in the same process numbers its offsets afresh and writes no value shifted by
// what the first one left in the shift store.
TEST_F(NcProgramRs274WorkOffsets, ASecondRunStartsWithFreshOffsetsAndNoShifts) {
  MakeTwoContours(true);
  const int16_t shifted = made_.back();
  SetOpCS(2, made_.front());
  const std::vector<std::string> shared = Post();
  SetOpCS(2, shifted);
  const std::vector<std::string> first = Post();
  EXPECT_EQ(OffsetsBeforeMoves(first), (std::vector<std::string>{"G54", "G55"})) << Joined(first);
  // What a run would leave behind in the store of shifts, had it applied some.
  SetOpCS(2, made_.front());
  AxisWFOShifts()["X"] = 3;
  AxisWFOShifts()["Y"] = -2;
  const std::vector<std::string> again = Post();
  EXPECT_TRUE(AxisWFOShifts().empty());
  EXPECT_EQ(again, shared) << Joined(again) << Joined(shared);
}

}  // namespace
