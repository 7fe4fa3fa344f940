// The command line before anything is opened: --help, --version and an unknown option answer and
// end at once; relative part and picture paths are taken from the user's folder; a run with
// nothing to do says how it ends. The built program is run for what a user sees.
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/instance_socket.h"
#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;
using programrun::ProgramRun;
using programrun::ReadText;

CommandLineCheck Check(std::vector<std::string> words) {
  std::vector<const char*> argv{"korvanex"};
  for (const std::string& w : words) argv.push_back(w.c_str());
  return CheckCommandLine(int(argv.size()), argv.data(), "/home/u/work");
}

TEST(CommandLine, ActionsAndResolvedPaths) {
  struct Case {
    std::vector<std::string> words;
    CommandLineAction action;
    std::string unknown;
    std::vector<std::string> args;  // after resolution (kRun only)
  };
  using A = CommandLineAction;
  const Case cases[] = {
      {{}, A::kRun, "", {}},
      {{"--help"}, A::kHelp, "", {}},
      {{"--version"}, A::kVersion, "", {}},
      {{"--version", "--help"}, A::kHelp, "", {}},
      {{"-x"}, A::kRefuse, "-x", {}},
      {{"part.ekvx", "-size", "640x480", "-frob"}, A::kRefuse, "-frob", {}},
      {{"--helpme"}, A::kRefuse, "--helpme", {}},
      // The document argument and the -png run's part and picture, from the user's folder.
      {{"kv/demo-mill.ekvx"}, A::kRun, "", {"/home/u/work/kv/demo-mill.ekvx"}},
      {{"../parts/a.ekvx", "-size", "640x480"}, A::kRun, "", {"/home/u/parts/a.ekvx", "-size", "640x480"}},
      {{"-png", "a.png", "-size", "10x10", "-view", "top", "p.ekvx"},
       A::kRun,
       "",
       {"-png", "/home/u/work/a.png", "-size", "10x10", "-view", "top", "/home/u/work/p.ekvx"}},
      {{"/abs/p.ekvx"}, A::kRun, "", {"/abs/p.ekvx"}},
      // The end-of-run screen picture goes where the user is, as the -png picture does.
      {{"-s", "x.txt", "-shot", "out/s.png"}, A::kRun, "", {"-s", "x.txt", "-shot", "/home/u/work/out/s.png"}},
      {{"-shot", "/tmp/s.png"}, A::kRun, "", {"-shot", "/tmp/s.png"}},
      // Option values stay as they are: the script keeps its program-folder rule.
      {{"-s", "samples/demo.txt", "-l", "log.txt"}, A::kRun, "", {"-s", "samples/demo.txt", "-l", "log.txt"}},
      {{"-h", "-p", "none"}, A::kRun, "", {"-h", "-p", "none"}},
      {{"-p", "plug", "3", "x.ekvx"}, A::kRun, "", {"-p", "plug", "3", "/home/u/work/x.ekvx"}},
      {{"-reset", "A"}, A::kRun, "", {"-reset", "A"}},
      {{"-frankenDev", "name", "file.tmp"}, A::kRun, "", {"-frankenDev", "name", "file.tmp"}},
      // A word with a blank is never an option (the option reader sees it quoted): a part.
      {{"-my part.ekvx"}, A::kRun, "", {"/home/u/work/-my part.ekvx"}},
      // The compile takes the rest of the line as it stands.
      {{"-R", "res/main.r", "-whatever"}, A::kRun, "", {"-R", "res/main.r", "-whatever"}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& w : c.words) shown += w + " ";
    const CommandLineCheck got = Check(c.words);
    EXPECT_EQ(got.action, c.action) << shown;
    EXPECT_EQ(got.unknown, c.unknown) << shown;
    if (c.action == A::kRun) EXPECT_EQ(got.args, c.args) << shown;
  }
}

TEST(CommandLine, TheHeadlessNoticeOnlyForARunWithNothingToDo) {
  EXPECT_TRUE(WantsHeadlessNotice(Check({}), nullptr));
  EXPECT_TRUE(WantsHeadlessNotice(Check({"-q"}), ""));
  EXPECT_FALSE(WantsHeadlessNotice(Check({}), ":5"));
  for (const std::vector<std::string>& busy :
       std::vector<std::vector<std::string>>{{"part.ekvx"}, {"-s", "x.txt"}, {"-h", "-p", "none"},
                                             {"-png", "a.png", "p.ekvx"}, {"-reset", "B"}, {"-minimarsk"},
                                             {"-r", "res/x.r"}, {"--help"}})
    EXPECT_FALSE(WantsHeadlessNotice(Check(busy), nullptr)) << busy[0];
}

