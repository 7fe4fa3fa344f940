// Whole NC programs from the shipped LinuxCNC-style post: a part on the shipped 3-axis mill with
// hand-written stored toolpaths, replayed and posted headless, the NC text compared line by line
// and read by LinuxCNC's own interpreter (scripts/rs274.sh).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "machine/interop/interop_services.h"
#include "machine/progitr/post_itr_data.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "post/tests/run/posting_replay_fixture.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_iterators.h"
#include "post/output/post_output.h"
#include "post/run/custom_post_types.h"
#include "post/run/post_callbacks.h"
#include "post/run/posting_run.h"
#include "post/run/posting_settings.h"
#include "services/ticks.h"

using namespace replaytest;
using namespace Korvanex::PostEngine;

namespace {

class NcProgram : public ReplayTest {
 public:
  using ReplayTest::Move;
  static CFeature Arc(TPt3d s, TPt3d e, TPt3d centre, int32_t direction) {
    return posttest::ArcFeature(s, e, centre, direction != 0);
  }

 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("mill_3axis.mtk");
    posttest::StartPostingTest();
    SetInterOpCalcFactory(
        [](ProgItr*, int32_t, bool) -> std::unique_ptr<InterOpCalc> { return std::make_unique<posttest::LevelLink>(1, nullptr, true); });
    settings_ = std::make_shared<PostingSettings>();
    settings_->PostProcessorFile = PostFileInfo::FromPath(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post");
    settings_->OutputFiles[1] = PostFileInfo::FromPath(dir_ + "PART.NC");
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
  std::vector<std::string> Post() {
    OSKClearMessageBoxLog();
    EXPECT_TRUE(InitPost(settings_, false));
    EXPECT_FALSE(PostProcess(false));
    PostCleanup();
    std::vector<std::string> lines;
    for (std::string l : PostFiles().Lines()) {
      while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
      lines.push_back(l);
    }
    return lines;
  }

  std::shared_ptr<PostingSettings> settings_;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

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
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "S1200 M3"), 2) << Joined(lines);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "G3 Y1. J.5"), 2) << Joined(lines);
}

// ---- The part read by LinuxCNC's interpreter ----

// The words of an NC line: letter and value.
std::vector<std::pair<char, double>> Words(const std::string& line) {
  std::vector<std::pair<char, double>> out;
  for (size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (c < 'A' || c > 'Z') {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < line.size() && (std::isdigit(static_cast<unsigned char>(line[end])) || line[end] == '.' ||
                                 line[end] == '-' || line[end] == '+'))
      ++end;
    out.emplace_back(c, std::atof(line.substr(i + 1, end - i - 1).c_str()));
    i = end;
  }
  return out;
}
bool HasCode(const std::vector<std::pair<char, double>>& words, char letter, double value) {
  for (const auto& w : words)
    if (w.first == letter && std::fabs(w.second - value) < 1e-9) return true;
  return false;
}
bool HasLetter(const std::vector<std::pair<char, double>>& words, char letter) {
  for (const auto& w : words)
    if (w.first == letter) return true;
  return false;
}

// The interpreter's run of a program: its exit status and canonical lines.
struct Interpreted {
  int status = -1;
  std::vector<std::string> lines;
};
Interpreted RunRs274(const std::string& nc, const std::string& tools) {
  Interpreted r;
  const std::string cmd = "'" + std::string(KV_SCRIPTS_DIR) + "/rs274.sh' -t '" + tools + "' '" + nc + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::string line;
  while (fgets(buf, sizeof buf, p)) {
    line += buf;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      r.lines.push_back(line);
      line.clear();
    }
  }
  const int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}
// The numbers inside the parentheses of a canonical call such as "ARC_FEED(1.0, 2.0, ...)".
std::vector<double> CallArguments(const std::string& line, const std::string& call) {
  std::vector<double> out;
  const size_t at = line.find(call + "(");
  if (at == std::string::npos) return out;
  std::stringstream in(line.substr(at + call.size() + 1));
  std::string item;
  while (std::getline(in, item, ',')) out.push_back(std::atof(item.c_str()));
  return out;
}

