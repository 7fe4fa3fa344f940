// User attributes in the built program: a script opens the demo part with the attribute manager
// module among the plug-ins; on the load notice the module defines a real attribute, writes 0.25
// onto line 1 of workgroup 1 and puts the line into a new feature. The script saves the part as
// a copy and opens the copy: the line carries both attributes again (its attribute list is part
// of the part file) while the global table is empty until the module fills it (the program
// writes no form of it). The module's record equals a golden file written from the documented
// answers of the functions it calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

TEST(UserAttributesProgram, LineAttributesTravelWithThePartAndTheTableDoesNot) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-user-attrs");
  ASSERT_FALSE(where.root.empty());
  const std::string answers = where.root + "answers.txt", qa = where.root + "qa.txt";
  const std::string copy = where.root + "tagged.ekvx";
  std::ostringstream script;
  script << "@CMD ERR_LOG \"" << qa << "\"\n"
         << "OPEN_FILE \"samples/demo-mill.ekvx\"\n"
         << "SAVE_COPY \"" << copy << "\" -1\n"
         << "OPEN_FILE \"" << copy << "\"\n"
         << "@CMD NO_SAVE_CLOSE\n"
         << "@CMD EXIT\n";
  programrun::ProgramRun run;
  const std::string error = programrun::RunScriptWithPlugIn(KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, "CustomTagMgr.so",
                                                            where, script.str(), answers, &run);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(programrun::ReadText(answers), programrun::ReadText(KV_APP_TEST_DATA "/user_attributes_answers.txt"))
      << programrun::ReadText(qa) << run.output;
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
