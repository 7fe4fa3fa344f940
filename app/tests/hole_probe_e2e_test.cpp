// Hole features made by a plug-in in the built program: a script opens the demo part, runs the
// hole probe (an import of kind 1 that puts a hole feature of one plain segment, diameter 0.25
// and depth 0.5 with a 118-degree point, at each of the six free points the demo drills, then
// groups them as "bolt circle"), saves the part, closes it, opens the saved part and runs the
// probe's listing. The answers equal the golden file: six holes of type 1 in one group, each
// 0.5 + 0.125 / tan 59 = 0.57511 deep below its top at Z 0, and the program exits 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

TEST(HoleProbeProgram, APlugInsHoleFeaturesAreSavedWithThePartAndListedAgain) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-hole-probe");
  ASSERT_FALSE(where.root.empty());
  const std::string answers = where.root + "answers.txt", saved = where.root + "holes.ekvx";
  std::ostringstream script;
  script << "OPEN_FILE \"samples/demo-mill.ekvx\"\n"
         << "@CMD RUN_PLUGIN 1 \"hole_probe.so\" 2\n"
         << "SAVE_AS \"" << saved << "\"\n"
         << "CLOSE_FILE\n"
         << "OPEN_FILE \"" << saved << "\"\n"
         << "@CMD RUN_PLUGIN 1 \"hole_probe.so\" 3\n"
         << "@CMD NO_SAVE_CLOSE\n"
         << "@CMD EXIT\n";
  programrun::ProgramRun run;
  const std::string error = programrun::RunScriptWithPlugIn(
      KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, "hole_probe.so", where, script.str(), answers, &run);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(programrun::ReadText(answers), programrun::ReadText(KV_APP_TEST_DATA "/hole_probe_answers.txt"))
      << run.output;
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
