// The dialogs tour of the regression script on the demo part reaches the CS tools palette: its
// step toggles the actions palette's item 10, which opens window 122 from dialog 71, and its close
// step closes it again; the tour's LOG lines for the palette are the tour's fixed texts and the QA
// log counts no error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

TEST(CSToolsTour, TheTourOpensAndClosesTheCSToolsPalette) {
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-cstour");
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
  // The palette's part of the tour, as the tour writes it.
  const std::vector<std::string> log = programrun::Lines(programrun::ReadText(where.root + "log.txt"));
  const std::vector<std::string> want = {
      " open CS Tools palette",
      "          open/close CS Origin dialog",
      "          open/close Align H Axis dialog",
      "          open/close Align V Axis dialog",
      "          open/close CS Align dialog",
      " close CS Tools palette",
  };
  const auto at = std::search(log.begin(), log.end(), want.begin(), want.end());
  EXPECT_NE(at, log.end()) << programrun::ReadText(where.root + "log.txt");
  // Window 122 opened from its dialog and its slot was empty after each close: once among the
  // actions items the tour toggles on and off, once for the palette's own steps.
  EXPECT_EQ(run.output.find("'DLOG' 71 for window 122 could not be made"), std::string::npos) << run.output;
  const std::string open = "CS tools palette: window 122 open from dialog 71";
  const std::string closed = "CS tools palette: window 122 closed";
  std::vector<bool> events;  // true: opened
  for (const std::string& line : programrun::Lines(run.output)) {
    if (line.find(open) != std::string::npos) events.push_back(true);
    if (line.find(closed) != std::string::npos) events.push_back(false);
  }
  EXPECT_EQ(events, (std::vector<bool>{true, false, true, false})) << run.output;
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
