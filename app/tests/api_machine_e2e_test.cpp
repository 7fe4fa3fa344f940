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
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-api-machine");
  ASSERT_FALSE(where.root.empty());
  // The program folder's copy goes with the test, whichever way it ends.
  struct Remove {
    std::string root;
    ~Remove() {
      std::error_code ec;
      fs::remove_all(root, ec);
    }
  } remove{where.root};
  fs::path program;
  const std::string error = programrun::MakeLinkedProgramCopy(KV_PROGRAM_DIR, where.root, "", &program);
  ASSERT_TRUE(error.empty()) << error;
  for (const char* plugin : {"five_axis_engine.so", "api_machine.so"})
    fs::copy_file(std::string(KV_TEST_PLUGIN_DIR) + plugin, program / "Plugins" / plugin);
  const std::string answers = where.root + "answers.txt";
  std::ofstream(where.root + "machine.txt") << "OPEN_FILE \"samples/demo-mill.ekvx\"\n"
                                            << "@CMD RUN_PLUGIN 1 \"api_machine.so\" 0\n"
                                            << "@CMD NO_SAVE_CLOSE\n"
                                            << "@CMD EXIT\n";
  const programrun::ProgramRun run =
      programrun::RunProgram((program / "korvanex").string(), {"-s", where.root + "machine.txt"}, where, {},
                             std::chrono::minutes(2), {"KV_PLUGIN_RECORD=" + answers});
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(programrun::ReadText(answers), programrun::ReadText(KV_APP_TEST_DATA "/api_machine_answers.txt"))
      << run.output;
}

}  // namespace
