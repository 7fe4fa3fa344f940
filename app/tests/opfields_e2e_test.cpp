// A plug-in changes an operation's field in the built program and the posted program carries
// it: a script opens the demo part, runs the fields plug-in, which finds the pocket by its kind,
// reads its spindle speed and sets it to 1750, and posts the part without regenerating it. What
// the plug-in is answered is read from a golden file; LinuxCNC's interpreter accepts the NC file,
// which turns the spindle at 1750, a speed none of the demo's own operations runs at.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "app/tests/program_run.h"
#include "platform/tests/support/test_skip.h"

namespace {

namespace fs = std::filesystem;

TEST(OpFieldsProgram, APlugInsSpindleSpeedIsWhatThePostedProgramTurnsAt) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-opfields");
  ASSERT_FALSE(where.root.empty());
  const std::string answers = where.root + "answers.txt", nc = where.root + "fields.ngc", qa = where.root + "qa.txt";
  const std::string script = programrun::DemoPlugInPostScript(qa, "opfields_probe.so", 7, KV_PROGRAM_DIR "/posts", nc);
  programrun::ProgramRun run;
  const std::string error = programrun::RunScriptWithPlugIn(
      KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, "opfields_probe.so", where, script, answers, &run);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(programrun::ReadText(answers), programrun::ReadText(KV_APP_TEST_DATA "/opfields_answers.txt"))
      << run.output;
  ASSERT_TRUE(fs::exists(nc)) << programrun::ReadText(qa) << run.output;
  const std::string text = programrun::ReadText(nc);
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(S1750\b)"))) << text;

  std::string canon;
  const int status = programrun::InterpretNc(KV_SCRIPTS_DIR, std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.tbl",
                                             nc, &canon);
  if (status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(status, 0) << canon;
  EXPECT_TRUE(std::regex_search(canon, std::regex(R"(SET_SPINDLE_SPEED\((?:[0-9.]+,\s*)?1750(\.0+)?\))"))) << canon;
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
