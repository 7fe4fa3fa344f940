// The regression script end to end: the built program plays the shipped regress.txt on the demo
// part headless in a private home (toolpath checks, two random regenerations with checks, two
// posts compared byte for byte) and exits normally; a REDO_OP line that RANDOM_OP wrote, played
// in a script of its own, posts the same NC program as the random run did.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;
using programrun::Lines;
using programrun::ProgramRun;
using programrun::ReadText;

class RegressScript : public ::testing::Test {
 protected:
  void SetUp() override {
    const programrun::PrivateHome fresh = programrun::MakePrivateHome("kv-regress");
    ASSERT_FALSE(fresh.root.empty());
    root_ = fresh.root;
    program_ = std::string(KV_PROGRAM_DIR) + "/";
    ASSERT_TRUE(fs::exists(program_ + "samples/regress.txt")) << "the build copies the regression script";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  ProgramRun RunProgram(const std::vector<std::string>& args) {
    return programrun::RunProgramInHome(KV_PROGRAM_BINARY, root_, args);
  }
  // A script of this test's own: the demo part regenerated, the lines, then a post to nc.
  std::string Script(const std::string& name, const std::string& lines, const std::string& nc) {
    const std::string path = root_ + name + ".txt";
    std::ofstream(path) << "@CMD ERR_LOG \"" << root_ << name << ".qa.txt\"\n"
                        << "@CMD LOG \"" << root_ << name << ".log.txt\"\n"
                        << "OPEN_FILE \"samples/demo-mill.ekvx\"\n@CMD REDO_ALL_OPS 1\n"
                        << lines << "POST_FORMAT \"posts/linuxcnc-mill.post\"\nPOST_PROGRAM \"" << nc
                        << "\"\n@CMD PROCESS_POST 0 COMMENTS 1\n@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
    return path;
  }
  std::string root_, program_;
};

TEST_F(RegressScript, TheShippedScriptChecksRegeneratesPostsTwiceAndFindsNoDifference) {
  const std::string out = program_ + "samples/out/";
  for (const char* f : {"regress.res", "regress.ref", "regress_LOG.txt", "regress_QA_Log.txt"})
    std::remove((out + f).c_str());
  const ProgramRun run = RunProgram({"-s", "samples/regress.txt"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string qa = ReadText(out + "regress_QA_Log.txt");
  EXPECT_NE(qa.find("--- Compare two files\n    TOTAL FILES IN DIRECTORY: 1\n    TOTAL FILES COMPARED: 1\n"
                    "    TOTAL FILES WITH DIFFERENCES: 0\n"),
            std::string::npos)
      << qa;
  // The equal result was deleted, the reference stays.
  EXPECT_FALSE(fs::exists(out + "regress.res"));
  EXPECT_TRUE(fs::exists(out + "regress.ref"));
  // Two lines per operation; each a REDO_OP line of its operation, or for an operation that takes
  // no draw (the drilling) the line before it again.
  const std::vector<std::string> log = Lines(ReadText(out + "regress_LOG.txt"));
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(log.size() % 2, 0u);
  const std::regex line(
      "@CMD REDO_OP (\\d+) TOOLTYPE [012] RADIUS +[0-9.]+ CORNER_RADIUS +[0-9.]+ STOCK +[0-9.]+ FSTOCK +[0-9.]+ "
      "TOL +[0-9.]+");
  std::smatch m;
  for (size_t i = 0; i < log.size(); ++i) {
    ASSERT_TRUE(std::regex_match(log[i], m, line)) << log[i];
    if (std::stoi(m[1]) != int(i / 2) + 1) EXPECT_EQ(log[i], log[i - 1]) << i;
  }
  EXPECT_EQ(std::stoi(log[0].substr(13)), 1);
}

TEST_F(RegressScript, ALineOfTheRandomRunReplaysItsRegeneration) {
  const ProgramRun random = RunProgram({"-s", Script("random", "@CMD RANDOM_OP 2 CYCLES 1\n", root_ + "random.ngc")});
  ASSERT_EQ(random.exitCode, 0) << random.output;
  const std::vector<std::string> log = Lines(ReadText(root_ + "random.log.txt"));
  ASSERT_EQ(log.size(), 1u);
  ASSERT_EQ(log[0].rfind("@CMD REDO_OP 2 ", 0), 0u) << log[0];
  const ProgramRun replay = RunProgram({"-s", Script("replay", log[0] + "\n", root_ + "replay.ngc")});
  ASSERT_EQ(replay.exitCode, 0) << replay.output << ReadText(root_ + "replay.qa.txt");
  const std::string a = ReadText(root_ + "random.ngc"), b = ReadText(root_ + "replay.ngc");
  ASSERT_FALSE(a.empty());
  // Each program names itself after its NC file on its second line; all the rest is the same.
  const size_t endA = a.find('\n', a.find('\n') + 1), endB = b.find('\n', b.find('\n') + 1);
  ASSERT_NE(endA, std::string::npos);
  ASSERT_NE(endB, std::string::npos);
  EXPECT_EQ(a.substr(0, endA), "%\n(PROGRAM RANDOM)");
  EXPECT_EQ(b.substr(0, endB), "%\n(PROGRAM REPLAY)");
  EXPECT_EQ(a.substr(endA), b.substr(endB));
}

TEST_F(RegressScript, TheTourOnTheDemoPartWritesItsLinesInOrderAndTheProgramEndsNormally) {
  const ProgramRun run = RunProgram({"-s", Script("tour", "@CMD TEST_WIND_RES\n", root_ + "tour.ngc")});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The demo's three tools and five operations; no solids.
  EXPECT_EQ(ReadText(root_ + "tour.log.txt"), ReadText(std::string(KV_APP_TEST_DATA) + "/tour_demo.txt"));
  EXPECT_NE(ReadText(root_ + "tour.qa.txt").find("--- Dialogs, Palettes & Menus check\n"), std::string::npos);
}

// Every operation of the demo passes: the contours and the pocket within their levels, each
// drilling's points at their own holes' depth (the drill records keep no single bottom level).
TEST_F(RegressScript, TheToolpathCheckFindsNoFaultInTheDemoPart) {
  const ProgramRun run = RunProgram({"-s", Script("check", "@CMD VALID_CHECK 0\n", root_ + "check.ngc")});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string qa = ReadText(root_ + "check.qa.txt");
  ASSERT_NE(qa.find("--- Redo All Operations\n"), std::string::npos) << qa;
  for (const std::string& line : Lines(qa)) {
    // The holder database ships with an issue of its own.
    if (line == "Error: Holder DB not available") continue;
    EXPECT_NE(line.rfind("Error: ", 0), 0u) << line;
  }
}

// The two draws of the regression script for the pocket, replayed in turn after the first
// regeneration: the first asked for a ball with a corner radius of 0 (which had left the tool no
// radius, the rings on the walls and a gap between two moves), the second came after it (and had
// read the first run's stepover of nothing as its own, never closing the rings in). Both now end
// at once with toolpaths the check passes, and the posted pocket keeps the second tool's centre
// inside the outline and off the island by its radius, judged by the rounded rectangle's own
// distance formula at every move's end.
TEST_F(RegressScript, TheRegressionDrawsOfThePocketReplayJoinedAndClearOfTheWalls) {
  const std::string draws =
      "@CMD REDO_OP 2 TOOLTYPE 2 RADIUS 0.16971773 CORNER_RADIUS 0 STOCK 0.06191039 FSTOCK 0.08713324 TOL 0\n"
      "@CMD VALID_CHECK 2\n"
      "@CMD REDO_OP 2 TOOLTYPE 1 RADIUS 0.17142793 CORNER_RADIUS 0 STOCK 0.12296473 FSTOCK 0.02427463 TOL 0\n"
      "@CMD VALID_CHECK 2\n";
  const ProgramRun run = RunProgram({"-s", Script("draws", draws, root_ + "draws.ngc")});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string qa = ReadText(root_ + "draws.qa.txt");
  for (const std::string& line : Lines(qa)) {
    if (line == "Error: Holder DB not available") continue;
    EXPECT_NE(line.rfind("Error: ", 0), 0u) << line;
  }
  const std::vector<std::string> nc = Lines(ReadText(root_ + "draws.ngc"));
  const double r = 0.17142793, tol = 0.0003;
  // The signed distance to the outline (a 4 x 3 rectangle about (7, 5.5), corners of radius 0.3)
  // and the distance to the island (the square from (6.5, 5) to (7.5, 6)).
  auto outline = [](double x, double y) {
    const double qx = std::fabs(x - 7) - (2 - 0.3), qy = std::fabs(y - 5.5) - (1.5 - 0.3);
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - 0.3;
  };
  auto island = [](double x, double y) {
    const double qx = std::fabs(x - 7) - 0.5, qy = std::fabs(y - 5.5) - 0.5;
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0);
  };
  bool inPocket = false;
  double x = 0, y = 0, z = 0;
  int cuts = 0;
  const std::regex word("([XYZ])(-?[0-9]*\\.?[0-9]*)");
  for (const std::string& line : nc) {
    if (line.rfind("(OP ", 0) == 0) inPocket = line.rfind("(OP 2:", 0) == 0;
    if (!inPocket || line.empty() || line[0] == '(') continue;
    for (std::sregex_iterator it(line.begin(), line.end(), word), end; it != end; ++it) {
      const double v = std::stod((*it)[2]);
      if ((*it)[1] == "X") x = v;
      else if ((*it)[1] == "Y") y = v;
      else z = v;
    }
    if (std::fabs(z + 0.2) > 1e-6) continue;
    ++cuts;
    EXPECT_LE(outline(x, y), -r + tol) << line;
    EXPECT_GE(island(x, y), r - tol) << line;
  }
  EXPECT_GT(cuts, 20);
}

}  // namespace
