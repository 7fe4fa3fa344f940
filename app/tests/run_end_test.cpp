// The end a termination signal asks for: the built program, with a changed part open and a
// script that would wait for a long time, ends within seconds; the part file is as it was, and
// the changes are in the recovery copy the run names, a part the program opens again.
#include "app/run_end.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;
using programrun::ProgramRun;
using programrun::ReadText;

class RunEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    where_ = programrun::MakePrivateHome("kv-run-end");
    ASSERT_FALSE(where_.root.empty());
    part_ = where_.root + "parts/demo-mill.ekvx";
    fs::create_directories(where_.root + "parts");
    fs::copy_file(std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx", part_);
    original_ = ReadText(part_);
    ASSERT_FALSE(original_.empty());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(where_.root, ec);
  }
  // Runs the built program on a script that changes the part (a regeneration) and would then
  // wait 100,000 ticks for its next line; once it waits, `beforeSignal` runs and SIGTERM is sent.
  // took is how long the process took to end after the signal (5 s at most is waited for).
  ProgramRun ChangeAndTerminate(std::chrono::steady_clock::duration* took,
                                const std::function<void()>& beforeSignal = {}) {
    const std::string ready = where_.root + "ready";
    const std::string script = where_.root + "change.txt";
    std::ofstream(script) << "@CMD ERR_LOG \"" << where_.root << "qa.txt\"\nOPEN_FILE \"" << part_
                          << "\"\n@CMD REDO_ALL_OPS 1\n@CMD SYSTEM \"touch '" << ready
                          << "'\"\nDELAY_TIME 100000\n// the end comes first\n@CMD EXIT\n";
    const ProgramRun run = programrun::RunProgram(
        KV_PROGRAM_BINARY, {"-s", script}, where_,
        [&](pid_t pid) {
          for (int i = 0; i < 1200 && !fs::exists(ready); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          ASSERT_TRUE(fs::exists(ready)) << "the script did not reach its wait";
          if (beforeSignal) beforeSignal();
          kill(pid, SIGTERM);
          const auto sent = std::chrono::steady_clock::now();
          // The end is seen without reaping the process (RunProgram reaps it and reads its code).
          while (std::chrono::steady_clock::now() - sent < std::chrono::seconds(5)) {
            siginfo_t info{};
            if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
          *took = std::chrono::steady_clock::now() - sent;
        },
        std::chrono::seconds(60));
    EXPECT_FALSE(run.timedOut) << run.output;
    return run;
  }
  programrun::PrivateHome where_;
  std::string part_, original_;
};

TEST_F(RunEnd, ATerminationSignalEndsARunWithAChangedPartAndKeepsTheChangesInACopy) {
  // An earlier end's copy is never written over.
  std::ofstream(where_.root + "parts/demo-mill-recovered.ekvx") << "kept from before";
  std::chrono::steady_clock::duration took{};
  const ProgramRun run = ChangeAndTerminate(&took);
  ASSERT_FALSE(run.timedOut) << run.output;
  EXPECT_LT(took, std::chrono::seconds(5)) << run.output;
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadText(part_), original_) << "the part file is left as it was";
  EXPECT_EQ(ReadText(where_.root + "parts/demo-mill-recovered.ekvx"), "kept from before");
  const std::string copy = where_.root + "parts/demo-mill-recovered-2.ekvx";
  EXPECT_NE(run.output.find("korvanex: ending on a termination signal: the unsaved changes to 'demo-mill.ekvx' are "
                            "kept in '" + copy + "'; the part file is left as it was\n"),
            std::string::npos)
      << run.output;
  // The script's QA log names it too.
  EXPECT_NE(ReadText(where_.root + "qa.txt").find("kept in '" + copy + "'"), std::string::npos)
      << ReadText(where_.root + "qa.txt");
  ASSERT_TRUE(fs::is_regular_file(copy)) << run.output;
  EXPECT_NE(ReadText(copy), original_) << "the copy holds the regenerated operations";
  // The copy is a part the program opens.
  const ProgramRun open = programrun::RunProgram(KV_PROGRAM_BINARY, {"-png", where_.root + "copy.png", copy}, where_,
                                                 {}, std::chrono::seconds(60));
  EXPECT_EQ(open.exitCode, 0) << open.output;
  EXPECT_TRUE(fs::is_regular_file(where_.root + "copy.png")) << open.output;
  // The run went down in order: no working folder left.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(where_.runtime + "/korvanex/_Temp", ec))
    if (e.is_directory()) ADD_FAILURE() << "left behind: " << e.path();
}

