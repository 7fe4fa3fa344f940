// A plug-in's first questions to the built program: the probe plug-in registers its callbacks,
// filter and texts when it is loaded, and a script opens the demo part and runs its command,
// which writes what the program answers. The answers are those the demo part and the probe's
// own registrations fix, read from a golden file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

TEST(ApiProbeProgram, APlugInsQuestionsOnTheDemoPartGetTheirAnswers) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-api-probe");
  ASSERT_FALSE(where.root.empty());
  fs::path program;
  const std::string error = programrun::MakeLinkedProgramCopy(KV_PROGRAM_DIR, where.root, "", &program);
  ASSERT_TRUE(error.empty()) << error;
  fs::copy_file(std::string(KV_TEST_PLUGIN_DIR) + "api_probe.so", program / "Plugins" / "api_probe.so");
  const std::string answers = where.root + "answers.txt";
  std::ofstream(where.root + "probe.txt") << "OPEN_FILE \"samples/demo-mill.ekvx\"\n"
                                          << "@CMD RUN_PLUGIN 1 \"api_probe.so\" 0\n"
                                          << "@CMD NO_SAVE_CLOSE\n"
                                          << "@CMD EXIT\n";
  const programrun::ProgramRun run =
      programrun::RunProgram((program / "korvanex").string(), {"-s", where.root + "probe.txt"}, where, {},
                             std::chrono::minutes(2), {"KV_PLUGIN_RECORD=" + answers});
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(programrun::ReadText(answers), programrun::ReadText(KV_APP_TEST_DATA "/api_probe_answers.txt"))
      << run.output;
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