class NcProgramRs274 : public NcProgram {
 protected:
  // An inch or millimetre part with a contour around a shape with arcs, a pocket around an
  // island, and six holes on a bolt circle drilled as FI-RO and as a chip-breaker peck cycle, on
  // three tools. The peck cycle backs off by peckRetract after each peck; 0 only stops there.
  void MakePart(bool inches, double peckRetract = 0.02) {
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
    EXPECT_EQ(lines[1].rfind(inches ? "G20" : "G21", 0), 0u) << lines[1];
    // Every arc carries a centre word and no K; its ends lie at one distance from its centre
    // within the format's last decimal.
    double x = 0, y = 0;
    int motion = -1;
    std::vector<std::pair<double, double>> arcEnds;
    std::vector<std::string> cycleBlocks;
    int openCycle = -1;
    std::vector<int> holesPerCycle;
    for (const std::string& line : lines) {
      const auto words = Words(line);
      for (int g : {0, 1, 2, 3})
        if (HasCode(words, 'G', g)) motion = g;
      if (HasCode(words, 'G', 81) || HasCode(words, 'G', 73)) {
        openCycle = HasCode(words, 'G', 81) ? 81 : 73;
        holesPerCycle.push_back(0);
        motion = openCycle;
      }
      if (HasCode(words, 'G', 80)) {
        openCycle = -1;
        motion = -1;
      }
      double nx = x, ny = y, i = 0, j = 0;
      bool moved = false;
      for (const auto& w : words) {
        if (w.first == 'X') nx = w.second, moved = true;
        if (w.first == 'Y') ny = w.second, moved = true;
        if (w.first == 'Z') moved = true;
        if (w.first == 'I') i = w.second;
        if (w.first == 'J') j = w.second;
      }
      if (openCycle > 0 && moved && !HasCode(words, 'G', 80)) ++holesPerCycle.back();
      if ((motion == 2 || motion == 3) && moved) {
        EXPECT_TRUE(HasLetter(words, 'I') || HasLetter(words, 'J')) << line;
        EXPECT_FALSE(HasLetter(words, 'K')) << line;
        const double cx = x + i, cy = y + j;
        EXPECT_NEAR(std::hypot(x - cx, y - cy), std::hypot(nx - cx, ny - cy), 2e-4) << line;
        arcEnds.emplace_back(nx, ny);
      }
      x = nx;
      y = ny;
    }
    EXPECT_EQ(arcEnds.size(), 7u);
    // One canned-cycle block per hole between the cycle code and G80.
    EXPECT_EQ(holesPerCycle, (std::vector<int>{6, 6})) << Joined(lines);

    const Interpreted run = RunRs274(dir_ + "PART.NC", WriteToolTable());
    if (run.status == 77) GTEST_SKIP() << "LinuxCNC's interpreter rs274 is not installed and could not be fetched";
    ASSERT_EQ(run.status, 0) << Joined(run.lines) << Joined(lines);
    // The interpreter's arcs end where ours do.
    std::vector<std::pair<double, double>> feeds;
    size_t arc = 0;
    const double unit = inches ? 1.0 : 1.0;
    for (const std::string& l : run.lines) {
      if (l.find("ARC_FEED(") != std::string::npos) {
        const std::vector<double> a = CallArguments(l, "ARC_FEED");
        ASSERT_GE(a.size(), 2u) << l;
        ASSERT_LT(arc, arcEnds.size()) << l;
        EXPECT_NEAR(a[0], arcEnds[arc].first * unit, 1e-4) << l;
        EXPECT_NEAR(a[1], arcEnds[arc].second * unit, 1e-4) << l;
        ++arc;
      }
      if (l.find("STRAIGHT_FEED(") != std::string::npos) {
        const std::vector<double> a = CallArguments(l, "STRAIGHT_FEED");
        if (a.size() >= 3 && std::fabs(a[2] - -0.5) < 1e-4) feeds.emplace_back(a[0], a[1]);
      }
    }
    EXPECT_EQ(arc, arcEnds.size());
    // Every hole of the pattern is drilled to its depth at its X and Y, by both cycles.
    for (const TPt3d& h : holes_) {
      const auto n = std::count_if(feeds.begin(), feeds.end(), [&](const std::pair<double, double>& f) {
        return std::fabs(f.first - h.x) < 1e-4 && std::fabs(f.second - h.y) < 1e-4;
      });
      EXPECT_EQ(n, 2) << h.x << " " << h.y;
    }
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

// Pecks that do not back off still leave each hole its cutting feed to the bottom, so the
// chip-breaker cycle posts a block for every hole.
TEST_F(NcProgramRs274, AChipBreakerWithoutARetractStillPostsEveryHole) {
  MakePart(true, 0.0);
  const std::vector<std::string> lines = Post();
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  CheckProgram(lines, true);
}

}  // namespace
