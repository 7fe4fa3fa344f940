// Result files against their references: byte comparisons of small files, COMPARE_FILES over an
// output folder with a "diffview" on a test PATH that records its argument vector, and the
// resource editor's commands with and without its module.
#include "script_fixture.h"

#include "platform/os.h"
#include "plugins/script/test_harness.h"

#include <sys/stat.h>

#include <cstdlib>

namespace {

using scripttest::ReadText;
namespace fs = std::filesystem;

class FileCompare : public scripttest::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    RegisterTestHarnessCommands();
    // getenv gives null for an unset variable, from which no std::string may be built; the copy
    // also stays valid after setenv changes the variable.
    oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    fs::create_directories(dir_ + "bin");
    fs::create_directories(dir_ + "out");
    const std::string diff = dir_ + "bin/diffview";
    // Each call appends one line with every argument in its own brackets, so a path with a space
    // still shows as one argument. The temporary stream closes at the end of the statement, so the
    // script is complete before it is made executable and run.
    std::ofstream(diff) << "#!/bin/sh\n{ printf 'call'; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; echo; } >> "
                           "\"$KV_DIFF_ARGS\"\n";
    ::chmod(diff.c_str(), 0755);
    // The test's folder goes first, so its diffview is found before an installed one.
    setenv("PATH", (dir_ + "bin:" + oldPath_).c_str(), 1);
    setenv("KV_DIFF_ARGS", (dir_ + "diff_args.txt").c_str(), 1);
    setenv("KV_MODULE_RECORD", (dir_ + "module.txt").c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    unsetenv("KV_DIFF_ARGS");
    unsetenv("KV_MODULE_RECORD");
    ResetTestHarness();
    ScriptTest::TearDown();
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + name, std::ios::binary) << bytes;
  }
  static bool Run(const std::string& text) {
    bool advance = true;
    return RunScriptCommand(text, &advance, nullptr);
  }
  std::string oldPath_;
};

TEST_F(FileCompare, ByteComparisonCodes) {
  const std::string big(25000, 'a');
  std::string bigLast = big;
  // The only difference is byte 25,000, in the short third chunk of 5,000 bytes; a comparison that
  // ended after the full chunks would answer 0.
  bigLast.back() = 'b';
  // Expected codes: 0 for equal files, -3 for equal lengths with different bytes, -1 for different
  // lengths. A missing file, checked after the loop, gives -2.
  const struct {
    std::string a, b;
    int32_t code;
  } cases[] = {
      {"same", "same", 0},        {"abcd", "abce", -3}, {"abc", "abcd", -1},
      {"", "", 0},                {big, big, 0},        {big, bigLast, -3},  // three chunks of 10,000
  };
  for (const auto& c : cases) {
    Write("a.bin", c.a);
    Write("b.bin", c.b);
    EXPECT_EQ(CompareFileContents(dir_ + "a.bin", dir_ + "b.bin"), c.code) << c.a.size() << " " << c.b.size();
  }
  EXPECT_EQ(CompareFileContents(dir_ + "a.bin", dir_ + "missing.bin"), -2);
}

TEST_F(FileCompare, ChunksStayBetweenTenThousandBytesAndOneMebibyte) {
  // The expected chunk is a tenth of the size, held within the limits: 50,000 gives 5,000 and is
  // raised to 10,000, 1,000,000 gives 100,000, and 10,485,760 gives exactly the upper limit of
  // 1,048,576.
  const std::pair<long, long> cases[] = {{0, 10000}, {50000, 10000}, {1000000, 100000},
                                         {10485760, 1048576}, {10000000000L, 1048576}};
  for (const auto& [size, chunk] : cases) EXPECT_EQ(CompareChunkSize(size), chunk) << size;
}

TEST_F(FileCompare, EqualResultsAreDeletedAndTheTotalsWritten) {
  Write("out/a.ngc", "G0 X1\n");
  Write("out/a.ref", "G0 X1\n");
  Write("out/b.ngc", "G1 Y2\n");
  Write("out/b.ref", "G1 Y2\n");
  Write("out/c.ngc", "no reference\n");
  fs::create_directories(dir_ + "out/d.ngc");  // a folder is no file
  GetTestFactors().outDir = dir_ + "out/";
  GetTestFactors().diffSummPath = dir_ + "summary.txt";
  EXPECT_TRUE(Run("COMPARE_FILES ngc ref"));
  EXPECT_FALSE(fs::exists(dir_ + "out/a.ngc"));
  EXPECT_FALSE(fs::exists(dir_ + "out/b.ngc"));
  EXPECT_TRUE(fs::exists(dir_ + "out/a.ref"));
  EXPECT_TRUE(fs::exists(dir_ + "out/c.ngc"));
  // The directory total counts a, b and c by their ngc extension; c has no reference, so only two
  // are compared.
  EXPECT_EQ(QaLog(),
            "--- Compare two files\n    TOTAL FILES IN DIRECTORY: 3\n    TOTAL FILES COMPARED: 2\n"
            "    TOTAL FILES WITH DIFFERENCES: 0\n");
  EXPECT_EQ(ReadText(dir_ + "summary.txt"),
            "* TOTAL FILES IN DIRECTORY: 3\n* TOTAL FILES COMPARED: 2\n* TOTAL FILES WITH DIFFERENCES: 0\n");
  EXPECT_FALSE(fs::exists(dir_ + "diff_args.txt"));
}

