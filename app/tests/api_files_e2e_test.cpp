// The program's files and folders as a plug-in sees them, in the built program: a script opens
// the demo part and runs the plug-in's command, which writes the interface version, the folder
// table relative to the program folder and the user folder, the import filters, the culture and
// the part's coordinate systems, saves the part under a new path and writes a small image of its
// own. The answers come from a golden file, the image from the BMP written by hand from the
// format's numbers; a second run opens the saved part.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

TEST(ApiFilesProgram, APlugInReadsTheFoldersAndTheCSsSavesThePartAndWritesAnImage) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-api-files");
  ASSERT_FALSE(where.root.empty());
  struct Remove {
    std::string root;
    ~Remove() {
      std::error_code ec;
      fs::remove_all(root, ec);
    }
  } remove{where.root};
  fs::path program;
  const std::string error = programrun::MakeLinkedProgramCopy(KV_PROGRAM_DIR, where.root, "", &program);
  ASSERT_TRUE(error.empty()) << error;
  fs::copy_file(std::string(KV_TEST_PLUGIN_DIR) + "api_files.so", program / "Plugins" / "api_files.so");
  const std::string answers = where.root + "answers.txt";
  std::ofstream(where.root + "files.txt") << "OPEN_FILE \"samples/demo-mill.ekvx\"\n"
                                          << "@CMD RUN_PLUGIN 1 \"api_files.so\" 0\n"
                                          << "@CMD NO_SAVE_CLOSE\n"
                                          << "@CMD EXIT\n";
  const programrun::ProgramRun run =
      programrun::RunProgram((program / "korvanex").string(), {"-s", where.root + "files.txt"}, where, {},
                             std::chrono::minutes(2), {"KV_PLUGIN_RECORD=" + answers});
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(programrun::ReadText(answers), programrun::ReadText(KV_APP_TEST_DATA "/api_files_answers.txt"))
      << run.output;
  EXPECT_EQ(programrun::ReadText(where.root + "image.bmp"), programrun::ReadText(KV_APP_TEST_DATA "/api_files_image.bmp"));

  // The saved part opens, and is the part the program then has open.
  ASSERT_TRUE(fs::exists(where.root + "saved.ekvx"));
  const std::string reopened = where.root + "reopened.txt";
  std::ofstream(where.root + "reopen.txt") << "OPEN_FILE \"" << where.root << "saved.ekvx\"\n"
                                           << "@CMD RUN_PLUGIN 1 \"api_files.so\" 1\n"
                                           << "@CMD NO_SAVE_CLOSE\n"
                                           << "@CMD EXIT\n";
  const programrun::ProgramRun again =
      programrun::RunProgram((program / "korvanex").string(), {"-s", where.root + "reopen.txt"}, where, {},
                             std::chrono::minutes(2), {"KV_PLUGIN_RECORD=" + reopened});
  EXPECT_EQ(again.exitCode, 0) << again.output;
  EXPECT_EQ(programrun::ReadText(reopened), "command 1\nopen part saved.ekvx\n") << again.output;
}

}  // namespace
