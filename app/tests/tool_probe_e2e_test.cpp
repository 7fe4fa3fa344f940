// A plug-in reads and changes the part's tools in the built program and the posted program
// follows: a script opens the demo part, runs the tools plug-in (its refusals, then the tool list
// and tool 3's length offset set to 13) and posts the part without regenerating it. What the
// plug-in is answered is read from a golden file; the NC file's change to tool 3 takes offset 13
// where the demo's own program takes the drill's own, and LinuxCNC's interpreter accepts the file
// with the demo's tool table and a line for offset 13.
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

TEST(ToolProbeProgram, APlugInsLengthOffsetIsWhatThePostedToolChangeTakes) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-toolprobe");
  ASSERT_FALSE(where.root.empty());
  const std::string answers = where.root + "answers.txt", nc = where.root + "tools.ngc", qa = where.root + "qa.txt";
  std::ostringstream script;
  script << "@CMD ERR_LOG \"" << qa << "\"\n"
         << "OPEN_FILE \"samples/demo-mill.ekvx\"\n"
         << "@CMD RUN_PLUGIN 1 \"tool_probe.so\" 1\n"
         << "@CMD RUN_PLUGIN 1 \"tool_probe.so\" 3\n"
         << "POST_FORMAT \"" KV_PROGRAM_DIR "/posts/linuxcnc-mill.post\"\n"
         << "POST_PROGRAM \"" << nc << "\"\n"
         << "@CMD PROCESS_POST 0 COMMENTS 1\n"
         << "@CMD NO_SAVE_CLOSE\n"
         << "@CMD EXIT\n";
  programrun::ProgramRun run;
  const std::string error = programrun::RunScriptWithPlugIn(KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, "tool_probe.so", where,
                                                            script.str(), answers, &run);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(programrun::ReadText(answers), programrun::ReadText(KV_APP_TEST_DATA "/tool_probe_answers.txt"))
      << run.output;
  ASSERT_TRUE(fs::exists(nc)) << programrun::ReadText(qa) << run.output;
  const std::string text = programrun::ReadText(nc);
  // The change to the drill: T3 and its length offset, now 13.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(T3\b[^\n]*\n(?:[^\n]*\n){0,3}[^\n]*G43 H13\b)"))) << text;
  EXPECT_FALSE(std::regex_search(text, std::regex(R"(G43 H3\b)"))) << text;

  // The demo's tool table with a line for offset 13 (the drill's own values).
  const std::string table = programrun::ReadText(std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.tbl");
  std::smatch drill;
  ASSERT_TRUE(std::regex_search(table, drill, std::regex(R"(T3 P3 ([^\n]*))"))) << table;
  const std::string tbl = where.root + "tools.tbl";
  std::ofstream(tbl) << table << "T13 P13 " << drill[1].str() << "\n";
  std::string canon;
  const int status = programrun::InterpretNc(KV_SCRIPTS_DIR, tbl, nc, &canon);
  if (status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(status, 0) << canon;
  EXPECT_TRUE(std::regex_search(canon, std::regex(R"(USE_TOOL_LENGTH_OFFSET)"))) << canon;
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
