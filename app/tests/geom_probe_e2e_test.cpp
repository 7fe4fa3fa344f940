// A plug-in's workgroup and CS made in the built program survive a save and a reopen: a script
// opens the demo part, counts its geometry into the QA log, runs the geometry probe (dispatch 4:
// it counts the points, lines and circles, makes the workgroup "KV probe" and the CS "KV 30"
// turned 30 degrees about Z with work fixture offset 2, and keeps their numbers), saves the part,
// closes it, opens the saved part (one empty workgroup more in the QA log) and runs the probe again (dispatch 5: the workgroup's name read
// back, (1, 0, 0) of the CS mapped into the part and back). The counts are judged by the QA
// log's, the rest by the golden file (cos and sin of 30 degrees).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

TEST(GeomProbeProgram, APlugInsWorkgroupAndCSAreSavedWithThePart) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  programrun::ScopedRunFolder folder("kv-geom-probe");
  const programrun::PrivateHome& where = folder.where;
  ASSERT_FALSE(where.root.empty());
  const std::string answers = where.root + "answers.txt", qa = where.root + "qa.txt";
  // The run folder's own file: the copy's samples folder is the build's.
  const std::string saved = where.root + "geom.ekvx";
  std::ostringstream script;
  script << "@CMD ERR_LOG \"" << qa << "\"\n"
         << "OPEN_FILE \"samples/demo-mill.ekvx\"\n"
         << "@CMD DUMP_GEOM_COUNTS\n"
         << "@CMD RUN_PLUGIN 1 \"geom_probe.so\" 4\n"
         << "SAVE_AS \"" << saved << "\"\n"
         << "CLOSE_FILE\n"
         << "OPEN_FILE \"" << saved << "\"\n"
         << "@CMD DUMP_GEOM_COUNTS\n"
         << "@CMD RUN_PLUGIN 1 \"geom_probe.so\" 5\n"
         << "@CMD NO_SAVE_CLOSE\n"
         << "@CMD EXIT\n";
  programrun::ProgramRun run;
  const std::string error = programrun::RunScriptWithPlugIn(KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, "geom_probe.so",
                                                            where, script.str(), answers, &run);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(fs::exists(saved)) << programrun::ReadText(qa) << run.output;

  // The probe's counts are the QA log's counts of the current workgroup (its first line).
  const std::string log = programrun::ReadText(qa);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(log, m, std::regex(R"(WG: \d+ = Points: (\d+), Lines: (\d+), Circles: (\d+))")))
      << log;
  const std::string counts = "points " + m[1].str() + " lines " + m[2].str() + " circles " + m[3].str() + "\n";
  // The reopened part has one workgroup more, and it is empty.
  const std::regex wgLine(R"(WG: \d+ = Points: (\d+), Lines: (\d+), Circles: (\d+), Curves: (\d+))");
  std::vector<std::string> lines;
  for (std::sregex_iterator it(log.begin(), log.end(), wgLine), end; it != end; ++it) lines.push_back(it->str());
  ASSERT_EQ(lines.size() % 2, 1u) << log;
  const size_t before = lines.size() / 2;
  EXPECT_NE(std::find_if(lines.begin() + long(before), lines.end(),
                         [](const std::string& l) { return l.find("= Points: 0, Lines: 0, Circles: 0, Curves: 0") != std::string::npos; }),
            lines.end())
      << log;
  const std::string got = programrun::ReadText(answers);
  ASSERT_EQ(got.substr(0, counts.size()), counts) << got;
  EXPECT_EQ(got.substr(counts.size()), programrun::ReadText(KV_APP_TEST_DATA "/geom_probe_answers.txt"))
      << run.output;
}

}  // namespace
