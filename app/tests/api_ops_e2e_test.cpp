// A plug-in's own operations in the built program: a script opens the demo part and runs the
// plug-in, which makes a drilling over three points and a cut round a rectangle with one rounded
// corner, and walks the closed chain of the part's first line; the script then posts the part.
// What the plug-in is answered is read from a golden file; LinuxCNC's interpreter judges the NC
// file: the drill feeds down to the hole bottoms at each of the three points, and the rounded
// corner is an arc. The chain's golden lines are the plate's contour: four lines, four corner
// arcs of radius 0.5 (each a quarter turn counter-clockwise, one per quadrant) and the eight
// points that join them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/program_run.h"
#include "platform/tests/support/test_skip.h"

namespace {

namespace fs = std::filesystem;

struct Move {
  std::string kind;
  double x, y, z;
};

std::vector<Move> Moves(const std::string& canon) {
  const std::regex move(R"((STRAIGHT_TRAVERSE|STRAIGHT_FEED)\(([-0-9.]+), ([-0-9.]+), ([-0-9.]+))");
  std::vector<Move> out;
  std::istringstream in(canon);
  std::smatch m;
  for (std::string line; std::getline(in, line);)
    if (std::regex_search(line, m, move)) out.push_back({m[1], std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
  return out;
}

// Whether the tool, standing over (x, y), feeds down there to depth or below.
bool FeedsDownAt(const std::vector<Move>& moves, double x, double y, double depth) {
  for (size_t i = 1; i < moves.size(); ++i) {
    const Move& a = moves[i - 1];
    const Move& b = moves[i];
    const bool over = std::fabs(a.x - x) < 1e-4 && std::fabs(a.y - y) < 1e-4 && std::fabs(b.x - x) < 1e-4 &&
                      std::fabs(b.y - y) < 1e-4;
    if (over && b.kind == "STRAIGHT_FEED" && b.z < a.z && b.z <= depth + 1e-4) return true;
  }
  return false;
}

TEST(ApiOpsProgram, APlugInsOwnOperationsArePostedAndItsChainIsTheContours) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-api-ops");
  ASSERT_FALSE(where.root.empty());
  const std::string answers = where.root + "answers.txt", nc = where.root + "ops.ngc", qa = where.root + "qa.txt";
  const std::string script = programrun::DemoPlugInPostScript(qa, "api_ops.so", 0, KV_PROGRAM_DIR "/posts", nc);
  programrun::ProgramRun run;
  const std::string error = programrun::RunScriptWithPlugIn(
      KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, "api_ops.so", where, script, answers, &run);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(programrun::ReadText(answers), programrun::ReadText(KV_APP_TEST_DATA "/api_ops_answers.txt"))
      << run.output;
  ASSERT_TRUE(fs::exists(nc)) << programrun::ReadText(qa) << run.output;

  std::string canon;
  const int status = programrun::InterpretNc(KV_SCRIPTS_DIR, std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.tbl",
                                             nc, &canon);
  if (status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(status, 0) << canon;
  const std::vector<Move> moves = Moves(canon);
  for (const double x : {1.0, 1.5, 2.0}) EXPECT_TRUE(FeedsDownAt(moves, x, 4.0, -0.3)) << x << "\n" << canon;
  // The rounded corner: a counter-clockwise quarter circle from (7.5, -3) to (8, -2.5) about
  // (7.5, -2.5), at the cut's depth.
  const std::regex arc(R"(ARC_FEED\(([-0-9.]+), ([-0-9.]+), ([-0-9.]+), ([-0-9.]+), ([-0-9]+), ([-0-9.]+))");
  bool corner = false;
  for (std::sregex_iterator it(canon.begin(), canon.end(), arc), end; it != end; ++it) {
    const std::smatch& m = *it;
    if (std::fabs(std::stod(m[1]) - 8.0) < 1e-4 && std::fabs(std::stod(m[2]) + 2.5) < 1e-4 &&
        std::fabs(std::stod(m[3]) - 7.5) < 1e-4 && std::fabs(std::stod(m[4]) + 2.5) < 1e-4 && std::stoi(m[5]) == 1 &&
        std::fabs(std::stod(m[6]) + 0.1) < 1e-4)
      corner = true;
  }
  EXPECT_TRUE(corner) << canon;
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
