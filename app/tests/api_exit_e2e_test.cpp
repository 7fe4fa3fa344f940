// A plug-in asks the built program to end: a run with no script waits in its event loop until
// something ends it, so a run that ends by itself, with exit code 0 and the plug-in unloaded by
// the shutdown, ended through the quit that qv_Exit asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

TEST(ApiExitProgram, APlugInsExitEndsTheRunThroughTheProgramsOwnQuit) {
  const programrun::ScopedRunFolder folder("kv-api-exit");
  const programrun::PrivateHome& where = folder.where;
  ASSERT_FALSE(where.root.empty());
  fs::path program;
  const std::string error =
      programrun::MakePlugInProgramCopy(KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, {"api_exit.so"}, where.root, &program);
  ASSERT_TRUE(error.empty()) << error;
  const std::string answers = where.root + "answers.txt";
  const programrun::ProgramRun run = programrun::RunProgram((program / "korvanex").string(), {}, where, {},
                                                            std::chrono::seconds(90), {"KV_PLUGIN_RECORD=" + answers});
  EXPECT_FALSE(run.timedOut) << "the run waited on: the exit was not taken\n" << run.output;
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(programrun::ReadText(answers), "exit asked (0)\nunloaded\n") << run.output;
}

}  // namespace
