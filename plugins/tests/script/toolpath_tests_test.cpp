// The outside toolpath tests, faked: a "PathProbe" script on a test PATH that records its
// arguments and exits as told, and the test module copied into a program folder of its own.
#include "harness_fixture.h"

#include "document/op_services.h"
#include "services/folders.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace harnesstest;
namespace fs = std::filesystem;

std::vector<std::string> gStatus;

class ToolpathTests : public HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    gStatus.clear();
    SetTestStatusHook([](const char* text) { gStatus.push_back(text); });
    SetProgramFolder(dir_.c_str());
    oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    fs::create_directories(dir_ + "bin");
    // The fake program: each argument on a line of its record, a line on its output, the exit
    // status it is told.
    const std::string probe = dir_ + "bin/PathProbe";
    std::ofstream(probe) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$KV_PROBE_ARGS\"; done\n"
                            "echo probe ran\nexit ${KV_PROBE_EXIT:-0}\n";
    ::chmod(probe.c_str(), 0755);
    setenv("PATH", (dir_ + "bin:" + oldPath_).c_str(), 1);
    setenv("KV_PROBE_ARGS", (dir_ + "args.txt").c_str(), 1);
    setenv("KV_MODULE_RECORD", (dir_ + "module.txt").c_str(), 1);
    unsetenv("KV_PROBE_EXIT");
    OpServiceHooks s = GetOpServiceHooks();
    s.getMTlRad = [](int32_t t) { return t == 3 ? 0.2 : 0.0; };
    s.getMTlCornerRad = [](int32_t t) { return t == 3 ? 0.05 : 0.0; };
    SetOpServiceHooks(s);
    MakeProcess(1);
    MakeProcess(2);
    MakeProcess(3);
    CreateOpsForProcessGroup();
    ASSERT_EQ(GetOpStatus(3), 2);
    trOpInfo info;
    GetOpInfo(&info, 3);
    info.set(OpInfoField<double>{3472}, 0.001);
    info.set(OpInfoField<double>{3444}, 0.01);
    SetOpInfo(3, info);
    SetPath(3, {Rapid({0, 0, 1}, {0, 0, 0.1}), Feed({0, 0, 0.1}, {1, 0, 0.1}), Arc({1, 0, 0.1}, {2, 0, 0.1}),
                Feed({2, 0, 0.1}, {2, 1, 0.1})});
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    unsetenv("KV_PROBE_ARGS");
    unsetenv("KV_MODULE_RECORD");
    SetTestStatusHook(nullptr);
    HarnessTest::TearDown();
    SetProgramFolder(nullptr);
  }
  std::vector<std::string> Lines(const std::string& name) const {
    std::vector<std::string> out;
    std::istringstream in(ReadFile(dir_ + name));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  std::string oldPath_;
};

TEST_F(ToolpathTests, TheProgramGetsQuotedPathsAndMillimetresAndItsOutputGoesToTheErrorLog) {
  // Paths with a blank, a single quote and a command substitution stay what they are.
  // Run by a shell, either would add a line of its own to the record.
  const std::string odd = dir_ + "out dir/it's $(printf x >> $KV_PROBE_ARGS).txt";
  fs::create_directories(dir_ + "out dir");
  GetTestFactors().outputPath = odd;
  GetTestFactors().xtRefPath = dir_ + "ref; printf y >> $KV_PROBE_ARGS";
  GetTestFactors().errLogPath = dir_ + "err log.txt";
  EXPECT_TRUE(Run("TP_TEST 3"));
  const std::vector<std::string> args = Lines("args.txt");
  const std::vector<std::string> expected = {GetTestFactors().xtRefPath, odd, "5.08000", "1.27000", "0.0100000",
                                             "0.0050800", "0.0508000"};
  EXPECT_EQ(args, expected);
  EXPECT_EQ(ReadFile(dir_ + "err log.txt"), "probe ran\n");
  // The start of the first line or rapid, then the end of each (arcs are not written).
  EXPECT_EQ(ReadFile(odd),
            "X0.000000Y0.000000Z25.400000\nX0.000000Y0.000000Z2.540000\nX25.400000Y0.000000Z2.540000\n"
            "X50.800000Y25.400000Z2.540000\n");
  EXPECT_EQ(QaLog(), "");
}

TEST_F(ToolpathTests, EveryNonZeroExitIsReportedAndNoOutputPathRunsNothing) {
  GetTestFactors().outputPath = dir_ + "points.txt";
  GetTestFactors().errLogPath = dir_ + "err.txt";
  for (const char* code : {"1", "3"}) {
    setenv("KV_PROBE_EXIT", code, 1);
    EXPECT_TRUE(Run("TP_TEST 3"));
  }
  EXPECT_EQ(QaLog(), "Error: m10 (exit status 1)\nError: m10 (exit status 3)\n");
  fs::remove(dir_ + "args.txt");
  GetTestFactors().outputPath.clear();
  EXPECT_TRUE(Run("TP_TEST 3"));
  EXPECT_FALSE(fs::exists(dir_ + "args.txt"));
  // A points file that cannot be written runs nothing either.
  EXPECT_EQ(RunToolpathTestProgram("", dir_ + "no/such/folder/p.txt", "x", 3, 1, 0, trOpInfo{}, 1), -1);
  EXPECT_FALSE(fs::exists(dir_ + "args.txt"));
}

TEST_F(ToolpathTests, TheModuleGetsItsBufferAndCommandTextAndStaysLoaded) {
  fs::copy_file(KV_TEST_PATHPROBE, dir_ + "PathProbe.so");
  GetTestFactors().errLogPath = dir_ + "err.txt";
  EXPECT_TRUE(Run("TP_TEST2 3 POINTS 1 FACETS 0 CHECK 2 TESS 2"));
  EXPECT_TRUE(Run("TP_TEST2 3 POINTS 0 FACETS 1 CHECK 0.5 TESS 4"));
  const std::vector<std::string> expected = {
      "init 80 zero bytes",
      "run OPERATION 3.000000 CHECK_FACTOR 2.000000 TESS_FACTOR 2.000000 DISPLAY_POINTS|" + dir_ + "err.txt",
      "run OPERATION 3.000000 CHECK_FACTOR 0.500000 TESS_FACTOR 4.000000 DISPLAY_FACETS|" + dir_ + "err.txt"};
  EXPECT_EQ(Lines("module.txt"), expected);
  EXPECT_EQ(QaLog(), "--- Gouge Testing by PathProbe\n--- Gouge Testing by PathProbe\n");
  EXPECT_EQ(gStatus, (std::vector<std::string>{"RUNNING   TP-TEST", "", "RUNNING   TP-TEST", ""}));
}

TEST_F(ToolpathTests, AModuleThatRefusesItsInitIsFreedAndNeverRunAndNoModuleIsNoRun) {
  EXPECT_TRUE(Run("TP_TEST2 3"));
  EXPECT_FALSE(fs::exists(dir_ + "module.txt"));
  fs::copy_file(KV_TEST_PATHPROBE_REFUSING, dir_ + "PathProbe.so");
  EXPECT_TRUE(Run("TP_TEST2 3"));
  EXPECT_TRUE(Run("TP_TEST2 3"));
  // Loaded and asked again each time: it was not kept.
  EXPECT_EQ(Lines("module.txt"), (std::vector<std::string>{"init 80 zero bytes", "init 80 zero bytes"}));
}

}  // namespace
