// The dialogs tour of the regression script on the demo part opens the extend-surface dialog
// (window 224 from dialog 15098) and closes it again; the program exits cleanly and the QA log
// counts no error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

TEST(ExtendSurfaceTour, TheTourOpensAndClosesTheExtendSurfaceDialog) {
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-extendtour");
  ASSERT_FALSE(where.root.empty());
  std::ofstream(where.root + "tour.txt") << "@CMD ERR_LOG \"" << where.root << "qa.txt\"\n"
                                         << "@CMD LOG \"" << where.root << "log.txt\"\n"
                                         << "OPEN_FILE \"samples/demo-mill.ekvx\"\n"
                                         << "@CMD TEST_WIND_RES\n@CMD ERR_END\n@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
  const programrun::ProgramRun run =
      programrun::RunProgram(KV_PROGRAM_BINARY, {"-s", where.root + "tour.txt"}, where, {},
                             std::chrono::minutes(2), {"KV_LOG=debug"});
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  for (const std::string& line : programrun::Lines(programrun::ReadText(where.root + "qa.txt")))
    EXPECT_NE(line.rfind("Error:", 0), 0u) << line;
  // The surface palette's part of the tour is in the LOG file.
  EXPECT_NE(programrun::ReadText(where.root + "log.txt").find(" close Surface Modeling palette"), std::string::npos);
  EXPECT_EQ(run.output.find("'DLOG' 15098 for window 224 could not be made"), std::string::npos) << run.output;
  std::vector<bool> events;  // true: opened
  for (const std::string& line : programrun::Lines(run.output)) {
    if (line.find("Extend surface dialog: window 224 open from dialog 15098") != std::string::npos) events.push_back(true);
    if (line.find("Extend surface dialog: window 224 closed") != std::string::npos) events.push_back(false);
  }
  EXPECT_EQ(events, (std::vector<bool>{true, false})) << run.output;
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
