// A module calling the internal interface in the built program: a script opens the demo part and
// runs the probe plug-in, which reads and rewrites the first pocket's whole information record
// (its spindle speed changed in the record is what the public field read gives back), locks its
// tool-length offset number through the lock record (the public reads give the mask bit and the
// value), sets and clears its process reference, registers and clears an error-handling callback,
// and parses and matches a custom drill cycle's macro name against the demo's machine, whose
// dialog flags the plug-in's own named callback answers. What the plug-in is answered equals a
// golden file written from the interface's documented answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

TEST(InternalInterfaceProgram, AModulesCallsAnswerAsDocumented) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-internal");
  ASSERT_FALSE(where.root.empty());
  const std::string answers = where.root + "answers.txt", qa = where.root + "qa.txt";
  const std::string script = programrun::PlugInRunScript(qa, "samples/demo-mill.ekvx", "internal_probe.so", 1);
  programrun::ProgramRun run;
  const std::string error = programrun::RunScriptWithPlugIn(KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, "internal_probe.so",
                                                            where, script, answers, &run);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(programrun::ReadText(answers), programrun::ReadText(KV_APP_TEST_DATA "/internal_answers.txt"))
      << programrun::ReadText(qa) << run.output;
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
