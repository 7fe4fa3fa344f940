// A plug-in editing the part geometry in the built program: a script opens the demo part, counts
// its geometry, runs the plug-in, counts again, saves the part under a new name, opens the saved
// part and counts a third time. The plug-in adds a closed outline of four lines, a full circle,
// a shape of a line and an arc and a point, grows the circle, deletes the point, selects the
// outline's chain and builds the selected shapes (one outer loop, counter-clockwise, that starts
// as every closed chain does at the middle of the picked entity, the outline's first side from
// (10, 10) to (12, 10): five elements, the first from (11, 10) to (12, 10)); what it is answered
// is read from a golden file. The QA log's counts judge the
// part: after the run 5 lines and 2 circles more (the points the joins made counted as well),
// and the same again after the save and the reopen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

struct Counts {
  long points = 0, lines = 0, circles = 0, curves = 0;
};

// Every "WG:" line of the QA log, in order.
std::vector<Counts> WGCounts(const std::string& qa) {
  const std::regex count(R"(WG: (\d+) = Points: (\d+), Lines: (\d+), Circles: (\d+), Curves: (\d+))");
  std::vector<Counts> out;
  for (std::sregex_iterator it(qa.begin(), qa.end(), count), end; it != end; ++it)
    out.push_back({std::stol((*it)[2]), std::stol((*it)[3]), std::stol((*it)[4]), std::stol((*it)[5])});
  return out;
}

TEST(ApiGeometryProgram, APlugInsGeometryEditsAreSavedWithThePart) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-api-geometry");
  ASSERT_FALSE(where.root.empty());
  const std::string answers = where.root + "answers.txt", qa = where.root + "qa.txt";
  const std::string saved = where.root + "edited.ekvx";
  std::ostringstream script;
  script << "@CMD ERR_LOG \"" << qa << "\"\n"
         << "OPEN_FILE \"samples/demo-mill.ekvx\"\n"
         << "@CMD DUMP_GEOM_COUNTS\n"
         << "@CMD RUN_PLUGIN 1 \"api_geometry.so\" 0\n"
         << "@CMD DUMP_GEOM_COUNTS\n"
         << "SAVE_AS \"" << saved << "\"\n"
         << "CLOSE_FILE\n"
         << "OPEN_FILE \"" << saved << "\"\n"
         << "@CMD DUMP_GEOM_COUNTS\n"
         << "@CMD NO_SAVE_CLOSE\n"
         << "@CMD EXIT\n";
  programrun::ProgramRun run;
  const std::string error = programrun::RunScriptWithPlugIn(
      KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, "api_geometry.so", where, script.str(), answers, &run);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(programrun::ReadText(answers), programrun::ReadText(KV_APP_TEST_DATA "/api_geometry_answers.txt"))
      << run.output;
  ASSERT_TRUE(fs::exists(saved)) << programrun::ReadText(qa) << run.output;

  const std::vector<Counts> counts = WGCounts(programrun::ReadText(qa));
  ASSERT_EQ(counts.size() % 3, 0u) << programrun::ReadText(qa);
  ASSERT_FALSE(counts.empty()) << programrun::ReadText(qa);
  // The current workgroup is the demo part's first: its line of each dump.
  const size_t n = counts.size() / 3;
  const Counts& first = counts[0];
  const Counts& second = counts[n];
  const Counts& third = counts[2 * n];
  EXPECT_EQ(second.lines, first.lines + 5);
  EXPECT_EQ(second.circles, first.circles + 2);
  EXPECT_EQ(second.curves, first.curves);
  // The outline's four corners and the shape's three points; the plug-in's own point is gone.
  EXPECT_EQ(second.points, first.points + 7);
  EXPECT_EQ(third.points, second.points);
  EXPECT_EQ(third.lines, second.lines);
  EXPECT_EQ(third.circles, second.circles);
  EXPECT_EQ(third.curves, second.curves);
  // The golden numbers against the first counts: the demo part's line and circle lists have no
  // free slots, so the outline's first line takes the slot after the last line, the circle the
  // one after the last circle and the shape's line the one after the outline's four. (The
  // point's slot is not checked: live counts do not tell which point slots the joins went through.)
  const std::string golden = programrun::ReadText(KV_APP_TEST_DATA "/api_geometry_answers.txt");
  const auto has = [&golden](const std::string& what, long slot, int type) {
    return golden.find(what + " " + std::to_string(slot * 20 + type) + "\n") != std::string::npos;
  };
  EXPECT_TRUE(has("first line", first.lines + 1, 1)) << golden;
  EXPECT_TRUE(has("circle", first.circles + 1, 2)) << golden;
  EXPECT_TRUE(has("shape", first.lines + 5, 1)) << golden;
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