// The part's folder went away while the part was open (a drive unmounted): the copy goes to the
// user folder's "Recovered/".
TEST_F(RunEnd, WithoutThePartsFolderTheCopyGoesToTheUserFolder) {
  std::chrono::steady_clock::duration took{};
  const ProgramRun run = ChangeAndTerminate(&took, [&] {
    std::error_code ec;
    fs::remove_all(where_.root + "parts", ec);
  });
  EXPECT_LT(took, std::chrono::seconds(5)) << run.output;
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string copy = where_.config + "/korvanex/Recovered/demo-mill-recovered.ekvx";
  EXPECT_NE(run.output.find("are kept in '" + copy + "'"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::is_regular_file(copy)) << run.output;
  EXPECT_FALSE(fs::exists(where_.root + "parts")) << "nothing is written where the part was";
}

// A run busy elsewhere when the signal comes (here a command the script waits on) never reaches
// its next idle pass in time: the grace ends it, saying so, and the part file is as it was.
TEST_F(RunEnd, ARunBusyElsewhereIsEndedWhenTheGraceHasPassed) {
  const std::string ready = where_.root + "ready";
  const std::string script = where_.root + "busy.txt";
  std::ofstream(script) << "OPEN_FILE \"" << part_ << "\"\n@CMD REDO_ALL_OPS 1\n@CMD SYSTEM \"touch '" << ready
                        << "'; sleep 6\"\n@CMD EXIT\n";
  std::chrono::steady_clock::duration took{};
  const ProgramRun run = programrun::RunProgram(
      KV_PROGRAM_BINARY, {"-s", script}, where_,
      [&](pid_t pid) {
        for (int i = 0; i < 1200 && !fs::exists(ready); ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(fs::exists(ready)) << "the script did not reach its command";
        kill(pid, SIGTERM);
        const auto sent = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - sent < std::chrono::seconds(5)) {
          siginfo_t info{};
          if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        took = std::chrono::steady_clock::now() - sent;
      },
      std::chrono::seconds(60), {"KV_QUIT_GRACE_SECONDS=1"});
  EXPECT_LT(took, std::chrono::seconds(3)) << run.output;
  EXPECT_GE(took, std::chrono::milliseconds(900)) << "the grace was given";
  EXPECT_EQ(run.exitCode, 128 + SIGTERM) << run.output;
  EXPECT_NE(run.output.find("korvanex: the run did not end in time after the termination signal: it ends now; "
                            "the open part's unsaved changes are not kept, its file is left as it was\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(ReadText(part_), original_);
}

TEST(RunEndNames, TheRecoveryCopyTakesTheFirstFreeName) {
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-run-end-names");
  ASSERT_FALSE(where.root.empty());
  EXPECT_EQ(RecoveryFileName(where.root, "demo-mill.ekvx"), "demo-mill-recovered.ekvx");
  EXPECT_EQ(RecoveryFileName(where.root, "plate"), "plate-recovered.ekvx");
  std::ofstream(where.root + "demo-mill-recovered.ekvx") << "1";
  std::ofstream(where.root + "demo-mill-recovered-2.ekvx") << "2";
  EXPECT_EQ(RecoveryFileName(where.root, "demo-mill.ekvx"), "demo-mill-recovered-3.ekvx");
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

TEST(RunEndNames, EndRequestsCarryTheirCause) {
  RunEndCause cause{};
  EXPECT_TRUE(IsRunEndRequest(kEndOnSignalRequest, &cause));
  EXPECT_EQ(cause, RunEndCause::kSignal);
  EXPECT_TRUE(IsRunEndRequest(kEndOnWindowCloseRequest, &cause));
  EXPECT_EQ(cause, RunEndCause::kWindowClosed);
  EXPECT_FALSE(IsRunEndRequest(0x10000 | 1027, &cause));  // the quit request asks
}

}  // namespace
