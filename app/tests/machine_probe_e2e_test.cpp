// Tools, work pieces, part data and hole recognition through the internal interface in the built
// program: a script opens the block part (one solid) and runs the test module "machine_probe.so",
// which chooses the shipped mill-turn machine, makes tool 1 a flat end mill of radius 5 and reads
// its profile (the cutting part reaches out to the radius) and the matrices between two of its
// frames (their product is the identity), sets the maximum of axis 1 of the lathe work piece to
// -2 (the box stays symmetric about the spindle: maxima 2, minima -2), stores and reads a named
// block of part data, and registers "cbRunHoleFr" and runs the hole detection, whose stages the
// module records (begin, the one solid, end). The answers equal a golden file written from those
// rules, not from the program's output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

TEST(MachineProbeProgram, AModulesToolStockPartDataAndHoleCallsAnswerAsDocumented) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/block-mm.ekvx")) << "the block part is built";
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-machine-probe");
  ASSERT_FALSE(where.root.empty());
  const std::string answers = where.root + "answers.txt", qa = where.root + "qa.txt";
  const std::string script = programrun::PlugInRunScript(qa, "samples/block-mm.ekvx", "machine_probe.so", 1);
  programrun::ProgramRun run;
  const std::string error = programrun::RunScriptWithPlugIn(KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, "machine_probe.so",
                                                            where, script, answers, &run);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(programrun::ReadText(answers), programrun::ReadText(KV_APP_TEST_DATA "/machine_probe_answers.txt"))
      << programrun::ReadText(qa) << run.output;
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
