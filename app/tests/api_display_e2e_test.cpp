// The display and interface state a plug-in reads in the built program: a script opens the demo
// part and runs the plug-in's command, which writes the command table of the program's own menus
// (File, Edit, View, Geometry, Help and the seven view keys), the display states of codes 0 to
// 22 as a newly opened part shows them, and the current tiles; the answers are read from a
// golden file written from the menus' resources and the toolbar's start state.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

TEST(ApiDisplayProgram, APlugInReadsTheCommandTableAndTheDisplayState) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const programrun::ScopedRunFolder folder("kv-api-display");
  const programrun::PrivateHome& where = folder.where;
  ASSERT_FALSE(where.root.empty());
  const std::string answers = where.root + "answers.txt";
  programrun::ProgramRun run;
  const std::string error = programrun::RunScriptWithPlugIn(
      KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, "api_display.so", where,
      programrun::PlugInRunScript("", "samples/demo-mill.ekvx", "api_display.so", 0), answers, &run);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(programrun::ReadText(answers), programrun::ReadText(KV_APP_TEST_DATA "/api_display_answers.txt"))
      << run.output;
}

}  // namespace
