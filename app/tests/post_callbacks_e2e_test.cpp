// Plug-ins in the posting run of the built program: a plug-in gives the post program a number
// and a switch by name, and the NC file carries the number where the post program asks for it;
// a plug-in that refuses the run at its start leaves no NC file, and the script goes on.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/tests/program_run.h"
#include "platform/tests/support/test_skip.h"

namespace {

namespace fs = std::filesystem;

int Interpret(const std::string& nc, std::string* out) {
  return programrun::InterpretNc(KV_SCRIPTS_DIR, std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.tbl", nc, out);
}

// The shipped mill post with one more block after the safe start: when the plug-in's switch
// "PLUGIN_FEED_ON" holds, " F" and the plug-in's number "PLUGIN_FEED" on a line of their own.
std::string PostCallingThePlugIn() {
  std::string post = programrun::ReadText(std::string(KV_PROGRAM_DIR) + "/posts/linuxcnc-mill.post");
  int literals = 0;
  for (size_t at = 0; (at = post.find("\nliterals \"", at)) != std::string::npos; ++at) ++literals;
  const std::string lastLiteral = "literals \"OP\"\n";
  const size_t endOfLiterals = post.find(lastLiteral);
  const std::string safeStart = "  command 2\n  literal 10\n  literal 4\n  command 15\n";
  const size_t afterSafeStart = post.find(safeStart);
  if (literals == 0 || endOfLiterals == std::string::npos || afterSafeStart == std::string::npos) return {};
  const std::string on = std::to_string(literals + 1), name = std::to_string(literals + 2),
                    label = std::to_string(literals + 3);
  post.insert(afterSafeStart + safeStart.size(), "  command 388\n  boolean 371\n  literal " + on + "\n  literal " +
                                                     label + "\n  number 360\n  literal " + name +
                                                     "\n  command 15\n  command 348\n");
  post.insert(endOfLiterals + lastLiteral.size(),
              "literals \"PLUGIN_FEED_ON\"\nliterals \"PLUGIN_FEED\"\nliterals \" F\"\n");
  return post;
}

class PostCallBacksRun : public ::testing::Test {
 protected:
  void SetUp() override {
    where_ = programrun::MakePrivateHome("kv-postcb");
    ASSERT_FALSE(where_.root.empty());
    const std::string error = programrun::MakeLinkedProgramCopy(KV_PROGRAM_DIR, where_.root, "", &program_);
    ASSERT_TRUE(error.empty()) << error;
    const std::string post = PostCallingThePlugIn();
    ASSERT_FALSE(post.empty()) << "the shipped post no longer has the blocks this test extends";
    std::ofstream(where_.root + "feed.post") << post;
    nc_ = where_.root + "feed.ngc";
    qa_ = where_.root + "qa.txt";
    record_ = where_.root + "record.txt";
    std::ofstream(where_.root + "post.txt") << "@CMD ERR_LOG \"" << qa_ << "\"\n"
                                            << "OPEN_FILE \"samples/demo-mill.ekvx\"\n@CMD REDO_ALL_OPS 1\n"
                                            << "POST_FORMAT \"" << where_.root << "feed.post\"\n"
                                            << "POST_PROGRAM \"" << nc_ << "\"\n"
                                            << "@CMD PROCESS_POST 0 COMMENTS 1\n@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(where_.root, ec);
  }
  void AddPlugIn(const char* name) {
    fs::copy_file(std::string(KV_TEST_PLUGIN_DIR) + name + ".so", program_ / "Plugins" / (std::string(name) + ".so"));
  }
  programrun::ProgramRun Post() {
    return programrun::RunProgram((program_ / "korvanex").string(), {"-s", where_.root + "post.txt"}, where_, {},
                                  std::chrono::minutes(2), {"KV_PLUGIN_RECORD=" + record_});
  }

  programrun::PrivateHome where_;
  fs::path program_;
  std::string nc_, qa_, record_;
};

TEST_F(PostCallBacksRun, TheNcFileCarriesTheNumberThePlugInGaveThePostProgram) {
  AddPlugIn("post_feed");
  const programrun::ProgramRun run = Post();
  EXPECT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(fs::exists(nc_)) << programrun::ReadText(qa_) << run.output;
  // Both functions were registered, the post program called them by name, the plug-in took
  // them off when it unloaded.
  EXPECT_EQ(programrun::ReadText(record_),
            "post_feed init 0 0\n"
            "post_feed boolean PLUGIN_FEED_ON\n"
            "post_feed number PLUGIN_FEED\n"
            "post_feed unload 0 0\n");
  std::string canon;
  const int status = Interpret(nc_, &canon);
  if (status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(status, 0) << canon;
  // The feed the interpreter sets after its own reset by G94 is the plug-in's, before the first
  // operation starts.
  const std::regex feed(R"(SET_FEED_RATE\(([-0-9.]+)\))");
  const size_t firstOp = canon.find("COMMENT(\"OP 1:");
  ASSERT_NE(firstOp, std::string::npos) << canon;
  std::vector<double> feeds;
  for (std::sregex_iterator it(canon.begin(), canon.begin() + firstOp, feed), end; it != end; ++it)
    feeds.push_back(std::stod((*it)[1]));
  EXPECT_EQ(feeds, (std::vector<double>{0.0, 12.5})) << canon;
}

TEST_F(PostCallBacksRun, APlugInThatRefusesTheRunAtItsStartLeavesNoNcFileAndTheScriptGoesOn) {
  AddPlugIn("post_feed");
  AddPlugIn("post_refuse");
  const programrun::ProgramRun run = Post();
  EXPECT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(fs::exists(nc_));
  const std::string qa = programrun::ReadText(qa_);
  EXPECT_NE(qa.find("PROCESS_POST: the posting run could not start"), std::string::npos) << qa << run.output;
  const std::string record = programrun::ReadText(record_);
  EXPECT_NE(record.find("post_refuse init 0\n"), std::string::npos) << record;
  EXPECT_NE(record.find("post_refuse start 1\n"), std::string::npos) << record;
  // Refused before its program ran: the post program asked the other plug-in nothing.
  EXPECT_EQ(record.find("post_feed number"), std::string::npos) << record;
}

}  // namespace
