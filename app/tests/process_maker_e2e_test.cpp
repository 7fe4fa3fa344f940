// Processes made in the built program after a part is opened: a script opens the demo part and
// runs a plug-in that makes a process of no operation kind through the internal interface and
// mill contour, pocket and drill processes through the public creators, copies one, is refused
// a taken slot, a missing tool and numbers out of range, clears the list and makes a process
// again. What the plug-in is answered equals a golden file written from the documented answers
// of those functions (0 for a made process, -1 refused, -2 a slot already taken).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

TEST(ProcessMakerProgram, ProcessesAreMadeInAnOpenedPart) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-process-maker");
  ASSERT_FALSE(where.root.empty());
  const std::string answers = where.root + "answers.txt", qa = where.root + "qa.txt";
  const std::string script = programrun::PlugInRunScript(qa, "samples/demo-mill.ekvx", "process_maker.so", 1);
  programrun::ProgramRun run;
  const std::string error = programrun::RunScriptWithPlugIn(KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, "process_maker.so",
                                                            where, script, answers, &run);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(programrun::ReadText(answers), programrun::ReadText(KV_APP_TEST_DATA "/process_maker_answers.txt"))
      << programrun::ReadText(qa) << run.output;
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
