// The dialogs tour of the regression script on the demo part reaches the small geometry dialogs:
// each opens from its own resources (no dialog that could not be made is logged for their
// windows) and closes again, and the QA log counts no error of theirs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

TEST(SmallGeometryTour, TheTourOpensAndClosesTheSmallGeometryDialogs) {
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-smalltour");
  ASSERT_FALSE(where.root.empty());
  std::ofstream(where.root + "tour.txt") << "@CMD ERR_LOG \"" << where.root << "qa.txt\"\n"
                                         << "@CMD LOG \"" << where.root << "log.txt\"\n"
                                         << "OPEN_FILE \"samples/demo-mill.ekvx\"\n"
                                         << "@CMD TEST_WIND_RES\n@CMD ERR_END\n@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
  const programrun::ProgramRun run = programrun::RunProgramInHome(KV_PROGRAM_BINARY, where.root, {"-s", where.root + "tour.txt"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string qa = programrun::ReadText(where.root + "qa.txt");
  // The tour walks every kind of the hole wizard, each with its page: no missing-page alert, and
  // nothing else may err.
  const std::string missingPage = "Error: The wizard has no page to go to: choose what the page before it asks for first.";
  size_t errors = 0, missing = 0;
  for (const std::string& line : programrun::Lines(qa)) {
    if (line.rfind("Error:", 0) != 0) continue;
    ++errors;
    if (line == missingPage) ++missing;
  }
  EXPECT_EQ(errors, missing) << qa;
  EXPECT_EQ(missing, 0u) << qa;
  EXPECT_EQ(errors, 0u) << qa;
  // The windows of the point-on-arc (190), ellipse (154), gear (168), select-by-name (146),
  // select-by-reference (145), mouse position (150), rotary milling (223), toolpath scale (170),
  // SAT import (148) and segment-spline (26) dialogs.
  for (int window : {190, 154, 168, 146, 145, 150, 223, 170, 148, 26}) {
    const std::string failed = "for window " + std::to_string(window) + " could not be made";
    EXPECT_EQ(run.output.find(failed), std::string::npos) << run.output;
  }
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
