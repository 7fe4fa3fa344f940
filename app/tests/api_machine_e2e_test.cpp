// The machine as a plug-in sees it, in the built program: a five-axis engine stand-in registers
// its callbacks when it is loaded, and a script opens the demo part and runs the second plug-in's
// command, which sets and reads back the engine's values and reads the machine list, the current
// machine's coolants and drill cycles, the tool numbers and the machine's tree. The answers are
// those the shipped machine files and the demo part fix, read from a golden file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

TEST(ApiMachineProgram, APlugInReadsTheMachineAndTheEnginesValues) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const programrun::ScopedRunFolder folder("kv-api-machine");
  const programrun::PrivateHome& where = folder.where;
  ASSERT_FALSE(where.root.empty());
  fs::path program;
  const std::string error = programrun::MakePlugInProgramCopy(
      KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, {"five_axis_engine.so", "api_machine.so"}, where.root, &program);
  ASSERT_TRUE(error.empty()) << error;
  const std::string answers = where.root + "answers.txt";
  const programrun::ProgramRun run = programrun::PlayScript(
      program, where, "machine.txt", programrun::PlugInRunScript("", "samples/demo-mill.ekvx", "api_machine.so", 0),
      answers);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(programrun::ReadText(answers), programrun::ReadText(KV_APP_TEST_DATA "/api_machine_answers.txt"))
      << run.output;
}

}  // namespace