TEST(CommandLine, TheUsageHasOneLinePerRunMode) {
  const std::string usage = UsageText();
  for (const char* mode : {"  korvanex PART [-size WxH]", "  korvanex -s SCRIPT", "  korvanex -png OUT.png PART",
                           "  korvanex -h -p PLUGIN", "  korvanex -reset A", "  korvanex ... -shot OUT.png", "  korvanex -r FOLDER/FILE",
                           "  korvanex --help | --version"})
    EXPECT_NE(usage.find(std::string("\n") + mode), std::string::npos) << mode;
  for (const std::string& line : programrun::Lines(usage)) EXPECT_LE(line.size(), 100u) << line;
}

// ---- The built program ------------------------------------------------------------------------

class CommandLineRun : public ::testing::Test {
 protected:
  void SetUp() override {
    where_ = programrun::MakePrivateHome("kv-cmdline");
    ASSERT_FALSE(where_.root.empty());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(where_.root, ec);
  }
  ProgramRun Run(const std::vector<std::string>& args, const std::function<void(pid_t)>& whileRunning = {}) {
    ProgramRun run = programrun::RunProgram(KV_PROGRAM_BINARY, args, where_, whileRunning, std::chrono::seconds(60));
    EXPECT_FALSE(run.timedOut) << "the run did not end";
    return run;
  }
  // Nothing of a run was made: no settings in the user folder, no working folder.
  void ExpectNothingStarted() {
    EXPECT_FALSE(fs::exists(where_.config + "/korvanex/lumenar.inf"));
    EXPECT_FALSE(fs::exists(where_.runtime + "/korvanex/_Temp"));
  }
  programrun::PrivateHome where_;
};

TEST_F(CommandLineRun, HelpAndVersionAnswerAndEnd) {
  const ProgramRun help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.output, UsageText());
  const ProgramRun version = Run({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output, "korvanex 6.0 64 Bit\n");
  ExpectNothingStarted();
}

TEST_F(CommandLineRun, AnUnknownOptionIsRefusedBeforeAnythingIsOpened) {
  for (const char* option : {"-x", "--frob"}) {
    const ProgramRun run = Run({option});
    EXPECT_EQ(run.exitCode, 2) << option;
    EXPECT_EQ(run.output, UnknownOptionLine(option) + "\n" + UsageText()) << option;
  }
  EXPECT_EQ(UnknownOptionLine("-x"), "korvanex: unknown option -x");
  ExpectNothingStarted();
}

// From the user's folder (the run's own), a part and the picture named without a leading "/".
TEST_F(CommandLineRun, RelativePartAndPicturePathsAreTakenFromTheCurrentFolder) {
  fs::create_directories(where_.root + "parts");
  fs::copy_file(std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx", where_.root + "parts/demo-mill.ekvx");
  const ProgramRun run = Run({"-png", "demo.png", "-size", "200x150", "parts/demo-mill.ekvx"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(fs::is_regular_file(where_.root + "demo.png")) << run.output;
  EXPECT_FALSE(fs::exists(std::string(KV_PROGRAM_DIR) + "/demo.png"));
}

// Without a display and with nothing to do the run says once how it ends, then waits for it.
TEST_F(CommandLineRun, AHeadlessRunWithNothingToDoSaysHowItEnds) {
  pid_t ran = 0;
  const ProgramRun run = Run({}, [&](pid_t pid) {
    ran = pid;
    const std::string socket = where_.runtime + "/korvanex/instance-" + std::to_string(pid) + ".sock";
    std::string answer;
    for (int i = 0; i < 3000 && answer != "1"; ++i) {
      answer = QueryInstanceSocket(socket, "LMNRM_GETREADYSTATUS");
      if (answer != "1") usleep(10000);
    }
    kill(pid, SIGTERM);
  });
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string notice = HeadlessNotice(long(ran));
  EXPECT_EQ(notice, "korvanex: no display (DISPLAY is not set): running headless until the quit request or a "
                    "termination signal ends it (Ctrl-C, or kill -TERM " +
                        std::to_string(ran) + ")");
  const size_t at = run.output.find(notice + "\n");
  EXPECT_NE(at, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(notice, at + 1), std::string::npos) << "said once";
}

}  // namespace
