// A plug-in's one-call pocket in the built program: a script opens the demo part, gives it a
// stock box (View > Geometry Extents), names the LinuxCNC post and an NC file and runs
// "api_pocket.so". The plug-in finds the demo pocket's boundary among the part's chains by itself
// (the chain round the island), asks for a pocket path inside it with a tool of radius 0.125 down
// to -0.25 and no stock left on the walls, writes it into a new operation on the end mill
// (tool 1) and starts the posting. What it is answered equals a golden file written from the
// demo's numbers: the boundary is the 4 x 3 outline from (5, 4) to (9, 7), four lines and four
// corner arcs, counter-clockwise; tools 1 to 3 are the part's, so 4 is free before and after (the
// temporary tool is gone); the part opens with its process list empty (the processes stay in the
// operations' groups), and the call leaves it empty. LinuxCNC's interpreter then reads the NC
// file: every cut of tool 1 at the new floor lies inside the outline by the tool's radius, and
// the cuts come within a step-over of the inset outline on every side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "app/tests/program_run.h"
#include "platform/tests/support/test_skip.h"

namespace {

namespace fs = std::filesystem;

TEST(ApiPocketProgram, APlugInsOneCallPocketOnTheDemoBoundaryIsPostedAndTheInterpreterReadsIt) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-api-pocket");
  ASSERT_FALSE(where.root.empty());
  const std::string answers = where.root + "answers.txt", nc = where.root + "pocket.ngc", qa = where.root + "qa.txt";
  std::ostringstream script;
  script << "@CMD ERR_LOG \"" << qa << "\"\n"
         << "OPEN_FILE \"samples/demo-mill.ekvx\"\n"
         // The demo part has no stock, and a calculation refuses a part without one: View >
         // Geometry Extents (menu 4, item 12) gives its work piece a stock box round the part.
         << "MENU_SELECT " << 4 * 65536L + 12 << " 0\n"
         << "POST_FORMAT \"posts/linuxcnc-mill.post\"\n"
         << "POST_PROGRAM \"" << nc << "\"\n"
         << "@CMD RUN_PLUGIN 1 \"api_pocket.so\" 0\n"
         << "@CMD NO_SAVE_CLOSE\n"
         << "@CMD EXIT\n";
  programrun::ProgramRun run;
  const std::string error = programrun::RunScriptWithPlugIn(KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, "api_pocket.so",
                                                            where, script.str(), answers, &run);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(programrun::ReadText(answers), programrun::ReadText(KV_APP_TEST_DATA "/api_pocket_answers.txt"))
      << programrun::ReadText(qa) << run.output;
  ASSERT_TRUE(fs::exists(nc)) << programrun::ReadText(qa) << run.output;

  std::string canon;
  const int status = programrun::InterpretNc(KV_SCRIPTS_DIR, std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.tbl",
                                             nc, &canon);
  if (status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(status, 0) << canon;

  // The end points of tool 1's feeds at the new floor (the demo's own cuts of that tool stop at
  // -0.2 and -0.1): inside the outline (5, 4) to (9, 7) inset by the radius 0.125.
  const std::regex feed(R"((STRAIGHT_FEED|ARC_FEED)\(([-0-9.]+), ([-0-9.]+), ([-0-9.]+), ([-0-9.]+)(, ([-0-9]+), ([-0-9.]+))?)");
  const double r = 0.125, tol = 1e-4;
  int tool = 0, cuts = 0;
  double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
  std::istringstream in(canon);
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (line.find("CHANGE_TOOL(") != std::string::npos) tool = static_cast<int>(programrun::CanonArg(line, 0));
    if (tool != 1 || !std::regex_search(line, m, feed)) continue;
    const bool arc = m[1] == "ARC_FEED";
    const double x = std::stod(m[2]), y = std::stod(m[3]);
    const double z = arc ? std::stod(m[8]) : std::stod(m[4]);
    if (std::fabs(z + 0.25) > tol) continue;
    ++cuts;
    lo[0] = std::min(lo[0], x), lo[1] = std::min(lo[1], y), hi[0] = std::max(hi[0], x), hi[1] = std::max(hi[1], y);
    EXPECT_GE(x, 5 + r - tol) << line;
    EXPECT_LE(x, 9 - r + tol) << line;
    EXPECT_GE(y, 4 + r - tol) << line;
    EXPECT_LE(y, 7 - r + tol) << line;
  }
  EXPECT_GT(cuts, 8) << canon;
  // The pocket is cleared out to its walls: on every side the cuts come within one step-over
  // (0.1) of the inset outline, whatever the order of the passes.
  const double step = 0.1;
  EXPECT_LE(lo[0], 5 + r + step + tol);
  EXPECT_LE(lo[1], 4 + r + step + tol);
  EXPECT_GE(hi[0], 9 - r - step - tol);
  EXPECT_GE(hi[1], 7 - r - step - tol);
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