TEST_F(FileCompare, DifferentResultsStayAndAreShownAndReplayable) {
  Write("out/a b.ngc", "G0 X1\n");
  Write("out/a b.ref", "G0 X2\n");
  // The folder is given without a trailing slash here and with one in the test above; the paths
  // expected below still have a single slash.
  GetTestFactors().outDir = dir_ + "out";
  GetTestFactors().diffSummPath = dir_ + "summary.txt";
  GetTestFactors().logPath = dir_ + "log.txt";
  EXPECT_TRUE(Run("COMPARE_FILES ngc ref"));
  // The third word adds -SEQ to the arguments. The second run finds the same pair because a
  // differing result is not deleted.
  EXPECT_TRUE(Run("COMPARE_FILES ngc ref 1"));
  EXPECT_TRUE(fs::exists(dir_ + "out/a b.ngc"));
  const std::string r = dir_ + "out/a b.ngc", f = dir_ + "out/a b.ref";
  EXPECT_EQ(ReadText(dir_ + "diff_args.txt"), "call [-NOALL] [" + r + "] [" + f + "] [" + dir_ + "summary.txt]\n" +
                                                  "call [-NOALL] [-SEQ] [" + r + "] [" + f + "] [" + dir_ +
                                                  "summary.txt]\n");
  const std::string line = "@CMD SYSTEM \"windiff '" + r + "' '" + f + "'\"\n";
  EXPECT_EQ(ReadText(dir_ + "log.txt"), line + line);
  const std::string qa = QaLog();
  EXPECT_NE(qa.find("Error: \"a b.ngc\" DOESN'T MATCH \"a b.ref\"\n"), std::string::npos) << qa;
  EXPECT_NE(qa.find("    TOTAL FILES WITH DIFFERENCES: 1\n"), std::string::npos) << qa;
}

TEST_F(FileCompare, TheCompareFolderOfTheCommandLineHoldsTheProgramAndAMissingOneIsReported) {
  Write("out/a.ngc", "1");
  Write("out/a.ref", "2");
  GetTestFactors().outDir = dir_ + "out";
  fs::create_directories(dir_ + "cmp");
  const std::string own = dir_ + "cmp/diffview";
  // The word "own" tells this program from the one in bin, which is still on PATH and would write
  // "call".
  std::ofstream(own) << "#!/bin/sh\necho \"own $1\" >> \"$KV_DIFF_ARGS\"\n";
  ::chmod(own.c_str(), 0755);
  OSKSetCommandLine(("korvanex -cmp " + dir_ + "cmp").c_str());
  ReadScriptOptions();
  EXPECT_TRUE(Run("COMPARE_FILES ngc ref"));
  EXPECT_EQ(ReadText(dir_ + "diff_args.txt"), "own -NOALL\n");
  // Neither there nor on the path: the comparison still counts, and says the program did not start.
  fs::remove(own);
  // The folder bin still holds a working diffview, so PATH must lose it too before the start can
  // fail.
  setenv("PATH", "/nonexistent", 1);
  OSKSetCommandLine("korvanex");
  ResetScriptPlayer();
  ReadScriptOptions();
  EXPECT_TRUE(Run("COMPARE_FILES ngc ref"));
  const std::string qa = QaLog();
  EXPECT_NE(qa.find("Error: COMPARE_FILES: the compare program diffview did not start"), std::string::npos) << qa;
  EXPECT_NE(qa.rfind("    TOTAL FILES WITH DIFFERENCES: 1\n"), std::string::npos) << qa;
}

TEST_F(FileCompare, WithoutAnOutputFolderNothingIsCompared) {
  // The two files are equal, so a comparison would have deleted a.ngc; that it survives shows none
  // took place.
  Write("out/a.ngc", "x");
  Write("out/a.ref", "x");
  EXPECT_TRUE(Run("COMPARE_FILES ngc ref"));
  EXPECT_TRUE(fs::exists(dir_ + "out/a.ngc"));
  EXPECT_EQ(QaLog(), "");
}

TEST_F(FileCompare, ResourceCommandsWithoutAndWithTheEditorModule) {
  EXPECT_TRUE(Run("RESDIFF \"some folder\""));
  EXPECT_TRUE(Run("RESEXPORT 3"));
  // RESEXPORT reports the missing module under the name RESDIFF as well, so the same text is
  // expected twice.
  const char* kMissing = "--- Error - Unable to execute RESDIFF script command. FormDesigner.so is not loaded.\n";
  EXPECT_EQ(QaLog(), std::string("--- Comparing Resource Files\n") + kMissing + "--- Exporting Resource Files\n" +
                         kMissing);
  // The answer is remembered: the module copied in now is found after a reset only.
  fs::copy_file(KV_TEST_FORMDESIGNER, dir_ + "FormDesigner.so");
  ResetTestHarness();
  EXPECT_TRUE(Run("RESDIFF \"/some/folder\""));
  EXPECT_TRUE(Run("RESEXPORT 3"));
  EXPECT_TRUE(Run("RESIMPORT"));
  // The folder arrives without its quotes, and RESIMPORT without a number arrives as 0.
  EXPECT_EQ(ReadText(dir_ + "module.txt"), "parent /some/folder 0\nexport - 3\nimport - 0\n");
}

}  // namespace
