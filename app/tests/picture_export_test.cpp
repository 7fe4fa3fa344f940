// "-pictures FOLDER" with the built program: every dialog picture of the images file is written
// as a BMP and a 24-bit copy, judged by an outside reader against the pictures' own images.
#include "app/tests/program_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class PictureExportRun : public ::testing::Test {
 protected:
  void SetUp() override {
    where_ = programrun::MakePrivateHome("kv-pictures");
    ASSERT_FALSE(where_.root.empty());
    std::ofstream(where_.root + "end.txt") << "// nothing to do: the end of the script ends the run\n";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(where_.root, ec);
  }
  programrun::ProgramRun Run(const std::string& folder) {
    return programrun::RunProgram(KV_PROGRAM_BINARY, {"-s", where_.root + "end.txt", "-pictures", folder}, where_,
                                  {}, std::chrono::seconds(120));
  }
  static std::string Oracle(const std::string& folder) {
    return programrun::FirstLineOf("/usr/bin/python3 " KV_APP_TEST_DATA "/bmp_oracle.py '" + folder + "' " KV_APP_TEST_DATA
                                   "/../../../resources/images");
  }

  programrun::PrivateHome where_;
};

TEST_F(PictureExportRun, EveryDialogPictureIsWrittenAsABmpAndA24BitCopy) {
  // Relative to the folder the program is started in; the folder is made.
  const programrun::ProgramRun run = Run("out/pics");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string answer = Oracle(where_.root + "out/pics");
  ASSERT_EQ(answer.rfind("ok ", 0), 0u) << answer;
  EXPECT_NE(run.output.find("-pictures: " + answer.substr(3) + " pictures written to " + where_.root + "out/pics"),
            std::string::npos)
      << run.output;
}

TEST_F(PictureExportRun, AFolderThatCannotBeMadeFailsTheRun) {
  std::ofstream(where_.root + "plain") << "a file, not a folder\n";
  const programrun::ProgramRun run = Run(where_.root + "plain/pics");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("-pictures: the pictures could not be written to " + where_.root + "plain/pics"),
            std::string::npos)
      << run.output;
}

}  // namespace
