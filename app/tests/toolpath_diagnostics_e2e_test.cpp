// Items 13 and 14 of the Diagnostics menu end to end: the built program, headless in a private
// home, opens the demo part, regenerates it and chooses the items with the save dialog answered
// from the script's queue: the operation data gives the summary of the last selected operation
// and its listing; the stock definition of a part without a solid is refused whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;
using programrun::Lines;
using programrun::ProgramRun;
using programrun::ReadText;

class ToolpathDiagnosticsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    const programrun::PrivateHome fresh = programrun::MakePrivateHome("kv-diag");
    ASSERT_FALSE(fresh.root.empty());
    root_ = fresh.root;
  }
  void TearDown() override {
    std::error_code ec;
    if (!root_.empty() && !HasFailure()) fs::remove_all(root_, ec);
  }
  ProgramRun Run(long item, const std::string& answer) {
    const std::string script = root_ + "diag.txt";
    std::ofstream(script) << "OPEN_FILE \"samples/demo-mill.ekvx\"\n@CMD ERR_LOG \"" << root_ << "qa.txt\"\n"
                          << "@CMD REDO_ALL_OPS 1\n"
                          << "@CMD FILE_ANSWER \"" << answer << "\"\n"
                          << "MENU_SELECT " << 138L * 65536 + item << " 0\n"
                          << "@CMD EXIT\n";
    return programrun::RunProgramInHome(KV_PROGRAM_BINARY, root_, {"-s", script});
  }
  std::string root_;
};

TEST_F(ToolpathDiagnosticsE2E, TheOperationDataWritesTheSummaryAndTheListing) {
  const ProgramRun run = Run(14, root_ + "ops.txt");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> summary = Lines(ReadText(root_ + "OPdata.txt"));
  ASSERT_GE(summary.size(), 2u) << run.output << ReadText(root_ + "qa.txt");
  EXPECT_EQ(summary[0].rfind("Operation #", 0), 0u);
  EXPECT_EQ(summary[1], "\tOperation is COMPLETE");
  const std::vector<std::string> listing = Lines(ReadText(root_ + "ops.txt"));
  ASSERT_GT(listing.size(), 6u);
  EXPECT_EQ(listing[0], "start index = 0");
}

// The demo part holds no solid, so there is no target to write: the program writes neither file
// and says why once in the script's error file. (The files themselves, with admesh reading the
// STL of a part with one block, are checked in exchange/tests/listings/op_data_export_test.cpp.)
TEST_F(ToolpathDiagnosticsE2E, WithoutATargetSolidTheStockDefinitionWritesNothingAndSaysWhy) {
  const ProgramRun run = Run(13, root_ + "stock.lwn");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(fs::exists(root_ + "stock.lwn"));
  EXPECT_FALSE(fs::exists(root_ + "stock.stl"));
  const std::string qa = ReadText(root_ + "qa.txt");
  size_t errors = 0;
  for (const std::string& l : Lines(qa)) errors += l.rfind("Error: ", 0) == 0;
  EXPECT_EQ(errors, 1u) << qa;
  EXPECT_NE(qa.find("Error: The part holds no solid: no STL file of it was written."), std::string::npos) << qa;
}

}  // namespace
